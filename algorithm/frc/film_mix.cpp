// Mixed film and video check: video-rate content inside film material (scrolling captions, a
// video inset) would judder if shown with the cadence's repeated frames, so a window that keeps
// moving on the cadence's repeat frames drops the film mode. Two caption detectors watch the
// top middle and the corner regions.
#include "film_mix.h"

#include "frc_trace.h"

namespace {

// Stops at zero, so an idle uint8_t counter cannot wrap to 255 and pass a threshold.
uint8_t dec(uint8_t v) { return v != 0 ? static_cast<uint8_t>(v - 1) : 0; }

}  // namespace

extern "C" {

// Leaves its verdict in c_tep, which mix_mode_sub_check reads to pick its gain and compare level,
// so it has to run before the window loop.
void subtitle_detect_region1(struct frc_alg_data* ctx) {
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  const uint32_t* D = ctx->scene_input_ro.region_8d2e;
  // Region to judge, then the neighbour it is measured against; each pair appears in both
  // directions.
  static const uint8_t pair[4][2] = {{1, 2}, {2, 1}, {5, 6}, {6, 5}};
  bool small[4] = {};
  uint32_t s_cnt = 0;
  uint32_t b_cnt = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t c = D[pair[i][0]];
    const uint64_t nb = D[pair[i][1]];
    // Small means under the fixed minimum or under 1% of the neighbour: motion 40 beside 5000
    // gives 4000 < 5000. The 64-bit operands keep the factor of 100 from overflowing.
    small[i] = c < p->wind12_mot1_min_th || 100 * c < nb;
    s_cnt += small[i] ? 1 : 0;
    // A region between the two thresholds counts as neither small nor big.
    if (c > p->wind12_mot1_max_th && 100 * c > nb) b_cnt++;
    FRC_TRACE(201, "frc: i=%d,idx=%d,mot=%d\n", i, pair[i][0], static_cast<int32_t>(c));
  }
  // A caption line lights some of the middle regions while its neighbours stay calm.
  bool tep = s_cnt == 3;
  // With two calm regions a clearly moving one is required as well, and the calm ones must not lie
  // crosswise (1 with 6, or 2 with 5). None, one or four calm regions never count as a caption.
  if (s_cnt == 2 && b_cnt >= 1) {
    const bool diag = (small[0] && small[3]) || (small[1] && small[2]);
    tep = !diag;
  }
  ctx->film_state.mix.c_tep = tep ? 1 : 0;
  FRC_TRACE(201, "frc: s_cnt=%d,b_cnt=%d\n", s_cnt, b_cnt);
}

// Compares each corner region with two other regions and a smoothed small-window level, then turns
// the hits into hold counters. It needs no result from subtitle_detect_region1.
void subtitle_detect_region2(struct frc_alg_data* ctx) {
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_mix* mx = &ctx->film_state.mix;
  const uint32_t* R = ctx->scene_input_ro.region_mot;
  const uint32_t* SMALL = ctx->film_state.track.small_iir_win;
  // Columns: region under test, first and second region to compare with, index into small_iir_win.
  static const uint8_t corner[4][4] = {{0, 3, 2, 0}, {3, 0, 1, 0}, {8, 11, 10, 1}, {11, 8, 9, 1}};
  bool lit[4] = {};
  bool dn = false;
  for (int i = 0; i < 4; ++i) {
    const uint32_t r = corner[i][0], pp = corner[i][1], q = corner[i][2], w = corner[i][3];
    // Motion persistence from 0 to 16: one up on a call with motion, one down without.
    uint8_t& cc = mx->corner_cnt[i];
    if (R[r] > 0)
      cc = cc < 16 ? static_cast<uint8_t>(cc + 1) : 16;
    else
      cc = dec(cc);
    const uint64_t v = R[r];
    // The ratios are in sixteenths, so 16 means equal and 32 means double: a compare region at 100
    // then needs more than 200. All three tests are strict, so a corner without motion is never
    // lit.
    lit[i] = v > (static_cast<uint64_t>(R[pp]) * p->mix_subtitle_cmp1_ratio) / 16 &&
             v > (static_cast<uint64_t>(R[q]) * p->mix_subtitle_cmp2_ratio) / 16 &&
             v > (static_cast<uint64_t>(SMALL[w]) * p->mix_subtitle_cmp3_ratio) / 16;
    // The counter was updated just above, so a lit corner needs a net three calls with motion
    // before it counts here.
    if (lit[i] && cc > 2) dn = true;
    FRC_TRACE(201, "frc: i=%d,cur_idx=%d,cmp1=%d,cmp2=%d,cmp3=%d,flag=%d\n", i, r, pp, q, w, lit[i] ? 1 : 0);
    FRC_TRACE(201, "frc: cur_idx=%d,pre=%d,cmp1=%d,cmp2=%d,cmp3=%d\n", static_cast<int32_t>(R[r]), 0,
              static_cast<int32_t>(R[pp]), static_cast<int32_t>(R[q]), static_cast<int32_t>(SMALL[w]));
  }
  // A hit reloads the counter and calls without one run it down, so 8 reaches zero on the eighth
  // miss. Unlike this one, the two below reload without the persistence test.
  mx->dn_cnt = dn ? 8 : dec(mx->dn_cnt);
  mx->up_cnt = (lit[0] || lit[1]) ? 5 : dec(mx->up_cnt);
  mx->cnt = (lit[2] || lit[3]) ? 5 : dec(mx->cnt);
  FRC_TRACE(201, "frc: dn_cnt=%d,up_cnt=%d,cnt=%d\n", mx->dn_cnt, mx->up_cnt, mx->cnt);
}

// Decides for one window on one frame: its motion must exceed a gain times the compare level C and
// also reach the floor T. It changes no state; frc_mix_mod_check_new does the counting.
int mix_mode_sub_check(struct frc_alg_data* ctx, uint32_t e, uint32_t w_e, uint32_t w_5, uint32_t flag_e,
                       uint32_t sub_mode_e, uint32_t mix_mode, uint32_t small_5, uint32_t small_g, uint32_t w_g) {
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  const struct frc_film_mix* mx = &ctx->film_state.mix;
  const uint32_t big = ctx->film_state.track.big_iir_win[e < FRC_FILM_WIN ? e : 0];
  uint32_t T = p->mix_mode_glb_th;
  // Strong motion against the small level lifts the floor to 1/70 of the big level if that is
  // higher: big = 7000 gives at least 100.
  if (p->mix_mode_big_check != 0 && w_e > 4ull * small_5) T = big / 70 > T ? big / 70 : T;

  // A caption in the top band also moves the reference: blend in the compare window.
  uint32_t C = w_5;
  if (p->mix_c_telop_th_adj_en != 0 && mx->c_tep == 1) {
    // Weight of w_g in sixteenths; the cap keeps 16 - inv from wrapping below zero. With w_5 =
    // 160, w_g = 320 and inv = 4, C is (1920 + 1280 + 8) >> 4 = 200.
    const uint32_t inv = p->mix_c_inv_ratio < 16 ? p->mix_c_inv_ratio : 16u;
    C = static_cast<uint32_t>(
        (static_cast<uint32_t>(w_5 * (16u - inv)) + static_cast<uint32_t>(w_g * inv) + 8u) >> 4);
  }
  const bool both = flag_e != 0 && sub_mode_e != 0;
  const uint32_t n = w_e < w_5 ? w_e : w_5;
  uint32_t G;
  if (mx->c_tep == 1 && p->mix_sub_title_adj_en != 0)
    G = 3;
  else if (both)
    G = p->mix_cmp_gain;
  else
    G = n > p->mix_noise_th ? 12u : p->mix_noise_gain;
  // G counts quarters: 3 asks for more than 0.75 of C, 12 for more than three times C. At C = 200
  // the limits are 150 and 600.
  const bool mixed = w_e > (static_cast<uint32_t>(G * C) >> 2);
  // The noise floor applies only while mixed mode is off, so entering is harder than staying. With
  // small levels 30 and 50 and ratio 16 it is 40 * 16 >> 3 = 80.
  if (mix_mode == 0) {
    const uint32_t nt = static_cast<uint32_t>(p->mix_noise_ratio * ((small_5 + small_g) >> 1)) >> 3;
    if (nt > T) T = nt;
  }
  const int res = mixed && w_e >= T ? 1 : 0;
  FRC_TRACE(202, "frc: min_th=%d,c_glb=%d,mix_en=%d,c_tep=%d,noise_gain=%d,s_c=%d,s_i=%d,big=%d\n",
            static_cast<int32_t>(T), static_cast<int32_t>(C), mixed ? 1 : 0, mx->c_tep, G,
            static_cast<int32_t>(small_5), static_cast<int32_t>(small_g), static_cast<int32_t>(big));
  if (e == 3 && FRC_TRACE_ON(269)) {
    printk(KERN_INFO "frc: 1min_th=%d,c_glb=%d,mix_en=%d,c_tep=%d,noise_gain=%d,s_c=%d,s_i=%d,big=%d\n",
           static_cast<int32_t>(T), static_cast<int32_t>(C), mixed ? 1 : 0, mx->c_tep, G,
           static_cast<int32_t>(small_5), static_cast<int32_t>(small_g), static_cast<int32_t>(big));
    printk(KERN_INFO "frc: 2min_th=%d,c_glb=%d,glb=%d,mix_en=%d,c_tep=%d,noise_gain=%d,s_c=%d,s_i=%d,big=%d\n",
           static_cast<int32_t>(T), static_cast<int32_t>(C), static_cast<int32_t>(w_e), res, mx->c_tep, G,
           static_cast<int32_t>(small_5), static_cast<int32_t>(small_g), static_cast<int32_t>(big));
  }
  return res;
}

// Runs the caption detectors, checks windows 0 to 4 against window 5 and a partner, and returns 1
// once a window's counter passes the threshold. It reads mix_mode as the previous state but does
// not write it; the early returns leave the counters as they were.
int frc_mix_mod_check_new(struct frc_alg_data* ctx, const uint32_t (*win_hist)[FRC_FILM_HIST], uint32_t exp_flag,
                          uint32_t mode, uint32_t in_resolution) {
  struct frc_film_state* fs = &ctx->film_state;
  struct frc_film_mix* mx = &fs->mix;
  const struct frc_film_track* t = &fs->track;
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  // Frames that carry a new picture anyway say nothing about video content.
  if (fs->film_mode != 0 && exp_flag == 1) return mx->mix_mode;
  if (win_hist == nullptr) return 0;
  subtitle_detect_region1(ctx);
  subtitle_detect_region2(ctx);

  uint32_t W[FRC_FILM_WIN];
  for (int k = 0; k < FRC_FILM_WIN; ++k) W[k] = win_hist[k][FRC_FILM_HIST - 1];
  FRC_TRACE(200, "frc: frc resolution: %d", in_resolution);
  FRC_TRACE(202, "frc: mix_mod=%d,sb=%d,exp_flag=%d,mode=%d\n", mx->mix_mode, t->big_hist[FRC_FILM_HIST - 1],
            exp_flag, mode);
  FRC_TRACE(270, "frc: %d %d %d", static_cast<int32_t>(W[3]), static_cast<int32_t>(t->glb_hist[FRC_FILM_HIST - 1]),
            exp_flag);
  FRC_TRACE(269, "frc: filmW %d %d:%d %d %d %d %d %d", exp_flag, fs->film_mode, static_cast<int32_t>(W[0]),
            static_cast<int32_t>(W[1]), static_cast<int32_t>(W[2]), static_cast<int32_t>(W[3]),
            static_cast<int32_t>(W[4]), static_cast<int32_t>(W[5]));

  // Partner window for each checked window: 0 and 1 face each other, as do 3 and 4, and 2 uses 0.
  static const uint8_t cmp[5] = {1, 0, 0, 4, 3};
  // Bounds the index into cnt[] below; an out-of-range mode counts as 0.
  const uint32_t n_mode = t->n_mode < FRC_FILM_ROWS ? t->n_mode : 0;
  int result = 0;
  for (uint32_t e = 0; e < 5; ++e) {
    // Large-format inputs keep only the window that is reliable at their size.
    if ((in_resolution == 4 || in_resolution == 6) && e != 4) continue;
    const uint32_t g = cmp[e];
    const uint32_t flag_e = t->win_flag_hist[e][FRC_FILM_HIST - 1];
    const uint32_t sm = t->sub_mode[e];
    const int m = mix_mode_sub_check(ctx, e, W[e], W[5], flag_e, sm, mx->mix_mode, t->small_iir_win[5],
                                     t->small_iir_win[g], W[g]);
    const uint32_t sub_cnt = t->win[e].cnt[n_mode];
    // Only a window that follows no cadence of its own adds evidence: no sub mode, and too few
    // matches for the current mode when one is set.
    if (m == 1 && sm == 0 && (n_mode == 0 || sub_cnt < p->sub_mod_count_th)) {
      FRC_TRACE(202, "frc: sub_mod_count0=%d, real_mode=%d\n", sub_cnt, n_mode);
      mx->mix_cnt[e] = mx->mix_cnt[e] < 32 ? static_cast<uint8_t>(mx->mix_cnt[e] + 1) : 32;
      mx->hold_cnt[e] = 9;
    } else if (m == 1) {
      // The window moves but has a sub mode or enough cadence matches, so the evidence stays and
      // only the hold runs down.
      mx->hold_cnt[e] = dec(mx->hold_cnt[e]);
    } else if (mx->hold_cnt[e] != 0 && mx->mix_mode == 1) {
      // In mixed mode a quiet window uses up its hold before losing evidence. From mix_cnt 12,
      // hold 9 and threshold 10, the result drops on the eleventh quiet call: nine for the hold,
      // two to reach 10.
      mx->hold_cnt[e] = dec(mx->hold_cnt[e]);
    } else {
      mx->mix_cnt[e] = dec(mx->mix_cnt[e]);
    }
    // One window is enough. The counter stops at 32, so a threshold of 32 or more is never passed.
    if (mx->mix_cnt[e] > p->mix_mode_cnt_th) result = 1;
    FRC_TRACE(202, "frc: i=%d,hold_cnt=%d,mix_or=%d,film=%d\n", e, mx->hold_cnt[e], result, fs->film_mode);
    FRC_TRACE(202, "frc: glb=%d,cmp_glb=%d,mix_cnt=%d,hold_cnt=%d,mix_en=%d\n", static_cast<int32_t>(W[e]),
              static_cast<int32_t>(W[g]), mx->mix_cnt[e], mx->hold_cnt[e], m);
    if (e == 3 && FRC_TRACE_ON(269)) {
      printk(KERN_INFO "frc: glb=%d,cmp_glb=%d,mix_cnt=%d,hold_cnt=%d,mix_en=%d\n", static_cast<int32_t>(W[e]),
             static_cast<int32_t>(W[g]), mx->mix_cnt[e], mx->hold_cnt[e], m);
      printk(KERN_INFO "frc: mix_mod=%d %d\n", result, mx->mix_mode);
    }
  }
  // The counters above still ran outside film mode, so their evidence is already there when a
  // cadence locks.
  if (fs->film_mode == 0) result = 0;
  return result;
}

}  // extern "C"
