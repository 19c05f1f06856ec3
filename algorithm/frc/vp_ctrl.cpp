// Dehalo control: switches halo reduction around moving objects per region.
#include "vp_ctrl.h"

extern "C" {

// Defaults of the dehalo fields the vendor presets rewrite; the rest of the block and its
// state come with the block's per-frame work.
void frc_vp_param_init(struct frc_alg_data* ctx) {
  struct frc_vp_ctrl_para* vp = &ctx->g_stvpctrl_para;
  vp->vpr9_vpoff_fb_th = 2;
  vp->vpr9_fb_vpoff_count_max = 15;
  vp->vpr15_tc_th = 60000;
  vp->vpr15_vpoff_cnt_max = 10;
}

// Per-region dehalo switching comes with the block's rules.
void frc_vp_ctrl(struct frc_host_data* rec) { (void)rec; }

}  // extern "C"
