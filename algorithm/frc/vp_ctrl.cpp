// Dehalo control: switches halo reduction around moving objects per region.
#include "vp_ctrl.h"

extern "C" {

// Defaults and state reset come with the block's per-frame work.
void frc_vp_param_init(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
