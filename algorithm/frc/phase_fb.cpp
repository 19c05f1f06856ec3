// Phase fallback level: a step-wise fallback estimate beside the global level, moved up or
// down each ME frame by how recent TC and bad-SAD averages compare with thresholds
// proportional to the ME window area, then mapped to 0..10 through an ascending table.
#include <climits>

#include <kernel/minmax.h>

#include <cvx_media/frc.h>

#include "fallback.h"
#include "frc_trace.h"
#include "seven_seg.h"

namespace {

constexpr uint32_t group_len = 8;
constexpr uint32_t avg_max = 4;
constexpr uint32_t map_len = 11;

// Kept for the life of the module: a re-initialisation does not restart the estimate.
uint32_t glb_t_consis_group[group_len];    // newest first
uint32_t glb_bad_sad_cnt_group[group_len];  // newest first
uint32_t iir_glb_t_consis;
uint32_t iir_glb_bad_sad_cnt;
uint8_t avg_num;
uint8_t scene_change_tag1;
uint8_t scene_change_tag2;
uint8_t phase_fallback_level;

uint32_t field10(uint32_t v, uint32_t lsb) { return (v >> lsb) & 0x3FFu; }

uint32_t sat_u32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }
uint32_t abs32(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }
uint32_t pct_of(uint32_t n, uint32_t d) { return d == 0 ? 0u : sat_u32(100ull * n / d); }

void push_first(uint32_t* g, uint32_t v) {
  for (uint32_t i = group_len - 1; i > 0; --i) g[i] = g[i - 1];
  g[0] = v;
}

uint32_t average(const uint32_t* g, uint32_t n) {
  if (n == 0) return 0;
  uint64_t s = 0;
  for (uint32_t i = 0; i < n; ++i) s += g[i];
  return static_cast<uint32_t>(s / n);
}

uint32_t div_or_0(uint32_t v, uint32_t d) { return d == 0 ? 0u : v / d; }

}  // namespace

extern "C" {

void phase_fb_calc(struct frc_alg_data* ctx) {
  const uint32_t sx = field10(KILN_READ_FRC_REG(0xA10A), 16);
  const uint32_t sy = field10(KILN_READ_FRC_REG(0xA10A), 0);
  const uint32_t ex = field10(KILN_READ_FRC_REG(0xA10B), 16);
  const uint32_t ey = field10(KILN_READ_FRC_REG(0xA10B), 0);
  if (ctx == nullptr) return;
  const struct frc_fb_ctrl_para* p = &ctx->g_stFbCtrl_Para;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;

  // A window whose end lies before its start has no area.
  const uint32_t area = (ex > sx ? ex - sx : 0u) * (ey > sy ? ey - sy : 0u);

  const uint32_t tc = r->glb_t_consis;
  const uint32_t bad = r->glb_bad_sad_cnt;
  push_first(glb_t_consis_group, tc);
  push_first(glb_bad_sad_cnt_group, bad);

  // After a scene change the averages restart: one frame at 0, then from the current values.
  if (scene_change_tag2 == 1) {
    avg_num = 1;
    iir_glb_t_consis = tc;
    iir_glb_bad_sad_cnt = bad;
    scene_change_tag2 = 0;
  } else {
    iir_glb_t_consis = static_cast<uint32_t>((3ull * iir_glb_t_consis + tc) >> 2);
    iir_glb_bad_sad_cnt = static_cast<uint32_t>((3ull * iir_glb_bad_sad_cnt + bad) >> 2);
    avg_num = static_cast<uint8_t>(min(static_cast<uint32_t>(avg_num) + 1u, avg_max));
  }
  const int32_t sc_state = ctx->film_state.sc_state;
  const uint8_t scene_change = (sc_state != 0 && sc_state != -1) ? 1 : 0;
  uint32_t g = 0;
  uint32_t h = 0;
  if (scene_change_tag1 == 1) {
    scene_change_tag2 = 1;
    iir_glb_t_consis = 0;
    iir_glb_bad_sad_cnt = 0;
    avg_num = 0;
    scene_change_tag1 = scene_change;
  } else {
    if (scene_change) scene_change_tag1 = 1;
    const uint32_t n = min(static_cast<uint32_t>(avg_num), avg_max);
    g = average(glb_t_consis_group, n);
    h = average(glb_bad_sad_cnt_group, n);
  }

  // Thresholds proportional to the window area.
  const uint32_t o = div_or_0(area, p->new_bad_sad_up_denominator);
  const uint32_t d = div_or_0(area, p->new_bad_sad_down_denominator);
  const uint32_t v = sat_u32(p->new_tc_up_denominator == 0 ? 0 : (1024ull * area) / p->new_tc_up_denominator);
  const uint32_t w = sat_u32(p->new_tc_down_denominator == 0 ? 0 : (1024ull * area) / p->new_tc_down_denominator);
  const bool hold = p->new_tc_down_denominator != 0 && h > o && w > g;

  const uint8_t map[map_len] = {p->new_fb_map0, p->new_fb_map1, p->new_fb_map2, p->new_fb_map3,
                                p->new_fb_map4, p->new_fb_map5, p->new_fb_map6, p->new_fb_map7,
                                p->new_fb_map8, p->new_fb_map9, p->new_fb_map10};
  const uint32_t top = map_len - 1;
  const uint32_t mb = map[min(static_cast<uint32_t>(p->new_fb_sad_tc_boundary), top)];
  const uint32_t m_sad = map[min(static_cast<uint32_t>(p->new_fb_fast_up_sad_level), top)];
  const uint32_t m_tc = map[min(static_cast<uint32_t>(p->new_fb_fast_up_tc_level), top)];
  const int32_t L = phase_fallback_level;
  const uint32_t Lu = phase_fallback_level;

  // Bad SAD rules below the boundary, TC above it.
  int32_t C = 0;
  bool tc_branch = false;
  if (h < d) {
    C = -static_cast<int32_t>(p->new_fb_down_sad_step);
  } else if (h >= o && Lu < mb) {
    const bool fast = static_cast<uint64_t>(h) > static_cast<uint64_t>(o) * p->new_fb_fast_up_sad_ratio && Lu < m_sad;
    C = fast ? p->new_fb_fast_up_sad_step : p->new_fb_up_sad_step;
  } else if (w >= g) {
    if (Lu >= mb) {
      C = -static_cast<int32_t>(p->new_fb_down_tc_step);
      tc_branch = true;
    }
  } else if (v > g) {
    C = 0;
  } else if (Lu >= mb) {
    const bool fast = static_cast<uint64_t>(g) > static_cast<uint64_t>(v) * p->new_fb_fast_up_tc_ratio && Lu < m_tc;
    C = fast ? p->new_fb_fast_up_tc_step : p->new_fb_up_tc_step;
    tc_branch = true;
  }
  int32_t next = L + C;
  // Just below the boundary with bad SAD above its rise threshold and TC below its fall
  // threshold, the bad-SAD rules leave the level alone. Unsigned like every comparison of
  // the step: a boundary below 5 has no band.
  if (!tc_branch && hold && Lu >= mb - 5u && Lu < mb) next = L;
  const int32_t ceiling = static_cast<int32_t>(min(static_cast<uint32_t>(p->new_fb_level_max), 255u));
  phase_fallback_level = static_cast<uint8_t>(clamp(next, 0, ceiling));

  uint32_t level = 0;
  if (phase_fallback_level >= map[0]) {
    level = top;
    for (uint32_t i = 1; i < map_len; ++i)
      if (phase_fallback_level < map[i]) {
        level = i;
        break;
      }
  }
  struct frc_fb_state* st = &ctx->fb_state;
  st->phase_fb_level = static_cast<uint8_t>(level);
  update_seg_7_show(1, 2, 3, 1, level);

  FRC_TRACE(623, "frc: %d,%d,%d,%d,%d,%d,%d,%d\n", st->glb_fb_level, tc, bad, iir_glb_t_consis, iir_glb_bad_sad_cnt,
            g, h, level);
  FRC_TRACE(624, "frc: %d,%d,%d,%d,%d,%d,%d,%d,%d\n", h, o, d, g, v, w, C, phase_fallback_level, level);
  const struct frc_scene_dae_ro_1* g1 = &ctx->scene_dae_ro;
  FRC_TRACE(625, "frc: %d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", st->glb_fb_level, tc, r->blk[0].sum_a, r->glb_sad_sum, bad,
            r->blk[0].cnt_e, abs32(g1->gmv.x) + abs32(g1->gmv.y), abs32(g1->gmv_2nd.x) + abs32(g1->gmv_2nd.y),
            pct_of(r->gmv_n_cnt, r->gmv_dtl_cnt), pct_of(r->cnt_a784, r->gmv_dtl_cnt),
            pct_of(r->cnt_a864, r->gmv_dtl_cnt));
}

}  // extern "C"
