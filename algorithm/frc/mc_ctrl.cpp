// Motion-compensation control: search range, line-buffer mode and the MC pixel filters.
#include "mc_ctrl.h"

extern "C" {

// Defaults and state reset come with the block's per-frame work.
void frc_mc_param_init(struct frc_alg_data* ctx) { (void)ctx; }

// Search range, line-buffer mode and MC rules come with the block.
void frc_mc_ctrl(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
