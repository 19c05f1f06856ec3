// dct register-patch family: default fields through the host override table and scene patches.
#include "me_steps.h"

extern "C" {

void dct_ctrl(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
