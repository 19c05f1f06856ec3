// ME scene change: big global changes of SAD, motion and activity, and the flags that clear
// the ME buffers and raise fallback for the frames after a cut.
#include "me_steps.h"

extern "C" {

void scene_change_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  ctx->g_stscnchgdet_para.glb_act_hi_cnt = 5;
}

void scene_change_detect(struct frc_alg_data* ctx) { (void)ctx; }
void scene_change_flag(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
