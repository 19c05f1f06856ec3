// Deinterlace motion and MCDI control records: the per-instance tunables, the per-slot
// statistics and the register images the motion detector and MCDI are set up from.
#pragma once
#include <cstdint>

#include "film.h"

#define DI_STAT_WINDOWS 6  // five picture windows, then the whole picture
#define DI_GRAD_WINDOWS 5

// The DI core part of di_core_param.
struct di_param {
  uint8_t fw_mv_cont_mcdi_c_th;
  uint8_t fw_zmv_cont_ratio_mcdi_c;
  uint8_t fw_di_luma_change_th;
  uint8_t fw_di_small_mc_ratio_th;
  uint8_t fw_di_zmv_cnt_ratio_th;
  uint8_t fw_di_mv_stat_ratio_th;
  uint8_t fw_di_tc_ratio_th;
  uint8_t fw_di_tc_frm_cnt_th;
  uint8_t fw_di_zoom_frm_cnt_th;
  uint16_t fw_di_mot_detail_th;
  uint16_t fw_di_mot_detail_hfrq_th;
  uint8_t fw_di_mot_hfrq_cnt_th;
  uint16_t fw_di_mot_static_th;
  uint16_t fw_di_mot_mot_th;
  uint16_t fw_di_mot_basic_th;
  uint16_t fw_di_mot_gmv_small_maxth_480i;
  uint16_t fw_di_mot_gmv_small_maxth_1080i;
  uint16_t fw_di_mot_detail_small_th_480i;
  uint16_t fw_di_mot_detail_small_th_1080i;
  uint8_t fw_di_mot_small_cnt_th;
  uint8_t fw_di_mot_basic_cnt_th;
  uint8_t fw_di_mot_flicker_ratio_th_1080i;
  uint8_t fw_di_mot_flicker_ratio_th_480i;
  uint8_t fw_di_mot_flicker_cnt_th;
  uint8_t fw_di_mcdi_mv_hist_th;
  uint8_t fw_di_mcdi_mv_cnt_th;
  int32_t fw_di_mcdi_gmv_th;
  uint8_t fw_di_mcdi_zmv_ratio_th;
  uint8_t fw_di_mcdi_gmv_cnt_th;
  uint8_t fw_di_mcdi_hfrq_cnt_th;
  uint16_t fw_di_mcdi_detail_hfrq_th;
  uint8_t fw_motion_7_flag_en;
  uint8_t fw_di_fd_wind_set_en;
  uint8_t fw_di_mot_detail_ctrl_en;
  uint8_t fw_di_mot_apl_ctrl_en;
  uint8_t fw_di_mcdi_check_en;
  uint8_t fw_di_mot_dae_ctrl_en;
  uint8_t fw_di_film_detect_en;
  uint8_t fw_di_static_patch_en;
  uint8_t fw_di_mot_force_mode;
  uint8_t fw_di_mot_register_set_en;
  uint8_t fw_di_mcdi_sad_ctrl_en;
  uint8_t fw_di_mot_dtv_av_mode;
  uint8_t fw_cfr_phase_shift;
  uint8_t fw_cue_ctrl;
  uint8_t fw_cfr_ctrl;
  // Fixed global-motion thresholds.
  int32_t glb_mot_move_th;
  int32_t glb_mot_still_th;
  int32_t glb_mot_move_cnt_th;
  int32_t glb_mot_still_cnt_th;
  int32_t spare_word[2];
  // Frame geometry of the current input.
  int32_t nr_width;
  int32_t nr_height;
  int32_t me_width;
  int32_t me_height;
  uint8_t fw_mot_state[4];  // [2] is the flicker flag
};

// The post-NR part of di_core_param.
struct di_post_nr_param {
  uint8_t fw_di_post_nr_mode_en;
  uint8_t fw_di_post_nr_register_set_en;
};

struct di_core_param {
  struct di_film_param film;
  struct di_param di;
  struct di_post_nr_param post_nr;
};

// fw_mot_state[DI_MOT_FLICKER] is the luma flicker flag.
#define DI_MOT_FLICKER 2

// One frame's DI record: statistics of both sites, register images and film outputs.
struct di_frame_state {
  // Output-site set, unpacked from the analysis buffer the host passes again at the DPE read.
  uint32_t comb[FILM_COMB_VALUES];
  uint32_t grad_p_sum;
  uint32_t grad_n_sum;
  uint32_t grad_p_cnt;
  uint32_t grad_n_cnt;
  uint32_t grad_wnd_p_sum[DI_GRAD_WINDOWS];
  uint32_t grad_wnd_n_sum[DI_GRAD_WINDOWS];
  uint32_t grad_wnd_p_cnt[DI_GRAD_WINDOWS];
  uint32_t grad_wnd_n_cnt[DI_GRAD_WINDOWS];
  uint32_t dif02_cnt[DI_STAT_WINDOWS];
  uint32_t old_dif01_cnt[DI_STAT_WINDOWS];
  uint32_t old_dif01[DI_STAT_WINDOWS];
  uint32_t fd_luma[DI_STAT_WINDOWS];
  uint32_t dif02[DI_STAT_WINDOWS];
  uint32_t dif01[DI_STAT_WINDOWS];
  uint32_t new_dif01[DI_STAT_WINDOWS];
  uint32_t new_field_cnt[DI_STAT_WINDOWS];
  uint32_t new_dif02[DI_STAT_WINDOWS];
  uint32_t detail_h;
  uint32_t detail_v;
  uint32_t h_cnt;
  uint32_t v_cnt;
  // Analysis-site set.
  uint32_t grad_p_sum_dae;
  uint32_t grad_n_sum_dae;
  uint32_t grad_p_cnt_dae;
  uint32_t grad_n_cnt_dae;
  uint32_t fd_luma_dae[DI_STAT_WINDOWS];
  uint32_t dif02_dae[DI_STAT_WINDOWS];
  uint32_t new_dif01_dae[DI_STAT_WINDOWS];

  // Register images, rebuilt every analysis calc.
  int32_t fd_wnd[8][2];  // {start, end}: four row windows, then four column windows
  uint16_t mot_img[30];
  uint32_t glb_mot_ctrl;
  uint32_t glb_mot_reg;
  uint8_t mot_dtl_th[8];
  uint8_t mot_mode;
  uint8_t mot_lvl_th[16];
  uint8_t mcdi_spare;
  uint8_t mcdi_ctrl_bit;
  uint8_t mcdi_lvl;
  int32_t mcdi_ywin_start;
  int32_t mcdi_ywin_end;
  uint8_t mcdi_gain[5];
  uint8_t mcdi_sad_tbl[64];
  uint8_t set_flag;
  uint8_t cue_flag_a;
  uint8_t cue_flag_b;
  uint8_t cue_flag_c;
  uint8_t cfr_flag;
  uint8_t post_nr_lo;
  uint8_t post_nr_hi;
  int32_t post_nr_str[6];

  struct di_film_out film;
};

// Module-wide motion state, shared by both instances and never reset after load: 8-bit
// counters saturate at 255.
struct di_mot_counters {
  uint8_t hfrq_cnt;        // MCDI: frames of high detail
  uint8_t glb_static_cnt;  // MCDI: frames of a still, detailed picture
  uint8_t glb_cnt[2];      // global motion: [0] moving frames, [1] still frames
  uint8_t hfrq_cnt_dtl;
  uint8_t small_detail_glb_cnt;
  uint8_t static_detail_cnt;
  uint8_t basic_detail_cnt;
  uint8_t flicker_cnt;
  int8_t sign_flag_pre;
  uint32_t luma_value_pre;
  uint32_t luma_value_hist;  // 10 bits: one per frame, 1 when the luma rose
  // Previous frame of the static-picture check.
  uint32_t glb_luma_pre;
  uint32_t region4_luma_pre;
  uint32_t diff02_maxsub_pre;
  int32_t grad_pre;
  uint32_t diff02_pre;
  int32_t luma5_ratio_pre;
  int32_t luma4_ratio_pre;
  uint8_t diff02_zeros_cnt;  // frames of a still picture, for the cue flags
  uint8_t cfr_phase_list[4];  // [0] newest
};

// One analysis frame's statistics scaled to per-pixel values.
struct di_mot_stat {
  int64_t detail_h;
  int64_t detail_v;
  int64_t dtl_min;
  int64_t dtl_max;
  int64_t dtl_ratio;  // 10 x max / min
  int64_t glb_mot;
  int64_t diff02;
  int64_t diff01;
  int64_t glb_apl;
  int64_t luma;
  int64_t grad;
};

struct nr_frame_state;
struct dae_fw_ctx;
struct dpe_fw_ctx;
struct reg_ops;

extern "C" {
extern struct di_mot_counters di_mot_cnt;

void di_core_param_init(struct di_core_param* param, int width, int height, int sizes_only);
void di_core_param_refresh(struct di_frame_state* slot);
void di_firmware_core_dae(struct di_frame_state* slot, struct nr_frame_state* nr_slot,
                          struct di_core_param* param, const struct dae_fw_ctx* ctx);
void di_firmware_core_dpe(struct di_frame_state* slot, struct di_core_param* param,
                          const struct dpe_fw_ctx* ctx);
void di_core_register_write_dae(struct di_frame_state* slot, struct di_core_param* param,
                                const struct reg_ops* ops);
void di_core_register_write_dpe(struct di_frame_state* slot, struct di_core_param* param,
                                const struct reg_ops* ops);
// Post-NR strengths by film mode; no frame step calls it.
void di_post_nr_ctrl(struct di_frame_state* slot, const struct di_core_param* param);
// Reads the gradient sums of window 3 from registers, in place of the statistics buffer.
void di_core_ro_read_dpe(struct di_frame_state* slot, const struct reg_ops* ops);

// Steps of the two site entries.
void di_mot_stat_calc(const struct di_frame_state* slot, const struct di_param* di, struct di_mot_stat* st);
void film_wind_set(struct di_frame_state* slot, struct di_core_param* param);
void di_mcdi_check_ctrl(struct di_frame_state* slot, const struct nr_frame_state* nr_slot,
                        const struct di_core_param* param, const struct di_mot_stat* st);
void di_mot_dae_reg_up(struct di_frame_state* slot, struct di_core_param* param, uint32_t format_flags,
                       uint32_t v_sig_fmt, const struct di_mot_stat* st);
void di_mot_base_glb_mot(struct di_frame_state* slot, const struct di_param* di, const struct di_mot_stat* st);
void di_mot_base_detail_glb_mot(struct di_frame_state* slot, const struct di_param* di, uint32_t format_flags,
                                uint32_t v_sig_fmt, const struct di_mot_stat* st);
void di_mot_base_luma(struct di_param* di, const struct di_mot_stat* st);
void di_mot_reg_force_debug(struct di_frame_state* slot, const struct di_param* di);
void di_motion_static_ctrl(const struct di_frame_state* slot, struct di_core_param* param);
void mcdi_sad_reg_up(const struct di_frame_state* slot, const struct reg_ops* ops);
}
