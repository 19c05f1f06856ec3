// dm register-patch family: default fields, the host override database and scene patches.
#include "me_steps.h"

extern "C" {

void dm_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  (void)ctx;
  (void)rec;
}

}  // extern "C"
