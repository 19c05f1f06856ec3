// The parameter set of the backlight algorithm and the parameter blobs the host delivers:
// defaults, blob header parsing with every length checked, level selection, the copy of a
// level record into the set, and the push of the whole set to the hardware.
#include "pq_para.h"

#include "lumora.h"

extern "C" {
// The set that PQ() reads. Defaults, level records and the common record all write into it, so the
// last writer of an entry wins.
int32_t fw_all_pq[LDC_PQ_NUM];
int32_t extra_para[LDC_EXTRA_NUM];
struct ldc_fw_sta fw_sta;
struct ldc_extra_item extra_item;
struct ldc_fw_cmptb fw_cmptb;
// Copy of the old-format record applied last. ldc_fw_pq_set compares against it to skip a record
// that has not changed.
int32_t fw_pq[LDC_OLD_PQ_WORDS];
// The same kind of copy for new-format level records, in record order and not in fw_all_pq order.
int32_t fw_level_pq[LDC_LEVEL_PQ_WORDS];
// Word 0 is fw_sel, words 1..6 go to entries 1232..1237, word 7 is ldc_bl_buf_diff, and words
// 8..1031 are the gain table.
int32_t fw_common_pq[LDC_COMMON_PQ_WORDS];
uint32_t ldc_gain_lut_array[LDC_GAIN_LUT_NUM];
// An old-format record fills this table. The new format carries no such words, so the table then
// keeps what it held, which is 64 throughout after loading.
uint32_t ldc_min_gain_lut[LDC_MIN_GAIN_LUT_NUM];
uint8_t ldc_dither_lut[LDC_DITHER_LUT_NUM];
}

namespace {

// A sparse assignment: entries that no table names keep their value when the table is applied.
struct pq_default {
  uint16_t index;
  int32_t value;
};

// Scalar defaults that every parameter reset restores (entries 3..73, 1162..1174).
const pq_default reset_defaults[] = {
    {PQ_LDC_HIST_MODE, 3},
    {PQ_LDC_HIST_BLEND_MODE, 1},
    {PQ_LDC_HIST_BLEND_ALPHA, 96},
    {PQ_LDC_HIST_ADAP_BLEND_MAX_GAIN, 13},
    {PQ_LDC_HIST_ADAP_BLEND_DIFF_TH1, 256},
    {PQ_LDC_HIST_ADAP_BLEND_DIFF_TH2, 640},
    {PQ_LDC_HIST_ADAP_BLEND_TH0, 2},
    {PQ_LDC_HIST_ADAP_BLEND_THN, 4},
    {PQ_LDC_HIST_ADAP_BLEND_GAIN_0, 112},
    {PQ_LDC_HIST_ADAP_BLEND_GAIN_1, 64},
    {PQ_LDC_INIT_BL_MIN, 4095},
    {PQ_LDC_INIT_BL_MAX, 4095},
    {PQ_LDC_SF_MODE, 2},
    {PQ_LDC_SF_GAIN_UP, 32},
    {PQ_LDC_SF_GAIN_DN, 0},
    {PQ_LDC_SF_TSF_3X3, 1536},
    {PQ_LDC_SF_TSF_5X5, 3072},
    {PQ_LDC_BS_BL_MODE, 0},
    {PQ_LDC_BS_GLB_APL_GAIN, 32},
    {PQ_LDC_BS_DARK_SCENE_BL_TH, 512},
    {PQ_LDC_BS_GAIN, 32},
    {PQ_LDC_BS_LIMIT_GAIN, 96},
    {PQ_LDC_BS_LOC_APL_GAIN, 32},
    {PQ_LDC_BS_LOC_MAX_MIN_GAIN, 32},
    {PQ_LDC_BS_LOC_DARK_SCENE_BL_TH, 1536},
    {PQ_LDC_TF_EN, 1},
    {PQ_LDC_TF_LOW_ALPHA, 32},
    {PQ_LDC_TF_HIGH_ALPHA, 32},
    {PQ_LDC_TF_LOW_ALPHA_SC, 64},
    {PQ_LDC_TF_HIGH_ALPHA_SC, 64},
    {PQ_LDC_DIMMING_CURVE_EN, 1},
    {PQ_LDC_SC_HIST_DIFF_TH, 2764800},
    {PQ_LDC_SC_APL_DIFF_TH, 10},
    {PQ_LDC_BL_BUF_DIFF, 0},
    {PQ_LDC_GLB_GAIN, 1024},
    {PQ_LDC_DTH_EN, 1},
    {PQ_LDC_DTH_BW, 1},
    {PQ_LDC_HIST_ALPHA1_BLEND_TH0, 6},
    {PQ_LDC_HIST_ALPHA1_BLEND_THN, 5},
    {PQ_LDC_HIST_ALPHA1_GAIN_0, 64},
    {PQ_LDC_HIST_ALPHA1_GAIN_1, 127},
    {PQ_LDC_HIST_ALPHA2_BLEND_TH0, 26},
    {PQ_LDC_HIST_ALPHA2_BLEND_THN, 5},
    {PQ_LDC_HIST_ALPHA2_GAIN_0, 64},
    {PQ_LDC_HIST_ALPHA2_GAIN_1, 112},
    {PQ_LDC_HIST_MODE5_ADAP_BLEND_TH0, 2},
    {PQ_LDC_HIST_MODE5_ADAP_BLEND_THN, 5},
    {PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_0, 96},
    {PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_1, 127},
    {PQ_LDC_HIST_BLEND_ALPHA0_MODE, 2},
};

// Defaults present only in the load image (entries 1175..1237).
const pq_default image_defaults[] = {
    {PQ_LDC_SC_APL_DIFF_TH, 384},
    {PQ_LDC_INIT_BL_LIMIT_MODE, 1},
    {PQ_LDC_GLB_APL_MODE, 1},
    {PQ_LDC_GLB_APL, 0},
    {PQ_LDC_POST_DIMMING_CURVE_EN, 0},
    {PQ_LDC_GLB_DIMMING_BL_CURVE_EN, 0},
    {PQ_LDC_SF2_WIN_MODE, 0},
    {PQ_LDC_POWER_BOOST_EN, 0},
    {PQ_LDC_HIST_STAT_MODE, 0},
    {PQ_LDC_HIST_BIG_CHANGE_CNT_TH, 63},
    {PQ_LDC_HIST_BIG_CHANGE_TH, -1},
    {PQ_LDC_HIST_DIFF_SUM_TH, -1},
    {PQ_LDC_GLB_APL_DIFF_TH, 1023},
};

// Holds the scalars only. The curves, the alpha table and the print window are computed in
// ldc_fw_init_all_para.
const pq_default extra_defaults[] = {
    {EX_BB_MODE, 3}, {EX_BB_HIST_AVG_TH, 80}, {EX_BB_HIST_MAX95_TH, 80}, {EX_BB_SUM_TH, 32},
    {EX_DUTY_DELAY, 255}, {EX_INIT_BL_AVG_CURVE_EN, 0},
    {EX_LDC_HIST_MM_BLEND_EN, 1}, {EX_LDC_HIST_MM_DIFF_TH, 64},
    {EX_SF2_WIN_Y, 1}, {EX_SF2_WIN_X, 1}, {EX_BOOST_WIN_Y, 1}, {EX_BOOST_WIN_X, 1},
    {EX_TF_ALPHA_EN, 1}, {EX_SC_APL_LOW, 500}, {EX_SC_APL_HIGH, 756}, {EX_LDC_INSERT_BLACK_CNT_MAX, 3},
    {EX_DY_TF_BL_TH, 2000}, {EX_DY_TF_AK1, 1}, {EX_DY_TF_AK2, 2},
    {EX_SEG_BL_DIFF_BIG_TH, 600}, {EX_SEG_BL_DIFF_BIGGER_TH, 1000},
    {EX_SEG_BL_DIFF_BIG_CNT_TH1, 64}, {EX_SEG_BL_DIFF_SUM_TH1, 800}, {EX_TF_ADD_HIGH_ALPHA1, 255},
    {EX_TF_ADD_LOW_ALPHA1, 255},
    {EX_SEG_BL_DIFF_BIG_CNT_TH2, 20}, {EX_SEG_BL_DIFF_SUM_TH2, 800}, {EX_TF_ADD_HIGH_ALPHA2, 80},
    {EX_TF_ADD_LOW_ALPHA2, 255},
    {EX_SEG_BL_DIFF_BIG_CNT_TH3, 52}, {EX_SEG_BL_DIFF_SUM_TH3, 100}, {EX_TF_ADD_HIGH_ALPHA3, 0},
    {EX_TF_ADD_LOW_ALPHA3, 50},
    {EX_STATIC_CHANGE_RULE_EN, 1}, {EX_STATIC_HOLD_CNT_MAX, 90}, {EX_STATIC_HOLD_CNT_TH, 60},
    {EX_STATIC_CHANGE_HOLD_CNT_MAX, 15},
    {EX_SMALL_APL_DIFF_TH, 5}, {EX_SMALL_AVG_DIFF_TH, 30}, {EX_BIG_AVG_DIFF_TH, 100}, {EX_BIGGER_AVG_DIFF_TH, 1000},
    {EX_SMALL_HIST_DIFF_SUM_TH, 40000}, {EX_BIG_HIST_DIFF_SUM_TH, 500000},
    {EX_LEVEL_SWITCH_HOLD_EN, 1}, {EX_LEVEL_SWITCH_HOLD_CNT_MAX, 2}, {EX_LDC_TF_ALPHA_LV_SWITCH, 256},
    {EX_BL_MUTE_EN, 0}, {EX_BL_MUTE, 0}, {EX_BL_MUTE_ALPHA, 16},
    {EX_LDC_TF_FORCE_EN, 0}, {EX_LDC_TF_HIGH_ALPHA_FORCE, 255}, {EX_LDC_TF_LOW_ALPHA_FORCE, 255},
    {EX_FORCE_LDC_TF_SC_FLAG, 1234}, {EX_GLB_DIMMING_BL_EN, 0},
    {EX_DBG_VAL, 0}, {EX_DBG_FORCE_CMP_EN, 0}, {EX_DBG_FORCE_CMP_VAL, 0},
};

// Where each word of a new-format level record lands in fw_all_pq; -1 is the panel's remap
// byte. Runs of consecutive entries.
struct pq_run {
  uint16_t word;   // first record word
  int16_t index;   // first fw_all_pq entry
  // Number of consecutive words, which go to the same number of consecutive entries.
  uint16_t count;
};
// Negative, so it cannot collide with a real entry; this is why the index field of pq_run is
// signed.
constexpr int16_t TO_PANEL_REMAP = -1;
// The runs cover words 0..136 without gap or overlap, which level_image_from_set relies on to fill
// the whole record. Word 37, for example, lies in the run that starts at word 35 and entry 21, so
// it goes to 21 + 2 = 23, PQ_LDC_BS_GAIN.
const pq_run level_map[] = {
    {0, PQ_LDC_HIST_MODE, 10},
    {10, PQ_LDC_HIST_ALPHA1_BLEND_TH0, 14},
    {24, PQ_LDC_INIT_BL_MIN, 1},
    {25, PQ_LDC_INIT_BL_MAX, 1},
    {26, PQ_LDC_SF_MODE, 1},
    {27, PQ_LDC_SF2_WIN_MODE, 1},
    {28, PQ_LDC_SF_GAIN_UP, 5},
    {33, PQ_LDC_GLB_APL_MODE, 1},
    {34, PQ_LDC_GLB_APL, 1},
    {35, PQ_LDC_BS_GLB_APL_GAIN, 13},
    {48, PQ_LDC_POST_DIMMING_CURVE_EN, 1},
    {49, PQ_LDC_GLB_DIMMING_BL_CURVE_EN, 1},
    {50, TO_PANEL_REMAP, 1},
    {51, PQ_LDC_GLB_GAIN, 1},
    {52, PQ_BL_REMAP_CURVE, LDC_CURVE_PTS},
    {69, PQ_POST_BL_REMAP_CURVE, LDC_CURVE_PTS},
    {86, PQ_GLB_APL_GAIN_CURVE, LDC_CURVE_PTS},
    {103, PQ_INIT_BL_MIN_CURVE, LDC_CURVE_PTS},
    {120, PQ_INIT_BL_MAX_CURVE, LDC_CURVE_PTS},
};

// The refused blob, so that it is reported once and not parsed again every vsync.
const uint8_t* refused_blob;
// Pointer, header and length together identify the refused blob. A change in one of them lets the
// next scheduler step try again.
uint32_t refused_header;
uint32_t refused_len;

// Reads a little-endian word byte by byte, so the blob needs no alignment and the host byte order
// does not matter. The bytes 00 04 00 00 give 1024. Each byte is widened to unsigned first,
// because shifting a set top bit into a signed int is best avoided.
int32_t rd32(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Makes no length check: the caller must have made sure that 4 * n bytes are present.
void read_words(int32_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = rd32(src + 4 * i);
}

// A straight line from 0 in steps of 256, so point 15 is 3840. The last point is 4095 instead of
// 4096, the top of a 12-bit range.
void default_curve(int32_t* c) {
  for (int i = 0; i < LDC_CURVE_PTS - 1; ++i) c[i] = 256 * i;
  c[LDC_CURVE_PTS - 1] = 4095;
}

// Spreads a decoded level record over the set. The caller has already turned the blob bytes into
// words.
void apply_level_map(const int32_t* words, struct ldc_panel_info* panel) {
  for (const pq_run& run : level_map) {
    for (int k = 0; k < run.count; ++k) {
      const int32_t w = words[run.word + k];
      if (run.index == TO_PANEL_REMAP) {
        // Without a panel the word is dropped. Otherwise only its low byte is kept.
        if (panel != nullptr) panel->remap_en = static_cast<uint8_t>(w);
      } else {
        fw_all_pq[run.index + k] = w;
      }
    }
  }
}

// Unpacks the common record, which applies to every level. With no conf, fw_sel is skipped and the
// rest is still copied.
void apply_common_map(const int32_t* words, struct ldc_fw_conf* conf) {
  if (conf != nullptr) conf->fw_sel = static_cast<uint8_t>(words[0]);
  // Relies on the six entries from PQ_LDC_POWER_BOOST_EN to PQ_LDC_GLB_APL_DIFF_TH staying
  // consecutive and in record order.
  for (int k = 0; k < 6; ++k) fw_all_pq[PQ_LDC_POWER_BOOST_EN + k] = words[1 + k];
  fw_all_pq[PQ_LDC_BL_BUF_DIFF] = words[7];
  for (int k = 0; k < LDC_GAIN_LUT_NUM; ++k) fw_all_pq[PQ_GAIN_LUT + k] = words[8 + k];
}

// Builds the level record image that holds the current set (the inverse of the level map).
void level_image_from_set(int32_t* words) {
  // The remap word has no counterpart in fw_all_pq, so it is written as 0 and the caller has to
  // fill it in.
  for (const pq_run& run : level_map)
    for (int k = 0; k < run.count; ++k)
      words[run.word + k] = run.index == TO_PANEL_REMAP ? 0 : fw_all_pq[run.index + k];
}

// Compares decoded values with raw record bytes, so an unchanged record is recognised without
// copying it first.
bool same_words(const int32_t* words, const uint8_t* rec, int n) {
  for (int i = 0; i < n; ++i)
    if (words[i] != rd32(rec + 4 * i)) return false;
  return true;
}

// Depends on the version stored by the parser. Code that branches on it must run after
// fw_sta.pq_ver has been set.
bool is_new_format() { return fw_sta.pq_ver >= LDC_NEW_FORMAT_MIN_VER; }

// Reports the size that was needed and remembers the blob, which ldc_fw_pq_level_handle checks
// before parsing.
void refuse(const struct ldc_fw_conf* conf, const char* what, uint64_t need) {
  LDIMERR("pq blob refused: %s needs 0x%llx bytes, pq_len=0x%x", what, static_cast<unsigned long long>(need),
          conf->pq_len);
  refused_blob = conf->pq_blob;
  refused_header = conf->pq_header;
  refused_len = conf->pq_len;
}

// Trailer of a new-format blob: RGB gains and the compensation table. The blob must hold
// every word it announces; a table that is announced (all four header words non-zero) must
// be complete.
struct trailer_info {
  // Both pointers lead into the host's blob; nothing is copied.
  const uint8_t* rgb;
  uint16_t row, col;
  const uint8_t* cmptb;
  uint16_t dy, dx, imax, ibase;
};

// Works on the blob alone and writes only to t, so a failure leaves the module's parameters as
// they were. Offsets and sizes are 64-bit, so adding to them cannot wrap before they are compared
// with the length.
bool parse_trailer(const struct ldc_fw_conf* conf, uint64_t at, trailer_info* t) {
  const uint8_t* blob = conf->pq_blob;
  const uint64_t len = conf->pq_len;
  if (at + 4 > len) {
    refuse(conf, "trailer", at + 4);
    return false;
  }
  // Only the low byte of each 16-bit count is used, so the grid is at most 255 x 255.
  t->row = blob[at] & 0xff;
  t->col = blob[at + 2] & 0xff;
  t->rgb = blob + at + 4;
  // Three 16-bit gains per cell follow the counts. A grid of 4 x 8 takes 2 * 3 * 32 = 192 bytes,
  // which puts the table header 196 bytes after the start of the trailer.
  const uint64_t cmp_at = at + 4 + 2ull * 3 * t->row * t->col;
  // The four header words must be present even when they are zero and announce no table.
  if (cmp_at + 8 > len) {
    refuse(conf, "rgb gain table", cmp_at + 8);
    return false;
  }
  const uint8_t* c = blob + cmp_at;
  t->dy = rd16(c);
  t->dx = rd16(c + 2);
  t->imax = rd16(c + 4);
  t->ibase = rd16(c + 6);
  // Points at the four header words, not at the first table value behind them.
  t->cmptb = c;
  if (t->dy != 0 && t->dx != 0 && t->imax != 0 && t->ibase != 0) {
    // There is one more bin than the stored count on each axis. With dy = dx = 32 this gives 4 +
    // 33 + 33 + 33 * 33 = 1159 words, or 2318 bytes. The 64-bit constants keep the product from
    // overflowing for counts up to 65535.
    const uint64_t k_bin = t->dy + 1ull, apl_bin = t->dx + 1ull;
    const uint64_t words = 4 + k_bin + apl_bin + k_bin * apl_bin;
    if (cmp_at + 2 * words > len) {
      refuse(conf, "compensation table", cmp_at + 2 * words);
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

// Rebuilds the tables and state records from nothing. The order matters: fw_all_pq is cleared,
// then filled, and only then used to derive the level and common record images.
void ldc_pq_load_defaults(void) {
  memset(fw_all_pq, 0, sizeof fw_all_pq);
  ldc_fw_init_pq_para();
  // Must follow the reset, because both tables set PQ_LDC_SC_APL_DIFF_TH: the reset writes 10 and
  // this loop replaces it with 384. A later call of ldc_fw_init_pq_para alone brings back 10.
  for (const pq_default& d : image_defaults) fw_all_pq[d.index] = d.value;
  default_curve(&fw_all_pq[PQ_GLB_APL_GAIN_CURVE]);
  // A lower limit of 0 and an upper limit of 4095 at every point leave the full range open.
  for (int i = 0; i < LDC_CURVE_PTS; ++i) {
    fw_all_pq[PQ_INIT_BL_MIN_CURVE + i] = 0;
    fw_all_pq[PQ_INIT_BL_MAX_CURVE + i] = 4095;
  }
  memset(extra_para, 0, sizeof extra_para);

  memset(&fw_sta, 0, sizeof fw_sta);
  fw_sta.ldc_en = 1;
  fw_sta.check_mif_cnt = 4;
  // No level can have this number, since pq_num is at most 255 and the highest index is one less.
  // It therefore stands for no level chosen yet.
  fw_sta.pq_level = 255;
  fw_sta.pq_num = 4;
  // The preset record size matters to the parser: with a zero header it is what the blob length is
  // divided by to find the number of levels.
  fw_sta.pq_size = LDC_OLD_PQ_BYTES;
  fw_sta.profile_k = 576;
  fw_sta.profile_bits = 24;
  fw_sta.get_hist_freq = 0xffff;

  memset(&extra_item, 0, sizeof extra_item);
  extra_item.level_switch_hold_cnt = 2;

  memset(&fw_cmptb, 0, sizeof fw_cmptb);
  fw_cmptb.imax = 45;
  fw_cmptb.ibase = 22;
  fw_cmptb.k_bin = 32;
  fw_cmptb.apl_bin = 32;
  fw_cmptb.th = 64;
  fw_cmptb.tf_alpha = 32;

  memset(fw_pq, 0, sizeof fw_pq);
  // Taken after the set is complete. The two assignments that follow then change single words of
  // the image, not of fw_all_pq.
  level_image_from_set(fw_level_pq);
  fw_level_pq[0] = 5;   // ldc_hist_mode of the built-in level
  fw_level_pq[50] = 1;  // remap on
  memset(fw_common_pq, 0, sizeof fw_common_pq);
  for (int k = 0; k < 6; ++k) fw_common_pq[1 + k] = fw_all_pq[PQ_LDC_POWER_BOOST_EN + k];
  fw_common_pq[7] = fw_all_pq[PQ_LDC_BL_BUF_DIFF];

  memset(ldc_gain_lut_array, 0, sizeof ldc_gain_lut_array);
  for (uint32_t& v : ldc_min_gain_lut) v = 64;

  // Forgets an earlier refusal. A conf with a null blob, zero header and zero length matches this
  // cleared state, so the level handler returns without trying to parse it.
  refused_blob = nullptr;
  refused_header = 0;
  refused_len = 0;
}

// Restores scalars and the two remap curves only. The gain tables, the enable entries 0..2 and the
// other curves keep their values.
void ldc_fw_init_pq_para(void) {
  for (const pq_default& d : reset_defaults) fw_all_pq[d.index] = d.value;
  default_curve(&fw_all_pq[PQ_BL_REMAP_CURVE]);
  default_curve(&fw_all_pq[PQ_POST_BL_REMAP_CURVE]);
}

void ldc_fw_init_all_para(void) {
  // Once a blob has been parsed the set belongs to the host's levels. Resetting it here would lose
  // them, and ldc_fw_pq_set would not restore them because it skips a record equal to its copy.
  if (!fw_sta.pq_parsed) ldc_fw_init_pq_para();
  for (const pq_default& d : extra_defaults) extra_para[d.index] = d.value;
  for (int i = EX_UNUSED_FIRST; i <= EX_UNUSED_LAST; ++i) extra_para[i] = 0;
  for (int i = 0; i < LDC_CURVE_PTS; ++i) {
    // Falls from 128 at the first point to 0 at the last, while the gain curve on the next line
    // rises from 128 to 256.
    extra_para[EX_INIT_BL_AVG_CURVE + i] = 128 - 8 * i;
    extra_para[EX_GLB_APL_GAIN_CURVE + i] = 128 + 8 * i;
  }
  // Gives 16, 32 and so on up to 128.
  for (int i = 0; i < 8; ++i) extra_para[EX_LDC_HIST_MM_ALPHA_LUT + i] = 16 * (i + 1);
  extra_para[EX_PR_ROW_POS] = 0;
  // The window is set to the whole grid as it stands at this call, so seg_row and seg_col must be
  // known by then.
  extra_para[EX_PR_ROW_CNT] = seg_row;
  extra_para[EX_PR_COL_POS] = 0;
  extra_para[EX_PR_COL_CNT] = seg_col;
  extra_item.level_switch_hold_cnt = 2;
  extra_item.static_hold = 0;
  extra_item.static_change_hold = 0;
  extra_item.insert_black_cnt = 0;
}

// Decodes the header, checks the sizes and records where things lie in the blob. Level records are
// not applied here; that is left to ldc_fw_pq_level_handle.
int ldc_fw_pq_level_parse(struct ldc_fw_record* fw) {
  if (fw == nullptr || fw->conf == nullptr || fw->conf->pq_blob == nullptr) return -EINVAL;
  struct ldc_fw_conf* conf = fw->conf;
  const uint32_t header = conf->pq_header;
  const uint8_t ver = header & 0xff;
  // The second header byte is the number of levels. A header of 0x0410 means version 16 with 4
  // levels.
  const uint8_t num = (header >> 8) & 0xff;

  if (ver >= LDC_NEW_FORMAT_MIN_VER) {
    // Everything is checked before anything is taken from the blob.
    const uint64_t common_at = static_cast<uint64_t>(num) * LDC_LEVEL_PQ_BYTES;
    // The common record follows the last level record. With 4 levels it starts at 4 * 548 = 2192,
    // and the blob must reach at least 2192 + 4128 = 6320 bytes before the trailer is looked at.
    if (common_at + LDC_COMMON_PQ_BYTES > conf->pq_len) {
      refuse(conf, "level and common records", common_at + LDC_COMMON_PQ_BYTES);
      return -EINVAL;
    }
    trailer_info t;
    if (!parse_trailer(conf, common_at + LDC_COMMON_PQ_BYTES, &t)) return -EINVAL;

    // Set before ldim_lut_update is called, which picks its source table by this version.
    fw_sta.pq_ver = ver;
    fw_sta.pq_num = num;
    fw_sta.pq_size = LDC_LEVEL_PQ_BYTES;
    fw_sta.common_pq = conf->pq_blob + common_at;
    // Both calls below read fw_common_pq, so it has to be filled first.
    read_words(fw_common_pq, fw_sta.common_pq, LDC_COMMON_PQ_WORDS);
    ldim_lut_update(fw);
    ldc_fw_sync_common_pq_para(fw);
    // Keeps a pointer into the blob, so the host must leave that memory in place while the gains
    // are in use.
    fw_sta.rgb_gain = t.rgb;
    fw_sta.rgb_row = t.row;
    fw_sta.rgb_col = t.col;
    // The same test as in parse_trailer, so a table is taken over only when its full size was
    // checked there.
    if (t.dy != 0 && t.dx != 0 && t.imax != 0 && t.ibase != 0) {
      fw_sta.cmptb = t.cmptb;
      fw_sta.cmptb_imax = t.imax;
      fw_sta.cmptb_ibase = t.ibase;
      fw_sta.cmptb_dx = t.dx;
      fw_sta.cmptb_dy = t.dy;
      fw_cmptb.en = 1;
    }
    LDIMPR("rgb:row=%d, col=%d, cmptb dx=%d, dy=%d, ibase=%d, imax=%d, en=%d", t.row, t.col, t.dx, t.dy, t.ibase,
           t.imax, fw_cmptb.en);
  } else {
    // Old-format blobs start from the stored count and size, which serve as fallback when the
    // header is zero.
    uint32_t pq_num = fw_sta.pq_num;
    uint32_t pq_size = fw_sta.pq_size;
    if (header != 0) {
      // Returns before the division below, which needs a non-zero count.
      if (num == 0) {
        LDIMERR("ldim_driver.pq_num is wrong!!");
        return -EINVAL;
      }
      pq_num = num;
      // With a header, the count is given and the slot size follows: 18592 bytes for 4 levels give
      // 4648 each. Slots may be larger than a record.
      pq_size = conf->pq_len / num;
    } else if (pq_size != 0) {
      // Without a header it is the other way round: the slot size is known and the count follows.
      pq_num = conf->pq_len / pq_size;
    }
    // Each level record is read whole, so a record slot shorter than one is refused.
    if (pq_size < LDC_OLD_PQ_BYTES) {
      refuse(conf, "old-format level records", static_cast<uint64_t>(pq_num) * LDC_OLD_PQ_BYTES);
      return -EINVAL;
    }
    // level_idx is one byte: levels past 255 cannot be selected.
    if (pq_num > 255) pq_num = 255;
    fw_sta.pq_ver = ver;
    fw_sta.pq_num = static_cast<uint8_t>(pq_num);
    fw_sta.pq_size = pq_size;
  }
  // Reached only when the checks of the chosen format have passed; the early returns leave the
  // flag alone.
  fw_sta.pq_parsed = 1;
  LDIMPR("pq_header=0x%x, pq_len=0x%x, pq_num=%d, pq_size=0x%x, pq_ver=0x%x", header, conf->pq_len, fw_sta.pq_num,
         fw_sta.pq_size, fw_sta.pq_ver);
  return 0;
}

// Parses the blob on first use, then finds the record of the requested level and hands it to
// ldc_fw_pq_set. fw and its conf must not be null.
void ldc_fw_pq_level_handle(struct ldc_fw_record* fw) {
  struct ldc_fw_conf* conf = fw->conf;
  if (!fw_sta.pq_parsed) {
    // The blob was already reported as refused and nothing about it has changed, so another parse
    // would only repeat the message.
    if (conf->pq_blob == refused_blob && conf->pq_header == refused_header && conf->pq_len == refused_len) return;
    if (ldc_fw_pq_level_parse(fw) != 0) return;
  }
  const uint8_t level = conf->level_idx;
  if (level >= fw_sta.pq_num) {
    LDIMPR("level_idx = %d is bigger than max level index(%d)!!, do nothing!", level, fw_sta.pq_num - 1);
    return;
  }
  // The record length can be smaller than the slot size in the old format, so the slot size gives
  // the position and the record length gives the bytes that must be present.
  const uint64_t rec_len = is_new_format() ? LDC_LEVEL_PQ_BYTES : LDC_OLD_PQ_BYTES;
  const uint64_t at = static_cast<uint64_t>(level) * fw_sta.pq_size;
  // The host may have shortened the blob since it was parsed.
  if (at + rec_len > conf->pq_len) {
    LDIMERR("level_idx = %d lies beyond pq_len=0x%x", level, conf->pq_len);
    return;
  }
  LDIMPR("level_idx = %d, pq_size=0x%x", level, fw_sta.pq_size);
  // Kept so that ldc_fw_all_pq_update can apply the same record again later.
  fw_sta.cur_pq = conf->pq_blob + at;
  ldc_fw_pq_set(fw_sta.cur_pq);
  // Notes the selected level even if ldc_fw_pq_set returned early because of a freeze or an
  // unchanged record.
  fw_sta.pq_level = level;
}

// Applies one level record if it differs from the last one. It fetches the firmware record itself,
// and it checks no length, so the caller must vouch for a full record.
void ldc_fw_pq_set(const uint8_t* level_record) {
  struct ldc_fw_record* fw = cvx_ldim_get_fw();
  if (fw == nullptr || fw->conf == nullptr || level_record == nullptr || fw->conf->panel == nullptr) return;
  // Tested before the comparison and the copy. The stored copy therefore stays old during a
  // freeze, and the record still counts as new at the first call after it.
  if (fw->fw_ctrl & LDC_CTRL_PQ_FREEZE) {
    LDIMPR("pq bypass for debug");
    return;
  }
  if (is_new_format()) {
    // Stops here for an unchanged record, so neither the update flag nor the hold counter is
    // touched.
    if (same_words(fw_level_pq, level_record, LDC_LEVEL_PQ_WORDS)) return;
    read_words(fw_level_pq, level_record, LDC_LEVEL_PQ_WORDS);
    apply_level_map(fw_level_pq, fw->conf->panel);
  } else {
    if (same_words(fw_pq, level_record, LDC_OLD_PQ_WORDS)) return;
    read_words(fw_pq, level_record, LDC_OLD_PQ_WORDS);
    // Replaces entries 0..1161 in one go. The entries from 1162 on do not exist in the old format
    // and keep their values.
    memcpy(fw_all_pq, fw_pq, sizeof fw_pq);
    fw->conf->panel->func_en = static_cast<uint8_t>(fw_pq[PQ_FUNC_EN]);
    fw->conf->panel->remap_en = static_cast<uint8_t>(fw_pq[PQ_REMAP_EN]);
    fw->conf->fw_sel = static_cast<uint8_t>(fw_pq[PQ_FW_SEL]);
    // Takes the tables out of fw_pq, so it must come after the record has been read.
    ldim_lut_update(fw);
  }
  // Marks the set as changed; ldc_fw_all_pq_update clears the mark after its push.
  ldc_fw_pq_update = 1;
  // Each applied record restarts the hold count from the extra settings, 2 by default.
  extra_item.level_switch_hold_cnt = extra_para[EX_LEVEL_SWITCH_HOLD_CNT_MAX];
}

void ldc_fw_sync_common_pq_para(struct ldc_fw_record* fw) {
  apply_common_map(fw_common_pq, fw != nullptr ? fw->conf : nullptr);
}

// Copies the tables from the record of the current format. For the new format the minimum gain
// table is left alone.
void ldim_lut_update(struct ldc_fw_record*) {
  if (is_new_format()) {
    for (int i = 0; i < LDC_GAIN_LUT_NUM; ++i) ldc_gain_lut_array[i] = static_cast<uint32_t>(fw_common_pq[8 + i]);
  } else {
    for (int i = 0; i < LDC_GAIN_LUT_NUM; ++i) ldc_gain_lut_array[i] = static_cast<uint32_t>(fw_pq[PQ_GAIN_LUT + i]);
    for (int i = 0; i < LDC_MIN_GAIN_LUT_NUM; ++i)
      ldc_min_gain_lut[i] = static_cast<uint32_t>(fw_pq[PQ_MIN_GAIN_LUT + i]);
  }
}

// Applies the selected record and then pushes everything to the hardware, whether or not the
// record had changed.
void ldc_fw_all_pq_update(struct ldc_fw_record* fw) {
  if (fw == nullptr) return;
  // Comes first so that the push carries the newest values. Before a level has been selected the
  // pointer is null and this call does nothing.
  ldc_fw_pq_set(fw_sta.cur_pq);
  ldc_min_gain_lut_set();
  // The gain table setter is optional and is tested before the call.
  if (ldc_gain_lut_set != nullptr) ldc_gain_lut_set();
  ldim_config_update_zubo(fw);
  ldc_hw_pq_update(fw);
  // Cleared last, because ldc_fw_pq_set above may have raised it for the very values that have
  // just been pushed.
  ldc_fw_pq_update = 0;
  LDIMPR("ldc_fw_all_pq_update done");
}

}  // extern "C"
