// Global fallback level: the TC median and IIR, the threshold gain chain, the level and its
// IIR, the scene-change boost, bad regions, and show/store of the fallback block.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "block_text.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using ctx_fn = void (*)(struct frc_alg_data*);
using median_fn = uint32_t (*)(const uint32_t*, uint32_t);

// Reference IIR: state s toward x with weight k of 256 on s, rounded.
uint32_t ref_iir(uint32_t s, uint32_t x, uint32_t k) {
  // The products are taken in 64 bits because a state above 16777215 times a weight of up to 256
  // would wrap in 32. Adding 128 before the shift rounds to nearest, so a state that already
  // equals x stays put: (256 s + 128) >> 8 = s. The rounding also creates a dead band: with s = 1,
  // x = 0 and k = 180 the result is 308 >> 8 = 1, so the state never reaches 0. Several
  // expectations below depend on this.
  return static_cast<uint32_t>((static_cast<uint64_t>(s) * k + static_cast<uint64_t>(x) * (256 - k) + 128) >> 8);
}

// Fixture that calls the fallback steps directly through looked-up function pointers. A test
// writes its inputs into the context, runs one step or a few, and reads the outcome from fb_state
// or from the trace lines in the log.
class FbTest : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    cal_iir = symbol<ctx_fn>("me_cal_iir");
    ctrl = symbol<ctx_fn>("fb_ctrl");
    reset = symbol<ctx_fn>("fb_state_reset");
    median = symbol<median_fn>("fb_medianX");
    // A failed ASSERT leaves SetUp at once and the test body is then skipped, so the call through
    // reset below and the calls in the tests do not go through a null pointer.
    ASSERT_NE(cal_iir, nullptr);
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(median, nullptr);
    neutral_scene();
    // The reset empties the histories, the IIR states and the counters, so the smoothed thresholds
    // start at 0. Tests that need them settled write tc_th_s_iir and tc_th_l_iir themselves.
    reset(ctx());
    // Lines logged during the setup have to go, because some tests compare the whole log with an
    // exact list or expect it to be empty.
    kernel_host::log_clear();
  }
  void TearDown() override {
    // The trace code is a global that outlives the test object. Without this, a code set through
    // at() would still be active in the next test and add lines to its log.
    frc_dbg_en = 0;
    VelmocTest::TearDown();
  }

  // A scene in which every content gain of the chain is neutral: thresholds stay at
  // base_TC_th_s / base_TC_th_l (110000 / 470000), the region threshold at 15000.
  void neutral_scene() {
    // The structures the chain reads are cleared whole rather than field by field, so counts,
    // motion vectors and detail sums start at 0 and a gain case has to set just the inputs of its
    // own gain.
    frc_alg_data* c = ctx();
    std::memset(&c->scene_dae_ro, 0, sizeof c->scene_dae_ro);
    std::memset(&c->scene_dae_ro_2, 0, sizeof c->scene_dae_ro_2);
    std::memset(&c->scene_dpe_ro, 0, sizeof c->scene_dpe_ro);
    std::memset(&c->scene_calc, 0, sizeof c->scene_calc);
    std::memset(&c->scene_bbd_spatial_ro, 0, sizeof c->scene_bbd_spatial_ro);
    c->scene_calc.me_area_norm = 32400;  // black-bar ratio 32400 / 324 = 100 %
    c->glb_state.TC_level = 0;
    c->film_state.film_mode = 0;
    c->film_state.sc_state = 0;
    // With a hold count of 2 the scene-change frame is the one with sc_state 2 + 1 = 3. The
    // sc_state values in the clear cases and in the boost test depend on this number.
    c->g_stfilm_ctrl_para.sc_fallback_hold_cnt = 2;
    c->inp2dae_info.all_film_norm_4k = 0;
    c->inp2dae_info.me_scale_x = 0;
    c->inp2dae_info.me_scale_y = 0;
    // The clear test walks exactly these 4 rows and 6 columns, with [3][5] as the last entry, so a
    // change of the grid has to be carried over to its loops.
    c->region_fb_state.region_rows = 4;
    c->region_fb_state.region_cols = 6;
  }
  // One ME frame of the two fallback steps, after the per-frame refresh of the level.
  void frame() {
    ctx()->fb_state.glb_fb_level = 0;
    // The order matters: cal_iir updates the TC history, its median and glb_TC_iir, and ctrl then
    // compares glb_TC_iir with the thresholds. Swapped, the level would work on the TC value of
    // the frame before.
    cal_iir(ctx());
    ctrl(ctx());
  }
  void at(unsigned code) {
    // The code stays set until the next at() or TearDown, so later frames keep tracing. Clearing
    // the log here means that lines() afterwards sees just what was logged since this call; loops
    // that check one frame at a time call at() in each round.
    frc_dbg_en = code;
    kernel_host::log_clear();
  }
  // Log lines that start with prefix and contain part.
  std::vector<std::string> lines(const std::string& prefix, const std::string& part = "") {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // An empty part is found in any string, so leaving it out filters by prefix alone.
    for (const std::string& l : log())
      if (l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  frc_fb_state& st() { return ctx()->fb_state; }
  frc_fb_ctrl_para& para() { return ctx()->g_stFbCtrl_Para; }

  ctx_fn cal_iir = nullptr;
  ctx_fn ctrl = nullptr;
  ctx_fn reset = nullptr;
  median_fn median = nullptr;
};

// ---- median ----------------------------------------------------------------------------------

struct median_case {
  const char* name;
  std::vector<uint32_t> v;
  // The count is kept apart from v.size() so that a case can pass a count that differs from its
  // buffer: 0 with one value present, or 41 with a buffer of one entry.
  uint32_t n;
  uint32_t want;
  bool logs;
};

class FbMedian : public FbTest, public ::testing::WithParamInterface<median_case> {};

TEST_P(FbMedian, UpperMiddleOfTheSortedValues) {
  const median_case& c = GetParam();
  EXPECT_EQ(median(c.v.data(), c.n), c.want);
  // The comparison is with the whole log, so the message must appear exactly once and nothing else
  // may be logged with it. The result is checked in both cases: 40 values log the message and
  // still give the median, 41 log it and give 0.
  if (c.logs)
    EXPECT_EQ(log(), (std::vector<std::string>{"frc: fb_medianX err"}));
  else
    EXPECT_TRUE(log().empty());
}

// Descending input makes the function do real sorting, and the median is easy to see: ramp(39)
// sorts to 1..39 with entry 39 / 2 = 19 holding 20, and ramp(40) has 21 at entry 20.
std::vector<uint32_t> ramp(uint32_t n) {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < n; ++i) v.push_back(n - i);  // n, n-1, ..., 1
  return v;
}

// EvenTakesUpperMiddle sorts to {1, 2, 3, 4} and takes entry 4 / 2 = 2, which is 3. UnsignedOrder
// catches a signed comparison: 0x80000000 would then sort first as a negative number and the
// middle would be 1 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbMedian,
    ::testing::Values(median_case{"Odd", {9, 1, 7, 3, 5}, 5, 5, false},
                      median_case{"EvenTakesUpperMiddle", {4, 1, 3, 2}, 4, 3, false},
                      median_case{"One", {42}, 1, 42, false},
                      median_case{"Empty", {7}, 0, 0, false},
                      median_case{"UnsignedOrder", {0x80000000u, 1, 2}, 3, 2, false},
                      median_case{"ThirtyNineQuiet", ramp(39), 39, 20, false},
                      // 40 values still work but are reported; 41 are refused unread: a
                      // one-entry buffer shows under ASan that nothing past it is touched.
                      median_case{"FortyLogged", ramp(40), 40, 21, true},
                      median_case{"FortyOneRefused", {5}, 41, 0, true}),
    case_name());

TEST_F(FbTest, MedianIsTheMiddleOfAFullSortForManyInputs) {
  // Against an independent sort: every count 1..40, values with many ties and the full
  // unsigned range, from a fixed pseudo-random sequence.
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the sequence is the same in
  // each run and a failure can be repeated from the printed n and round.
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return seed;
  };
  for (uint32_t n = 1; n <= 40; ++n) {
    for (int round = 0; round < 50; ++round) {
      std::vector<uint32_t> v(n);
      // The rounds cycle through three kinds of input: values 0..3, which gives many ties, values
      // 0..999, and the full 32-bit range. A spread of 0 is the marker for the full range and must
      // not reach the modulo below.
      const uint32_t spread = round % 3 == 0 ? 4u : (round % 3 == 1 ? 1000u : 0u);
      for (uint32_t& x : v) x = spread != 0 ? next() % spread : next();
      // The reference sorts its own copy, so the function under test still gets the values in
      // their unsorted order.
      std::vector<uint32_t> sorted = v;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(median(v.data(), n), sorted[n / 2]) << "n " << n << " round " << round;
    }
  }
}

// ---- TC median and IIR ------------------------------------------------------------------------

TEST_F(FbTest, TcMedianFollowsTheHistoryFromTheTenthFrame) {
  // Twenty entries, newest last: the median (entry 10 of the sorted list, the upper middle) is
  // 0 while nine or fewer frames carry the value, the value from the tenth frame on.
  for (int n = 1; n <= 12; ++n) {
    ctx()->scene_dae_ro_2.glb_t_consis = 290010;
    // Taken before the call because the weight depends on whether the old state lies below the new
    // median; after the call the old state is gone.
    const uint32_t iir_before = st().glb_TC_iir;
    cal_iir(ctx());
    // With ten of the twenty entries carrying the value, the sorted list has zeros at 0..9 and the
    // value from entry 10 on. With nine there are eleven zeros and entry 10 is still 0.
    const uint32_t want_median = n >= 10 ? 290010u : 0u;
    ASSERT_EQ(st().TC_Median, want_median) << "frame " << n;
    EXPECT_EQ(st().glb_tc_hist[FRC_TC_HIST_LEN - 1], 290010u);
    // Up weight 20 while below the median, down weight 240 otherwise.
    const uint32_t k = iir_before < want_median ? 20u : 240u;
    // While the median is 0 the state stays 0. Frame 10 brings it to 267353 and frame 11 to
    // (267353 x 20 + 290010 x 236 + 128) >> 8 = 288240, so the TC IIR follows a rise quickly once
    // the median has moved.
    EXPECT_EQ(st().glb_TC_iir, ref_iir(iir_before, want_median, k)) << "frame " << n;
  }
  // First rising frame: (0 x 20 + 290010 x 236 + 128) >> 8 = 267353.
  EXPECT_EQ(ref_iir(0, 290010, 20), 267353u);
}

// One run of cal_iir over several frames. sc and cleared go in step and must have the same length,
// since the test indexes cleared with the frame number of sc without a bounds check.
struct clear_case {
  const char* name;
  uint16_t clear_max;
  std::vector<int8_t> sc;            // sc_state per frame (hold count 2: 3 is the scene change)
  std::vector<bool> cleared;         // the frame's TC forced to 0
};

class FbTcClear : public FbTest, public ::testing::WithParamInterface<clear_case> {};

TEST_P(FbTcClear, SceneChangeFrameClearsTcForTheConfiguredFrames) {
  const clear_case& c = GetParam();
  para().clear_tc_count_max = c.clear_max;
  // The history and the IIR start from nonzero values so that a clear is visible. Without a clear,
  // the first frame has the median 5011 and the IIR falls from 7777 to (7777 x 240 + 5011 x 16 +
  // 128) >> 8 = 7604.
  for (uint32_t i = 0; i < FRC_TC_HIST_LEN; ++i) st().glb_tc_hist[i] = 5000 + i;
  st().glb_TC_iir = 7777;
  for (size_t f = 0; f < c.sc.size(); ++f) {
    frc_alg_data* x = ctx();
    x->film_state.sc_state = c.sc[f];
    x->scene_dae_ro_2.glb_t_consis = 12345;
    // The region inputs are written again in each frame, because a cleared frame leaves zeros
    // behind and the next frame could not show that its values were kept.
    for (auto& row : x->scene_dae_ro_2.region_fb_t_consis)
      for (auto& v : row) v = 7;
    // The 9 makes the clear of the region IIR visible. It is checked in cleared frames; in the
    // others the test makes no statement about rgn_tc_iir.
    for (auto& row : x->region_fb_state.rgn_tc_iir)
      for (auto& v : row) v = 9;
    const uint32_t iir_before = st().glb_TC_iir;
    cal_iir(x);
    if (c.cleared[f]) {
      EXPECT_EQ(x->scene_dae_ro_2.glb_t_consis, 0u) << "frame " << f;
      for (uint32_t i = 0; i < FRC_TC_HIST_LEN; ++i) EXPECT_EQ(st().glb_tc_hist[i], 0u);
      EXPECT_EQ(st().TC_Median, 0u);
      EXPECT_EQ(st().glb_TC_iir, 0u);
      for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 6; ++j) {
          EXPECT_EQ(x->scene_dae_ro_2.region_fb_t_consis[i][j], 0u);
          EXPECT_EQ(x->region_fb_state.rgn_tc_iir[i][j], 0u);
        }
    } else {
      EXPECT_EQ(x->scene_dae_ro_2.glb_t_consis, 12345u) << "frame " << f;
      EXPECT_EQ(st().glb_tc_hist[FRC_TC_HIST_LEN - 1], 12345u);
      EXPECT_EQ(x->scene_dae_ro_2.region_fb_t_consis[3][5], 7u);
      // The weight is chosen from the state before the call and the median after it. After a clear
      // the history holds zeros, so the first normal frame still has median 0 and the IIR stays at
      // 0.
      EXPECT_EQ(st().glb_TC_iir, ref_iir(iir_before, st().TC_Median, iir_before < st().TC_Median ? 20u : 240u));
    }
  }
  // The sequences run at least as long as the configured clear, so the counter must have run out
  // by now; a leftover count would go on clearing TC in later frames.
  EXPECT_EQ(st().tc_clear_cnt, 0);
}

// In ThreeFrames the clear goes on through sc_state 2 and 1, so the counter carries it and not the
// state. WaitingIsNoSceneChange passes through 2 without a 3 before it, and nothing may be
// cleared.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbTcClear,
    ::testing::Values(clear_case{"OneFrame", 1, {0, 3, 2, 1, 0}, {false, true, false, false, false}},
                      clear_case{"ThreeFrames", 3, {3, 2, 1, 0, 0}, {true, true, true, false, false}},
                      clear_case{"WaitingIsNoSceneChange", 1, {-1, 2, 0}, {false, false, false}},
                      clear_case{"ZeroLengthClearsNothing", 0, {3, 2}, {false, false}}),
    case_name());

// ---- level and its IIR ----------------------------------------------------------------------

struct level_case {
  const char* name;
  uint32_t tc_iir;     // glb_TC_iir held for the whole run
  uint32_t raw;        // (T - 110000) x 40 / 360000, 0 below, 40 above
  uint32_t settled;    // the level after the IIR has settled
};

class FbLevel : public FbTest, public ::testing::WithParamInterface<level_case> {};

// Runs fb_ctrl alone with glb_TC_iir held, which leaves the TC median and its IIR out. The level
// IIR is then the one state that moves, and it is compared with a reference computed here frame by
// frame.
TEST_P(FbLevel, RawTargetAndQ12IirGiveTheLevel) {
  const level_case& c = GetParam();
  // Smoothed thresholds at the neutral thresholds stay there: (256 t + 128) >> 8 = t.
  st().tc_th_s_iir = 110000;
  st().tc_th_l_iir = 470000;
  uint32_t s = 0;
  // The level IIR works in Q12, 12 fraction bits, so that slow steps are not lost: raw 5 becomes
  // 20480.
  const uint32_t target = c.raw << 12;
  for (int f = 1; f <= 200; ++f) {
    st().glb_TC_iir = c.tc_iir;
    ctx()->fb_state.glb_fb_level = 0;
    ctrl(ctx());
    ASSERT_EQ(st().tc_th_s_iir, 110000u);
    ASSERT_EQ(st().tc_th_l_iir, 470000u);
    ASSERT_EQ(st().fb_level_raw, c.raw);
    // The up weight 236 on the old state makes the level rise slowly, by about 8 percent of the
    // distance per frame, and the down weight 180 lets it fall by about 30 percent. Equality
    // counts as down, which changes nothing.
    s = ref_iir(s, target, s < target ? 236u : 180u);
    ASSERT_EQ(st().fb_level_iir, s) << "frame " << f;
    // 0x800 is half a level in Q12, so the conversion rounds to nearest before the clamp to 10.
    // The IIR itself is not clamped: for raw 20 it goes on toward 81920 while the level stays at
    // 10.
    const uint32_t level = std::min<uint32_t>(10, (s + 0x800) >> 12);
    ASSERT_EQ(st().glb_fb_level, level) << "frame " << f;
    ASSERT_EQ(st().fb_conv, level);
  }
  // Settled within the IIR's rounding dead band (at most 6 below the target from below).
  EXPECT_LE(st().fb_level_iir, target);
  // From below the state stalls where the rounded step becomes zero. At 6 under the target, (-6 x
  // 236 + 128) / 256 rounds down to -6 and nothing moves; at 7 under, it also gives -6 and the
  // state still gains one. The rounding in the level hides this: (20474 + 2048) >> 12 = 5.
  EXPECT_GE(st().fb_level_iir + 6, target);
  EXPECT_EQ(st().glb_fb_level, c.settled);
}

// OneEighth is the case that settles between the ends: 45000 x 40 / 360000 = 5. BelowSmall sits
// one unit under the small threshold, where an unsigned difference would wrap to a huge value and
// give raw 40 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbLevel,
    ::testing::Values(level_case{"Halfway", 290000, 20, 10},       // 180000 x 40 / 360000; level 20 clamped
                      level_case{"Quarter", 200000, 10, 10},
                      level_case{"OneEighth", 155000, 5, 5},
                      level_case{"AboveLarge", 470001, 40, 10},
                      level_case{"AtSmall", 110000, 0, 0},
                      level_case{"BelowSmall", 109999, 0, 0}),
    case_name());

TEST_F(FbTest, FirstFrameTowardHalfwayByHand) {
  st().tc_th_s_iir = 110000;
  st().tc_th_l_iir = 470000;
  // (290000 - 110000) x 40 / 360000 = 20, so the Q12 target of this frame is 20 << 12 = 81920.
  st().glb_TC_iir = 290000;
  ctrl(ctx());
  // (0 x 236 + 81920 x 20 + 128) >> 8 = 6400; (6400 + 2048) >> 12 = 2.
  EXPECT_EQ(st().fb_level_iir, 6400u);
  EXPECT_EQ(st().glb_fb_level, 2);
}

TEST_F(FbTest, LevelIsBoundedByTheMaximumAndByTheTableSize) {
  st().tc_th_s_iir = 110000;
  st().tc_th_l_iir = 470000;
  st().fb_level_iir = 40u << 12;
  struct {
    uint8_t max;
    uint8_t want;
  } cases[] = {{10, 10}, {6, 6}, {0, 0}, {15, 10}, {255, 10}};
  for (const auto& c : cases) {
    para().fallback_level_max = c.max;
    st().glb_TC_iir = 600000;
    // TC above the large threshold gives raw 40, and an IIR that already stands at 40 << 12 stays
    // there. The unlimited level is therefore 40 in each case and only the limits decide: a
    // maximum of 6 gives 6, while 15 and 255 still end at 10.
    st().fb_level_iir = 40u << 12;
    ctrl(ctx());
    EXPECT_EQ(st().glb_fb_level, c.want) << int(c.max);
  }
}

TEST_F(FbTest, LevelRisesWithTcAndDecaysToZeroBelowTheThresholds) {
  // Through the TC median and IIR from an empty history. The smoothed thresholds settle a
  // few units below 110000 / 470000, the TC IIR a few units below 290010: raw 20, level 10.
  // The level IIR overshoots toward the raw 40 of the first frames and settles from above,
  // where (180 + 128) >> 8 keeps it one unit over the target.
  for (int f = 0; f < 200; ++f) {
    ctx()->scene_dae_ro_2.glb_t_consis = 290010;
    frame();
  }
  // The margin of ten units leaves room for the rounding stall of a rising IIR. With weight 232 on
  // the state it stops 5 short, since (-5 x 232 + 128) / 256 rounds down to -5.
  EXPECT_GE(st().tc_th_s_iir, 109990u);
  EXPECT_LE(st().tc_th_s_iir, 110000u);
  EXPECT_GE(st().tc_th_l_iir, 469990u);
  EXPECT_LE(st().tc_th_l_iir, 470000u);
  EXPECT_EQ(st().fb_level_raw, 20);
  EXPECT_EQ(st().fb_level_iir, (20u << 12) + 1);
  EXPECT_EQ(st().glb_fb_level, 10);

  // TC far above the large threshold: raw 40.
  for (int f = 0; f < 200; ++f) {
    ctx()->scene_dae_ro_2.glb_t_consis = 900000;
    frame();
  }
  EXPECT_EQ(st().fb_level_raw, 40);
  EXPECT_EQ(st().glb_fb_level, 10);

  // TC below the small threshold: raw 0, the Q12 IIR decays with weight 180 until
  // (180 + 128) >> 8 keeps it at 1, which rounds to level 0.
  int frames_to_zero = -1;
  for (int f = 0; f < 400; ++f) {
    ctx()->scene_dae_ro_2.glb_t_consis = 50000;
    frame();
    // Records the first frame at level 0. If the level never gets there the value stays at -1,
    // which fails the check after the loop as well.
    if (frames_to_zero < 0 && st().glb_fb_level == 0) frames_to_zero = f;
  }
  // With ten low values in the history, entry 10 of the sorted list is still a high one. The
  // median therefore falls on the eleventh low frame, f = 10, and the TC IIR with weight 240 needs
  // further frames before it drops below the threshold.
  EXPECT_GT(frames_to_zero, 10);  // the median and the TC IIR delay the fall
  EXPECT_EQ(st().fb_level_raw, 0);
  EXPECT_EQ(st().fb_level_iir, 1u);
  EXPECT_EQ(st().glb_fb_level, 0);
}

// ---- base level ------------------------------------------------------------------------------

struct base_case {
  // L is the expected level in sixteenths of the base thresholds. A nonzero tc_level replaces the
  // default 16, and film modes 13 to 16 then multiply by 3 / 2: 16 becomes 24 and 20 becomes 30.
  // ByteWrap keeps the low 8 bits of 300, which is 44.
  const char* name;
  uint8_t tc_level;
  uint8_t film_mode;
  uint32_t L;
};

class FbBase : public FbTest, public ::testing::WithParamInterface<base_case> {};

// Two calls are needed because the base level and the scaled thresholds are traced under different
// codes, 450 and 458.
TEST_P(FbBase, OverrideAndFilmModesScaleTheBaseThresholds) {
  const base_case& c = GetParam();
  ctx()->glb_state.TC_level = c.tc_level;
  ctx()->film_state.film_mode = c.film_mode;
  at(450);
  ctrl(ctx());
  EXPECT_EQ(lines("frc: glb_base_TC_level="),
            (std::vector<std::string>{"frc: glb_base_TC_level=" + std::string(c.L < 10 ? " " : "") +
                                      std::to_string(c.L)}));
  at(458);
  ctrl(ctx());
  // Neutral gmv-ratio gain 8: (t x 8) >> 3 = t.
  const uint32_t s = 110000 * c.L >> 4, l = 470000 * c.L >> 4;
  // The multiplication binds tighter than the shift, so the expected values are (110000 x L) >> 4
  // and (470000 x L) >> 4; L = 24 gives 165000 and 705000.
  EXPECT_EQ(lines("frc: TC_th_s=", "gmv_ratio_gain"),
            (std::vector<std::string>{"frc: TC_th_s=" + std::to_string(s) + ", TC_th_l=" + std::to_string(l) +
                                      ", gmv_ratio_gain=8"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FbBase,
                         ::testing::Values(base_case{"Default", 0, 0, 16}, base_case{"Film14", 0, 14, 24},
                                           base_case{"Film13", 0, 13, 24}, base_case{"Film16", 0, 16, 24},
                                           base_case{"Film12Unscaled", 0, 12, 16},
                                           base_case{"Film17Unscaled", 0, 17, 16},
                                           base_case{"Override", 20, 0, 20},
                                           base_case{"OverrideFilm", 20, 15, 30},
                                           base_case{"ByteWrap", 200, 14, 44}),  // (3 x 200) >> 1 = 300
                         case_name());

// ---- content gains ---------------------------------------------------------------------------

struct gain_case {
  const char* name;
  // A lambda without captures converts to this plain function pointer. It changes the neutral
  // scene just before the single fb_ctrl call, so each case lists only what differs from neutral.
  void (*setup)(frc_alg_data*);
  std::string want;  // a trace 458 line of fb_ctrl, or its tail
};

class FbGain : public FbTest, public ::testing::WithParamInterface<gain_case> {};

TEST_P(FbGain, GainShowsInItsTrace) {
  const gain_case& c = GetParam();
  c.setup(ctx());
  at(458);
  ctrl(ctx());
  bool found = false;
  // A substring match, so a case may give just the tail of a line when the thresholds in front are
  // not its subject. One call is enough although the smoothed thresholds start at 0, because the
  // traced values are those of the gain chain before smoothing.
  for (const std::string& l : log()) found = found || l.find(c.want) != std::string::npos;
  EXPECT_TRUE(found) << c.want;
}

// The gains have different neutral values. The ratio, motion, SC and panning gains are eighths
// with 8 as neutral, the high-motion and fast-move gains are sixteenths with 16 as neutral, and
// the black-bar and logo values are percentages: 75 turns 110000 into 82500.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbGain,
    ::testing::Values(
        // Ratio 60 between 48 and 96: 8 + 12 x 8 / 48 = 10 rising, 12 - 12 x 8 / 48 = 10 falling.
        gain_case{"GmvRatioRising",
                  [](frc_alg_data* c) {
                    c->g_stFbCtrl_Para.gmv_ratio_sel = 1;
                    c->scene_calc.gmv_ratio = 72;  // 8 + 24 x 8 / 48 = 12
                  },
                  "frc: TC_th_s=165000, TC_th_l=705000, gmv_ratio_gain=12"},
        gain_case{"GmvRatioFalling",
                  [](frc_alg_data* c) {
                    c->g_stFbCtrl_Para.gmv_ratio_sel = 1;
                    c->g_stFbCtrl_Para.fb_gain_gmv_ratio_s = 12;
                    c->g_stFbCtrl_Para.fb_gain_gmv_ratio_l = 4;
                    c->scene_calc.gmv_ratio = 60;  // 12 + 12 x (4 - 12) / 48 = 10
                  },
                  "frc: TC_th_s=137500, TC_th_l=587500, gmv_ratio_gain=10"},
        gain_case{"MotionRising",
                  [](frc_alg_data* c) {
                    c->scene_calc.gmv_ratio = 100;  // above 95: the motion gain applies
                    c->scene_dae_ro.gmv.x = 288;    // 288 >> 2 = 72
                  },
                  // 8 + 48 x 8 / 96 = 12
                  "frc: TC_th_s=165000, TC_th_l=705000, gmv_gain=12, me_gmv=72"},
        gain_case{"MotionFalling",
                  [](frc_alg_data* c) {
                    c->g_stFbCtrl_Para.fb_gain_gmv_s = 20;
                    c->g_stFbCtrl_Para.fb_gain_gmv_l = 4;
                    c->scene_calc.gmv_ratio = 100;
                    // The gain uses the magnitude of the vector, so a negative component counts
                    // the same. The vertical scale of 1 adds one more shift to the usual two.
                    c->scene_dae_ro.gmv.y = -576;  // 576 >> (1 + 2) = 72
                    c->inp2dae_info.me_scale_y = 1;
                  },
                  // 20 + 48 x (4 - 20) / 96 = 12; the ratio-8 base of (20 x 110000) >> 3 is not used
                  "gmv_gain=12, me_gmv=72"},
        gain_case{"MotionOfAStillPictureIgnored",
                  [](frc_alg_data* c) {
                    c->scene_calc.gmv_ratio = 95;  // at most 95: the small gain
                    c->scene_dae_ro.gmv.x = 1000;
                  },
                  "frc: TC_th_s=110000, TC_th_l=470000, gmv_gain=8, me_gmv=250"},
        gain_case{"ScFalling",
                  [](frc_alg_data* c) {
                    c->g_stFbCtrl_Para.fb_sc_gain = 4;
                    // The whole SC history is filled because the gain uses its median; a single
                    // new value among zeros would leave the median at 0 and the gain would not
                    // move.
                    for (auto& v : c->fb_state.sc_hist) v = 229376;
                    c->scene_dae_ro_2.blk[0].sum_a = 229376;  // (327680 - 229376) x -4 / 196608 + 8 = 6
                  },
                  "frc: TC_th_s=82500, TC_th_l=352500, SC_Median=229376, sc_gain=6"},
        gain_case{"BlackBarsFloorAtHalf",
                  [](frc_alg_data* c) { c->scene_calc.me_area_norm = 3240; },  // 10 %, at least 50
                  "frc: TC_th_s=55000, TC_th_l=235000, me_bb_ratio=50"},
        gain_case{"BlackBarsRateZero",
                  [](frc_alg_data* c) { c->g_stFbCtrl_Para.me_bb_ratio_rate = 0; },
                  "frc: TC_th_s=55000, TC_th_l=235000, me_bb_ratio=50"},
        gain_case{"LogoShare",
                  [](frc_alg_data* c) {
                    c->inp2dae_info.all_film_norm_4k = 501;
                    c->logo_state_2.logo_hsize = 100;
                    c->logo_state_2.logo_vsize = 100;
                    c->scene_dpe_ro.logo_pxl_cnt[FRC_LOGO_IP] = 2500;  // 7500 / 100 = 75
                  },
                  "frc: TC_th_s=82500, TC_th_l=352500, no_logo_ratio=75"},
        gain_case{"LogoCountAboveTheWindowKeepsTheFloor",
                  [](frc_alg_data* c) {
                    c->inp2dae_info.all_film_norm_4k = 501;
                    c->logo_state_2.logo_hsize = 100;
                    c->logo_state_2.logo_vsize = 100;
                    // The count is larger than the 10000 pixels of the window, so the difference
                    // is negative. Taken as unsigned it would be huge and end at the cap of 100
                    // rather than at the floor of 50.
                    c->scene_dpe_ro.logo_pxl_cnt[FRC_LOGO_IP] = 20000;  // -10000 / 100: floor 50
                  },
                  "frc: TC_th_s=55000, TC_th_l=235000, no_logo_ratio=50"},
        gain_case{"LogoShareCappedAtWhole",
                  [](frc_alg_data* c) {
                    c->inp2dae_info.all_film_norm_4k = 501;
                    // The one-percent divisor is an integer division, 199 / 100 = 1, and this
                    // truncation is what lets the share exceed 100 and makes the cap necessary.
                    c->logo_state_2.logo_hsize = 199;
                    c->logo_state_2.logo_vsize = 1;  // 199 / 1 = 199, capped at 100
                  },
                  "frc: TC_th_s=110000, TC_th_l=470000, no_logo_ratio=100"},
        gain_case{"HiXRising",
                  [](frc_alg_data* c) {
                    // The ratio 80 lies 2 above the lower threshold 78 in a span of 5. With 24 as
                    // the far end, the gain rises by (24 - 16) x 2 / 5, which truncates from 3.2
                    // to 3.
                    c->g_stFbCtrl_Para.fb_hix_gain_l = 24;
                    c->scene_dae_ro_2.glb_act_hi_x_cnt = 25920;  // 80 %: 16 - (-8 x 2) / 5 = 19
                  },
                  // (110000 x 19 + 8) >> 4 = 130625, (470000 x 19 + 8) >> 4 = 558125
                  "frc: TC_th_s=130625, TC_th_l=558125, hi_mvx_gain=19, hi_x_ratio=80, hi_mvx_th_s=78, "
                  "hi_mvx_th_l=83"},
        gain_case{"FastMove",
                  [](frc_alg_data* c) {
                    c->scene_bbd_spatial_ro.h_detail_glb_val = 1300000;  // 130 > 120
                    c->scene_bbd_spatial_ro.v_detail_glb_val = 1300000;
                    c->scene_dae_ro_2.glb_act_hi_x_cnt = 29160;  // 90 % > 80; also x 8/16 of high activity
                    c->scene_dae_ro.gmv.x = 400;                 // 100 > 60
                  },
                  // (110000 x 8 + 8) >> 4 = 55000 after the activity gain, then 27500.
                  "frc: TC_th_s=27500, TC_th_l=117500, fast_move_gain=8, hdtl=1300000, vdtl=1300000, dtl=0"},
        gain_case{"FastPanning",
                  [](frc_alg_data* c) {
                    c->scene_dae_ro_2.region_dtl_sum[0] = 4010000;  // detail 401 > 400, bad SAD 0 < 1000
                    c->scene_dae_ro_2.pos_x_cnt = 31000;            // 95 % in one direction
                    c->scene_dae_ro.gmv.x = 200;                    // 50 > 40
                  },
                  // (110000 x 25 + 4) >> 3 = 343750
                  "frc: TC_th_s=343750, TC_th_l=1468750, fast_panning_gain=25, bad_sad_cnt=0, cond=1,1,1"},
        gain_case{"FastPanningTooManyBadSad",
                  [](frc_alg_data* c) {
                    // A detail of 700 is above 400, 500 and 680 alike, so the bad-SAD count alone
                    // keeps the gain at its neutral 8.
                    c->scene_dae_ro_2.region_dtl_sum[0] = 7000000;
                    c->scene_dae_ro_2.glb_bad_sad_cnt = 2000;  // not below any of 1000, 1500, 2000
                    c->scene_dae_ro_2.pos_x_cnt = 31000;
                    c->scene_dae_ro.gmv.x = 200;
                  },
                  "frc: TC_th_s=110000, TC_th_l=470000, fast_panning_gain=8, bad_sad_cnt=2000, cond=1,1,0"},
        // (400000000 x 16) >> 4 kept whole: a 32-bit product would wrap to 2105032704 and
        // leave 131564544, a threshold far below the one configured.
        gain_case{"LargeBaseThresholdKeptWhole",
                  [](frc_alg_data* c) { c->g_stFbCtrl_Para.base_TC_th_l = 400000000; },
                  "frc: TC_th_s=110000, TC_th_l=400000000, gmv_ratio_gain=8"},
        gain_case{"HiXFalling",
                  [](frc_alg_data* c) { c->scene_dae_ro_2.glb_act_hi_x_cnt = 25920; },  // 16 - 8 x 2 / 5 = 13
                  "hi_mvx_gain=13, hi_x_ratio=80"}),
    case_name());

struct sel_case {
  const char* name;
  uint8_t sel;
  uint32_t c84;
  uint32_t g;
};

class FbRatioSel : public FbTest, public ::testing::WithParamInterface<sel_case> {};

// Checks the selected ratio under trace 458 and the three inputs under trace 449. The inputs are
// distinct, 30, 40 and 50, so that most selections can be told apart by their result.
TEST_P(FbRatioSel, SelectedGlobalMotionRatio) {
  const sel_case& c = GetParam();
  // neighbour = 100 x c84 / 100, gmv_ratio 40, same-direction ratio 100 x 16200 / 32400 = 50.
  para().gmv_ratio_sel = c.sel;
  ctx()->scene_dae_ro_2.cnt_a784 = c.c84;
  // A divisor of 100 makes the neighbour percentage equal to c84, so the cases can state it
  // directly.
  ctx()->scene_dae_ro_2.gmv_dtl_cnt = 100;
  ctx()->scene_calc.gmv_ratio = 40;
  ctx()->scene_dae_ro_2.pos_x_cnt = 16200;
  at(458);
  ctrl(ctx());
  EXPECT_EQ(lines("frc: gmv_ratio="),
            (std::vector<std::string>{"frc: gmv_ratio=" + std::to_string(c.g) + ", same_direction_xratio=50"}));
  at(449);
  ctrl(ctx());
  const std::string nb = std::to_string(c.c84);
  // The number is right-aligned in three columns. The min keeps 3 - size from wrapping below zero,
  // as the sizes are unsigned. In NeighbourByte this trace shows the full 300, while the selected
  // ratio is its low byte, 44.
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: neighbor=" + std::string(3 - std::min<std::size_t>(nb.size(), 3), ' ') +
                                             nb + ", gmv_ratio= 40,dir_ratio= 50"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FbRatioSel,
                         ::testing::Values(sel_case{"Neighbour", 0, 30, 30}, sel_case{"NeighbourByte", 0, 300, 44},
                                           sel_case{"GmvRatio", 1, 30, 40}, sel_case{"Direction", 2, 30, 50},
                                           sel_case{"MaxNeighbourDirection", 3, 30, 50},
                                           sel_case{"MaxGmvDirection", 4, 30, 50},
                                           sel_case{"MeanGmvNeighbour", 5, 30, 35},
                                           sel_case{"MeanGmvDirectionAtLeastGmv", 6, 30, 45},
                                           sel_case{"Other", 7, 30, 40}),
                         case_name());

// ---- scene-change boost ----------------------------------------------------------------------

// Thresholds returning from x u/16 to x over D = 41 frames, c frames left.
uint32_t ret(uint32_t t, int64_t c) {
  // a is the step per frame in 1/64 of a threshold unit: the gain drops by 40 - 16 = 24 sixteenths
  // over 41 frames. Truncating a loses less than 1 per step, at most 40 over the whole return,
  // which is under the 64 that one unit takes. The last frame, c = 0, therefore gives exactly t.
  const int64_t a = static_cast<int64_t>(t) * 24 * 4 / 41;
  return static_cast<uint32_t>((4 * static_cast<int64_t>(t) * 40 - a * (41 - c)) >> 6);
}

std::string scn_line(uint32_t s, uint32_t l, uint32_t r, uint32_t frame) {
  // The trace has no blank after its commas, unlike the gain traces. The search for ",TC_th_l=" in
  // the test uses this to pick out this line.
  return "frc: TC_th_s=" + std::to_string(s) + ",TC_th_l=" + std::to_string(l) + ",tc_region_th=" + std::to_string(r) +
         ",scn_frame=" + std::to_string(frame) + ",scn_flag=0";
}

// The SAD sum goes from 0 to 200000000 on frame 1 and back to 0 on frame 10, both beyond the jump
// threshold of 100000000. The countdown starts at 50 and must run on through the second jump:
// frame 11 expects 40 left, not a restart. The thresholds hold at 40 / 16 through frame 10, fall
// in a line through frame 51 and then stay at their base.
TEST_F(FbTest, SadJumpBoostsFortyFramesThenReturnsLinearly) {
  std::vector<std::string> want;
  for (int f = 1; f <= 55; ++f) {
    // A jump on frame 1 and a second one on frame 10, inside the 40-frame hold.
    ctx()->scene_dae_ro_2.glb_sad_sum = f < 10 ? 200000000u : 0u;
    if (f <= 10) {
      want.push_back(scn_line(275000, 1175000, 37500, static_cast<uint32_t>(51 - f)));  // x 40 / 16
    } else if (f <= 51) {
      // The remaining count runs from 40 on frame 11 to 0 on frame 51, which gives the 41 steps
      // that ret() divides by.
      const int64_t c = 51 - f;
      want.push_back(scn_line(ret(110000, c), ret(470000, c), ret(15000, c), static_cast<uint32_t>(c)));
    } else {
      want.push_back(scn_line(110000, 470000, 15000, 0));
    }
    at(450);
    frame();
    ASSERT_EQ(lines("frc: TC_th_s=", ",TC_th_l="), std::vector<std::string>{want.back()}) << "frame " << f;
    if (f == 1) {
      // The start of a boost logs one extra line. It appears on the first jump and must be absent
      // on frame 10, where the running boost ignores the second one.
      EXPECT_EQ(lines("frc: =").size(), 1u);
    }
    if (f == 10) {
      EXPECT_TRUE(lines("frc: =").empty());
    }
  }
  // By hand: (4 x 110000 x 40 - (110000 x 96 / 41) x 1) >> 6 = 270975 on the first return
  // frame, 110000 again on the last.
  EXPECT_EQ(want[10], scn_line(270975, 1157804, 36951, 40));
  // These fixed numbers guard the reference itself: an error made alike in ret() and in the code
  // under test would still show here.
  EXPECT_EQ(want[50], scn_line(110000, 470000, 15000, 0));
  EXPECT_EQ(st().fb_scn_chg_flag, 0);
}

TEST_F(FbTest, InputSceneChangeStartsTheBoostWhileChecked) {
  for (uint8_t chk : {1, 0}) {
    // The first pass starts a boost of 50 frames. Without a reset it would still be running in the
    // second pass and hide that the switched-off check starts nothing.
    reset(ctx());
    para().fb_scn_chg_chk_vbuf = chk;
    ctx()->film_state.sc_state = 3;  // hold count 2 + 1: the scene-change frame
    at(458);
    frame();
    EXPECT_EQ(lines("frc: TC_th_s=", "scn_chg=1").size(), chk == 1 ? 1u : 0u);
    EXPECT_EQ(st().fb_scn_chg_hold, chk == 1 ? 40 : 0);
    EXPECT_EQ(st().scn_chg_frame, chk == 1 ? 50u : 0u);
  }
}

// ---- bad regions -----------------------------------------------------------------------------

struct bad_case {
  const char* name;
  // Indices into a grid of 3 rows and 4 columns: 0 to 3 on top, 4 to 7 in the middle, 8 to 11 at
  // the bottom.
  std::vector<int> regions;  // region_t_consis above the region threshold
  uint32_t weight;
  // One above the neutral region threshold of 15000. AtThresholdIsNotBad passes 15000 itself to
  // show that the comparison is strict.
  uint32_t value = 15001;
};

class FbBadRegions : public FbTest, public ::testing::WithParamInterface<bad_case> {};

TEST_P(FbBadRegions, WeightedCountThroughTheFiveFrameMedian) {
  const bad_case& c = GetParam();
  // Distinct gains 20 + i so the trace shows which entry was taken.
  frc_fb_ctrl_para& p = para();
  p.TC_gain_buf0 = 20;
  p.TC_gain_buf1 = 21;
  p.TC_gain_buf2 = 22;
  p.TC_gain_buf3 = 23;
  p.TC_gain_buf4 = 24;
  p.TC_gain_buf5 = 25;
  p.TC_gain_buf6 = 26;
  p.TC_gain_buf7 = 27;
  p.TC_gain_buf8 = 28;
  p.TC_gain_buf9 = 29;
  for (int f = 1; f <= 3; ++f) {
    for (int k : c.regions) ctx()->scene_dae_ro_2.region_t_consis[k] = c.value;
    // Set in each round so that the log checked after the loop holds the lines of the third frame
    // alone, the first with three equal counts in the history.
    at(452);
    frame();
  }
  // Three frames of weight w: the median of {0, 0, w, w, w} is w.
  const std::string w = std::to_string(c.weight);
  EXPECT_EQ(lines("frc: region_tc_bad_cnt="),
            (std::vector<std::string>{"frc: region_tc_bad_cnt=" + w + ", region_tc_bad_cnt_real=" + w + " " + w + " " +
                                      w + " 0 0"}));
  at(458);
  // A fourth frame does not disturb the median: whatever count it adds, at least three of the five
  // entries are still w.
  frame();
  // The count selects the gain entry directly and is limited to the last one, so 9, 10 and 22 all
  // give 29. Only the index is limited; the traced count stays whole.
  const uint32_t gain = 20 + std::min<uint32_t>(c.weight, 9);
  EXPECT_EQ(lines("frc: TC_th_s=", "region_tc_bad_cnt="),
            (std::vector<std::string>{"frc: TC_th_s=" + std::to_string(110000 * gain >> 4) +
                                      ", TC_th_l=" + std::to_string(470000 * gain >> 4) +
                                      ", region_tc_bad_cnt=" + w + ", gain=" + std::to_string(gain)}));
}

// The top and bottom rows count 1 per region, and a complete one adds 2, so four give 6. The
// middle row counts 2 at the edges and 3 inside and has no bonus: 2 + 3 + 3 + 2 = 10. The last
// case is 6 + 10 + 6 = 22.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbBadRegions,
    ::testing::Values(bad_case{"None", {}, 0}, bad_case{"AtThresholdIsNotBad", {0, 1, 2, 3, 4, 5}, 0, 15000},
                      bad_case{"Corner", {0}, 1}, bad_case{"MiddleEdge", {4}, 2}, bad_case{"Centre", {6}, 3},
                      bad_case{"TopRowBonus", {0, 1, 2, 3}, 6}, bad_case{"BottomRowBonus", {8, 9, 10, 11}, 6},
                      bad_case{"ThreeTopNoBonus", {0, 1, 3}, 3}, bad_case{"MiddleRow", {4, 5, 6, 7}, 10},
                      bad_case{"NineUsesTheLastGain", {0, 1, 2, 8, 9, 10, 11}, 9},
                      bad_case{"AllTwelve", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 22}),  // 4+4+2+2+6+2+2
    case_name());

// ---- scrolling -------------------------------------------------------------------------------

TEST_F(FbTest, ScrollEvidenceCountsUpAndDownWithinItsRange) {
  frc_scene_dae_ro_2& r = ctx()->scene_dae_ro_2;
  // Columns 0 and 1 of all three rows scroll: six regions in s0, three in s1, none in s2.
  for (int k : {0, 1, 4, 5, 8, 9}) {
    r.region_mv[0][k].y = 100;
    r.region_dtl_sum[k] = 250001;
  }
  for (int f = 1; f <= 100; ++f) {
    at(458);
    frame();
    // The counter gains 1 per frame and stops at 96. The gain changes once it is above 80, so
    // frame 80 still has 8 and frame 81 is the first with 18; the last four frames check the
    // limit.
    const uint32_t cnt = std::min(f, 96);
    const uint32_t gain = cnt > 80 ? 18 : 8;  // TC gain 16 of an empty bad-region count
    ASSERT_EQ(st().scroll_cnt, cnt);
    ASSERT_EQ(lines("frc: TC_th_s=", "scroll_gain").size(), 1u);
    EXPECT_NE(lines("frc: TC_th_s=", "scroll_gain")[0].find(", scroll_gain=" + std::to_string(gain) +
                                                           ", scroll_cnt=" + std::to_string(cnt) + ", scroll=6,3,0"),
              std::string::npos)
        << f;
  }
  // Evidence gone: down by 3 per frame, never below 0.
  for (int k : {0, 1, 4, 5, 8, 9}) r.region_mv[0][k].y = 115;
  for (int f = 1; f <= 40; ++f) {
    frame();
    // 96 / 3 = 32, so the counter reaches 0 on frame 32 and the remaining eight frames check that
    // it stays there and does not wrap.
    ASSERT_EQ(st().scroll_cnt, std::max(96 - 3 * f, 0));
  }
}

// ---- state reset -----------------------------------------------------------------------------

TEST_F(FbTest, StateResetKeepsTheRegisterImageAndSetsTheModeDefaults) {
  frc_fb_state& s = st();
  // The pattern makes any byte that the reset leaves alone show up in the comparison at the end.
  std::memset(&s, 0xA5, sizeof s);
  s.reg_e60a = 0x12345678;
  reset(ctx());
  EXPECT_EQ(s.reg_e60a, 0x12345678u);
  EXPECT_EQ(s.mc_fb_mode_e60e, 1);
  EXPECT_EQ(s.mc_fb_mode_e60a, 0);
  frc_fb_state zero;
  // The expected state is cleared with memset, not by an initialiser, because memcmp also compares
  // padding bytes. This demands that the reset clears the whole structure and then sets the
  // register image and the mode again; a new field with a nonzero default must be added here too.
  std::memset(&zero, 0, sizeof zero);
  zero.reg_e60a = 0x12345678;
  zero.mc_fb_mode_e60e = 1;
  EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0);
}

TEST_F(FbTest, NullContextDoesNothing) {
  // The entry points must return before they touch the context or log anything; a dereference
  // would crash the test here. SetUp has emptied the log, so a single line is enough to fail.
  reset(nullptr);
  cal_iir(nullptr);
  ctrl(nullptr);
  symbol<ctx_fn>("fb_post_proc")(nullptr);
  EXPECT_TRUE(log().empty());
}

// ---- block 7 show and store ------------------------------------------------------------------

struct fb_field {
  // One row of the expected show page. The width and the signedness tell how a stored number is
  // cut. A show_only field accepts a store and returns the full length but keeps its value. The
  // default is a long long so that it holds both negative and full 32-bit values.
  const char* name;
  int width;
  int is_signed;
  long long def;
  int show_only;
};

// The fallback block in show order with its defaults.
const fb_field fb_fields[] = {
    {"glb_tc_iir_up", 8, 0, 20, 0},
    {"glb_tc_iir_dn", 8, 0, 240, 0},
    {"fb_level_iir_up", 8, 0, 236, 0},
    {"fb_level_iir_dn", 8, 0, 180, 0},
    {"fb_gmv_ratio_th_l", 8, 0, 96, 0},
    {"fb_gmv_ratio_th_s", 8, 0, 48, 0},
    {"fb_gain_gmv_ratio_l", 8, 0, 16, 0},
    {"fb_gain_gmv_ratio_s", 8, 0, 8, 0},
    {"fb_t_consis_region_th", 32, 0, 15000, 0},
    {"fb_t_sad_th", 32, 0, 100000000, 0},
    {"fb_scn_chg_frm_th", 32, 0, 40, 0},
    {"fb_scn_chg_gain1", 8, 0, 40, 0},
    {"fb_scn_chg_gain2", 8, 0, 40, 0},
    {"fb_scn_chg_chk_vbuf", 8, 0, 1, 0},
    {"fb_scn_chg_th", 8, 0, 0, 0},
    {"fb_gmv_th_l", 8, 0, 120, 0},
    {"fb_gmv_th_s", 8, 0, 24, 0},
    {"fb_gain_gmv_l", 8, 0, 16, 0},
    {"fb_gain_gmv_s", 8, 0, 8, 0},
    {"fb_gmv_ratio_th_for_gmv", 8, 0, 95, 0},
    {"fb_sc_gain", 8, 0, 8, 0},
    {"fb_sc_th_s", 32, 0, 131072, 0},
    {"fb_sc_th_l", 32, 0, 327680, 0},
    {"fb_hix_ratio_th_s", 8, 0, 78, 0},
    {"fb_hix_ratio_th_l", 8, 0, 83, 0},
    {"fb_hix_gain_l", 8, 0, 8, 0},
    {"fb_hix_ratio_th", 8, 0, 95, 0},
    {"fb_fm_dtl_s", 32, 0, 120, 0},
    {"fb_fm_dtl_l", 32, 0, 150, 0},
    {"fb_fm_hix_th", 8, 0, 80, 0},
    {"fb_fm_gmv_th", 8, 0, 60, 0},
    {"fb_fm_gain", 8, 0, 8, 0},
    {"fb_fp_same_dir_ratio_th", 8, 0, 95, 0},
    {"fb_fp_hix_th", 8, 0, 70, 0},
    {"fb_fp_gmv_th", 8, 0, 40, 0},
    {"fb_fp_badsad_th1", 32, 0, 1000, 0},
    {"fb_fp_badsad_th2", 32, 0, 1500, 0},
    {"fb_fp_badsad_th3", 32, 0, 2000, 0},
    {"fb_fp_dtl_th1", 32, 0, 400, 0},
    {"fb_fp_dtl_th2", 32, 0, 500, 0},
    {"fb_fp_dtl_th3", 32, 0, 680, 0},
    {"fb_fp_badrgn_cnt", 8, 0, 6, 0},
    {"fb_fp_gain_s", 8, 0, 25, 0},
    {"fb_fp_gain_l", 8, 0, 42, 0},
    {"gmv_ratio_sel_for_mv", 8, 0, 0, 0},
    {"me_bb_ratio_rate", 32, 0, 324, 0},
    {"base_TC_level", 8, 0, 16, 0},
    {"base_TC_th_s", 32, 0, 110000, 0},
    {"base_TC_th_l", 32, 0, 470000, 0},
    {"TC_th_iir_up", 8, 0, 232, 0},
    {"TC_th_iir_dn", 8, 0, 64, 0},
    {"fallback_level_max", 8, 0, 10, 0},
    {"fallback_level_calc_max", 8, 0, 40, 0},
    {"fallback_level_mode", 8, 0, 3, 0},
    {"ai_fallback_fluency_level", 8, 0, 1, 0},
    {"new_bad_sad_up_denominator", 16, 0, 150, 0},
    {"new_bad_sad_down_denominator", 16, 0, 155, 0},
    {"new_tc_up_denominator", 16, 0, 380, 0},
    {"new_tc_down_denominator", 16, 0, 400, 0},
    {"new_fb_down_sad_step", 8, 0, 7, 0},
    {"new_fb_up_sad_step", 8, 0, 1, 0},
    {"new_fb_down_tc_step", 8, 0, 7, 0},
    {"new_fb_up_tc_step", 8, 0, 2, 0},
    {"new_fb_fast_up_sad_ratio", 8, 0, 22, 0},
    {"new_fb_fast_up_sad_step", 8, 0, 10, 0},
    {"new_fb_fast_up_sad_level", 8, 0, 3, 0},
    {"new_fb_sad_tc_boundary", 8, 0, 3, 0},
    {"new_fb_fast_up_tc_ratio", 8, 0, 8, 0},
    {"new_fb_fast_up_tc_step", 8, 0, 10, 0},
    {"new_fb_fast_up_tc_level", 8, 0, 7, 0},
    {"new_fb_level_max", 16, 0, 140, 0},
    {"new_fb_map0", 8, 0, 13, 0},
    {"new_fb_map1", 8, 0, 15, 0},
    {"new_fb_map2", 8, 0, 18, 0},
    {"new_fb_map3", 8, 0, 25, 0},
    {"new_fb_map4", 8, 0, 35, 0},
    {"new_fb_map5", 8, 0, 55, 0},
    {"new_fb_map6", 8, 0, 80, 0},
    {"new_fb_map7", 8, 0, 110, 0},
    {"new_fb_map8", 8, 0, 150, 0},
    {"new_fb_map9", 8, 0, 185, 0},
    {"new_fb_map10", 8, 0, 255, 0},
    {"clear_tc_count_max", 16, 0, 1, 0},
    {"region_fb_t_sad_th", 32, 0, 100000000, 0},
    {"region_fb_scn_chg_frm_th", 32, 0, 40, 0},
    {"region_fb_scn_chg_gain1", 8, 0, 40, 0},
    {"region_fb_scn_chg_gain2", 8, 0, 40, 0},
    {"region_fb_scn_chg_chk_vbuf", 8, 0, 1, 0},
    {"region_fb_scn_chg_th", 8, 0, 12, 0},
    {"region_fb_gmv_th_s", 8, 0, 16, 0},
    {"region_fb_gmv_th_l", 8, 0, 96, 0},
    {"region_fb_gain_gmv_s", 8, 0, 8, 0},
    {"region_fb_gain_gmv_l", 8, 0, 24, 0},
    {"region_TC_iir_up", 8, 0, 20, 0},
    {"region_TC_iir_dn", 8, 0, 240, 0},
    {"region_TC_th_iir_up", 8, 0, 232, 0},
    {"region_TC_th_iir_dn", 8, 0, 64, 0},
    {"region_fb_level_iir_up", 8, 0, 236, 0},
    {"region_fb_level_iir_dn", 8, 0, 180, 0},
    {"gmv_ratio_median_num", 8, 0, 5, 0},
    {"gmv_valid_total_sum_th", 32, 0, 2000, 0},
    {"region_glb_fb_gmv_ratio_1", 8, 0, 60, 0},
    {"region_glb_fb_gmv_ratio_2", 8, 0, 40, 0},
    {"region_glb_fb_gmv_ratio_3", 8, 0, 20, 0},
    {"region_glb_fb_gmv_ratio_4", 8, 0, 10, 0},
    {"glb_fb_cnt_add_1", 8, 1, 3, 0},
    {"glb_fb_cnt_add_2", 8, 1, 2, 0},
    {"glb_fb_cnt_add_3", 8, 1, 1, 0},
    {"glb_fb_cnt_add_4", 8, 1, -1, 0},
    {"glb_fb_cnt_th", 8, 0, 8, 0},
    {"glb_fb_cnt_max", 8, 0, 15, 0},
    {"glb_fb_level_th", 8, 0, 7, 0},
    {"TC_gain_buf0", 8, 0, 16, 0},
    {"TC_gain_buf1", 8, 0, 13, 0},
    {"TC_gain_buf2", 8, 0, 10, 0},
    {"TC_gain_buf3", 8, 0, 10, 0},
    {"TC_gain_buf4", 8, 0, 8, 0},
    {"TC_gain_buf5", 8, 0, 8, 0},
    {"TC_gain_buf6", 8, 0, 8, 0},
    {"TC_gain_buf7", 8, 0, 8, 0},
    {"TC_gain_buf8", 8, 0, 8, 0},
    {"TC_gain_buf9", 8, 0, 8, 0},
    {"gmv_small_th", 8, 0, 11, 0},
    {"glb_region_fb_en_check_th", 8, 0, 10, 0},
    {"glb_region_fb_level_var_th", 8, 0, 7, 0},
    {"glb_region_fb_var_en", 8, 0, 1, 0},
    {"glb_region_fb_blend_ratio", 8, 0, 16, 0},
    {"gmv_ratio_sel", 8, 0, 0, 0},
    {"gmv_diff_th1", 8, 0, 70, 0},
    {"gmv_diff_th2", 8, 0, 40, 0},
    {"gmv_diff_th3", 8, 0, 25, 0},
    {"glb_gmv_small_th", 8, 0, 20, 0},
    {"rgn_fb_var_lvl", 8, 0, 6, 0},
    {"rgn_fb_cnt_max", 8, 0, 6, 0},
    {"rgn_fb_cnt_th", 8, 0, 3, 0},
    {"region_TC_gain_buf0", 8, 0, 16, 0},
    {"region_TC_gain_buf1", 8, 0, 13, 0},
    {"region_TC_gain_buf2", 8, 0, 10, 0},
    {"region_TC_gain_buf3", 8, 0, 10, 0},
    {"region_TC_gain_buf4", 8, 0, 8, 0},
    {"region_TC_gain_buf5", 8, 0, 8, 0},
    {"region_TC_gain_buf6", 8, 0, 5, 0},
    {"region_TC_gain_buf7", 8, 0, 5, 0},
    {"region_TC_gain_buf8", 8, 0, 5, 0},
    {"region_TC_bad_th", 32, 0, 1500, 0},
    {"region_fallback_level_max", 8, 0, 10, 0},
    {"region_fallback_level_calc_max", 8, 0, 40, 0},
    {"region_fb_level_b_th", 8, 0, 7, 0},
    {"region_fb_level_s_th", 8, 0, 4, 0},
    {"region_fb_level_ero_cnt_b_th", 8, 0, 5, 0},
    {"region_fb_level_dil_cnt_s_th", 8, 0, 1, 0},
    {"region_fb_level_dil_cnt_b_th", 8, 0, 1, 0},
    {"region_fb_gmv_ratio_th_s", 8, 0, 48, 0},
    {"region_fb_gmv_ratio_th_l", 8, 0, 96, 0},
    {"region_fb_gain_gmv_ratio_s", 8, 0, 8, 0},
    {"region_fb_gain_gmv_ratio_l", 8, 0, 20, 0},
    {"region_dtl_sum_th", 32, 0, 5000, 0},
    {"region_fb_ext_th", 8, 0, 8, 1},
    {"region_fb_ext_coef", 8, 0, 4, 0},
    {"base_region_TC_level", 8, 0, 16, 0},
    {"base_region_TC_th_s", 32, 0, 800, 0},
    {"base_region_TC_th_l", 32, 0, 3700, 0},
    {"region_fb_gmv_rule_en", 8, 0, 0, 0},
    {"region_fb_boundary_gain", 8, 0, 0, 0},
    {"region_glb_fb_gmv_ratio", 8, 0, 30, 0},
    {"region_glb_fb_gmv", 8, 0, 30, 0},
    {"region_fb_pp_mode", 8, 0, 0, 0},
    {"region_fb_sf_mode", 8, 0, 0, 0},
    {"region_fb_sf_tsf_3x3", 8, 0, 2, 0},
    {"region_fb_sf_tsf_5x5", 8, 0, 3, 0},
    {"region_fb_tf_mode", 8, 0, 1, 0},
    {"phase_fb_sel", 8, 0, 1, 0},
    {"phase_fb_table_0", 8, 0, 0, 0},
    {"phase_fb_table_1", 8, 0, 0, 0},
    {"phase_fb_table_2", 8, 0, 1, 0},
    {"phase_fb_table_3", 8, 0, 1, 0},
    {"phase_fb_table_4", 8, 0, 2, 0},
    {"phase_fb_table_5", 8, 0, 2, 0},
    {"phase_fb_table_6", 8, 0, 3, 0},
    {"phase_fb_table_7", 8, 0, 3, 0},
    {"phase_fb_table_8", 8, 0, 4, 0},
    {"phase_fb_table_9", 8, 0, 4, 0},
    {"phase_fb_table_10", 8, 0, 4, 0},
};

// Works on the text interface alone and therefore derives from the plain fixture: no scene is set
// and no fallback step runs, so the values shown are the configured defaults plus what the test
// has stored.
class FbBlock : public VelmocTest {
 protected:
  std::string show() { return show_block(7, page_); }
  int store(const std::string& text) { return store_block(7, text); }
  static std::string text(const std::vector<long long>& values) { return show_text("g_stFbCtrl_Para", fb_fields, values); }
  static std::vector<long long> defaults() { return default_values(fb_fields, &fb_field::def); }
  std::vector<char> page_;
};

TEST_F(FbBlock, ShowsAllFieldsInOrderWithDefaults) {
  // The counts pin the size of the table. A field added to the block needs a row at its place in
  // the show order and new numbers here.
  EXPECT_EQ(std::size(fb_fields), 183u);
  int settable = 0;
  for (const fb_field& f : fb_fields) settable += f.show_only == 0;
  EXPECT_EQ(settable, 182);
  EXPECT_EQ(show(), text(defaults()));
}

// What a store of v leaves in a field of the given width and signedness, as show prints it.
long long truncated(const fb_field& f, long long v) {
  const uint32_t bits = static_cast<uint32_t>(v);
  switch (f.width) {
    // For an 8-bit field 300 becomes 44 and 70000 becomes 112, while -1 becomes 255, or stays -1
    // if the field is signed.
    case 8: return f.is_signed ? static_cast<int8_t>(bits) : static_cast<uint8_t>(bits);
    // The 16-bit fields in the table are unsigned: 70000 leaves 70000 - 65536 = 4464 and -1 leaves
    // 65535.
    case 16: return static_cast<uint16_t>(bits);
    // Fields of 32 bits are printed as signed numbers although the table marks them unsigned, so a
    // stored -1 is shown as -1 and not as 4294967295.
    default: return static_cast<int32_t>(bits);
  }
}

TEST_F(FbBlock, StoreSetsOneFieldTruncatedToItsWidth) {
  std::vector<long long> values = defaults();
  for (std::size_t i = 0; i < std::size(fb_fields); ++i) {
    const fb_field& f = fb_fields[i];
    // 300 overflows 8 bits, 70000 overflows 16, and -1 sets all bits and tells signed from
    // unsigned fields.
    for (long long v : {300LL, -1LL, 70000LL}) {
      const std::string cmd = std::string(f.name) + " " + std::to_string(v);
      ASSERT_EQ(store(cmd), static_cast<int>(cmd.size()));
      if (!f.show_only) values[i] = truncated(f, v);
      // Comparing the whole page, not just the one field, catches a store that is too wide and
      // spills into a neighbour, or a name that reaches the wrong field.
      ASSERT_EQ(show(), text(values)) << cmd;
      // Back to the default, so the whole block keeps fitting the show page.
      const std::string back = std::string(f.name) + " " + std::to_string(f.def);
      ASSERT_EQ(store(back), static_cast<int>(back.size()));
      values[i] = f.def;
    }
  }
}

}  // namespace
}  // namespace velmoc_test
