// Film cadence detection records: the per-instance tunables and detector state, and the
// per-slot outputs that set the deinterlacer's weave and blend modes and its video-on-film
// windows.
#pragma once
#include <cstdint>

// Splits film handling into two records with different lifetimes: one per instance, holding
// tunables and detector history, and one inside each buffer slot, holding the outputs.
// di_film_param_init prepares the first, either in full or for a size change alone.
// di_film_param_refresh puts a slot's outputs back to their starting values.
// di_film_register_write_dpe then passes both records on to the register writer, so a slot has to
// be refreshed before its outputs are written.
#define FILM_HIST_LEN 20
// Length of enter_cont and film_phase, so a mode used to index them must be 0 to 16.
#define FILM_MODES 17
// Row count of the hist_wnd arrays. It is one more than the four pairs in film_wnd_y, so a loop
// bounded by this constant must not index film_wnd_y with the same counter.
#define FILM_WINDOWS 5
#define FILM_COMB_VALUES 9
// Shared by the mix window histories and the vof arrays of di_film_out, so one window index fits
// both.
#define FILM_VOF_WINDOWS 4

// The film part of di_core_param: tunables, then the detector's state.
struct di_film_param {
  // A full init clears the whole record before loading the DI_DBG_FILM defaults, so a tunable
  // without a default reads 0.
  uint8_t film_check_mode_en;
  uint8_t film_7_flag_en;
  uint8_t film_force_en;
  uint8_t film_force_value;
  int32_t film_grad_big_th;
  int32_t film_grad_no_check_max_th;
  uint8_t film_grad_valid_check_en;
  int32_t film_grad_small_th;
  uint8_t film_sub_glb_ratio_grad;
  int32_t film_avg_grad_patch_th;
  int32_t film_min_grad_patch_th0;
  int32_t film_min_grad_patch_th1;
  int32_t film_max_grad_patch_th;
  uint8_t film_grad_field_patch_en;
  uint8_t film_hist_diff_ratio;
  int32_t film_hist_min_data_th;
  // Derived from the ME size after the defaults load, on sizes-only inits too, so it replaces any
  // value set earlier. A 240 by 135 ME frame gives 2 * 240 * 135 / 3 = 21600.
  int32_t film_scene_change;
  uint8_t film_diff02_hist_diff_raito;
  int32_t film_diff02_hist_diff_min_th;
  int32_t film_diff02_hist_diff_ratio_th;
  uint8_t film_diff02_hist_sub_ratio;
  int32_t film_diff02_min_th;
  uint8_t film_delay_num;
  uint8_t film_me_delay_num;
  uint8_t film_field_hist_avg_ratio;
  uint8_t film_field_hist_diff_ratio;
  int32_t film_field_drop_ratio;
  int32_t film_field_drop_ratio1;
  int32_t film_field_drop_ratio1080i;
  int32_t film_sub_glb_ratio_field;
  int32_t film_sub_glb_ratio_field1080i;
  int32_t film_min_field_th0;
  int32_t film_min_field_th1;
  int32_t film_min_field_th1080i;
  uint8_t film_force_weave;
  uint8_t film_22_diff_ratio;
  uint8_t film_22_big_diff_ratio;
  uint8_t film_22_small_diff_ratio;
  int32_t film_field_static_th;
  uint8_t film_cadence_change;
  uint8_t film_hist_up_ndiff_ratio;
  uint8_t film_hist_up_mdiff_ratio;
  uint8_t film_mix_mode_en;
  uint8_t film_22_mix_mode_en;
  uint8_t film_up_half_mix_mode_en;
  uint8_t film_field_hist_avg_sub_ratio;
  uint8_t film_field_hist_sub_max_min_ratio;
  int32_t film_field_hist_sub_min_th;
  uint8_t film_field_hist_avg_sub_ofst;
  uint8_t film_vof_min_th;
  uint8_t film_vof_cmb_tol;
  uint8_t film_vof_frm_nocmb;
  uint8_t film_diff02_vof_min_th;
  uint8_t film_vof_cmb_wnd_ext;
  uint8_t film_input_inverse;
  uint8_t film_vof_comb_sum_th;
  uint8_t film_mix_mode_hold_value;
  uint8_t film_mix_mode_enter_th;
  uint8_t film_mix_compare_th_ratio;
  int32_t film_mix_cur_diff_max;
  uint8_t film_mix_cur_diff_ratio;
  uint8_t film_quit_in_22_mix;
  int32_t film_22_field_min_th;
  uint8_t film_mix_mode_no_wnd_double_check;
  uint8_t film_mix_mode_min_diff_ratio;
  uint8_t film_mix_mode_min_diff_ratio1;
  int32_t film_mix_mode_min_th;
  int32_t film_mix_mode_min_diff_th;
  uint16_t film_mix_mode_force_wnd_end;
  uint16_t film_mix_mode_force_wnd_sta;
  int32_t film_mix_diff02_pre_th;
  int32_t film_mix_diff02_min_th;
  uint8_t film_sim_fd_diff_ratio;
  uint8_t film_sim_fd_sub_diff_ratio;
  uint8_t film_sim_fd_cnt_th;
  int32_t film_sim_fd_diff_max_th;
  int32_t film_sim_fd_field_min_th;
  uint8_t film_sub_wnd_check_enable;
  uint8_t film_sub_wnd_frame_check_en;
  uint8_t film_sub_wnd_field_check_en;
  uint8_t film_sub_wnd_grad_check_en;
  uint8_t film_frame_hist_avg_sub_ratio;
  uint16_t film_frame_hist_avg_sub_ofst;
  uint8_t film_frame_hist_sub_diff_ratio;
  int32_t film_frame_hist_sub_min_th;
  uint8_t film_frame_hist_sub_glb_ratio;
  uint8_t film_grad_hist_avg_sub_ratio;
  int32_t film_grad_hist_sub_min_th;
  uint8_t film_grad_hist_diff_ratio;
  uint8_t film_sub_mix_mode_enter_th;
  uint8_t film_sub_mix_mode_quit_th;
  uint8_t film_sub_wnd_check_outside_enable;
  uint8_t film_quick_switch_enter_th;
  uint8_t film_quick_switch_enable;
  uint8_t film_quick_switch_ratio;
  int32_t film_quick_switch_max;
  uint8_t film_dtv_patch_mode;
  // Twenty-frame histories, entry 19 newest.
  int32_t hist_dif01[FILM_HIST_LEN];
  // Only a full init clears the histories; a sizes-only init leaves them as they are.
  int32_t hist_dif02[FILM_HIST_LEN];      // entry 19 is the frame's film_diff02
  int32_t hist_dif02_b[FILM_HIST_LEN];
  int32_t hist_old_dif01_cnt[FILM_HIST_LEN];
  int32_t hist_dif02_cnt[FILM_HIST_LEN];
  // Must stay signed: sums of 300 and 500 give -200.
  int32_t hist_grad[FILM_HIST_LEN];        // grad_p_sum - grad_n_sum
  int32_t hist_grad_p_sum[FILM_HIST_LEN];
  int32_t hist_grad_n_sum[FILM_HIST_LEN];
  int32_t hist_grad_cnt[FILM_HIST_LEN];    // grad_p_cnt - grad_n_cnt
  int32_t hist_new_dif01[FILM_HIST_LEN];
  int32_t hist_new_dif01_b[FILM_HIST_LEN];
  int32_t hist_new_field_cnt[FILM_HIST_LEN];
  // Indexed by window first, then frame, so the newest value of window w is [w][19].
  int32_t hist_wnd_new_dif01[FILM_WINDOWS][FILM_HIST_LEN];
  int32_t hist_wnd_dif02[FILM_WINDOWS][FILM_HIST_LEN];
  int32_t hist_wnd_grad_p_sum[FILM_WINDOWS][FILM_HIST_LEN];
  int32_t hist_wnd_grad_n_sum[FILM_WINDOWS][FILM_HIST_LEN];
  int32_t hist_wnd_grad[FILM_WINDOWS][FILM_HIST_LEN];
  int32_t hist_comb[FILM_COMB_VALUES][FILM_HIST_LEN];
  uint8_t field_upd_hist[FILM_HIST_LEN];
  uint8_t frame_upd_hist[FILM_HIST_LEN];
  int32_t mix_wnd_y0[FILM_VOF_WINDOWS][FILM_HIST_LEN];
  int32_t mix_wnd_y1[FILM_VOF_WINDOWS][FILM_HIST_LEN];
  // Per-frame decisions of the three frame tests and the weave bit.
  uint8_t field_hist[FILM_HIST_LEN];
  uint8_t frame_hist[FILM_HIST_LEN];
  uint8_t grad_hist[FILM_HIST_LEN];
  uint8_t weave_flag[FILM_HIST_LEN];
  // Every cadence is tracked in parallel.
  uint8_t enter_cont[FILM_MODES];
  uint8_t film_phase[FILM_MODES];
  uint8_t film_mode;
  uint8_t sim_film22;
  uint8_t film_me_phase;
  uint8_t film_me_phase_b;
  uint8_t film_mix;
  uint8_t film_mix_quit;
  uint8_t film_sub_mix;
  uint8_t frame_update_flag;
  uint8_t last_detected_mode;
  uint8_t quick_switch_cont;
  // A full init sets this to 6 after the defaults load, so the 6 wins over a default. A sizes-only
  // init keeps the current value.
  uint8_t quick_switch_reload;
  uint8_t grad_valid;
  // Narrowed from the int arguments of the init, while film_scene_change is computed from the full
  // ints. Sizes must stay within 65535 for the two to describe the same frame.
  uint16_t me_width;
  uint16_t me_height;
  // A sizes-only init changes me_height but not these bounds.
  int32_t film_wnd_y[4][2];  // {start, end} of the four detection windows, ME rows
};

// Film outputs of one buffer slot.
struct di_film_out {
  uint8_t weave_mode;
  // The refresh sets this to 2 after clearing the record, which makes it the one output that does
  // not start at 0.
  uint8_t blend_mode;
  // The refresh zeroes these flags together with the modes and bounds below, so no window carries
  // over from the slot's previous use.
  uint8_t vof_en[FILM_VOF_WINDOWS];
  uint8_t vof_mode[FILM_VOF_WINDOWS];
  int32_t vof_y0[FILM_VOF_WINDOWS];
  int32_t vof_y1[FILM_VOF_WINDOWS];
  int32_t vof_x0[FILM_VOF_WINDOWS];
  int32_t vof_x1[FILM_VOF_WINDOWS];
};

// Incomplete types are enough for the pointer parameters below. di_frame_state and di_core_param
// embed the records above by value, so their definitions need this header first.
struct di_frame_state;
struct reg_ops;
struct di_core_param;
struct dpe_fw_ctx;

extern "C" {
// Per-frame cadence detection at the output site.
void di_film_detect_ctrl(struct di_frame_state* slot, struct di_core_param* param, const struct dpe_fw_ctx* ctx);
// Ignores a null film. With sizes_only nonzero, tunables and detector state survive and just the
// ME size and the scene-change threshold are updated.
void di_film_param_init(struct di_film_param* film, int me_width, int me_height, int sizes_only);
// Ignores a null slot.
void di_film_param_refresh(struct di_frame_state* slot);
// Makes no null check of its own and takes the address of param->film, so param must be valid.
void di_film_register_write_dpe(struct di_frame_state* slot, struct di_core_param* param,
                                const struct reg_ops* ops);
}
