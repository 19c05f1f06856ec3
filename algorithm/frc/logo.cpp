// Logo protection: keeps static overlays such as channel logos from being smeared by
// motion-compensated interpolation.
#include "logo.h"

extern "C" {

// Defaults and state reset come with the block's per-frame work.
void frc_logo_param_init(struct frc_alg_data* ctx) { (void)ctx; }

// Logo rules, patches and writers come with the block.
void frc_iplogo_ctrl(void) {}
void frc_melogo_ctrl(void) {}

}  // extern "C"
