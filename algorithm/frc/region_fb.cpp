// Region fallback: lets motion compensation fall back where the motion field is unreliable and
// stay on elsewhere. The per-region decision comes with the ME control; this file holds the
// entry that spreads one level over the whole grid (forced and custom fallback).
#include "region_fb.h"

#include <kernel/minmax.h>
#include <kernel/string.h>

#include "me_steps.h"

extern "C" {

void region_fb_para_default(struct frc_alg_data* ctx) { (void)ctx; }

void region_fb_state_reset(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_region_fb_state* r = &ctx->region_fb_state;
  r->region_fb_hw_en = 0;
  memset(r->rgn_tc_iir, 0, sizeof r->rgn_tc_iir);
  memset(r->rgn_tc_th_s_iir, 0, sizeof r->rgn_tc_th_s_iir);
  memset(r->rgn_tc_th_l_iir, 0, sizeof r->rgn_tc_th_l_iir);
  r->rgn_tc_median = 0;
  memset(r->rgn_fb_level_pp, 0, sizeof r->rgn_fb_level_pp);
  memset(r->rgn_fb_level_flt, 0, sizeof r->rgn_fb_level_flt);
  memset(r->rgn_fb_level_fin, 0, sizeof r->rgn_fb_level_fin);
  memset(r->rgn_fb_tf_state, 0, sizeof r->rgn_fb_tf_state);
  memset(r->region_fb_level, 0, sizeof r->region_fb_level);
  r->glb_cnt = 0;
  r->rgn_fb_cnt = 0;
  r->region = 0;
  r->region_pre = 0;
  r->region_cnt = 0;
  r->rgn_7_seg_sel = 0;
}

void me_glb_rgn_fb_level(uint32_t level) {
  struct frc_alg_data* ctx = frc_get_alg_data();
  const uint8_t v = static_cast<uint8_t>(min(level, static_cast<uint32_t>(ctx->g_stFbCtrl_Para.fallback_level_max)));
  ctx->fb_state.glb_fb_level = v;
  struct frc_region_fb_state* r = &ctx->region_fb_state;
  // The grid holds at most 8 rows of 12 cells, whatever the region counts say.
  const uint32_t rows = min(2u * r->region_rows, static_cast<uint32_t>(FRC_FB_GRID_ROWS));
  const uint32_t cols = min(2u * r->region_cols, static_cast<uint32_t>(FRC_FB_GRID_COLS));
  for (uint32_t i = 0; i < rows; ++i)
    for (uint32_t j = 0; j < cols; ++j) r->region_fb_level[FRC_FB_GRID_COLS * i + j] = v;
}

// Per-region fallback levels from the region statistics; to come.
void region_fb_ctrl(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
