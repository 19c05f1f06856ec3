// Curve shaping of the dynamic luma curve: the s-curve, the histogram curve, their blend and
// the black/white extension. This build keeps every candidate curve on the identity line; the
// module parameters that mirror the shaping words are still refreshed every frame so that the
// host sees them as it expects.
#include <kernel/kernel.h>

#include "contrax.h"
#include "tonix.h"

namespace {

void identity(int32_t* curve) {
  for (int i = 0; i < TONIX_CURVE_POINTS; ++i) curve[i] = 16 * i;
}

}  // namespace

void tonix_scurve(const tonix_frame_stats*) {
  const int32_t* P = param_for_tonix;
  step_Th = 16 * P[tw::step];
  s_hist_gain_base = P[tw::s_hist_gain_base];
  IIR_step_mux = P[tw::IIR_step_mux];
  identity(gmscurve);
}

void tonix_clash_curve(const int32_t*, int64_t, int32_t, int32_t) {
  const int32_t* P = param_for_tonix;
  ve_hist_cur_gain = P[tw::ve_hist_cur_gain];
  ve_hist_cur_gain_precise = P[tw::ve_hist_cur_gain_precise];
  c_hist_gain_base = P[tw::c_hist_gain_base];
  identity(clash_curve);
}

void tonix_blend(const tonix_frame_stats*) { identity(clsh_scvbld); }

void tonix_blkwht_ext(const tonix_frame_stats*) { identity(blkwht_ebld); }
