// Debug parameter text: every tunable block shown as "name=value" lines and set one field at a
// time from "name value" text, served from one field table per block; block 1 also carries
// the version, register dump/re-write and diagnostic-level commands.
#include <cstddef>

#include <kernel/errno.h>
#include <kernel/kstrtox.h>
#include <kernel/printk.h>
#include <kernel/slab.h>
#include <kernel/string.h>

#include "debug_param.h"
#include "weavix.h"

// Turns raw parameter records into text and back by walking static tables that pair each shown
// name with a byte offset, a storage kind and a default. A block number selects an entry in the
// blocks table, which supplies the header, the field table and a function returning the live
// record. Show reads every listed field of instance 0 through field_get, while store splits the
// text into two words, parses the second as a number and writes the matching field through
// field_set. Command words of block 1 instead set shared flags that nothing here clears.
#define DBG_FIELD(rec, name, member, kind, def) {#name, (uint32_t)offsetof(rec, member), kind, def}

namespace {

// Show order of every block; record order may differ.
const di_dbg_field di_fields[] = {
    DBG_FIELD(di_param, fw_mv_cont_mcdi_c_th, fw_mv_cont_mcdi_c_th, DBG_U8, 10),
    DBG_FIELD(di_param, fw_zmv_cont_ratio_mcdi_c, fw_zmv_cont_ratio_mcdi_c, DBG_U8, 3),
    DBG_FIELD(di_param, fw_di_luma_change_th, fw_di_luma_change_th, DBG_U8, 10),
    DBG_FIELD(di_param, fw_di_small_mc_ratio_th, fw_di_small_mc_ratio_th, DBG_U8, 80),
    DBG_FIELD(di_param, fw_di_zmv_cnt_ratio_th, fw_di_zmv_cnt_ratio_th, DBG_U8, 75),
    DBG_FIELD(di_param, fw_di_mv_stat_ratio_th, fw_di_mv_stat_ratio_th, DBG_U8, 70),
    DBG_FIELD(di_param, fw_di_tc_ratio_th, fw_di_tc_ratio_th, DBG_U8, 20),
    DBG_FIELD(di_param, fw_di_tc_frm_cnt_th, fw_di_tc_frm_cnt_th, DBG_U8, 10),
    DBG_FIELD(di_param, fw_di_zoom_frm_cnt_th, fw_di_zoom_frm_cnt_th, DBG_U8, 10),
    DBG_FIELD(di_param, fw_di_mot_detail_th, fw_di_mot_detail_th, DBG_U16, 2000),
    DBG_FIELD(di_param, fw_di_mot_detail_hfrq_th, fw_di_mot_detail_hfrq_th, DBG_U16, 5000),
    DBG_FIELD(di_param, fw_di_mot_hfrq_cnt_th, fw_di_mot_hfrq_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_param, fw_di_mot_static_th, fw_di_mot_static_th, DBG_U16, 20),
    DBG_FIELD(di_param, fw_di_mot_mot_th, fw_di_mot_mot_th, DBG_U16, 100),
    DBG_FIELD(di_param, fw_di_mot_basic_th, fw_di_mot_basic_th, DBG_U16, 160),
    DBG_FIELD(di_param, fw_di_mot_gmv_small_maxth_480i, fw_di_mot_gmv_small_maxth_480i, DBG_U16, 50),
    DBG_FIELD(di_param, fw_di_mot_gmv_small_maxth_1080i, fw_di_mot_gmv_small_maxth_1080i, DBG_U16, 100),
    DBG_FIELD(di_param, fw_di_mot_detail_small_th_480i, fw_di_mot_detail_small_th_480i, DBG_U16, 800),
    DBG_FIELD(di_param, fw_di_mot_detail_small_th_1080i, fw_di_mot_detail_small_th_1080i, DBG_U16, 1300),
    DBG_FIELD(di_param, fw_di_mot_small_cnt_th, fw_di_mot_small_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_param, fw_di_mot_basic_cnt_th, fw_di_mot_basic_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_param, fw_di_mot_flicker_ratio_th_1080i, fw_di_mot_flicker_ratio_th_1080i, DBG_U8, 50),
    DBG_FIELD(di_param, fw_di_mot_flicker_ratio_th_480i, fw_di_mot_flicker_ratio_th_480i, DBG_U8, 15),
    DBG_FIELD(di_param, fw_di_mot_flicker_cnt_th, fw_di_mot_flicker_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_param, fw_di_mcdi_mv_hist_th, fw_di_mcdi_mv_hist_th, DBG_U8, 10),
    DBG_FIELD(di_param, fw_di_mcdi_mv_cnt_th, fw_di_mcdi_mv_cnt_th, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mcdi_gmv_th, fw_di_mcdi_gmv_th, DBG_S32, 170),
    DBG_FIELD(di_param, fw_di_mcdi_zmv_ratio_th, fw_di_mcdi_zmv_ratio_th, DBG_U8, 50),
    DBG_FIELD(di_param, fw_di_mcdi_gmv_cnt_th, fw_di_mcdi_gmv_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_param, fw_di_mcdi_hfrq_cnt_th, fw_di_mcdi_hfrq_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_param, fw_di_mcdi_detail_hfrq_th, fw_di_mcdi_detail_hfrq_th, DBG_U16, 4500),
    DBG_FIELD(di_param, fw_motion_7_flag_en, fw_motion_7_flag_en, DBG_U8, 0),
    DBG_FIELD(di_param, fw_di_fd_wind_set_en, fw_di_fd_wind_set_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mot_detail_ctrl_en, fw_di_mot_detail_ctrl_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mot_apl_ctrl_en, fw_di_mot_apl_ctrl_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mcdi_check_en, fw_di_mcdi_check_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mot_dae_ctrl_en, fw_di_mot_dae_ctrl_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_film_detect_en, fw_di_film_detect_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_static_patch_en, fw_di_static_patch_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mcdi_sad_ctrl_en, fw_di_mcdi_sad_ctrl_en, DBG_U8, 0),
    DBG_FIELD(di_param, fw_di_mot_force_mode, fw_di_mot_force_mode, DBG_U8, 0),
    DBG_FIELD(di_param, fw_di_mot_register_set_en, fw_di_mot_register_set_en, DBG_U8, 1),
    DBG_FIELD(di_param, fw_di_mot_dtv_av_mode, fw_di_mot_dtv_av_mode, DBG_U8, 2),
    DBG_FIELD(di_param, fw_cfr_phase_shift, fw_cfr_phase_shift, DBG_U8, 0),
    DBG_FIELD(di_param, fw_cue_ctrl, fw_cue_ctrl, DBG_U8, 1),
    DBG_FIELD(di_param, fw_cfr_ctrl, fw_cfr_ctrl, DBG_U8, 1),
};
// The kind in each row must match the member's real width and signedness, because the macro
// records only an offset and a kind, and the compiler does not compare them with the member. A
// kind that is too wide would make field_set overwrite the neighbouring member. Signed kinds
// matter here because several defaults are negative, such as -22300, and DBG_S32 is needed for
// values such as 1000000 that do not fit in 16 bits.
const di_dbg_field di_film_fields[] = {
    DBG_FIELD(di_film_param, film_check_mode_en, film_check_mode_en, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_7_flag_en, film_7_flag_en, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_force_en, film_force_en, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_force_value, film_force_value, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_grad_big_th, film_grad_big_th, DBG_S32, 1000),
    DBG_FIELD(di_film_param, film_grad_no_check_max_th, film_grad_no_check_max_th, DBG_S32, -1000),
    DBG_FIELD(di_film_param, film_grad_valid_check_en, film_grad_valid_check_en, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_grad_small_th, film_grad_small_th, DBG_S32, 100000),
    DBG_FIELD(di_film_param, film_sub_glb_ratio_grad, film_sub_glb_ratio_grad, DBG_U8, 34),
    DBG_FIELD(di_film_param, film_avg_grad_patch_th, film_avg_grad_patch_th, DBG_S32, 15000),
    DBG_FIELD(di_film_param, film_min_grad_patch_th0, film_min_grad_patch_th0, DBG_S32, -22300),
    DBG_FIELD(di_film_param, film_min_grad_patch_th1, film_min_grad_patch_th1, DBG_S32, -16000),
    DBG_FIELD(di_film_param, film_max_grad_patch_th, film_max_grad_patch_th, DBG_S32, 49000),
    DBG_FIELD(di_film_param, film_grad_field_patch_en, film_grad_field_patch_en, DBG_U8, 2),
    DBG_FIELD(di_film_param, film_hist_diff_ratio, film_hist_diff_ratio, DBG_U8, 2),
    DBG_FIELD(di_film_param, film_hist_min_data_th, film_hist_min_data_th, DBG_S32, 1000),
    DBG_FIELD(di_film_param, film_scene_change, film_scene_change, DBG_S32, 0),
    DBG_FIELD(di_film_param, film_diff02_hist_diff_raito, film_diff02_hist_diff_raito, DBG_U8, 5),
    DBG_FIELD(di_film_param, film_diff02_hist_diff_min_th, film_diff02_hist_diff_min_th, DBG_S32, 1000),
    DBG_FIELD(di_film_param, film_diff02_hist_diff_ratio_th, film_diff02_hist_diff_ratio_th, DBG_S32, 80),
    DBG_FIELD(di_film_param, film_diff02_hist_sub_ratio, film_diff02_hist_sub_ratio, DBG_U8, 40),
    DBG_FIELD(di_film_param, film_diff02_min_th, film_diff02_min_th, DBG_S32, 5000),
    DBG_FIELD(di_film_param, film_delay_num, film_delay_num, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_me_delay_num, film_me_delay_num, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_field_hist_avg_ratio, film_field_hist_avg_ratio, DBG_U8, 12),
    DBG_FIELD(di_film_param, film_field_hist_diff_ratio, film_field_hist_diff_ratio, DBG_U8, 12),
    DBG_FIELD(di_film_param, film_field_drop_ratio, film_field_drop_ratio, DBG_S32, 700),
    DBG_FIELD(di_film_param, film_field_drop_ratio1, film_field_drop_ratio1, DBG_S32, 200),
    DBG_FIELD(di_film_param, film_field_drop_ratio1080i, film_field_drop_ratio1080i, DBG_S32, 980),
    DBG_FIELD(di_film_param, film_sub_glb_ratio_field, film_sub_glb_ratio_field, DBG_S32, 160),
    DBG_FIELD(di_film_param, film_sub_glb_ratio_field1080i, film_sub_glb_ratio_field1080i, DBG_S32, 105),
    DBG_FIELD(di_film_param, film_min_field_th0, film_min_field_th0, DBG_S32, 450),
    DBG_FIELD(di_film_param, film_min_field_th1, film_min_field_th1, DBG_S32, 5000),
    DBG_FIELD(di_film_param, film_min_field_th1080i, film_min_field_th1080i, DBG_S32, 19000),
    DBG_FIELD(di_film_param, film_force_weave, film_force_weave, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_22_diff_ratio, film_22_diff_ratio, DBG_U8, 11),
    DBG_FIELD(di_film_param, film_22_big_diff_ratio, film_22_big_diff_ratio, DBG_U8, 100),
    DBG_FIELD(di_film_param, film_22_small_diff_ratio, film_22_small_diff_ratio, DBG_U8, 72),
    DBG_FIELD(di_film_param, film_field_static_th, film_field_static_th, DBG_S32, 300),
    DBG_FIELD(di_film_param, film_cadence_change, film_cadence_change, DBG_U8, 10),
    DBG_FIELD(di_film_param, film_hist_up_ndiff_ratio, film_hist_up_ndiff_ratio, DBG_U8, 4),
    DBG_FIELD(di_film_param, film_hist_up_mdiff_ratio, film_hist_up_mdiff_ratio, DBG_U8, 24),
    DBG_FIELD(di_film_param, film_mix_mode_en, film_mix_mode_en, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_22_mix_mode_en, film_22_mix_mode_en, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_up_half_mix_mode_en, film_up_half_mix_mode_en, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_field_hist_avg_sub_ratio, film_field_hist_avg_sub_ratio, DBG_U8, 12),
    DBG_FIELD(di_film_param, film_field_hist_sub_max_min_ratio, film_field_hist_sub_max_min_ratio, DBG_U8, 5),
    DBG_FIELD(di_film_param, film_field_hist_sub_min_th, film_field_hist_sub_min_th, DBG_S32, 1000),
    DBG_FIELD(di_film_param, film_field_hist_avg_sub_ofst, film_field_hist_avg_sub_ofst, DBG_U8, 100),
    DBG_FIELD(di_film_param, film_vof_min_th, film_vof_min_th, DBG_U8, 5),
    DBG_FIELD(di_film_param, film_vof_cmb_tol, film_vof_cmb_tol, DBG_U8, 10),
    DBG_FIELD(di_film_param, film_vof_frm_nocmb, film_vof_frm_nocmb, DBG_U8, 40),
    DBG_FIELD(di_film_param, film_diff02_vof_min_th, film_diff02_vof_min_th, DBG_U8, 100),
    DBG_FIELD(di_film_param, film_vof_cmb_wnd_ext, film_vof_cmb_wnd_ext, DBG_U8, 12),
    DBG_FIELD(di_film_param, film_input_inverse, film_input_inverse, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_vof_comb_sum_th, film_vof_comb_sum_th, DBG_U8, 30),
    DBG_FIELD(di_film_param, film_mix_mode_hold_value, film_mix_mode_hold_value, DBG_U8, 9),
    DBG_FIELD(di_film_param, film_mix_mode_enter_th, film_mix_mode_enter_th, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_mix_compare_th_ratio, film_mix_compare_th_ratio, DBG_U8, 16),
    DBG_FIELD(di_film_param, film_mix_cur_diff_max, film_mix_cur_diff_max, DBG_S32, 1000),
    DBG_FIELD(di_film_param, film_mix_cur_diff_ratio, film_mix_cur_diff_ratio, DBG_U8, 4),
    DBG_FIELD(di_film_param, film_quit_in_22_mix, film_quit_in_22_mix, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_22_field_min_th, film_22_field_min_th, DBG_S32, 200000),
    DBG_FIELD(di_film_param, film_mix_mode_no_wnd_double_check, film_mix_mode_no_wnd_double_check, DBG_U8, 2),
    DBG_FIELD(di_film_param, film_mix_mode_min_diff_ratio, film_mix_mode_min_diff_ratio, DBG_U8, 100),
    DBG_FIELD(di_film_param, film_mix_mode_min_diff_ratio1, film_mix_mode_min_diff_ratio1, DBG_U8, 10),
    DBG_FIELD(di_film_param, film_mix_mode_min_diff_th, film_mix_mode_min_diff_th, DBG_S32, 16000),
    DBG_FIELD(di_film_param, film_mix_mode_min_th, film_mix_mode_min_th, DBG_S32, 300),
    DBG_FIELD(di_film_param, film_mix_mode_force_wnd_end, film_mix_mode_force_wnd_end, DBG_U16, 220),
    DBG_FIELD(di_film_param, film_mix_mode_force_wnd_sta, film_mix_mode_force_wnd_sta, DBG_U16, 180),
    DBG_FIELD(di_film_param, film_mix_diff02_pre_th, film_mix_diff02_pre_th, DBG_S32, 32),
    DBG_FIELD(di_film_param, film_mix_diff02_min_th, film_mix_diff02_min_th, DBG_S32, 48800),
    DBG_FIELD(di_film_param, film_sim_fd_diff_ratio, film_sim_fd_diff_ratio, DBG_U8, 18),
    DBG_FIELD(di_film_param, film_sim_fd_sub_diff_ratio, film_sim_fd_sub_diff_ratio, DBG_U8, 16),
    DBG_FIELD(di_film_param, film_sim_fd_cnt_th, film_sim_fd_cnt_th, DBG_U8, 5),
    DBG_FIELD(di_film_param, film_sim_fd_diff_max_th, film_sim_fd_diff_max_th, DBG_S32, 100000),
    DBG_FIELD(di_film_param, film_sim_fd_field_min_th, film_sim_fd_field_min_th, DBG_S32, 10),
    DBG_FIELD(di_film_param, film_sub_wnd_check_enable, film_sub_wnd_check_enable, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_sub_wnd_frame_check_en, film_sub_wnd_frame_check_en, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_sub_wnd_field_check_en, film_sub_wnd_field_check_en, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_sub_wnd_grad_check_en, film_sub_wnd_grad_check_en, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_frame_hist_avg_sub_ratio, film_frame_hist_avg_sub_ratio, DBG_U8, 10),
    DBG_FIELD(di_film_param, film_frame_hist_avg_sub_ofst, film_frame_hist_avg_sub_ofst, DBG_U16, 100),
    DBG_FIELD(di_film_param, film_frame_hist_sub_diff_ratio, film_frame_hist_sub_diff_ratio, DBG_U8, 5),
    DBG_FIELD(di_film_param, film_frame_hist_sub_glb_ratio, film_frame_hist_sub_glb_ratio, DBG_U8, 40),
    DBG_FIELD(di_film_param, film_frame_hist_sub_min_th, film_frame_hist_sub_min_th, DBG_S32, 100),
    DBG_FIELD(di_film_param, film_grad_hist_avg_sub_ratio, film_grad_hist_avg_sub_ratio, DBG_U8, 10),
    DBG_FIELD(di_film_param, film_grad_hist_sub_min_th, film_grad_hist_sub_min_th, DBG_S32, -500),
    DBG_FIELD(di_film_param, film_grad_hist_diff_ratio, film_grad_hist_diff_ratio, DBG_U8, 5),
    DBG_FIELD(di_film_param, film_sub_mix_mode_enter_th, film_sub_mix_mode_enter_th, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_sub_mix_mode_quit_th, film_sub_mix_mode_quit_th, DBG_U8, 0),
    DBG_FIELD(di_film_param, film_sub_wnd_check_outside_enable, film_sub_wnd_check_outside_enable, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_quick_switch_enter_th, film_quick_switch_enter_th, DBG_U8, 3),
    DBG_FIELD(di_film_param, film_quick_switch_enable, film_quick_switch_enable, DBG_U8, 1),
    DBG_FIELD(di_film_param, film_quick_switch_ratio, film_quick_switch_ratio, DBG_U8, 2),
    DBG_FIELD(di_film_param, film_quick_switch_max, film_quick_switch_max, DBG_S32, 1000000),
    DBG_FIELD(di_film_param, film_dtv_patch_mode, film_dtv_patch_mode, DBG_U8, 0),
};
// Array members are flattened into one row per element, so the shown name and the member differ:
// fw_ne_hist_cut_noise_level_3 addresses element 3 of fw_ne_hist_cut_noise_level. The names ending
// in force_value_0 to force_value_7 address the force_value_band array, whereas plain
// fw_ne_noise_level_force_value is a separate scalar member. Setting one does not change the
// other. This table also holds the DBG_U64 field that makes block_show use a second print format.
const di_dbg_field ne_fields[] = {
    DBG_FIELD(ne_core_param, fw_ne_ai_en, fw_ne_ai_en, DBG_U8, 1),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_init, fw_ne_noise_level_init, DBG_U8, 4),
    DBG_FIELD(ne_core_param, fw_ne_large_noise_cnt_thd, fw_ne_large_noise_cnt_thd, DBG_S32, 10000),
    DBG_FIELD(ne_core_param, fw_ne_hist_cnt_cut_ratio, fw_ne_hist_cnt_cut_ratio, DBG_U8, 65),
    DBG_FIELD(ne_core_param, fw_ne_hist_cnt_max_ratio, fw_ne_hist_cnt_max_ratio, DBG_U8, 90),
    DBG_FIELD(ne_core_param, fw_ne_hist_sum3_cnt_ratio, fw_ne_hist_sum3_cnt_ratio, DBG_U8, 80),
    DBG_FIELD(ne_core_param, fw_ne_hist_cnt_plus_cut_ratio, fw_ne_hist_cnt_plus_cut_ratio, DBG_U8, 8),
    DBG_FIELD(ne_core_param, fw_ne_hist_cnt_minus_cut_ratio, fw_ne_hist_cnt_minus_cut_ratio, DBG_U8, 3),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_bin_thd, fw_ne_hist_cut_bin_thd, DBG_U8, 15),
    DBG_FIELD(ne_core_param, fw_ne_hist_noise_level_valid_thd, fw_ne_hist_noise_level_valid_thd, DBG_U8, 8),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_0, fw_ne_hist_cut_noise_level[0], DBG_U8, 1),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_1, fw_ne_hist_cut_noise_level[1], DBG_U8, 3),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_2, fw_ne_hist_cut_noise_level[2], DBG_U8, 5),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_3, fw_ne_hist_cut_noise_level[3], DBG_U8, 7),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_4, fw_ne_hist_cut_noise_level[4], DBG_U8, 9),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_5, fw_ne_hist_cut_noise_level[5], DBG_U8, 11),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_6, fw_ne_hist_cut_noise_level[6], DBG_U8, 15),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_7, fw_ne_hist_cut_noise_level[7], DBG_U8, 19),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_8, fw_ne_hist_cut_noise_level[8], DBG_U8, 23),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_9, fw_ne_hist_cut_noise_level[9], DBG_U8, 27),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_10, fw_ne_hist_cut_noise_level[10], DBG_U8, 31),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_11, fw_ne_hist_cut_noise_level[11], DBG_U8, 35),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_12, fw_ne_hist_cut_noise_level[12], DBG_U8, 39),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_13, fw_ne_hist_cut_noise_level[13], DBG_U8, 43),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_14, fw_ne_hist_cut_noise_level[14], DBG_U8, 47),
    DBG_FIELD(ne_core_param, fw_ne_hist_cut_noise_level_15, fw_ne_hist_cut_noise_level[15], DBG_U8, 53),
    DBG_FIELD(ne_core_param, fw_ne_iir_frm_num, fw_ne_iir_frm_num, DBG_U8, 20),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_pp_mode, fw_ne_noise_level_pp_mode, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_pp_ofst, fw_ne_noise_level_pp_ofst, DBG_U8, 8),
    DBG_FIELD(ne_core_param, fw_tnr_glb_gain_map_en, fw_tnr_glb_gain_map_en, DBG_U8, 1),
    DBG_FIELD(ne_core_param, fw_tnr_glb_gain_map_th_0, fw_tnr_glb_gain_map_th_0, DBG_U8, 4),
    DBG_FIELD(ne_core_param, fw_tnr_glb_gain_map_th_1, fw_tnr_glb_gain_map_th_1, DBG_U8, 18),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_mode, fw_ne_noise_level_force_mode, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_0, fw_ne_noise_level_force_value_band[0], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_1, fw_ne_noise_level_force_value_band[1], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_2, fw_ne_noise_level_force_value_band[2], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_3, fw_ne_noise_level_force_value_band[3], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_4, fw_ne_noise_level_force_value_band[4], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_5, fw_ne_noise_level_force_value_band[5], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_6, fw_ne_noise_level_force_value_band[6], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value_7, fw_ne_noise_level_force_value_band[7], DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_force_value, fw_ne_noise_level_force_value, DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_me_noise_level_force_value, fw_me_noise_level_force_value, DBG_U8, 12),
    DBG_FIELD(ne_core_param, fw_tnr_glb_gain_force_en, fw_tnr_glb_gain_force_en, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_tnr_glb_gain_force_value, fw_tnr_glb_gain_force_value, DBG_U8, 16),
    DBG_FIELD(ne_core_param, fw_ai_ne_noise_level_min, fw_ai_ne_noise_level_min, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_ai_ne_noise_level_max, fw_ai_ne_noise_level_max, DBG_U8, 128),
    DBG_FIELD(ne_core_param, fw_ai_me_noise_level_min, fw_ai_me_noise_level_min, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_ai_me_noise_level_max, fw_ai_me_noise_level_max, DBG_U8, 64),
    DBG_FIELD(ne_core_param, fw_ai_tnr_glb_gain_min, fw_ai_tnr_glb_gain_min, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_ai_tnr_glb_gain_max, fw_ai_tnr_glb_gain_max, DBG_U8, 20),
    DBG_FIELD(ne_core_param, fw_me_noise_level_final_gain, fw_me_noise_level_final_gain, DBG_U8, 16),
    DBG_FIELD(ne_core_param, fw_me_noise_level_final_ofst, fw_me_noise_level_final_ofst, DBG_S8, 0),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_final_gain, fw_ne_noise_level_final_gain, DBG_U8, 16),
    DBG_FIELD(ne_core_param, fw_ne_noise_level_final_ofst, fw_ne_noise_level_final_ofst, DBG_S8, 0),
    DBG_FIELD(ne_core_param, fw_special_diff0_thd, fw_special_diff0_thd, DBG_U64, 10000000),
    DBG_FIELD(ne_core_param, fw_special_diff0_force_me_value, fw_special_diff0_force_me_value, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_special_diff0_force_nr_value, fw_special_diff0_force_nr_value, DBG_U8, 0),
    DBG_FIELD(ne_core_param, fw_image_frm_num_max, fw_image_frm_num_max, DBG_U8, 16),
    DBG_FIELD(ne_core_param, fw_image_frm_num_th, fw_image_frm_num_th, DBG_U8, 8),
};
// The window arrays are exposed element by element with the index joined directly to the name, so
// fw_dblk_dbg_wind2 is element 2. The step defaults 2 and -1 need DBG_S8: -1 is stored as the byte
// 0xFF and only a signed read turns it back into -1, while an unsigned read would show 255.
const di_dbg_field deblock_fields[] = {
    DBG_FIELD(deblock_core_param, fw_dblk_bbd_hist_sum_th, fw_dblk_bbd_hist_sum_th, DBG_S32, 20),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_range, fw_dblk_hist_range, DBG_U8, 3),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_var_th0, fw_dblk_hist_var_th0, DBG_S32, 200),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_var_thn, fw_dblk_hist_var_thn, DBG_U8, 9),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_avg_gain0, fw_dblk_hist_avg_gain0, DBG_U8, 10),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_avg_gain1, fw_dblk_hist_avg_gain1, DBG_U8, 16),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_sum_min_thd, fw_dblk_hist_sum_min_thd, DBG_S32, 80),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_cnt_min_thd, fw_dblk_hist_cnt_min_thd, DBG_S32, 30),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_cnt_max_thd, fw_dblk_hist_cnt_max_thd, DBG_S32, 3840),
    DBG_FIELD(deblock_core_param, fw_dblk_local_grad_rate_sum_gain, fw_dblk_local_grad_rate_sum_gain, DBG_S32, 96),
    DBG_FIELD(deblock_core_param, fw_dblk_local_grad_rate_cnt_gain, fw_dblk_local_grad_rate_cnt_gain, DBG_S32, 96),
    DBG_FIELD(deblock_core_param, fw_dblk_hist_cnt_gain, fw_dblk_hist_cnt_gain, DBG_U8, 8),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_h_min_thd, fw_dblk_blk_size_h_min_thd, DBG_U8, 4),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_h_max_thd, fw_dblk_blk_size_h_max_thd, DBG_U8, 20),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_v_min_thd, fw_dblk_blk_size_v_min_thd, DBG_U8, 4),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_v_max_thd, fw_dblk_blk_size_v_max_thd, DBG_U8, 20),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_cnt_ratio, fw_dblk_blk_size_cnt_ratio, DBG_U16, 192),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_bnd_range_h, fw_dblk_blk_bnd_range_h, DBG_U8, 3),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_iir_step0, fw_dblk_blk_size_iir_step0, DBG_S8, 2),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_iir_step1, fw_dblk_blk_size_iir_step1, DBG_S8, -1),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_iir_frm_th, fw_dblk_blk_size_iir_frm_th, DBG_U8, 6),
    DBG_FIELD(deblock_core_param, fw_dblk_blk_size_iir_frm_max, fw_dblk_blk_size_iir_frm_max, DBG_U8, 24),
    DBG_FIELD(deblock_core_param, fw_dblk_bnd_dist_ctrl_en, fw_dblk_bnd_dist_ctrl_en, DBG_U8, 1),
    DBG_FIELD(deblock_core_param, fw_dblk_bnd_hist_ctrl_en, fw_dblk_bnd_hist_ctrl_en, DBG_U8, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_wind0, fw_dblk_dbg_wind[0], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_wind1, fw_dblk_dbg_wind[1], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_wind2, fw_dblk_dbg_wind[2], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_wind3, fw_dblk_dbg_wind[3], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_ro_load_wind0, fw_dblk_dbg_ro_load_wind[0], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_ro_load_wind1, fw_dblk_dbg_ro_load_wind[1], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_ro_load_wind2, fw_dblk_dbg_ro_load_wind[2], DBG_S32, 0),
    DBG_FIELD(deblock_core_param, fw_dblk_dbg_ro_load_wind3, fw_dblk_dbg_ro_load_wind[3], DBG_S32, 0),
};
// Thresholds such as 5000000 need DBG_S32, while the frame counts use DBG_U8 and therefore wrap
// above 255. A new row becomes visible to show, store and the defaults at once, since all three
// walk the same table and take its length from the array size.
const di_dbg_field tnr1_fields[] = {
    DBG_FIELD(tnr1_core_param, fw_nr_sc_diff_ratio, fw_nr_sc_diff_ratio, DBG_U8, 15),
    DBG_FIELD(tnr1_core_param, fw_nr_sc_diff_th, fw_nr_sc_diff_th, DBG_S32, 5000000),
    DBG_FIELD(tnr1_core_param, fw_nr_sc_keep_frm_num, fw_nr_sc_keep_frm_num, DBG_U8, 3),
    DBG_FIELD(tnr1_core_param, fw_nr_sc_stat_frm_num, fw_nr_sc_stat_frm_num, DBG_U8, 8),
    DBG_FIELD(tnr1_core_param, fw_nr_still_diff_th, fw_nr_still_diff_th, DBG_S32, 300),
    DBG_FIELD(tnr1_core_param, fw_nr_still_keep_frm_num, fw_nr_still_keep_frm_num, DBG_U8, 3),
    DBG_FIELD(tnr1_core_param, fw_nr_still_stat_frm_num, fw_nr_still_stat_frm_num, DBG_U8, 8),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_change_small_th, fw_nr_apl_change_small_th, DBG_S32, 64),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_change_big_th, fw_nr_apl_change_big_th, DBG_S32, 128),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_zsad_th, fw_nr_apl_zsad_th, DBG_S32, 1000000),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_zsad_psad_ratio, fw_nr_apl_zsad_psad_ratio, DBG_U8, 12),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_no_change_th, fw_nr_apl_no_change_th, DBG_U8, 4),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_change_cnt_th, fw_nr_apl_change_cnt_th, DBG_U8, 2),
    DBG_FIELD(tnr1_core_param, fw_nr_pre_apl_diff_th, fw_nr_pre_apl_diff_th, DBG_S32, 2560),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_diff_keep_frm_num, fw_nr_apl_diff_keep_frm_num, DBG_U8, 3),
    DBG_FIELD(tnr1_core_param, fw_nr_apl_diff_stat_frm_num, fw_nr_apl_diff_stat_frm_num, DBG_U8, 8),
};
// The width decides whether a default survives: 256 for fw_final_bld_target fits its DBG_S32 kind,
// but in a DBG_U8 field the same number would be stored as 0 because only the low eight bits are
// kept.
const di_dbg_field dct_fields[] = {
    DBG_FIELD(dct_core_param, fw_bld_alpha_write_en, fw_bld_alpha_write_en, DBG_U8, 1),
    DBG_FIELD(dct_core_param, fw_final_bld_target, fw_final_bld_target, DBG_S32, 256),
    DBG_FIELD(dct_core_param, fw_bld_alpha, fw_bld_alpha, DBG_S32, 10),
    DBG_FIELD(dct_core_param, fw_map_th_ratio, fw_map_th_ratio, DBG_S32, 60),
    DBG_FIELD(dct_core_param, fw_map_ratio, fw_map_ratio, DBG_S32, 10000),
    DBG_FIELD(dct_core_param, fw_sta_hist0_15_sum_ratio, fw_sta_hist0_15_sum_ratio, DBG_S32, 60),
    DBG_FIELD(dct_core_param, fw_fif_c_th, fw_fif_c_th, DBG_S32, 10),
    DBG_FIELD(dct_core_param, fw_db_final_bld_gain, fw_db_final_bld_gain, DBG_S32, 0),
    DBG_FIELD(dct_core_param, fw_final_bld_ofst, fw_final_bld_ofst, DBG_U8, 10),
};
// These switches are plain bytes with no range check on the way in. Storing 2 in one of them keeps
// 2, and storing 256 leaves 0, so code that reads them must not assume that the value is limited
// to 0 or 1.
const di_dbg_field nr_fields[] = {
    DBG_FIELD(nr_core_param, fw_nr_hw_pq_set_enable, fw_nr_hw_pq_set_enable, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_me_clr_vbuf_write_en, fw_me_clr_vbuf_write_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_me_clr_meta_write_en, fw_me_clr_meta_write_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_sc_flag_write_en, fw_nr_sc_flag_write_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_mot_sc_clr_vbuf_en, fw_nr_mot_sc_clr_vbuf_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_dct_sc_clr_vbuf_en, fw_dct_sc_clr_vbuf_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_still_clr_vbuf_en, fw_nr_still_clr_vbuf_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_apl_sc_clr_vbuf_en, fw_nr_apl_sc_clr_vbuf_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_ne_ctrl_en, fw_nr_ne_ctrl_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_tnr_meta2alpha_write_en, fw_tnr_meta2alpha_write_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_dblk_ctrl_en, fw_nr_dblk_ctrl_en, DBG_U8, 1),
    DBG_FIELD(nr_core_param, fw_nr_7_flag_mode, fw_nr_7_flag_mode, DBG_U8, 0),
};
// This record sits inside the di_alg_fw element, next to the di and film records, but is published
// as a block of its own with number 22.
const di_dbg_field di2_fields[] = {
    DBG_FIELD(di_post_nr_param, fw_di_post_nr_mode_en, fw_di_post_nr_mode_en, DBG_U8, 1),
    DBG_FIELD(di_post_nr_param, fw_di_post_nr_register_set_en, fw_di_post_nr_register_set_en, DBG_U8, 1),
};

// One shared placeholder object whose address several record getters return for blocks that have
// no field table. Those getters all yield the same pointer, so callers cannot tell the blocks
// apart by address.
di_empty_param empty_param;

// Ties a block's text header to its field table and live record. A block without fields has count
// 0 and both fields and record null, so code must test count, or loop up to it, before it calls
// record. block_show returns early for that reason, and block_store calls record only from inside
// its field loop.
struct dbg_block {
  const char* name;
  const char* header;
  const di_dbg_field* fields;
  uint32_t count;
  // Returns the address of the record for a given instance. The type is erased to void*, so the
  // function must return exactly the record type used in the rows of the paired table; otherwise
  // every offset would be applied to the wrong layout.
  void* (*record)(unsigned int instance);
};

// The record functions do not check the index, so the caller must pass one inside the array. The
// first three return different parts of the same di_alg_fw element, and the others each index an
// array of their own. The address of a sub-record is returned rather than that of the whole
// element, because the offsets in the tables count from the start of the sub-record.
void* rec_di(unsigned int i) { return &di_alg_fw[i].di; }
void* rec_film(unsigned int i) { return &di_alg_fw[i].film; }
void* rec_post_nr(unsigned int i) { return &di_alg_fw[i].post_nr; }
void* rec_nr(unsigned int i) { return &nr_alg_fw[i]; }
void* rec_ne(unsigned int i) { return &ne_alg_fw[i]; }
void* rec_deblock(unsigned int i) { return &deblock_alg_fw[i]; }
void* rec_tnr1(unsigned int i) { return &tnr1_alg_fw[i]; }
void* rec_dct(unsigned int i) { return &dct_alg_fw[i]; }

// Takes the row count from the array itself, so the table argument must be the array's own name
// and not a pointer, for which sizeof would give the pointer size. ARRAY_COUNT may be defined
// further down because macros are expanded where they are used, which happens in the blocks table.
#define WITH_FIELDS(name, header, table, rec) {name, header, table, ARRAY_COUNT(table), rec}
// Gives a block that only prints its header. With count 0 the field loops do not run, so the null
// table and null record function are not touched.
#define NO_FIELDS(name, header) {name, header, nullptr, 0, nullptr}
#define ARRAY_COUNT(a) (uint32_t)(sizeof(a) / sizeof((a)[0]))

// Index = block type - 1.
const dbg_block blocks[DI_DBG_BLOCKS] = {
    WITH_FIELDS("di", "di_param_show info:\n", di_fields, rec_di),
    WITH_FIELDS("nr", "nr_param_show info:\n", nr_fields, rec_nr),
    WITH_FIELDS("di_film", "di_film_param_show info:\n", di_film_fields, rec_film),
    NO_FIELDS("nrme", "nrme_param_show info:\n"),
    WITH_FIELDS("ne", "ne_param_show info:\n", ne_fields, rec_ne),
    WITH_FIELDS("deblock", "deblock_param_show info:\n", deblock_fields, rec_deblock),
    NO_FIELDS("mnr", "mnr_param_show info:\n"),
    NO_FIELDS("snr", "snr_param_show info:\n"),
    WITH_FIELDS("tnr1", "tnr1_param_show info:\n", tnr1_fields, rec_tnr1),
    NO_FIELDS("tnr2", "tnr2_param_show info:\n"),
    NO_FIELDS("tnr3", "tnr3_param_show info:\n"),
    NO_FIELDS("tnr4", "tnr4_param_show info:\n"),
    NO_FIELDS("tnr5", "tnr5_param_show info:\n"),
    NO_FIELDS("tnr6", "tnr6_param_show info:\n"),
    NO_FIELDS("tnr7", "tnr7_param_show info:\n"),
    NO_FIELDS("tnr8", "tnr8_param_show info:\n"),
    NO_FIELDS("di_film2", "di_film2_param_show info:\n"),
    NO_FIELDS("di_madi1", "di_madi1_param_show info:\n"),
    NO_FIELDS("di_madi2", "di_madi2_param_show info:\n"),
    NO_FIELDS("di_mcdi1", "di_mcdi1_param_show info:\n"),
    NO_FIELDS("di_mcdi2", "di_mcdi2_param_show info:\n"),
    WITH_FIELDS("di2", "di_post_nr_param_show info:\n", di2_fields, rec_post_nr),
    NO_FIELDS("di3", "di3_param_show info:\n"),
    WITH_FIELDS("dct", "dct_param_show info:\n", dct_fields, rec_dct),
};

// Maps the one-based block number to its table entry and rejects anything outside 1 to
// DI_DBG_BLOCKS, so 0 and negative numbers give null. Type 24, for example, yields blocks[23], the
// dct entry. Because position alone defines the number, inserting or reordering entries in blocks
// would silently renumber the entries after that point and break the match with the BLOCK_ENTRIES
// list.
const dbg_block* block_of(int type) {
  if (type < 1 || type > DI_DBG_BLOCKS) return nullptr;
  return &blocks[type - 1];
}

// Reads one field and widens it to 64 bits, so that callers handle a single type whatever the
// width. The signed kinds go through a signed local, which makes the widening keep the sign: the
// byte 0xFF gives -1 for DBG_S8 and 255 for DBG_U8.
int64_t field_get(const di_dbg_field& f, const void* record) {
  // The offset is in bytes, so the record pointer must be a byte pointer before the addition.
  // Copying with memcpy then reads the member without needing a pointer of its type and without
  // any demand on alignment.
  const unsigned char* p = static_cast<const unsigned char*>(record) + f.offset;
  switch (f.kind) {
    case DBG_U8: { uint8_t v; memcpy(&v, p, sizeof v); return v; }
    case DBG_S8: { int8_t v; memcpy(&v, p, sizeof v); return v; }
    case DBG_U16: { uint16_t v; memcpy(&v, p, sizeof v); return v; }
    case DBG_S16: { int16_t v; memcpy(&v, p, sizeof v); return v; }
    case DBG_U32: { uint32_t v; memcpy(&v, p, sizeof v); return v; }
    case DBG_S32: { int32_t v; memcpy(&v, p, sizeof v); return v; }
    // A value above the signed 64-bit maximum turns negative in the return type, but its bits are
    // kept. block_show casts it back to unsigned before printing and so recovers the original
    // number.
    case DBG_U64: { uint64_t v; memcpy(&v, p, sizeof v); return static_cast<int64_t>(v); }
  }
  // Reached only when kind holds a value outside the listed ones. Such a field reads as 0, and
  // field_set likewise leaves the record unchanged. A new kind therefore needs a case in both
  // functions, or it will fail without any message.
  return 0;
}

// Keeps the low bits of the value that the field's width holds (two's complement).
void field_set(const di_dbg_field& f, void* record, int64_t value) {
  // The record must be the type that the field table was built for, since neither the offset nor
  // the kind is checked against it.
  unsigned char* p = static_cast<unsigned char*>(record) + f.offset;
  // Going through an unsigned type makes the later narrowing a plain cut to the low bits. For
  // DBG_U8 the value 300 becomes 44, which is 300 minus 256, and for DBG_U16 the value 70000
  // becomes 4464.
  const uint64_t raw = static_cast<uint64_t>(value);
  switch (f.kind) {
    // Signed and unsigned kinds of one width can share a case because their stored bits are
    // identical; the sign only matters again in field_get. Writing -1 stores 0xFF for both, which
    // reads back as -1 or as 255 depending on the kind.
    case DBG_U8: case DBG_S8: { uint8_t v = static_cast<uint8_t>(raw); memcpy(p, &v, sizeof v); break; }
    case DBG_U16: case DBG_S16: { uint16_t v = static_cast<uint16_t>(raw); memcpy(p, &v, sizeof v); break; }
    case DBG_U32: case DBG_S32: { uint32_t v = static_cast<uint32_t>(raw); memcpy(p, &v, sizeof v); break; }
    // All 64 bits are written. A negative number that arrives through block_store has already been
    // sign-extended to 64 bits, so -1 fills the field with ones and is shown as
    // 18446744073709551615.
    case DBG_U64: memcpy(p, &raw, sizeof raw); break;
  }
}

// Builds the whole reply in buf, which must have room for DI_DBG_SHOW_BYTES bytes, and returns the
// text length without the terminator. Text that does not fit is cut off, possibly in the middle of
// a line, and no error is reported.
int block_show(const dbg_block* b, char* buf) {
  // scnprintf returns the number of characters really written, not the number it wanted to write
  // as snprintf does. That keeps len below the buffer size, and the subtraction for room further
  // down depends on it.
  int len = scnprintf(buf, DI_DBG_SHOW_BYTES, "%s", b->header);
  // Must come before the record call, because a block without fields has a null record function.
  // The reply is then the header alone.
  if (b->count == 0) return len;
  // Show works on instance 0, the same one that block_store changes, so a value that was just
  // stored is what the next show prints.
  const void* record = b->record(0);
  for (uint32_t i = 0; i < b->count; ++i) {
    const di_dbg_field& f = b->fields[i];
    const int64_t v = field_get(f, record);
    // At least 1 as long as len stays below the buffer size. Once the buffer is full, room is 1
    // and each further call writes only the terminator and adds 0, so the loop can safely run to
    // its end instead of needing an exit test.
    const size_t room = DI_DBG_SHOW_BYTES - static_cast<size_t>(len);
    // The 64-bit kind needs its own format because the other branch narrows to int. The DBG_U64
    // default 10000000 would fit in an int, but larger stored values would lose their upper bits
    // there.
    if (f.kind == DBG_U64)
      len += scnprintf(buf + len, room, "%s=%llu\n", f.name, static_cast<unsigned long long>(v));
    else
      len += scnprintf(buf + len, room, "%s=%d\n", f.name, static_cast<int>(v));
  }
  // The terminator that scnprintf placed at buf[len] is not counted.
  return len;
}

// Handles the words of block 1 that are actions and not stored fields. An unknown word or an
// unlisted value is ignored without a message, since the word may still be a field name that
// block_store looks up afterwards. The register actions only raise flags here; this function does
// not touch a register itself.
void block1_command(const char* word, int value) {
  // Writes the version to the kernel log and not into any reply buffer. Values other than 1 do
  // nothing.
  if (strcmp(word, "get_version") == 0) {
    if (value == 1) pr_info("KILN: info:  %s\n", ko_version_str);
  } else if (strcmp(word, "reg_update") == 0) {
    // The value chooses the direction: 1 raises the same flag as di_reg_show, and 2 raises the
    // same pair as di_reg_store. A change to one path should be mirrored in the other to keep the
    // two equivalent.
    if (value == 1) {
      update_reg_show = 1;
    } else if (value == 2) {
      update_reg_dae_store = 1;
      update_reg_dpe_store = 1;
    }
  } else if (strcmp(word, "debug_level") == 0) {
    // Takes whatever number was parsed, including 0 and negative ones, without a range check.
    debug_level = value;
  }
}

// A base-10 signed 32-bit number: an optional sign and digits only.
bool parse_value(const char* word, int* value) {
  // The scan runs before kstrtoint because that function also tolerates a trailing newline,
  // whereas here anything other than digits after the sign is refused.
  const char* p = word;
  // Only one sign is skipped, so "--5" fails in the digit loop at the second minus.
  if (*p == '+' || *p == '-') ++p;
  // Catches both an empty word and a sign with nothing after it, which the digit loop would
  // otherwise let through since it would have no character to inspect.
  if (*p == '\0') return false;
  for (; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  // The range check is left to kstrtoint, which fails on overflow: 2147483647 is accepted and
  // 2147483648 is not. On failure value is left as it was, so the caller must use it only when
  // this returns true.
  return kstrtoint(word, 10, value) == 0;
}

// Applies one "name value" line to a block. The result is -EINVAL for null text, a negative count
// or a second word that is not a valid number. Once the text has been split, the other outcomes
// return count, including fewer than two words and a name that matches nothing, so count does not
// prove that a field was changed.
int block_store(int type, const dbg_block* b, const char* text, int count) {
  // A negative count has to be refused before the cast to size_t below, which would turn it into a
  // huge limit for strnlen.
  if (text == nullptr || count < 0) return -EINVAL;
  // Parse a terminated private copy of at most count bytes; the host's text is never cut.
  const size_t len = strnlen(text, static_cast<size_t>(count));
  // The extra byte holds the terminator that the parser stops at. With count 0 the copy is just
  // that terminator, and the parser then finds no words.
  char* copy = static_cast<char*>(kmalloc(len + 1, GFP_KERNEL));
  if (copy == nullptr) return 0;
  memcpy(copy, text, len);
  // strnlen stops at count when the input has no terminator within that range, so the copied bytes
  // may lack one and it has to be added by hand.
  copy[len] = '\0';

  // Assumes that the whole input is consumed; only a bad number replaces this below.
  int result = count;
  // These will point into copy and not to memory of their own, so they must not be used after the
  // kfree.
  char* words[2] = {nullptr, nullptr};
  // The parser cuts the copy in place. A result of 2 guarantees that both pointers are set, which
  // the else branch relies on. Since the parser caps its result at 2, further words are accepted
  // and ignored: "debug_level 3 x" acts like "debug_level 3".
  if (di_alg_debug_parse_param(copy, words) < 2) {
    pr_info("KILN: info: err input param\n");
  } else {
    int value = 0;
    // The number is checked before the name is looked at, so "get_version abc" gives -EINVAL and
    // runs no command. Values are limited to the int range even for a DBG_U64 field.
    if (!parse_value(words[1], &value)) {
      result = -EINVAL;
    } else {
      // Commands belong to one block only; the same word sent to another block is merely looked up
      // as a field name. The field search still runs after a command, which is harmless because no
      // row of di_fields carries a command word.
      if (type == DI_DBG_DI) block1_command(words[0], value);
      // For a block without fields the loop body does not run, so any well-formed pair is accepted
      // with no effect and the null record function is not called.
      for (uint32_t i = 0; i < b->count; ++i) {
        const di_dbg_field& f = b->fields[i];
        // The match is exact and case-sensitive, and the first hit ends the search. Names must
        // therefore be unique within a table, or the later row could be shown but not set.
        if (strcmp(words[0], f.name) == 0) {
          // The value is cut to the field's width and not rejected: "fw_di_luma_change_th 300"
          // stores 44 in that DBG_U8 field and still returns count. The write goes directly into
          // the live record of instance 0.
          field_set(f, b->record(0), value);
          break;
        }
      }
    }
  }
  // Every path after the allocation succeeds ends here, because failures below it set result and
  // do not return. Keep it that way when adding cases, or the copy will leak.
  kfree(copy);
  return result;
}

}  // namespace

extern "C" {

// Fills a record supplied by the caller, so it can serve any instance and not just number 0. The
// record must be of the type that belongs to the block number. Only members listed in the block's
// table are written and the rest keep their contents, so this is not a full initialisation. An
// invalid type, a null record or a block without fields changes nothing.
void di_dbg_set_defaults(int type, void* record) {
  const dbg_block* b = block_of(type);
  if (b == nullptr || record == nullptr) return;
  // Defaults pass through the same narrowing as stored values, so a default too large for its kind
  // would be cut without notice.
  for (uint32_t i = 0; i < b->count; ++i) field_set(b->fields[i], record, b->fields[i].def);
}

// Returns the length of the text, or 0 for an invalid block number or a null buffer. In the
// invalid case buf is not written at all, not even with a terminator, so the caller must go by the
// returned length.
int kiln_di_param_show(int type, char* buf) {
  const dbg_block* b = block_of(type);
  if (b == nullptr || buf == nullptr) return 0;
  return block_show(b, buf);
}

// The block number is checked first, so an unknown block returns 0 even when the text or the count
// is bad as well. For a known block the result is that of block_store.
int kiln_di_param_store(int type, const char* buf, int count) {
  const dbg_block* b = block_of(type);
  if (b == nullptr) return 0;
  return block_store(type, b, buf, count);
}

// Splits text in place into words separated by spaces or newlines and returns how many entries of
// words were filled, at most 2. For "ab 12" followed by a newline, words[0] points to "ab",
// words[1] to "12", and the result is 2. The text must be writable, and the pointers live only as
// long as it does. Entries beyond the returned count are left untouched, so callers should preset
// them or check the count.
int di_alg_debug_parse_param(char* text, char* words[2]) {
  int n = 0;
  if (text == nullptr) return 0;
  // Tracks whether the previous character belonged to a word, so a run of several separators, or
  // separators at the start, does not produce empty words.
  bool in_word = false;
  for (char* p = text; *p != '\0'; ++p) {
    // Overwriting the separator ends the word before it. The loop does not stop at this new
    // terminator because p moves on before the next test. Tabs and carriage returns are not
    // separators and remain part of a word, so a number followed by one is later refused by
    // parse_value.
    if (*p == ' ' || *p == '\n') {
      *p = '\0';
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      // Only the first two words are recorded, which keeps the write inside the two-element array,
      // but later words are still counted and cut.
      if (n < 2) words[n] = p;
      ++n;
    }
  }
  // Caps the count so that the result is also the number of valid entries in words.
  return n < 2 ? n : 2;
}

// Raises the same request flag as "reg_update 1" on block 1; no register is read here.
void di_reg_show(void) { update_reg_show = 1; }
// Assigns the level and prints nothing, with the same effect as the debug_level command.
void di_debug_level_show(int level) { debug_level = level; }
// Sets both flags together, as "reg_update 2" does, so that the two register groups are requested
// as a pair.
void di_reg_store(void) {
  update_reg_dae_store = 1;
  update_reg_dpe_store = 1;
}

// Record accessors for tools that read a block's record directly.
void* get_di_alg_data(void) { return &di_alg_fw[0].di; }
// Like its neighbours that return an instance 0 record, this gives the live object that show and
// store use, not a copy. A write through the pointer appears in the next show, and a store changes
// what the holder of the pointer reads.
void* get_di_film_alg_data(void) { return &di_alg_fw[0].film; }
void* get_di_post_nr_alg_data(void) { return &di_alg_fw[0].post_nr; }
void* get_nr_alg_data(void) { return &nr_alg_fw[0]; }
void* get_ne_alg_data(void) { return &ne_alg_fw[0]; }
void* get_deblock_alg_data(void) { return &deblock_alg_fw[0]; }
void* get_tnr1_alg_data(void) { return &tnr1_alg_fw[0]; }
void* get_dct_alg_data(void) { return &dct_alg_fw[0]; }
// This getter and the ones after it for nrme, mnr, tnr2, tnr3 and tnr4 return the shared
// placeholder, so the pointer is not null but carries no parameters of the block. It must not be
// cast to a real record type.
void* get_snr_alg_data(void) { return &empty_param; }
void* get_nrme_alg_data(void) { return &empty_param; }
void* get_mnr_alg_data(void) { return &empty_param; }
void* get_tnr2_alg_data(void) { return &empty_param; }
void* get_tnr3_alg_data(void) { return &empty_param; }
void* get_tnr4_alg_data(void) { return &empty_param; }
// Unlike the getters above, this one returns null, so callers have to test the result before using
// it.
void* get_tnr5_alg_data(void) { return nullptr; }

// Per-block entry points.
#define BLOCK_ENTRIES(name, type)                                                     \
  int name##_param_show(char* buf) { return kiln_di_param_show(type, buf); }          \
  int name##_param_store(const char* buf, int count) { return kiln_di_param_store(type, buf, count); }
// Each line defines a show and a store function with the block number built in; this one yields
// di_param_show and di_param_store for type 1. The number must equal the entry's position in
// blocks plus one, and nothing checks this at compile time: a wrong number would make the
// functions serve another block's record. The expansions stay inside the extern "C" section so
// that their symbols keep plain C names.
BLOCK_ENTRIES(di, 1)
BLOCK_ENTRIES(nr, 2)
BLOCK_ENTRIES(di_film, 3)
BLOCK_ENTRIES(nrme, 4)
BLOCK_ENTRIES(ne, 5)
BLOCK_ENTRIES(deblock, 6)
BLOCK_ENTRIES(mnr, 7)
BLOCK_ENTRIES(snr, 8)
BLOCK_ENTRIES(tnr1, 9)
BLOCK_ENTRIES(tnr2, 10)
BLOCK_ENTRIES(tnr3, 11)
BLOCK_ENTRIES(tnr4, 12)
BLOCK_ENTRIES(tnr5, 13)
BLOCK_ENTRIES(tnr6, 14)
BLOCK_ENTRIES(tnr7, 15)
BLOCK_ENTRIES(tnr8, 16)
BLOCK_ENTRIES(di_film2, 17)
BLOCK_ENTRIES(di_madi1, 18)
BLOCK_ENTRIES(di_madi2, 19)
BLOCK_ENTRIES(di_mcdi1, 20)
BLOCK_ENTRIES(di_mcdi2, 21)
BLOCK_ENTRIES(di2, 22)
BLOCK_ENTRIES(di3, 23)
BLOCK_ENTRIES(dct, 24)
#undef BLOCK_ENTRIES

}  // extern "C"
