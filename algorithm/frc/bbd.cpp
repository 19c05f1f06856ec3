// Black-bar detection: finds the active picture inside letter- and pillar-box bars once per
// MC frame so that every other block works on the picture, not on the bars.
#include "bbd.h"

extern "C" {

struct frc_alg_data* frc_bbd_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return nullptr;
  struct frc_bbd_ctrl_para* p = &ctx->g_stbbdctrl_para;
  p->fw_bbd_en = 1;
  p->pattern_detect_en = 1;
  p->pattern_dect_ratio = 80;
  p->mode_switch = 1;
  p->ds_xyxy_force = 1;
  p->sel2_high_mode = 1;
  p->motion_sel1_high_mode = 1;
  p->motion_judge_mode = 1;
  p->pre_final_posi_choose_mode = 1;
  p->black_th_gen_en = 1;
  p->black_th_peak_mode = 0;
  p->black_th_max = 150;
  p->black_th_min = 12;
  p->edge_th_gen_en = 0;
  p->edge_th_max = 60;
  p->edge_th_min = 10;
  p->hist_scale_depth = 3;
  p->black_level_cnt_th = 100;
  p->black_level_en = 1;
  p->black_th_gen_mode = 2;
  p->motion_posi_strong_en = 1;
  p->edge_alt_en = 0;
  p->edge_alt_dist = 4;
  p->edge_alt_cnt_th_v = 600;
  p->edge_alt_cnt_th_h = 300;
  p->adapt_th_every_frame = 1;
  p->res_scale_fhd = 64;
  p->res_scale_c4_h = 48;
  p->res_scale_c4_v = 57;
  p->res_scale_c5 = 43;
  p->res_scale_c6 = 24;
  p->ver_line_th1_base = 100;
  p->ver_line_th0_base = 1120;
  p->hor_line_th1_base = 112;
  p->hor_line_th0_base = 630;
  p->det_th_a = 256;
  p->det_th_b = 154;
  p->det_th_c = 308;
  // Leading sides start at the window start; the trailing sides (the window size less one)
  // belong to the input configuration, which may already have run.
  for (int side = 0; side < 2; ++side) {
    p->motion_posi_mem[side] = 0;
    p->last_final_posi[side] = 0;
    p->last_cand_posi[side] = 0;
    p->force_final_posi[side] = 0;
  }
  for (int side = 0; side < 4; ++side) {
    p->edge_pick_flag[side] = 0;
    p->edge_jump_flag[side] = 0;
    p->force_final_each_posi_en[side] = 1;
  }
  p->case9_mode_v = 1;
  p->case9_mode_h = 1;
  p->edge2_band_v = 512;
  p->edge2_band_h = 512;
  p->near_th_v = 4;
  p->near_th_h = 4;
  p->edge_black_th_v = 2;
  p->edge_black_th_h = 2;
  p->motion_mem_th_v = 16;
  p->motion_mem_th_h = 16;
  p->prev_diff_th_v = 2;
  p->prev_diff_th_h = 2;
  p->det_diff_th_v = 4;
  p->det_diff_th_h = 4;
  p->motion_diff_th_v = 2;
  p->motion_diff_th_h = 2;
  p->final_iir_mode = 1;
  p->final_iir_num_th1 = 4;
  p->final_iir_num_th2 = 2;
  p->final_iir_sel_rst_num = 9;
  p->out_margin_v = 4;
  p->out_margin_h = 4;
  p->final_iir_check_valid_mode = 1;
  p->force_final_posi_en = 0;
  p->det_margin_shift = 1;
  p->bbd_7_seg_en = 0;
  p->bbd_mc_pre_cut_en = 1;
  p->bbd_x_shift = 0;
  p->bbd_y_shift = 0;
  p->bbd_patches_bits_en = 2;

  // Adaptive line thresholds start from their nominal values.
  ctx->bbd_state.bbd_ver_th1 = 200;
  ctx->bbd_state.bbd_hor_th1 = 112;
  return ctx;
}

// Bar detection proper comes with the block; the box stays the full frame until then.
void frc_bbd_ctrl(void) {}

}  // extern "C"
