// Scene statistics shared by every detector.
#pragma once
#include "frc_alg_data.h"

extern "C" {
void frc_scene_param_init(struct frc_alg_data* ctx);
}
