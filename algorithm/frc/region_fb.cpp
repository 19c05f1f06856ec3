// Region fallback: lets motion compensation fall back where the motion field is unreliable and
// stay on elsewhere. Each ME statistics region compares its own filtered temporal consistency
// with thresholds scaled by content gains; the levels are cleaned, blended with the global level
// when the picture moves as a whole, smoothed in time, floored at the global level and spread
// onto the fine grid that the MC region registers take.
#include "region_fb.h"

#include <climits>

#include <kernel/minmax.h>
#include <kernel/string.h>

#include "dbg_field.h"
#include "fallback.h"
#include "frc_trace.h"
#include "me_steps.h"

// Block 15 of the debug interface: one test byte that no step reads.
static const frc_dbg_field region_fb_fields[] = {
    FRC_DBG_FIELD_D(g_stregion_fb_para, region_fb_test, 4),
};
const struct frc_dbg_table frc_dbg_table_region_fb_ctrl = {"g_stregion_fb_para", region_fb_fields,
                                                           FRC_DBG_COUNT(region_fb_fields)};

namespace {

using frc_fb::abs32;
using frc_fb::blend;
using frc_fb::gain_pct;
using frc_fb::gain_shift;
using frc_fb::iir;
using frc_fb::sat_u32;

// Levels index the 11-entry MC fallback tables downstream.
constexpr uint32_t fb_level_top = 10;
// The scene-change boost ignores new triggers for this many frames.
constexpr uint8_t scn_chg_hold_frames = 40;

constexpr uint32_t ROWS = FRC_ME_RGN_ROWS;
constexpr uint32_t COLS = FRC_ME_RGN_COLS;

// Motion size in ME pixels of a vector: the shift codes are 2 bits.
uint32_t me_motion(const struct frc_mv& v, const struct frc_inp2dae_info* in) {
  const uint32_t ax = static_cast<uint16_t>(abs32(v.x));
  const uint32_t ay = static_cast<uint16_t>(abs32(v.y));
  return (ax >> ((in->me_scale_x & 3u) + 2u)) + (ay >> ((in->me_scale_y & 3u) + 2u));
}

// Motion gain: large motion is harder to follow per region, so the thresholds rise with it.
uint32_t motion_gain(const struct frc_fb_ctrl_para* p, uint32_t m) {
  if (m <= p->region_fb_gmv_th_s) return p->region_fb_gain_gmv_s;
  if (m >= p->region_fb_gmv_th_l) return p->region_fb_gain_gmv_l;
  // Between the thresholds (so their span is positive); the gains may descend.
  return static_cast<uint32_t>(max(0, blend(p->region_fb_gain_gmv_s, p->region_fb_gain_gmv_l,
                                            static_cast<int64_t>(m) - p->region_fb_gmv_th_s,
                                            static_cast<int64_t>(p->region_fb_gmv_th_l) - p->region_fb_gmv_th_s)));
}

// Scene-change boost of this frame, shared by TC_rb and every region threshold.
struct scn_boost {
  bool start;     // a boost starts this frame
  bool active;    // flag still set after this frame's update
  uint32_t u;     // gain x 16
  uint32_t F;     // frames of the linear return
  uint32_t D;     // F + 1, 32-bit
  uint32_t count; // frames left of the boost
};

// Linear return from x u/16 (count = D) to x (count = 0).
uint32_t boost_return(uint32_t t, const scn_boost& b) {
  const int64_t v = t;
  const int64_t u = b.u;
  const int64_t a = b.D == 0 ? 0 : ((u - 16) * v * 4) / static_cast<int64_t>(b.D);
  const int64_t y = (4 * v * u - a * (static_cast<int64_t>(b.D) - b.count)) >> 6;
  return y < 0 ? 0u : sat_u32(static_cast<uint64_t>(y));
}

uint32_t boosted(uint32_t t, const scn_boost& b) { return gain_shift(t, b.u, 0, 4); }

uint32_t region_gain(const struct frc_fb_ctrl_para* p, uint32_t c) {
  const uint8_t buf[9] = {p->region_TC_gain_buf0, p->region_TC_gain_buf1, p->region_TC_gain_buf2,
                          p->region_TC_gain_buf3, p->region_TC_gain_buf4, p->region_TC_gain_buf5,
                          p->region_TC_gain_buf6, p->region_TC_gain_buf7, p->region_TC_gain_buf8};
  return buf[min(c, 8u)];
}

// A row or column index moved by d and clamped into 0..n-1 (n >= 1).
uint32_t clamp_idx(uint32_t i, int32_t d, uint32_t n) {
  const int32_t v = static_cast<int32_t>(i) + d;
  return static_cast<uint32_t>(clamp(v, 0, static_cast<int32_t>(n) - 1));
}

// ME region (4 x 3 grid) covering fallback region (i, j) of the 4 x 6 grid.
uint32_t me_region_of(uint32_t i, uint32_t j) {
  return 4u * min((i & 1u) + (i >> 1), 2u) + min((j & 1u) + (j >> 1), 3u);
}

// The six values of one row for the per-row traces; unused columns print 0.
template <typename T>
void row6(const T (&row)[COLS], uint32_t cols, int32_t (&out)[6]) {
  for (uint32_t j = 0; j < 6; ++j) out[j] = j < cols ? static_cast<int32_t>(row[j]) : 0;
}

#define ROW6_ARGS(v) v[0], v[1], v[2], v[3], v[4], v[5]

}  // namespace

extern "C" {

void region_fb_para_default(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  frc_dbg_table_defaults(&frc_dbg_table_region_fb_ctrl, ctx);
}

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

void region_fb_ctrl(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_fb_ctrl_para* p = &ctx->g_stFbCtrl_Para;
  struct frc_fb_state* fb = &ctx->fb_state;
  struct frc_region_fb_state* rs = &ctx->region_fb_state;
  const struct frc_scene_dae_ro_2* ro = &ctx->scene_dae_ro_2;
  const struct frc_scene_calc* sc = &ctx->scene_calc;
  const struct frc_inp2dae_info* in = &ctx->inp2dae_info;
  const struct frc_me_readback_hist* hist = &ctx->me_readback_hist;

  // Every loop is bounded by the arrays, whatever the region counts say.
  const uint32_t R = min(static_cast<uint32_t>(rs->region_rows), ROWS);
  const uint32_t C = min(static_cast<uint32_t>(rs->region_cols), COLS);
  const uint32_t top = min(static_cast<uint32_t>(p->fallback_level_max), fb_level_top);

  // ---- Frame set-up ----
  // The same global-motion ratio the global level uses.
  const frc_fb::gmv_ratios ratios = frc_fb::select_gmv_ratio(ctx);
  const uint32_t g = ratios.g;
  rs->region_fb_hw_en = 1;

  // Base thresholds from the TC level; film content gets no extra margin here.
  const uint32_t L = ctx->glb_state.TC_level != 0 ? ctx->glb_state.TC_level : p->base_region_TC_level;
  const uint32_t th_s0 = gain_shift(p->base_region_TC_th_s, L, 0, 4);
  const uint32_t th_l0 = gain_shift(p->base_region_TC_th_l, L, 0, 4);
  uint32_t TC_rb = gain_shift(p->region_TC_bad_th, L, 0, 4);
  FRC_TRACE(450, "frc: region_base_TC_level=%2d\n", L);

  // A coherent global motion is easy to compensate in every region.
  uint32_t gr = p->region_fb_gain_gmv_ratio_s;
  if (g >= p->region_fb_gmv_ratio_th_l)
    gr = p->region_fb_gain_gmv_ratio_l;
  else if (g > p->region_fb_gmv_ratio_th_s)
    gr = static_cast<uint32_t>(max(0, blend(p->region_fb_gain_gmv_ratio_s, p->region_fb_gain_gmv_ratio_l,
                                            static_cast<int64_t>(g) - p->region_fb_gmv_ratio_th_s,
                                            static_cast<int64_t>(p->region_fb_gmv_ratio_th_l) -
                                                p->region_fb_gmv_ratio_th_s)));

  // Motion gain from the raw global vector; only a picture that follows it well gets it.
  const struct frc_mv& gmv_raw = ctx->scene_dae_ro.gmv;
  uint32_t abs_gmv_x = static_cast<uint16_t>(abs32(gmv_raw.x)) >> ((in->me_scale_x & 3u) + 2u);
  uint32_t abs_gmv_y = static_cast<uint16_t>(abs32(gmv_raw.y)) >> ((in->me_scale_y & 3u) + 2u);
  uint32_t gg = motion_gain(p, abs_gmv_x + abs_gmv_y);
  const uint32_t rm = p->gmv_ratio_sel_for_mv == 0 ? sc->gmv_ratio : g;
  if (rm <= p->fb_gmv_ratio_th_for_gmv) gg = p->region_fb_gain_gmv_s;
  TC_rb = gain_shift(TC_rb, gg, 0, 3);

  // Scene-change gain from how much the regions fell back last frame.
  uint32_t S = 0;
  for (uint32_t i = 0; i < R; ++i)
    for (uint32_t j = 0; j < C; ++j) S += rs->rgn_fb_level_fin[i][j];
  scn_boost b = {false, false, 0, 0, 0, 0};
  b.u = S > p->region_fb_scn_chg_th ? p->region_fb_scn_chg_gain1 : p->region_fb_scn_chg_gain2;
  b.F = p->region_fb_scn_chg_frm_th;
  b.D = b.F + 1u;  // wraps to 0 for the largest F: the return step is then 0

  // Region scene change: a SAD jump or the input stage's scene change boosts the thresholds,
  // then they return linearly, so the new scene's first unreliable vectors do not fall back.
  {
    const uint32_t sad = ro->glb_sad_sum;
    const uint32_t jump = sad > fb->fb_prev_sad ? sad - fb->fb_prev_sad : fb->fb_prev_sad - sad;
    const int32_t sc_frame = static_cast<int32_t>(ctx->g_stfilm_ctrl_para.sc_fallback_hold_cnt) + 1;
    const bool trigger = jump > p->region_fb_t_sad_th ||
                         (p->region_fb_scn_chg_chk_vbuf == 1 && ctx->film_state.sc_state == sc_frame);
    if (trigger && fb->rgn_scn_chg_hold == 0) {
      fb->fb_prev_sad = sad;
      TC_rb = boosted(TC_rb, b);
      fb->rgn_scn_chg_frame = sat_u32(static_cast<uint64_t>(b.F) + (b.F >> 2));
      fb->rgn_scn_chg_hold = scn_chg_hold_frames;
      fb->rgn_scn_chg_flag = 1;
      b.start = true;
    } else {
      if (fb->rgn_scn_chg_hold != 0) --fb->rgn_scn_chg_hold;
      fb->fb_prev_sad = sad;
      if (fb->rgn_scn_chg_flag == 1) {
        if (fb->rgn_scn_chg_frame != 0) --fb->rgn_scn_chg_frame;
        if (fb->rgn_scn_chg_frame > b.F) {
          TC_rb = boosted(TC_rb, b);
        } else {
          if (fb->rgn_scn_chg_frame == 0) fb->rgn_scn_chg_flag = 0;
          b.count = fb->rgn_scn_chg_frame;
          TC_rb = boost_return(TC_rb, b);
        }
      }
    }
    b.active = fb->rgn_scn_chg_flag == 1;
    b.count = fb->rgn_scn_chg_frame;
  }

  // Black bars shrink the ME window and with it the region TC sums.
  const uint32_t bb = p->me_bb_ratio_rate == 0 ? 0u : sc->me_area_norm / p->me_bb_ratio_rate;

  // ---- Per region: raw level from the filtered TC against the scaled thresholds ----
  uint8_t raw[ROWS][COLS] = {};
  for (uint32_t i = 0; i < R; ++i) {
    for (uint32_t j = 0; j < C; ++j) {
      const uint32_t n = i * C + j;
      const uint32_t med = fb_medianX(hist->rgn_readback_hist[n], FRC_RDBK_HIST_LEN);
      rs->rgn_tc_median = med;
      uint32_t& t = rs->rgn_tc_iir[i][j];
      t = iir(t, med, t < med ? p->region_TC_iir_up : p->region_TC_iir_dn);

      uint32_t th_s = gain_shift(th_s0, gr, 0, 3);
      uint32_t th_l = gain_shift(th_l0, gr, 0, 3);
      if (p->region_fb_gmv_rule_en == 1) {
        // The region's own motion instead of the global one.
        const struct frc_mv& v = ro->region_mv[0][me_region_of(i, j)];
        abs_gmv_x = static_cast<uint16_t>(abs32(v.x)) >> ((in->me_scale_x & 3u) + 2u);
        abs_gmv_y = static_cast<uint16_t>(abs32(v.y)) >> ((in->me_scale_y & 3u) + 2u);
        gg = motion_gain(p, me_motion(v, in));
      }
      th_s = gain_shift(th_s, gg, 0, 3);
      th_l = gain_shift(th_l, gg, 0, 3);

      // The picture border carries less reliable vectors.
      if (i == 0 || j == 0 || i == R - 1 || j == C - 1) {
        const uint32_t bg = p->region_fb_boundary_gain + 50u;
        th_s = sat_u32(static_cast<uint64_t>(th_s) * bg / 50u);
        th_l = sat_u32(static_cast<uint64_t>(th_l) * bg / 50u);
      }

      if (b.start || (b.active && b.count > b.F)) {
        th_s = boosted(th_s, b);
        th_l = boosted(th_l, b);
      } else if (b.active) {
        th_s = boost_return(th_s, b);
        th_l = boost_return(th_l, b);
      }

      // A region among bad neighbours is judged more strictly.
      uint32_t c = 0;
      for (int32_t di = -1; di <= 1; ++di)
        for (int32_t dj = -1; dj <= 1; ++dj) {
          if (di == 0 && dj == 0) continue;
          c += ro->region_fb_t_consis[clamp_idx(i, di, R)][clamp_idx(j, dj, C)] > TC_rb ? 1u : 0u;
        }
      const uint32_t bad_gain = region_gain(p, c);
      th_s = gain_shift(th_s, bad_gain, 0, 4);
      th_l = gain_shift(th_l, bad_gain, 0, 4);

      th_s = gain_pct(th_s, bb);
      th_l = gain_pct(th_l, bb);

      uint32_t& s_iir = rs->rgn_tc_th_s_iir[i][j];
      uint32_t& l_iir = rs->rgn_tc_th_l_iir[i][j];
      const uint32_t k = th_s > s_iir ? p->region_TC_th_iir_up : p->region_TC_th_iir_dn;
      s_iir = iir(s_iir, th_s, k);
      l_iir = iir(l_iir, th_l, k);

      uint32_t lv = 0;
      if (t < s_iir)
        lv = 0;
      else if (t > l_iir)
        lv = p->region_fallback_level_calc_max;
      else if (l_iir == s_iir)
        lv = 0;
      else
        lv = static_cast<uint32_t>(static_cast<uint64_t>(t - s_iir) * p->region_fallback_level_calc_max /
                                   (l_iir - s_iir));
      raw[i][j] = static_cast<uint8_t>(lv);

      FRC_TRACE(481,
                "frc: gmv_ratio=%d, gmv_ratio_gain=%d, abs_gmv_x=%d, abs_gmv_y=%d, gmv_gain=%d, scn_chg=%d, "
                "bad_gain=%d, region_TC_bad_th=%d\n",
                g, gr, abs_gmv_x, abs_gmv_y, gg, fb->rgn_scn_chg_flag, bad_gain, TC_rb);
      FRC_TRACE(481, "frc: TC_th_l=%6d, TC_th_s=%6d, TC_rb=%6d, TC_iir=%6d, fb=%2d\n", l_iir, s_iir, TC_rb, t,
                raw[i][j]);
    }
    if (FRC_TRACE_ON(484)) {
      int32_t v[6];
      row6(rs->rgn_tc_iir[i], C, v);
      FRC_TRACE(484, "frc: TC_iir=%6d, %6d, %6d, %6d, %6d, %6d\n", ROW6_ARGS(v));
      row6(rs->rgn_tc_th_s_iir[i], C, v);
      FRC_TRACE(484, "frc: TC_th_s=%6d, %6d, %6d, %6d, %6d, %6d\n", ROW6_ARGS(v));
      row6(rs->rgn_tc_th_l_iir[i], C, v);
      FRC_TRACE(484, "frc: TC_th_l=%6d, %6d, %6d, %6d, %6d, %6d\n", ROW6_ARGS(v));
      row6(raw[i], C, v);
      FRC_TRACE(484, "frc: rgn_fb=%6d, %6d, %6d, %6d, %6d, %6d\n", ROW6_ARGS(v));
    }
  }

  // ---- Clean-up (first set): isolated levels follow their neighbourhood ----
  for (uint32_t i = 0; i < R; ++i) {
    for (uint32_t j = 0; j < C; ++j) {
      uint32_t lv = raw[i][j];
      if (p->region_fb_pp_mode == 1) {
        uint32_t nb = 0, ns = 0, mx = 0, mn = 11;
        for (int32_t di = -1; di <= 1; ++di)
          for (int32_t dj = -1; dj <= 1; ++dj) {
            if (di == 0 && dj == 0) continue;
            const uint32_t v = raw[clamp_idx(i, di, R)][clamp_idx(j, dj, C)];
            nb += v > p->region_fb_level_b_th ? 1u : 0u;
            ns += v < p->region_fb_level_s_th ? 1u : 0u;
            mx = max(mx, v);
            mn = min(mn, v);
          }
        if (ns > p->region_fb_level_ero_cnt_b_th && nb < p->region_fb_level_dil_cnt_s_th &&
            raw[i][j] < p->region_fb_level_b_th)
          lv = mn;
        if (nb > p->region_fb_level_dil_cnt_b_th && raw[i][j] > p->region_fb_level_s_th) lv = mx;
      }
      rs->rgn_fb_level_pp[i][j] = static_cast<uint8_t>(lv);
    }
  }

  // ---- Filter (second set) ----
  // The filter only lifts a level toward the cleaned level two cells down and right, less a
  // margin; that is the neighbourhood in effect.
  uint32_t S2 = 0;
  for (uint32_t i = 0; i < R; ++i) {
    for (uint32_t j = 0; j < C; ++j) {
      int32_t v = rs->rgn_fb_level_pp[i][j];
      if (p->region_fb_sf_mode != 0) {
        const int32_t lift = static_cast<int32_t>(rs->rgn_fb_level_pp[min(i + 2, R - 1)][min(j + 2, C - 1)]) -
                            static_cast<int32_t>(p->region_fb_sf_tsf_5x5);
        v = max(v, lift);
      }
      const uint32_t lv = min(static_cast<uint32_t>(v), static_cast<uint32_t>(p->region_fallback_level_max));
      rs->rgn_fb_level_flt[i][j] = static_cast<uint8_t>(lv);
      S2 += lv;
      FRC_TRACE(481, "frc: pp=%d, sf=%6d\n", rs->rgn_fb_level_pp[i][j], lv);
    }
  }

  // ---- Blend with the global level when the picture moves as a whole ----
  if (ctx->st_me_rule_para.fb_en == 1) {
    const uint32_t M = fb_medianX(hist->gmv_ratio_hist,
                                  min(static_cast<uint32_t>(p->gmv_ratio_median_num),
                                      static_cast<uint32_t>(FRC_GMV_RATIO_HIST_MAX)));
    const uint32_t G = static_cast<uint32_t>(static_cast<uint16_t>(abs32(sc->gmvx))) +
                       static_cast<uint16_t>(abs32(sc->gmvy));

    // Spread of the region levels around their mean.
    const int32_t RC = static_cast<int32_t>(R * C);
    const int32_t mean = RC == 0 ? 0 : static_cast<int32_t>(S2) / RC;
    uint8_t dev = 0;  // wraps at 256 like the hardware-sized sum it mirrors
    for (uint32_t i = 0; i < R; ++i)
      for (uint32_t j = 0; j < C; ++j) {
        const int32_t d = static_cast<int32_t>(rs->rgn_fb_level_flt[i][j]) - mean;
        dev = static_cast<uint8_t>(dev + (d < 0 ? -d : d));
      }
    const uint32_t variance = RC == 0 ? 0u : static_cast<uint8_t>((2 * static_cast<int32_t>(dev)) / RC);
    const uint32_t V = min(variance, static_cast<uint32_t>(p->region_fallback_level_max));

    // Regions moving much faster than a nearly still picture: local motion the global level
    // cannot cover.
    uint32_t rgn_gmv[FRC_RGN_CNT];
    uint32_t gmv_diff_cnt = 0;
    int32_t rgn_fb_cnt = rs->rgn_fb_cnt;
    for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
      rgn_gmv[k] = me_motion(ro->region_mv[0][k], in);
      if (rgn_gmv[k] > G && G < p->glb_gmv_small_th) {
        const uint32_t d = rgn_gmv[k] - G;
        if (d > p->gmv_diff_th1)
          rgn_fb_cnt += p->glb_fb_cnt_add_1;
        else if (d > p->gmv_diff_th2)
          rgn_fb_cnt += p->glb_fb_cnt_add_2;
        gmv_diff_cnt += d > p->gmv_diff_th2 ? 1u : 0u;
      }
    }
    if (gmv_diff_cnt == 0 || V < p->rgn_fb_var_lvl) --rgn_fb_cnt;
    rs->rgn_fb_cnt = static_cast<int8_t>(clamp(rgn_fb_cnt, 0, min(static_cast<int32_t>(p->rgn_fb_cnt_max), 127)));

    // Evidence that the whole picture follows the global vector.
    const bool valid = ro->cnt_a863 > p->gmv_valid_total_sum_th;
    const bool small = G < p->gmv_small_th;
    int32_t glb_cnt = rs->glb_cnt;
    if (M > p->region_glb_fb_gmv_ratio_1 && valid) {
      if (!small) glb_cnt += p->glb_fb_cnt_add_1;
    } else if (M > p->region_glb_fb_gmv_ratio_2 && M <= p->region_glb_fb_gmv_ratio_1 && valid) {
      if (!small) glb_cnt += p->glb_fb_cnt_add_2;
    } else if (M > p->region_glb_fb_gmv_ratio_3 && M <= p->region_glb_fb_gmv_ratio_2 && valid) {
      if (!small) glb_cnt += p->glb_fb_cnt_add_3;
    } else if (M > p->region_glb_fb_gmv_ratio_4) {
      if (small) glb_cnt += p->glb_fb_cnt_add_4;
    } else if (small) {
      glb_cnt = 0;
    }
    rs->glb_cnt = static_cast<int8_t>(clamp(glb_cnt, 0, min(static_cast<int32_t>(p->glb_fb_cnt_max), 127)));

    // Proposal 1 keeps the region levels, 0 takes the global one; a change must persist.
    uint8_t prop = 0;
    if (rs->glb_cnt >= static_cast<int32_t>(min(p->glb_fb_cnt_th, p->glb_fb_cnt_max)) &&
        rs->rgn_fb_cnt <= static_cast<int32_t>(p->rgn_fb_cnt_th))
      prop = 0;
    else
      prop = fb->fb_level_raw <= p->glb_fb_level_th ? 1 : 0;
    if (prop == rs->region_pre) {
      rs->region = prop;
      rs->region_cnt = 0;
    } else {
      ++rs->region_cnt;
      if (rs->region_cnt < p->glb_region_fb_en_check_th) {
        rs->region = rs->region_pre;
      } else {
        rs->region = prop;
        rs->region_pre = prop;
        rs->region_cnt = 0;
      }
    }

    const uint32_t alpha = (min(static_cast<uint32_t>(p->glb_region_fb_blend_ratio), 16u) * V) >> 4;
    uint32_t pan = 1;
    if (ratios.same_direction_ratio >= p->fb_fp_same_dir_ratio_th && G > p->fb_fp_gmv_th)
      pan = fb->fb_level_raw != 0 ? 1u : 0u;

    if (rs->region == 0) {
      const uint8_t film_mode = ctx->film_state.film_mode;
      const bool plain = V < p->glb_region_fb_level_var_th || p->glb_region_fb_var_en == 0 || pan == 0 ||
                         (film_mode >= 13 && film_mode <= 16) || fb->scroll_cnt > 80;
      const int64_t X = p->region_fallback_level_max;
      for (uint32_t i = 0; i < R; ++i)
        for (uint32_t j = 0; j < C; ++j) {
          uint8_t& lv = rs->rgn_fb_level_flt[i][j];
          if (plain) {
            lv = fb->fb_level_raw;
          } else {
            const int64_t a = alpha;
            lv = static_cast<uint8_t>(X == 0 ? 0 : (a * lv + (X - a) * fb->fb_level_raw + X / 2) / X);
          }
        }
    }

    FRC_TRACE(485,
              "frc: gmv=%4d, gmv_ratio_median=%4d, glb_cnt=%2d, region=%2d, region_pre=%2d, region_cnt=%2d, "
              "region_fb_level_variance=%2d,glb_fb=%2d, rgn_fb_cnt=%2d, gmv_total_sum=%d, rgn_fb_bld=%d, "
              "scroll=%d\n",
              G, M, rs->glb_cnt, rs->region, rs->region_pre, rs->region_cnt, variance, fb->glb_fb_level,
              rs->rgn_fb_cnt, ro->cnt_a863, alpha, fb->scroll_cnt);
    FRC_TRACE(485,
              "frc: gmv_diff_cnt=%d, rgn_gmv[0][0]=%d, rgn_gmv[0][1]=%d, rgn_gmv[0][2]=%d, rgn_gmv[0][3]=%d, "
              "rgn_gmv[1][0]=%d, rgn_gmv[1][1]=%d, rgn_gmv[1][2]=%d, rgn_gmv[1][3]=%d, rgn_gmv[2][0]=%d, "
              "rgn_gmv[2][1]=%d, rgn_gmv[2][2]=%d, rgn_gmv[2][3]=%d\n",
              gmv_diff_cnt, rgn_gmv[0], rgn_gmv[1], rgn_gmv[2], rgn_gmv[3], rgn_gmv[4], rgn_gmv[5], rgn_gmv[6],
              rgn_gmv[7], rgn_gmv[8], rgn_gmv[9], rgn_gmv[10], rgn_gmv[11]);
    if (FRC_TRACE_ON(481))
      for (uint32_t i = 0; i < R; ++i)
        for (uint32_t j = 0; j < C; ++j)
          FRC_TRACE(481, "frc: rgn_fb=%d, sf=%d, glb_fb_cur=%d, rgn_var=%d, alpha=%d\n", rs->rgn_fb_level_pp[i][j],
                    rs->rgn_fb_level_flt[i][j], fb->fb_level_raw, V, alpha);
  }

  // ---- Temporal filter and floor (third set) ----
  for (uint32_t i = 0; i < R; ++i) {
    for (uint32_t j = 0; j < C; ++j) {
      uint32_t v = rs->rgn_fb_level_flt[i][j];
      if (p->region_fb_tf_mode != 0) {
        const uint32_t x = v << 12;
        uint32_t& s = rs->rgn_fb_tf_state[i][j];
        s = iir(s, x, x >= s ? p->region_fb_level_iir_up : p->region_fb_level_iir_dn);
        v = static_cast<uint8_t>((static_cast<uint64_t>(s) + 0x800u) >> 12);
      }
      // The global level is the floor of every region; both index 11-entry tables.
      const uint32_t fin = min(max(min(v, top), static_cast<uint32_t>(fb->glb_fb_level)), fb_level_top);
      rs->rgn_fb_level_fin[i][j] = static_cast<uint8_t>(fin);
      FRC_TRACE(481, "frc: tf=%d, glb_fb=%d\n", v, fb->glb_fb_level);
    }
    if (FRC_TRACE_ON(484)) {
      int32_t v[6];
      row6(rs->rgn_fb_level_fin[i], C, v);
      FRC_TRACE(484, "frc: rgn_fb=%6d, %6d, %6d, %6d, %6d, %6d\n", ROW6_ARGS(v));
    }
  }

  // ---- Fine grid: a low level next to a high one is raised toward it, so the MC region
  // boundaries do not show as hard steps ----
  const int32_t coef = p->region_fb_ext_coef;
  for (uint32_t r = 0; r < 2 * R; ++r) {
    for (uint32_t c = 0; c < 2 * C; ++c) {
      const uint32_t i = r >> 1;
      const uint32_t j = c >> 1;
      const uint32_t W = rs->rgn_fb_level_fin[i][j];
      uint32_t cell = W;
      if (W < p->region_fb_ext_th) {
        const int32_t di = (r & 1u) != 0 ? 1 : -1;
        const int32_t dj = (c & 1u) != 0 ? 1 : -1;
        const uint32_t ii = clamp_idx(i, di, R);
        const uint32_t jj = clamp_idx(j, dj, C);
        const uint32_t N = max(max(rs->rgn_fb_level_fin[i][jj], rs->rgn_fb_level_fin[ii][j]),
                               rs->rgn_fb_level_fin[ii][jj]);
        // A coefficient above 8 extrapolates past W: keep the cell a valid level.
        const int32_t v = (coef * static_cast<int32_t>(W) + (8 - coef) * static_cast<int32_t>(N) + 4) >> 3;
        cell = static_cast<uint32_t>(clamp(v, 0, static_cast<int32_t>(fb_level_top)));
      }
      rs->region_fb_level[FRC_FB_GRID_COLS * r + c] = static_cast<uint8_t>(cell);
    }
  }
}

}  // extern "C"

#undef ROW6_ARGS
