// Global and phase fallback levels of the ME stage.
#pragma once
#include <cstdint>

#include "frc_alg_data.h"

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
