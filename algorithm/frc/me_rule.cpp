// ME rules: content rules that adjust the ME outputs of the frame, and their tunables
// (enables, thresholds, hold lengths) with the defaults the tuning starts from.
#include "dbg_field.h"
#include "me_steps.h"

namespace {

// Show order; the record keeps a few fields in another order.
const frc_dbg_field me_rule_fields[] = {
    FRC_DBG_FIELD(st_me_rule_para, rule1_en),
    FRC_DBG_FIELD(st_me_rule_para, rule2_en),
    FRC_DBG_FIELD(st_me_rule_para, rule3_en),
    FRC_DBG_FIELD(st_me_rule_para, rule4_en),
    FRC_DBG_FIELD(st_me_rule_para, rule5_en),
    FRC_DBG_FIELD(st_me_rule_para, rule6_en),
    FRC_DBG_FIELD(st_me_rule_para, rule7_en),
    FRC_DBG_FIELD(st_me_rule_para, rule8_en),
    FRC_DBG_FIELD(st_me_rule_para, rule9_en),
    FRC_DBG_FIELD(st_me_rule_para, rule10_en),
    FRC_DBG_FIELD(st_me_rule_para, rule11_en),
    FRC_DBG_FIELD(st_me_rule_para, rule12_en),
    FRC_DBG_FIELD(st_me_rule_para, rule13_en),
    FRC_DBG_FIELD(st_me_rule_para, rule14_en),
    FRC_DBG_FIELD(st_me_rule_para, rule15_en),
    FRC_DBG_FIELD(st_me_rule_para, rule16_en),
    FRC_DBG_FIELD(st_me_rule_para, rule17_en),
    FRC_DBG_FIELD(st_me_rule_para, rule18_en),
    FRC_DBG_FIELD(st_me_rule_para, rule19_en),
    FRC_DBG_FIELD(st_me_rule_para, rule20_en),
    FRC_DBG_FIELD(st_me_rule_para, rule21_en),
    FRC_DBG_FIELD(st_me_rule_para, rule22_en),
    FRC_DBG_FIELD(st_me_rule_para, rule23_en),
    FRC_DBG_FIELD(st_me_rule_para, rule24_en),
    FRC_DBG_FIELD(st_me_rule_para, rule25_en),
    FRC_DBG_FIELD(st_me_rule_para, rule26_en),
    FRC_DBG_FIELD(st_me_rule_para, rule27_en),
    FRC_DBG_FIELD(st_me_rule_para, rule28_en),
    FRC_DBG_FIELD(st_me_rule_para, rule29_en),
    FRC_DBG_FIELD(st_me_rule_para, rule30_en),
    FRC_DBG_FIELD(st_me_rule_para, rule31_en),
    FRC_DBG_FIELD(st_me_rule_para, rule32_en),
    FRC_DBG_FIELD(st_me_rule_para, rule33_en),
    FRC_DBG_FIELD(st_me_rule_para, fb_en),
    FRC_DBG_FIELD(st_me_rule_para, region_fb_en),
    FRC_DBG_FIELD(st_me_rule_para, aifb_en),
    FRC_DBG_FIELD(st_me_rule_para, mc_fb_phase_fb_en),
    FRC_DBG_FIELD(st_me_rule_para, new_phase_fb_en),
    FRC_DBG_FIELD(st_me_rule_para, phase_fb_sel_mode),
    FRC_DBG_FIELD(st_me_rule_para, mer1_dtl_h_th),
    FRC_DBG_FIELD(st_me_rule_para, mer1_dtl_l_th),
    FRC_DBG_FIELD(st_me_rule_para, mer1_apl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer1_flash_th),
    FRC_DBG_FIELD(st_me_rule_para, mer1_flash_diff_th),
    FRC_DBG_FIELD(st_me_rule_para, mer1_film_moving_th),
    FRC_DBG_FIELD(st_me_rule_para, mer1_count_max),
    FRC_DBG_FIELD(st_me_rule_para, mer1_count_th1),
    FRC_DBG_FIELD(st_me_rule_para, mer1_count_th2),
    FRC_DBG_FIELD(st_me_rule_para, mer1_rand_add_value1),
    FRC_DBG_FIELD(st_me_rule_para, mer1_rand_add_value2),
    FRC_DBG_FIELD(st_me_rule_para, mer1_high_flash_count_max),
    FRC_DBG_FIELD(st_me_rule_para, mer2_glb_motion_small_th),
    FRC_DBG_FIELD(st_me_rule_para, mer2_glb_motion_rgn_small_th),
    FRC_DBG_FIELD(st_me_rule_para, mer2_small_rgn_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer2_small_rgn_cnt_update_th),
    FRC_DBG_FIELD(st_me_rule_para, mer2_static_scene_count_max1),
    FRC_DBG_FIELD(st_me_rule_para, mer2_static_scene_count_max2),
    FRC_DBG_FIELD(st_me_rule_para, mer2_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer4_glb_motion_eq0_th),
    FRC_DBG_FIELD(st_me_rule_para, mer4_gmv_eq0_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer4_clv_hold_cnt),
    FRC_DBG_FIELD(st_me_rule_para, mer4_ac_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer5_scn_chg_highf_hold_max),
    FRC_DBG_FIELD(st_me_rule_para, mer5_scn_chg_lowf_hold_max),
    FRC_DBG_FIELD(st_me_rule_para, mer5_scn_chg_clr_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer5_scn_chg_fb_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer5_scn_chg_rule_new),
    FRC_DBG_FIELD(st_me_rule_para, mer7_fallback_gmvx_th),
    FRC_DBG_FIELD(st_me_rule_para, mer7_fallback_gmvy_th),
    FRC_DBG_FIELD(st_me_rule_para, mer8_scn_chg_judder_count_max),
    FRC_DBG_FIELD(st_me_rule_para, mer6_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer6_glb_tconsis_th),
    FRC_DBG_FIELD(st_me_rule_para, mer7_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer10_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer10_dtl_blk_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer10_glb_tconsis_th),
    FRC_DBG_FIELD(st_me_rule_para, mer11_h_dtl_th1),
    FRC_DBG_FIELD(st_me_rule_para, mer11_v_dtl_th1),
    FRC_DBG_FIELD(st_me_rule_para, mer11_h_dtl_th2),
    FRC_DBG_FIELD(st_me_rule_para, mer11_v_dtl_th2),
    FRC_DBG_FIELD(st_me_rule_para, mer11_hist_ratio12_th),
    FRC_DBG_FIELD(st_me_rule_para, mer12_apl_diff_th),
    FRC_DBG_FIELD(st_me_rule_para, mer12_tc_th),
    FRC_DBG_FIELD(st_me_rule_para, mer12_up_frm_num),
    FRC_DBG_FIELD(st_me_rule_para, mer12_dn_frm_num),
    FRC_DBG_FIELD(st_me_rule_para, mer12_frm_max),
    FRC_DBG_FIELD(st_me_rule_para, mer12_fb_frm_num),
    FRC_DBG_FIELD(st_me_rule_para, mer13_apl_diff_th),
    FRC_DBG_FIELD(st_me_rule_para, mer13_apl_stable_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer13_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer13_acdc_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer13_acdc_dtl_th1),
    FRC_DBG_FIELD(st_me_rule_para, mer13_hist_ratio1_th),
    FRC_DBG_FIELD(st_me_rule_para, mer14_apl_diff_th),
    FRC_DBG_FIELD(st_me_rule_para, mer14_smvdiff_ofst_hold_max),
    FRC_DBG_FIELD(st_me_rule_para, mer14_acdc_smvdiff_ofst_th),
    FRC_DBG_FIELD(st_me_rule_para, mer15_rgn_glbm_th),
    FRC_DBG_FIELD(st_me_rule_para, mer15_hist_ratio1_th),
    FRC_DBG_FIELD(st_me_rule_para, mer15_hist_ratio12_th),
    FRC_DBG_FIELD(st_me_rule_para, mer15_tc_th1),
    FRC_DBG_FIELD(st_me_rule_para, mer15_tc_th2),
    FRC_DBG_FIELD(st_me_rule_para, mer15_small_rgn_th),
    FRC_DBG_FIELD(st_me_rule_para, mer15_fallback_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer16_gmv_eq0_th),
    FRC_DBG_FIELD(st_me_rule_para, mer16_menu_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer17_rgn_glbm_th),
    FRC_DBG_FIELD(st_me_rule_para, mer17_rgn_glbm_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer17_rgn_dtl_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer17_max_gmv_th),
    FRC_DBG_FIELD(st_me_rule_para, mer19_fb_add_value),
    FRC_DBG_FIELD(st_me_rule_para, mer19_rgn_glbm_th),
    FRC_DBG_FIELD(st_me_rule_para, mer19_small_rgn_gm_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer19_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer19_fb_en),
    FRC_DBG_FIELD(st_me_rule_para, mer20_rgn_glbm_th),
    FRC_DBG_FIELD(st_me_rule_para, mer20_small_rgn_gm_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer20_rgn_fb_th),
    FRC_DBG_FIELD(st_me_rule_para, mer20_rgn_fb_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer20_fb_max_th),
    FRC_DBG_FIELD(st_me_rule_para, mer21_gmv_th),
    FRC_DBG_FIELD(st_me_rule_para, mer21_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer21_glb_tc_th),
    FRC_DBG_FIELD(st_me_rule_para, mer21_glb_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer21_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer22_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer23_glb_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer23_h_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer23_v_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer23_gmv_th),
    FRC_DBG_FIELD(st_me_rule_para, mer23_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer23_tc_th),
    FRC_DBG_FIELD(st_me_rule_para, mer23_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer23_cnt_in_th),
    FRC_DBG_FIELD(st_me_rule_para, mer24_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer24_bad_sad_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer24_glb_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer24_bb_apl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer24_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer25_sc_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_tc_l_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_tc_h_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_gmv_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_sfilm_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_tc_l_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_tc_h_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_smv_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_rgn_sfilm_cnt_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_glb_dtl_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_gmv_ratio_th),
    FRC_DBG_FIELD(st_me_rule_para, mer25_hold_cnt_max),
    FRC_DBG_FIELD(st_me_rule_para, mer27_apl_diff_th),
    FRC_DBG_FIELD(st_me_rule_para, mer27_gmv_th),
    FRC_DBG_FIELD(st_me_rule_para, mer27_hold_max),
};

}  // namespace

// The row count is taken from the array, so adding or removing a row needs no second edit here.
// The rows carry no default values, unlike those of the scene change table, so a new field needs
// both a row above and an assignment in me_rule_para_default. In C++ a namespace-scope const is
// private to its file unless an earlier declaration makes it extern, so other files can link to
// this table only while such a declaration is included.
const frc_dbg_table frc_dbg_table_me_rule = {"st_me_rule_para", me_rule_fields, FRC_DBG_COUNT(me_rule_fields)};

extern "C" {

// Filled at load and at re-initialisation; a changed value acts from the next ME frame.
void me_rule_para_default(struct frc_me_rule_para* p) {
  // A null record is ignored without any report. Otherwise each field is assigned on its own and
  // nothing is cleared first, so a member without a line here keeps whatever it held. The values
  // are constants that do not depend on each other, so their order is free;
  // mer1_high_flash_count_max, for one, comes before the two mer1_rand_add values here and after
  // them in the table. A repeated call overwrites anything tuned since the last one.
  if (p == nullptr) return;
  // Of the 33 numbered enables, 17 start at 1 and 16 at 0. No threshold below is conditional on an
  // enable: the mer6 values are loaded although rule6_en starts at 0, so switching an enable at
  // run time never exposes an unset tunable.
  p->rule1_en = 1;
  p->rule2_en = 1;
  p->rule3_en = 0;
  p->rule4_en = 1;
  p->rule5_en = 1;
  p->rule6_en = 0;
  p->rule7_en = 0;
  p->rule8_en = 0;
  p->rule9_en = 1;
  p->rule10_en = 1;
  p->rule11_en = 1;
  p->rule12_en = 0;
  p->rule13_en = 1;
  p->rule14_en = 1;
  p->rule15_en = 0;
  p->rule16_en = 0;
  p->rule17_en = 1;
  p->rule18_en = 0;
  p->rule19_en = 1;
  p->rule20_en = 0;
  p->rule21_en = 0;
  p->rule22_en = 0;
  p->rule23_en = 0;
  p->rule24_en = 0;
  p->rule25_en = 0;
  p->rule26_en = 0;
  p->rule27_en = 1;
  p->rule28_en = 0;
  p->rule29_en = 1;
  p->rule30_en = 1;
  p->rule31_en = 1;
  p->rule32_en = 1;
  p->rule33_en = 1;
  p->fb_en = 1;
  p->region_fb_en = 1;
  p->aifb_en = 0;
  p->mc_fb_phase_fb_en = 0;
  // phase_fb_calc does not read this field or any other in this record. It takes its tuning from
  // g_stFbCtrl_Para, so a 0 here does not by itself stop that function from moving its level.
  p->new_phase_fb_en = 0;
  p->phase_fb_sel_mode = 0;
  // The high detail threshold is 168 times the low one (22020096 against 131072). Both exceed 16
  // bits, so any variable they are copied into or compared through needs 32.
  p->mer1_dtl_h_th = 22020096;
  p->mer1_dtl_l_th = 131072;
  // The zero is written out because the record is not cleared first; without this line a
  // re-initialisation would keep an earlier tuned value. The same holds for mer12_fb_frm_num and
  // mer19_fb_add_value.
  p->mer1_apl_th = 0;
  p->mer1_flash_th = 170;
  p->mer1_flash_diff_th = 40;
  p->mer1_film_moving_th = 1000000;
  // The three count values start nested, 10 below 20 below 30. A counter capped at the maximum
  // could not pass a threshold set above it, so move them together. Note that th1 is the larger of
  // the two thresholds.
  p->mer1_count_max = 30;
  p->mer1_count_th1 = 20;
  p->mer1_count_th2 = 10;
  p->mer1_high_flash_count_max = 15;
  p->mer1_rand_add_value1 = 3;
  p->mer1_rand_add_value2 = 8;
  p->mer2_glb_motion_small_th = 3000;
  p->mer2_glb_motion_rgn_small_th = 1536;
  p->mer2_small_rgn_cnt_th = 9;
  p->mer2_small_rgn_cnt_update_th = 12;
  p->mer2_static_scene_count_max1 = 3;
  p->mer2_static_scene_count_max2 = 3;
  p->mer2_gmv_ratio_th = 70;
  // This value also acts outside the rules. scene_change_flag accepts the hardware's buffer-clear
  // request only when all_film_norm_4k is at least this large, and it does so without looking at
  // rule4_en. With 500, a motion of 499 leaves clvbuf_flag at 0 and 500 sets it, which by default
  // also raises schg_out_flag. Lowering it lets requests through on stiller pictures; at 0 a
  // request would pass with no motion at all.
  p->mer4_glb_motion_eq0_th = 500;
  p->mer4_gmv_eq0_hold_cnt_max = 2;
  p->mer4_clv_hold_cnt = 5;
  p->mer4_ac_hold_cnt_max = 6;
  // The mer5 values do not tune the cut detection itself. scene_change_detect and
  // scene_change_flag work from g_stscnchgdet_para and from their own hold constants of 9 and 4
  // frames, so changing these leaves schg_out_flag as it is.
  p->mer5_scn_chg_highf_hold_max = 5;
  p->mer5_scn_chg_lowf_hold_max = 5;
  p->mer5_scn_chg_clr_cnt_max = 4;
  p->mer5_scn_chg_fb_cnt_max = 2;
  p->mer5_scn_chg_rule_new = 1;
  // Each gmv_ratio threshold is a separate field, and the defaults run from 20 for mer19 to 96
  // here. Equal defaults, such as the 90 of mer7 and mer10 or the 3840 of the mer6 and mer10
  // tconsis values, are not linked: changing one leaves the other alone.
  p->mer6_gmv_ratio_th = 96;
  p->mer6_glb_tconsis_th = 3840;
  p->mer7_gmv_ratio_th = 90;
  p->mer7_fallback_gmvx_th = 120;
  p->mer7_fallback_gmvy_th = 38;
  p->mer8_scn_chg_judder_count_max = 2;
  p->mer10_gmv_ratio_th = 90;
  p->mer10_dtl_blk_ratio_th = 70;
  p->mer10_glb_tconsis_th = 3840;
  // The two th1 values are the largest defaults in the record. They fit a signed 32-bit integer,
  // but with little headroom: four times 469762048 is 1879048192, still in range, while five times
  // is 2348810240 and overflows. Scale them in 64 bits.
  p->mer11_h_dtl_th1 = 469762048;
  p->mer11_v_dtl_th1 = 469762048;
  // The second pair differs by direction, unlike the first. The horizontal th1 is about 8.5 times
  // its th2, the vertical one exactly 28 times, so one common scale factor cannot turn th1 into
  // th2.
  p->mer11_h_dtl_th2 = 55574528;
  p->mer11_v_dtl_th2 = 16777216;
  p->mer11_hist_ratio12_th = 8;
  p->mer12_apl_diff_th = 35;
  p->mer12_tc_th = 20000;
  p->mer12_up_frm_num = 5;
  p->mer12_dn_frm_num = 1;
  p->mer12_frm_max = 20;
  p->mer12_fb_frm_num = 0;
  p->mer13_apl_diff_th = 2;
  p->mer13_apl_stable_cnt_th = 10;
  p->mer13_dtl_th = 851968;
  p->mer13_acdc_dtl_th = 16;
  p->mer13_acdc_dtl_th1 = 5;
  p->mer13_hist_ratio1_th = 70;
  p->mer14_apl_diff_th = 20;
  p->mer14_smvdiff_ofst_hold_max = 50;
  // The only negative default, so the member and whatever it is compared with must be signed. Read
  // as an unsigned 32-bit value, -256 becomes 4294967040 and the comparison turns round.
  p->mer14_acdc_smvdiff_ofst_th = -256;
  p->mer15_rgn_glbm_th = 4000;
  p->mer15_hist_ratio1_th = 80;
  p->mer15_hist_ratio12_th = 85;
  // Here too th1 is the larger of the pair. Both values fit an unsigned 16-bit variable, but 40000
  // in a signed one would read as -25536.
  p->mer15_tc_th1 = 40000;
  p->mer15_tc_th2 = 30000;
  p->mer15_small_rgn_th = 6;
  p->mer15_fallback_cnt_max = 20;
  // Sixteen times mer4_glb_motion_eq0_th in spite of the similar name. The buffer-clear check in
  // scene_change_flag uses the mer4 value, so tuning this one does not affect it.
  p->mer16_gmv_eq0_th = 8000;
  p->mer16_menu_hold_cnt_max = 3;
  p->mer17_rgn_glbm_th = 800;
  p->mer17_rgn_glbm_cnt_th = 3;
  p->mer17_rgn_dtl_cnt_th = 10;
  p->mer17_max_gmv_th = 30;
  p->mer19_fb_add_value = 0;
  p->mer19_rgn_glbm_th = 300;
  p->mer19_small_rgn_gm_cnt_th = 3;
  p->mer19_gmv_ratio_th = 20;
  p->mer19_fb_en = 1;
  // The rgn_glbm thresholds are set per rule and spread widely: 300 for mer19, 800 for mer17, 4000
  // for mer15 and 10000 here. A value tuned for one is no guide to another.
  p->mer20_rgn_glbm_th = 10000;
  p->mer20_small_rgn_gm_cnt_th = 4;
  p->mer20_rgn_fb_th = 1;
  p->mer20_rgn_fb_cnt_th = 1;
  p->mer20_fb_max_th = 5;
  p->mer21_gmv_th = 4;
  p->mer21_gmv_ratio_th = 60;
  p->mer21_glb_tc_th = 60000;
  p->mer21_glb_dtl_th = 1100000;
  p->mer21_hold_cnt_max = 5;
  p->mer22_hold_cnt_max = 5;
  p->mer23_glb_dtl_th = 1800000;
  p->mer23_h_dtl_th = 200000000;
  p->mer23_v_dtl_th = 37000000;
  p->mer23_gmv_th = 25;
  p->mer23_gmv_ratio_th = 45;
  p->mer23_tc_th = 4000;
  p->mer23_hold_cnt_max = 30;
  p->mer23_cnt_in_th = 6;
  p->mer24_gmv_ratio_th = 30;
  p->mer24_bad_sad_cnt_th = 300;
  p->mer24_bb_apl_th = 100;
  p->mer24_glb_dtl_th = 500000;
  p->mer24_hold_cnt_max = 3;
  p->mer25_sc_hold_cnt_max = 12;
  p->mer25_rgn_tc_l_th = 3000;
  p->mer25_rgn_tc_h_th = 10000;
  p->mer25_rgn_gmv_th = 20;
  // One more than an unsigned 16-bit variable can hold; narrowed to that width it would become 0
  // and the threshold would vanish.
  p->mer25_rgn_sfilm_th = 65536;
  p->mer25_rgn_tc_l_cnt_th = 7;
  p->mer25_rgn_tc_h_cnt_th = 3;
  p->mer25_rgn_smv_cnt_th = 11;
  p->mer25_rgn_sfilm_cnt_th = 4;
  p->mer25_glb_dtl_th = 1300000;
  p->mer25_gmv_ratio_th = 60;
  p->mer25_hold_cnt_max = 15;
  p->mer27_apl_diff_th = 18;
  p->mer27_gmv_th = 10;
  p->mer27_hold_max = 20;
}

void me_rule_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  (void)ctx;
  (void)rec;
}

}  // extern "C"
