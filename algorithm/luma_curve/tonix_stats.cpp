// Histogram statistics of the dynamic luma curve: the region and populated range, the average
// luma, the brightness offset and its filter, the luma variance and the dark/mid/bright class
// averages that the curve stages are built from.
#include <kernel/kernel.h>

#include "contrax.h"
#include "tonix.h"

namespace {

// Division of non-negative sums by a count (+1 keeps an empty class finite).
int32_t avg_div(int64_t num, int64_t n) {
  const uint64_t den = static_cast<uint64_t>(max<int64_t>(n, 0)) + 1;
  return tonix_sat32(static_cast<int64_t>(static_cast<uint64_t>(max<int64_t>(num, 0)) / den));
}

}  // namespace

bool tonix_region_and_averages(const int32_t* h, uint32_t total, tonix_frame_stats* fs) {
  const int32_t* P = param_for_tonix;
  const bool fixed = P[tw::tonix_fixed_rgn] != 0;
  fs->iRgnBgn = fixed ? 4 : 0;
  fs->iRgnEnd = fixed ? 59 : 64;

  // Populated range: bins that hold a visible share of the picture.
  const int64_t th8 = total >> 8;
  fs->ihstBgn = 0;
  if (!(h[0] > static_cast<int64_t>(total >> 9))) {
    for (int i = 1; i < TONIX_HIST_BINS; ++i) {
      if (h[i] >= th8) {
        fs->ihstBgn = i;
        break;
      }
    }
  }
  fs->ihstEnd = 0;
  for (int i = TONIX_HIST_BINS - 1; i >= 0; --i) {
    if (h[i] >= th8) {
      fs->ihstEnd = i + 1;
      break;
    }
  }
  fs->hist_sum = 0;
  for (int i = 0; i < TONIX_HIST_BINS; ++i) fs->hist_sum += h[i];
  for (int i = 0; i < TONIX_CURVE_POINTS; ++i) clash_curve[i] = 16 * i;
  TONIX_TRACE(4, "tonix rgn: [%d, %d) hist [%d, %d) sum=%lld", fs->iRgnBgn, fs->iRgnEnd, fs->ihstBgn, fs->ihstEnd,
              static_cast<long long>(fs->hist_sum));

  int64_t sum = 0, cnt = 0, lsum = 0, lcnt = 0;
  for (int k = 0; k < 4; ++k) {
    fs->top_val[k] = 0;
    fs->top_idx[k] = 0;
  }
  for (int i = fs->iRgnBgn; i < fs->iRgnEnd; ++i) {
    sum += int64_t{i} * h[i];
    cnt += h[i];
    if (i == 31) {
      lsum = sum;
      lcnt = cnt;
    }
    // Four largest bins, a tie going in front of the kept one.
    for (int k = 0; k < 4; ++k) {
      if (h[i] >= fs->top_val[k]) {
        for (int m = 3; m > k; --m) {
          fs->top_val[m] = fs->top_val[m - 1];
          fs->top_idx[m] = fs->top_idx[m - 1];
        }
        fs->top_val[k] = h[i];
        fs->top_idx[k] = i;
        break;
      }
    }
  }
  fs->maxbin = fs->top_val[0];
  fs->cnt = cnt;

  const bool param_chg = P[tw::tonix_param_chg] != 0;
  if ((fs->maxbin <= 55 || cnt <= 0 || fs->iRgnBgn >= fs->iRgnEnd) && !param_chg) {
    if (tonix_printk != 0u)
      pr_info("WARNING: invalid hist @ step 0.6: [%d %d %d]", fs->maxbin, tonix_sat32(cnt), 0);
    return false;
  }

  const int64_t half = max<int64_t>(cnt, 0) / 2;
  const int64_t lhalf = max<int64_t>(lcnt, 0) / 2;
  if (sum <= 0x400000) {
    const int32_t lsft_avg = avg_div(sum * 1024 + half, cnt);
    fs->luma_avg4 = lsft_avg >> 4;
    fs->low_lavg4 = avg_div(lsum * 1024 + lhalf, lcnt) >> 4;
  } else {
    fs->luma_avg4 = avg_div(sum * 64 + half, cnt);
    fs->low_lavg4 = avg_div(lsum * 64 + lhalf, lcnt);
  }
  TONIX_TRACE(5, "tonix avg: luma_avg4=%d low_lavg4=%d top %d@%d %d@%d %d@%d %d@%d", fs->luma_avg4, fs->low_lavg4,
              fs->top_val[0], fs->top_idx[0], fs->top_val[1], fs->top_idx[1], fs->top_val[2], fs->top_idx[2],
              fs->top_val[3], fs->top_idx[3]);
  return true;
}

// Brightness offset: a fixed part, plus a lift for mid-grey pictures with little spread into
// the dark. Both it and the average follow the blend level unless the scene changed.
void tonix_brightness_and_average(tonix_frame_stats* fs) {
  const int32_t* P = param_for_tonix;
  tonix_state& st = tonix_st;
  const int64_t d = max<int64_t>(int64_t{fs->luma_avg4} - fs->low_lavg4, 0);
  const int64_t a = max<int64_t>(16 * int64_t{P[tw::blk_cctr]} - d, 0);
  const int64_t b =
      max<int64_t>(16 * int64_t{P[tw::brgt_range]} - tonix_abs64(int64_t{fs->luma_avg4} - 16 * int64_t{P[tw::brgt_ctrl]}), 0);
  // The adaptive lift is formed as an unsigned 32-bit word (a negative strength wraps to a
  // large lift, it does not darken); unsigned products keep any tuning free of overflow.
  const uint32_t lift_word = static_cast<uint32_t>(static_cast<uint64_t>(int64_t{P[tw::brght_max]}) *
                                                       static_cast<uint64_t>(a) * static_cast<uint64_t>(b) +
                                                   8192u);
  const uint32_t lift = lift_word >> 13;
  int64_t brightness = 4 * (int64_t{P[tw::brght_add]} - 32) + lift;
  int64_t avg4 = fs->luma_avg4;

  if (tonix_scn_chg != 0) {
    st.bright_acc = brightness;
    st.avg_acc = avg4;
  } else {
    const int64_t rbase = tonix_alg_input.rbase;
    const int64_t bld = tonix_bld_lvl;
    const int shift = contrax_shift(P[tw::mvreflsh]);
    brightness = ((rbase >> 1) + st.bright_acc * (rbase - bld) + bld * brightness) >> shift;
    st.bright_acc = brightness;
    avg4 = (bld * avg4 + st.avg_acc * (rbase - bld) + (rbase >> 1)) >> shift;
    st.avg_acc = avg4;
  }
  fs->brightness = tonix_sat32(brightness);
  fs->luma_avg4 = tonix_sat32(avg4);
  ro_luma_avg4 = fs->luma_avg4 >> 4;
  ro_tonix_brightness = fs->brightness;
  TONIX_TRACE(7, "tonix brightness: %d", fs->brightness);
  TONIX_TRACE(9, "tonix filtered avg: luma_avg4=%d ro=%d", fs->luma_avg4, ro_luma_avg4);
}

void tonix_variance_and_ranges(const int32_t* h, tonix_frame_stats* fs) {
  const int32_t* P = param_for_tonix;
  const int64_t a8 = fs->luma_avg4 >> 4;
  const int32_t idx = fs->luma_avg4 >> 6;

  int64_t var_sum = 0;
  for (int i = fs->iRgnBgn; i < fs->iRgnEnd; ++i) {
    const int64_t dev = a8 - 4 * i;
    var_sum += int64_t{h[i]} * ((dev * dev) >> 4);
  }
  const int64_t den = (max<int64_t>(fs->cnt, 0) >> 3) + 1;
  fs->hist_var = static_cast<int32_t>(clamp<int64_t>(var_sum / den, 0, 8192));
  ro_var_d8 = fs->hist_var >> 3;
  TONIX_TRACE(10, "tonix var: sum=%lld den=%lld var=%d", static_cast<long long>(var_sum), static_cast<long long>(den),
              fs->hist_var);

  // Dark and bright ranges, fixed or following the average luma.
  const int32_t auto_rng = P[tw::auto_rng];
  int32_t low, high;
  if (auto_rng == 0) {
    low = clamp<int32_t>(P[tw::lowrange], 2, 31);
    high = clamp<int32_t>(P[tw::hghrange], 2, 31);
  } else {
    int32_t e;
    if (auto_rng > idx)
      e = idx;
    else
      e = int64_t{idx} + auto_rng > 64 ? 64 - idx : auto_rng;
    e = clamp<int32_t>(e, 2, 10);
    if (idx <= e + 2) {
      low = 2;
      high = clamp<int32_t>(64 - idx - e, 2, 31);
    } else if (idx >= 61 - e) {
      low = 31;
      high = 2;
    } else {
      low = clamp<int32_t>(idx - e, 2, 31);
      high = clamp<int32_t>(63 - idx - e, 2, 31);
    }
  }
  fs->low_range = low;
  fs->high_range = high;

  int64_t n_lo = 0, s_lo = 0, s_lo_inv = 0, n_mid = 0, s_mid = 0, n_hi = 0, s_hi = 0;
  for (int i = fs->iRgnBgn; i < fs->iRgnEnd; ++i) {
    if (i < low) {
      n_lo += h[i];
      s_lo += int64_t{i} * h[i];
      s_lo_inv += int64_t{64 - i} * h[i];
    } else if (i > 63 - high) {
      n_hi += h[i];
      s_hi += int64_t{i} * h[i];
    } else {
      n_mid += h[i];
      s_mid += int64_t{i} * h[i];
    }
  }
  auto class_avg = [](int64_t n, int64_t s) { return avg_div(max<int64_t>(n, 0) / 2 + 16 * s, n); };
  fs->low_avg = class_avg(n_lo, s_lo);
  fs->low_avg_inv = class_avg(n_lo, s_lo_inv);
  fs->mid_avg = class_avg(n_mid, s_mid);
  fs->high_avg = class_avg(n_hi, s_hi);
  TONIX_TRACE(11, "tonix lmh: ranges %d/%d avg %d(%d) %d %d", low, high, fs->low_avg, fs->low_avg_inv, fs->mid_avg,
              fs->high_avg);
}
