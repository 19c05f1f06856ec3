// Phase fallback level: area thresholds, the step rules with the hold band, the map to 0..10,
// the two-frame restart after a scene change, and the overlay digit.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using ctx_fn = void (*)(struct frc_alg_data*);

// The fields of trace 624: h, o, d, g, v, w, C, L, output level.
struct t624 {
  long h, o, d, g, v, w, C, L, level;
};
// The fields of trace 623: glb_fb_level, TC, bad SAD, the two IIRs, g, h, output level.
struct t623 {
  long fb, tc, bad, iir_tc, iir_bad, g, h, level;
};

std::vector<long> numbers(const std::string& line) {
  std::vector<long> out;
  std::string body = line.substr(line.find(':') + 1);
  std::stringstream ss(body);
  std::string item;
  while (std::getline(ss, item, ',')) out.push_back(std::strtol(item.c_str(), nullptr, 10));
  return out;
}

class PhaseFb : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    calc = symbol<ctx_fn>("phase_fb_calc");
    ASSERT_NE(calc, nullptr);
    window(0, 0, 1000, 500);
    ctx()->film_state.sc_state = 0;
    // The estimate lives for the life of the module: bring it to rest (level 0, no restart
    // pending, full averages over zero history) before each case.
    for (int f = 0; f < 45; ++f) step(0, 0);
    ASSERT_EQ(run(0, 0).L, 0);
  }
  void TearDown() override {
    frc_dbg_en = 0;
    VelmocTest::TearDown();
  }
  // ME window from (x0, y0) to (x1, y1).
  static void window(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    poke(0xA10A, (x0 << 16) | y0);
    poke(0xA10B, (x1 << 16) | y1);
  }
  void step(uint32_t tc, uint32_t bad) {
    ctx()->scene_dae_ro_2.glb_t_consis = tc;
    ctx()->scene_dae_ro_2.glb_bad_sad_cnt = bad;
    calc(ctx());
  }
  // One frame, with its trace 624 fields.
  t624 run(uint32_t tc, uint32_t bad) {
    frc_dbg_en = 624;
    kernel_host::log_clear();
    step(tc, bad);
    frc_dbg_en = 0;
    EXPECT_EQ(log().size(), 1u);
    const std::vector<long> n = log().empty() ? std::vector<long>{} : numbers(log()[0]);
    EXPECT_EQ(n.size(), 9u);
    if (n.size() != 9) return {};
    EXPECT_EQ(ctx()->fb_state.phase_fb_level, n[8]);
    return {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]};
  }
  t623 run623(uint32_t tc, uint32_t bad) {
    frc_dbg_en = 623;
    kernel_host::log_clear();
    step(tc, bad);
    frc_dbg_en = 0;
    const std::vector<long> n = log().empty() ? std::vector<long>{} : numbers(log()[0]);
    EXPECT_EQ(n.size(), 8u);
    if (n.size() != 8) return {};
    return {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]};
  }
  frc_fb_ctrl_para& para() { return ctx()->g_stFbCtrl_Para; }
  // The overlay cell of row 2, column 3: byte 3 of overlay word 3.
  static uint32_t digit_cell() { return reg(0xE629 + 3) >> 24; }

  ctx_fn calc = nullptr;
};

struct area_case {
  const char* name;
  uint32_t x0, y0, x1, y1;
  uint16_t dens[4];  // bad-SAD up, down, TC up, down
  long o, d, v, w;
};

class PhaseFbArea : public PhaseFb, public ::testing::WithParamInterface<area_case> {};

TEST_P(PhaseFbArea, ThresholdsFollowTheWindowArea) {
  const area_case& c = GetParam();
  window(c.x0, c.y0, c.x1, c.y1);
  para().new_bad_sad_up_denominator = c.dens[0];
  para().new_bad_sad_down_denominator = c.dens[1];
  para().new_tc_up_denominator = c.dens[2];
  para().new_tc_down_denominator = c.dens[3];
  const t624 t = run(0, 0);
  EXPECT_EQ(t.o, c.o);
  EXPECT_EQ(t.d, c.d);
  EXPECT_EQ(t.v, c.v);
  EXPECT_EQ(t.w, c.w);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseFbArea,
    ::testing::Values(
        // 500000 / 150, / 155, x 1024 / 380, x 1024 / 400.
        area_case{"Defaults1000x500", 0, 0, 1000, 500, {150, 155, 380, 400}, 3333, 3225, 1347368, 1280000},
        area_case{"Offset", 20, 10, 1020, 510, {150, 155, 380, 400}, 3333, 3225, 1347368, 1280000},
        area_case{"ZeroDenominators", 0, 0, 1000, 500, {0, 0, 0, 0}, 0, 0, 0, 0},
        area_case{"EmptyWindow", 100, 100, 100, 100, {150, 155, 380, 400}, 0, 0, 0, 0},
        area_case{"InvertedWindow", 500, 400, 100, 100, {150, 155, 380, 400}, 0, 0, 0, 0},
        area_case{"FullFields", 0, 0, 1023, 1023, {150, 155, 380, 400}, 6976, 6751, 2820120, 2679114}),
    case_name());

TEST_F(PhaseFb, ClimbsFastThroughBothRegimesAndFallsBySevenToZero) {
  // h 80000 > 22 o (73326): fast bad-SAD rise by 10 below the boundary (25); g 20000000 >
  // 8 v (10778944): fast TC rise by 10 above it up to map[7] = 110, then by 2 to the ceiling
  // 140. The averages cover the last four frames, so the first three see 1/4, 2/4, 3/4 of the
  // values (h 20000 to 60000: ordinary rise by 1).
  const long up[] = {1, 2, 3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113, 115, 117, 119, 121, 123,
                     125, 127, 129, 131, 133, 135, 137, 139, 140, 140};
  const long up_level[] = {0, 0, 0, 1, 3, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8,
                           8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  for (size_t i = 0; i < std::size(up); ++i) {
    const t624 t = run(20000000, 80000);
    ASSERT_EQ(t.L, up[i]) << "frame " << i;
    ASSERT_EQ(t.level, up_level[i]) << "frame " << i;
    ASSERT_EQ(digit_cell(), 0x90u | static_cast<uint32_t>(up_level[i]));
  }
  // Bad SAD and TC gone: the fading averages keep the TC rise (held at the ceiling) for three
  // frames, then h < d takes 7 per frame down to 0.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(run(0, 0).L, 140);
  const long down_level[] = {8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 4, 3, 1, 0, 0, 0};
  for (long i = 0; i < 21; ++i) {
    const t624 t = run(0, 0);
    ASSERT_EQ(t.C, -7);
    ASSERT_EQ(t.L, std::max(133 - 7 * i, 0L)) << i;
    ASSERT_EQ(t.level, down_level[i]) << i;
  }
}

struct map_case {
  const char* name;
  uint8_t step;
  uint16_t level_max;
  long L;
  long level;
};

class PhaseFbMap : public PhaseFb, public ::testing::WithParamInterface<map_case> {};

TEST_P(PhaseFbMap, LevelIsTheFirstMapEntryAboveTheHiddenLevel) {
  const map_case& c = GetParam();
  // h = o exactly (4 x 3333 averaged over four frames with three zeros): an ordinary rise by
  // the configured step in one frame, without the hold.
  para().new_fb_up_sad_step = c.step;
  para().new_fb_level_max = c.level_max;
  const t624 t = run(0, 4 * 3333);
  EXPECT_EQ(t.h, 3333);
  EXPECT_EQ(t.C, c.step);
  EXPECT_EQ(t.L, c.L);
  EXPECT_EQ(t.level, c.level);
  EXPECT_EQ(digit_cell(), 0x90u | static_cast<uint32_t>(c.level));
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseFbMap,
                         ::testing::Values(map_case{"Ceiling140", 140, 140, 140, 8},
                                           map_case{"Thirty", 30, 140, 30, 4},
                                           map_case{"Twelve", 12, 140, 12, 0},
                                           map_case{"AtMap0", 13, 140, 13, 1},
                                           map_case{"AtMap3", 25, 140, 25, 4},
                                           map_case{"ClampedToCeiling", 200, 140, 140, 8},
                                           map_case{"AboveEveryEntry", 255, 255, 255, 10},
                                           // A ceiling beyond the 8-bit level is held at 255.
                                           map_case{"WideCeiling", 255, 300, 255, 10}),
                         case_name());

struct hold_case {
  const char* name;
  long switch_at;           // hidden level when the bad SAD rises above o
  std::vector<long> after;  // hidden levels on the following frames
};

class PhaseFbHold : public PhaseFb, public ::testing::WithParamInterface<hold_case> {};

TEST_P(PhaseFbHold, HoldBandJustBelowTheBoundary) {
  const hold_case& c = GetParam();
  // Bad SAD at o: the averages need four frames (three falls clamped at 0), then a rise by 1
  // per frame; no hold while h = o.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(run(0, 3333).L, 0);
  for (long L = 1; L <= c.switch_at; ++L) ASSERT_EQ(run(0, 3333).L, L);
  // h above o (3333 + 1 per frame of 3337 in the average) with g 0 < w: hold. Between
  // mb - 5 = 20 and mb = 25 the level stays.
  long k = 0;
  for (long want : c.after) {
    const t624 t = run(0, 3337);
    EXPECT_EQ(t.h, 3333 + std::min(++k, 4L));
    EXPECT_EQ(t.C, 1);
    EXPECT_EQ(t.L, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseFbHold,
                         ::testing::Values(hold_case{"InsideStays", 22, {22, 22, 22}},
                                           hold_case{"BelowMovesIntoTheBand", 19, {20, 20, 20}},
                                           hold_case{"BandBottomStays", 20, {20, 20}}),
                         case_name());

TEST_F(PhaseFb, BoundaryBelowFiveHasNoHoldBand) {
  // mb = map[3] = 3: mb - 5 wraps as an unsigned value, so no level lies in the band.
  para().new_fb_map3 = 3;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(run(0, 3337).L, 0);  // averages below d: down, clamped
  // h = 3337 > o with g 0 < w: the hold flag is set, yet the bad-SAD rise moves the level.
  EXPECT_EQ(run(0, 3337).L, 1);
  EXPECT_EQ(run(0, 3337).L, 2);
  EXPECT_EQ(run(0, 3337).L, 3);
  // At the boundary the TC rules take over: w >= g falls by 7.
  EXPECT_EQ(run(0, 3337).L, 0);
}

TEST_F(PhaseFb, AtTheBoundaryTcRulesAndNoHold) {
  // h = o: climb to 25 (mb) by 1 per frame after the averages have filled.
  for (int i = 0; i < 3; ++i) run(0, 3333);
  for (long L = 1; L <= 25; ++L) ASSERT_EQ(run(0, 3333).L, L);
  // At 25 the TC regime rules: w >= g falls by 7 even with the hold flag set.
  const t624 t = run(0, 3337);
  EXPECT_EQ(t.C, -7);
  EXPECT_EQ(t.L, 18);
}

struct map_index_case {
  const char* name;
  uint8_t boundary;     // new_fb_sad_tc_boundary
  uint8_t sad_level;    // new_fb_fast_up_sad_level
  uint8_t tc_level;     // new_fb_fast_up_tc_level
  uint32_t tc, bad;     // every frame
  std::vector<long> L;  // hidden level per frame
};

class PhaseFbMapIndex : public PhaseFb, public ::testing::WithParamInterface<map_index_case> {};

TEST_P(PhaseFbMapIndex, IndicesBeyondTheMapUseItsLastEntry) {
  const map_index_case& c = GetParam();
  para().new_fb_sad_tc_boundary = c.boundary;
  para().new_fb_fast_up_sad_level = c.sad_level;
  para().new_fb_fast_up_tc_level = c.tc_level;
  for (size_t i = 0; i < c.L.size(); ++i) ASSERT_EQ(run(c.tc, c.bad).L, c.L[i]) << "frame " << i;
}

// Bad SAD at o: three falls held at 0 while the averages fill, then + 1 per frame to 25, then
// the frame after.
std::vector<long> ordinary_rise(long after_25) {
  std::vector<long> v = {0, 0, 0};
  for (long L = 1; L <= 25; ++L) v.push_back(L);
  v.push_back(after_25);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseFbMapIndex,
    ::testing::Values(
        // Boundary 3 (map 25): at 25 the TC rules take over and w >= g takes 7. Boundary 10 or
        // beyond: map[10] = 255, the bad-SAD rise goes on.
        map_index_case{"Boundary3", 3, 3, 7, 0, 3333, ordinary_rise(18)},
        map_index_case{"Boundary10", 10, 3, 7, 0, 3333, ordinary_rise(26)},
        map_index_case{"Boundary11", 11, 3, 7, 0, 3333, ordinary_rise(26)},
        map_index_case{"Boundary255", 255, 3, 7, 0, 3333, ordinary_rise(26)},
        // h 20000, 40000, 60000, then 80000 > 22 o = 73326 (g 0, so the hold flag is set but
        // the band 250..254 is far away): fast bad-SAD rise by 10 while L < map[level].
        map_index_case{"FastSadLevel3", 10, 3, 7, 0, 80000, {1, 2, 3, 13, 23, 33, 34, 35}},
        map_index_case{"FastSadLevel10", 10, 10, 7, 0, 80000, {1, 2, 3, 13, 23, 33, 43, 53}},
        map_index_case{"FastSadLevel200", 10, 200, 7, 0, 80000, {1, 2, 3, 13, 23, 33, 43, 53}},
        // The fast TC rise of the climb: by 10 while L < map[level], 110 for level 7, 255
        // beyond the map, then the ceiling 140.
        map_index_case{"FastTcLevel7", 3, 3, 7, 20000000, 80000,
                       {1, 2, 3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113, 115, 117}},
        map_index_case{"FastTcLevel200", 3, 3, 200, 20000000, 80000,
                       {1, 2, 3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113, 123, 133, 140}}),
    case_name());

struct restart_case {
  const char* name;
  std::vector<int8_t> sc;  // sc_state of frames 5 to 9
  std::vector<long> g;     // average TC of frames 5 to 9
  std::vector<long> iir;   // TC IIR of frames 5 to 9
};

class PhaseFbRestart : public PhaseFb, public ::testing::WithParamInterface<restart_case> {};

TEST_P(PhaseFbRestart, SceneChangeRestartsTheAveragesInTwoFrames) {
  const restart_case& c = GetParam();
  // Frame n carries TC 1000 n; frames 1 to 4 fill the averages.
  for (uint32_t n = 1; n <= 4; ++n) run623(1000 * n, 0);
  for (size_t i = 0; i < c.sc.size(); ++i) {
    ctx()->film_state.sc_state = c.sc[i];
    const t623 t = run623(1000 * static_cast<uint32_t>(5 + i), 0);
    EXPECT_EQ(t.g, c.g[i]) << "frame " << 5 + i;
    if (c.iir[i] >= 0) {
      EXPECT_EQ(t.iir_tc, c.iir[i]) << "frame " << 5 + i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseFbRestart,
    ::testing::Values(
        // Frame 5 flags the change (average (5+4+3+2)/4 thousand), frame 6 zeroes, frame 7
        // starts again from 7000, frame 8 averages two, frame 9 three:
        // IIR 7000, (3 x 7000 + 8000) >> 2 = 7250, (3 x 7250 + 9000) >> 2 = 7687.
        restart_case{"OneFrame", {3, 0, 0, 0, 0}, {3500, 0, 7000, 7500, 8000}, {-1, 0, 7000, 7250, 7687}},
        // While the count-down lasts every frame flags again and the averages stay 0.
        restart_case{"CountDown", {3, 2, 1, 0, 0}, {3500, 0, 0, 0, 9000}, {-1, 0, 0, 0, 9000}},
        restart_case{"WaitingIsNoSceneChange", {-1, -1, 0}, {3500, 4500, 5500}, {-1, -1, -1}}),
    case_name());

TEST_F(PhaseFb, TraceLines) {
  frc_alg_data* x = ctx();
  x->fb_state.glb_fb_level = 6;
  frc_scene_dae_ro_2& r = x->scene_dae_ro_2;
  r.blk[0].sum_a = 111;
  r.blk[0].cnt_e = 222;
  r.glb_sad_sum = 333;
  r.gmv_n_cnt = 50;
  r.cnt_a784 = 25;
  r.cnt_a864 = 200;
  r.gmv_dtl_cnt = 400;
  x->scene_dae_ro.gmv = {-3, 4};
  x->scene_dae_ro.gmv_2nd = {10, -20};
  frc_dbg_en = 625;
  kernel_host::log_clear();
  step(4000, 0);
  // 100 x 50 / 400, 100 x 25 / 400, 100 x 200 / 400.
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: 6,4000,111,333,0,222,7,30,12,6,50"}));

  r.gmv_dtl_cnt = 0;
  kernel_host::log_clear();
  step(4000, 0);
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: 6,4000,111,333,0,222,7,30,0,0,0"}));
  frc_dbg_en = 0;
}

TEST_F(PhaseFb, NullContextDrawsNothing) {
  cvx_host::reg_write_log_clear();
  calc(nullptr);
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

}  // namespace
}  // namespace velmoc_test
