// contrax: the dynamic luma curve, the local-contrast curve filter and the frequency-meter
// detail score, each bound to its own host record. This header holds what the module shell,
// the module parameters and the algorithm files share.
#pragma once
#include <cstdint>

#include <cvx_media/pq.h>

// Module parameters (module_params.cpp). Several are copied from param_for_tonix every frame.
extern "C" {
extern int s_hist_gain_base;
extern int s_hist_gain[TONIX_CURVE_POINTS];
extern int c_hist_gain_base;
extern int c_hist_gain[TONIX_CURVE_POINTS];
extern unsigned int tonix_printk;
extern int ve_tonix_ponce;
extern int ve_tonix_no_cross_start_bin;
extern int ve_tonix_lgst_dst;
extern int ve_tonix_lgst_ratio;
extern int ve_tonix_adpalpha_hrate;
extern int ve_tonix_adpalpha_lrate;
extern int ve_tonix_almst_wht;
extern int ve_tonix_slow_end;
extern int force_tonix_alg_en;
extern int clahe_method;
extern int tonix_final_mvreflsh;
extern int FBASE;
extern int ve_hist_cur_gain_precise;
extern int ve_hist_cur_gain;
extern int NORM;
extern int scn_chg_th;
extern int step_Th;
extern int IIR_step_mux;
extern bool BLE_en;
extern bool print_en_3;
extern bool print_en_2;
extern bool print_en;
extern bool menu_chg_en;
extern int single_bin_method;
extern int single_bin_bw;
}

// A trace line of the luma curve prints while its bit of the debug mask is set.
#define TONIX_TRACE(bit, fmt, ...)                                     \
  do {                                                                 \
    if ((tonix_printk & (1u << (bit))) != 0u) pr_info(fmt, ##__VA_ARGS__); \
  } while (0)

// Shift counts from tunables stay inside the word.
static inline int contrax_shift(int32_t s) { return s < 0 ? 0 : (s > 31 ? 31 : s); }
