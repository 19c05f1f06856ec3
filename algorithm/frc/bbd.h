// Black-bar detection and the propagation of its box into every stage's windows.
#pragma once
#include "frc_alg_data.h"

extern "C" {
struct frc_alg_data* frc_bbd_param_init(struct frc_alg_data* ctx);
void frc_bbd_init_xyxy(void);
// MC stage, first step.
void frc_bbd_ctrl(void);
// Window entries of the three stages.
void frc_bbd_inp_window_ctrl(void);
void frc_bbd_dae_window_ctrl(void);
void frc_bbd_mc_window_ctrl(void);
}
