// Dehalo control.
#pragma once
#include <cvx_media/frc.h>

#include "frc_alg_data.h"

extern "C" {
void frc_vp_param_init(struct frc_alg_data* ctx);
// ME stage, after ME control.
void frc_vp_ctrl(struct frc_host_data* rec);
}
