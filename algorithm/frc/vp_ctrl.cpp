// Dehalo control: switches halo reduction around moving objects per region, and its
// tunables (enables, thresholds, hold lengths, write mask, debug overrides, overlay mode)
// with the defaults the tuning starts from.
#include "vp_ctrl.h"

#include "dbg_field.h"

namespace {

// Show order; the record keeps a few groups in another order.
const frc_dbg_field vp_ctrl_fields[] = {
    FRC_DBG_FIELD_D(g_stvpctrl_para, fw_vp_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_rule_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_patch_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_patches_bits_en, 2),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_w_regs_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_w_regs_bits_ctrl1, 2147483647),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr0_others_ctrl_vp_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr1_glb_occl_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr1_glb_oct_cnt_th, 30),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr2_region_occl_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr2_region_oct_cnt_th, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr3_glb_dtl_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr3_glb_dtl_cnt_th, 2000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr4_mv_activity_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr4_gmvx_th, 500),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr4_gmvy_th, 140),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr6_region_tc_ctrl_en, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, region_t_consis_frm_num, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, region_t_consis_th, 28672),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr6_hold_cnt_max, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr7_occl_exist_most_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr7_oct_th, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr7_oct_exist_most_th, 8),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr7_gmv_ratio_th, 50),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr7_glb_tc_th, 100000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr7_glb_act_hi_th, 18000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr8_scn_chg_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr8_scn_chg_vpoff_count_max, 8),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr9_fallback_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr9_vpoff_fb_th, 2),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr9_fb_vpoff_count_max, 15),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr10_occl_mv_diff_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr10_occl_mv_diff_th, 600),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr10_gmvx_th, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr10_gmvy_th, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr10_gmv_ratio_th, 20),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr10_occl_mv_diff_low_th, 100),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr11_rgn2_glb_motion_ctrl_en, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_region2_motion_frm_num, 8),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_region2_motion_gain, 20),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_region2_motion_count_max, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr12_region_fb_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr12_region_fb_th, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr12_hold_count_max, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr13_hist_ratio_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr13_hist_ratio1_th, 60),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr13_hist_ratio12_th, 70),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr13_hist_ratio_vpoff_count_max, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_slow_static_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_glb_mo_th, 700000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_gmvx_th, 13),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_gmvy_th, 11),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_lomvx_ratio_th, 65),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_lomvy_ratio_th, 65),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_vpoff_count_max, 30),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr14_rgn_glb_mo_th, 50000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr15_big_tc_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr15_tc_th, 60000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr15_gmv_ratio_th, 40),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr15_vpoff_cnt_max, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr16_glb_moving_fast_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr16_tc_th, 60000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr16_hold_cnt_max, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr17_region_fb_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr17_region_fb_th, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr17_hold_cnt_max, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr18_region_fb_ctrl_en, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr18_vpoff_region_fb_th, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr18_vpoff_region_cnt_th, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr18_hold_cnt_max, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr19_region_tc_ctrl_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr19_and_or_flag, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr19_glb_tc_th, 15000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr19_apl_diff_th, 7),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr19_hold_cnt_max, 15),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr20_region_catchin_en, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr20_rgn_gmv_dif_th, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr20_rgn_occl_dif_th, 15),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr20_glb_occl_dif_th, 55),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr20_hold_cnt_max, 20),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_bad_scene_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_rgn_apl_diff_th, 4),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_rgn_tc_th, 3000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_rgn_sad_th, 35000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_rgn_gmv_th, 80),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_rgn_gmv_ratio_th, 60),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr21_vpoff_count_max, 20),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_apl_rng_diff_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_apl_rgn_diff_th, 3),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_apl_rgn_diff_cnt_th, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_lo_x_ratio_th, 70),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_lo_y_ratio_th, 80),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_bad_cnt_th, 100),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_apl_th, 50),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr22_hold_cnt_max, 40),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn_hmove_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn2_glb_mot_hdiff_th, 131072),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn2_glb_mot_h_th, 655360),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn2_glb_mot_l_th, 262144),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn2_glb_mot_hdiff_cnt_th, 5),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn2_glb_mot_h_cnt_th, 3),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_rgn2_glb_mot_l_cnt_th, 7),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr23_hold_cnt_max, 28),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr24_occl_lpf_off_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr25_hw_gmv_diff_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr25_more_dehalo_off_en, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpr26_one_fast_en, 1),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp1_iplogocnt_th, 2000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp1_dtl_blk_ratio_th_s, 10),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp1_dtl_blk_ratio_th_l, 25),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp1_gmvx_th, 20),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp1_gmvy_th, 15),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp1_gmv_ratio_th, 40),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp2_gmvx_th, 20),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp2_hix_cnt_th, 200),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp2_tc_th, 10000),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vpp2_hold_cnt_max, 30),
    FRC_DBG_FIELD_D(g_stvpctrl_para, force_glb_vp, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, force_region_vp, 0),
    FRC_DBG_FIELD_D(g_stvpctrl_para, vp_add_7_flag_mode, 0),
};

}  // namespace

// Ties the record's name to its rows and their count. The count comes from the array itself, so a
// row can be added or removed without changing a number here. In C++ a const at namespace scope
// has internal linkage unless an earlier declaration makes it extern, so other sources reach this
// table only through such a declaration. The row order matters for showing only. Five switches
// start at 0: vpr6_region_tc_ctrl_en, vpr11_rgn2_glb_motion_ctrl_en, vpr18_region_fb_ctrl_en,
// vpr20_region_catchin_en and vpr25_more_dehalo_off_en. The thresholds listed beside them still
// carry values, so turning on a switch needs no further set-up of its numbers.
const frc_dbg_table frc_dbg_table_vp_ctrl = {"g_stvpctrl_para", vp_ctrl_fields, FRC_DBG_COUNT(vp_ctrl_fields)};

extern "C" {

// Filled at load and at re-initialisation; a changed value acts from the next ME frame.
void frc_vp_param_init(struct frc_alg_data* ctx) {
  // Without a context there is nowhere to put the defaults, so the call does nothing and reports
  // nothing. Callers get no sign of this, as the function returns void.
  if (ctx == nullptr) return;
  // The rows that name the tunables also carry their defaults as the last argument, so a default
  // is changed in the table and not here; vpr4_gmvx_th, for instance, starts at 500 and
  // vpr4_gmvy_th at 140. The module shell runs this at load and again at re-initialisation, so a
  // value tuned at run time lasts only until the next re-initialisation. A tunable added to the
  // record without a row gets no default from this call. The value 2147483647 for
  // vp_w_regs_bits_ctrl1 has the low 31 bits set, so as a mask it starts with all of them on.
  frc_dbg_table_defaults(&frc_dbg_table_vp_ctrl, ctx);
}

// Per-region dehalo switching comes with the block's rules.
void frc_vp_ctrl(struct frc_host_data* rec) { (void)rec; }

}  // extern "C"
