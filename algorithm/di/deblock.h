// Deblocking block-size and boundary detection records: tunables and the detector's work
// state, one per instance.
#pragma once
#include <cstdint>

#include "nr_core.h"

// Settings and running state share one record: the fw_ fields are tunables, and those from
// dblk_gain on change with detection. Zeroing the record therefore also discards the detector's
// history.
struct deblock_core_param {
  int32_t fw_dblk_bbd_hist_sum_th;
  uint8_t fw_dblk_hist_range;
  int32_t fw_dblk_hist_var_th0;
  uint8_t fw_dblk_hist_var_thn;
  uint8_t fw_dblk_hist_avg_gain0;
  uint8_t fw_dblk_hist_avg_gain1;
  int32_t fw_dblk_hist_sum_min_thd;
  int32_t fw_dblk_hist_cnt_min_thd;
  int32_t fw_dblk_hist_cnt_max_thd;
  int32_t fw_dblk_local_grad_rate_sum_gain;
  int32_t fw_dblk_local_grad_rate_cnt_gain;
  uint8_t fw_dblk_hist_cnt_gain;
  uint8_t fw_dblk_blk_size_h_min_thd;
  uint8_t fw_dblk_blk_size_h_max_thd;
  uint8_t fw_dblk_blk_size_v_min_thd;
  uint8_t fw_dblk_blk_size_v_max_thd;
  uint16_t fw_dblk_blk_size_cnt_ratio;
  uint8_t fw_dblk_blk_bnd_range_h;
  // Both steps are signed, unlike the 8-bit fields around them, so a step may be negative.
  int8_t fw_dblk_blk_size_iir_step0;
  int8_t fw_dblk_blk_size_iir_step1;
  uint8_t fw_dblk_blk_size_iir_frm_th;
  uint8_t fw_dblk_blk_size_iir_frm_max;
  uint8_t fw_dblk_bnd_dist_ctrl_en;
  uint8_t fw_dblk_bnd_hist_ctrl_en;
  int32_t fw_dblk_dbg_wind[4];
  int32_t fw_dblk_dbg_ro_load_wind[4];
  uint8_t dblk_gain;
  uint8_t blk_size_h;
  uint8_t blk_iir_h;
  uint8_t blk_size_v;
  uint8_t blk_iir_v;
  // This array and the next two have the same length, so one index below DBLK_H_SAMPLES is valid
  // in all three.
  uint32_t lmax_cnt[DBLK_H_SAMPLES];
  uint16_t dist_hist[DBLK_H_SAMPLES];
  uint8_t bnd_cand[DBLK_H_SAMPLES];
  uint32_t saved_h_flags[DBLK_H_FLAG_WORDS];
  uint32_t saved_v_flags[DBLK_V_FLAG_WORDS];
  uint8_t saved_h_size;
  uint8_t saved_v_size;
};

extern "C" {
// A nonzero sizes_only leaves the record untouched, as does a null db; otherwise it is cleared
// first and the defaults are loaded afterwards.
void deblock_core_param_init(struct deblock_core_param* db, int sizes_only);
}
