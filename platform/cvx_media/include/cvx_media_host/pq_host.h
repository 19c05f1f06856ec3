// The host side of the picture-quality stand-in: the records the luma-curve, local-contrast,
// frequency-meter and colour-tune modules bind to, and the host-owned variables and buffers
// those records point at, for the simulator and the tests.
#pragma once
#include <cstdint>

#include <cvx_media/pq.h>

namespace cvx_host {

// ---- dynamic luma curve ---------------------------------------------------------------------
// The record tonix_drv_param_get hands out. The module fills every member but the enable
// pointer, which points at the host's enable byte.
tonix_drv_param& tonix_record();
uint8_t& tonix_enable();
// Zeroes the record, points tonix_enable_ptr at the enable byte (set to 1) and makes the
// getter hand the record out again.
void tonix_record_reset();
// While set, tonix_drv_param_get returns null.
void tonix_record_set_missing(bool missing);

// ---- local-contrast curve filter ------------------------------------------------------------
// The host variables lc_drv_param points at.
struct lc_host_vars {
  int32_t curve[LC_CURVE_WORDS];
  int32_t prev_curve[LC_CURVE_WORDS];
  int32_t iir_shift;
  int32_t osd_below_row_st;
  int32_t osd_below_row_ed;
  int32_t osd_above_row_st;
  int32_t osd_above_row_ed;
  int32_t osd_blk_margin;
  int32_t osd_hold_en;
  int32_t osd_hold_sec;
  int32_t scene_th;
  int32_t alpha_normal;
  int32_t alpha_osd;
  int32_t osd_bin_th;
  int32_t dbg_level;
  int32_t dbg_log;
  int32_t dbg_pos_en;
  int32_t dbg_col;
  int32_t dbg_row;
  uint8_t enable;
  int64_t iir_acc[LC_CURVE_WORDS];
  int32_t tune[LC_TUNE_WORDS];
};
lc_drv_param& lc_record();
lc_host_vars& lc_vars();
// Zeroes the variables (then the host's start-up tuning), points every member at them,
// clears both slots and makes the getter hand the record out again.
void lc_record_reset();
void lc_record_set_missing(bool missing);

// ---- frequency meter ------------------------------------------------------------------------
fmeter_drv_param& fmeter_record();
uint32_t* fmeter_counters();  // FMETER_CNT_WORDS words
int32_t& fmeter_dbg_level();
void fmeter_record_reset();
void fmeter_record_set_missing(bool missing);

// ---- colour tune ----------------------------------------------------------------------------
ct_func_table& ct_table();
void ct_table_reset();
void ct_table_set_missing(bool missing);

// Every record above back to start-up state.
void pq_host_reset();

}  // namespace cvx_host
