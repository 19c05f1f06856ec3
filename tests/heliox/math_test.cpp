// Fixed-point and PQ arithmetic against the real-valued definitions.
#include <algorithm>
#include <cstdint>
#include <random>

#include "heliox_fixture.h"

namespace heliox_test {
namespace {

// The module's exported arithmetic is checked here against real-valued formulas. Each test fetches
// a function by symbol name, casts it to one of these pointer types, and compares its results with
// the double-precision PQ curves, the standard library or hand-worked numbers. Where the module
// interpolates between table nodes, the allowed error is the measured gap between chord and curve
// in that segment plus a little for rounding. The signatures must match the module's exactly,
// since a cast from a symbol address is not checked by the compiler.
typedef int64_t (*ox_val_fn)(int32_t);
typedef int64_t (*pqeotf_fn)(int64_t, const uint32_t*);
typedef int64_t (*pqoetf_fn)(int64_t);
typedef uint32_t (*oo_gain_fn)(const int64_t*, const int64_t*, int64_t, uint32_t);
typedef int32_t (*log2_fn)(uint32_t, int32_t, int32_t);
typedef uint32_t (*exp2_fn)(uint32_t, uint32_t, uint32_t);
typedef int32_t (*blend_fn)(int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int64_t (*bezier_fn)(int64_t, int64_t, int64_t, int64_t, int64_t);
typedef void (*bezier_points_fn)(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t);

// The grid by its definition: one node per octave up to 1024, then four, eight and sixteen.
int64_t grid(int i) {
  if (i == 0) return 0;
  // Nodes 1 to 7 are 16, 32 and so on up to 1024.
  if (i <= 7) return int64_t{1} << (i + 3);
  // Four nodes per octave from 2048: i = 9 gives 1 * 512 + 2048 = 2560, and i = 12 starts the next
  // octave at 4096.
  if (i <= 43) return int64_t(i % 4) * (int64_t{1} << (i / 4 + 7)) + (int64_t{1} << (i / 4 + 9));
  // The offset of 4 makes i = 44 the start of an octave: (44 - 4) / 8 = 5, so the node is 2^20 and
  // the steps after it are 2^17.
  if (i <= 131) return int64_t((i - 4) % 8) * (int64_t{1} << ((i - 4) / 8 + 12)) + (int64_t{1} << ((i - 4) / 8 + 15));
  // The top octave has sixteen steps of 2^27, from 2^31 at i = 132 to 31 * 2^27 at i = 147.
  if (i <= 147) return int64_t(i - 116) << 27;
  return int64_t{1} << 32;
}

// ox_o holds the linear grid nodes and ox_e the PQ code of the node at the same index, both scaled
// so that 2^32 is 1.0.
class HelioxMathTest : public HelioxTest {
 protected:
  const int64_t* ox_o() { return sym<const int64_t>("ox_o"); }
  const int64_t* ox_e() { return sym<const int64_t>("ox_e"); }
};

TEST_F(HelioxMathTest, GridFollowsItsDefinition) {
  auto ox_val = fn<ox_val_fn>("ox_val");
  for (int i = 0; i < 149; ++i) {
    EXPECT_EQ(ox_o()[i], grid(i)) << i;
    EXPECT_EQ(ox_val(i), grid(i)) << i;
  }
  // These values pin both ends of the four-step and eight-step ranges, where an index slip would
  // show first.
  EXPECT_EQ(grid(8), 2048);
  EXPECT_EQ(grid(43), 917504);
  EXPECT_EQ(grid(44), 1 << 20);
  EXPECT_EQ(grid(131), 2013265920);
  for (int i = 1; i < 149; ++i) EXPECT_LT(grid(i - 1), grid(i));
}

TEST_F(HelioxMathTest, GridEncodingIsThePqCurve) {
  // Node 0 is checked apart from the loop because the formula gives about 7.3e-7 at zero, some
  // 3100 units at this scale, while the table holds 0.
  EXPECT_EQ(ox_e()[0], 0);
  EXPECT_EQ(ox_e()[1], 4001209);
  EXPECT_EQ(ox_e()[148], int64_t{1} << 32);
  for (int i = 1; i < 149; ++i) {
    const double exact = 4294967296.0 * pq_oetf(static_cast<double>(grid(i)) / 4294967296.0);
    EXPECT_NEAR(static_cast<double>(ox_e()[i]), exact, 1.0) << i;
  }
}

TEST_F(HelioxMathTest, ExpAndSineTablesFollowTheirDefinitions) {
  const uint32_t* t = sym<const uint32_t>("tmo_exp2_lut");
  // The loop includes entry 32, which is 2.0 in this scale (131072), so the table has 33 entries.
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(t[i], static_cast<uint32_t>(std::floor(65536.0 * std::exp2(i / 32.0)))) << i;
  EXPECT_EQ(t[1], 66971u);
  EXPECT_EQ(t[31], 128263u);
  const int32_t* s = sym<const int32_t>("tmo_qsin_lut");
  // A quarter wave in 100 steps, rounded down: entry 4 is 4096 * sin(0.0628) = 257.2, stored as
  // 257.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s[i], static_cast<int32_t>(std::floor(4096.0 * std::sin(i * M_PI / 200.0)))) << i;
  EXPECT_EQ(s[4], 257);
  EXPECT_EQ(s[100], 4096);
}

// The 12-bit code of x, exact, and how far a chord between grid nodes can stray from the curve
// inside the segment of x: the fixed-point form may miss by that plus its truncation.
double exact_code12(int64_t x) { return 4096.0 * pq_oetf(static_cast<double>(x) / 4294967296.0); }

double chord_error(int64_t x) {
  int i = 0;
  while (i < 147 && grid(i + 1) <= x) ++i;
  // The search stops at i = 147, so x = 2^32 uses the last segment and grid(i + 1) never goes past
  // node 148.
  const int64_t x0 = grid(i), x1 = grid(i + 1);
  const double y0 = exact_code12(x0), y1 = exact_code12(x1);
  double worst = 0;
  // The gap is sampled at 65 evenly spaced points, both ends included, rather than solved for.
  for (int k = 0; k <= 64; ++k) {
    const double xs = x0 + (x1 - x0) * (k / 64.0);
    const double chord = y0 + (y1 - y0) * (xs - x0) / static_cast<double>(x1 - x0);
    worst = std::max(worst, std::abs(exact_code12(static_cast<int64_t>(xs)) - chord));
  }
  return worst;
}

TEST_F(HelioxMathTest, PqOetfTracksTheCurveOverTheWholeRange) {
  auto pqoetf = fn<pqoetf_fn>("pqoetf");
  std::vector<int64_t> xs;
  for (int i = 0; i < 149; ++i) {
    xs.push_back(grid(i));
    // The value just below a node is the last one on the previous segment, where a wrong segment
    // choice would show.
    if (grid(i) > 0) xs.push_back(grid(i) - 1);
  }
  // The fixed seed makes the same inputs come up in every run.
  std::mt19937_64 rng(7);
  for (int n = 0; n < 20000; ++n) {
    // Drawing the exponent evenly gives each octave from 16 to 2^32 a similar share of samples;
    // drawing x itself would put half of them in the top octave.
    const double e = std::uniform_real_distribution<double>(4.0, 32.0)(rng);
    xs.push_back(static_cast<int64_t>(std::exp2(e)));
  }
  for (int64_t x = 0; x < 4096; ++x) xs.push_back(x);
  // The check against last below compares neighbours, so it only means something on ascending
  // inputs.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  int64_t last = -1;
  for (int64_t x : xs) {
    if (x > (int64_t{1} << 32)) continue;
    const int64_t got = pqoetf(x);
    EXPECT_GE(got, last) << x;
    last = got;
    // Below 16 only the order is checked here. The first segment runs straight from 0 to 16 where
    // the curve bends hard; a few of its codes are pinned in the edge test.
    if (x >= 16) {
      EXPECT_NEAR(static_cast<double>(got), exact_code12(x), chord_error(x) + 1.0) << x;
    }
  }
}

TEST_F(HelioxMathTest, PqOetfEdges) {
  auto pqoetf = fn<pqoetf_fn>("pqoetf");
  struct c { int64_t x, code; };
  // Results are cut, not rounded: 15 lies at 15/16 of the first segment, 4001209 * 15 / 16 / 2^20
  // = 3.58, giving 3. Full scale returns 4096, one more than 12 bits hold, and larger inputs stay
  // there.
  for (const c& e : {c{0, 0}, c{1, 0}, c{15, 3}, c{16, 3}, c{int64_t{1} << 31, 3795},
                     c{(int64_t{1} << 32) - 1, 4095}, c{int64_t{1} << 32, 4096}, c{int64_t{1} << 40, 4096}})
    EXPECT_EQ(pqoetf(e.x), e.code) << e.x;
  // 2^31 is node 132, so no interpolation is involved and the code is the table entry shifted from
  // 32 to 12 fraction bits.
  EXPECT_EQ(pqoetf(int64_t{1} << 31), ox_e()[132] >> 20);
}

// The linear value of an 18-bit code, exact, and the chord error of the host table around it.
double exact_linear(int64_t code) { return 268435456.0 * pq_eotf(static_cast<double>(code) / 262144.0); }

TEST_F(HelioxMathTest, PqEotfTracksTheCurveOverEveryCode) {
  auto pqeotf = fn<pqeotf_fn>("pqeotf");
  const auto& table = cvx_host::tmo_pq_eotf_lut();
  // Worst chord error per table segment, from the exact curve.
  std::vector<double> seg_err(142, 0.0);
  for (unsigned n = 0; n < 142; ++n) {
    const int64_t c0 = cvx_host::tmo_pq_eotf_code(n), c1 = cvx_host::tmo_pq_eotf_code(n + 1);
    // Both end codes are included; the chord meets the curve there apart from the rounding of the
    // table entries.
    for (int64_t c = c0; c <= c1; ++c) {
      const double chord = table[n] + (double(table[n + 1]) - table[n]) * double(c - c0) / double(c1 - c0);
      seg_err[n] = std::max(seg_err[n], std::abs(exact_linear(c) - chord));
    }
  }
  int64_t last = -1;
  for (int64_t code = 0; code <= 262144; ++code) {
    const int64_t got = pqeotf(code, table.data());
    // ASSERT stops at the first bad code; otherwise one fault could print up to 262145 failures.
    ASSERT_GE(got, last) << code;
    last = got;
    // Segments are 256 codes wide below 4096 and 2048 wide above: code 5000 gives 2 + 14 = 16. The
    // last code, 262144, would give 142, so it is held to segment 141.
    const unsigned n = code < 4096 ? static_cast<unsigned>(code / 256)
                                   : std::min<unsigned>(static_cast<unsigned>(code / 2048) + 14, 141);
    // The extra 1.5 covers rounding of the table entries and of the interpolated result.
    const double tol = seg_err[n] + 1.5;
    ASSERT_NEAR(static_cast<double>(got), exact_linear(code), tol) << code;
  }
}

TEST_F(HelioxMathTest, PqEotfTableEdgesAndClamp) {
  auto pqeotf = fn<pqeotf_fn>("pqeotf");
  const auto& t = cvx_host::tmo_pq_eotf_lut();
  EXPECT_EQ(pqeotf(262144, t.data()), int64_t{t[142]});
  EXPECT_EQ(pqeotf(262144 + 5000, t.data()), int64_t{t[142]});
  EXPECT_EQ(pqeotf(-100, t.data()), int64_t{t[0]});
  EXPECT_EQ(pqeotf(4096, t.data()), int64_t{t[16]});
  // Codes just above 4096 lie on the 2048-wide segment from entry 16 to entry 17.
  for (int64_t code : {4097, 4120, 4159, 4160, 5000}) {
    const int64_t d = int64_t{t[17]} - t[16];
    // The two shifts divide by 2048 in total, and the 32 between them rounds to nearest. With d =
    // 1000, code 4120 adds (24000 >> 5) + 32 = 782, and 782 >> 6 = 12, against an exact 11.7.
    const int64_t expect = t[16] + ((((code - 4096) * d >> 5) + 32) >> 6);
    EXPECT_EQ(pqeotf(code, t.data()), expect) << code;
  }
  // A null table yields 0 instead of being read.
  EXPECT_EQ(pqeotf(1000, nullptr), 0);
}

TEST_F(HelioxMathTest, OoGainOfAStraightCurve) {
  auto oo_gain = fn<oo_gain_fn>("oo_gain");
  int64_t xs[13], ys[13];
  for (int i = 0; i < 13; ++i) {
    // The 13 nodes run from x = 100 to 1300 and y from 200 to 2600. The last argument of oo_gain
    // is the number of fraction bits in the returned y / x.
    xs[i] = 100 * (i + 1);
    ys[i] = 2 * xs[i];
  }
  // y = 2x everywhere inside: gain 2 with 6 fractional bits.
  for (int64_t x : {100, 150, 499, 500, 777, 1299}) EXPECT_EQ(oo_gain(xs, ys, x, 6), 128u) << x;
  EXPECT_EQ(oo_gain(xs, ys, 50, 6), 0u);                 // below the first node
  EXPECT_EQ(oo_gain(xs, ys, 1300, 6), 128u);             // top node: ys[12] / x
  // Past the top node y stays at ys[12], so the gain falls as x grows.
  EXPECT_EQ(oo_gain(xs, ys, 2000, 6), 83u);              // 2600/2000 * 64 = 83.2
  EXPECT_EQ(oo_gain(xs, ys, 2000, 10), 1331u);           // 2600/2000 * 1024 = 1331.2
  // A zero x gives 0 rather than a division by zero.
  EXPECT_EQ(oo_gain(xs, ys, 0, 6), 0u);
  // A bend: from (100, 200) to (200, 300) the slope is 1; at 150, y = 250, gain 250/150.
  ys[1] = 300;
  EXPECT_EQ(oo_gain(xs, ys, 150, 8), 427u);  // 1.6667 * 256 = 426.7
}

TEST_F(HelioxMathTest, Log2AgainstTheRealLogarithm) {
  auto fixed_log2 = fn<log2_fn>("fixed_log2");
  // Zero has no logarithm; the function returns 0 for it, the same as for 1.
  EXPECT_EQ(fixed_log2(0, 9, 12), 0);
  EXPECT_EQ(fixed_log2(1, 9, 12), 0);
  // The result carries 12 fraction bits, so 4096 is one octave.
  EXPECT_EQ(fixed_log2(1u << 16, 9, 12), 16 * 4096);
  std::mt19937 rng(3);
  std::vector<uint32_t> xs = {2, 3, 5, 7, 1000, 65535, 65537, 0xffffffffu};
  // Setting the low bit keeps zero out of the random inputs, since the reference log2 would be
  // minus infinity there.
  for (int n = 0; n < 5000; ++n) xs.push_back(rng() | 1u);
  for (uint32_t x : xs) {
    // Nine exact fraction bits, the last three from a chord of log2 (under 0.7 LSB) and
    // the squarings' truncation (under 0.2 LSB), rounded.
    EXPECT_NEAR(fixed_log2(x, 9, 12), 4096.0 * std::log2(static_cast<double>(x)), 2.0) << x;
  }
}

TEST_F(HelioxMathTest, Exp2AgainstTheRealExponential) {
  auto fixed_exp2_16 = fn<exp2_fn>("fixed_exp2_16");
  // Input and output both carry 12 fraction bits here, so this walks every fraction from 1.0 up to
  // just under 2.0.
  for (uint32_t f = 0; f < 4096; ++f)
    EXPECT_NEAR(fixed_exp2_16(f, 12, 12), 4096.0 * std::exp2(f / 4096.0), 1.5) << f;
  // Integer parts scale by powers of two.
  EXPECT_NEAR(fixed_exp2_16(3 * 4096 + 2048, 12, 12), 4096.0 * std::exp2(3.5), 8.0);
  // Five or fewer fraction bits read the table directly.
  const uint32_t* t = sym<const uint32_t>("tmo_exp2_lut");
  // With 5 fraction bits, v counts in steps of 1/32, the spacing of the table, so the match must
  // be exact.
  for (uint32_t v = 0; v < 32; ++v) EXPECT_EQ(fixed_exp2_16(v, 5, 16), t[v]) << v;
  // One fraction bit makes the input 1/2, which is entry 16 of 32.
  EXPECT_EQ(fixed_exp2_16(1, 1, 16), t[16]);
}

TEST_F(HelioxMathTest, StandardBlend) {
  auto blend = fn<blend_fn>("adaptive_blending");
  struct c { int32_t v, a, b, th0, th1, expect; };
  // The falling case at 199 has weight 99 * 256 / 100 = 253, and 1000 - 253000 / 256 = 1000 - 988
  // = 12. Equal thresholds average toward zero: (3 - 8) / 2 = -2. With the thresholds reversed,
  // 150 is below th0 = 200, so the first test wins and a is returned.
  for (const c& e : {c{50, 10, 1000, 100, 200, 10}, c{250, 10, 1000, 100, 200, 1000},
                     c{150, 0, 1000, 100, 200, 500}, c{125, 0, 1000, 100, 200, 250},
                     c{100, 3, -8, 100, 100, -2}, c{100, 3, 8, 100, 100, 5},
                     c{199, 1000, 0, 100, 200, 12}, c{150, 400, 200, 200, 100, 400}}) {
    EXPECT_EQ(blend(e.v, e.a, e.b, e.th0, e.th1), e.expect) << e.v << " " << e.th0 << " " << e.th1;
    // The reference goes through the same table, so a mistake in it cannot pass unnoticed into
    // tests that rely on it.
    EXPECT_EQ(ref_blend(e.v, e.a, e.b, e.th0, e.th1), e.expect);
  }
}

TEST_F(HelioxMathTest, BezierEndsAndMiddle) {
  auto bezier = fn<bezier_fn>("bezier_cubic_fixed");
  // 65536 is 1.0 for both the control values and t.
  const int64_t q = 65536;
  EXPECT_EQ(bezier(10 * q, 20 * q, 30 * q, 40 * q, 0), 10 * q);
  EXPECT_EQ(bezier(10 * q, 20 * q, 30 * q, 40 * q, q), 40 * q);
  // Evenly spaced control values give a straight line: 150 at t = 1/2.
  EXPECT_EQ(bezier(0, 100 * q, 200 * q, 300 * q, q / 2), 150 * q);
  // (1/8)·p0 + (3/8)·p1 + (3/8)·p2 + (1/8)·p3 at t = 1/2.
  EXPECT_EQ(bezier(800 * q, 0, 0, 0, q / 2), 100 * q);
  auto points = fn<bezier_points_fn>("generate_bezier_points_int");
  // The array has one slot more than the four points requested; its -1 must survive, showing that
  // nothing is written past the count.
  int32_t v[5] = {-1, -1, -1, -1, -1};
  points(0, 100, 200, 300, v, 4);
  const int32_t line[4] = {0, 100, 200, 300};
  // The points fall at t = 0, 1/3, 2/3 and 1; thirds are not exact in fixed point, hence the
  // tolerance of 1.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], line[i], 1) << i;
  EXPECT_EQ(v[4], -1);
  // A count of zero and a null output must both return without writing.
  points(0, 100, 200, 300, v, 0);
  points(0, 100, 200, 300, nullptr, 4);
  EXPECT_EQ(v[4], -1);
}

}  // namespace
}  // namespace heliox_test
