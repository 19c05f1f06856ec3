// Global fallback level: how far the MC hardware falls back from motion-compensated
// interpolation toward frame repetition when the motion field is unreliable, from the temporal
// consistency of the motion field and a chain of content gains.
#include "fallback.h"

// Fallback parameters: how far the MC hardware falls back toward frame repetition when the
// motion field is unreliable.
void fb_para_default(struct frc_fb_ctrl_para* p) {
  p->glb_tc_iir_up = 20;
  p->glb_tc_iir_dn = 240;
  p->fb_level_iir_up = 236;
  p->fb_level_iir_dn = 180;
  p->fb_gmv_ratio_th_l = 96;
  p->fb_gmv_ratio_th_s = 48;
  p->fb_gain_gmv_ratio_l = 16;
  p->fb_gain_gmv_ratio_s = 8;
  p->fb_t_consis_region_th = 15000;
  p->fb_t_sad_th = 100000000;
  p->fb_scn_chg_frm_th = 40;
  p->fb_scn_chg_gain1 = 40;
  p->fb_scn_chg_gain2 = 40;
  p->fb_scn_chg_chk_vbuf = 1;
  p->fb_scn_chg_th = 0;
  p->fb_gmv_th_l = 120;
  p->fb_gmv_th_s = 24;
  p->fb_gain_gmv_l = 16;
  p->fb_gain_gmv_s = 8;
  p->fb_gmv_ratio_th_for_gmv = 95;
  p->fb_sc_gain = 8;
  p->fb_sc_th_s = 131072;
  p->fb_sc_th_l = 327680;
  p->fb_hix_ratio_th_s = 78;
  p->fb_hix_ratio_th_l = 83;
  p->fb_hix_gain_l = 8;
  p->fb_hix_ratio_th = 95;
  p->fb_fm_dtl_s = 120;
  p->fb_fm_dtl_l = 150;
  p->fb_fm_hix_th = 80;
  p->fb_fm_gmv_th = 60;
  p->fb_fm_gain = 8;
  p->fb_fp_same_dir_ratio_th = 95;
  p->fb_fp_hix_th = 70;
  p->fb_fp_gmv_th = 40;
  p->fb_fp_badsad_th1 = 1000;
  p->fb_fp_badsad_th2 = 1500;
  p->fb_fp_badsad_th3 = 2000;
  p->fb_fp_dtl_th1 = 400;
  p->fb_fp_dtl_th2 = 500;
  p->fb_fp_dtl_th3 = 680;
  p->fb_fp_badrgn_cnt = 6;
  p->fb_fp_gain_s = 25;
  p->fb_fp_gain_l = 42;
  p->gmv_ratio_sel_for_mv = 0;
  p->me_bb_ratio_rate = 324;
  p->base_TC_level = 16;
  p->base_TC_th_s = 110000;
  p->base_TC_th_l = 470000;
  p->TC_th_iir_up = 232;
  p->TC_th_iir_dn = 64;
  p->fallback_level_max = 10;
  p->fallback_level_calc_max = 40;
  p->fallback_level_mode = 3;
  p->ai_fallback_fluency_level = 1;
  p->new_bad_sad_up_denominator = 150;
  p->new_bad_sad_down_denominator = 155;
  p->new_tc_up_denominator = 380;
  p->new_tc_down_denominator = 400;
  p->new_fb_down_sad_step = 7;
  p->new_fb_up_sad_step = 1;
  p->new_fb_down_tc_step = 7;
  p->new_fb_up_tc_step = 2;
  p->new_fb_fast_up_sad_ratio = 22;
  p->new_fb_fast_up_sad_step = 10;
  p->new_fb_fast_up_sad_level = 3;
  p->new_fb_sad_tc_boundary = 3;
  p->new_fb_fast_up_tc_ratio = 8;
  p->new_fb_fast_up_tc_step = 10;
  p->new_fb_fast_up_tc_level = 7;
  p->new_fb_level_max = 140;
  p->new_fb_map0 = 13;
  p->new_fb_map1 = 15;
  p->new_fb_map2 = 18;
  p->new_fb_map3 = 25;
  p->new_fb_map4 = 35;
  p->new_fb_map5 = 55;
  p->new_fb_map6 = 80;
  p->new_fb_map7 = 110;
  p->new_fb_map8 = 150;
  p->new_fb_map9 = 185;
  p->new_fb_map10 = 255;
  p->clear_tc_count_max = 1;
  p->region_fb_t_sad_th = 100000000;
  p->region_fb_scn_chg_frm_th = 40;
  p->region_fb_scn_chg_gain1 = 40;
  p->region_fb_scn_chg_gain2 = 40;
  p->region_fb_scn_chg_chk_vbuf = 1;
  p->region_fb_scn_chg_th = 12;
  p->region_fb_gmv_th_s = 16;
  p->region_fb_gmv_th_l = 96;
  p->region_fb_gain_gmv_s = 8;
  p->region_fb_gain_gmv_l = 24;
  p->region_TC_iir_up = 20;
  p->region_TC_iir_dn = 240;
  p->region_TC_th_iir_up = 232;
  p->region_TC_th_iir_dn = 64;
  p->region_fb_level_iir_up = 236;
  p->region_fb_level_iir_dn = 180;
  p->gmv_ratio_median_num = 5;
  p->gmv_valid_total_sum_th = 2000;
  p->region_glb_fb_gmv_ratio_1 = 60;
  p->region_glb_fb_gmv_ratio_2 = 40;
  p->region_glb_fb_gmv_ratio_3 = 20;
  p->region_glb_fb_gmv_ratio_4 = 10;
  p->glb_fb_cnt_add_1 = 3;
  p->glb_fb_cnt_add_2 = 2;
  p->glb_fb_cnt_add_3 = 1;
  p->glb_fb_cnt_add_4 = -1;
  p->glb_fb_cnt_th = 8;
  p->glb_fb_cnt_max = 15;
  p->glb_fb_level_th = 7;
  p->TC_gain_buf0 = 16;
  p->TC_gain_buf1 = 13;
  p->TC_gain_buf2 = 10;
  p->TC_gain_buf3 = 10;
  p->TC_gain_buf4 = 8;
  p->TC_gain_buf5 = 8;
  p->TC_gain_buf6 = 8;
  p->TC_gain_buf7 = 8;
  p->TC_gain_buf8 = 8;
  p->TC_gain_buf9 = 8;
  p->gmv_small_th = 11;
  p->glb_region_fb_en_check_th = 10;
  p->glb_region_fb_level_var_th = 7;
  p->glb_region_fb_var_en = 1;
  p->glb_region_fb_blend_ratio = 16;
  p->gmv_ratio_sel = 0;
  p->gmv_diff_th1 = 70;
  p->gmv_diff_th2 = 40;
  p->gmv_diff_th3 = 25;
  p->glb_gmv_small_th = 20;
  p->rgn_fb_var_lvl = 6;
  p->rgn_fb_cnt_max = 6;
  p->rgn_fb_cnt_th = 3;
  p->region_TC_gain_buf0 = 16;
  p->region_TC_gain_buf1 = 13;
  p->region_TC_gain_buf2 = 10;
  p->region_TC_gain_buf3 = 10;
  p->region_TC_gain_buf4 = 8;
  p->region_TC_gain_buf5 = 8;
  p->region_TC_gain_buf6 = 5;
  p->region_TC_gain_buf7 = 5;
  p->region_TC_gain_buf8 = 5;
  p->region_TC_bad_th = 1500;
  p->region_fallback_level_max = 10;
  p->region_fallback_level_calc_max = 40;
  p->region_fb_level_b_th = 7;
  p->region_fb_level_s_th = 4;
  p->region_fb_level_ero_cnt_b_th = 5;
  p->region_fb_level_dil_cnt_s_th = 1;
  p->region_fb_level_dil_cnt_b_th = 1;
  p->region_fb_gmv_ratio_th_s = 48;
  p->region_fb_gmv_ratio_th_l = 96;
  p->region_fb_gain_gmv_ratio_s = 8;
  p->region_fb_gain_gmv_ratio_l = 20;
  p->region_dtl_sum_th = 5000;
  p->region_fb_ext_th = 8;
  p->region_fb_ext_coef = 4;
  p->base_region_TC_level = 16;
  p->base_region_TC_th_s = 800;
  p->base_region_TC_th_l = 3700;
  p->region_fb_gmv_rule_en = 0;
  p->region_fb_boundary_gain = 0;
  p->region_glb_fb_gmv_ratio = 30;
  p->region_glb_fb_gmv = 30;
  p->region_fb_pp_mode = 0;
  p->region_fb_sf_mode = 0;
  p->region_fb_sf_tsf_3x3 = 2;
  p->region_fb_sf_tsf_5x5 = 3;
  p->region_fb_tf_mode = 1;
  p->phase_fb_sel = 1;
  p->phase_fb_table_0 = 0;
  p->phase_fb_table_1 = 0;
  p->phase_fb_table_2 = 1;
  p->phase_fb_table_3 = 1;
  p->phase_fb_table_4 = 2;
  p->phase_fb_table_5 = 2;
  p->phase_fb_table_6 = 3;
  p->phase_fb_table_7 = 3;
  p->phase_fb_table_8 = 4;
  p->phase_fb_table_9 = 4;
  p->phase_fb_table_10 = 4;
}


extern "C" {

uint32_t fb_medianX(const uint32_t* v, uint32_t n) {
  (void)v;
  (void)n;
  return 0;
}

void fb_state_reset(struct frc_alg_data* ctx) { (void)ctx; }
void me_cal_iir(struct frc_alg_data* ctx) { (void)ctx; }
void fb_ctrl(struct frc_alg_data* ctx) { (void)ctx; }
void fb_post_proc(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
