// Dehalo control: switches halo reduction around moving objects per region.
#include "vp_ctrl.h"

extern "C" {

// Defaults and state reset come with the block's per-frame work.
void frc_vp_param_init(struct frc_alg_data* ctx) { (void)ctx; }

// Per-region dehalo switching comes with the block's rules.
void frc_vp_ctrl(struct frc_host_data* rec) { (void)rec; }

}  // extern "C"
