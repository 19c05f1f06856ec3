// ME scene patches: recognised pictures that the estimator is known to mishandle.
#include "me_steps.h"

extern "C" {

void me_patch_ctrl(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
