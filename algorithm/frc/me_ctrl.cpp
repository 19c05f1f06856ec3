// Motion-estimation control: turns each frame's motion statistics into ME settings and
// fallback levels. Its parameter initialisation also sets the defaults of the fallback block.
#include "me_ctrl.h"

#include "fallback.h"

extern "C" {

void frc_me_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  fb_para_default(&ctx->g_stFbCtrl_Para);
  ctx->g_stMeCtrl_Para.force_fb_delay_num = 1;
  ctx->g_stMeCtrl_Para.fw_me_en = 1;
  ctx->g_stMeCtrl_Para.me_w_regs_en = 1;
  ctx->g_stMeCtrl_Para.me_w_regs_bits_ctrl1 = 0x7fffffffu;
  ctx->g_stMeCtrl_Para.me_w_regs_bits_ctrl2 = 0x7fffffffu;
  ctx->g_stMeCtrl_Para.me_patches_bits_en = 0xE7F012u;
  ctx->g_stMeCtrl_Para.me_add_7_flag_mode = 0;
  ctx->st_me_rule_para.rule21_en = 0;
  ctx->st_me_rule_para.rule23_en = 0;
  ctx->st_me_rule_para.rule24_en = 0;
  ctx->st_me_rule_para.rule25_en = 0;
  ctx->st_me_rule_para.fb_en = 1;
  ctx->st_me_rule_para.region_fb_en = 1;
  ctx->st_me_rule_para.mc_fb_phase_fb_en = 0;
  ctx->g_stscnchgdet_para.glb_act_hi_cnt = 5;
  // The ME statistics grid is 4 rows by 6 columns; the fallback grid doubles both.
  ctx->region_fb_state.region_rows = 4;
  ctx->region_fb_state.region_cols = 6;
}

// Rules, patches, fallback and the ME register writer come with the ME control proper.
void frc_me_ctrl(struct frc_host_data* rec) { (void)rec; }

uint64_t inp2dae_info_calc(struct frc_alg_data* ctx, int32_t inp_id, int32_t new_frame_flag, int32_t glb_mot,
                           int32_t glb_mot_latch, const int32_t* region_mot, const int32_t* region_mot_latch) {
  (void)ctx;
  (void)inp_id;
  (void)new_frame_flag;
  (void)glb_mot;
  (void)region_mot;
  (void)region_mot_latch;
  return static_cast<uint32_t>(glb_mot_latch);
}

}  // extern "C"
