// The dynamic luma curve: the tables shared with the host, the frame state carried between
// frames, and the stages of one frame.
#pragma once
#include <cstdint>

#include <cvx_media/pq.h>

// Word indices of param_for_tonix; the names are the tuning tool's.
namespace tw {
enum : int {
  tonix_en = 0,
  tonix_param_chk_en = 1,
  tonix_param_chg = 3,
  smhist_ck = 4,
  mvreflsh = 5,
  pavg_btsft = 6,
  dbg_i2r = 7,
  cuvbld_min = 8,
  cuvbld_max = 9,
  schg_sft = 10,
  bbd_ratio_low = 11,
  bbd_ratio_hig = 12,
  tonix_fixed_rgn = 13,
  blk_cctr = 15,
  brgt_ctrl = 16,
  brgt_range = 17,
  brght_add = 18,
  brght_max = 19,
  dbg_adjavg = 20,
  auto_rng = 21,
  lowrange = 22,
  hghrange = 23,
  sbgnbnd = 27,
  sendbnd = 28,
  clashbgn = 29,
  clashend = 30,
  mtdbld_rate = 35,
  blkext_rate = 40,
  whtext_rate = 41,
  bbd_bin_idx = 43,
  dbg_map = 45,
  final_gain = 46,
  apl_th0 = 51,
  adp_mtdbld_en = 56,
  clahe_method = 57,
  BLE_en = 58,
  NORM = 59,
  scn_chg_th = 60,
  step = 61,
  IIR_step_mux = 62,
  single_bin_bw = 63,
  single_bin_method = 64,
  ve_hist_cur_gain = 73,
  ve_hist_cur_gain_precise = 74,
  c_hist_gain_base = 77,
  s_hist_gain_base = 78,
  mvreflsh_offset = 79,
  luma_avg_th = 80,
};
}  // namespace tw

// Word indices of ble_whe_par.
namespace bw {
enum : int { blk_adj_en = 0, blk_end = 1, blk_slp = 2, brt_adj_en = 3, brt_start = 4, brt_slp = 5 };
}

#define TONIX_HIST_LEN 8
#define TONIX_CUR (TONIX_HIST_LEN - 1)
#define TONIX_PREV (TONIX_HIST_LEN - 2)
#define TONIX_CUT_HIST 7

// The frame statistics one frame's stages hand each other.
struct tonix_frame_stats {
  int32_t iRgnBgn;
  int32_t iRgnEnd;
  int32_t ihstBgn;
  int32_t ihstEnd;
  int64_t hist_sum;      // bins 0..63
  int64_t cnt;           // pixels of the region
  int32_t maxbin;
  int32_t top_val[4];    // the four largest bins of the region
  int32_t top_idx[4];
  int32_t luma_avg4;     // four times the 10-bit average (bin index x 64)
  int32_t low_lavg4;
  int32_t brightness;
  int32_t hist_var;
  int32_t low_range;
  int32_t high_range;
  int32_t low_avg;       // average of the dark class
  int32_t low_avg_inv;   // the same, counted from the top
  int32_t mid_avg;
  int32_t high_avg;
};

// Carried from frame to frame; zero at load except where tonix_state_init says otherwise.
struct tonix_state {
  uint32_t tLumAvg[TONIX_HIST_LEN];
  uint32_t tAvgDif[TONIX_HIST_LEN];
  uint32_t HstDif[TONIX_HIST_LEN];
  uint32_t ScnDif[TONIX_HIST_LEN];
  int64_t tmaxbin[TONIX_HIST_LEN];
  int32_t tmaxbin_index[TONIX_HIST_LEN];
  int32_t prev_hist[TONIX_HIST_BINS];
  int64_t bbd_cut_hist[TONIX_CUT_HIST];
  int64_t hist_acc[TONIX_CURVE_POINTS];
  int64_t bright_acc;
  int64_t avg_acc;
  int64_t out_acc8[TONIX_CURVE_POINTS];
  int64_t out_acc10[TONIX_CURVE_POINTS];
  int64_t is_single_bin_line;
  int32_t maxbin_sch_flag;
  int32_t chk_copy[TONIX_PARAM_WORDS];  // the change check's copies of the tuning words
  int32_t chk_vals[14];                 // and of the module parameters and frame values
  int32_t adj_map[TONIX_CURVE_POINTS];  // black/white adjustment map at each point, for prints
  tonix_frame_stats last;               // the last frame's statistics, for prints
};

extern "C" {
// Module-owned tables the host reaches through its record.
extern struct tonix_alg_output_param tonix_alg_output;
extern struct tonix_alg_input_param tonix_alg_input;
extern struct tonix_dbg_rw_param tonix_dbg_rw;
extern struct tonix_dbg_ro_param tonix_dbg_ro;
extern int32_t param_for_tonix[TONIX_PARAM_WORDS];
extern int32_t ble_whe_par[TONIX_BLE_WORDS];
extern unsigned int* tonix_dbg_print;

extern int32_t ro_luma_avg4;
extern int32_t ro_var_d8;
extern int32_t ro_scurv_gain;
extern int32_t ro_blk_wht_ext0;
extern int32_t ro_blk_wht_ext1;
extern int32_t ro_tonix_brightness;
extern int32_t gmscurve[TONIX_CURVE_POINTS];
extern int32_t clash_curve[TONIX_CURVE_POINTS];
extern int32_t clsh_scvbld[TONIX_CURVE_POINTS];
extern int32_t blkwht_ebld[TONIX_CURVE_POINTS];

// Frame results of the current frame.
extern uint8_t tonix_scn_chg;
extern int32_t tonix_bld_lvl;

// Host callbacks.
void tonix_algorithm_main(uint32_t total);
void tonix3_param_refrsh(void);
}

extern struct tonix_state tonix_st;

// Tables (tonix_tables.cpp): defaults and the pointer tables of the host record.
void tonix_tables_bind(void);

// Statistics (tonix_stats.cpp). tonix_region_and_averages returns false for an invalid
// histogram, which ends the frame.
bool tonix_region_and_averages(const int32_t* h, uint32_t total, tonix_frame_stats* fs);
void tonix_brightness_and_average(tonix_frame_stats* fs);
void tonix_variance_and_ranges(const int32_t* h, tonix_frame_stats* fs);

// Curve shaping (tonix_shape.cpp), in the order the frame calls them.
void tonix_scurve(const tonix_frame_stats* fs);
void tonix_clash_curve(const int32_t* h, int64_t hist_sum, int32_t start, int32_t end);
void tonix_blend(const tonix_frame_stats* fs);
void tonix_blkwht_ext(const tonix_frame_stats* fs);

// Shared arithmetic of the frame stages.
static inline int32_t tonix_sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}
static inline int64_t tonix_abs64(int64_t v) { return v < 0 ? -v : v; }
