// The one context record of the frame-rate-conversion control module: every tunable block,
// per-frame state, register image and statistics readout, in one static record that all
// algorithm blocks share. Blocks lie in a fixed order, each owned by one algorithm block.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Stage drivers' bookkeeping (inside the film state, block 19) -------------------------
// The frame-rate ratio, input ids and phases per hardware buffer id, frame counters, the
// resynchronisation tables of the inter-stage queues and the MC force-fallback delay lines.

// Hardware frame buffers are named by 4-bit ids.
#define FRC_BUF_ID_NUM 16
// Statistics regions of the active window: 4 columns by 3 rows, row by row.
#define FRC_RGN_CNT 12
// The ME statistics grid of the fallback: 4 rows by 6 columns at most.
#define FRC_ME_RGN_ROWS 4
#define FRC_ME_RGN_COLS 6
// Fine fallback grid: up to 8 rows of 12 cells.
#define FRC_FB_GRID_ROWS 8
#define FRC_FB_GRID_COLS 12
// Depth of the MC force-fallback delay lines.
#define FRC_FB_DELAY_LEN 8

// Reset by the film initialisations at load, re-initialisation and input configuration.
struct frc_stage_frame {
  uint8_t frc_n;           // input frames of the n:m ratio
  uint8_t frc_m;           // output frames of the ratio
  uint8_t inp_new_id;      // input id of the last new frame
  uint8_t inp_prev_id;     // id of the new frame before it
  uint8_t inp_phase;       // current input phase
  uint8_t dae_inp_id;      // input id at the ME stage
  uint8_t inp_place[FRC_BUF_ID_NUM];  // place of the frame in the input buffer ring, by id
  uint8_t inp_id_phase[FRC_BUF_ID_NUM];
  uint8_t sc_inp_id;       // input id latched on a scene change
  uint8_t mix_in_progress; // frames are being combined
  uint8_t mc_mix_cnt;      // the MC stage's copy of the host mix count
  uint8_t frc_phs;         // output phase counter value
  int32_t inp2me_wr_idx[FRC_BUF_ID_NUM];
  int32_t me2mc_wr_idx[FRC_BUF_ID_NUM];
  int32_t inp2mc_wr_idx[FRC_BUF_ID_NUM];
  int32_t inp_frm_cnt;     // wrapping counters: never return to 0 once started
  int32_t me_frm_cnt;
  int32_t mc_frm_cnt;
  int32_t inp_sat_cnt;     // saturating counters
  int32_t me_sat_cnt;
  int32_t mc_sat_cnt;
};

// Kept for the life of the module.
struct frc_stage_hold {
  uint8_t force_fb_list[2 * FRC_FB_DELAY_LEN];        // MC delay line: flags 0 to 7, levels 0 to 7
  uint8_t vsync_force_fb_list[2 * FRC_FB_DELAY_LEN];  // the same for the MC vsync callback
  uint8_t prev_me_buf_id;           // ME buffer id of the previous resynchronised frame
  uint8_t mode_list[32];            // film mode by ME buffer id, game-mode path
};

struct frc_stage_sync {
  struct frc_stage_frame frm;
  struct frc_stage_hold hold;
};

// ---- 1: ME-stage global motion vector and its companions (scene readout) -------------------
// Motion vectors are read as two's-complement fields and scaled to the 1920 x 1080 grid.
struct frc_mv {
  int32_t x;
  int32_t y;
};

struct frc_scene_dae_ro_1 {
  uint8_t me_flags[5];      // 0xAE60 bits 0 to 4
  uint8_t gmv_valid;        // 0xA790 bit 12
  uint8_t gmv_edge_flag;    // 0xA791 bit 12
  struct frc_mv gmv;        // global vector 0xA790
  struct frc_mv gmv_2nd;    // second vector 0xA792
  struct frc_mv gmv_edge;   // edge pair 0xA791
  struct frc_mv mv_a782;
  struct frc_mv mv_a783;
};

// ---- 2: input-stage motion, differences and region motions ---------------------------------
struct frc_scene_input_ro {
  uint8_t fwd_fid;                    // 0x8151 bits 24-27
  uint32_t glb_motion;                // 0x8D1E
  uint32_t glb_motion_20;             // 0x8D1F bits 0-19
  uint32_t glb_8a1b;
  uint32_t glb_8d5f;
  uint32_t glb_8d21;
  uint32_t win_diff[6];               // film window differences 0x8D22 + 2k
  uint32_t win_diff_20[6];            // 0x8D23 + 2k bits 0-19
  uint32_t region_8d2e[FRC_RGN_CNT];  // 0x8D2E + 4k
  uint32_t region_8d2f_20[FRC_RGN_CNT];
  uint32_t region_mot[FRC_RGN_CNT];   // region motion 0x8D30 + 4k
  uint32_t region_8d31_20[FRC_RGN_CNT];
  // Copies taken only on new frames, so repeated frames do not dilute the motion level.
  uint32_t glb_motion_latch;
  uint32_t region_mot_latch[FRC_RGN_CNT];
};

// ---- 3: film big/small motion references --------------------------------------------------
// References refresh on every big-motion frame and at least every few frames, so a repeat
// frame is always compared with a recent new picture.
struct frc_film_diff_ref {
  uint32_t big_ref_mot;
  uint32_t big_ref_win[6];
  uint32_t big_ref_rgn[FRC_RGN_CNT];
  uint8_t since_big;  // frames since the last big frame, saturating at 255
};

// ---- 4: black-bar hardware readout, with the detector's results at its tail ----------------
struct frc_scene_bbd_spatial_ro {
  uint8_t flags_e318[8];       // 0xE318 bits 7 down to 0
  uint16_t lines_e319[16];     // 0xE319 to 0xE320, upper half first
  uint32_t words_e321[4];      // 0xE321 to 0xE324
  uint32_t mc_bb_apl_sum;      // 0xE36A
  uint32_t mc_bb_apl_sum_norm_4k;
  uint32_t words_e325[19];     // 0xE325 to 0xE337
  uint32_t h_detail_glb_val;   // 0xE335
  uint32_t v_detail_glb_val;   // 0xE336
  uint32_t word_e338;
  uint32_t h_detail_glb_val_4k;
  uint32_t v_detail_glb_val_4k;
  uint32_t h_detail_cnt_4k;    // 0xE337 scaled
  uint32_t v_detail_cnt_4k;    // 0xE338 scaled
  uint8_t flags_e339[12];      // 0xE339 bits 11 down to 0
  uint16_t lines_e33a[24];     // 0xE33A to 0xE345, upper half first
  uint32_t words_e346[7];      // 0xE346 to 0xE34C
  uint32_t words_e34d[25];     // 0xE34D to 0xE365
  uint8_t max1_hist_idx;       // 0xE366 bits 16-23
  uint8_t max2_hist_idx;       // bits 8-15
  uint8_t hist_e366_lo;        // bits 0-7
  uint32_t max1_cnt;           // 0xE367
  uint32_t max2_cnt;           // 0xE368
  uint32_t max1_cnt_pre;
  uint32_t max2_cnt_pre;
  uint32_t word_e369;
  uint32_t word_e369_norm_4k;
  uint32_t max1_cnt_norm_4k;
  uint32_t max2_cnt_norm_4k;
  // Results of black-bar detection.
  uint32_t mc_bb_apl;
  uint32_t bb_size;
};

// ---- 5: ME-stage region statistics scaled by the resolution class --------------------------
// One ME block-statistics group (three of them, based at 0xA76C + 7j).
struct frc_me_blk_group {
  uint32_t sum_b;    // 0xA76D + 7j, temporal consistency for group 0
  uint32_t sum_a;    // 0xA76C + 7j
  uint32_t cnt_e;    // 0xA76E + 7j bits 0-23
  uint32_t cnt_f;    // 0xA76F + 7j
  uint32_t sad_sum;  // 0xA770 + 7j
  uint32_t bad_sad;  // 0xA771 + 7j
  uint32_t blk_cnt;  // 0xA772 + 7j
};

#define FRC_ACT_HIST_MAX 20

struct frc_scene_dae_ro_2 {
  struct frc_mv region_mv[3][FRC_RGN_CNT];  // 0xA800 + 4k, 0xA801 + 4k, 0xA802 + 4k
  uint32_t region_cnt_hi[FRC_RGN_CNT];      // 0xA87D + k bits 16-31
  uint32_t region_cnt_lo[FRC_RGN_CNT];      // bits 0-15
  uint32_t region_t_consis[FRC_RGN_CNT];
  // TC per fallback region (region rows by columns); no readout fills it, the ME control
  // clears it after a scene change.
  uint32_t region_fb_t_consis[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];
  uint32_t region_sum2[FRC_RGN_CNT];
  uint32_t region_dtl_sum[FRC_RGN_CNT];
  uint32_t region_a703[FRC_RGN_CNT];
  uint32_t region_sad_sum[FRC_RGN_CNT];
  uint32_t region_bad_sad_cnt[FRC_RGN_CNT];
  uint32_t region_luma_sum[FRC_RGN_CNT];
  uint32_t cnt_a794;
  uint32_t gmv_dtl_cnt;
  uint32_t cnt_a863;
  uint32_t gmv_n_cnt;
  uint32_t cnt_a784;
  uint32_t cnt_a864;
  uint32_t zmv_cnt;
  uint32_t cnt_a785;
  uint32_t cnt_a787[9];  // 0xA787 to 0xA78F
  uint32_t cnt_a798[9];  // 0xA798 to 0xA7A0
  uint32_t cnt_a830;
  uint32_t mv_glb_unstable_cnt;
  uint32_t pos_x_cnt;
  uint32_t neg_x_cnt;
  uint32_t mv_bigchg_cnt;
  int32_t pos_max_mvy;
  int32_t neg_min_mvy;
  struct frc_me_blk_group blk[3];
  uint32_t glb_t_consis;
  uint32_t glb_sad_sum;
  uint32_t glb_bad_sad_cnt;
  uint32_t cnt_a889[6][8];  // group i from 0xA889 + 6i
  uint32_t glb_act_hi_x_cnt;
  uint32_t glb_act_hi_y_cnt;
  uint32_t glb_act_lo_x_cnt;
  uint32_t glb_act_lo_y_cnt;
  // Last min(glb_act_hi_cnt, 20) values, oldest first.
  uint32_t glb_act_hi_x_hist[FRC_ACT_HIST_MAX];
  uint32_t glb_act_hi_y_hist[FRC_ACT_HIST_MAX];
  uint32_t glb_act_lo_x_hist[FRC_ACT_HIST_MAX];
  uint32_t glb_act_lo_y_hist[FRC_ACT_HIST_MAX];
  uint32_t cnt_a837[22];  // odd registers 0xA837 to 0xA861
  uint32_t cnt_a838[22];  // even registers 0xA838 to 0xA862
  uint32_t glb_cover_cnt;
  uint32_t glb_uncov_cnt;
  uint32_t region_cover_cnt[FRC_RGN_CNT];
  uint32_t region_uncov_cnt[FRC_RGN_CNT];
  struct frc_mv oct_gmv;  // 0xAF90, 0xAF91
  uint32_t oct_gmv_diff;
  // ME-stage black-bar readout.
  uint16_t me_bb_8c0f[4];   // 0x8C0F, 0x8C10, upper half first
  uint8_t me_bb_flags[12];  // 0x8C11 bits 11 down to 0
  uint16_t me_bb_8c12[4];   // 0x8C12, 0x8C13 bits 16-27 and 0-11
  uint16_t me_bb_8c14[8];   // 0x8C14 to 0x8C17
  uint8_t me_bb_8c18[4];    // top byte first
  uint16_t me_bb_8c19[16];  // 0x8C19 to 0x8C20
  uint32_t iplogo_pxl_rgncnt[FRC_RGN_CNT];   // 0x8B91 + 2k
  uint32_t iplogo_pxl_rgncnt2[FRC_RGN_CNT];  // 0x8B92 + 2k
  uint32_t iplogo_pxl_rgncnt2_sum;
  uint32_t iplogo_pxl_8b90;
};

// ---- 6: MC-stage logo pixel counts, flags and boxes ----------------------------------------
// Logo pixel counts 0xE638 to 0xE63D in this order.
enum frc_logo_cnt_idx {
  FRC_LOGO_MC_PRE,
  FRC_LOGO_MC,
  FRC_LOGO_IP_PRE,
  FRC_LOGO_IP,
  FRC_LOGO_ME_PRE,
  FRC_LOGO_ME,
  FRC_LOGO_CNT_NUM
};

struct frc_scene_dpe_ro {
  uint32_t logo_pxl_cnt[FRC_LOGO_CNT_NUM];
  uint32_t logo_pxl_cnt_4k[FRC_LOGO_CNT_NUM];
  uint32_t mclogo_pxl_cnt_norm_4k;
  uint8_t flags_e499[8];  // 0xE499 bits 7 down to 0
  uint16_t logo_box[4][3];  // 0xE490 + 2i bits 16-24 and 0-8, 0xE491 + 2i bits 23-31
};

// ---- 7: values derived from the readouts ---------------------------------------------------
// A value of this frame with its two predecessors and the changes against them.
struct frc_gen3 {
  int32_t cur;
  int32_t pre;
  int32_t pre2;
  uint32_t diff1;  // |cur - pre|
  uint32_t diff2;  // |cur - pre2|
};

#define FRC_GLB_HIST_LEN 10
#define FRC_Q0_HIST_MAX 30

struct frc_scene_calc {
  // Normalised input region motions (ME stage) at or below 16, 512, 4096, 8192, 12288 and
  // 131072, each class counting the smaller ones too.
  uint8_t inp_rgn_mot_class_cnt[6];
  // Input stage.
  uint32_t no_match_cadence_cnt;
  uint32_t quit_film_cnt;
  uint32_t total_frame_cnt;
  uint8_t film_quit_flag_pre;
  uint8_t film_mode_pre;
  uint8_t glb_hist_num;  // entries of the two histories filled so far
  uint32_t glb_arry[FRC_GLB_HIST_LEN];         // oldest first
  uint32_t glb_motion_film[FRC_GLB_HIST_LEN];  // latched values, oldest first
  // ME stage.
  uint32_t me_area;           // ME window area
  uint32_t me_rgn_area;       // area / 12
  uint32_t me_area_norm;      // scaled by the resolution class
  uint32_t me_rgn_area_norm;
  uint32_t img_ratio;
  uint32_t img_ratio_pre;
  uint8_t img_ratio_chg;
  uint32_t gmv_ratio;
  uint32_t gmv_ratio_pre;
  uint32_t zmv_ratio;
  uint32_t total_ratio;
  uint32_t gmv_valid_ratio;   // gmv_n_cnt against the 0xA863 count
  uint32_t dtl_blk_ratio;
  uint32_t hi_act_x_ratio;
  uint32_t hi_act_y_ratio;
  uint32_t lo_act_x_ratio;
  uint32_t lo_act_y_ratio;
  uint32_t pos_x_ratio;
  uint32_t neg_x_ratio;
  int32_t gmvx;
  int32_t gmvy;
  uint32_t gmv_max;
  int32_t gmvx_2nd;
  int32_t gmvy_2nd;
  uint8_t blk_q[3];           // written to 0xA56C
  uint8_t q0_hist_num;
  uint32_t q0_diff_hist[FRC_Q0_HIST_MAX];  // oldest first
  uint32_t region_gmv_max[FRC_RGN_CNT];
  int32_t region_mvx[FRC_RGN_CNT];
  int32_t region_mvy[FRC_RGN_CNT];
  uint32_t region_me_apl[FRC_RGN_CNT];
  uint32_t region_me_apl_diff[FRC_RGN_CNT];
  uint32_t region_dtl_sum_diff[FRC_RGN_CNT];
  uint32_t region_occl_cnt[FRC_RGN_CNT];
  uint32_t glb_occl_cnt;
  struct frc_gen3 glb_occl_gen;
  struct frc_gen3 region_gmv_max_gen[FRC_RGN_CNT];
  struct frc_gen3 region_me_apl_gen[FRC_RGN_CNT];
  struct frc_gen3 region_dtl_sum_gen[FRC_RGN_CNT];
  struct frc_gen3 region_occl_gen[FRC_RGN_CNT];
  struct frc_gen3 region_mvx_gen[FRC_RGN_CNT];
  struct frc_gen3 region_mvy_gen[FRC_RGN_CNT];
  uint32_t iir_gmv_ratio;
  uint32_t iir_zmv_ratio;
  uint32_t iir_hix_rto;
  uint32_t iir_hiy_rto;
  uint32_t iir_lox_rto;
  uint32_t iir_loy_rto;
  uint32_t iir_tc;
  uint32_t iir_glb_sad_sum;
  uint32_t iir_glb_bad_sad;
  uint32_t iir_glb_occl_cnt;
  uint16_t iir_region_gmv_max[FRC_RGN_CNT];
  uint32_t iir_region_occl_cnt[FRC_RGN_CNT];
  uint32_t iir_oct_gmv_diff;
  uint32_t iir_gmv_dtl_cnt;
  int32_t iir_gmvx;
  int32_t iir_gmvy;
  uint32_t iir_gmv_max;
  int32_t iir_pos_max_mvy;
  int32_t iir_neg_min_mvy;
  // MC stage.
  uint32_t mclogo_pxl_ratio;  // x 256 of the MC window area
  uint32_t iplogo_pxl_ratio;
  uint32_t melogo_pxl_ratio;
  uint32_t pre_mclogo_pxl_ratio;
  uint32_t pre_iplogo_pxl_ratio;
  uint32_t pre_melogo_pxl_ratio;
  uint32_t mc_area;
  uint32_t mc_rgn_area;
  uint32_t max1_hist_ratio;
  uint32_t max2_hist_ratio;
  uint32_t max1_hist_ratio_diff;
  uint32_t mc_bb_apl;
  uint32_t mc_bb_apl_pre;
  uint32_t mc_bb_apl_diff;
  uint32_t bb_size_pre;
  uint32_t bb_size_chg;
  uint8_t mc_active_bb_flag;
};

// ---- 8: black-bar state --------------------------------------------------------------------
// Boxes are x0, y0, x1, y1; side arrays are top, bottom, left, right where noted.
struct frc_bbd_state {
  uint16_t bbd_me_line[4];     // top, bottom, left, right motion lines, full resolution
  uint16_t bbd_edge2_line[4];  // top, bottom, left, right second edge lines
  uint16_t bbd_stat_xyxy[4];
  uint16_t bbd_stat2_xyxy[4];
  uint16_t bbd_mc_xyxy[4];
  uint16_t bbd_det_xyxy[4];
  uint16_t bbd_final_xyxy[4];
  uint16_t bbd_cut_xyxy[4];
  uint16_t bbd_win_xyxy[4];
  uint16_t bbd_ds_xyxy[4];
  uint16_t bbd_black_th;
  uint16_t bbd_edge_th;
  int32_t bbd_ver_th1;  // adaptive line thresholds carried between frames
  int32_t bbd_hor_th1;
  uint32_t bbd_frame_id;
};

// ---- 9: tunable block 1, black-bar detection -----------------------------------------------
// Side arrays here are left, top, right, bottom.
struct frc_bbd_ctrl_para {
  uint8_t fw_bbd_en;
  uint8_t pattern_detect_en;
  uint8_t pattern_dect_ratio;
  uint8_t mode_switch;
  uint8_t ds_xyxy_force;
  uint8_t sel2_high_mode;
  uint8_t motion_sel1_high_mode;
  uint8_t motion_judge_mode;
  uint8_t pre_final_posi_choose_mode;
  uint8_t black_th_gen_en;
  uint8_t black_th_peak_mode;
  uint16_t black_th_max;
  uint16_t black_th_min;
  uint8_t edge_th_gen_en;
  uint16_t edge_th_max;
  uint16_t edge_th_min;
  uint8_t hist_scale_depth;
  uint16_t black_level_cnt_th;
  uint8_t black_level_en;
  uint8_t black_th_gen_mode;
  uint8_t motion_posi_strong_en;
  uint8_t edge_alt_en;
  uint8_t edge_alt_dist;
  uint16_t edge_alt_cnt_th_v;
  uint16_t edge_alt_cnt_th_h;
  uint8_t adapt_th_every_frame;
  uint32_t res_scale_fhd;
  uint32_t res_scale_c4_h;
  uint32_t res_scale_c4_v;
  uint32_t res_scale_c5;
  uint32_t res_scale_c6;
  uint32_t ver_line_th1_base;
  uint32_t ver_line_th0_base;
  uint32_t hor_line_th1_base;
  uint32_t hor_line_th0_base;
  uint32_t det_th_a;
  uint32_t det_th_b;
  uint32_t det_th_c;
  uint16_t motion_posi_mem[4];
  uint8_t edge_pick_flag[4];
  uint8_t edge_jump_flag[4];
  uint16_t last_final_posi[4];
  uint16_t last_cand_posi[4];
  uint8_t case9_mode_v;
  uint8_t case9_mode_h;
  uint16_t edge2_band_v;
  uint16_t edge2_band_h;
  uint16_t near_th_v;
  uint16_t near_th_h;
  uint16_t edge_black_th_v;
  uint16_t edge_black_th_h;
  uint16_t motion_mem_th_v;
  uint16_t motion_mem_th_h;
  uint16_t prev_diff_th_v;
  uint16_t prev_diff_th_h;
  uint16_t det_diff_th_v;
  uint16_t det_diff_th_h;
  uint16_t motion_diff_th_v;
  uint16_t motion_diff_th_h;
  uint8_t final_iir_mode;
  uint8_t final_iir_num_th1;
  uint8_t final_iir_num_th2;
  uint8_t final_iir_sel_rst_num;
  uint8_t out_margin_v;
  uint8_t out_margin_h;
  uint8_t final_iir_check_valid_mode;
  uint8_t force_final_posi_en;
  uint16_t force_final_posi[4];
  uint8_t force_final_each_posi_en[4];
  uint8_t det_margin_shift;
  uint8_t bbd_7_seg_en;
  uint8_t bbd_mc_pre_cut_en;
  uint16_t bbd_x_shift;
  uint16_t bbd_y_shift;
  uint16_t bbd_win_w;  // input width less one, set by the input configuration
  uint16_t bbd_win_h;  // input height less one
  uint32_t bbd_patches_bits_en;
};

// ---- 10: tunable block 2, dehalo -----------------------------------------------------------
struct frc_vp_ctrl_para {
  // Dehalo enables, thresholds, hold lengths, write mask, debug overrides and overlay mode.
  // vpr9_vpoff_fb_th, vpr9_fb_vpoff_count_max, vpr15_tc_th and vpr15_vpoff_cnt_max are also
  // rewritten by the vendor presets of global control.
  uint8_t fw_vp_en;                 // dehalo control runs while nonzero
  uint8_t vp_rule_en;               // rules run while 1
  uint8_t vp_patch_en;              // patches run while 1
  uint32_t vp_patches_bits_en;      // bit 1 patch 1, bit 2 patch 2
  uint8_t vp_w_regs_en;             // register write runs while 1
  uint32_t vp_w_regs_bits_ctrl1;    // bit 0 region register, bit 1 0xAF53, bit 2 0xAF51
  uint8_t vpr0_others_ctrl_vp_en;
  // rule 1: global occlusion
  uint32_t vpr1_glb_oct_cnt_th;
  uint8_t vpr1_glb_occl_ctrl_en;
  // rule 2: region occlusion
  uint8_t vpr2_region_occl_ctrl_en;
  uint32_t vpr2_region_oct_cnt_th;
  // rule 3: global detail
  uint32_t vpr3_glb_dtl_cnt_th;
  uint8_t vpr3_glb_dtl_ctrl_en;
  // rule 4: motion activity
  uint8_t vpr4_mv_activity_ctrl_en;
  uint16_t vpr4_gmvx_th;
  uint16_t vpr4_gmvy_th;
  // rule 6: region temporal consistency
  uint8_t region_t_consis_frm_num;  // median window, 1 to 20
  uint8_t vpr6_region_tc_ctrl_en;
  uint8_t vpr6_hold_cnt_max;
  uint32_t region_t_consis_th;
  // rule 11: region-to-global motion
  uint8_t vpr11_rgn2_glb_motion_ctrl_en;
  uint8_t vp_region2_motion_frm_num;  // averaging window, 1 to 20
  uint8_t vp_region2_motion_gain;
  uint8_t vp_region2_motion_count_max;
  // rule 12: region fallback
  uint8_t vpr12_region_fb_ctrl_en;
  uint8_t vpr12_region_fb_th;
  uint8_t vpr12_hold_count_max;
  // rule 10: occlusion vector difference
  uint32_t vpr10_occl_mv_diff_th;
  uint8_t vpr10_occl_mv_diff_ctrl_en;
  uint32_t vpr10_gmvx_th;
  uint32_t vpr10_gmvy_th;
  uint32_t vpr10_gmv_ratio_th;
  uint32_t vpr10_occl_mv_diff_low_th;
  // rule 7: occlusion over most of the picture
  uint8_t vpr7_occl_exist_most_ctrl_en;
  uint32_t vpr7_oct_th;
  uint8_t vpr7_oct_exist_most_th;
  uint8_t vpr7_gmv_ratio_th;
  uint32_t vpr7_glb_tc_th;
  uint32_t vpr7_glb_act_hi_th;
  // rule 8: scene change
  uint8_t vpr8_scn_chg_ctrl_en;
  uint32_t vpr8_scn_chg_vpoff_count_max;
  // rule 9: fallback
  uint8_t vpr9_fallback_ctrl_en;
  uint8_t vpr9_vpoff_fb_th;
  uint16_t vpr9_fb_vpoff_count_max;
  uint8_t vp_add_7_flag_mode;       // overlay: 1 region flags, 2 dehalo vector
  // rule 13: histogram ratio
  uint8_t vpr13_hist_ratio_ctrl_en;
  uint8_t vpr13_hist_ratio1_th;
  uint8_t vpr13_hist_ratio12_th;
  uint16_t vpr13_hist_ratio_vpoff_count_max;
  // rule 14: slow or static picture
  uint8_t vpr14_slow_static_ctrl_en;
  uint32_t vpr14_glb_mo_th;
  uint8_t vpr14_gmvx_th;
  uint8_t vpr14_gmvy_th;
  uint8_t vpr14_lomvx_ratio_th;
  uint8_t vpr14_lomvy_ratio_th;
  uint8_t vpr14_vpoff_count_max;
  uint32_t vpr14_rgn_glb_mo_th;
  // rule 15: large temporal change
  uint8_t vpr15_big_tc_ctrl_en;
  uint32_t vpr15_tc_th;
  uint8_t vpr15_gmv_ratio_th;
  uint8_t vpr15_vpoff_cnt_max;
  // rule 16: fast global motion
  uint8_t vpr16_glb_moving_fast_en;
  uint32_t vpr16_tc_th;
  uint8_t vpr16_hold_cnt_max;
  // rule 17: region fallback
  uint8_t vpr17_region_fb_ctrl_en;
  uint8_t vpr17_region_fb_th;
  uint8_t vpr17_hold_cnt_max;
  // rule 18: region fallback count
  uint8_t vpr18_region_fb_ctrl_en;
  uint8_t vpr18_vpoff_region_fb_th;
  uint8_t vpr18_vpoff_region_cnt_th;
  uint8_t vpr18_hold_cnt_max;
  // rule 19: region temporal change
  uint8_t vpr19_region_tc_ctrl_en;
  uint8_t vpr19_and_or_flag;
  uint32_t vpr19_glb_tc_th;
  uint8_t vpr19_apl_diff_th;
  uint8_t vpr19_hold_cnt_max;
  // rule 20: region catch-in
  uint8_t vpr20_region_catchin_en;
  uint16_t vpr20_rgn_gmv_dif_th;
  uint32_t vpr20_rgn_occl_dif_th;
  uint32_t vpr20_glb_occl_dif_th;
  uint8_t vpr20_hold_cnt_max;
  // rule 21: bad scene
  uint8_t vpr21_bad_scene_en;
  uint8_t vpr21_rgn_apl_diff_th;
  uint32_t vpr21_rgn_tc_th;
  uint32_t vpr21_rgn_sad_th;
  uint16_t vpr21_rgn_gmv_th;
  uint8_t vpr21_rgn_gmv_ratio_th;
  uint8_t vpr21_vpoff_count_max;
  // rule 22: region brightness difference
  uint8_t vpr22_apl_rng_diff_en;
  uint8_t vpr22_apl_rgn_diff_th;
  uint8_t vpr22_apl_rgn_diff_cnt_th;
  uint8_t vpr22_lo_x_ratio_th;
  uint8_t vpr22_lo_y_ratio_th;
  uint32_t vpr22_bad_cnt_th;
  uint8_t vpr22_apl_th;
  uint8_t vpr22_hold_cnt_max;
  // rule 23: horizontal region motion
  uint8_t vpr23_rgn_hmove_en;
  uint32_t vpr23_rgn2_glb_mot_hdiff_th;
  uint32_t vpr23_rgn2_glb_mot_h_th;
  uint32_t vpr23_rgn2_glb_mot_l_th;
  uint8_t vpr23_rgn2_glb_mot_hdiff_cnt_th;
  uint8_t vpr23_rgn2_glb_mot_h_cnt_th;
  uint8_t vpr23_rgn2_glb_mot_l_cnt_th;
  uint8_t vpr23_hold_cnt_max;
  // rules 24 to 26
  uint8_t vpr24_occl_lpf_off_en;
  uint8_t vpr25_hw_gmv_diff_en;
  uint8_t vpr25_more_dehalo_off_en;
  uint8_t vpr26_one_fast_en;
  // patch 1
  uint16_t vpp1_iplogocnt_th;
  uint8_t vpp1_dtl_blk_ratio_th_s;
  uint8_t vpp1_dtl_blk_ratio_th_l;
  uint8_t vpp1_gmvx_th;
  uint8_t vpp1_gmvy_th;
  uint8_t vpp1_gmv_ratio_th;
  // patch 2
  uint8_t vpp2_gmvx_th;
  uint32_t vpp2_hix_cnt_th;
  uint32_t vpp2_tc_th;
  uint8_t vpp2_hold_cnt_max;
  // debug overrides
  uint8_t force_glb_vp;       // bit 7 valid, bit 0 global flag
  uint16_t force_region_vp;   // bit 12 valid, bits 0 to 11 region flags
};

// ---- 11: dehalo state ----------------------------------------------------------------------
struct frc_vp_state {
  // dehalo outputs, rule state and hold counters
};

// ---- 12: logo state, first part ------------------------------------------------------------
struct frc_logo_state_1 {
  // logo rule and patch flags
};

// ---- 13: tunable block 3, logo protection --------------------------------------------------
struct frc_logo_ctrl_para {
  // logo protection parameters
  uint8_t logo_7_flag_en;  // overlay
};

// ---- 14: logo state, second part -----------------------------------------------------------
struct frc_logo_state_2 {
  // per-level threshold tables come here
  uint16_t logo_hsize;  // aligned input width, set by the input configuration
  uint16_t logo_vsize;  // aligned input height
};

// ---- 15: tunable block 4, input logo -------------------------------------------------------
struct frc_iplogo_ctrl_para {
  // input-logo parameters
};

// ---- 16: input- and ME-logo register images ------------------------------------------------
struct frc_logo_regs {
  // one image per multi-field logo register
};

// ---- 17: tunable block 5, ME logo ----------------------------------------------------------
struct frc_melogo_ctrl_para {
  // ME-logo writer enable and write mask
};

// ---- 18: tunable block 12, film cadence ----------------------------------------------------
struct frc_film_ctrl_para {
  uint8_t film_ctrl_en;     // the stage drivers take film detection's decision
  uint8_t film_check_mode_en;
  uint8_t film_badedit_en;
  uint8_t film_7_flag_en;   // film overlay and input counters overlay
  uint8_t film_mix_mode_en;
  uint8_t film_mode_force_en;
  uint8_t film_mode_force_value;
  uint32_t film_cadence_switch;  // allowed cadence rows, bit n = row n
  uint8_t force_real_video_en;
  uint32_t min_diff_th;
  uint32_t sub_min_diff_th;
  uint32_t scene_change_th;
  uint8_t sc_fallback_hold_cnt;
  uint16_t new_motchk_scn_rmin_1;
  uint16_t new_motchk_scn_rmax_1;
  uint16_t new_motchk_scn_rmin_2;
  uint16_t new_motchk_scn_rmax_2;
  uint8_t new_motchk_avg_max;
  uint8_t new_motchk_rule1_ratio;
  uint8_t new_motchk_rule1_min_th;
  uint8_t new_motchk_rule2_video_ratio;
  uint8_t new_motchk_rule2_film_ratio;
  uint8_t new_motchk_rule3_ratio_1;
  uint16_t new_motchk_rule3_ratio_2;
  uint8_t new_motchk_rule4_small_cnt;
  uint8_t new_motchk_rule4_gain;
  uint32_t new_scene_th;
  uint16_t new_scene_rmax;
  uint16_t new_scene_rmin1;
  uint16_t new_scene_rmin2;
  uint8_t small_catch_in_en;
  uint16_t film_glb_chk_patch_en;
  uint8_t bb_hist_sc_diff_th;
  uint8_t bb_hist_sc_th;
  uint8_t film_mode_enter_mode;
  uint8_t film_mode_enter_th;
  uint8_t quit_reset_th;
  uint8_t quit_reset_th1;
  uint8_t quit_reset_mode;
  uint8_t quit_reset_zeros_th;
  uint8_t phase_error_flag_rst_th;
  uint8_t glb_ratio_film1;
  uint8_t glb_ratio;
  uint8_t glb_avg_num;
  uint8_t std_ratio_bld_en;
  uint8_t std_ratio;
  uint32_t avg_mot_th;
  uint8_t avg_mot_cnt_th;
  uint8_t wind_ratio;
  uint16_t glb_ofset;
  uint8_t glb_big_check_ratio_1;
  uint8_t glb_big_check_ratio_2;
  uint16_t glb_big_check_ratio_3;
  uint8_t glb_mot_diff_old_gain;
  uint16_t wind_ofset;
  uint8_t sub_mod_count_th;
  uint32_t mix_mode_cnt_th;
  uint32_t mix_noise_th;
  uint8_t mix_noise_gain;
  uint8_t mix_noise_ratio;
  uint8_t mix_cmp_gain;
  uint32_t mix_mode_glb_th;
  uint8_t mix_mode_big_check;
  uint32_t wind12_mot1_min_th;
  uint32_t wind12_mot1_max_th;
  uint8_t mix_sub_title_adj_en;
  uint8_t mix_c_telop_th_adj_en;
  uint8_t mix_c_inv_ratio;
  uint8_t small_big_ratio;
  uint8_t mix_subtitle_cmp1_ratio;
  uint8_t mix_subtitle_cmp2_ratio;
  uint8_t mix_subtitle_cmp3_ratio;
  uint8_t bade_badedit_init_en;
  uint8_t cadence_num;
  uint8_t bade_adj_step_en;
  uint8_t bade_reset_mode;
  uint8_t bade_video_on;
  uint8_t bade_zero_cnt_mode;
  uint8_t bade_zero_cnt_th;
  uint8_t bade_film_mode;
  uint8_t bade_quite_add_value;
  uint8_t bade_step_adjust;
  uint8_t bade_step_add_hold_en;
  uint8_t bade_step_adjust_th;
  uint8_t bade_step_adjust_video_th;
  uint8_t bade_phase_fb_blur_en;
  uint8_t bade_phase_fb_blur_gain;
  uint8_t bade_start_check;
  uint8_t badedit_all_en;   // bad-edit master enable
  uint8_t game_mode_state;  // host game-mode bits seen by the film switch, 0 outside game mode
  uint8_t badedit_quit_add; // quit allowance handed over by bad-edit handling
  uint8_t froce_badedit_dae_bypass;
  uint8_t froce_badedit_inp_bypass;
  uint8_t reset_drop_cnt;   // holds the input statistics counters at 0
  uint8_t cinema_phase_sft; // phase shift of the 24P cinema mode
};

// Film cadence rows and detection windows; histories are 30 frames deep, newest last.
#define FRC_FILM_ROWS 27
#define FRC_FILM_WIN 6
#define FRC_FILM_HIST 30

// One tracker per cadence row and signal (global, then the six windows).
struct frc_film_tracker {
  uint8_t cnt[FRC_FILM_ROWS];    // 0 searching, up to the enter threshold entering, above locked
  uint8_t phase[FRC_FILM_ROWS];
  uint8_t quitcnt;
  uint8_t quit_reset_cnt;
  uint8_t zeros_cnt;
};

struct frc_film_track {
  uint8_t inited;
  uint32_t glb_hist[FRC_FILM_HIST];
  uint8_t big_hist[FRC_FILM_HIST];                 // newest: the big-motion flag
  uint8_t win_flag_hist[FRC_FILM_WIN][FRC_FILM_HIST];
  uint8_t scene_cnt;
  uint8_t zero_mot_cnt;
  uint32_t last_big;
  uint32_t last_small;
  uint32_t last_big_win[2];
  uint32_t last_small_win[2];
  uint32_t big_iir;
  uint32_t small_iir;
  uint32_t big_iir_win[FRC_FILM_WIN];
  uint32_t small_iir_win[FRC_FILM_WIN];
  uint32_t win_th[FRC_FILM_WIN];
  struct frc_film_tracker glb;
  struct frc_film_tracker win[FRC_FILM_WIN];
  uint8_t quit_zero_run;     // frames without a new picture while the cadence error stands
  uint8_t film_quit_flag2;
  uint8_t n_mode;            // selected row before the allowed mask
  uint8_t sub_mode[FRC_FILM_WIN];
  uint8_t next_phase;
  uint8_t mode_reg;          // mode reported to the hardware this frame
  uint8_t quit_show_cnt;     // overlay countdown after a cadence error
};

struct frc_film_mix {
  uint8_t mix_mode;
  uint8_t mix_cnt[FRC_FILM_WIN];
  uint8_t hold_cnt[FRC_FILM_WIN];
  uint8_t c_tep;
  uint8_t dn_cnt;
  uint8_t up_cnt;
  uint8_t cnt;
  uint8_t corner_cnt[4];
};

// ---- 19: film state, with the stage drivers' bookkeeping inside ----------------------------
struct frc_film_state {
  uint8_t film_mode;            // cadence row, 0 is video
  uint8_t film_phase;           // phase of the current input frame in the cadence
  uint8_t film_new_frame_flag;  // the current input frame is a new picture
  uint8_t flag_cnt;             // new frames over the last set_sum input frames
  uint8_t set_sum;
  uint8_t glb_change_flag;      // input-stage global scene change
  int8_t sc_state;              // scene-change carry: 0 normal, -1 waiting, then a countdown
  uint8_t badedit_glb_flag;     // bad-edit check: the input frame is a new picture
  uint8_t badedit_flag_hist[FRC_FILM_HIST];  // final new-frame flags, newest last
  uint8_t badedit_step_change;  // read by the logo rules; only the film resets write it
  uint8_t badedit_flag_pre;
  uint8_t film_quit_flag;       // cadence error of the global tracker
  uint32_t step_base;           // output phase step of the cadence, in 1/2^19 input frame
  uint8_t deblur_video_flag;    // the output step follows the deblur level, not dejudder
  struct frc_stage_sync stage_sync;
  struct frc_film_track track;  // cadence detector
  struct frc_film_mix mix;      // mixed film/video check
  uint8_t mix_pending;          // a mix request waits for the host's count
  int32_t glb_m_big_avg;        // ME scene change: average glb_mot of big-motion frames
};

// ---- 20: tunable block 14, bad edit --------------------------------------------------------
struct frc_bad_edit_para {
  uint8_t bad_edit_test;
};

// ---- 21: tunable block 6, ME scene change --------------------------------------------------
// Bad-count factors are in 1/256 of the group's block count.
struct frc_scnchgdet_para {
  uint8_t schg_det_en0;              // set A: bit 7 enable, bit 0 SAD, bit 1 bad count
  uint8_t schg_strict_mod0;          // non-zero: any enabled condition; 0: all of them
  uint32_t schg_glb_sad_dif_thd0;
  uint32_t schg_bad_th0_0;
  uint32_t schg_bad_th0_1;
  uint32_t schg_bad_th0_2;
  uint32_t fwdet_sad_dif_th;         // dehalo-off margins
  uint32_t fwdet_bad_th_0;
  uint32_t fwdet_bad_th_1;
  uint32_t fwdet_bad_th_2;
  uint8_t schg_det_en1;              // set B, bits as set A
  uint32_t schg_strict_mod1;
  uint32_t schg_glb_sad_dif_thd1;
  uint32_t schg_bad_th1_0;
  uint32_t schg_bad_th1_1;
  uint32_t schg_bad_th1_2;
  uint8_t vp_off_fwdet_en;
  uint8_t scn_chg_glbmot_highf_ratio;  // read by no step
  uint8_t scn_chg_glbmot_lowf_ratio;   // read by no step
  uint8_t scn_chg_glbmot_big_ratio;    // tenths
  uint8_t scn_chg_glbmot_avg_cnt;      // frames of the big-motion running average
  uint8_t glb_act_hi_cnt;  // activity history length (at most 20 used)
  uint32_t glb_act_hi_x_diff_th;
  uint32_t glb_act_hi_y_diff_th;
  uint32_t glb_act_lo_x_diff_th;
  uint32_t glb_act_lo_y_diff_th;
  uint32_t scene_change_glb_mot_th;
  uint8_t scene_change_flag_conds_en;  // bit 0 clear-buffer, bit 1 big motion, bit 2 film detect
};

// ---- 22: ME scene-change flags -------------------------------------------------------------
// The flags live for one ME frame; the hold and the big-motion average persist.
struct frc_me_scene_change_state {
  uint8_t clvbuf_flag;
  uint8_t gbm_flag;
  uint8_t fwdet_flag;
  uint8_t fwdet_hold_cnt;  // 0 to 9
  uint8_t schg_out_flag;
  uint8_t fast_flag;
  uint8_t vp_off_fwdet_flag;
};

// ---- 23: tunable block 7, fallback ---------------------------------------------------------
struct frc_fb_ctrl_para {
  uint8_t glb_tc_iir_up;
  uint8_t glb_tc_iir_dn;
  uint8_t fb_level_iir_up;
  uint8_t fb_level_iir_dn;
  uint8_t fb_gmv_ratio_th_l;
  uint8_t fb_gmv_ratio_th_s;
  uint8_t fb_gain_gmv_ratio_l;
  uint8_t fb_gain_gmv_ratio_s;
  uint32_t fb_t_consis_region_th;
  uint32_t fb_t_sad_th;
  uint32_t fb_scn_chg_frm_th;
  uint8_t fb_scn_chg_gain1;
  uint8_t fb_scn_chg_gain2;
  uint8_t fb_scn_chg_chk_vbuf;
  uint8_t fb_scn_chg_th;
  uint8_t fb_gmv_th_l;
  uint8_t fb_gmv_th_s;
  uint8_t fb_gain_gmv_l;
  uint8_t fb_gain_gmv_s;
  uint8_t fb_gmv_ratio_th_for_gmv;
  uint8_t fb_sc_gain;
  uint32_t fb_sc_th_s;
  uint32_t fb_sc_th_l;
  uint8_t fb_hix_ratio_th_s;
  uint8_t fb_hix_ratio_th_l;
  uint8_t fb_hix_gain_l;
  uint8_t fb_hix_ratio_th;
  uint32_t fb_fm_dtl_s;
  uint32_t fb_fm_dtl_l;
  uint8_t fb_fm_hix_th;
  uint8_t fb_fm_gmv_th;
  uint8_t fb_fm_gain;
  uint8_t fb_fp_same_dir_ratio_th;
  uint8_t fb_fp_hix_th;
  uint8_t fb_fp_gmv_th;
  uint32_t fb_fp_badsad_th1;
  uint32_t fb_fp_badsad_th2;
  uint32_t fb_fp_badsad_th3;
  uint32_t fb_fp_dtl_th1;
  uint32_t fb_fp_dtl_th2;
  uint32_t fb_fp_dtl_th3;
  uint8_t fb_fp_badrgn_cnt;
  uint8_t fb_fp_gain_s;
  uint8_t fb_fp_gain_l;
  uint8_t gmv_ratio_sel_for_mv;
  uint32_t me_bb_ratio_rate;
  uint8_t base_TC_level;
  uint32_t base_TC_th_s;
  uint32_t base_TC_th_l;
  uint8_t TC_th_iir_up;
  uint8_t TC_th_iir_dn;
  uint8_t fallback_level_max;
  uint8_t fallback_level_calc_max;
  uint8_t fallback_level_mode;
  uint8_t ai_fallback_fluency_level;
  uint16_t new_bad_sad_up_denominator;
  uint16_t new_bad_sad_down_denominator;
  uint16_t new_tc_up_denominator;
  uint16_t new_tc_down_denominator;
  uint8_t new_fb_down_sad_step;
  uint8_t new_fb_up_sad_step;
  uint8_t new_fb_down_tc_step;
  uint8_t new_fb_up_tc_step;
  uint8_t new_fb_fast_up_sad_ratio;
  uint8_t new_fb_fast_up_sad_step;
  uint8_t new_fb_fast_up_sad_level;
  uint8_t new_fb_sad_tc_boundary;
  uint8_t new_fb_fast_up_tc_ratio;
  uint8_t new_fb_fast_up_tc_step;
  uint8_t new_fb_fast_up_tc_level;
  uint16_t new_fb_level_max;
  uint8_t new_fb_map0;
  uint8_t new_fb_map1;
  uint8_t new_fb_map2;
  uint8_t new_fb_map3;
  uint8_t new_fb_map4;
  uint8_t new_fb_map5;
  uint8_t new_fb_map6;
  uint8_t new_fb_map7;
  uint8_t new_fb_map8;
  uint8_t new_fb_map9;
  uint8_t new_fb_map10;
  uint16_t clear_tc_count_max;
  uint32_t region_fb_t_sad_th;
  uint32_t region_fb_scn_chg_frm_th;
  uint8_t region_fb_scn_chg_gain1;
  uint8_t region_fb_scn_chg_gain2;
  uint8_t region_fb_scn_chg_chk_vbuf;
  uint8_t region_fb_scn_chg_th;
  uint8_t region_fb_gmv_th_s;
  uint8_t region_fb_gmv_th_l;
  uint8_t region_fb_gain_gmv_s;
  uint8_t region_fb_gain_gmv_l;
  uint8_t region_TC_iir_up;
  uint8_t region_TC_iir_dn;
  uint8_t region_TC_th_iir_up;
  uint8_t region_TC_th_iir_dn;
  uint8_t region_fb_level_iir_up;
  uint8_t region_fb_level_iir_dn;
  uint8_t gmv_ratio_median_num;
  uint32_t gmv_valid_total_sum_th;
  uint8_t region_glb_fb_gmv_ratio_1;
  uint8_t region_glb_fb_gmv_ratio_2;
  uint8_t region_glb_fb_gmv_ratio_3;
  uint8_t region_glb_fb_gmv_ratio_4;
  int8_t glb_fb_cnt_add_1;
  int8_t glb_fb_cnt_add_2;
  int8_t glb_fb_cnt_add_3;
  int8_t glb_fb_cnt_add_4;
  uint8_t glb_fb_cnt_th;
  uint8_t glb_fb_cnt_max;
  uint8_t glb_fb_level_th;
  uint8_t TC_gain_buf0;
  uint8_t TC_gain_buf1;
  uint8_t TC_gain_buf2;
  uint8_t TC_gain_buf3;
  uint8_t TC_gain_buf4;
  uint8_t TC_gain_buf5;
  uint8_t TC_gain_buf6;
  uint8_t TC_gain_buf7;
  uint8_t TC_gain_buf8;
  uint8_t TC_gain_buf9;
  uint8_t gmv_small_th;
  uint8_t glb_region_fb_en_check_th;
  uint8_t glb_region_fb_level_var_th;
  uint8_t glb_region_fb_var_en;
  uint8_t glb_region_fb_blend_ratio;
  uint8_t gmv_ratio_sel;
  uint8_t gmv_diff_th1;
  uint8_t gmv_diff_th2;
  uint8_t gmv_diff_th3;
  uint8_t glb_gmv_small_th;
  uint8_t rgn_fb_var_lvl;
  uint8_t rgn_fb_cnt_max;
  uint8_t rgn_fb_cnt_th;
  uint8_t region_TC_gain_buf0;
  uint8_t region_TC_gain_buf1;
  uint8_t region_TC_gain_buf2;
  uint8_t region_TC_gain_buf3;
  uint8_t region_TC_gain_buf4;
  uint8_t region_TC_gain_buf5;
  uint8_t region_TC_gain_buf6;
  uint8_t region_TC_gain_buf7;
  uint8_t region_TC_gain_buf8;
  uint32_t region_TC_bad_th;
  uint8_t region_fallback_level_max;
  uint8_t region_fallback_level_calc_max;
  uint8_t region_fb_level_b_th;
  uint8_t region_fb_level_s_th;
  uint8_t region_fb_level_ero_cnt_b_th;
  uint8_t region_fb_level_dil_cnt_s_th;
  uint8_t region_fb_level_dil_cnt_b_th;
  uint8_t region_fb_gmv_ratio_th_s;
  uint8_t region_fb_gmv_ratio_th_l;
  uint8_t region_fb_gain_gmv_ratio_s;
  uint8_t region_fb_gain_gmv_ratio_l;
  uint32_t region_dtl_sum_th;
  uint8_t region_fb_ext_th;
  uint8_t region_fb_ext_coef;
  uint8_t base_region_TC_level;
  uint32_t base_region_TC_th_s;
  uint32_t base_region_TC_th_l;
  uint8_t region_fb_gmv_rule_en;
  uint8_t region_fb_boundary_gain;
  uint8_t region_glb_fb_gmv_ratio;
  uint8_t region_glb_fb_gmv;
  uint8_t region_fb_pp_mode;
  uint8_t region_fb_sf_mode;
  uint8_t region_fb_sf_tsf_3x3;
  uint8_t region_fb_sf_tsf_5x5;
  uint8_t region_fb_tf_mode;
  uint8_t phase_fb_sel;
  uint8_t phase_fb_table_0;
  uint8_t phase_fb_table_1;
  uint8_t phase_fb_table_2;
  uint8_t phase_fb_table_3;
  uint8_t phase_fb_table_4;
  uint8_t phase_fb_table_5;
  uint8_t phase_fb_table_6;
  uint8_t phase_fb_table_7;
  uint8_t phase_fb_table_8;
  uint8_t phase_fb_table_9;
  uint8_t phase_fb_table_10;
};

// ---- 24: fallback state --------------------------------------------------------------------
#define FRC_TC_HIST_LEN 20
#define FRC_TC_BAD_HIST_LEN 5
#define FRC_SC_HIST_LEN 10

struct frc_fb_state {
  uint32_t reg_e60a;  // image of 0xE60A (MC fallback)
  uint32_t region_tc_bad_hist[FRC_TC_BAD_HIST_LEN];  // weighted bad-region counts, newest last
  uint32_t glb_tc_hist[FRC_TC_HIST_LEN];             // glb_t_consis, newest last
  uint32_t TC_Median;
  uint32_t glb_TC_iir;
  uint32_t tc_th_s_iir;
  uint32_t tc_th_l_iir;
  uint32_t sc_hist[FRC_SC_HIST_LEN];  // global SC value, newest last
  uint8_t force_fb_flag;   // forced fallback, sent with every ME-to-MC record
  uint8_t force_fb_level;  // level of the forced fallback
  uint8_t glb_fb_level;    // global MC fallback level, floor of every region level
  uint8_t fb_ai;
  uint8_t fb_conv;         // level computed by the fallback control
  uint8_t phase_fb_level;  // step-wise (phase) fallback level, 0 to 10
  uint32_t fb_level_iir;   // Q12
  uint8_t fb_level_raw;    // this frame's raw target, 0 to fallback_level_calc_max
  uint32_t fb_prev_sad;    // glb_sad_sum of the previous frame
  uint8_t fb_scn_chg_hold;  // frames left in which a new scene change is ignored
  uint8_t fb_scn_chg_flag;  // a scene-change threshold boost is active
  uint32_t scn_chg_frame;   // frames left of the boost
  // Region counterpart of the scene-change boost.
  uint8_t rgn_scn_chg_hold;
  uint8_t rgn_scn_chg_flag;
  uint32_t rgn_scn_chg_frame;
  uint8_t mc_fb_mode_e60e;  // MC fallback mode, 0xE60E bits 16-19
  uint8_t mc_fb_mode_e60a;  // MC fallback mode, 0xE60A bits 16-19
  int16_t tc_clear_cnt;     // frames left in which TC is forced to 0
  uint8_t scroll_cnt;       // scroll evidence, 0 to 96
  uint8_t conv_fb_cnt;
};

// ---- 25: tunable block 15, region fallback -------------------------------------------------
struct frc_region_fb_para {
  uint8_t region_fb_test;
};

// ---- 26: region fallback state -------------------------------------------------------------
struct frc_region_fb_state {
  uint8_t region_fb_hw_en;  // region fallback enable to hardware, 0xE60F bit 0
  uint32_t reg_a111;        // region-size image
  uint32_t reg_e628;        // MC region grid image
  uint32_t reg_e60f;        // MC region scale image
  uint32_t rgn_tc_iir[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];
  uint32_t rgn_tc_th_s_iir[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];
  uint32_t rgn_tc_th_l_iir[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];
  uint32_t rgn_tc_median;  // of the last region processed
  uint8_t rgn_fb_level_pp[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];   // cleaned (first set)
  uint8_t rgn_fb_level_flt[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];  // filtered and blended (second set)
  uint8_t rgn_fb_level_fin[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];  // final (third set)
  uint32_t rgn_fb_tf_state[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];  // temporal filter, Q12
  // Fine grid, 2 x region rows by 2 x region columns; cell (r, c) at 12 r + c.
  uint8_t region_fb_level[FRC_FB_GRID_ROWS * FRC_FB_GRID_COLS];
  uint8_t region_cols;  // region columns of the ME grid
  uint8_t region_rows;  // region rows of the ME grid
  int8_t glb_cnt;
  int8_t rgn_fb_cnt;
  uint8_t region;       // mode in force: 1 region levels, 0 global
  uint8_t region_pre;   // confirmed mode
  uint8_t region_cnt;   // frames of disagreement
  uint8_t rgn_7_seg_sel;  // overlay selector of the region page
};

// ---- 27: tunable block 8, ME control -------------------------------------------------------
// Show order is record order. force_* bytes act while bit 7 is set, value in the low bits.
struct frc_me_ctrl_para {
  uint8_t fw_me_en;
  uint8_t me_w_regs_en;
  uint32_t me_w_regs_bits_ctrl1;  // ME register groups; bit 21: MC fallback 0xE60A and region grid 0xE628
  uint32_t me_w_regs_bits_ctrl2;  // bits 0-2: the MC fallback mode, level and region levels
  uint8_t me_rule_ctrl_en;
  uint8_t me_patch_ctrl_en;
  uint32_t me_patches_bits_en;
  uint32_t me_patches_bits_en_1;
  uint32_t force_me_patches_bits_en;
  uint32_t force_me_patches_bits_en_1;
  uint8_t dm_ctrl_en;
  uint32_t dm_patches_bits_en;
  uint32_t force_dm_patches_mode;
  uint32_t dm_7_flag_mode;
  uint32_t dm_patches_prt_mode;
  uint8_t dct_ctrl_en;
  uint32_t dct_patches_bits_en;
  uint32_t force_dct_patches_mode;
  uint32_t dct_7_flag_mode;
  uint32_t dct_patches_prt_mode;
  uint8_t dct_patch0_dct_en;
  uint8_t dct_patch0_nr_en;
  uint8_t dct_patch6_dct_en;
  uint8_t dct_patch6_nr_en;
  uint8_t dct_patch7_dct_en;
  uint8_t dct_patch7_nr_en;
  uint8_t dct_patch8_dct_en;
  uint8_t dct_patch8_nr_en;
  uint8_t force_fb_level;
  uint8_t force_all_rgn_fb_level;
  uint8_t force_fb_delay_num;  // depth of the MC-stage force-fallback delay line
  uint8_t force_clvbuf_en;
  uint8_t force_clvbuf2_en;
  uint8_t dis_judder_en;       // 1: dejudder off
  uint8_t force_obmesize_mode;
  int16_t force_random_level;  // acts while bit 7 of its magnitude is set
  uint8_t force_random_max_clip;
  uint16_t force_penalty_zmv;  // acts while bit 11 is set
  uint8_t force_add_prj_en;
  uint8_t force_add_fs_en;
  uint8_t force_ac1_dc0_en;
  uint8_t force_periodic_en;
  uint8_t force_periodic_use_small_en;
  uint8_t force_smob_en;
  uint8_t force_me_lpf_en;
  uint8_t force_zmv_patch_en;
  uint8_t force_acdc_puresad_en;
  uint8_t me_add_7_flag_mode;  // overlay page, 0 for none
};

// ---- 28: ME state and register images ------------------------------------------------------
#define FRC_ME_INST 3          // ME engine instances, each with its own register copy
#define FRC_RDBK_HIST_LEN 14   // per-region TC readback history
#define FRC_GMV_RATIO_HIST_MAX 20

// This frame's ME hardware decision: rebuilt from its per-frame defaults every ME frame, then
// edited by the rules, patches and debug overrides, then written. me_out_aXXX_N is the field
// at bit N of register 0xAXXX.
struct frc_me_output {
  int32_t random_level;
  uint8_t random_max_clip;
  uint8_t penalty_zmv;
  uint8_t periodic_en;
  uint8_t periodic_use_small_en;
  uint8_t me_out_a53e_22;
  uint8_t me_out_a53e_21;
  uint8_t smob_en;
  uint8_t add_prj_en;
  uint8_t obmesize_mode[2];  // 0xA500 bits 4-6, bits 8-10
  uint8_t me_out_a500_0;
  uint8_t clvbuf_en;
  uint8_t me_out_a11a_30;
  uint8_t me_out_a52c_31;
  uint8_t me_out_a11a_0;
  uint8_t me_out_a121_24;
  uint8_t me_out_a121_18;
  uint8_t me_out_a11a_18;
  uint16_t me_out_a507_20;
  int16_t me_out_a506_16;
  int16_t me_out_a505_0;
  uint16_t me_out_a507_10;
  uint8_t add_fs_en;
  uint8_t ac1_dc0_en[2];  // 0xA505 bit 29, bit 28
  uint8_t clvbuf2_en;
  uint8_t me_out_a13c_14;
  uint8_t me_out_a13c_13;
  uint8_t me_out_a13c_0;
  uint8_t me_out_a13c_6;
  uint8_t me_out_a13c_12;
  uint8_t me_out_a51c_4;
  uint8_t me_out_a51c_0;
  uint8_t me_out_a51d_28;
  uint8_t me_out_a51d_0;
  int32_t me_out_a51d_16;
  uint8_t me_out_a51d_4;
  uint8_t me_out_a184_17;
  uint8_t me_lpf_en;
  uint8_t me_lpf_coef[8];
  uint8_t me_out_a117_0;
  uint8_t me_out_a301_16;
  uint8_t zmv_patch_en;
  uint8_t acdc_puresad_en;
  uint16_t me_out_a51f_16;
  uint8_t me_out_a51f_8;
  uint8_t me_out_a51f_4;
  uint8_t me_out_a51f_0;
  uint8_t me_out_a51e_4;
  uint8_t me_out_a51e_0;
};

struct frc_me_state {
  struct frc_me_output me_output;
  // Images of the per-instance registers, instance 0 to 2.
  uint32_t reg_a117[FRC_ME_INST];  // penalty: 0xA117 + n
  uint32_t reg_a533[FRC_ME_INST];  // periodic: 0xA533 + n
  uint32_t reg_a53e[FRC_ME_INST];  // 0xA53E + 3n
  uint32_t reg_a500[FRC_ME_INST];  // block size: 0xA500 + 8n
  uint32_t reg_a52c[FRC_ME_INST];  // 0xA52C + n
  uint32_t reg_a507[FRC_ME_INST];  // 0xA507 + 8n
  uint32_t reg_a506[FRC_ME_INST];  // 0xA506 + 8n
  uint32_t reg_a505[FRC_ME_INST];  // 0xA505 + 8n
  uint32_t reg_a538;               // smob
  // Candidate vectors: x in bits 16-28, y in bits 0-11.
  uint32_t reg_a548;               // global
  uint32_t reg_a549;               // second global
  uint32_t reg_a54a;               // gated global
  uint32_t reg_a554[FRC_RGN_CNT];  // region k first vector: 0xA554 + 2k
  uint32_t reg_a555[FRC_RGN_CNT];  // region k second vector: 0xA555 + 2k
  uint32_t reg_e60e;               // MC fallback mode image
  uint32_t reg_a138;               // projection
  uint32_t reg_a136;               // full search
  uint32_t reg_a56d[FRC_ME_RGN_ROWS];  // region bit image per region row
  // Per-region flags behind the region bit images, cleared every frame.
  uint8_t rgn_bit_flag[FRC_ME_RGN_ROWS][FRC_ME_RGN_COLS];
  uint8_t vp_off_req;      // dehalo-off request of the ME rules
  uint8_t me_patch1_flag;  // ME patch output read by logo protection
};

// ---- 29: per-region ME readback histories --------------------------------------------------
struct frc_me_readback_hist {
  // Region n = row x columns + column; newest last.
  uint32_t rgn_readback_hist[FRC_ME_RGN_ROWS * FRC_ME_RGN_COLS][FRC_RDBK_HIST_LEN];
  uint32_t gmv_ratio_hist[FRC_GMV_RATIO_HIST_MAX];  // second global-motion ratio, newest last
};

// ---- 30: ME-stage frame information from the input stage -----------------------------------
struct frc_inp2dae_info {
  uint8_t me_scale_x;  // ME vector shift codes, 0xA100 bits 4-5 and 0-1
  uint8_t me_scale_y;
  uint8_t film_flag;   // new-frame flag received from the input stage
  uint8_t film_flag_pre;
  uint8_t new_frame;
  uint8_t inp_id;
  uint8_t inp_id_pre;
  int32_t glb_mot_all_film;  // latched input global motion
  int32_t glb_mot_all_film_pre;
  int32_t glb_mot_all_film_pre2;
  int32_t glb_mot;
  uint32_t all_film_norm_4k;  // latched motion scaled to the 2160-line reference
  uint32_t all_film_norm_4k_pre;
  uint32_t all_film_norm_4k_pre2;
  int32_t inp2dae_rgn_mot_film[FRC_RGN_CNT];
  int32_t inp2dae_rgn_mot_film_pre[FRC_RGN_CNT];
  int32_t inp2dae_rgn_mot_film_4k[FRC_RGN_CNT];
  int32_t inp2dae_rgn_mot_film_4k_pre[FRC_RGN_CNT];
  uint32_t inp2dae_rgn_mot_diff[FRC_RGN_CNT];     // |raw - previous raw|
  uint32_t inp2dae_rgn_mot_4k_diff[FRC_RGN_CNT];  // |normalised - previous normalised|
  int32_t static_hold_cnt;
  uint8_t small_rgn_cnt;
  int32_t static_rgn_hold_cnt;
  int32_t rgn_update_hold_cnt;
  int32_t pure_static_hold_cnt;
  int32_t still_rgn_hold_cnt;  // 0 to 3
  uint32_t glb_mot_all_film_iir;  // 1/8 IIRs
  uint32_t all_film_norm_4k_iir;
};

// ---- 31: tunable block 11, ME rules --------------------------------------------------------
struct frc_me_rule_para {
  // Enables of the 33 rules, then of the ME-stage fallback steps.
  uint8_t rule1_en;
  uint8_t rule2_en;
  uint8_t rule3_en;
  uint8_t rule4_en;
  uint8_t rule5_en;
  uint8_t rule6_en;
  uint8_t rule7_en;
  uint8_t rule8_en;
  uint8_t rule9_en;
  uint8_t rule10_en;
  uint8_t rule11_en;
  uint8_t rule12_en;
  uint8_t rule13_en;
  uint8_t rule14_en;
  uint8_t rule15_en;
  uint8_t rule16_en;
  uint8_t rule17_en;
  uint8_t rule18_en;
  uint8_t rule19_en;
  uint8_t rule20_en;
  uint8_t rule21_en;
  uint8_t rule22_en;
  uint8_t rule23_en;
  uint8_t rule24_en;
  uint8_t rule25_en;
  uint8_t rule26_en;
  uint8_t rule27_en;
  uint8_t rule28_en;
  uint8_t rule29_en;
  uint8_t rule30_en;
  uint8_t rule31_en;
  uint8_t rule32_en;
  uint8_t rule33_en;
  uint8_t fb_en;  // global fallback step
  uint8_t region_fb_en;  // region fallback step
  uint8_t aifb_en;
  uint8_t mc_fb_phase_fb_en;  // MC-stage phase fallback
  uint8_t new_phase_fb_en;  // phase fallback step
  uint8_t phase_fb_sel_mode;
  // Rule thresholds, hold lengths and the static-scene counter limits.
  uint32_t mer1_dtl_h_th;
  uint32_t mer1_dtl_l_th;
  uint16_t mer1_apl_th;
  uint8_t mer1_flash_th;
  uint8_t mer1_flash_diff_th;
  uint32_t mer1_film_moving_th;
  uint8_t mer1_count_max;
  uint8_t mer1_count_th1;
  uint8_t mer1_count_th2;
  uint8_t mer1_high_flash_count_max;
  uint8_t mer1_rand_add_value1;
  uint8_t mer1_rand_add_value2;
  uint32_t mer2_glb_motion_small_th;
  uint32_t mer2_glb_motion_rgn_small_th;
  uint8_t mer2_small_rgn_cnt_th;
  uint8_t mer2_small_rgn_cnt_update_th;
  uint8_t mer2_static_scene_count_max1;
  uint8_t mer2_static_scene_count_max2;
  uint8_t mer2_gmv_ratio_th;
  uint32_t mer4_glb_motion_eq0_th;
  uint8_t mer4_gmv_eq0_hold_cnt_max;
  uint8_t mer4_clv_hold_cnt;
  uint8_t mer4_ac_hold_cnt_max;
  uint8_t mer5_scn_chg_highf_hold_max;
  uint8_t mer5_scn_chg_lowf_hold_max;
  uint8_t mer5_scn_chg_clr_cnt_max;
  uint8_t mer5_scn_chg_fb_cnt_max;
  uint8_t mer5_scn_chg_rule_new;
  uint8_t mer6_gmv_ratio_th;
  uint32_t mer6_glb_tconsis_th;
  uint8_t mer7_gmv_ratio_th;
  uint32_t mer7_fallback_gmvx_th;
  uint32_t mer7_fallback_gmvy_th;
  uint32_t mer8_scn_chg_judder_count_max;  // low byte used, as a signed count
  uint8_t mer10_gmv_ratio_th;
  uint8_t mer10_dtl_blk_ratio_th;
  uint32_t mer10_glb_tconsis_th;
  uint32_t mer11_h_dtl_th1;
  uint32_t mer11_v_dtl_th1;
  uint32_t mer11_h_dtl_th2;
  uint32_t mer11_v_dtl_th2;
  uint8_t mer11_hist_ratio12_th;
  uint8_t mer12_apl_diff_th;
  uint32_t mer12_tc_th;
  uint8_t mer12_up_frm_num;
  uint8_t mer12_dn_frm_num;
  uint8_t mer12_frm_max;
  uint8_t mer12_fb_frm_num;
  uint8_t mer13_apl_diff_th;
  uint8_t mer13_apl_stable_cnt_th;
  uint32_t mer13_dtl_th;
  uint8_t mer13_acdc_dtl_th;
  uint8_t mer13_acdc_dtl_th1;
  uint8_t mer13_hist_ratio1_th;
  uint8_t mer14_apl_diff_th;
  uint8_t mer14_smvdiff_ofst_hold_max;
  int16_t mer14_acdc_smvdiff_ofst_th;
  uint16_t mer15_rgn_glbm_th;
  uint8_t mer15_hist_ratio1_th;
  uint8_t mer15_hist_ratio12_th;
  uint32_t mer15_tc_th1;
  uint32_t mer15_tc_th2;
  uint8_t mer15_small_rgn_th;
  uint16_t mer15_fallback_cnt_max;
  uint32_t mer16_gmv_eq0_th;
  uint8_t mer16_menu_hold_cnt_max;
  uint16_t mer17_rgn_glbm_th;
  uint8_t mer17_rgn_glbm_cnt_th;
  uint8_t mer17_rgn_dtl_cnt_th;
  uint8_t mer17_max_gmv_th;
  uint8_t mer19_fb_add_value;
  uint16_t mer19_rgn_glbm_th;
  uint8_t mer19_small_rgn_gm_cnt_th;
  uint8_t mer19_gmv_ratio_th;
  uint8_t mer19_fb_en;
  uint16_t mer20_rgn_glbm_th;
  uint8_t mer20_small_rgn_gm_cnt_th;
  uint8_t mer20_rgn_fb_th;
  uint8_t mer20_rgn_fb_cnt_th;
  uint8_t mer20_fb_max_th;
  uint8_t mer21_gmv_th;
  uint8_t mer21_gmv_ratio_th;
  uint32_t mer21_glb_tc_th;
  uint32_t mer21_glb_dtl_th;
  uint8_t mer21_hold_cnt_max;
  uint8_t mer22_hold_cnt_max;
  uint32_t mer23_glb_dtl_th;
  uint32_t mer23_h_dtl_th;
  uint32_t mer23_v_dtl_th;
  uint16_t mer23_gmv_th;
  uint8_t mer23_gmv_ratio_th;
  uint32_t mer23_tc_th;
  uint8_t mer23_hold_cnt_max;
  uint8_t mer23_cnt_in_th;
  uint8_t mer24_gmv_ratio_th;
  uint32_t mer24_bad_sad_cnt_th;
  uint8_t mer24_bb_apl_th;
  uint32_t mer24_glb_dtl_th;
  uint8_t mer24_hold_cnt_max;
  uint8_t mer25_sc_hold_cnt_max;
  uint32_t mer25_rgn_tc_l_th;
  uint32_t mer25_rgn_tc_h_th;
  uint8_t mer25_rgn_gmv_th;
  uint32_t mer25_rgn_sfilm_th;
  uint8_t mer25_rgn_tc_l_cnt_th;
  uint8_t mer25_rgn_tc_h_cnt_th;
  uint8_t mer25_rgn_smv_cnt_th;
  uint8_t mer25_rgn_sfilm_cnt_th;
  uint32_t mer25_glb_dtl_th;
  uint8_t mer25_gmv_ratio_th;
  uint8_t mer25_hold_cnt_max;
  uint8_t mer27_apl_diff_th;
  uint8_t mer27_gmv_th;
  uint8_t mer27_hold_max;
};

// ---- 32: tunable block 16, ME patches ------------------------------------------------------
struct frc_me_patch_para {
  // ME patch parameters
};

// ---- 33: tunable block 9, MC search range --------------------------------------------------
struct frc_srch_rng_dym_para {
  // MC search-range parameters
  uint8_t mclbuf_7_seg_en;  // overlay
};

// ---- 34: MC state and register images ------------------------------------------------------
struct frc_mc_state {
  // search ranges, line-buffer mode and MC images
};

// ---- 35: tunable block 10, MC control ------------------------------------------------------
struct frc_mc_ctrl_para {
  // MC control parameters
};

// ---- 36: MC rule state ---------------------------------------------------------------------
struct frc_mc_rule_state {
  // MC rule state
};

// ---- 37: tunable block 13, global control --------------------------------------------------
struct frc_glb_ctrl_para {
  uint8_t clear_all_7_flag_en;
  uint16_t drv_frc_in_frm_rate;
  uint16_t drv_frc_out_frm_rate;
  uint16_t frc_input_frame_rate;   // normalised
  uint16_t frc_output_frame_rate;  // normalised
  uint16_t frc_input_hsize;        // aligned input width less one
  uint16_t frc_input_vsize;
  uint16_t frc_output_hsize;
  uint16_t frc_output_vsize;
  uint8_t frc_input_n;
  uint8_t frc_output_m;
  uint32_t glb_info_1;
  uint32_t glb_info_2;
  uint8_t cur_vendor;
  uint8_t ctm_dejudder_level;
  uint8_t ctm_dejudder_level_1;
  uint8_t ctm_deblur_level;
  uint8_t two_frame_mode_en;
  uint8_t frm_delay_mode;
  uint8_t use_rpt_frm_num;
  uint8_t bad_use_rpt_frm_num;
  uint8_t phase_fb_half_en;
  uint8_t phase_fb_half_level;
  uint16_t force_ctm_vendor;
  uint8_t force_ctm_dejudder_level;
  uint8_t force_ctm_dejudder_level_1;
  uint8_t force_ctm_deblur_level;
  uint8_t fw_glb_en;
  uint8_t dump_glb_motion_all;
  uint8_t glb_w_regs_en;
  uint32_t glb_w_regs_bits_ctrl;
  uint8_t force_aa_pps_mode;
  uint8_t force_7_flag_move;
  uint8_t mc_w_reg_vsync;
};

// ---- 38: global outputs --------------------------------------------------------------------
struct frc_glb_state {
  uint8_t game_mode_state;    // host game-mode bits last seen (6-7 of the mode byte)
  uint8_t cinema_sft;
  uint8_t flag_24p;
  uint8_t phase_fb_level;
  uint8_t TC_level;           // TC level override, 0 for none
  uint8_t custom_fb_flag;
  uint8_t off_flag;           // dejudder is off
  uint8_t in_resolution;      // resolution class 1 to 6, 0 before the first configuration
  uint8_t glb_force_fb_level;
  uint8_t glb_force_fb_en;
  uint8_t glb_force_fb_code;
  uint32_t aa_pps_words[4];   // values of 0xCA01 to 0xCA04
  uint8_t para_ctm_use;       // custom fallback set in force, 0 to 10
};

struct frc_alg_data {
  struct frc_scene_dae_ro_1 scene_dae_ro;           // 1
  struct frc_scene_input_ro scene_input_ro;         // 2
  struct frc_film_diff_ref film_diff_ref;           // 3
  struct frc_scene_bbd_spatial_ro scene_bbd_spatial_ro;  // 4
  struct frc_scene_dae_ro_2 scene_dae_ro_2;         // 5
  struct frc_scene_dpe_ro scene_dpe_ro;             // 6
  struct frc_scene_calc scene_calc;                 // 7
  struct frc_bbd_state bbd_state;                   // 8
  struct frc_bbd_ctrl_para g_stbbdctrl_para;        // 9, tunable 1
  struct frc_vp_ctrl_para g_stvpctrl_para;          // 10, tunable 2
  struct frc_vp_state vp_state;                     // 11
  struct frc_logo_state_1 logo_state;               // 12
  struct frc_logo_ctrl_para st_logo_ctrl_para;      // 13, tunable 3
  struct frc_logo_state_2 logo_state_2;             // 14
  struct frc_iplogo_ctrl_para st_iplogo_ctrl_para;  // 15, tunable 4
  struct frc_logo_regs logo_regs;                   // 16
  struct frc_melogo_ctrl_para g_stmelogoctrl_para;  // 17, tunable 5
  struct frc_film_ctrl_para g_stfilm_ctrl_para;     // 18, tunable 12
  struct frc_film_state film_state;                 // 19
  struct frc_bad_edit_para g_stbad_edit_para;       // 20, tunable 14
  struct frc_scnchgdet_para g_stscnchgdet_para;     // 21, tunable 6
  struct frc_me_scene_change_state me_scene_change_state;  // 22
  struct frc_fb_ctrl_para g_stFbCtrl_Para;          // 23, tunable 7
  struct frc_fb_state fb_state;                     // 24
  struct frc_region_fb_para g_stregion_fb_para;     // 25, tunable 15
  struct frc_region_fb_state region_fb_state;       // 26
  struct frc_me_ctrl_para g_stMeCtrl_Para;          // 27, tunable 8
  struct frc_me_state me_state;                     // 28
  struct frc_me_readback_hist me_readback_hist;     // 29
  struct frc_inp2dae_info inp2dae_info;             // 30
  struct frc_me_rule_para st_me_rule_para;          // 31, tunable 11
  struct frc_me_patch_para g_stmepatch_para;        // 32, tunable 16
  struct frc_srch_rng_dym_para g_stsrch_rng_dym_para;  // 33, tunable 9
  struct frc_mc_state mc_state;                     // 34
  struct frc_mc_ctrl_para g_stmcctrl_para;          // 35, tunable 10
  struct frc_mc_rule_state mc_rule_state;           // 36
  struct frc_glb_ctrl_para g_stfrcglb_para;         // 37, tunable 13
  struct frc_glb_state glb_state;                   // 38
};

extern "C" {
// The module's context record; never null.
struct frc_alg_data* frc_get_alg_data(void);
}
