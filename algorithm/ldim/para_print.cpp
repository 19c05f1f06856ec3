// The host's parameter dump: version, grid and chip, then the algorithm parameters block by
// block, one log call per block with the names lined up.
#include "lumora.h"

namespace {

// Passed as the width argument of %-*s, so it is a minimum. A longer name would not be cut but
// would push its value out of the column. The longest name listed below has 28 characters.
constexpr int NAME_COL = 30;

// The value is a signed 32-bit copy taken when the table is built, so wider or unsigned sources
// are cast in the table.
struct print_item {
  const char* name;
  int32_t value;
};

// One log call: "name<pad> = value" per line.
void print_block(const print_item* items, int n, bool hex_last_two = false) {
  // The largest block has 12 items. A line takes at most 30 + 3 + 11 + 1 = 45 characters with a
  // name that fits the column, so 540 bytes are needed at worst.
  char buf[1024];
  // The items must number at least one, because the first scnprintf is what terminates buf.
  int len = 0;
  for (int i = 0; i < n; ++i) {
    // With n = 5 this picks items 3 and 4, so the order of the items in the table decides which of
    // them appear in hex.
    const bool hex = hex_last_two && i >= n - 2;
    // scnprintf returns the characters really stored, not the length it would have liked. So len
    // stays below sizeof buf and the remaining size cannot wrap when a block is too long; the text
    // is just cut.
    len += scnprintf(buf + len, sizeof buf - static_cast<size_t>(len), hex ? "%-*s = 0x%x\n" : "%-*s = %d\n",
                     NAME_COL, items[i].name, items[i].value);
  }
  // The text goes through %s so that a percent sign in it would not be read as a format.
  printk(KERN_INFO "%s", buf);
}

// Prints a whole curve on one line. c must point at the first of LDC_CURVE_PTS consecutive
// entries. The worst case is 32 characters for the name part plus 17 values of 12, which is 236
// and fits the buffer.
void print_curve(const char* name, const int32_t* c) {
  char buf[256];
  int len = scnprintf(buf, sizeof buf, "%-*s =", NAME_COL, name);
  for (int i = 0; i < LDC_CURVE_PTS; ++i) len += scnprintf(buf + len, sizeof buf - static_cast<size_t>(len), " %d", c[i]);
  printk(KERN_INFO "%s", buf);
}

}  // namespace

// Reads the software copy of the parameters through PQ() and changes nothing, so the dump shows
// fw_all_pq and not a read-back of the hardware registers.
extern "C" void ldc_fw_alg_para_print(struct ldc_fw_record* fw) {
  // Only fw and conf are required here. The statistics and the panel may be missing and are tested
  // where they are used.
  if (fw == nullptr || fw->conf == nullptr) return;
  const struct ldc_fw_conf* conf = fw->conf;
  // The record's para_ver is printed next to the LDC_FW_PARA_VER this code was built with, so that
  // a mismatch can be seen. The segment grid is given as columns x rows.
  printk(KERN_INFO "ldim_alg_ver: %s, para_ver: %d:%d, segment: (%d x %d) chip_type:%d level_idx:%d fw_sel:%d",
         fw->ldim_alg_ver, static_cast<int>(fw->para_ver), LDC_FW_PARA_VER, seg_col, seg_row, fw->chip_type,
         conf->level_idx, conf->fw_sel);

  const print_item init_bl[] = {
      {"ldc_hist_mode", PQ(PQ_LDC_HIST_MODE)},
      {"ldc_hist_blend_mode", PQ(PQ_LDC_HIST_BLEND_MODE)},
      {"ldc_hist_blend_alpha", PQ(PQ_LDC_HIST_BLEND_ALPHA)},
      {"ldc_hist_adap_blend_max_gain", PQ(PQ_LDC_HIST_ADAP_BLEND_MAX_GAIN)},
      {"ldc_hist_adap_blend_diff_th1", PQ(PQ_LDC_HIST_ADAP_BLEND_DIFF_TH1)},
      {"ldc_hist_adap_blend_diff_th2", PQ(PQ_LDC_HIST_ADAP_BLEND_DIFF_TH2)},
      {"ldc_hist_adap_blend_th0", PQ(PQ_LDC_HIST_ADAP_BLEND_TH0)},
      {"ldc_hist_adap_blend_thn", PQ(PQ_LDC_HIST_ADAP_BLEND_THN)},
      {"ldc_hist_adap_blend_gain_0", PQ(PQ_LDC_HIST_ADAP_BLEND_GAIN_0)},
      {"ldc_hist_adap_blend_gain_1", PQ(PQ_LDC_HIST_ADAP_BLEND_GAIN_1)},
      {"ldc_init_bl_min", PQ(PQ_LDC_INIT_BL_MIN)},
      {"ldc_init_bl_max", PQ(PQ_LDC_INIT_BL_MAX)},
  };
  print_block(init_bl, ARRAY_SIZE(init_bl));

  const print_item sf[] = {
      {"ldc_sf_mode", PQ(PQ_LDC_SF_MODE)},
      {"ldc_sf_gain_up", PQ(PQ_LDC_SF_GAIN_UP)},
      {"ldc_sf_gain_dn", PQ(PQ_LDC_SF_GAIN_DN)},
      {"ldc_sf_tsf_3x3", PQ(PQ_LDC_SF_TSF_3X3)},
      {"ldc_sf_tsf_5x5", PQ(PQ_LDC_SF_TSF_5X5)},
  };
  print_block(sf, ARRAY_SIZE(sf));

  // This is the measured value from the statistics, not the parameter PQ_LDC_GLB_APL. It prints as
  // 0 when the conf has no statistics.
  const int32_t apl = conf->stats != nullptr ? static_cast<int32_t>(conf->stats->glb_apl) : 0;
  const print_item bs[] = {
      {"ldc_bs_bl_mode", PQ(PQ_LDC_BS_BL_MODE)},
      {"ldc_glb_apl", apl},
      {"ldc_bs_glb_apl_gain", PQ(PQ_LDC_BS_GLB_APL_GAIN)},
      {"ldc_bs_dark_scene_bl_th", PQ(PQ_LDC_BS_DARK_SCENE_BL_TH)},
      {"ldc_bs_gain", PQ(PQ_LDC_BS_GAIN)},
      {"ldc_bs_limit_gain", PQ(PQ_LDC_BS_LIMIT_GAIN)},
      {"ldc_bs_loc_apl_gain", PQ(PQ_LDC_BS_LOC_APL_GAIN)},
      {"ldc_bs_loc_max_min_gain", PQ(PQ_LDC_BS_LOC_MAX_MIN_GAIN)},
      {"ldc_bs_loc_dark_scene_bl_th", PQ(PQ_LDC_BS_LOC_DARK_SCENE_BL_TH)},
  };
  print_block(bs, ARRAY_SIZE(bs));

  // ldc_tf_sc_flag comes from extra_item, so this block mixes one piece of running state with the
  // tuning values.
  const print_item tf[] = {
      {"ldc_tf_en", PQ(PQ_LDC_TF_EN)},
      {"ldc_tf_sc_flag", extra_item.tf_sc_flag},
      {"ldc_tf_low_alpha", PQ(PQ_LDC_TF_LOW_ALPHA)},
      {"ldc_tf_high_alpha", PQ(PQ_LDC_TF_HIGH_ALPHA)},
      {"ldc_tf_low_alpha_sc", PQ(PQ_LDC_TF_LOW_ALPHA_SC)},
      {"ldc_tf_high_alpha_sc", PQ(PQ_LDC_TF_HIGH_ALPHA_SC)},
  };
  print_block(tf, ARRAY_SIZE(tf));

  const print_item out[] = {
      {"ldc_glb_gain", PQ(PQ_LDC_GLB_GAIN)},
      {"ldc_bl_buf_diff", PQ(PQ_LDC_BL_BUF_DIFF)},
      {"ldc_dth_en", PQ(PQ_LDC_DTH_EN)},
      {"ldc_dth_bw", PQ(PQ_LDC_DTH_BW)},
  };
  print_block(out, ARRAY_SIZE(out));

  const print_item sc[] = {
      {"ldc_dimming_curve_en", PQ(PQ_LDC_DIMMING_CURVE_EN)},
      {"ldc_sc_hist_diff_th", PQ(PQ_LDC_SC_HIST_DIFF_TH)},
      {"ldc_sc_apl_diff_th", PQ(PQ_LDC_SC_APL_DIFF_TH)},
  };
  print_block(sc, ARRAY_SIZE(sc));

  // PQ() expands to an array element, so its address can be taken and the helper walks on through
  // the following 16 entries.
  print_curve("bl_remap_curve", &PQ(PQ_BL_REMAP_CURVE));
  print_curve("post_bl_remap_curve", &PQ(PQ_POST_BL_REMAP_CURVE));

  const print_item prt[] = {
      {"fw_print_frequent", frm_print_frequent},
      {"fw_print_lv", static_cast<int32_t>(dbg_lvl)},
  };
  print_block(prt, ARRAY_SIZE(prt));

  // The two enables are read from the panel because a new-format level record writes its remap
  // byte there and not to fw_all_pq[PQ_REMAP_EN].
  const struct ldc_panel_info* panel = conf->panel;
  const print_item status[] = {
      {"func_en", panel != nullptr ? panel->func_en : 0},
      {"remap_en", panel != nullptr ? panel->remap_en : 0},
      {"litgain", static_cast<int32_t>(conf->litgain)},
      {"fw_ctrl", static_cast<int32_t>(fw->fw_ctrl)},
      {"fw_state", static_cast<int32_t>(fw->fw_state)},
  };
  // The flag prints fw_ctrl and fw_state in hex, so these two must stay the last entries of the
  // table.
  print_block(status, ARRAY_SIZE(status), true);
}
