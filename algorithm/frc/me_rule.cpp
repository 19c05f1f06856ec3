// ME rules: content rules that adjust the ME outputs of the frame.
#include "me_steps.h"

extern "C" {

void me_rule_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  (void)ctx;
  (void)rec;
}

}  // extern "C"
