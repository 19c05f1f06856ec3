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

struct nr_frame_state;
struct dae_fw_ctx;
struct dpe_fw_ctx;
struct reg_ops;

extern "C" {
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
}
