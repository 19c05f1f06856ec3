// Motion-estimation control.
#pragma once
#include "frc_alg_data.h"

extern "C" {
void frc_me_param_init(struct frc_alg_data* ctx);
}
