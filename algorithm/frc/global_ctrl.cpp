// Global control: follows the stream's rates, sizes, game mode and vendor preset, and the
// customer's dejudder and deblur levels, and derives the stream-wide outputs every other
// block reads (dejudder off, forced fallback, cinema shift, anti-aliasing words).
#include "global_ctrl.h"

#include <kernel/string.h>

extern "C" {

void velmoc_global_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_glb_ctrl_para* p = &ctx->g_stfrcglb_para;
  p->clear_all_7_flag_en = 0;
  p->drv_frc_in_frm_rate = 0;
  p->drv_frc_out_frm_rate = 0;
  p->frc_input_frame_rate = 0;
  p->frc_output_frame_rate = 0;
  p->frc_input_hsize = 0;
  p->frc_input_vsize = 0;
  p->frc_output_hsize = 0;
  p->frc_output_vsize = 0;
  p->frc_input_n = 1;
  p->frc_output_m = 1;
  p->glb_info_1 = 0;
  p->glb_info_2 = 0;
  p->cur_vendor = 255;  // no preset applied yet: the first frame applies the host's
  p->ctm_dejudder_level = 10;
  p->ctm_dejudder_level_1 = 0;
  p->ctm_deblur_level = 10;
  p->two_frame_mode_en = 0;
  p->frm_delay_mode = 2;
  p->use_rpt_frm_num = 1;
  p->bad_use_rpt_frm_num = 1;
  p->phase_fb_half_en = 0;
  p->phase_fb_half_level = 10;
  p->force_ctm_vendor = 0;
  p->force_ctm_dejudder_level = 0;
  p->force_ctm_dejudder_level_1 = 0;
  p->force_ctm_deblur_level = 0;
  p->fw_glb_en = 1;
  p->dump_glb_motion_all = 0;
  p->glb_w_regs_en = 1;
  p->glb_w_regs_bits_ctrl = 0x7fffffffu;
  p->force_aa_pps_mode = 0;
  p->force_7_flag_move = 0;
  p->mc_w_reg_vsync = 1;

  // The resolution class belongs to the input configuration, which at load has already run.
  struct frc_glb_state* g = &ctx->glb_state;
  const uint8_t in_resolution = g->in_resolution;
  memset(g, 0, sizeof *g);
  g->in_resolution = in_resolution;
  g->aa_pps_words[0] = 0x3030;
  g->aa_pps_words[1] = 0x1818;
  g->aa_pps_words[2] = 0x0C0C;
  g->aa_pps_words[3] = 0x0404;
}

// The per-frame refresh of rates, presets and global registers comes with global control.
void velmoc_global_ctrl(void) {}
void mc_fallback_write_regs(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
