// Fixed-point and PQ arithmetic of the tone mapper. The hardware applies gains per linear-light
// grid node while the statistics and curves live in PQ codes, so everything here converts
// between the two without floating point.
#include "tmo_math.h"

namespace {

// Truncating division that yields 0 for a zero divisor.
inline int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// Counts the shifts needed to bring x down to 1, so 3000 gives 11. Both 0 and 1 give 0; pqoetf
// calls it only with x of at least 16, so its result there is at least 4.
inline int32_t floor_log2_u64(uint64_t x) {
  int32_t l = 0;
  while (x > 1) {
    x >>= 1;
    ++l;
  }
  return l;
}

// Interpolates inside [node, node + width) of the PQ encoding, from grid node i upward.
inline int64_t pq_segment(int32_t i, int64_t x, int64_t node, int64_t width) {
  // Reads node i + 1 as well, so i may be at most 147, the last index with a successor in the
  // 149-entry grid.
  return ox_e[i] + div0((ox_e[i + 1] - ox_e[i]) * (x - node), width);
}

}  // namespace

extern "C" {

// Spacing widens with brightness: one node per octave from 16, four per octave from 2048 (node 8),
// eight from 2^20 (node 44) and sixteen from 2^31 (node 132). Node 9, for example, is 1 * 512 +
// 2048 = 2560. pqoetf inverts this layout by hand, so the two must change together.
int64_t ox_val(int32_t i) {
  if (i <= 0) return 0;
  if (i <= 7) return int64_t{1} << (i + 3);
  if (i <= 43) return int64_t{i % 4} * (int64_t{1} << (i / 4 + 7)) + (int64_t{1} << (i / 4 + 9));
  if (i <= 131) {
    const int32_t j = i - 4;
    return int64_t{j % 8} * (int64_t{1} << (j / 8 + 12)) + (int64_t{1} << (j / 8 + 15));
  }
  if (i <= 147) return int64_t{i - 116} << 27;
  return int64_t{1} << 32;
}

int64_t pqeotf(int64_t code, const uint32_t* table) {
  if (table == nullptr) return 0;
  if (code < 0) code = 0;
  if (code > TMO_PQ18_MAX) code = TMO_PQ18_MAX;
  const int64_t k = code >> 6;
  // Full scale needs its own exit: below, j would be clamped to 141 with an offset of 0, giving
  // table[141] instead of the last entry.
  if (k == 4096) return table[142];
  if (k < 64) {
    // Dark end: 17 entries 256 codes apart, up to code 4096.
    const int64_t j = k >> 2;
    const int64_t base = j * 256;
    const int64_t d = int64_t{table[j + 1]} - int64_t{table[j]};
    return table[j] + (((((code - base) * d) >> 2) + 32) >> 6);
  }
  // From code 4096 up: entries 2048 codes apart; entry 16 is code 4096 again.
  int64_t j = (k >> 5) + 14;
  if (j > 141) j = 141;
  // Code 5000 has k = 78, so j = 16 and base = 4096, and the result lies 904/2048 of the way from
  // table[16] to table[17]. The two shifts, 5 and 6, divide by 2048 with rounding.
  const int64_t base = (k >> 5) * 2048;
  const int64_t d = int64_t{table[j + 1]} - int64_t{table[j]};
  return table[j] + (((((code - base) * d) >> 5) + 32) >> 6);
}

// Finds the octave of x, derives the grid node at or below it, interpolates ox_e and drops 20
// bits, which turns the 2^32 scale into 0..4096. Inputs from 2^32 up must leave early, because the
// index arithmetic covers octaves only up to 31.
int64_t pqoetf(int64_t x) {
  if (x <= 0) return 0;
  if (x < 16) return x * 4001209 / (int64_t{1} << 24);
  if (x >= (int64_t{1} << 32)) return TMO_PQ12_MAX;
  const int32_t l = floor_log2_u64(static_cast<uint64_t>(x));
  int64_t y;
  if (l <= 10) {
    const int64_t node = int64_t{1} << l;
    y = ox_e[l - 3] + (((ox_e[l - 2] - ox_e[l - 3]) * (x - node)) >> l);
  } else if (l <= 19) {
    // The two bits below the leading one pick the quarter octave. For x = 3000, l = 11 and k = 1,
    // giving node 9 at 2560 with width 512, which matches ox_val(9).
    const int64_t k = (x >> (l - 2)) % 4;
    const int32_t i = static_cast<int32_t>(8 + 4 * (l - 11) + k);
    y = pq_segment(i, x, (int64_t{1} << l) + k * (int64_t{1} << (l - 2)), int64_t{1} << (l - 2));
  } else if (l <= 30) {
    const int64_t k = (x >> (l - 3)) % 8;
    const int32_t i = static_cast<int32_t>(44 + 8 * (l - 20) + k);
    y = pq_segment(i, x, (int64_t{1} << l) + k * (int64_t{1} << (l - 3)), int64_t{1} << (l - 3));
  } else {
    const int64_t k = (x >> 27) % 16;
    const int32_t i = static_cast<int32_t>(132 + k);
    y = pq_segment(i, x, (int64_t{1} << 31) + k * (int64_t{1} << 27), int64_t{1} << 27);
  }
  return y >> 20;
}

// Locates the segment holding x, interpolates y with a slope of 8 fractional bits, then divides by
// x. An x below the first point gives 0, while one at or past the last point keeps the last y, so
// the gain falls off as 1/x there.
uint32_t oo_gain(const int64_t* xs, const int64_t* ys, int64_t x, uint32_t shift) {
  if (xs == nullptr || ys == nullptr || x <= 0) return 0;
  if (shift > TMO_GAIN_SHIFT_MAX) shift = TMO_GAIN_SHIFT_MAX;
  int32_t seg = -1;
  int64_t y;
  if (x < xs[4]) {
    for (int32_t i = 0; i < 4 && seg < 0; ++i)
      if (xs[i] <= x && x < xs[i + 1]) seg = i;
    if (seg < 0) return 0;
  } else {
    for (int32_t i = 4; i < TMO_CURVE_POINTS - 1 && seg < 0; ++i)
      if (xs[i] <= x && x < xs[i + 1]) seg = i;
  }
  if (seg < 0) {
    y = ys[TMO_CURVE_POINTS - 1];
  } else {
    const int64_t slope = div0((ys[seg + 1] - ys[seg]) * 256, xs[seg + 1] - xs[seg]);
    y = ys[seg] + ((slope * (x - xs[seg])) >> 8);
  }
  // Eight extra bits are carried so the quotient can be rounded. With y = 300, x = 200 and shift =
  // 10, scaled / x is 393216, and the result is 1536, or 1.5 in 10-bit fraction.
  const int64_t scaled = y * (int64_t{1} << (shift + 8));
  return static_cast<uint32_t>(static_cast<uint64_t>((scaled / x + 128) >> 8));
}

int32_t fixed_log2(uint32_t x, int32_t n, int32_t s) {
  if (x == 0) return 0;
  if (n < 1) n = 1;
  if (n > 16) n = 16;
  if (s < 0) s = 0;
  if (s > 15) s = 15;
  // Integer part by halving searches of 16, 8, 4, 2 and 1 bits.
  uint32_t e = 0;
  uint32_t v = x;
  for (uint32_t step = 16; step != 0; step >>= 1) {
    if (v >> step) {
      v >>= step;
      e += step;
    }
  }
  // Mantissa in [1, 2) as Q15; each squaring yields one more fraction bit.
  uint32_t m = e > 15 ? x >> (e - 15) : x << (15 - e);
  uint32_t bits = 0;
  for (int32_t i = 0; i < n; ++i) {
    // m stays below 65536, so its square fits in 32 bits. Squaring doubles the logarithm: a square
    // of 2 or more means the next fraction bit is 1, and m is halved back into [1, 2).
    m = m * m;
    const uint32_t bit = m >> 31;
    bits = 2 * bits + bit;
    m = bit ? m >> 16 : m >> 15;
  }
  // The bits left in m refine the result, using log2(m) close to m - 1. For x = 6, n = 1, s = 8: e
  // = 2, bits = 1, whole = 1280, rest = 32, and the rounded result is 656, about 2.56.
  const uint64_t whole = ((uint64_t{e} << n) + bits) << s;
  const uint64_t rest = (m % (1u << 15)) >> (15 - s);
  return static_cast<int32_t>(((whole | rest) + (uint64_t{1} << (n - 1))) >> n);
}

uint32_t fixed_exp2_16(uint32_t v, uint32_t b, uint32_t c) {
  if (b > 31) b = 31;
  const uint32_t f = v & ((1u << b) - 1u);
  const uint32_t i = v >> b;
  // The table carries 16 fractional bits, so the shift removes the surplus over c and applies the
  // integer exponent. For v = 384, b = 8, c = 8 (2^1.5), sh is 7 and the result 724, about 2.83.
  const int64_t sh = 16 - int64_t{c} - int64_t{i};
  uint64_t r;
  if (b <= 5) {
    r = tmo_exp2_lut[f << (5 - b)];
  } else {
    const uint32_t d = b - 5;
    const uint32_t j = f >> d;
    const uint32_t rem = f & ((1u << d) - 1u);
    const uint64_t t0 = tmo_exp2_lut[j];
    const uint64_t t1 = tmo_exp2_lut[j + 1];
    r = ((t0 << d) + (uint64_t{1} << (b - 6)) + (t1 - t0) * rem) >> d;
  }
  // Results beyond 32 bits saturate instead of wrapping.
  if (sh >= 0) return sh > 63 ? 0u : static_cast<uint32_t>(r >> sh);
  if (-sh > 31 || (r << -sh) > 0xffffffffull) return 0xffffffffu;
  return static_cast<uint32_t>(r << -sh);
}

int32_t adaptive_blending(int32_t v, int32_t a, int32_t b, int32_t th0, int32_t th1) {
  if (v < th0) return a;
  if (v > th1) return b;
  // Only v equal to both thresholds gets here with th0 == th1; it takes the midpoint, where a
  // zero-width ramp would otherwise yield a.
  if (th0 == th1) return static_cast<int32_t>((int64_t{a} + b) / 2);
  int64_t w = div0((int64_t{v} - th0) * 256, int64_t{th1} - th0);
  if (w < 0) w = 0;
  if (w > 256) w = 256;
  return static_cast<int32_t>(a + (w * (int64_t{b} - a)) / 256);
}

// The Bernstein weights are formed in Q16 with truncating divisions. At t = 0 and t = 65536 one
// weight is exactly 65536, so the curve hits p0 and p3 exactly.
int64_t bezier_cubic_fixed(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t t) {
  if (t < 0) t = 0;
  if (t > 65536) t = 65536;
  const int64_t u = 65536 - t;
  const int64_t t2 = t * t / 65536;
  const int64_t u2 = u * u / 65536;
  return (u * u2 / 65536) * p0 / 65536 + (3 * t * u2 / 65536) * p1 / 65536 +
         (3 * u * t2 / 65536) * p2 / 65536 + (t * t2 / 65536) * p3 / 65536;
}

int64_t fixed_mul(int64_t a, int64_t b) { return a * b / 65536; }

void generate_bezier_points_int(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t* values,
                                int32_t count) {
  if (values == nullptr || count <= 0) return;
  for (int32_t i = 0; i < count; ++i) {
    // A count of 1 divides by zero, which div0 turns into t = 0, so the single value is p0. For
    // larger counts the last point has t = 65536 and equals p3.
    const int64_t t = div0(int64_t{65536} * i, count - 1);
    const int64_t r = bezier_cubic_fixed(int64_t{p0} * 65536, int64_t{p1} * 65536,
                                         int64_t{p2} * 65536, int64_t{p3} * 65536, t);
    values[i] = static_cast<int32_t>((r + 32768) >> 16);
  }
}

}
