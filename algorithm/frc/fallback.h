// Global and phase fallback levels of the ME stage.
#pragma once
#include <cstdint>

#include "frc_alg_data.h"

// Arithmetic and ratio steps shared by the global and the region fallback.
namespace frc_fb {
uint32_t sat_u32(uint64_t v);
uint32_t abs32(int32_t v);
// State s moved toward x with weight k of 256 on the old value.
uint32_t iir(uint32_t s, uint32_t x, uint32_t k);
// Threshold gains: t x gain, with rounding, shifted down; saturated rather than wrapped so a
// large gain chain can only raise a threshold.
uint32_t gain_shift(uint32_t t, uint32_t gain, uint32_t round, uint32_t shift);
uint32_t gain_pct(uint32_t t, uint32_t pct);
// Gain between two thresholds; the gains may descend, so the blend is signed.
int32_t blend(int32_t g_lo, int32_t g_hi, int64_t pos, int64_t span);

// Share of the window moving one way in x, share with high x activity (percent), share that
// follows the global vector, and the ratio the fallback tunables select from them.
struct gmv_ratios {
  uint32_t same_direction_ratio;
  uint32_t hi_x_ratio;
  uint32_t neighbor;
  uint32_t g;
};
gmv_ratios select_gmv_ratio(const struct frc_alg_data* ctx);
}  // namespace frc_fb

// Defaults of the fallback block.
void fb_para_default(struct frc_fb_ctrl_para* p);

extern "C" {
// Median of n values (the upper middle one for even n); 0 for n = 0 or n above 40.
uint32_t fb_medianX(const uint32_t* v, uint32_t n);
// Clears the histories, IIRs, counters and levels of the fallback state; the register image
// of 0xE60A is kept.
void fb_state_reset(struct frc_alg_data* ctx);
// TC median and IIR, every ME frame.
void me_cal_iir(struct frc_alg_data* ctx);
// Global fallback level, while the global fallback step is enabled.
void fb_ctrl(struct frc_alg_data* ctx);
// Level post-processing; nothing calls it.
void fb_post_proc(struct frc_alg_data* ctx);
// Phase fallback level, while the phase fallback step is enabled.
void phase_fb_calc(struct frc_alg_data* ctx);
}
