// The host media driver's picture-quality interfaces for the luma-curve, local-contrast,
// frequency-meter and colour-tune modules: the host records each module binds to at load and
// the getters that hand them out. Every record is a little-endian layout shared with the host;
// the offsets are checked below for 32-bit and 64-bit builds.
#pragma once
#include <cstddef>
#include <cstdint>

#define TONIX_CURVE_POINTS 65
#define TONIX_HIST_BINS 64
#define TONIX_PARAM_WORDS 81
#define TONIX_BLE_WORDS 6
#define LC_CURVE_WORDS 580
#define LC_TUNE_WORDS 7
#define FMETER_CNT_WORDS 32
#define CT_PARAM_WORDS 19

// ---- dynamic luma curve ---------------------------------------------------------------------

// The curves the host loads into the contrast-curve hardware.
struct tonix_alg_output_param {
  uint8_t ve_tonix_tgt[TONIX_CURVE_POINTS];      // 8-bit outputs
  int32_t ve_tonix_tgt_10b[TONIX_CURVE_POINTS];  // 10-bit outputs
};
static_assert(offsetof(tonix_alg_output_param, ve_tonix_tgt_10b) == 68);
static_assert(sizeof(tonix_alg_output_param) == 328);

// What the host hands over every frame.
struct tonix_alg_input_param {
  int32_t pre_0_gamma[TONIX_CURVE_POINTS];  // words 0..63: the 64-bin luma histogram
  int32_t pre_1_gamma[TONIX_CURVE_POINTS];  // not read by the module
  uint32_t ntstcnt;
  uint32_t ve_tonix_luma_sum;               // 0 marks an invalid frame
  int32_t rbase;                            // temporal-filter base
  uint8_t menu_chg_en;                      // restarts the output filter once
};
static_assert(offsetof(tonix_alg_input_param, pre_1_gamma) == 260);
static_assert(offsetof(tonix_alg_input_param, ntstcnt) == 520);
static_assert(offsetof(tonix_alg_input_param, ve_tonix_luma_sum) == 524);
static_assert(offsetof(tonix_alg_input_param, rbase) == 528);
static_assert(offsetof(tonix_alg_input_param, menu_chg_en) == 532);
static_assert(sizeof(tonix_alg_input_param) == 536);

// Tables the host may read and rewrite between frames.
struct tonix_dbg_rw_param {
  int32_t* tonix_scurv_low;            // 65
  int32_t* tonix_scurv_mid1;           // 65
  int32_t* tonix_scurv_mid2;           // 65
  int32_t* tonix_scurv_hgh1;           // 65
  int32_t* tonix_scurv_hgh2;           // 65
  int32_t* gain_var_lut49;             // 49
  int32_t* wext_gain;                  // 48
  int32_t* adp_thrd;                   // 33
  int32_t* reg_blk_boost_12;           // 13
  int32_t* reg_adp_ofset_20;           // 20
  int32_t* reg_mono_protect;           // 6
  int32_t* reg_trend_wht_expand_lut8;  // 9
  int32_t* c_hist_gain;                // 65
  int32_t* s_hist_gain;                // 65
};
static_assert(sizeof(tonix_dbg_rw_param) == 14 * sizeof(void*));

// Values and curves the host may only read.
struct tonix_dbg_ro_param {
  int32_t* ro_luma_avg4;
  int32_t* ro_var_d8;
  int32_t* ro_scurv_gain;
  int32_t* ro_blk_wht_ext0;
  int32_t* ro_blk_wht_ext1;
  int32_t* ro_tonix_brightness;
  int32_t* gmscurve;     // 65
  int32_t* clash_curve;  // 65
  int32_t* clsh_scvbld;  // 65
  int32_t* blkwht_ebld;  // 65
};
static_assert(sizeof(tonix_dbg_ro_param) == 10 * sizeof(void*));

typedef void (*tonix_main_fn)(uint32_t total);
typedef void (*tonix_refresh_fn)(void);

// Host-owned; every member pointer-sized.
struct tonix_drv_param {
  struct tonix_alg_output_param* tonix_output;
  struct tonix_alg_input_param* tonix_input;
  struct tonix_dbg_rw_param* tonix_dbg_rw;
  struct tonix_dbg_ro_param* tonix_dbg_ro;
  int32_t* param_for_tonix;      // TONIX_PARAM_WORDS words
  int32_t* ble_whe_par;          // TONIX_BLE_WORDS words
  unsigned int** tonix_dbg_print;  // the module's pointer to its debug mask
  uint8_t* tonix_enable_ptr;     // the host's enable byte
  tonix_main_fn tonix_main_cb;
  tonix_refresh_fn tonix_refresh_cb;
};

// ---- local-contrast curve filter ------------------------------------------------------------

typedef void (*lc_nodes_patch_fn)(int32_t* node, int32_t* bins, int32_t row, int32_t col);
typedef void (*lc_curve_iir_fn)(uint32_t* hist, int32_t* curves, int32_t rows, int32_t cols, int32_t chip);

// Host-owned. Except where noted each member points to a host variable read at every use.
struct lc_drv_param {
  int32_t* lc_curve_buf;       // LC_CURVE_WORDS words
  int32_t* lc_prev_curve_buf;  // LC_CURVE_WORDS words
  int32_t* lc_iir_shift;
  int32_t* lc_osd_below_row_st;
  int32_t* lc_osd_below_row_ed;
  int32_t* lc_osd_above_row_st;
  int32_t* lc_osd_above_row_ed;
  int32_t* lc_osd_blk_margin;
  int32_t* lc_osd_hold_en;
  int32_t* lc_osd_hold_sec;
  int32_t* lc_scene_th;
  int32_t* lc_alpha_normal;
  int32_t* lc_alpha_osd;
  int32_t* lc_osd_bin_th;
  int32_t* lc_dbg_level;
  int32_t* lc_dbg_log;
  int32_t* lc_dbg_pos_en;
  int32_t* lc_dbg_col;
  int32_t* lc_dbg_row;
  void* rsv_slot19;            // the host's
  uint8_t* lc_enable_ptr;
  int64_t* lc_iir_acc;         // one accumulator per curve word
  int32_t* lc_tune;            // LC_TUNE_WORDS words
  lc_nodes_patch_fn lc_nodes_patch_cb;
  lc_curve_iir_fn lc_curve_iir_cb;
};

// ---- frequency meter ------------------------------------------------------------------------

typedef void (*fmeter_score_fn)(uint32_t width, uint32_t height);

struct fmeter_drv_param {
  uint32_t* fmeter_cnt;        // bank 0 in words 0..3, bank 1 in words 16..19
  int32_t* fmeter_dbg_level;
  int32_t fmeter_score0;
  int32_t fmeter_score1;
  uint8_t fmeter_units;
  uint8_t fmeter_tens;
  uint8_t fmeter_hundreds;
  int32_t fmeter_score_div10;
  fmeter_score_fn fmeter_score_cb;
};

// ---- colour tune ----------------------------------------------------------------------------

// Grids hold three signed 32-bit words {R, G, B} per colour, 10-bit values.
typedef void (*ct_tune_fn)(const int32_t* param, const int32_t* in, int32_t* out, int32_t n);

struct ct_func_table {
  void* ct_host;  // the host's
  ct_tune_fn ct_cb;
};

// ---- layout checks --------------------------------------------------------------------------

#define PQ_ASSERT_OFFSET(rec, field, off32, off64) \
  static_assert(offsetof(rec, field) == (sizeof(void*) == 4 ? (off32) : (off64)), #rec "." #field)

PQ_ASSERT_OFFSET(tonix_drv_param, tonix_output, 0x00, 0x00);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_input, 0x04, 0x08);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_dbg_rw, 0x08, 0x10);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_dbg_ro, 0x0c, 0x18);
PQ_ASSERT_OFFSET(tonix_drv_param, param_for_tonix, 0x10, 0x20);
PQ_ASSERT_OFFSET(tonix_drv_param, ble_whe_par, 0x14, 0x28);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_dbg_print, 0x18, 0x30);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_enable_ptr, 0x1c, 0x38);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_main_cb, 0x20, 0x40);
PQ_ASSERT_OFFSET(tonix_drv_param, tonix_refresh_cb, 0x24, 0x48);
static_assert(sizeof(tonix_drv_param) == (sizeof(void*) == 4 ? 0x28 : 0x50));

PQ_ASSERT_OFFSET(lc_drv_param, lc_curve_buf, 0x00, 0x00);
PQ_ASSERT_OFFSET(lc_drv_param, lc_prev_curve_buf, 0x04, 0x08);
PQ_ASSERT_OFFSET(lc_drv_param, lc_iir_shift, 0x08, 0x10);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_below_row_st, 0x0c, 0x18);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_below_row_ed, 0x10, 0x20);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_above_row_st, 0x14, 0x28);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_above_row_ed, 0x18, 0x30);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_blk_margin, 0x1c, 0x38);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_hold_en, 0x20, 0x40);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_hold_sec, 0x24, 0x48);
PQ_ASSERT_OFFSET(lc_drv_param, lc_scene_th, 0x28, 0x50);
PQ_ASSERT_OFFSET(lc_drv_param, lc_alpha_normal, 0x2c, 0x58);
PQ_ASSERT_OFFSET(lc_drv_param, lc_alpha_osd, 0x30, 0x60);
PQ_ASSERT_OFFSET(lc_drv_param, lc_osd_bin_th, 0x34, 0x68);
PQ_ASSERT_OFFSET(lc_drv_param, lc_dbg_level, 0x38, 0x70);
PQ_ASSERT_OFFSET(lc_drv_param, lc_dbg_log, 0x3c, 0x78);
PQ_ASSERT_OFFSET(lc_drv_param, lc_dbg_pos_en, 0x40, 0x80);
PQ_ASSERT_OFFSET(lc_drv_param, lc_dbg_col, 0x44, 0x88);
PQ_ASSERT_OFFSET(lc_drv_param, lc_dbg_row, 0x48, 0x90);
PQ_ASSERT_OFFSET(lc_drv_param, rsv_slot19, 0x4c, 0x98);
PQ_ASSERT_OFFSET(lc_drv_param, lc_enable_ptr, 0x50, 0xa0);
PQ_ASSERT_OFFSET(lc_drv_param, lc_iir_acc, 0x54, 0xa8);
PQ_ASSERT_OFFSET(lc_drv_param, lc_tune, 0x58, 0xb0);
PQ_ASSERT_OFFSET(lc_drv_param, lc_nodes_patch_cb, 0x5c, 0xb8);
PQ_ASSERT_OFFSET(lc_drv_param, lc_curve_iir_cb, 0x60, 0xc0);
static_assert(sizeof(lc_drv_param) == (sizeof(void*) == 4 ? 0x64 : 0xc8));

PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_cnt, 0x00, 0x00);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_dbg_level, 0x04, 0x08);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_score0, 0x08, 0x10);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_score1, 0x0c, 0x14);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_units, 0x10, 0x18);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_tens, 0x11, 0x19);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_hundreds, 0x12, 0x1a);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_score_div10, 0x14, 0x1c);
PQ_ASSERT_OFFSET(fmeter_drv_param, fmeter_score_cb, 0x18, 0x20);
static_assert(sizeof(fmeter_drv_param) == (sizeof(void*) == 4 ? 0x1c : 0x28));

PQ_ASSERT_OFFSET(ct_func_table, ct_host, 0, 0);
PQ_ASSERT_OFFSET(ct_func_table, ct_cb, 4, 8);
static_assert(sizeof(ct_func_table) == (sizeof(void*) == 4 ? 8 : 16));

#undef PQ_ASSERT_OFFSET

extern "C" {
// Each returns the same host record on every call, or null when the host has none.
struct tonix_drv_param* tonix_drv_param_get(void);
struct lc_drv_param* lc_drv_param_get(void);
struct fmeter_drv_param* fmeter_drv_param_get(void);
struct ct_func_table* get_ct_func(void);
}
