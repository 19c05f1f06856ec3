// Film cadence detection: recognises pull-down cadences from the frame differences the
// hardware measures, tracks their phase, and decides whether each input frame is a new
// picture or a repeat; the result drives the output phase step and the film-mode registers.
#include "film_detect.h"

#include <kernel/string.h>

#include "bad_edit.h"
#include "film_mix.h"
#include "frc_trace.h"
#include "seven_seg.h"

// Turns the motion measured for each input frame into changed-or-not flags, one for the whole
// picture and one for each of six windows, and matches the recent flags against the rows of a
// cadence table. frc_film_detect_ctrl drives each frame in a fixed order: shift the histories,
// judge the newest entry, update the references, then select a row; each step reads what the step
// before it stored. Each signal keeps a count and a phase for every row; a count above its
// threshold makes a row eligible, and the phase of the chosen row tells whether the frame is new.
// The window differences and the last selected row sit in file-level variables, so contexts share
// them.
#define FILM_FULL(p) ((1u << (p)) - 1u)
// The full mask is derived from the period, so the two cannot disagree. The shift behind it needs
// a period below 32; the longest here is 25.
#define FILM_ROW(code, p, enter, mask, a, b, win, quit, c, d, ref, e, f, pri, restr, g) \
  {code, p, enter, mask, a, b, win, quit, FILM_FULL(p), c, d, ref, e, f, pri, restr, g}

extern "C" {
// The index of a row is its mode number, used in film_mode, in the registers and as the bit
// position in film_cadence_switch, so reordering rows changes all three. A pattern is read from
// its top bit down, one bit for each phase: row 2 has period 5 and pattern 0x12, binary 10010, so
// the frames at phases 0 and 3 are new and the others repeat. Row 0 has period 1, is always new
// and stands for video.
const struct film_cadence_entry g_stfilmtable[FRC_FILM_ROWS] = {
    FILM_ROW(1, 1, 20, 0x1, 0x1, 1, 10, 1, 4096, 0, 3, 0, 0, 11, 0, 1),
    FILM_ROW(22, 2, 8, 0x2, 0x2, 5, 20, 3, 2040, 1, 4, 0, 0, 1, 0, 0),
    FILM_ROW(32, 5, 12, 0x12, 0x12, 2, 20, 10, 810, 0, 4, 0, 0, 2, 0, 0),
    FILM_ROW(3223, 10, 20, 0x254, 0x254, 2, 20, 8, 810, 0, 4, 0, 0, 3, 0, 0),
    FILM_ROW(2224, 10, 12, 0x2A8, 0x2A8, 1, 20, 8, 810, 0, 4, 0, 0, 3, 0, 0),
    FILM_ROW(32322, 12, 12, 0x94A, 0x94A, 1, 24, 9, 810, 0, 3, 0, 0, 4, 0, 0),
    FILM_ROW(44, 4, 20, 0x8, 0x8, 2, 24, 5, 810, 0, 4, 0, 0, 6, 0, 0),
    FILM_ROW(21111, 6, 12, 0x3D, 0x2F, 1, 24, 3, 810, 0, 4, 0, 0, 0, 0, 1),
    FILM_ROW(23322, 12, 24, 0x92A, 0xA4A, 1, 24, 7, 810, 0, 3, 0, 0, 4, 0, 0),
    FILM_ROW(2111, 5, 20, 0x1E, 0x1B, 1, 20, 3, 810, 0, 4, 0, 0, 0, 0, 1),
    FILM_ROW(22224, 12, 24, 0x8AA, 0xA8A, 1, 24, 9, 810, 0, 4, 0, 0, 5, 0, 0),
    FILM_ROW(33, 3, 12, 0x4, 0x4, 2, 24, 4, 810, 0, 3, 0, 0, 6, 0, 0),
    FILM_ROW(334, 10, 30, 0x224, 0x224, 1, 20, 9, 810, 0, 4, 0, 0, 7, 0, 0),
    FILM_ROW(55, 5, 20, 0x10, 0x10, 2, 20, 7, 810, 0, 5, 0, 0, 7, 0, 0),
    FILM_ROW(64, 10, 30, 0x208, 0x220, 1, 20, 10, 810, 0, 6, 0, 0, 8, 0, 0),
    FILM_ROW(66, 6, 18, 0x20, 0x20, 2, 24, 7, 810, 0, 6, 1, 8, 9, 0, 0),
    FILM_ROW(87, 15, 45, 0x4040, 0x4040, 1, 15, 17, 810, 0, 8, 1, 11, 10, 0, 0),
    FILM_ROW(212, 5, 15, 0x1A, 0x1A, 1, 20, 4, 810, 0, 2, 0, 0, 1, 0, 1),
    FILM_ROW(1123, 25, 25, 0x1555554, 0x1555554, 1, 25, 3, 810, 0, 4, 0, 0, 4, 0, 0),
    FILM_ROW(7231313, 25, 25, 0x1995554, 0x1995554, 1, 25, 3, 810, 0, 4, 0, 0, 4, 0, 1),
    FILM_ROW(31, 4, 20, 0xC, 0xC, 3, 20, 3, 2040, 1, 4, 0, 0, 1, 0, 1),
    FILM_ROW(6446, 20, 20, 0x88820, 0x88820, 1, 20, 10, 810, 0, 6, 0, 0, 1, 0, 0),
    FILM_ROW(64644, 24, 24, 0x888220, 0x888220, 1, 24, 12, 810, 0, 6, 0, 0, 1, 0, 0),
    FILM_ROW(1010, 10, 20, 0x200, 0x200, 1, 20, 10, 810, 0, 10, 1, 16, 10, 1, 0),
    FILM_ROW(128, 20, 24, 0x80080, 0x80080, 1, 20, 20, 810, 0, 12, 1, 16, 10, 1, 0),
    FILM_ROW(4448, 20, 20, 0x88880, 0x88880, 1, 20, 10, 810, 0, 8, 0, 0, 7, 0, 0),
    FILM_ROW(424, 10, 20, 0x288, 0x288, 1, 20, 20, 810, 0, 4, 0, 0, 7, 0, 0),
};
}  // extern "C"

#undef FILM_ROW
#undef FILM_FULL

namespace {

// Window differences of the six detection windows, 30 frames each, newest last.
uint32_t flmW6Dif[FRC_FILM_WIN][FRC_FILM_HIST];
// Carried from frame to frame of the mode selection.
uint8_t pre_sel;
// Set only for the frame on which forcing is switched on; pre_force_en holds the last setting so
// that this edge can be seen.
uint8_t start_flag;
uint8_t pre_force_en;

// Index of the current frame in every history; older frames lie below it.
constexpr int HIST_LAST = FRC_FILM_HIST - 1;
// Previous frames available for an average: the newest entry is the current frame.
constexpr uint32_t HIST_PREV_MAX = FRC_FILM_HIST - 1;

// An index outside the table reads row 0, plain video, so callers need no bounds check and always
// get a nonzero period.
const film_cadence_entry& row_of(uint32_t n) { return g_stfilmtable[n < FRC_FILM_ROWS ? n : 0]; }

// Rotates left inside the row's period rather than inside 32 bits: bits pushed past the top are
// cut by the full mask and come back in at the bottom through the right shift. x must already fit
// the period, because the right shift does not mask higher bits.
uint32_t rotl(uint32_t x, uint32_t k, const film_cadence_entry& r) {
  const uint32_t p = r.period;
  if (p == 0) return x;
  // Every caller but one passes a phase below the period already; skip the division then.
  if (k >= p) k %= p;
  if (k == 0) return x;
  return ((x << k) & r.full_mask) | (x >> (p - k));
}

// Adds bits in parallel, first in pairs, then in fours, then in bytes; the multiplication sums the
// four bytes into the top one.
uint32_t bit_count(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// (v + 1) mod p for p > 0, without a division in the usual case v < p.
uint32_t wrap_inc(uint32_t v, uint32_t p) {
  const uint32_t q = v + 1u;
  return q < p ? q : q % p;
}

// The row's pattern turned into history order, with the newest frame in bit 0, as it looks at
// phase 0. Row 2 gives 10010 rotated to 00101: this frame is new, and so was the one two frames
// back. Rotating it by the phase gives the expected history at that phase, and bit 0 then equals
// expected_bit.
uint32_t tracked_mask(const film_cadence_entry& r) { return rotl(r.new_frame_mask, 1, r); }

// The frame at this phase carries a new picture.
uint32_t expected_bit(uint32_t mode, uint32_t phase) {
  // Phase 0 is the top bit of the pattern. For row 2, phase 3 reads bit 5 - 1 - 3 = 1 of 10010,
  // which is set, so that frame is new.
  const film_cadence_entry& r = row_of(mode);
  const uint32_t p = r.period != 0 ? r.period : 1;
  return (r.new_frame_mask >> (p - 1 - phase % p)) & 1u;
}

// Drops the oldest entry and leaves the newest at 0; the caller has to fill it in for the current
// frame.
template <typename T>
void shift_hist(T* h) {
  for (int i = 0; i < HIST_LAST; ++i) h[i] = h[i + 1];
  h[HIST_LAST] = 0;
}

// Mean of the n entries before the newest.
uint32_t mean_prev(const uint32_t* h, uint32_t n) {
  // The current frame is left out so that it is compared with a level it has not influenced
  // itself. With n = 0 the mean is 0.
  if (n > HIST_PREV_MAX) n = HIST_PREV_MAX;
  if (n == 0) return 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += h[HIST_LAST - 1 - i];
  return static_cast<uint32_t>(sum / n);
}

uint32_t isqrt64(uint64_t v) {
  if (v == 0) return 0;
  // The start value is at least 1 because each step divides by x. Small values can swing between
  // two neighbours, as 8 does between 3 and 2, so the result is stepped down afterwards until its
  // square no longer exceeds v.
  uint64_t x = v / 2 > 1 ? v / 2 : 1;
  for (int i = 0; i < 20; ++i) {
    const uint64_t nx = (x + v / x) / 2;
    if (nx == 0) break;
    x = nx;
  }
  while (x > 0xFFFFFFFFull || x * x > v) --x;
  return static_cast<uint32_t>(x);
}

}  // namespace

extern "C" {

// Standard deviation over the same n entries that mean_prev averages, so mean has to come from
// mean_prev with the same history and n. The newest entry is left out here too.
uint32_t frc_film_cal_std_val(const uint32_t* h, uint32_t n, uint32_t mean) {
  if (n > HIST_PREV_MAX) n = HIST_PREV_MAX;
  if (n == 0) return 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t v = h[HIST_LAST - 1 - i];
    uint64_t d = v > mean ? v - mean : mean - v;
    if (d > 0x0FFFFFFFu) d = 0x0FFFFFFFu;  // keeps the sum of squares inside 64 bits
    sum += d * d;
  }
  return isqrt64(sum / n);
}

// Rotation for callers that bring their own width and mask; the mask has to cover exactly width
// bits. With width 5, mask 0x1F and k = 1, 0x12 becomes 0x04 | 0x01 = 0x05. A width of 0 or above
// 31 returns x unchanged.
uint32_t frc_cycshift(uint32_t x, uint32_t width, uint32_t mask, uint32_t k) {
  if (width == 0 || width > 31) return x;
  k %= width;
  if (k == 0) return x;
  return ((x << k) & mask) | (x >> (width - k));
}

// Packs flags into a word and returns that word, not an index. The first flag ends up in the
// highest used bit, so 1, 0, 1 gives 5; more than 32 flags are cut off.
uint32_t frc_get_min_max_idx(const uint8_t* flags, uint32_t len) {
  if (flags == nullptr) return 0;
  if (len > 32) len = 32;
  uint32_t m = 0;
  for (uint32_t i = 0; i < len; ++i) m = (m << 1) | (flags[i] != 0 ? 1u : 0u);
  return m;
}

// Has to run first in every frame because it makes room for the current one. film_state_clear
// zeroes inited, so the first frame after it starts from empty histories instead of shifting old
// ones. The newest entries of big_hist and win_flag_hist stay 0 until frc_glb_diff_check decides
// them.
void frc_glb_diff_init(struct frc_alg_data* ctx) {
  struct frc_film_track* t = &ctx->film_state.track;
  if (t->inited == 0) {
    memset(t->glb_hist, 0, sizeof t->glb_hist);
    memset(t->big_hist, 0, sizeof t->big_hist);
    memset(t->win_flag_hist, 0, sizeof t->win_flag_hist);
    memset(flmW6Dif, 0, sizeof flmW6Dif);
    t->inited = 1;
  } else {
    shift_hist(t->glb_hist);
    shift_hist(t->big_hist);
    for (int k = 0; k < FRC_FILM_WIN; ++k) {
      shift_hist(t->win_flag_hist[k]);
      shift_hist(flmW6Dif[k]);
    }
  }
  t->glb_hist[HIST_LAST] = ctx->scene_input_ro.glb_motion;
  for (int k = 0; k < FRC_FILM_WIN; ++k) flmW6Dif[k][HIST_LAST] = ctx->scene_input_ro.win_diff[k];
}

// Decides whether the current frame is a new picture, for the whole frame and per window, and
// whether the global motion jumped enough to set glb_change_flag. It runs before the mode
// selection, so film_mode and the mix state it reads are those of the previous frame.
void frc_glb_diff_check(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_track* t = &ctx->film_state.track;
  const struct frc_film_mix* mx = &ctx->film_state.mix;
  const uint32_t m = t->glb_hist[HIST_LAST];
  const uint32_t prev = t->glb_hist[HIST_LAST - 1];

  // Smaller pictures carry less total motion energy.
  uint64_t th = p->new_scene_th;
  if (rec != nullptr) {
    const uint32_t a = rec->align_mode != 0 ? 16u : 8u;
    const uint64_t w = (static_cast<uint64_t>(rec->in_hsize) + a - 1) / a * a;
    const uint64_t h = (static_cast<uint64_t>(rec->in_vsize) + a - 1) / a * a;
    // Scales the threshold by the aligned area relative to 1920 x 1080, in thousandths with a
    // factor of 1.02. For 1280 x 720 this is 921600 * 1020 / 2073600 = 453, so a threshold of
    // 100000000 drops to 45300000. Both dimensions must be below full size for this to apply.
    if (h < 1080 && w < 1920) th = static_cast<uint64_t>(p->new_scene_th) * (w * h * 1020 / 2073600) / 1000;
  }

  // scene_cnt is 10 on a frame above the limit and falls by one on each later frame below it.
  // Later steps use exact values as markers: 9 is the first quieter frame and 8 the second.
  if (m > p->scene_change_th)
    t->scene_cnt = 10;
  else if (t->scene_cnt != 0 && m < p->scene_change_th)
    t->scene_cnt--;
  int32_t avg_num = p->glb_avg_num;
  // Shortens the average after a scene change so that motion from the old scene does not set the
  // threshold. With 8 frames configured, a count of 6 averages 2 frames, a count of 1 averages 7,
  // and counts of 7 and more average just 1.
  if (t->scene_cnt != 0) avg_num = avg_num - t->scene_cnt > 1 ? avg_num - t->scene_cnt : 1;
  const uint32_t n = static_cast<uint32_t>(avg_num);

  const uint32_t mean = mean_prev(t->glb_hist, n);
  const uint32_t gain = ctx->film_state.film_mode == 1 ? p->glb_ratio_film1 : p->glb_ratio;
  // The gains are in sixteenths, rounded. A mean of 16000 with gain 9 gives 9000; gain 12, used
  // while mode 1 is active, gives 12000.
  uint64_t T = p->glb_ofset + ((static_cast<uint64_t>(mean) * gain + 8) >> 4);
  if (p->std_ratio_bld_en == 1)
    T += (static_cast<uint64_t>(frc_film_cal_std_val(t->glb_hist, n, mean)) * p->std_ratio) >> 7;

  // The last big frame can only lower the bar, since the smaller limit counts in both tests. With
  // a last big motion of 8000 and ratio 10, b1 is 5000, which replaces a T of 9000. While last_big
  // is still 0 after a reset, any nonzero motion counts as big.
  const uint64_t B = t->last_big;
  const uint64_t b1 = (B * p->glb_big_check_ratio_1 + 8) >> 4;
  const uint64_t b2 = (B * p->glb_big_check_ratio_2 + 8) >> 4;
  bool big = m > (b1 < T ? b1 : T) && m > (b2 < p->min_diff_th ? b2 : p->min_diff_th);
  // Two frames after a scene change the average still rests on very few frames, so the frame
  // counts as new only if its motion reaches the configured multiple of the previous one.
  if (t->scene_cnt == 8 && m < static_cast<uint64_t>(prev) * p->glb_mot_diff_old_gain) big = false;

  // A new picture after a long run of repeats can be weaker than the last big one.
  const uint32_t in_rate = ctx->g_stfrcglb_para.frc_input_frame_rate;
  const uint64_t S = t->last_small;
  // The test applies only if the previous frame was a repeat and a small level is known. With
  // ratio 50, a last small motion of 4000 asks for more than 200000, while 1000 falls back to the
  // floor of 100000.
  if (!big && in_rate < 119 && in_rate != 100 && S != 0 && t->big_hist[HIST_LAST - 1] == 0) {
    const uint64_t late = S * p->glb_big_check_ratio_3;
    if (m > (late > 100000 ? late : 100000)) big = true;
  }

  t->big_hist[HIST_LAST] = big ? 1 : 0;
  const uint32_t* w0 = ctx->scene_input_ro.win_diff;
  // These levels feed the decisions on the next frame: last_big into b1 and b2, last_small into
  // the late check. The window pairs serve the subtitle test below.
  if (big) {
    t->last_big = m;
    t->last_big_win[0] = w0[0];
    t->last_big_win[1] = w0[1];
  } else {
    t->last_small = m;
    t->last_small_win[0] = w0[0];
    t->last_small_win[1] = w0[1];
  }

  // Scene average: only the big frames when enough of them are present.
  uint32_t an = p->glb_avg_num;
  if (an > FRC_FILM_HIST) an = FRC_FILM_HIST;
  uint64_t sum_all = 0;
  // This average includes the current frame, unlike the big-frame average below, which starts one
  // frame earlier.
  for (uint32_t i = 0; i < an; ++i) sum_all += t->glb_hist[HIST_LAST - i];
  uint64_t a = an != 0 ? sum_all / an : 0;
  const uint32_t pn = an < HIST_PREV_MAX ? an : HIST_PREV_MAX;
  uint64_t sum_big = 0;
  uint32_t cnt_big = 0;
  for (uint32_t i = 0; i < pn; ++i) {
    const uint32_t v = t->glb_hist[HIST_LAST - 1 - i];
    if (v > p->avg_mot_th) {
      sum_big += v;
      cnt_big++;
    }
  }
  if (cnt_big >= p->avg_mot_cnt_th) a = cnt_big != 0 ? sum_big / cnt_big : 0;

  // No motion at all counts as the steepest ratio.
  uint64_t r = a != 0 ? th / a : p->new_scene_rmax;
  if (r > p->new_scene_rmax) r = p->new_scene_rmax;
  if (r < p->new_scene_rmin1) r = p->new_scene_rmin1;

  uint32_t rgn_max = 0;
  for (int k = 0; k < FRC_RGN_CNT; ++k)
    if (ctx->scene_input_ro.region_mot[k] > rgn_max) rgn_max = ctx->scene_input_ro.region_mot[k];
  const bool energy = 10ull * m > a * r;
  // Motion returning after at least eight almost still frames; zero_mot_cnt is tested before this
  // frame updates it.
  const bool wake = m > 1000 && t->zero_mot_cnt > 7;
  const bool local = p->small_catch_in_en == 1 && static_cast<uint64_t>(rgn_max) * 10 > 7ull * m;
  // When one region alone has more than 70 percent of the global figure, the energy test is
  // ignored, so a strong local movement does not pass for a change of the whole picture. Only the
  // return from stillness still counts then.
  ctx->film_state.glb_change_flag = (local ? wake : (energy || wake)) ? 1 : 0;
  if (m <= 50)
    t->zero_mot_cnt = t->zero_mot_cnt < 25 ? static_cast<uint8_t>(t->zero_mot_cnt + 1) : 25;
  else
    t->zero_mot_cnt = 0;

  for (int k = 0; k < FRC_FILM_WIN; ++k) {
    // The same averaging length as for the global signal, so window thresholds also adapt quickly
    // after a scene change.
    const uint64_t W = p->wind_ofset + ((static_cast<uint64_t>(mean_prev(flmW6Dif[k], n)) * p->wind_ratio + 8) >> 4);
    t->win_th[k] = W > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(W);
    const uint32_t d = flmW6Dif[k][HIST_LAST];
    bool over = false;
    // A subtitle in the top or bottom band moves even on repeat frames of the film.
    if (k < 2 && p->mix_sub_title_adj_en != 0) {
      const uint8_t hold = k == 0 ? mx->up_cnt : mx->cnt;
      const uint8_t other = k == 0 ? mx->cnt : mx->up_cnt;
      // Forces the flag when only this band shows a held subtitle count and its repeat frames are
      // not clearly calmer than its new ones: with ratio 20, a small level above a twentieth of
      // the big level. The minimum difference below must still be passed.
      over = hold != 0 && other == 0 &&
             static_cast<uint64_t>(t->last_small_win[k]) * p->small_big_ratio > t->last_big_win[k];
    }
    t->win_flag_hist[k][HIST_LAST] = ((over || d > W) && d > p->sub_min_diff_th) ? 1 : 0;
  }
}

// Keeps the motion reference of the last new picture and the slow averages of big and small
// frames. f is the newest entry of big_hist, so this has to follow frc_glb_diff_check.
void frc_glb_diff_set(struct frc_alg_data* ctx, uint32_t f, uint32_t mode) {
  struct frc_film_track* t = &ctx->film_state.track;
  struct frc_film_diff_ref* ref = &ctx->film_diff_ref;
  const struct frc_scene_input_ro* in = &ctx->scene_input_ro;
  const uint32_t refresh = row_of(mode).ref_refresh < 4 ? row_of(mode).ref_refresh : 4u;
  // Without a new picture the reference is renewed anyway after a while. With a refresh value of
  // 4, six repeats are counted after a big frame and the seventh takes over the current values.
  if (f != 0 || ref->since_big > refresh + 1) {
    ref->big_ref_mot = in->glb_motion;
    for (int k = 0; k < FRC_FILM_WIN; ++k) ref->big_ref_win[k] = in->win_diff[k];
    for (int k = 0; k < FRC_RGN_CNT; ++k) ref->big_ref_rgn[k] = in->region_mot[k];
    ref->since_big = 0;
  } else if (ref->since_big < 255) {
    ref->since_big++;
  }
  // The latched measurement replaces the global and region references if it is larger, or always
  // when film_badedit_en is 0. The window references keep their values.
  if (in->glb_motion_latch > ref->big_ref_mot || ctx->g_stfilm_ctrl_para.film_badedit_en == 0) {
    ref->big_ref_mot = in->glb_motion_latch;
    for (int k = 0; k < FRC_RGN_CNT; ++k) ref->big_ref_rgn[k] = in->region_mot_latch[k];
  }
  // Each new value weighs one eighth: starting from 0, a value of 800 gives 100.
  auto iir = [](uint32_t* s, uint32_t v) {
    *s = static_cast<uint32_t>((static_cast<uint64_t>(v) + 7ull * *s) >> 3);
  };
  if (f != 0) {
    iir(&t->big_iir, in->glb_motion);
    for (int k = 0; k < FRC_FILM_WIN; ++k) iir(&t->big_iir_win[k], in->win_diff[k]);
  } else {
    iir(&t->small_iir, in->glb_motion);
    for (int k = 0; k < FRC_FILM_WIN; ++k) iir(&t->small_iir_win[k], in->win_diff[k]);
  }
  // On the first quieter frame after a scene change the averages are cleared, after the update
  // above, so that they learn the new scene from the next frame on.
  if (t->scene_cnt == 9) {
    t->big_iir = 0;
    t->small_iir = 0;
    memset(t->big_iir_win, 0, sizeof t->big_iir_win);
    memset(t->small_iir_win, 0, sizeof t->small_iir_win);
  }
}

}  // extern "C"

namespace {

// Entry threshold of row n while the signal currently follows row cur.
uint32_t enter_th(const struct frc_film_ctrl_para* p, uint32_t n, uint32_t cur) {
  // Leaving one cadence for another needs proof over one extra period. Row 2 needs a count above
  // 12 from video but above 17 while row 1 is followed. Row 1 uses a fixed 24 when the current row
  // is above 17. Bit 1 of film_mode_enter_mode replaces the row's threshold with a common one.
  const film_cadence_entry& r = row_of(n);
  uint32_t v = (p->film_mode_enter_mode & 2u) != 0 ? p->film_mode_enter_th : r.enter_th;
  if (n == 1 && cur > 17) return 24;
  if (cur != 0 && cur != n) v += r.period;
  return v;
}

// Plain threshold of the mode selection: the row's own, without the lock bonus.
uint32_t base_th(const struct frc_film_ctrl_para* p, uint32_t n) {
  return (p->film_mode_enter_mode & 2u) != 0 ? p->film_mode_enter_th : row_of(n).enter_th;
}

// The whole flag history as a word, newest frame in bit 0; built once a frame per signal.
uint32_t hist_word(const uint8_t* hist) {
  uint32_t x = 0;
  for (uint32_t i = 0; i < FRC_FILM_HIST; ++i) x |= (hist[HIST_LAST - i] != 0 ? 1u : 0u) << i;
  return x;
}

// The last period frames of the history (at most the whole history).
uint32_t pattern_of(uint32_t word, uint32_t period) {
  return period >= FRC_FILM_HIST ? word : word & ((1u << period) - 1u);
}

// First phase at which the pattern fits the row, trying the phase after 0 first; -1 when none.
// The expected pattern of every row at every phase, and its count of new frames; built on
// first use from the constant cadence table, so the per-frame search is a compare loop.
constexpr uint32_t ROT_MAX = 32;
// pat holds one word for each phase and is filled only up to the row's period; find_phase never
// reads beyond that. ready starts as false because the object has static storage.
struct phase_patterns {
  uint32_t pat[FRC_FILM_ROWS][ROT_MAX];
  uint8_t pop[FRC_FILM_ROWS];
  bool ready;
};
phase_patterns rots;

void build_phase_patterns() {
  for (uint32_t n = 0; n < FRC_FILM_ROWS; ++n) {
    const film_cadence_entry& r = g_stfilmtable[n];
    const uint32_t o = tracked_mask(r);
    rots.pop[n] = static_cast<uint8_t>(bit_count(o));
    // For row 2, phases 0 to 4 give 00101, 01010, 10100, 01001 and 10010.
    for (uint32_t k = 0; k < ROT_MAX && k < r.period; ++k) rots.pat[n][k] = rotl(o, k, r);
  }
  rots.ready = true;
}

// First phase at which the pattern fits row n, trying phases 1 .. period - 1 first and 0
// last; -1 when none.
int find_phase(uint32_t pat, uint32_t n) {
  if (n >= FRC_FILM_ROWS) n = 0;
  const film_cadence_entry& r = g_stfilmtable[n];
  const uint32_t p = r.period;
  if (p == 0 || p > ROT_MAX) return -1;
  if (!rots.ready) build_phase_patterns();
  // A rotation keeps the number of new frames: most rows are ruled out here.
  if (bit_count(pat) != rots.pop[n]) return -1;
  const uint32_t* e = rots.pat[n];
  // For row 0, with period 1, this loop does not run and only phase 0 is compared.
  for (uint32_t k = 1; k < p; ++k)
    if (pat == e[k]) return static_cast<int>(k);
  return pat == e[0] ? 0 : -1;
}

}  // namespace

extern "C" {

// Error bookkeeping of a tracker that already has at least one error. E is the expected history
// and F the seen one. Only a new picture where a repeat was expected raises quitcnt; a missing new
// picture merely breaks the run of good frames.
void update_quit_count(struct frc_alg_data* ctx, struct frc_film_tracker* tr, uint32_t n, uint32_t E, uint32_t F,
                       bool global) {
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_state* fs = &ctx->film_state;
  const uint8_t R = n == 5 ? p->quit_reset_th1 : p->quit_reset_th;
  const bool unexpected = (F & 1u) != 0 && (E & 1u) == 0;
  if (unexpected) {
    if (tr->quitcnt < 255) tr->quitcnt++;
    tr->quit_reset_cnt = 0;
    if (global) fs->film_quit_flag = 1;
  }
  // In mode 1 a correctly predicted repeat adds one here and, if the last two frames fit, another
  // below, so the tracker recovers faster.
  if (p->quit_reset_mode == 1 && (F & 1u) == 0 && (E & 1u) == 0 && tr->quit_reset_cnt < R) tr->quit_reset_cnt++;
  // Compares the two newest frames, so one miss blocks the recovery count for two frames.
  if (((E ^ F) & 3u) != 0)
    tr->quit_reset_cnt = 0;
  else if (tr->quit_reset_cnt < R)
    tr->quit_reset_cnt++;
  if (p->quit_reset_mode == 2) {
    if ((F & 1u) != 0)
      tr->zeros_cnt = 0;
    else if (tr->zeros_cnt < p->quit_reset_zeros_th)
      tr->zeros_cnt++;
  }
}

// Returns 1 when the locked row must be given up.
int quit_core(struct frc_alg_data* ctx, struct frc_film_tracker* tr, uint32_t n, uint32_t pat, bool global) {
  // The caller has already advanced the phase to the current frame, so E is what the history
  // should look like now. quitcnt belongs to the tracker and not to a row, so it describes the row
  // being followed.
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_state* fs = &ctx->film_state;
  struct frc_film_track* t = &fs->track;
  const film_cadence_entry& r = row_of(n);
  const uint32_t E = rotl(tracked_mask(r), tr->phase[n], r);
  const uint32_t F = pat;
  // The number of errors a row tolerates: with a limit of 10, an error count of 11 ends the lock.
  // Mode 2 raises the limit and mode 3 replaces it.
  uint32_t A = r.quit_th;
  if (p->bade_film_mode == 2) A += p->bade_quite_add_value;
  if (p->bade_film_mode == 3) A = p->badedit_quit_add;
  const uint8_t R = n == 5 ? p->quit_reset_th1 : p->quit_reset_th;

  if (global) t->film_quit_flag2 = fs->film_quit_flag;
  // With no error pending, only an unexpected new picture starts the count; other mismatches are
  // ignored and the lock stays.
  if (tr->quitcnt == 0) {
    if ((F & 1u) != 0 && (E & 1u) == 0) {
      tr->quitcnt = 1;
      tr->quit_reset_cnt = 0;
      if (global) fs->film_quit_flag = 1;
    }
    return 0;
  }
  update_quit_count(ctx, tr, n, E, F, global);
  int quit = 0;
  auto clear = [&]() {
    quit = 1;
    tr->quitcnt = 0;
    tr->quit_reset_cnt = 0;
    if (global) fs->film_quit_flag = 0;
  };
  if (F != E) {
    // The pattern may still fit the row at another phase, for instance after a cut inside the
    // film. The global tracker then moves to that phase and stays locked; window trackers leave
    // their phase alone.
    const int k = find_phase(F, n);
    if (k >= 0) {
      if (global) {
        tr->phase[n] = static_cast<uint8_t>(k);
        fs->film_quit_flag = 0;
      }
      // A count of 100 or more does not end the lock while the pattern fits the row at some phase.
      // frc_film_check_mode writes 100 to hold a row on purpose.
      if (tr->quitcnt > A && tr->quitcnt < 100) clear();
    } else if (tr->quitcnt > A) {
      clear();
    }
  } else if (tr->quitcnt > A && tr->quitcnt < 100) {
    clear();
  }
  // quit_reset_cnt stays at R once it gets there, so after R good frames one error is forgiven on
  // every further good frame, not just one in total. R = 0 turns this path off.
  if (quit == 0 && ((R != 0 && tr->quit_reset_cnt >= R) ||
                    (p->quit_reset_mode == 2 && tr->zeros_cnt >= p->quit_reset_zeros_th))) {
    if (tr->quitcnt != 0) tr->quitcnt--;
  }
  // Withdraws the cadence error flag after enough repeats that arrived as expected. Only frames
  // where a repeat was due are counted, and the limit is never shorter than one period.
  if (global && (E & 1u) == 0 && fs->film_quit_flag == 1) {
    if ((F & 1u) != 0)
      t->quit_zero_run = 0;
    else if (t->quit_zero_run < 255)
      t->quit_zero_run++;
    const uint32_t lim = p->phase_error_flag_rst_th > r.period ? p->phase_error_flag_rst_th : r.period;
    if (t->quit_zero_run > lim) fs->film_quit_flag = 0;
  }
  return quit;
}

// One row's tracker on one signal.
void frc_mode_check(struct frc_alg_data* ctx, struct frc_film_tracker* tr, uint32_t n, uint32_t hist,
                    uint32_t cur, bool run_quit, bool global) {
  // Works in three stages. At count 0 it searches for a phase; up to the threshold v each frame
  // must match exactly or the count restarts; above v, errors are left to quit_core. Row 2 entered
  // from video, with v = 12, therefore passes the threshold after 13 matching frames in a row.
  const film_cadence_entry& r = row_of(n);
  const uint32_t P = r.period;
  const uint32_t pat = pattern_of(hist, P);
  const uint32_t v = enter_th(&ctx->g_stfilm_ctrl_para, n, cur);
  const uint32_t o = tracked_mask(r);
  uint8_t& cnt = tr->cnt[n];
  uint8_t& ph = tr->phase[n];
  if (cnt == 0) {
    ph = 0;
    const int k = find_phase(pat, n);
    if (k >= 0) {
      ph = static_cast<uint8_t>(k);
      cnt = 1;
    }
  } else if (cnt <= v) {
    ph = static_cast<uint8_t>(wrap_inc(ph, P));
    if (pat != rotl(o, ph, r)) {
      cnt = 0;
      ph = 0;
    } else {
      cnt++;
    }
  } else {
    ph = static_cast<uint8_t>(wrap_inc(ph < P ? ph : ph % P, P));
    if (run_quit && quit_core(ctx, tr, n, pat, global) != 0)
      cnt = 0;
    else
      cnt++;
  }
  // The cap keeps the count inside its byte and is also the value used to hold or force a row.
  if (cnt > 100) cnt = 100;
}

// Selects a cadence per window from the counts just updated. It has to run after film_mode is set,
// because a window that follows the global mode is not displaced by another row.
void sub_mode_check(struct frc_alg_data* ctx) {
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_track* t = &ctx->film_state.track;
  for (int w = 0; w < FRC_FILM_WIN; ++w) {
    struct frc_film_tracker* tr = &t->win[w];
    uint8_t& sm = t->sub_mode[w];
    if (sm != 0) {
      if (sm >= FRC_FILM_ROWS || tr->cnt[sm] <= enter_th(p, sm, sm)) {
        sm = 0;
        continue;
      }
      for (uint32_t n = 1; n < FRC_FILM_ROWS; ++n) {
        if (n != sm && tr->cnt[n] > enter_th(p, n, sm) && sm != ctx->film_state.film_mode) {
          // Only the count is cleared here; the window drops its mode on the next frame, when the
          // count is found below the threshold.
          tr->cnt[sm] = 0;
          break;
        }
      }
    } else {
      // The highest row number wins, not the priority. Row 0 is left out because 0 means that the
      // window has no cadence.
      for (uint32_t n = FRC_FILM_ROWS - 1; n >= 1; --n) {
        if (tr->cnt[n] > enter_th(p, n, 0)) {
          sm = static_cast<uint8_t>(n);
          break;
        }
      }
    }
  }
}

void frc_film_check_mode(struct frc_alg_data* ctx) {
  struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_state* fs = &ctx->film_state;
  struct frc_film_track* t = &fs->track;
  struct frc_film_tracker* g = &t->glb;

  // One bit per row. With no bit set, rows are still tracked and selected, but film_mode stays 0.
  const uint32_t allowed =
      (ctx->glb_state.off_flag == 1 || p->force_real_video_en == 1) ? 0u : p->film_cadence_switch;
  auto is_allowed = [&](uint32_t n) { return n < 32 && ((allowed >> n) & 1u) != 0; };
  // A forced row outside the table is ignored.
  const bool forcing = p->film_mode_force_en == 1 && p->film_mode_force_value < FRC_FILM_ROWS;
  const uint32_t fv = p->film_mode_force_value;
  start_flag = (p->film_mode_force_en == 1 && pre_force_en == 0) ? 1 : 0;
  pre_force_en = p->film_mode_force_en;

  const uint32_t big_word = hist_word(t->big_hist);
  uint32_t win_word[FRC_FILM_WIN];
  for (int w = 0; w < FRC_FILM_WIN; ++w) win_word[w] = hist_word(t->win_flag_hist[w]);
  for (uint32_t n = 0; n < FRC_FILM_ROWS; ++n) {
    if (forcing) {
      if (n != fv) {
        g->cnt[n] = 0;
      } else {
        g->cnt[n] = 100;
        // Starting at the last phase makes frc_mode_check wrap to phase 0, so the forced cadence
        // begins with a new picture. The error count of 1 takes quit_core past its early return,
        // so it can look for the real phase when it runs.
        if (start_flag == 1 && fv != pre_sel) {
          g->phase[n] = static_cast<uint8_t>(row_of(n).period - 1);
          g->quitcnt = 1;
        }
      }
    }
    // The quit path runs for the row in use. If a row is selected but film_mode is 0, it runs for
    // every row.
    const bool glb_quit = n == fs->film_mode || (fs->film_mode == 0 && t->n_mode != 0);
    frc_mode_check(ctx, g, n, big_word, fs->film_mode, glb_quit, true);
    for (int w = 0; w < FRC_FILM_WIN; ++w)
      frc_mode_check(ctx, &t->win[w], n, win_word[w], t->sub_mode[w], n == t->sub_mode[w], false);
  }

  uint32_t sel = pre_sel < FRC_FILM_ROWS ? pre_sel : 0;
  if (sel == 0) {
    for (uint32_t n = 0; n < FRC_FILM_ROWS; ++n) {
      const film_cadence_entry& r = row_of(n);
      if (g->cnt[n] <= base_th(p, n)) continue;
      // At the last phase the next frame starts a new cycle, which is a clean point to enter. Bit
      // 0 of film_mode_enter_mode also allows entry in mid-cycle, except for restricted rows while
      // film_badedit_en is set.
      const bool at_end = g->phase[n] == r.period - 1 || g->phase[n] == 255;
      const bool mid = (p->film_mode_enter_mode & 1u) != 0 && (r.restricted == 0 || p->film_badedit_en == 0);
      if (!at_end && !mid) continue;
      // The first row found replaces video whatever its priority; after that only an allowed row
      // of higher priority does. Clearing the count of row 0 makes video prove itself again.
      if (sel == 0 || (is_allowed(n) && r.priority > row_of(sel).priority)) {
        sel = n;
        if (sel != 0) g->cnt[0] = 0;
      }
    }
  } else {
    if (g->cnt[sel] <= base_th(p, sel)) {
      // In this mode a fading cadence is held instead of dropped: both counts go to 100 and the
      // error flag stays visible.
      if (p->bade_film_mode == 1) {
        g->cnt[sel] = 100;
        g->quitcnt = 100;
        fs->film_quit_flag = 1;
        FRC_TRACE(217, "frc: 1.5,n_mode=%d,enter_th=%d\n", sel, base_th(p, sel));
      } else {
        sel = 0;
      }
    }
    for (uint32_t i = 0; i < FRC_FILM_ROWS; ++i) {
      if (i == sel) continue;
      // A rival needs its own threshold plus one period while a film mode is active, which avoids
      // flipping between similar cadences.
      uint32_t th = (i == 1 && sel > 17) ? 24u : base_th(p, i);
      if (!(i == 1 && sel > 17) && fs->film_mode != 0) th += row_of(i).period;
      if (g->cnt[i] <= th) continue;
      // Bit 2 of film_mode_enter_mode allows a direct step between two unrestricted rows.
      // Otherwise the selection passes through 0, and the new row is picked on the next frame.
      const bool direct = (p->film_mode_enter_mode & 4u) != 0 && row_of(i).restricted == 0 &&
                          row_of(sel).restricted == 0;
      auto take_over = [&]() {
        g->cnt[sel] = 0;
        g->quitcnt = 0;
        fs->film_quit_flag = 0;
        sel = direct ? i : 0;
      };
      if (row_of(i).priority > row_of(sel).priority || !is_allowed(sel)) {
        take_over();
        FRC_TRACE(217, "frc: 2.1,n_mode=%d,nT0=%d\n", sel, g->cnt[i]);
      } else if (fs->film_quit_flag == 0 || (sel > 17 && g->quitcnt != 100)) {
        if (g->cnt[sel] == 0) sel = direct ? i : 0;
        FRC_TRACE(217, "frc: 2.3,n_mode=%d,nT0=%d\n", sel, g->cnt[i]);
      } else {
        take_over();
        FRC_TRACE(217, "frc: 2.2,n_mode=%d,nT0=%d\n", sel, g->cnt[i]);
      }
    }
  }

  // n_mode keeps the selected row even if it is not allowed, while film_mode then reports video.
  t->n_mode = static_cast<uint8_t>(sel);
  fs->film_mode = is_allowed(sel) ? static_cast<uint8_t>(sel) : 0;
  sub_mode_check(ctx);

  const film_cadence_entry& rs = row_of(sel);
  uint32_t phase = g->phase[sel] % rs.period;
  // This is the phase two frames on: for period 5, phase 4 gives 1.
  uint32_t next = (phase + 2u) % rs.period;
  uint32_t remember = sel;
  // On the first forced frame, a restricted row that follows another film row reports the video
  // phase and is not remembered.
  if (start_flag == 1 && pre_sel != 0 && rs.restricted == 1) {
    phase = g->phase[0] % row_of(0).period;
    next = 0;
    remember = 0;
  }
  fs->film_phase = static_cast<uint8_t>(phase);

  uint32_t mix = 0;
  if (p->film_mix_mode_en == 1) {
    const uint32_t exp_bit = expected_bit(sel, phase);
    mix = static_cast<uint32_t>(frc_mix_mod_check_new(ctx, flmW6Dif, exp_bit, sel, ctx->glb_state.in_resolution));
    // Different cadences in parts of the picture leave no single step that fits, so the frame is
    // treated as video.
    if (mix == 1) {
      fs->film_mode = 0;
      fs->film_phase = 0;
      next = 0;
    }
  }
  if (fs->film_mode == 0) {
    fs->film_phase = 0;
    next = 0;
  }
  // Applied last, so that neither the allowed set nor the mix result can replace the forced row.
  if (forcing) fs->film_mode = static_cast<uint8_t>(fv);
  t->next_phase = static_cast<uint8_t>(next);

  KILN_WRITE_FRC_REG_BY_CPU(0x8116, (KILN_READ_FRC_REG(0x8116) & ~0xFFu) | fs->film_mode);
  uint32_t r8117 = KILN_READ_FRC_REG(0x8117);
  // The mask clears the top byte and bit 17 for the new phase and mix flag. Bit 16, which selects
  // whose decision counts, and the hardware mode in bits 8 to 15 are kept.
  r8117 = (r8117 & 0x00FDFFFFu) | (next << 24) | ((mix & 1u) << 17);
  KILN_WRITE_FRC_REG_BY_CPU(0x8117, r8117);
  fs->mix.mix_mode = static_cast<uint8_t>(mix);
  // The selected row is remembered rather than film_mode, so it stays selected through frames
  // reported as video because of the mix check or the allowed set.
  pre_sel = static_cast<uint8_t>(remember);
  FRC_TRACE(200, "frc: frc resolution: %d", ctx->glb_state.in_resolution);
}

}  // extern "C"

namespace {

// Cadence state and the stage drivers' per-frame bookkeeping restart from nothing; the MC
// delay lines, the game-mode film list and the previous buffer id live on.
void film_state_clear(struct frc_alg_data* ctx) {
  // The hold block is copied out and back because the memset covers the whole state. Zeroing it
  // also clears inited, so the next frame starts fresh histories. The new-frame flag starts at 1,
  // so the first picture counts as new.
  struct frc_film_state* f = &ctx->film_state;
  const struct frc_stage_hold hold = f->stage_sync.hold;
  memset(f, 0, sizeof *f);
  f->stage_sync.hold = hold;
  f->film_new_frame_flag = 1;
  f->flag_cnt = 1;
  f->set_sum = 1;
  frc_bad_edit_state_init(ctx);
  memset(&ctx->film_diff_ref, 0, sizeof ctx->film_diff_ref);
  memset(flmW6Dif, 0, sizeof flmW6Dif);
}

// Plain n:m step: n / m input frames per output frame, in 1/2^19 of an input frame.
uint32_t ratio_step(uint32_t n, uint32_t m) {
  // Works in steps of 1/128 and cuts the rest: 2:5 gives 256 / 5 = 51, shifted to 208896, slightly
  // below the exact 209715. With m = 0 the step is 0.
  if (m == 0) return 0;
  return ((n * 128u) / m) << 12;
}

// The digit shows only the low four bits of a mode, so the attribute tells ranges apart: mode 18
// and mode 2 both show 2, but with attributes 3 and 1.
uint32_t seg_attr(uint32_t mode) { return mode > 9 ? 3u : (mode == 0 ? 2u : 1u); }

void frc_film_add_7_seg(struct frc_alg_data* ctx, uint32_t mode, uint32_t r8117) {
  struct frc_film_state* fs = &ctx->film_state;
  struct frc_film_track* t = &fs->track;
  update_seg_7_show(1, 2, 1, seg_attr(mode), mode & 0xFu);
  update_seg_7_show(1, 2, 2, 0, (r8117 >> 16) & 1u);
  update_seg_7_show(1, 2, 3, 0, fs->mix.mix_mode & 0xFu);
  update_seg_7_show(1, 2, 4, seg_attr(t->n_mode), t->n_mode & 0xFu);
  // A cadence error stays visible for a while so that a single miss can be seen.
  if (fs->film_quit_flag != 0)
    t->quit_show_cnt = 10;
  else if (t->quit_show_cnt != 0)
    t->quit_show_cnt--;
  update_seg_7_show(1, 2, 6, 3, (fs->film_quit_flag != 0 || t->quit_show_cnt != 0) ? 1u : 0u);
}

void film_defaults(struct frc_film_ctrl_para* p) {
  // Parameters not listed below start at 0, among them film_badedit_en and the forcing of a mode.
  memset(p, 0, sizeof *p);
  p->film_ctrl_en = 1;
  p->film_check_mode_en = 1;
  p->film_mix_mode_en = 1;
  // This is 0xE66FF, one bit per table row: it allows rows 0 to 7, 9, 10, 13, 14, 17, 18 and 19.
  p->film_cadence_switch = 943871;
  p->min_diff_th = 100;
  p->sub_min_diff_th = 2000;
  p->scene_change_th = 20000000;
  p->sc_fallback_hold_cnt = 2;
  p->new_motchk_scn_rmin_1 = 80;
  p->new_motchk_scn_rmax_1 = 500;
  p->new_motchk_scn_rmin_2 = 40;
  p->new_motchk_scn_rmax_2 = 500;
  p->new_motchk_avg_max = 8;
  p->new_motchk_rule1_ratio = 4;
  p->new_motchk_rule1_min_th = 50;
  p->new_motchk_rule2_video_ratio = 1;
  p->new_motchk_rule2_film_ratio = 20;
  p->new_motchk_rule3_ratio_1 = 3;
  p->new_motchk_rule3_ratio_2 = 10;
  p->new_motchk_rule4_small_cnt = 1;
  p->new_motchk_rule4_gain = 30;
  p->new_scene_th = 100000000;
  p->new_scene_rmax = 100;
  p->new_scene_rmin1 = 30;
  p->new_scene_rmin2 = 0;
  p->small_catch_in_en = 1;
  p->film_glb_chk_patch_en = 3;
  p->bb_hist_sc_diff_th = 40;
  p->bb_hist_sc_th = 90;
  // 5 sets bits 0 and 2: entry in mid-cycle and direct changes. Bit 1 is clear, so the common
  // threshold set next is not used and each row's own applies.
  p->film_mode_enter_mode = 5;
  p->film_mode_enter_th = 10;
  p->quit_reset_th = 20;
  p->quit_reset_th1 = 5;
  p->quit_reset_mode = 0;
  p->quit_reset_zeros_th = 15;
  p->phase_error_flag_rst_th = 5;
  p->glb_ratio_film1 = 12;
  p->glb_ratio = 9;
  p->glb_avg_num = 8;
  p->std_ratio_bld_en = 0;
  p->std_ratio = 32;
  p->avg_mot_th = 15000;
  p->avg_mot_cnt_th = 2;
  p->wind_ratio = 10;
  p->glb_ofset = 0;
  p->glb_big_check_ratio_1 = 10;
  p->glb_big_check_ratio_2 = 10;
  p->glb_big_check_ratio_3 = 50;
  p->glb_mot_diff_old_gain = 10;
  p->wind_ofset = 100;
  p->sub_mod_count_th = 1;
  p->mix_mode_cnt_th = 8;
  p->mix_noise_th = 2000;
  p->mix_noise_gain = 5;
  p->mix_noise_ratio = 8;
  p->mix_cmp_gain = 5;
  p->mix_mode_glb_th = 5500;
  p->mix_mode_big_check = 1;
  p->wind12_mot1_min_th = 500;
  p->wind12_mot1_max_th = 768;
  p->mix_sub_title_adj_en = 1;
  p->mix_c_telop_th_adj_en = 1;
  p->mix_c_inv_ratio = 8;
  p->small_big_ratio = 20;
  p->mix_subtitle_cmp1_ratio = 8;
  p->mix_subtitle_cmp2_ratio = 24;
  p->mix_subtitle_cmp3_ratio = 16;
  p->bade_badedit_init_en = 0;
  p->cadence_num = 4;
  p->bade_adj_step_en = 0;
  p->bade_reset_mode = 7;
  p->bade_video_on = 1;
  p->bade_zero_cnt_mode = 1;
  p->bade_zero_cnt_th = 5;
  p->bade_film_mode = 0;
  p->bade_quite_add_value = 10;
  p->bade_step_adjust = 1;
  p->bade_step_add_hold_en = 1;
  p->bade_step_adjust_th = 6;
  p->bade_step_adjust_video_th = 20;
  p->bade_phase_fb_blur_en = 0;
  p->bade_phase_fb_blur_gain = 0;
  p->bade_start_check = 1;
  p->badedit_all_en = 1;
  p->froce_badedit_inp_bypass = 0;
  p->froce_badedit_dae_bypass = 0;
  p->reset_drop_cnt = 0;
  p->cinema_phase_sft = 0;
}

}  // namespace

#define F(f) FRC_DBG_FIELD(g_stfilm_ctrl_para, f)
namespace {
// The table below takes its length from this array, so a new tunable needs only an entry here.
const frc_dbg_field film_ctrl_fields[] = {
    F(film_ctrl_en), F(film_check_mode_en), F(film_badedit_en), F(film_7_flag_en), F(film_mix_mode_en),
    F(film_mode_force_en), F(film_mode_force_value), F(film_cadence_switch), F(force_real_video_en),
    F(min_diff_th), F(sub_min_diff_th), F(scene_change_th), F(sc_fallback_hold_cnt), F(new_motchk_scn_rmin_1),
    F(new_motchk_scn_rmax_1), F(new_motchk_scn_rmin_2), F(new_motchk_scn_rmax_2), F(new_motchk_avg_max),
    F(new_motchk_rule1_ratio), F(new_motchk_rule1_min_th), F(new_motchk_rule2_video_ratio),
    F(new_motchk_rule2_film_ratio), F(new_motchk_rule3_ratio_1), F(new_motchk_rule3_ratio_2),
    F(new_motchk_rule4_small_cnt), F(new_motchk_rule4_gain), F(new_scene_th), F(new_scene_rmax),
    F(new_scene_rmin1), F(new_scene_rmin2), F(small_catch_in_en), F(film_glb_chk_patch_en),
    F(bb_hist_sc_diff_th), F(bb_hist_sc_th), F(film_mode_enter_mode), F(film_mode_enter_th), F(quit_reset_th),
    F(quit_reset_th1), F(quit_reset_mode), F(quit_reset_zeros_th), F(phase_error_flag_rst_th),
    F(glb_ratio_film1), F(glb_ratio), F(glb_avg_num), F(std_ratio_bld_en), F(std_ratio), F(avg_mot_th),
    F(avg_mot_cnt_th), F(wind_ratio), F(glb_ofset), F(glb_big_check_ratio_1), F(glb_big_check_ratio_2),
    F(glb_big_check_ratio_3), F(glb_mot_diff_old_gain), F(wind_ofset), F(sub_mod_count_th), F(mix_mode_cnt_th),
    F(mix_noise_th), F(mix_noise_gain), F(mix_noise_ratio), F(mix_cmp_gain), F(mix_mode_glb_th),
    F(mix_mode_big_check), F(wind12_mot1_min_th), F(wind12_mot1_max_th), F(mix_sub_title_adj_en),
    F(mix_c_telop_th_adj_en), F(mix_c_inv_ratio), F(small_big_ratio), F(mix_subtitle_cmp1_ratio),
    F(mix_subtitle_cmp2_ratio), F(mix_subtitle_cmp3_ratio), F(bade_badedit_init_en), F(cadence_num),
    F(bade_adj_step_en), F(bade_reset_mode), F(bade_video_on), F(bade_zero_cnt_mode), F(bade_zero_cnt_th),
    F(bade_film_mode), F(bade_quite_add_value), F(bade_step_adjust), F(bade_step_add_hold_en),
    F(bade_step_adjust_th), F(bade_step_adjust_video_th), F(bade_phase_fb_blur_en), F(bade_phase_fb_blur_gain),
    F(bade_start_check), F(badedit_all_en), F(froce_badedit_inp_bypass), F(froce_badedit_dae_bypass),
    F(reset_drop_cnt), F(cinema_phase_sft),
};
}  // namespace
#undef F

const struct frc_dbg_table frc_dbg_table_film_ctrl = {"g_stfilm_ctrl_para", film_ctrl_fields,
                                                      FRC_DBG_COUNT(film_ctrl_fields)};

extern "C" {

// film_defaults clears the whole parameter block, so it has to come before anything else that
// writes to it. Until a real ratio is known, the step is 1:1, or 524288.
void frc_film_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  film_defaults(&ctx->g_stfilm_ctrl_para);
  frc_bad_edit_param_init(ctx);
  film_state_clear(ctx);
  struct frc_film_state* f = &ctx->film_state;
  f->stage_sync.frm.frc_n = 1;
  f->stage_sync.frm.frc_m = 1;
  f->step_base = ratio_step(1, 1);
}

// Restarts the detector with bad-edit handling switched off and takes the frame ratio from the
// host. The other parameters keep their values. Without a host record the ratio and step_base stay
// at 0 from the clear.
void frc_off_film_init(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  if (ctx == nullptr) return;
  film_state_clear(ctx);
  ctx->g_stfilm_ctrl_para.film_badedit_en = 0;
  ctx->g_stfilm_ctrl_para.bade_film_mode = 0;
  if (rec == nullptr) return;
  struct frc_film_state* f = &ctx->film_state;
  f->stage_sync.frm.frc_n = rec->frc_n;
  f->stage_sync.frm.frc_m = rec->frc_m;
  f->step_base = ratio_step(rec->frc_n, rec->frc_m);
}

// Entry point for each input frame; returns 1 when the frame is to be treated as a new picture.
// Without a context, or with detection disabled, the result is 1.
int frc_film_detect_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  if (ctx == nullptr) return 1;
  const uint32_t r8116 = KILN_READ_FRC_REG(0x8116);
  uint32_t r8d00 = KILN_READ_FRC_REG(0x8D00);
  const uint32_t r8117 = KILN_READ_FRC_REG(0x8117);
  struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  if (p->film_ctrl_en == 0) return 1;
  struct frc_film_state* fs = &ctx->film_state;
  struct frc_film_track* t = &fs->track;

  // Game mode wants the lowest delay: no bad-edit handling, direct cadence changes.
  const uint8_t game = rec != nullptr ? rec->game_mode : 0;
  // Acts only when game mode starts or ends, so tunables changed in between are not overwritten
  // each frame. Mode 3 makes quit_core use badedit_quit_add as its error limit.
  if ((game >> 6) != 0 && p->game_mode_state == 0) {
    p->badedit_all_en = 0;
    p->film_mode_enter_mode = 4;
    p->bade_film_mode = 3;
    p->game_mode_state = static_cast<uint8_t>(game >> 6);
  } else if ((game >> 6) == 0 && p->game_mode_state != 0) {
    p->game_mode_state = 0;
    p->bade_film_mode = 0;
    p->badedit_all_en = 1;
    p->film_mode_enter_mode = 5;
  }

  frc_glb_diff_init(ctx);
  frc_glb_diff_check(ctx, rec);
  // Still uses the film mode of the previous frame, since the selection follows.
  frc_glb_diff_set(ctx, t->big_hist[HIST_LAST], fs->film_mode);
  if (p->film_check_mode_en == 1) frc_film_check_mode(ctx);

  // The hardware's own tracker stands unless the firmware decision is selected; a mode
  // outside the table counts as video.
  uint32_t mode;
  if ((r8117 & (1u << 16)) != 0) {
    mode = fs->film_mode;
    r8d00 &= ~(1u << 3);
  } else {
    mode = (r8117 >> 8) & 0xFFu;
    r8d00 |= 1u << 3;
  }
  if (mode >= FRC_FILM_ROWS) mode = 0;
  if (fs->film_quit_flag != 0) r8d00 |= 1u << 22;
  t->mode_reg = static_cast<uint8_t>(mode);
  KILN_WRITE_FRC_REG_BY_CPU(0x8D00, r8d00);
  // Writes the final mode into both low bytes and so replaces the value that frc_film_check_mode
  // put into the lowest one; the upper half is as it was read at the start.
  KILN_WRITE_FRC_REG_BY_CPU(0x8116, (r8116 & ~0xFFFFu) | (mode << 8) | mode);

  int flag = static_cast<int>(expected_bit(mode, fs->film_phase));
  fs->film_new_frame_flag = static_cast<uint8_t>(flag);
  if (p->badedit_all_en == 1 && p->game_mode_state == 0 && ctx->glb_state.off_flag == 0) {
    // The call also runs when its result is bypassed; then the answer from the cadence stands.
    const int bad = frc_film_badedit_ctrl(ctx, mode, flag);
    if (p->froce_badedit_inp_bypass != 1) flag = bad;
    fs->film_new_frame_flag = static_cast<uint8_t>(flag);
  }

  KILN_WRITE_FRC_BITS(0x80AF, static_cast<uint32_t>(flag) & 1u, 0, 1);
  FRC_TRACE(242, "frc: glb_motion=%8d,hist=%d,film_phase=%2d,mode=%2d,mix_mode=%d, game=%d, game_pre=%d, badedit=%d",
            static_cast<int32_t>(t->glb_hist[HIST_LAST]), t->big_hist[HIST_LAST], fs->film_phase, mode,
            fs->mix.mix_mode, game >> 6, p->game_mode_state, p->badedit_all_en);
  if (p->film_7_flag_en == 1) frc_film_add_7_seg(ctx, mode, r8117);
  return fs->film_new_frame_flag;
}

}  // extern "C"
