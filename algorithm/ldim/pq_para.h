// The tuning of the backlight algorithm: the parameter set the algorithm reads and the
// hardware registers mirror, the extra algorithm settings, and the parameter blobs the host
// delivers per picture level.
#pragma once
#include <cstdint>

#include <cvx_media/ldim.h>

// One more than the highest index, PQ_LDC_GLB_APL_DIFF_TH. A new entry at the end needs this
// raised too.
#define LDC_PQ_NUM 1238
// One more than EX_PR_COL_CNT, the last extra entry.
#define LDC_EXTRA_NUM 116
// Sixteen intervals need 17 points. The curves are laid out back to back in the set, so changing
// this would shift the indices that follow.
#define LDC_CURVE_PTS 17
#define LDC_GAIN_LUT_NUM 1024
#define LDC_MIN_GAIN_LUT_NUM 64
#define LDC_DITHER_LUT_NUM 512
// Old blob format: one record per level, the first 1162 entries of the set.
#define LDC_OLD_PQ_WORDS 1162
// 4648 bytes, the smallest slot the parser accepts for an old-format level.
#define LDC_OLD_PQ_BYTES (LDC_OLD_PQ_WORDS * 4)
// New blob format: level records, one common record, then the trailer.
#define LDC_LEVEL_PQ_WORDS 137
// 548 bytes, which is also the fixed distance between levels in a new-format blob.
#define LDC_LEVEL_PQ_BYTES (LDC_LEVEL_PQ_WORDS * 4)
// One word for fw_sel, six scalars, the buffer difference and 1024 gain entries: 1 + 6 + 1 + 1024.
#define LDC_COMMON_PQ_WORDS 1032
#define LDC_COMMON_PQ_BYTES (LDC_COMMON_PQ_WORDS * 4)
// Compared with the low byte of the blob header. Lower versions, including a zero header, are read
// as the old format.
#define LDC_NEW_FORMAT_MIN_VER 16

// Named entries of fw_all_pq.
enum ldc_pq_index {
  // Entries 0..2 are also copied to the panel and the conf when an old-format record is applied.
  // The default tables do not set them.
  PQ_FUNC_EN = 0,
  PQ_REMAP_EN = 1,
  PQ_FW_SEL = 2,
  // The numbers below 1162 are word positions in the old blob format, since such a record is
  // copied over the set unchanged. Renumbering them would misread those blobs.
  PQ_LDC_HIST_MODE = 3,
  PQ_LDC_HIST_BLEND_MODE = 4,
  PQ_LDC_HIST_BLEND_ALPHA = 5,
  PQ_LDC_HIST_ADAP_BLEND_MAX_GAIN = 6,
  PQ_LDC_HIST_ADAP_BLEND_DIFF_TH1 = 7,
  PQ_LDC_HIST_ADAP_BLEND_DIFF_TH2 = 8,
  PQ_LDC_HIST_ADAP_BLEND_TH0 = 9,
  PQ_LDC_HIST_ADAP_BLEND_THN = 10,
  PQ_LDC_HIST_ADAP_BLEND_GAIN_0 = 11,
  PQ_LDC_HIST_ADAP_BLEND_GAIN_1 = 12,
  PQ_LDC_INIT_BL_MIN = 13,
  PQ_LDC_INIT_BL_MAX = 14,
  PQ_LDC_SF_MODE = 15,
  PQ_LDC_SF_GAIN_UP = 16,
  PQ_LDC_SF_GAIN_DN = 17,
  PQ_LDC_SF_TSF_3X3 = 18,
  PQ_LDC_SF_TSF_5X5 = 19,
  PQ_LDC_BS_BL_MODE = 20,
  PQ_LDC_BS_GLB_APL_GAIN = 21,
  PQ_LDC_BS_DARK_SCENE_BL_TH = 22,
  PQ_LDC_BS_GAIN = 23,
  PQ_LDC_BS_LIMIT_GAIN = 24,
  PQ_LDC_BS_LOC_APL_GAIN = 25,
  PQ_LDC_BS_LOC_MAX_MIN_GAIN = 26,
  PQ_LDC_BS_LOC_DARK_SCENE_BL_TH = 27,
  PQ_LDC_TF_EN = 28,
  PQ_LDC_TF_LOW_ALPHA = 29,
  PQ_LDC_TF_HIGH_ALPHA = 30,
  PQ_LDC_TF_LOW_ALPHA_SC = 31,
  PQ_LDC_TF_HIGH_ALPHA_SC = 32,
  PQ_LDC_DIMMING_CURVE_EN = 33,
  PQ_LDC_SC_HIST_DIFF_TH = 34,
  // Has two defaults: 10 after a parameter reset and 384 after loading.
  PQ_LDC_SC_APL_DIFF_TH = 35,
  PQ_BL_REMAP_CURVE = 36,       // 17 points
  PQ_POST_BL_REMAP_CURVE = 53,  // 17 points
  PQ_LDC_BL_BUF_DIFF = 70,
  PQ_LDC_GLB_GAIN = 71,
  PQ_LDC_DTH_EN = 72,
  PQ_LDC_DTH_BW = 73,
  PQ_GAIN_LUT = 74,             // 1024 entries
  PQ_MIN_GAIN_LUT = 1098,       // 64 entries, old format
  // First entry past the old record. From here on an old-format blob changes nothing.
  PQ_LDC_HIST_ALPHA1_BLEND_TH0 = 1162,
  PQ_LDC_HIST_ALPHA1_BLEND_THN = 1163,
  PQ_LDC_HIST_ALPHA1_GAIN_0 = 1164,
  PQ_LDC_HIST_ALPHA1_GAIN_1 = 1165,
  PQ_LDC_HIST_ALPHA2_BLEND_TH0 = 1166,
  PQ_LDC_HIST_ALPHA2_BLEND_THN = 1167,
  PQ_LDC_HIST_ALPHA2_GAIN_0 = 1168,
  PQ_LDC_HIST_ALPHA2_GAIN_1 = 1169,
  PQ_LDC_HIST_MODE5_ADAP_BLEND_TH0 = 1170,
  PQ_LDC_HIST_MODE5_ADAP_BLEND_THN = 1171,
  PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_0 = 1172,
  PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_1 = 1173,
  PQ_LDC_HIST_BLEND_ALPHA0_MODE = 1174,
  // Ends the run of 14 entries that starts at 1162 and is filled by words 10..23 of a new-format
  // level record.
  PQ_LDC_INIT_BL_LIMIT_MODE = 1175,
  PQ_LDC_GLB_APL_MODE = 1176,
  PQ_LDC_GLB_APL = 1177,
  PQ_LDC_POST_DIMMING_CURVE_EN = 1178,
  PQ_LDC_GLB_DIMMING_BL_CURVE_EN = 1179,
  PQ_GLB_APL_GAIN_CURVE = 1180,  // 17 points
  PQ_INIT_BL_MIN_CURVE = 1197,   // 17 points
  PQ_INIT_BL_MAX_CURVE = 1214,   // 17 points
  PQ_LDC_SF2_WIN_MODE = 1231,
  // This entry and the five after it come from the common record, not from the level records, and
  // must stay consecutive.
  PQ_LDC_POWER_BOOST_EN = 1232,
  PQ_LDC_HIST_STAT_MODE = 1233,
  PQ_LDC_HIST_BIG_CHANGE_CNT_TH = 1234,
  PQ_LDC_HIST_BIG_CHANGE_TH = 1235,
  PQ_LDC_HIST_DIFF_SUM_TH = 1236,
  PQ_LDC_GLB_APL_DIFF_TH = 1237,
};

// Named entries of extra_para.
enum ldc_extra_index {
  EX_BB_MODE = 0,
  EX_BB_HIST_AVG_TH = 1,
  EX_BB_HIST_MAX95_TH = 2,
  EX_BB_SUM_TH = 3,
  EX_DUTY_DELAY = 4,
  EX_INIT_BL_AVG_CURVE_EN = 5,
  EX_INIT_BL_AVG_CURVE = 6,  // 17 points
  // Both ends belong to the range; ldc_fw_init_all_para clears them inclusively.
  EX_UNUSED_FIRST = 23,      // 23..35 unused, 0
  EX_UNUSED_LAST = 35,
  EX_LDC_HIST_MM_BLEND_EN = 36,
  EX_LDC_HIST_MM_DIFF_TH = 37,
  EX_LDC_HIST_MM_ALPHA_LUT = 38,  // 8 entries
  EX_SF2_WIN_Y = 46,
  EX_SF2_WIN_X = 47,
  EX_BOOST_WIN_Y = 48,
  EX_BOOST_WIN_X = 49,
  EX_TF_ALPHA_EN = 50,
  EX_SC_APL_LOW = 51,
  EX_SC_APL_HIGH = 52,
  EX_LDC_INSERT_BLACK_CNT_MAX = 53,
  EX_DY_TF_BL_TH = 54,
  EX_DY_TF_AK1 = 55,
  EX_DY_TF_AK2 = 56,
  EX_SEG_BL_DIFF_BIG_TH = 57,
  EX_SEG_BL_DIFF_BIGGER_TH = 58,
  EX_SEG_BL_DIFF_BIG_CNT_TH1 = 59,
  EX_SEG_BL_DIFF_SUM_TH1 = 60,
  EX_TF_ADD_HIGH_ALPHA1 = 61,
  EX_TF_ADD_LOW_ALPHA1 = 62,
  EX_SEG_BL_DIFF_BIG_CNT_TH2 = 63,
  EX_SEG_BL_DIFF_SUM_TH2 = 64,
  EX_TF_ADD_HIGH_ALPHA2 = 65,
  EX_TF_ADD_LOW_ALPHA2 = 66,
  EX_SEG_BL_DIFF_BIG_CNT_TH3 = 67,
  EX_SEG_BL_DIFF_SUM_TH3 = 68,
  EX_TF_ADD_HIGH_ALPHA3 = 69,
  EX_TF_ADD_LOW_ALPHA3 = 70,
  EX_STATIC_CHANGE_RULE_EN = 71,
  EX_STATIC_HOLD_CNT_MAX = 72,
  EX_STATIC_HOLD_CNT_TH = 73,
  EX_STATIC_CHANGE_HOLD_CNT_MAX = 74,
  EX_SMALL_APL_DIFF_TH = 75,
  EX_SMALL_AVG_DIFF_TH = 76,
  EX_BIG_AVG_DIFF_TH = 77,
  EX_BIGGER_AVG_DIFF_TH = 78,
  EX_SMALL_HIST_DIFF_SUM_TH = 79,
  EX_BIG_HIST_DIFF_SUM_TH = 80,
  EX_LEVEL_SWITCH_HOLD_EN = 81,
  // Start value for level_switch_hold_cnt each time a changed level record is applied.
  EX_LEVEL_SWITCH_HOLD_CNT_MAX = 82,
  EX_LDC_TF_ALPHA_LV_SWITCH = 83,
  EX_BL_MUTE_EN = 84,
  EX_BL_MUTE = 85,
  EX_BL_MUTE_ALPHA = 86,
  EX_LDC_TF_FORCE_EN = 87,
  EX_LDC_TF_HIGH_ALPHA_FORCE = 88,
  EX_LDC_TF_LOW_ALPHA_FORCE = 89,
  EX_FORCE_LDC_TF_SC_FLAG = 90,
  EX_GLB_DIMMING_BL_EN = 91,
  EX_GLB_APL_GAIN_CURVE = 92,  // 17 points
  EX_DBG_VAL = 109,
  EX_DBG_FORCE_CMP_EN = 110,
  EX_DBG_FORCE_CMP_VAL = 111,
  // The four window entries default to position 0 and the full segment grid.
  EX_PR_ROW_POS = 112,
  EX_PR_ROW_CNT = 113,
  EX_PR_COL_POS = 114,
  EX_PR_COL_CNT = 115,
};

// Module state record.
struct ldc_fw_sta {
  uint8_t ldc_en_step;
  uint8_t ldc_en;
  uint8_t check_mif_cnt;
  uint8_t func_en;
  uint8_t remap_en;
  // 255 until a level has been selected.
  uint8_t pq_level;
  uint8_t pq_num;
  // Distance in bytes from one level record to the next, so level n starts at n * pq_size.
  uint32_t pq_size;
  // While 0, the next scheduler step tries to parse the conf's blob.
  uint8_t pq_parsed;
  // Decides between the old and the new format wherever a record is read.
  uint8_t pq_ver;
  // Points into the host's blob and is null until a level is selected.
  const uint8_t* cur_pq;     // level record last selected
  const uint8_t* common_pq;  // common record of a new-format blob
  uint8_t resume_step;
  uint8_t profile_loaded;
  uint32_t profile_k;
  uint32_t profile_bits;
  uint8_t demo_en;
  uint8_t cursor_en;
  uint16_t cursor_x;
  uint16_t cursor_y;
  // Three gains per cell, for rgb_row * rgb_col cells. The pointer leads into the blob, so it
  // lives only as long as that memory.
  const uint8_t* rgb_gain;  // 16-bit RGB gains of the trailer
  uint16_t rgb_col;
  uint16_t rgb_row;
  // Starts at the table's four header words, dy, dx, imax and ibase; the values come after them.
  const uint8_t* cmptb;     // 16-bit compensation table of the trailer
  uint16_t cmptb_imax;
  uint16_t cmptb_ibase;
  // Count as stored in the blob. The table has cmptb_dx + 1 entries along this axis.
  uint16_t cmptb_dx;
  uint16_t cmptb_dy;
  uint8_t test_mode;
  uint32_t test_val;
  uint32_t test_cnt;
  uint8_t blk_pattern_flag;
  uint32_t blk_frm_cnt;
  uint32_t blk_insert_cnt;
  uint8_t blk_frm_en;
  uint16_t get_hist_freq;
  uint8_t vd_en;
};

// State of the scene classifier.
struct ldc_extra_item {
  int32_t tf_sc_flag;
  int32_t tf_add_high_alpha;
  int32_t tf_add_low_alpha;
  int32_t insert_black_cnt;
  // Reloaded from EX_LEVEL_SWITCH_HOLD_CNT_MAX by ldc_fw_pq_set.
  int32_t level_switch_hold_cnt;
  int32_t static_hold;
  int32_t static_change_hold;
  int32_t static_flag;
  int32_t static_change_flag;
};

// Compensation-table state of the current boost.
struct ldc_fw_cmptb {
  // Set to 1 by the parser when the trailer brings a complete table.
  int32_t en;
  // Starts at a built-in value. The parser stores the trailer's own figure in fw_sta.cmptb_imax,
  // not here.
  int32_t imax;
  int32_t ibase;
  int32_t k_bin;
  int32_t apl_bin;
  int32_t apl;
  int32_t m;
  int32_t n;
  int32_t th;
  int32_t avg;
  int32_t k;
  int32_t ik;
  int32_t ik0;
  int32_t ik_th;
  int32_t ik0_th;
  int32_t apl_idx;
  int32_t k_idx;
  int32_t tf_alpha;
  int32_t final_tb;
  int32_t cur_tb;
  int32_t pre_tb;
};

extern "C" {
extern int32_t fw_all_pq[LDC_PQ_NUM];
extern int32_t extra_para[LDC_EXTRA_NUM];
extern struct ldc_fw_sta fw_sta;
extern struct ldc_extra_item extra_item;
extern struct ldc_fw_cmptb fw_cmptb;
extern int32_t fw_pq[LDC_OLD_PQ_WORDS];
extern int32_t fw_level_pq[LDC_LEVEL_PQ_WORDS];
extern int32_t fw_common_pq[LDC_COMMON_PQ_WORDS];
extern uint32_t ldc_gain_lut_array[LDC_GAIN_LUT_NUM];
extern uint32_t ldc_min_gain_lut[LDC_MIN_GAIN_LUT_NUM];
extern uint8_t ldc_dither_lut[LDC_DITHER_LUT_NUM];

// Load-time images of every table and state record.
void ldc_pq_load_defaults(void);
// Resets part of the set without pushing it to the hardware or raising the update flag.
void ldc_fw_init_pq_para(void);
// Resets the extra settings in every case, but the parameter set only while no blob has been
// parsed.
void ldc_fw_init_all_para(void);
// 0 when parsed; negative when the blob is refused (nothing changed).
int ldc_fw_pq_level_parse(struct ldc_fw_record* fw);
// Scheduler step: select the conf's level_idx.
void ldc_fw_pq_level_handle(struct ldc_fw_record* fw);
// Accepts null and then does nothing. Otherwise the record must be complete for the format of the
// parsed blob.
void ldc_fw_pq_set(const uint8_t* level_record);
void ldc_fw_sync_common_pq_para(struct ldc_fw_record* fw);
void ldim_lut_update(struct ldc_fw_record* fw);
void ldc_fw_all_pq_update(struct ldc_fw_record* fw);
}

// Expands to an array element, so it can be assigned to or have its address taken. The index is
// not range-checked.
#define PQ(idx) (fw_all_pq[(idx)])
#define EX(idx) (extra_para[(idx)])
