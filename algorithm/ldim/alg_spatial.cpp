// Zone backlight algorithm, first half: black-bar marks, then the spatial stages that turn a
// zone's statistics into its backlight level (initial level by histogram mode, dimming
// curve, spatial filter against halos and flicker between neighbours, local boost of bright
// detail in dark scenes, global APL gain). Every level stays 12-bit.
#include "lumora.h"

extern "C" {
// 0 runs the whole chain. 1 to 5 send that stage's output to the record's bl_matrix and skip the
// later spatial stages; see stage_out and ldc_fw_alg_frm.
uint32_t bl_matrix_dbg;
}

namespace {

constexpr int WIN_MAX = 255;  // half window; a panel has at most 255 rows or columns

// Takes 64 bits so that a product can be limited before it is narrowed.
int32_t clamp_i32(int64_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

// Curve over 256-wide segments of the 12-bit range.
int32_t curve_lookup(int32_t x, const int32_t* c) {
  // Needs 17 points: the top nibble of x picks the segment and the low byte is the weight of its
  // right end. For x = 640, i is 2 and f is 128, so the result is the mean of c[2] and c[3].
  // Adding 128 rounds to nearest.
  x = ldc_clamp_level(x);
  const int i = x >> 8;
  const int64_t f = x & 0xff;
  const int j = x < 3840 ? i + 1 : 16;
  return ldc_clamp_level((f * c[j] + (256 - f) * c[i] + 128) >> 8);
}

// Gain from g0 at th0 to g1 over 2^thn.
int64_t ramp(int64_t x, int64_t th0, int32_t thn, int64_t g0, int64_t g1) {
  // thn is a power of two exponent. A negative one counts as 0, a width of 1. From 32 up the width
  // becomes 0, which makes a hard step just above th0; the division is then never reached, because
  // one of the two returns applies first. With th0 = 8, thn = 3 and gains 0 to 128, x = 12 gives 4
  // * 128 / 8 = 64.
  const int sh = thn < 0 ? 0 : thn;
  const int64_t w = sh >= 32 ? 0 : (int64_t{1} << sh);
  if (x <= th0) return g0;
  if (x >= th0 + w) return g1;
  return g0 + ((x - th0) * (g1 - g0)) / w;
}

int32_t win_half(int32_t v) { return clamp_i32(v, 0, WIN_MAX); }

// Needs n of at least 1, which holds inside the loops over the grid, since an empty grid never
// enters them.
int clamp_idx(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

// Sum of the window around (r, c) with edge zones repeating, centre excluded.
int64_t window_sum(const uint32_t* m, int r, int c, int wy, int wx) {
  // Only the offset 0,0 is left out. At an edge, clamped offsets can land on the centre zone
  // again: in a corner with half windows of 1 it is counted three times.
  int64_t sum = 0;
  for (int dy = -wy; dy <= wy; ++dy) {
    const int rr = clamp_idx(r + dy, seg_row);
    for (int dx = -wx; dx <= wx; ++dx) {
      if (dy == 0 && dx == 0) continue;
      sum += m[rr * seg_col + clamp_idx(c + dx, seg_col)];
    }
  }
  return sum;
}

int64_t window_count(int wy, int wx) {
  // Repeated edge zones count too, so one divisor fits all zones: half windows of 1 and 1 give 8.
  // With both at 0 the count would be 0, so 1 is returned to keep the callers' division valid; the
  // sum is 0 then, and so is the mean.
  const int64_t n = static_cast<int64_t>(2 * wy + 1) * (2 * wx + 1) - 1;
  return n < 1 ? 1 : n;
}

// The print window cut down to the zones the grid has.
struct window_range {
  // Half-open ranges: r0 and c0 are included, r1 and c1 are not.
  int r0, r1, c0, c1;
};

window_range print_range() {
  auto cut = [](int64_t pos, int64_t cnt, int n, int* lo, int* hi) {
    // A negative position cuts off the front of the window without moving its end: position -2
    // with count 5 leaves zones 0 to 2. A position past the grid or a negative count gives an
    // empty range. The sum is done in 64 bits so that large settings cannot overflow.
    const int64_t a = pos < 0 ? 0 : pos;
    const int64_t b = pos + cnt > n ? n : pos + cnt;
    *lo = static_cast<int>(a > n ? n : a);
    *hi = static_cast<int>(b < *lo ? *lo : b);
  };
  window_range w;
  cut(extra_para[EX_PR_ROW_POS], extra_para[EX_PR_ROW_CNT], seg_row, &w.r0, &w.r1);
  cut(extra_para[EX_PR_COL_POS], extra_para[EX_PR_COL_CNT], seg_col, &w.c0, &w.c1);
  return w;
}

uint32_t* stage_out(uint32_t stage, int buf, struct ldc_fw_record* fw) {
  // When a stage is redirected, its working buffer keeps the levels of an earlier frame. The next
  // stage must therefore not run, and ldc_fw_alg_frm sees to that.
  return bl_matrix_dbg == stage ? fw->bl_matrix : fw_data[buf];
}

void print_stats(const struct ldc_zone_stat* st) {
  printk(KERN_INFO "ldc fw input: (frm_print_cnt=%d, seg_col=[%d], seg_row=[%d])", static_cast<int>(frm_cnt), seg_col,
         seg_row);
  const int rp = extra_para[EX_PR_ROW_POS], cp = extra_para[EX_PR_COL_POS];
  const int rn = extra_para[EX_PR_ROW_CNT], cn = extra_para[EX_PR_COL_CNT];
  printk(KERN_INFO "pos(%d, %d),col_cnt=%d, row_cnt=%d", cp, rp, cn, rn);
  // Without a line buffer only the two header lines are printed.
  if (pr_buf == nullptr) return;
  const window_range w = print_range();
  for (int r = w.r0; r < w.r1; ++r) {
    int len = 0;
    for (int c = w.c0; c < w.c1; ++c) {
      const struct ldc_zone_stat& z = st[r * seg_col + c];
      // scnprintf returns what it really stored, so len stays below the buffer size and a row that
      // is too long is cut off instead of overrunning.
      len += scnprintf(pr_buf + len, LDC_PR_BUF_SIZE - static_cast<size_t>(len), " (%4d,%4d,%4d,%4d)",
                       static_cast<int>(z.avg), static_cast<int>(z.max95), static_cast<int>(z.max),
                       static_cast<int>(z.min));
    }
    printk(KERN_INFO "%s", len > 0 ? pr_buf : "");
  }
  printk(KERN_INFO "%s", "");
}

// --- black bars --------------------------------------------------------------------------

void black_bar_detect(struct ldc_fw_record* fw, const struct ldc_zone_stat* st) {
  // With mode 0 or no mark buffer the function leaves before the state bit is touched, so the bit
  // keeps its last value.
  if (extra_para[EX_BB_MODE] == 0 || bb_buf == nullptr) return;
  const int64_t avg_th = extra_para[EX_BB_HIST_AVG_TH], max95_th = extra_para[EX_BB_HIST_MAX95_TH];
  for (int z = 0; z < zone_num; ++z)
    bb_buf[z] = (st[z].avg <= avg_th && st[z].max95 <= max95_th) ? 1 : 0;

  // Number of columns and rows searched from each side. It stays below half, so opposite searches
  // never meet: 16 columns give 7, that is 0-6 from the left and 9-15 from the right.
  const int L = (seg_col - 1) >> 1, N = (seg_row - 1) >> 1;
  const int64_t tc = (static_cast<int64_t>(seg_col) * extra_para[EX_BB_SUM_TH]) >> 7;
  const int64_t tr = (static_cast<int64_t>(seg_row) * extra_para[EX_BB_SUM_TH]) >> 7;
  auto col_sum = [](int c) {
    int s = 0;
    for (int r = 0; r < seg_row; ++r) s += bb_buf[r * seg_col + c];
    return s;
  };
  auto row_sum = [](int r) {
    int s = 0;
    for (int c = 0; c < seg_col; ++c) s += bb_buf[r * seg_col + c];
    return s;
  };
  int left = 0, right = 0, top = 0, bot = 0;
  int left_sum = 0, right_sum = 0, top_sum = 0, bot_sum = 0;
  if (seg_col >= 3) {
    // The search stops at the first column above the threshold, so one is enough, wherever it lies
    // in that side's share. The sum keeps the count of the last column examined, for the trace
    // below.
    for (int c = 0; c < L && !left; ++c) left = (left_sum = col_sum(c)) > tc;
    for (int c = seg_col - 1; c >= seg_col - L && !right; --c) right = (right_sum = col_sum(c)) > tc;
  }
  if (seg_row >= 3) {
    for (int r = 0; r < N && !top; ++r) top = (top_sum = row_sum(r)) > tr;
    for (int r = seg_row - 1; r >= seg_row - N && !bot; --r) bot = (bot_sum = row_sum(r)) > tr;
  }
  int bb = 0;
  // For bars at top and bottom only, modes 2, 3 and 5 raise the flag while 1 and 4 do not. An
  // unknown mode clears it.
  switch (extra_para[EX_BB_MODE]) {
    case 1: bb = left && right && top && bot; break;
    case 2: bb = (left && right) || (top && bot); break;
    case 3: bb = left || right || top || bot; break;
    case 4: bb = left && right; break;
    case 5: bb = top && bot; break;
    default: bb = 0; break;
  }
  if (bb) fw->fw_state |= LDC_STATE_BLACK_BAR;
  else fw->fw_state &= ~LDC_STATE_BLACK_BAR;

  if (LDC_TRACE_ON(9)) {
    printk(KERN_INFO "left_flag=%d, right_flag=%d, top_flag=%d, bot_flag=%d, bb_flag=%d", left, right, top, bot, bb);
    printk(KERN_INFO "left_col_sum=%d, right_col_sum=%d, top_row_sum=%d, bot_row_sum=%d", left_sum, right_sum,
           top_sum, bot_sum);
    // Zones the grid does not have print as 0.
    auto av = [st](int r, int c) { return r < seg_row && c < seg_col ? static_cast<int>(st[r * seg_col + c].avg) : 0; };
    auto mx = [st](int r, int c) {
      return r < seg_row && c < seg_col ? static_cast<int>(st[r * seg_col + c].max95) : 0;
    };
    printk(KERN_INFO "00=[%d,%d], 01=[%d,%d], 10=[%d,%d], 05=[%d,%d], 50=[%d,%d]", av(0, 0), mx(0, 0), av(0, 1),
           mx(0, 1), av(1, 0), mx(1, 0), av(0, 5), mx(0, 5), av(5, 0), mx(5, 0));
  }
}

// --- stage 1: initial level --------------------------------------------------------------

struct init_limits {
  // Nothing keeps lower below upper. The stage applies upper last, so upper wins where they cross.
  int64_t lower;
  int64_t upper;
};

init_limits initial_limits(struct ldc_fw_record* fw, uint32_t apl) {
  init_limits lim;
  lim.upper = PQ(PQ_LDC_INIT_BL_MAX);
  const bool own_min = (fw->fw_ctrl & LDC_CTRL_OWN_MIN_LIMIT) && fw_sta.func_en && fw->conf->level_idx;
  // Without an own minimum the lower limit is full scale, so the stage raises each zone to it and
  // then cuts it to upper: all zones end at the same level. The curve mode below replaces both
  // limits.
  lim.lower = own_min ? PQ(PQ_LDC_INIT_BL_MIN) : LDC_LEVEL_MAX;
  if (PQ(PQ_LDC_INIT_BL_LIMIT_MODE) == 0) {
    // The index is a 10-bit APL, either the measured one or the preset divided by 4, and it is
    // held to 0-1023 before it picks a curve segment.
    int64_t x = PQ(PQ_LDC_GLB_APL_MODE) == 1 ? (apl > 1023 ? 1023 : apl) : PQ(PQ_LDC_GLB_APL) / 4;
    x = x < 0 ? 0 : (x > 1023 ? 1023 : x);
    // Segments are 64 wide. An APL of 100 gives i = 1 and f = 36, so point 2 weighs 36 and point 1
    // weighs 28.
    const int i = static_cast<int>(x >> 6);
    const int j = i + 1 > 16 ? 16 : i + 1;
    const int64_t f = x & 63;
    const int32_t* lo = &PQ(PQ_INIT_BL_MIN_CURVE);
    const int32_t* hi = &PQ(PQ_INIT_BL_MAX_CURVE);
    lim.lower = (f * lo[j] + (64 - f) * lo[i] + 31) >> 6;
    lim.upper = (f * hi[j] + (64 - f) * hi[i] + 31) >> 6;
  }
  return lim;
}

void stage_initial_level(struct ldc_fw_record* fw, struct ldc_zone_stat* st, uint32_t apl, uint32_t* out) {
  const init_limits lim = initial_limits(fw, apl);
  // Used as a divisor when scaling to 12 bits, so 0 is replaced by 1.
  const int32_t max_hist = ldc_max_hist_val != 0 ? ldc_max_hist_val : 1;
  int64_t v = LDC_LEVEL_MAX;  // carried from zone to zone for unknown modes
  // Used by mode 5 only. An unknown alpha0 mode keeps the value it has, which at the start is 0
  // and selects the zone maximum.
  int64_t q = 0;
  int64_t alpha3 = PQ(PQ_LDC_HIST_BLEND_ALPHA);
  for (int z = 0; z < zone_num; ++z) {
    const int64_t A = ldc_clamp_level(st[z].avg), P95 = ldc_clamp_level(st[z].max95);
    const int64_t M = ldc_clamp_level(st[z].max), m = ldc_clamp_level(st[z].min);
    switch (PQ(PQ_LDC_HIST_MODE)) {
      case 0: v = A; break;
      case 1: v = P95; break;
      case 2: v = M; break;
      case 3: {
        const int64_t B = PQ(PQ_LDC_HIST_BLEND_MODE) ? P95 : M;
        // With the curve on, the weight depends on the zone's own average, scaled to the 12-bit
        // range, instead of being the same for all zones.
        if (extra_para[EX_INIT_BL_AVG_CURVE_EN])
          alpha3 = curve_lookup(static_cast<int32_t>(A * 4095 / max_hist), &extra_para[EX_INIT_BL_AVG_CURVE]);
        // The weight is in 1/128: 0 keeps B and 128 gives the average. A = 1000, B = 3000 and a
        // weight of 64 give 2000.
        v = B + ((alpha3 * (A - B) + 64) >> 7);
        break;
      }
      case 4: {
        int64_t U = P95;
        int64_t d = U - A;
        // If the 95 % level is close to the average while the maximum stands far above it, the
        // zone has a small highlight that the 95 % level misses. A share of the maximum, in 1/16,
        // then takes its place. For A = 200, M = 3200 and a gain of 8, U is 1600 and d is 1400.
        if (d <= PQ(PQ_LDC_HIST_ADAP_BLEND_DIFF_TH1) && M - A >= PQ(PQ_LDC_HIST_ADAP_BLEND_DIFF_TH2)) {
          U = (PQ(PQ_LDC_HIST_ADAP_BLEND_MAX_GAIN) * M) >> 4;
          d = U - A;
        }
        // Takes the 12-bit difference down to 6 bits, the scale of the ramp thresholds: 1400
        // becomes 21.
        d >>= 6;
        const int64_t alpha = ramp(d, PQ(PQ_LDC_HIST_ADAP_BLEND_TH0), PQ(PQ_LDC_HIST_ADAP_BLEND_THN),
                                   PQ(PQ_LDC_HIST_ADAP_BLEND_GAIN_0), PQ(PQ_LDC_HIST_ADAP_BLEND_GAIN_1));
        v = U + ((alpha * (A - U) + 64) >> 7);
        break;
      }
      // Two blends in a row: q first mixes the maximum with the 95 % level, then a weight taken
      // from the average draws the result towards the average.
      case 5: {
        const int64_t a1 = ramp(P95 >> 6, PQ(PQ_LDC_HIST_ALPHA1_BLEND_TH0), PQ(PQ_LDC_HIST_ALPHA1_BLEND_THN),
                                PQ(PQ_LDC_HIST_ALPHA1_GAIN_0), PQ(PQ_LDC_HIST_ALPHA1_GAIN_1));
        const int64_t a2 = ramp(M >> 6, PQ(PQ_LDC_HIST_ALPHA2_BLEND_TH0), PQ(PQ_LDC_HIST_ALPHA2_BLEND_THN),
                                PQ(PQ_LDC_HIST_ALPHA2_GAIN_0), PQ(PQ_LDC_HIST_ALPHA2_GAIN_1));
        switch (PQ(PQ_LDC_HIST_BLEND_ALPHA0_MODE)) {
          case 0: q = a1; break;
          case 1: q = a2; break;
          case 2: q = a1 > a2 ? a1 : a2; break;
          case 3: q = a1 < a2 ? a1 : a2; break;
          case 4: q = (a1 + a2) / 2; break;
          default: break;  // the previous zone's
        }
        // q = 0 gives the maximum, q = 128 the 95 % level.
        const int64_t U = ((128 - q) * M + q * P95 + 64) >> 7;
        const int64_t a3 =
            ramp(A >> 6, PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_TH0), PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_THN),
                 PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_0), PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_1));
        v = U + ((a3 * (A - U) + 64) >> 7);
        // Writes the result back into the statistics, so later readers of this zone's max95 in the
        // same frame get the computed level instead of the measured one.
        if (extra_para[EX_DBG_VAL] == 1) st[z].max95 = static_cast<uint32_t>(ldc_clamp_level(v));
        break;
      }
      default:
        break;  // the previous zone's level
    }

    // Zones of small spread lean towards their minimum, which keeps flat areas dark.
    const int64_t D = M - m;
    if (extra_para[EX_LDC_HIST_MM_BLEND_EN] && D < extra_para[EX_LDC_HIST_MM_DIFF_TH]) {
      // Finds where the average lies between minimum and maximum, in eighths. For m = 100, M = 180
      // and A = 130, D is 80 and r is 240, so k stops at 3 and the third table entry is used. k
      // ends between 1 and 8, so the table needs eight entries.
      const int64_t r = (A - m > 0 ? A - m : 0) * 8;
      int k = 1;
      while (k <= 7 && D * k < r) ++k;
      int64_t alpha = extra_para[EX_LDC_HIST_MM_ALPHA_LUT + k - 1];
      // 127 stands for full weight. Taken literally, a spread of 80 would give 79 and miss the
      // maximum by one; 128 reaches it.
      if (alpha == 127) alpha = 128;
      // Replaces the level from the histogram mode altogether instead of mixing with it.
      v = m + ((D * alpha + 64) >> 7);
    }

    // Scales from the histogram's range to 12 bits after the blending, so the blends above work on
    // unscaled statistics. With a maximum of 1023, a value of 512 becomes 2049.
    const int64_t u = ldc_clamp_level(v * 4095 / max_hist);
    int64_t res = u < lim.lower ? lim.lower : u;
    res = res > lim.upper ? lim.upper : res;
    out[z] = static_cast<uint32_t>(ldc_clamp_level(res));
  }

  if (LDC_TRACE_ON(3)) {
    printk(KERN_INFO "init bl output: (frm_print_cnt=%d)", static_cast<int>(frm_cnt));
    printk(KERN_INFO "ldc_hist_mode=%d, ldc_hist_blend_mode=%d, ldc_hist_blend_alpha=%d, "
           "ldc_hist_adap_blend_max_gain=%d, ldc_hist_adap_blend_diff_th1=%d, ldc_hist_adap_blend_diff_th2=%d",
           PQ(PQ_LDC_HIST_MODE), PQ(PQ_LDC_HIST_BLEND_MODE), PQ(PQ_LDC_HIST_BLEND_ALPHA),
           PQ(PQ_LDC_HIST_ADAP_BLEND_MAX_GAIN), PQ(PQ_LDC_HIST_ADAP_BLEND_DIFF_TH1),
           PQ(PQ_LDC_HIST_ADAP_BLEND_DIFF_TH2));
    printk(KERN_INFO "ldc_hist_adap_blend_th0=%d, ldc_hist_adap_blend_thn=%d, ldc_hist_adap_blend_gain_0=%d, "
           "ldc_hist_adap_blend_gain_1=%d, ldc_init_bl_min=%d, ldc_init_bl_max=%d",
           PQ(PQ_LDC_HIST_ADAP_BLEND_TH0), PQ(PQ_LDC_HIST_ADAP_BLEND_THN), PQ(PQ_LDC_HIST_ADAP_BLEND_GAIN_0),
           PQ(PQ_LDC_HIST_ADAP_BLEND_GAIN_1), PQ(PQ_LDC_INIT_BL_MIN), PQ(PQ_LDC_INIT_BL_MAX));
    printk(KERN_INFO "ro_glb_apl=%d", static_cast<int>(apl));
    printk(KERN_INFO "ldc_hist_blend_alpha0_mode=%d, alpha1=(%d, %d, %d, %d), alpha2=(%d, %d, %d, %d), "
           "mode5_adap_blend=(%d, %d, %d, %d)",
           PQ(PQ_LDC_HIST_BLEND_ALPHA0_MODE), PQ(PQ_LDC_HIST_ALPHA1_BLEND_TH0), PQ(PQ_LDC_HIST_ALPHA1_BLEND_THN),
           PQ(PQ_LDC_HIST_ALPHA1_GAIN_0), PQ(PQ_LDC_HIST_ALPHA1_GAIN_1), PQ(PQ_LDC_HIST_ALPHA2_BLEND_TH0),
           PQ(PQ_LDC_HIST_ALPHA2_BLEND_THN), PQ(PQ_LDC_HIST_ALPHA2_GAIN_0), PQ(PQ_LDC_HIST_ALPHA2_GAIN_1),
           PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_TH0), PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_THN),
           PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_0), PQ(PQ_LDC_HIST_MODE5_ADAP_BLEND_GAIN_1));
    printk(KERN_INFO "ldc_hist_mm_blend_en=%d, ldc_hist_mm_diff_th=%d", extra_para[EX_LDC_HIST_MM_BLEND_EN],
           extra_para[EX_LDC_HIST_MM_DIFF_TH]);
    char line[256];
    int len = scnprintf(line, sizeof line, "init_bl_avg_curve_en=%d, init_bl_avg_curve:",
                        extra_para[EX_INIT_BL_AVG_CURVE_EN]);
    for (int i = 0; i < LDC_CURVE_PTS; ++i)
      len += scnprintf(line + len, sizeof line - static_cast<size_t>(len), " %d", extra_para[EX_INIT_BL_AVG_CURVE + i]);
    printk(KERN_INFO "%s", line);
    ldc_print_window(out);
  }
}

// --- stage 2: dimming curve --------------------------------------------------------------

void stage_dimming_curve(const uint32_t* in, uint32_t* out) {
  // When switched off, the levels are still copied, because the next stage reads this stage's
  // buffer in either case.
  const bool en = PQ(PQ_LDC_DIMMING_CURVE_EN) != 0;
  for (int z = 0; z < zone_num; ++z)
    out[z] = en ? static_cast<uint32_t>(curve_lookup(static_cast<int32_t>(in[z]), &PQ(PQ_BL_REMAP_CURVE))) : in[z];
  if (LDC_TRACE_ON(4)) {
    printk(KERN_INFO "dimming curve: (frm_print_cnt=%d)", static_cast<int>(frm_cnt));
    printk(KERN_INFO "ldc_dimming_curve_en=%d", PQ(PQ_LDC_DIMMING_CURVE_EN));
    ldc_print_window(out);
  }
}

// --- stage 3: spatial filter -------------------------------------------------------------

void stage_spatial_filter(const uint32_t* in, uint32_t* out) {
  // Mode 1 spreads bright zones outwards, mode 2 moves each zone towards the mean of its
  // neighbours, and other modes copy. Reading from in and writing to out keeps the result
  // independent of the order in which zones are visited.
  const int32_t mode = PQ(PQ_LDC_SF_MODE);
  const int wy = win_half(extra_para[EX_SF2_WIN_Y]), wx = win_half(extra_para[EX_SF2_WIN_X]);
  const int64_t n = window_count(wy, wx);
  for (int r = 0; r < seg_row; ++r) {
    for (int c = 0; c < seg_col; ++c) {
      const int z = r * seg_col + c;
      const int64_t own = in[z];
      int64_t res = own;
      if (mode == 1) {
        // A bright zone lights its neighbours too, less with distance, so its halo is smooth.
        for (int dy = -2; dy <= 2; ++dy) {
          const int rr = clamp_idx(r + dy, seg_row);
          for (int dx = -2; dx <= 2; ++dx) {
            if (dy == 0 && dx == 0) continue;
            const bool inner = dy >= -1 && dy <= 1 && dx >= -1 && dx <= 1;
            // The eight nearest zones use one offset and the outer ring of the 5 x 5 window
            // another.
            const int64_t off = inner ? PQ(PQ_LDC_SF_TSF_3X3) : PQ(PQ_LDC_SF_TSF_5X5);
            // With an offset of 500, a neighbour at 3000 lifts a zone at 1000 to 2500. As res
            // starts at the zone's own level, this mode never lowers a zone.
            const int64_t cand = static_cast<int64_t>(in[rr * seg_col + clamp_idx(c + dx, seg_col)]) - off;
            if (cand > res) res = cand;
          }
        }
      } else if (mode == 2) {
        const int64_t e = window_sum(in, r, c, wy, wx) / n;
        // Separate gains for rising and falling, in 1/256. An own level of 1000, a mean of 2000
        // and an up gain of 128 give 1500. Each branch subtracts the smaller from the larger, so
        // with gains of 0 or more the shift never works on a negative product.
        if (own < e) res = own + ((PQ(PQ_LDC_SF_GAIN_UP) * (e - own)) >> 8);
        else res = own - ((PQ(PQ_LDC_SF_GAIN_DN) * (own - e)) >> 8);
      }
      out[z] = static_cast<uint32_t>(ldc_clamp_level(res));
    }
  }
  if (LDC_TRACE_ON(5)) {
    printk(KERN_INFO "spatial filter output: (frm_print_cnt=%d)", static_cast<int>(frm_cnt));
    printk(KERN_INFO "ldc_sf_mode=%d, ldc_sf_gain_up=%d, ldc_sf_gain_dn=%d, ", mode, PQ(PQ_LDC_SF_GAIN_UP),
           PQ(PQ_LDC_SF_GAIN_DN));
    printk(KERN_INFO "ldc_sf_tsf_3x3=%d, ldc_sf_tsf_5x5=%d, sf2_win_y=%d, sf2_win_x=%d, sf2_neighbor_cnt=%d",
           PQ(PQ_LDC_SF_TSF_3X3), PQ(PQ_LDC_SF_TSF_5X5), wy, wx, static_cast<int>(n));
    ldc_print_window(out);
  }
}

// --- stage 4: local boost ----------------------------------------------------------------

void stage_local_boost(const uint32_t* in, uint32_t* out, uint32_t apl_u) {
  // Widened to signed 64 bits so that comparing and subtracting levels cannot wrap.
  const int64_t apl = apl_u;
  const int wy = win_half(extra_para[EX_BOOST_WIN_Y]), wx = win_half(extra_para[EX_BOOST_WIN_X]);
  const int64_t n = window_count(wy, wx);
  const int64_t gain = PQ(PQ_LDC_BS_GAIN);
  for (int r = 0; r < seg_row; ++r) {
    for (int c = 0; c < seg_col; ++c) {
      const int z = r * seg_col + c;
      const int64_t v = in[z];
      // Ceiling for both boosts, in 1/64 of the zone's level: a gain of 64 allows no rise, and 96
      // lets 2000 reach at most 3000.
      int64_t limit = (PQ(PQ_LDC_BS_LIMIT_GAIN) * v) >> 6;
      if (limit > LDC_LEVEL_MAX) limit = LDC_LEVEL_MAX;

      int64_t hi = v;
      // Boosts only a zone that stands out from the whole picture, and only when that picture is
      // dark. The APL gain is in 1/16, so 16 compares with the APL itself.
      if (v > ((apl * PQ(PQ_LDC_BS_GLB_APL_GAIN)) >> 4) && apl < PQ(PQ_LDC_BS_DARK_SCENE_BL_TH)) {
        // The hardware forms this product in 32 bits without sign.
        const uint32_t p = static_cast<uint32_t>(gain) * static_cast<uint32_t>(v - apl);
        // p has already wrapped to 32 bits. With an APL gain below 16, v can lie below apl, and a
        // 64-bit product would then give a different result, so the casts must stay.
        const int64_t t = v + (p >> 8);
        hi = t < limit ? t : limit;
      }

      // The names do not order the two values: hi comes from the global comparison and lo from the
      // neighbourhood, and either may be the larger.
      int64_t lo = v;
      const int64_t h = window_sum(in, r, c, wy, wx) / n;
      if (((h * PQ(PQ_LDC_BS_LOC_APL_GAIN)) >> 4) < v && h < PQ(PQ_LDC_BS_LOC_DARK_SCENE_BL_TH)) {
        // With v = 2000, a neighbour mean of 400 and a gain of 64, the rise is 64 * 1600 / 256 =
        // 400, so t is 2400.
        const int64_t t = v + ((gain * (v - h)) >> 8);
        lo = t < limit ? t : limit;
      }

      int64_t res;
      // Mode 0 switches the boost off, and any value above 4 takes the mean of the two results.
      switch (PQ(PQ_LDC_BS_BL_MODE)) {
        case 0: res = v; break;
        case 1: res = hi; break;
        case 2: res = lo; break;
        case 3: res = lo > hi ? lo : hi; break;
        case 4: res = lo < hi ? lo : hi; break;
        default: res = (lo + hi) >> 1; break;
      }
      out[z] = static_cast<uint32_t>(ldc_clamp_level(res));
    }
  }
  if (LDC_TRACE_ON(6)) {
    printk(KERN_INFO "boost bl output: (frm_print_cnt=%d)", static_cast<int>(frm_cnt));
    printk(KERN_INFO "ldc_bs_bl_mode=%d, ldc_glb_apl=%d, ldc_bs_glb_apl_gain=%d, win_y=%d, win_x=%d, cnt=%d,",
           PQ(PQ_LDC_BS_BL_MODE), static_cast<int>(apl), PQ(PQ_LDC_BS_GLB_APL_GAIN), wy, wx, static_cast<int>(n));
    printk(KERN_INFO "ldc_bs_dark_scene_bl_th=%d, ldc_bs_gain=%d, ldc_bs_limit_gain=%d ",
           PQ(PQ_LDC_BS_DARK_SCENE_BL_TH), PQ(PQ_LDC_BS_GAIN), PQ(PQ_LDC_BS_LIMIT_GAIN));
    printk(KERN_INFO "ldc_bs_limit_gain=%d, ldc_bs_loc_apl_gain=%d, ", PQ(PQ_LDC_BS_LIMIT_GAIN),
           PQ(PQ_LDC_BS_LOC_APL_GAIN));
    printk(KERN_INFO "ldc_bs_loc_max_min_gain=%d, ldc_bs_loc_dark_scene_bl_th=%d", PQ(PQ_LDC_BS_LOC_MAX_MIN_GAIN),
           PQ(PQ_LDC_BS_LOC_DARK_SCENE_BL_TH));
    ldc_print_window(out);
  }
}

// --- stage 5: global APL gain ------------------------------------------------------------

void stage_glb_apl_gain(const uint32_t* in, uint32_t* out, uint32_t apl) {
  const int64_t a8 = (apl >> 2) & 0xff;
  const int64_t x = (a8 * 512) / 63;
  // An a8 of 63 gives x = 512 and point 4; 255 gives 2072 and point 16. There j stays at 16 too,
  // so the curve is not read past its 17th point.
  int i = static_cast<int>(x >> 7);
  if (i > 16) i = 16;
  const int j = i + 1 > 16 ? 16 : i + 1;
  const int64_t f = (x >> 3) & 15;
  const int32_t* c = &PQ(PQ_GLB_APL_GAIN_CURVE);
  const int64_t gain = ((256 - f) * c[i] + f * c[j] + 128) >> 8;
  const bool en = PQ(PQ_LDC_GLB_DIMMING_BL_CURVE_EN) != 0;
  // A gain of 256 leaves the levels unchanged. With the curve switched off the input is copied, so
  // the output buffer is filled either way.
  for (int z = 0; z < zone_num; ++z)
    out[z] = en ? static_cast<uint32_t>(ldc_clamp_level((gain * in[z]) >> 8)) : in[z];
  if (LDC_TRACE_ON(12)) {
    printk(KERN_INFO "glb_apl_gain_curve: (frm_print_cnt=%d)", static_cast<int>(frm_cnt));
    printk(KERN_INFO "cur_apl=%d-->%d, glb_apl_gain=%d", static_cast<int>(a8), static_cast<int>(x >> 3),
           static_cast<int>(gain));
    ldc_print_window(out);
  }
}

}  // namespace

extern "C" {

void ldc_print_window(const uint32_t* matrix) {
  const int rp = extra_para[EX_PR_ROW_POS], cp = extra_para[EX_PR_COL_POS];
  const int rn = extra_para[EX_PR_ROW_CNT], cn = extra_para[EX_PR_COL_CNT];
  printk(KERN_INFO "pos(%d, %d),col_cnt=%d, row_cnt=%d", cp, rp, cn, rn);
  // A missing matrix or line buffer leaves only the position line and the closing empty line.
  if (matrix != nullptr && pr_buf != nullptr) {
    const window_range w = print_range();
    for (int r = w.r0; r < w.r1; ++r) {
      int len = 0;
      for (int c = w.c0; c < w.c1; ++c) {
        len += scnprintf(pr_buf + len, LDC_PR_BUF_SIZE - static_cast<size_t>(len), " (%4d)",
                         static_cast<int>(matrix[r * seg_col + c]));
      }
      printk(KERN_INFO "%s", len > 0 ? pr_buf : "");
    }
  }
  printk(KERN_INFO "%s", "");
}

void ldc_fw_alg_frm(struct ldc_fw_record* fw) {
  // Cleared before the checks below, so a frame that is given up early does not leave flags from
  // the frame before.
  extra_item.tf_sc_flag = 0;
  extra_item.tf_add_high_alpha = 0;
  extra_item.tf_add_low_alpha = 0;
  extra_item.static_flag = 0;
  extra_item.static_change_flag = 0;
  // The order matters: each pointer is tested before the next test looks through it.
  if (fw == nullptr || fw->conf == nullptr || fw->bl_matrix == nullptr || fw->conf->stats == nullptr) return;
  struct ldc_fw_stats* stats = fw->conf->stats;
  struct ldc_zone_stat* st = stats->seg_hist;
  if (st == nullptr) return;
  // The loop relies on the buffer indexes from FW_INIT_BL to FW_BOOST being consecutive;
  // FW_GLB_GAIN is tested on its own. The stages do not check their buffers themselves, so all
  // must exist, even if a debug setting ends the chain early.
  for (int i = FW_INIT_BL; i <= FW_BOOST; ++i)
    if (fw_data[i] == nullptr) return;
  if (fw_data[FW_GLB_GAIN] == nullptr) return;
  // Read once, so all stages of a frame work with the same APL.
  const uint32_t apl = stats->glb_apl;

  if ((dbg_lvl & ((1u << 0) | (1u << 15))) && frm_print) print_stats(st);

  black_bar_detect(fw, st);

  stage_initial_level(fw, st, apl, stage_out(1, FW_INIT_BL, fw));
  // Each stage reads the working buffer of the one before it. A redirected stage has not filled
  // that buffer, so the nesting ends the chain right there.
  if (bl_matrix_dbg != 1) {
    stage_dimming_curve(fw_data[FW_INIT_BL], stage_out(2, FW_DIM_CURVE, fw));
    if (bl_matrix_dbg != 2) {
      stage_spatial_filter(fw_data[FW_DIM_CURVE], stage_out(3, FW_SF, fw));
      if (bl_matrix_dbg != 3) {
        stage_local_boost(fw_data[FW_SF], stage_out(4, FW_BOOST, fw), apl);
        if (bl_matrix_dbg != 4) stage_glb_apl_gain(fw_data[FW_BOOST], stage_out(5, FW_GLB_GAIN, fw), apl);
      }
    }
  }
  // Runs whichever stage ended the chain; only the early returns above skip it.
  ldc_fw_alg_frm_tail(fw);
}

}  // extern "C"
