// Motion-compensation control.
#pragma once
#include "frc_alg_data.h"

extern "C" {
void frc_mc_param_init(struct frc_alg_data* ctx);
// MC stage, after the MC statistics.
void frc_mc_ctrl(struct frc_alg_data* ctx);
}
