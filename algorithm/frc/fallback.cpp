// Global fallback level: how far the MC hardware falls back from motion-compensated
// interpolation toward frame repetition when the motion field is unreliable, from the temporal
// consistency (TC) of the motion field and a chain of content gains.
#include "fallback.h"

#include <climits>

#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "dbg_field.h"
#include "frc_trace.h"

// Block 7 of the debug interface: every fallback tunable in block order; the region extension
// threshold is shown but cannot be set.
#define F(f, d) FRC_DBG_FIELD_D(g_stFbCtrl_Para, f, d)
// One row per tunable with its default, serving show, store by name and fb_para_default, so a
// field without a row would get no default. Gains are fixed point, in eighths or sixteenths
// depending on the step that uses them: fb_gain_gmv_ratio_l 16 doubles a threshold, TC_gain_buf1
// 13 scales it by 13/16. The iir values are the weight of the old value out of 256, so a larger
// one means slower.
static const frc_dbg_field fb_ctrl_fields[] = {
    F(glb_tc_iir_up, 20), F(glb_tc_iir_dn, 240), F(fb_level_iir_up, 236), F(fb_level_iir_dn, 180),
    F(fb_gmv_ratio_th_l, 96), F(fb_gmv_ratio_th_s, 48), F(fb_gain_gmv_ratio_l, 16), F(fb_gain_gmv_ratio_s, 8),
    F(fb_t_consis_region_th, 15000), F(fb_t_sad_th, 100000000), F(fb_scn_chg_frm_th, 40),
    F(fb_scn_chg_gain1, 40), F(fb_scn_chg_gain2, 40), F(fb_scn_chg_chk_vbuf, 1), F(fb_scn_chg_th, 0),
    F(fb_gmv_th_l, 120), F(fb_gmv_th_s, 24), F(fb_gain_gmv_l, 16), F(fb_gain_gmv_s, 8),
    F(fb_gmv_ratio_th_for_gmv, 95), F(fb_sc_gain, 8), F(fb_sc_th_s, 131072), F(fb_sc_th_l, 327680),
    F(fb_hix_ratio_th_s, 78), F(fb_hix_ratio_th_l, 83), F(fb_hix_gain_l, 8), F(fb_hix_ratio_th, 95),
    F(fb_fm_dtl_s, 120), F(fb_fm_dtl_l, 150), F(fb_fm_hix_th, 80), F(fb_fm_gmv_th, 60), F(fb_fm_gain, 8),
    F(fb_fp_same_dir_ratio_th, 95), F(fb_fp_hix_th, 70), F(fb_fp_gmv_th, 40), F(fb_fp_badsad_th1, 1000),
    F(fb_fp_badsad_th2, 1500), F(fb_fp_badsad_th3, 2000), F(fb_fp_dtl_th1, 400), F(fb_fp_dtl_th2, 500),
    F(fb_fp_dtl_th3, 680), F(fb_fp_badrgn_cnt, 6), F(fb_fp_gain_s, 25), F(fb_fp_gain_l, 42),
    F(gmv_ratio_sel_for_mv, 0), F(me_bb_ratio_rate, 324), F(base_TC_level, 16), F(base_TC_th_s, 110000),
    F(base_TC_th_l, 470000), F(TC_th_iir_up, 232), F(TC_th_iir_dn, 64), F(fallback_level_max, 10),
    F(fallback_level_calc_max, 40), F(fallback_level_mode, 3), F(ai_fallback_fluency_level, 1),
    F(new_bad_sad_up_denominator, 150), F(new_bad_sad_down_denominator, 155), F(new_tc_up_denominator, 380),
    F(new_tc_down_denominator, 400), F(new_fb_down_sad_step, 7), F(new_fb_up_sad_step, 1),
    F(new_fb_down_tc_step, 7), F(new_fb_up_tc_step, 2), F(new_fb_fast_up_sad_ratio, 22),
    F(new_fb_fast_up_sad_step, 10), F(new_fb_fast_up_sad_level, 3), F(new_fb_sad_tc_boundary, 3),
    F(new_fb_fast_up_tc_ratio, 8), F(new_fb_fast_up_tc_step, 10), F(new_fb_fast_up_tc_level, 7),
    F(new_fb_level_max, 140), F(new_fb_map0, 13), F(new_fb_map1, 15), F(new_fb_map2, 18), F(new_fb_map3, 25),
    F(new_fb_map4, 35), F(new_fb_map5, 55), F(new_fb_map6, 80), F(new_fb_map7, 110), F(new_fb_map8, 150),
    F(new_fb_map9, 185), F(new_fb_map10, 255), F(clear_tc_count_max, 1), F(region_fb_t_sad_th, 100000000),
    F(region_fb_scn_chg_frm_th, 40), F(region_fb_scn_chg_gain1, 40), F(region_fb_scn_chg_gain2, 40),
    F(region_fb_scn_chg_chk_vbuf, 1), F(region_fb_scn_chg_th, 12), F(region_fb_gmv_th_s, 16),
    F(region_fb_gmv_th_l, 96), F(region_fb_gain_gmv_s, 8), F(region_fb_gain_gmv_l, 24),
    F(region_TC_iir_up, 20), F(region_TC_iir_dn, 240), F(region_TC_th_iir_up, 232),
    F(region_TC_th_iir_dn, 64), F(region_fb_level_iir_up, 236), F(region_fb_level_iir_dn, 180),
    F(gmv_ratio_median_num, 5), F(gmv_valid_total_sum_th, 2000), F(region_glb_fb_gmv_ratio_1, 60),
    F(region_glb_fb_gmv_ratio_2, 40), F(region_glb_fb_gmv_ratio_3, 20), F(region_glb_fb_gmv_ratio_4, 10),
    F(glb_fb_cnt_add_1, 3), F(glb_fb_cnt_add_2, 2), F(glb_fb_cnt_add_3, 1), F(glb_fb_cnt_add_4, -1),
    F(glb_fb_cnt_th, 8), F(glb_fb_cnt_max, 15), F(glb_fb_level_th, 7), F(TC_gain_buf0, 16),
    F(TC_gain_buf1, 13), F(TC_gain_buf2, 10), F(TC_gain_buf3, 10), F(TC_gain_buf4, 8), F(TC_gain_buf5, 8),
    F(TC_gain_buf6, 8), F(TC_gain_buf7, 8), F(TC_gain_buf8, 8), F(TC_gain_buf9, 8), F(gmv_small_th, 11),
    F(glb_region_fb_en_check_th, 10), F(glb_region_fb_level_var_th, 7), F(glb_region_fb_var_en, 1),
    F(glb_region_fb_blend_ratio, 16), F(gmv_ratio_sel, 0), F(gmv_diff_th1, 70), F(gmv_diff_th2, 40),
    F(gmv_diff_th3, 25), F(glb_gmv_small_th, 20), F(rgn_fb_var_lvl, 6), F(rgn_fb_cnt_max, 6),
    F(rgn_fb_cnt_th, 3), F(region_TC_gain_buf0, 16), F(region_TC_gain_buf1, 13), F(region_TC_gain_buf2, 10),
    F(region_TC_gain_buf3, 10), F(region_TC_gain_buf4, 8), F(region_TC_gain_buf5, 8),
    F(region_TC_gain_buf6, 5), F(region_TC_gain_buf7, 5), F(region_TC_gain_buf8, 5),
    F(region_TC_bad_th, 1500), F(region_fallback_level_max, 10), F(region_fallback_level_calc_max, 40),
    F(region_fb_level_b_th, 7), F(region_fb_level_s_th, 4), F(region_fb_level_ero_cnt_b_th, 5),
    F(region_fb_level_dil_cnt_s_th, 1), F(region_fb_level_dil_cnt_b_th, 1), F(region_fb_gmv_ratio_th_s, 48),
    F(region_fb_gmv_ratio_th_l, 96), F(region_fb_gain_gmv_ratio_s, 8), F(region_fb_gain_gmv_ratio_l, 20),
    F(region_dtl_sum_th, 5000), FRC_DBG_FIELD_RO_D(g_stFbCtrl_Para, region_fb_ext_th, 8),
    F(region_fb_ext_coef, 4), F(base_region_TC_level, 16), F(base_region_TC_th_s, 800),
    F(base_region_TC_th_l, 3700), F(region_fb_gmv_rule_en, 0), F(region_fb_boundary_gain, 0),
    F(region_glb_fb_gmv_ratio, 30), F(region_glb_fb_gmv, 30), F(region_fb_pp_mode, 0),
    F(region_fb_sf_mode, 0), F(region_fb_sf_tsf_3x3, 2), F(region_fb_sf_tsf_5x5, 3), F(region_fb_tf_mode, 1),
    F(phase_fb_sel, 1), F(phase_fb_table_0, 0), F(phase_fb_table_1, 0), F(phase_fb_table_2, 1),
    F(phase_fb_table_3, 1), F(phase_fb_table_4, 2), F(phase_fb_table_5, 2), F(phase_fb_table_6, 3),
    F(phase_fb_table_7, 3), F(phase_fb_table_8, 4), F(phase_fb_table_9, 4), F(phase_fb_table_10, 4),
};
#undef F
const struct frc_dbg_table frc_dbg_table_fb_ctrl = {"g_stFbCtrl_Para", fb_ctrl_fields,
                                                    FRC_DBG_COUNT(fb_ctrl_fields)};

// Fallback parameters: how far the MC hardware falls back toward frame repetition when the
// motion field is unreliable.
void fb_para_default(struct frc_fb_ctrl_para* p) {
  if (p == nullptr) return;
  // The rows hold offsets from the whole context, so p has to be the g_stFbCtrl_Para member inside
  // a frc_alg_data, not a free-standing copy.
  frc_dbg_table_defaults(&frc_dbg_table_fb_ctrl, FRC_DBG_CTX_OF(p, g_stFbCtrl_Para));
}

namespace frc_fb {

// Clamping matters because these values are thresholds: a wrapped product would turn a very high
// threshold into a low one and push the level up.
uint32_t sat_u32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }
// Negating in unsigned arithmetic keeps INT32_MIN defined: it gives 2147483648.
uint32_t abs32(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// First-order low-pass where k out of 256 is the weight of the old value s: 0 jumps to x and 256
// holds s. From 100 toward 200, k = 20 gives 192 and k = 240 gives 106. Because the result is a
// rounded integer, a slow filter stops a few units short of x, so small quantities need fraction
// bits.
uint32_t iir(uint32_t s, uint32_t x, uint32_t k) {
  // A weight above 256 would make 256 - w wrap around.
  const uint64_t w = min(k, 256u);
  return static_cast<uint32_t>((static_cast<uint64_t>(s) * w + static_cast<uint64_t>(x) * (256u - w) + 128u) >> 8);
}

// Multiplies by gain / 2^shift, with round added before the shift. The product is 64 bits wide:
// 110000 with gain 13 and shift 4 gives 89375.
uint32_t gain_shift(uint32_t t, uint32_t gain, uint32_t round, uint32_t shift) {
  return sat_u32((static_cast<uint64_t>(t) * gain + round) >> shift);
}
uint32_t gain_pct(uint32_t t, uint32_t pct) { return sat_u32(static_cast<uint64_t>(t) * pct / 100u); }

// Linear interpolation from g_lo at pos 0 to g_hi at pos = span, either way up. The callers keep
// pos inside the span, since outside it the result would extrapolate. An empty or negative span
// returns g_lo and avoids the division by zero.
int32_t blend(int32_t g_lo, int32_t g_hi, int64_t pos, int64_t span) {
  if (span <= 0) return g_lo;
  return static_cast<int32_t>(g_lo + (pos * (static_cast<int64_t>(g_hi) - g_lo)) / span);
}

// Reads the context without changing it, so it can be called more than once a frame with the same
// result. The unselected ratios are returned too, as later steps of fb_ctrl test them on their
// own.
gmv_ratios select_gmv_ratio(const struct frc_alg_data* ctx) {
  const struct frc_fb_ctrl_para* p = &ctx->g_stFbCtrl_Para;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  const struct frc_scene_calc* sc = &ctx->scene_calc;
  gmv_ratios o = {0, 0, 0, 0};

  // Shares of the ME window moving in one x direction and with high x activity.
  const uint32_t B = sc->me_area_norm;
  // An empty ME window leaves both shares at 0 instead of dividing by zero.
  if (B != 0) {
    o.same_direction_ratio =
        static_cast<uint32_t>(min<uint64_t>(100, 100ull * max(r->pos_x_cnt, r->neg_x_cnt) / B));
    o.hi_x_ratio = min(100u, static_cast<uint32_t>(static_cast<uint8_t>(100ull * r->glb_act_hi_x_cnt / B)));
  }

  // How much of the picture follows the global vector.
  o.neighbor = r->gmv_dtl_cnt == 0 ? 0u : sat_u32(100ull * r->cnt_a784 / r->gmv_dtl_cnt);
  const uint32_t nb = static_cast<uint8_t>(o.neighbor);
  const uint32_t gr = sc->gmv_ratio;
  // With nb 60, gr 80 and a same-direction share of 90, modes 0 to 6 give 60, 80, 90, 90, 90, 70
  // and 85. Other values behave like mode 1.
  switch (p->gmv_ratio_sel) {
    case 0: o.g = nb; break;
    case 1: o.g = gr; break;
    case 2: o.g = o.same_direction_ratio; break;
    case 3: o.g = max(nb, o.same_direction_ratio); break;
    case 4: o.g = max(gr, o.same_direction_ratio); break;
    case 5: o.g = (gr + nb) >> 1; break;
    case 6: o.g = max((gr + o.same_direction_ratio) >> 1, gr); break;
    default: o.g = gr; break;
  }
  return o;
}

}  // namespace frc_fb

namespace {

// Levels index the 11-entry MC fallback tables.
constexpr uint32_t fb_level_top = 10;
// Capacity of the median's working copy; a longer history needs a larger value here, or fb_medianX
// returns 0 for it.
constexpr uint32_t median_buf_len = 40;

using frc_fb::abs32;
using frc_fb::blend;
using frc_fb::gain_pct;
using frc_fb::gain_shift;
using frc_fb::iir;
using frc_fb::sat_u32;

// Histories run from the oldest value at index 0 to the newest at len - 1. The length must be at
// least 1.
void push_last(uint32_t* h, uint32_t len, uint32_t v) {
  for (uint32_t i = 0; i + 1 < len; ++i) h[i] = h[i + 1];
  h[len - 1] = v;
}

// The readout carries no single global detail value: the twelve region detail sums cover the
// ME window, so their sum stands for it.
uint32_t glb_dtl_of(const struct frc_alg_data* ctx) {
  uint64_t s = 0;
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) s += ctx->scene_dae_ro_2.region_dtl_sum[k];
  return sat_u32(s);
}

// Turns the weighted count of bad regions into a gain in sixteenths. Counts above 9 share the last
// entry. By default 0 gives 16, no change, and 6 gives 8, which halves the thresholds.
uint8_t tc_gain_of(const struct frc_fb_ctrl_para* p, uint32_t bad_cnt) {
  const uint8_t buf[10] = {p->TC_gain_buf0, p->TC_gain_buf1, p->TC_gain_buf2, p->TC_gain_buf3, p->TC_gain_buf4,
                           p->TC_gain_buf5, p->TC_gain_buf6, p->TC_gain_buf7, p->TC_gain_buf8, p->TC_gain_buf9};
  return buf[min(bad_cnt, 9u)];
}

// The three thresholds the gain chain works on.
struct tc_th {
  // Lower end of the range: a filtered TC below it gives level 0.
  uint32_t s;
  // Upper end: a filtered TC above it gives fallback_level_calc_max before filtering and capping.
  uint32_t l;
  // Limit for a single region's TC in step 8. It takes the TC level, the motion-size gain and the
  // scene boost, but neither the coherence gain of step 5 nor the final filter.
  uint32_t rgn;
};

// Scene change: a SAD jump (or the input stage's scene change) boosts the thresholds by u/16
// for a while and then returns to them linearly, so the new scene's first unreliable vectors
// do not push the level up.
void scene_change_boost(struct frc_alg_data* ctx, tc_th* t) {
  // Counts frames in fb_state, so it must run once per frame. Two counters work side by side:
  // fb_scn_chg_hold blocks a new start, while scn_chg_frame times the boost and the ramp back. The
  // factor is applied to thresholds computed afresh this frame, so it does not build up from frame
  // to frame.
  const struct frc_fb_ctrl_para* p = &ctx->g_stFbCtrl_Para;
  struct frc_fb_state* st = &ctx->fb_state;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  const int32_t sc_state = ctx->film_state.sc_state;
  const int32_t sc_frame = static_cast<int32_t>(ctx->g_stfilm_ctrl_para.sc_fallback_hold_cnt) + 1;

  // The level compared here is this frame's, which the per-frame refresh has set to 0: the
  // second gain is the one in effect.
  const int64_t u = st->glb_fb_level > p->fb_scn_chg_th ? p->fb_scn_chg_gain1 : p->fb_scn_chg_gain2;

  const uint32_t sad = r->glb_sad_sum;
  // The distance is taken in both directions, as a new scene may have a much lower SAD as well as
  // a higher one.
  const uint32_t jump = sad > st->fb_prev_sad ? sad - st->fb_prev_sad : st->fb_prev_sad - sad;
  const bool trigger = jump > p->fb_t_sad_th || (p->fb_scn_chg_chk_vbuf == 1 && sc_state == sc_frame);
  // After a start the hold lasts for the next 40 calls, and triggers within them are ignored, so a
  // burst of SAD jumps cannot keep restarting the boost.
  const bool start = trigger && st->fb_scn_chg_hold == 0;
  if (start) {
    st->fb_scn_chg_hold = 40;
    FRC_TRACE(450, "frc: ========== fb scn_chg_flag ==========\n");
  } else if (st->fb_scn_chg_hold != 0) {
    --st->fb_scn_chg_hold;
  }
  // Stored on held frames too, so the jump compares neighbouring frames rather than this frame
  // with the one that started the boost.
  st->fb_prev_sad = sad;

  const uint32_t F = p->fb_scn_chg_frm_th;
  const int64_t D = static_cast<int64_t>(F) + 1;
  uint32_t* th[3] = {&t->s, &t->l, &t->rgn};
  if (start) {
    st->fb_scn_chg_flag = 1;
    // With fb_scn_chg_frm_th 40 the counter starts at 50. The start frame and the next nine (49
    // down to 41) get the full boost; the frames from 40 down to 0 form the ramp.
    st->scn_chg_frame = sat_u32(static_cast<uint64_t>(F) + (F >> 2));
    for (uint32_t* x : th) *x = gain_shift(*x, static_cast<uint32_t>(u), 0, 4);
    FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, scn_chg=1\n", t->s, t->l);
  } else if (st->fb_scn_chg_flag == 1) {
    bool boosted = false;
    int64_t c = 0;
    // Reached when the counter was started at 0, as with fb_scn_chg_frm_th 0. The flag ends here
    // and c = 0 leaves the thresholds at their own value.
    if (st->scn_chg_frame == 0) {
      st->fb_scn_chg_flag = 0;
    } else {
      --st->scn_chg_frame;
      if (st->scn_chg_frame > F) {
        boosted = true;
      } else {
        c = st->scn_chg_frame;
        // The last ramp frame clears the flag, so the next call leaves the thresholds alone unless
        // a new change starts.
        if (st->scn_chg_frame == 0) st->fb_scn_chg_flag = 0;
      }
    }
    for (uint32_t* x : th) {
      if (boosted) {
        *x = gain_shift(*x, static_cast<uint32_t>(u), 0, 4);
      } else {
        // Linear return from x u/16 (c = D) to x (c = 0).
        const int64_t v = *x;
        // The drop per frame, scaled by 64. For v = 1600, u = 40 and D = 41 it is 153600 / 41 =
        // 3746.
        const int64_t a = (v * (u - 16) * 4) / D;
        // Continuing that example, full boost is 4000. The first ramp frame (c = 40) gives (256000
        // - 3746) >> 6 = 3941, and the last (c = 0) gives (256000 - 153586) >> 6 = 1600, the
        // unboosted value.
        const int64_t y = (4 * v * u - a * (D - c)) >> 6;
        *x = y < 0 ? 0u : sat_u32(static_cast<uint64_t>(y));
      }
    }
    FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, scn_chg_frame=%d\n", t->s, t->l, st->scn_chg_frame);
  }
  FRC_TRACE(450, "frc: TC_th_s=%d,TC_th_l=%d,tc_region_th=%d,scn_frame=%d,scn_flag=%d\n", t->s, t->l, t->rgn,
            st->scn_chg_frame, sc_state);
}

}  // namespace

extern "C" {

// Sorts a private copy, so the caller's history keeps its time order, which push_last relies on.
// Null, empty and more than 40 entries return 0.
uint32_t fb_medianX(const uint32_t* v, uint32_t n) {
  if (n > median_buf_len - 1) printk(KERN_INFO "frc: %s err\n", "fb_medianX");
  if (n == 0 || n > median_buf_len || v == nullptr) return 0;
  uint32_t buf[median_buf_len];
  memcpy(buf, v, n * sizeof(uint32_t));
  // Insertion sort: the histories are short (at most 40) and change slowly, so they are
  // mostly in order already and this costs little more than one pass.
  for (uint32_t i = 1; i < n; ++i) {
    const uint32_t x = buf[i];
    uint32_t j = i;
    for (; j > 0 && buf[j - 1] > x; --j) buf[j] = buf[j - 1];
    buf[j] = x;
  }
  // For an even count this is the upper of the two middle values: with 4 entries, the third
  // smallest.
  const uint32_t mid = n / 2;
  return buf[mid];
}

// Clears the filters, histories and scene-change counters along with the level. The medians then
// start from all-zero histories and stay at 0 until enough nonzero samples have come in to reach
// the middle.
void fb_state_reset(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_fb_state* st = &ctx->fb_state;
  // The register image was captured from the hardware before this reset.
  const uint32_t e60a = st->reg_e60a;
  memset(st, 0, sizeof *st);
  // Has to follow the memset, which would otherwise wipe the saved register image.
  st->reg_e60a = e60a;
  st->mc_fb_mode_e60e = 1;
  st->mc_fb_mode_e60a = 0;
}

// Supplies the filtered TC that fb_ctrl places between its thresholds, so it belongs before
// fb_ctrl in each frame. A median first removes single outliers, then the low-pass smooths what
// remains.
void me_cal_iir(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_fb_ctrl_para* p = &ctx->g_stFbCtrl_Para;
  struct frc_fb_state* st = &ctx->fb_state;
  struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;

  // The motion field of a new scene's first frames says nothing about the scene: start the
  // TC history afresh.
  if (static_cast<int32_t>(ctx->film_state.sc_state) ==
      static_cast<int32_t>(ctx->g_stfilm_ctrl_para.sc_fallback_hold_cnt) + 1)
    st->tc_clear_cnt = static_cast<int16_t>(min(static_cast<uint32_t>(p->clear_tc_count_max), 0x7FFFu));

  // Taken before the clearing below zeroes the readout, which is why that branch has to set value
  // to 0 as well.
  uint32_t value = r->glb_t_consis;
  // Runs for clear_tc_count_max frames from the scene change on; with the default 1, just the
  // frame that set the counter. It also zeroes the TC readout in the context, so code that runs
  // later in the frame sees 0 there. region_t_consis, which step 8 of fb_ctrl uses, is left as
  // read.
  if (st->tc_clear_cnt > 0) {
    r->glb_t_consis = 0;
    st->glb_TC_iir = 0;
    struct frc_region_fb_state* rs = &ctx->region_fb_state;
    // The row and column counts are state values, so they are limited to the array dimensions
    // before they bound the loops.
    const uint32_t rows = min(static_cast<uint32_t>(rs->region_rows), static_cast<uint32_t>(FRC_ME_RGN_ROWS));
    const uint32_t cols = min(static_cast<uint32_t>(rs->region_cols), static_cast<uint32_t>(FRC_ME_RGN_COLS));
    for (uint32_t i = 0; i < rows; ++i)
      for (uint32_t j = 0; j < cols; ++j) {
        r->region_fb_t_consis[i][j] = 0;
        rs->rgn_tc_iir[i][j] = 0;
      }
    // Without this, samples of the old scene would come back through the median once clearing
    // ends.
    memset(st->glb_tc_hist, 0, sizeof st->glb_tc_hist);
    --st->tc_clear_cnt;
    value = 0;
  }
  push_last(st->glb_tc_hist, FRC_TC_HIST_LEN, value);
  st->TC_Median = fb_medianX(st->glb_tc_hist, FRC_TC_HIST_LEN);
  FRC_TRACE(450, "frc: TC_Median=%d, glb_TC_iir=%d\n", st->TC_Median, st->glb_TC_iir);

  // By default the filter rises fast and falls slowly: from 0 toward a median of 100000 it reaches
  // 92188 in one frame, from 100000 toward 0 it only drops to 93750. A motion field that turns bad
  // shows at once, and trust returns gradually.
  st->glb_TC_iir = iir(st->glb_TC_iir, st->TC_Median, st->glb_TC_iir < st->TC_Median ? p->glb_tc_iir_up : p->glb_tc_iir_dn);
  FRC_TRACE(458, "frc: TC=%d, TC_Median=%d, glb_TC_iir=%d\n", r->glb_t_consis, st->TC_Median, st->glb_TC_iir);
  FRC_TRACE(458, "frc: sad=%d, bad_sad_cnt=%d\n", r->glb_sad_sum, r->glb_bad_sad_cnt);
}

// Starts from base thresholds, multiplies them by one content gain after another, filters them,
// and turns the position of glb_TC_iir between them into a level. Higher thresholds mean less
// fallback. Run it once per frame, after me_cal_iir: each call advances histories, filters and
// counters. Later steps use results of earlier ones, such as tc_gain in step 15, so the order of
// the steps matters.
void fb_ctrl(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_fb_ctrl_para* p = &ctx->g_stFbCtrl_Para;
  struct frc_fb_state* st = &ctx->fb_state;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  const struct frc_scene_dae_ro_1* g1 = &ctx->scene_dae_ro;
  const struct frc_scene_calc* sc = &ctx->scene_calc;
  const struct frc_inp2dae_info* info = &ctx->inp2dae_info;
  const uint32_t glb_dtl = glb_dtl_of(ctx);

  // 1, 2. Shares of the ME window moving in one x direction and with high x activity; how
  // much of the picture follows the global vector.
  const uint32_t B = sc->me_area_norm;
  const frc_fb::gmv_ratios ratios = frc_fb::select_gmv_ratio(ctx);
  const uint32_t same_direction_ratio = ratios.same_direction_ratio;
  const uint32_t hi_x_ratio = ratios.hi_x_ratio;
  const uint32_t neighbor = ratios.neighbor;
  const uint32_t gr = sc->gmv_ratio;
  const uint32_t g = ratios.g;
  FRC_TRACE(450, "frc: same_direction_ratio=%d\n", same_direction_ratio);

  FRC_TRACE(449, "frc: neighbor=%3d, gmv_ratio=%3d,dir_ratio=%3d\n", neighbor, gr, same_direction_ratio);
  FRC_TRACE(458, "frc: gmv_ratio=%d, same_direction_xratio=%d\n", g, same_direction_ratio);

  // 3. A coherent global motion is easy to compensate: raise the thresholds with its share.
  uint32_t gmv_ratio_gain = p->fb_gain_gmv_ratio_s;
  // Between the two limits the gain is interpolated: with the defaults, g = 72 lies halfway from
  // 48 to 96 and gives 8 + 24 * 8 / 48 = 12, that is 1.5 times the threshold.
  if (g >= p->fb_gmv_ratio_th_l)
    gmv_ratio_gain = p->fb_gain_gmv_ratio_l;
  else if (g <= p->fb_gmv_ratio_th_s || p->fb_gmv_ratio_th_l == p->fb_gmv_ratio_th_s)
    gmv_ratio_gain = p->fb_gain_gmv_ratio_s;
  else
    gmv_ratio_gain = static_cast<uint8_t>(blend(p->fb_gain_gmv_ratio_s, p->fb_gain_gmv_ratio_l,
                                                static_cast<int64_t>(g) - p->fb_gmv_ratio_th_s,
                                                static_cast<int64_t>(p->fb_gmv_ratio_th_l) - p->fb_gmv_ratio_th_s));

  // 4. Base thresholds from the TC level; film content tolerates more inconsistency.
  uint32_t L = ctx->glb_state.TC_level != 0 ? ctx->glb_state.TC_level : p->base_TC_level;
  const uint8_t film_mode = ctx->film_state.film_mode;
  // Modes 13 to 16 raise the level by half. A level of 16 becomes 24, which lifts a base threshold
  // of 110000 to 165000.
  if (film_mode >= 13 && film_mode <= 16) L = static_cast<uint8_t>((3u * L) >> 1);
  FRC_TRACE(450, "frc: glb_base_TC_level=%2d\n", L);
  // The level counts sixteenths, so 16 uses the base values as they stand.
  tc_th t = {gain_shift(p->base_TC_th_s, L, 0, 4), gain_shift(p->base_TC_th_l, L, 0, 4),
             gain_shift(p->fb_t_consis_region_th, L, 0, 4)};

  // 5.
  t.s = gain_shift(t.s, gmv_ratio_gain, 0, 3);
  t.l = gain_shift(t.l, gmv_ratio_gain, 0, 3);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, gmv_ratio_gain=%d\n", t.s, t.l, gmv_ratio_gain);

  // 6. Motion size in ME pixels.
  const uint32_t ax = static_cast<uint16_t>(abs32(g1->gmv.x));
  const uint32_t ay = static_cast<uint16_t>(abs32(g1->gmv.y));
  // The size is the sum of both absolute components, not the vector's length. Each is shifted by 2
  // plus the low two bits of its scale: 400 at scale 1 becomes 400 >> 3 = 50.
  const uint32_t me_gmv = (ay >> ((info->me_scale_y & 3u) + 2u)) + (ax >> ((info->me_scale_x & 3u) + 2u));
  const uint32_t rm = p->gmv_ratio_sel_for_mv == 0 ? gr : g;
  uint32_t gmv_gain = p->fb_gain_gmv_s;
  // By default a size of 72 is halfway between 24 and 120 and gives gain 12, or 1.5 times.
  if (me_gmv <= p->fb_gmv_th_s)
    gmv_gain = p->fb_gain_gmv_s;
  else if (me_gmv > p->fb_gmv_th_l)
    gmv_gain = p->fb_gain_gmv_l;
  else
    gmv_gain = static_cast<uint8_t>(blend(p->fb_gain_gmv_s, p->fb_gain_gmv_l,
                                          static_cast<int64_t>(me_gmv) - p->fb_gmv_th_s,
                                          static_cast<int64_t>(p->fb_gmv_th_l) - p->fb_gmv_th_s));
  // Motion size counts only when enough of the picture shares the global motion. At or below the
  // limit the vector says little about the whole picture and the small-motion gain applies.
  if (rm <= p->fb_gmv_ratio_th_for_gmv) gmv_gain = p->fb_gain_gmv_s;
  t.s = gain_shift(t.s, gmv_gain, 0, 3);
  t.l = gain_shift(t.l, gmv_gain, 0, 3);
  // The region limit takes this gain too; otherwise a fast pan would raise the count of bad
  // regions in step 8.
  t.rgn = gain_shift(t.rgn, gmv_gain, 0, 3);
  FRC_TRACE(450, "frc: gmvx=%d, gmvy=%d, me_gmv=%d\n", g1->gmv.x, g1->gmv.y, me_gmv);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, gmv_gain=%d, me_gmv=%d\n", t.s, t.l, gmv_gain, me_gmv);

  // 7.
  scene_change_boost(ctx, &t);
  FRC_TRACE(450, "frc: gmv_gain=%d\n", gmv_gain);

  // 8. Regions whose TC is bad: the centre and whole bad rows weigh more.
  push_last(st->region_tc_bad_hist, FRC_TC_BAD_HIST_LEN, 0);
  // The history was shifted just before with 0 as a placeholder; the newest slot gets the real
  // count once the regions are weighed.
  uint32_t bad = 0, top = 0, bottom = 0;
  for (uint32_t i = 0; i < FRC_RGN_CNT; ++i) {
    if (r->region_t_consis[i] <= t.rgn) continue;
    if (i <= 3) {
      bad += 1;
      ++top;
    } else if (i >= 8) {
      bad += 1;
      ++bottom;
    } else {
      // Regions are numbered row by row, four to a row. In the middle row the outer two, 4 and 7,
      // weigh 2 and the inner two, 5 and 6, weigh 3.
      bad += (i == 4 || i == 7) ? 2u : 3u;
    }
  }
  // A fully bad top or bottom row thus counts 6 rather than 4. With all twelve regions bad the
  // total is 6 + 10 + 6 = 22.
  if (top == 4) bad += 2;
  if (bottom == 4) bad += 2;
  uint32_t* bh = st->region_tc_bad_hist;
  bh[FRC_TC_BAD_HIST_LEN - 1] = bad;
  // Taking the median over recent frames keeps one odd frame from changing the gain.
  const uint32_t region_tc_bad_cnt = static_cast<uint8_t>(fb_medianX(bh, FRC_TC_BAD_HIST_LEN));
  const uint32_t tc_gain = tc_gain_of(p, region_tc_bad_cnt);
  t.s = gain_shift(t.s, tc_gain, 0, 4);
  t.l = gain_shift(t.l, tc_gain, 0, 4);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, region_tc_bad_cnt=%d, gain=%d\n", t.s, t.l, region_tc_bad_cnt,
            tc_gain);
  FRC_TRACE(452, "frc: region_tc_bad_cnt=%d, region_tc_bad_cnt_real=%d %d %d %d %d\n", region_tc_bad_cnt, bh[4],
            bh[3], bh[2], bh[1], bh[0]);
  if (st->glb_TC_iir > 100000) FRC_TRACE(452, "frc: glb_TC_iir=%d\n", st->glb_TC_iir);

  // 9. SC: a steady high SC level is handled well by the hardware.
  push_last(st->sc_hist, FRC_SC_HIST_LEN, r->blk[0].sum_a);
  const uint32_t SC_Median = fb_medianX(st->sc_hist, FRC_SC_HIST_LEN);
  uint32_t sc_gain = 8;
  // The gain is interpolated downward from the upper limit, where 8 is neutral, to fb_sc_gain at
  // the lower one. As that also defaults to 8, this step changes nothing until it is tuned.
  if (SC_Median <= p->fb_sc_th_s)
    sc_gain = p->fb_sc_gain;
  else if (SC_Median >= p->fb_sc_th_l || p->fb_sc_th_l == p->fb_sc_th_s)
    sc_gain = 8;
  else
    sc_gain = static_cast<uint8_t>(blend(8, p->fb_sc_gain, static_cast<int64_t>(p->fb_sc_th_l) - SC_Median,
                                         static_cast<int64_t>(p->fb_sc_th_l) - p->fb_sc_th_s));
  t.s = gain_shift(t.s, sc_gain, 0, 3);
  t.l = gain_shift(t.l, sc_gain, 0, 3);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, SC_Median=%d, sc_gain=%d\n", t.s, t.l, SC_Median, sc_gain);

  // 10. Black bars shrink the ME window and with it the TC sums.
  const uint32_t me_bb_ratio = max(p->me_bb_ratio_rate == 0 ? 0u : B / p->me_bb_ratio_rate, 50u);
  // The window size divided by me_bb_ratio_rate is used as a percentage. With 324, a window of
  // 32400 keeps the thresholds and one of 24300 scales them to 75 percent. The floor of 50 stops a
  // tiny window, or a rate of 0, from driving them to zero.
  t.s = gain_pct(t.s, me_bb_ratio);
  t.l = gain_pct(t.l, me_bb_ratio);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, me_bb_ratio=%d\n", t.s, t.l, me_bb_ratio);

  // 11. Logo pixels carry no motion: scale by the share of the logo window free of logo, on
  // moving content only. A count above the window area gives a negative share: the floor holds.
  const int64_t A = static_cast<int64_t>(ctx->logo_state_2.logo_hsize) * ctx->logo_state_2.logo_vsize;
  int64_t no_logo_ratio = 50;
  // Dividing by A / 100 needs at least 100 pixels; a smaller window keeps the floor of 50. For
  // 10000 pixels with 3000 of logo the result is 7000 / 100 = 70.
  if (A / 100 != 0) {
    no_logo_ratio = (A - static_cast<int64_t>(ctx->scene_dpe_ro.logo_pxl_cnt[FRC_LOGO_IP])) / (A / 100);
    no_logo_ratio = min(max(no_logo_ratio, static_cast<int64_t>(50)), static_cast<int64_t>(100));
  }
  if (info->all_film_norm_4k > ctx->st_me_rule_para.mer4_glb_motion_eq0_th) {
    t.s = gain_pct(t.s, static_cast<uint32_t>(no_logo_ratio));
    t.l = gain_pct(t.l, static_cast<uint32_t>(no_logo_ratio));
    FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, no_logo_ratio=%d\n", t.s, t.l, static_cast<int>(no_logo_ratio));
  }

  // 12. Much high horizontal activity: the vectors are less trustworthy.
  uint32_t hi_mvx_gain = 16;
  // Here the gain falls as the share grows: 80 between the defaults 78 and 83 gives 16 + 2 * (8 -
  // 16) / 5 = 13, the division truncating toward zero.
  if (hi_x_ratio <= p->fb_hix_ratio_th_s || p->fb_hix_ratio_th_s == p->fb_hix_ratio_th_l)
    hi_mvx_gain = 16;
  else if (hi_x_ratio >= p->fb_hix_ratio_th_l)
    hi_mvx_gain = p->fb_hix_gain_l;
  else
    hi_mvx_gain = static_cast<uint8_t>(blend(16, p->fb_hix_gain_l, static_cast<int64_t>(hi_x_ratio) - p->fb_hix_ratio_th_s,
                                             static_cast<int64_t>(p->fb_hix_ratio_th_l) - p->fb_hix_ratio_th_s));
  // Two cases cancel the cut: a share so high that nearly the whole picture moves this way, and
  // motion that largely follows the global vector. Either one points to a coherent pan.
  if (hi_x_ratio >= p->fb_hix_ratio_th || rm > p->fb_gmv_ratio_th_for_gmv) hi_mvx_gain = 16;
  // Adding 8, half of the divisor 16, rounds to nearest, so a neutral gain of 16 returns the
  // threshold unchanged.
  t.s = gain_shift(t.s, hi_mvx_gain, 8, 4);
  t.l = gain_shift(t.l, hi_mvx_gain, 8, 4);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, hi_mvx_gain=%d, hi_x_ratio=%d, hi_mvx_th_s=%d, hi_mvx_th_l=%d\n", t.s,
            t.l, hi_mvx_gain, hi_x_ratio, p->fb_hix_ratio_th_s, p->fb_hix_ratio_th_l);

  // 13. Fast motion over detailed content.
  const uint32_t hdtl = ctx->scene_bbd_spatial_ro.h_detail_glb_val;
  const uint32_t vdtl = ctx->scene_bbd_spatial_ro.v_detail_glb_val;
  // Taking the smaller value requires detail in both directions. Detail is compared in units of
  // 10000, so the default 120 is passed from 1210000 on.
  if (min(hdtl, vdtl) / 10000u > p->fb_fm_dtl_s) {
    // All three conditions must hold; the default gain of 8 then halves both thresholds and so
    // raises the level.
    const bool fast = glb_dtl / 10000u < p->fb_fm_dtl_l && hi_x_ratio > p->fb_fm_hix_th && me_gmv > p->fb_fm_gmv_th;
    const uint32_t fast_move_gain = fast ? p->fb_fm_gain : 16u;
    t.s = gain_shift(t.s, fast_move_gain, 8, 4);
    t.l = gain_shift(t.l, fast_move_gain, 8, 4);
    FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, fast_move_gain=%d, hdtl=%d, vdtl=%d, dtl=%d\n", t.s, t.l,
              fast_move_gain, hdtl, vdtl, glb_dtl);
  }

  // 14. Fast panning over detail with few bad SAD blocks.
  const uint32_t dtl = glb_dtl / 10000u;
  const uint32_t bsad = r->glb_bad_sad_cnt;
  // The more bad SAD blocks there are, the more detail is needed to accept the frame. By default
  // 1200 bad blocks fail with detail 450, since the first tier wants fewer than 1000, but pass the
  // second with 510.
  const bool dtl_cond = (bsad < p->fb_fp_badsad_th1 && dtl > p->fb_fp_dtl_th1) ||
                        (bsad < p->fb_fp_badsad_th2 && dtl > p->fb_fp_dtl_th2) ||
                        (bsad < p->fb_fp_badsad_th3 && dtl > p->fb_fp_dtl_th3);
  const bool dir_cond = same_direction_ratio >= p->fb_fp_same_dir_ratio_th;
  const bool mot_cond = hi_x_ratio < p->fb_fp_hix_th && me_gmv > p->fb_fp_gmv_th;
  uint32_t fast_panning_gain = 8;
  // The gain is in eighths, so the defaults raise the thresholds by 25/8 or 42/8. Many bad regions
  // get the larger one, which offsets the cut that step 8 made for the same regions.
  if (dtl_cond && dir_cond && mot_cond)
    fast_panning_gain = region_tc_bad_cnt < p->fb_fp_badrgn_cnt ? p->fb_fp_gain_s : p->fb_fp_gain_l;
  t.s = gain_shift(t.s, fast_panning_gain, 4, 3);
  t.l = gain_shift(t.l, fast_panning_gain, 4, 3);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, fast_panning_gain=%d, bad_sad_cnt=%d, cond=%d,%d,%d\n", t.s, t.l,
            fast_panning_gain, bsad, dir_cond ? 1 : 0, mot_cond ? 1 : 0, dtl_cond ? 1 : 0);

  // 15. Vertical scrolling text: detailed regions moving down by about 100 ME units in a band
  // of adjacent columns.
  uint32_t scroll[3] = {0, 0, 0};
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    // The unsigned view drops upward motion without a sign test: -100 becomes 65436, far above the
    // range.
    const uint32_t y = static_cast<uint16_t>(r->region_mv[0][k].y);
    if (y < 91 || y > 114 || r->region_dtl_sum[k] <= 250000) continue;
    const uint32_t col = k % 4;
    // The three bands overlap: columns 0 and 1, 1 and 2, 2 and 3. Each covers six regions, so a
    // count above 4 means at least five of the six.
    if (col <= 1) ++scroll[0];
    if (col == 1 || col == 2) ++scroll[1];
    if (col >= 2) ++scroll[2];
  }
  const bool scrolling = scroll[0] > 4 || scroll[1] > 4 || scroll[2] > 4;
  // The count rises by 1 and falls by 3, so scrolling has to last 81 frames from zero to take
  // effect. From the cap of 96 it survives five frames without scrolling (81) and is lost on the
  // sixth (78).
  const int32_t sv = static_cast<int32_t>(st->scroll_cnt) + (scrolling ? 1 : -3);
  st->scroll_cnt = static_cast<uint8_t>(clamp(sv, 0, 96));
  // A very low gain from step 8 has already cut the thresholds hard, so it is answered with 36/8
  // instead of 18/8.
  const uint32_t scroll_gain = sv > 80 ? (tc_gain <= 7 ? 36u : 18u) : 8u;
  t.s = gain_shift(t.s, scroll_gain, 4, 3);
  t.l = gain_shift(t.l, scroll_gain, 4, 3);
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, scroll_gain=%d, scroll_cnt=%d, scroll=%d,%d,%d\n", t.s, t.l,
            scroll_gain, st->scroll_cnt, scroll[0], scroll[1], scroll[2]);

  // 16. Both thresholds follow with the weight chosen by the small one.
  const uint32_t k = st->tc_th_s_iir < t.s ? p->TC_th_iir_up : p->TC_th_iir_dn;
  // Sharing one weight keeps the pair in order: if the small threshold was not above the large one
  // before and is not now, it is not afterwards. By default they rise slowly (232) and fall
  // quickly (64).
  st->tc_th_s_iir = iir(st->tc_th_s_iir, t.s, k);
  st->tc_th_l_iir = iir(st->tc_th_l_iir, t.l, k);

  // 17. Raw level: where the filtered TC lies between the thresholds.
  const uint32_t T = st->glb_TC_iir;
  const uint32_t ts = st->tc_th_s_iir;
  const uint32_t tl = st->tc_th_l_iir;
  uint32_t raw = 0;
  // The order of the tests protects the division: in the last branch ts <= T <= tl with ts and tl
  // different, so neither difference is negative and the divisor is not 0. With T = 200000, ts =
  // 110000 and tl = 470000 the result is 90000 * 40 / 360000 = 10.
  if (ts > T)
    raw = 0;
  else if (tl < T)
    raw = p->fallback_level_calc_max;
  else if (tl == ts)
    raw = 0;
  else
    raw = static_cast<uint32_t>(static_cast<uint64_t>(T - ts) * p->fallback_level_calc_max / (tl - ts));
  st->fb_level_raw = static_cast<uint8_t>(raw);
  // Twelve fraction bits let the filter move by less than a level; on whole levels its rounding
  // would stop it short of the target.
  const uint32_t target = raw << 12;
  st->fb_level_iir =
      iir(st->fb_level_iir, target, st->fb_level_iir < target ? p->fb_level_iir_up : p->fb_level_iir_dn);

  // 18. The level indexes 11-entry tables downstream.
  const uint32_t top_level = min(static_cast<uint32_t>(p->fallback_level_max), fb_level_top);
  // Adding 0x800 rounds to the nearest level. From 0 toward level 10 with the default weight 236,
  // the first frame gives 3200, which rounds to level 1. The cap applies to the output, not to the
  // filter: after a climb toward 40 the filter must fall below 9.5 before the level leaves 10.
  // fallback_level_max can lower the cap but not lift it above 10.
  const uint32_t level = min(top_level, static_cast<uint32_t>((static_cast<uint64_t>(st->fb_level_iir) + 0x800u) >> 12));
  st->glb_fb_level = static_cast<uint8_t>(level);
  st->fb_conv = static_cast<uint8_t>(level);

  // 19.
  FRC_TRACE(458, "frc: TC_th_s=%d, TC_th_l=%d, mc_fallback_level=%d\n", ts, tl, level);
  FRC_TRACE(450, "frc: TC_Median=%d, glb_TC_iir=%d\n", st->TC_Median, T);
  FRC_TRACE(450, "frc: gmv_ratio=%d, gmv_ratio_gain=%d\n", g, gmv_ratio_gain);
  FRC_TRACE(450, "frc: TC_th_s=%d, TC_th_l=%d\n", ts, tl);
  FRC_TRACE(450, "frc: mc_fallback_level=%d\n", level);
  FRC_TRACE(457, "frc: %d, %d, %d, %d, %d, %d\n", r->glb_t_consis, st->TC_Median, T, ts, tl, level);
  FRC_TRACE(456, "frc: %d, %d, %d, %d, %d, %d, %d, %d, %d, %d\n", g, me_gmv, region_tc_bad_cnt, glb_dtl,
            r->glb_act_hi_x_cnt, r->glb_act_hi_y_cnt, r->glb_sad_sum, bsad, level, r->glb_t_consis);
}

// Post-processing of the level toward a separately estimated level: no step of the frame
// calls it and no step produces the estimate it would blend in, so it is kept empty.
void fb_post_proc(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
