// Bad-edit handling: the global-motion new-picture check, the input control that turns it into
// the final new-frame flag with its count over a window, the scene-change carry by buffer id,
// and block 14 show/store. Every expected value is worked by hand from the rules of the block.
#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "block_text.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using check_fn = int (*)(struct frc_alg_data*, uint32_t);
using input_fn = int (*)(struct frc_alg_data*, uint32_t, int);
using carry_fn = void (*)(struct frc_alg_data*, int32_t, int32_t);
using out_fn = void (*)(struct frc_alg_data*, int32_t, int32_t, int32_t);

constexpr int HIST = 30;

class BadEdit : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    check = symbol<check_fn>("frc_badedit_glb_diff_check");
    input = symbol<input_fn>("frc_film_badedit_input_ctrl");
    carry = symbol<carry_fn>("frc_scene_change_flag_set");
    out = symbol<out_fn>("frc_film_badedit_output_ctrl");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(carry, nullptr);
    ASSERT_NE(out, nullptr);
    std::memset(&ctx()->scene_input_ro, 0, sizeof ctx()->scene_input_ro);
    ctx()->g_stfrcglb_para.frc_input_hsize = 0;
    ctx()->g_stfrcglb_para.frc_input_vsize = 0;
    kernel_host::log_clear();
  }
  void TearDown() override {
    frc_dbg_en = 0;
    VelmocTest::TearDown();
  }
  void at(unsigned code) {
    frc_dbg_en = code;
    kernel_host::log_clear();
  }

  // Global-motion history, oldest first; the last value is the current frame's motion.
  void history(const std::vector<uint32_t>& h) {
    uint32_t* g = ctx()->film_state.track.glb_hist;
    for (int i = 0; i < HIST; ++i) g[i] = 0;
    const int off = HIST - static_cast<int>(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) g[off + static_cast<int>(i)] = h[i];
  }
  // Motions of many quiet frames followed by the given ones.
  static std::vector<uint32_t> quiet_then(const std::vector<uint32_t>& tail, uint32_t quiet = 1000) {
    std::vector<uint32_t> h(HIST - tail.size(), quiet);
    h.insert(h.end(), tail.begin(), tail.end());
    return h;
  }

  // One input frame of the input control: the check's result H and the cadence flag F.
  int step(uint32_t mode, uint8_t H, int F) {
    ctx()->film_state.badedit_glb_flag = H;
    const int v = input(ctx(), mode, F);
    sync().inp_frm_cnt++;
    return v;
  }

  check_fn check = nullptr;
  input_fn input = nullptr;
  carry_fn carry = nullptr;
  out_fn out = nullptr;
};

// ---- load values and film resets ---------------------------------------------------------------

void expect_reset_state(frc_alg_data* c) {
  const frc_film_state& f = c->film_state;
  EXPECT_EQ(f.badedit_glb_flag, 1);
  for (int i = 0; i < HIST; ++i) EXPECT_EQ(f.badedit_flag_hist[i], 1) << i;
  EXPECT_EQ(f.film_new_frame_flag, 1);
  EXPECT_EQ(f.flag_cnt, 1);
  EXPECT_EQ(f.set_sum, 1);
  EXPECT_EQ(f.sc_state, 0);
  EXPECT_EQ(f.badedit_step_change, 0);
  EXPECT_EQ(f.badedit_flag_pre, 0);
  EXPECT_EQ(f.stage_sync.frm.inp_frm_cnt, 0);
}

TEST_F(BadEdit, LoadAndInputConfigurationSetTheState) {
  expect_reset_state(ctx());
  EXPECT_EQ(ctx()->g_stbad_edit_para.bad_edit_test, 3);
  EXPECT_EQ(ctx()->g_stfilm_ctrl_para.badedit_quit_add, 0);

  frc_film_state& f = ctx()->film_state;
  f.badedit_glb_flag = 0;
  std::memset(f.badedit_flag_hist, 0, sizeof f.badedit_flag_hist);
  f.flag_cnt = 7;
  f.set_sum = 20;
  f.sc_state = 3;
  f.badedit_step_change = 5;
  f.badedit_flag_pre = 1;
  sync().inp_frm_cnt = 9;
  configure(1920, 1080, 0);
  expect_reset_state(ctx());
}

// ---- the check ---------------------------------------------------------------------------------

TEST_F(BadEdit, MotionAtMostTheFloorIsNeverNew) {
  // Rule 1 needs a motion above new_motchk_rule1_min_th (50) whatever the history says.
  const std::vector<std::vector<uint32_t>> cases = {
      quiet_then({50}, 0), quiet_then({50}, 1), quiet_then({0}, 0), quiet_then({50, 0, 50, 1, 50}, 0),
      quiet_then({1, 50}, 0)};
  for (uint32_t mode : {0u, 2u, 7u}) {
    for (const auto& h : cases) {
      history(h);
      for (int i = 0; i < 3; ++i) {
        check(ctx(), mode);
        EXPECT_EQ(ctx()->film_state.badedit_glb_flag, 0) << "mode " << mode;
      }
    }
  }
}

// Five input frames of a film row (mode 2) from load, each checked against the rules by hand.
// Statics at load: avg_num 8, no scene flag, previous w 0, big/small motions 0, counts 0.
TEST_F(BadEdit, NewPictureSequenceFollowsTheRules) {
  struct frame {
    std::vector<uint32_t> tail;
    int want;
  };
  const std::vector<frame> frames = {
      // n = 8, avg = 107000 / 8 = 13375, avgs = 1000; B = 0, S = 1000; r = 500 and
      // 10 M > 1000 x 500 raises the scene flag; R1, R2 hold, rule 3 does not -> new.
      {{100000}, 1},
      // scene flag: n = 1, avg = 1000, B = 0 (cleared under the flag); M < (S x 3) >> 1 = 1500
      // takes rule 3 -> u = 0; sc = 2, no rule 4 -> repeat. The flag drops (P >= M).
      {{100000, 1000}, 0},
      // n = 2, avg = 50500, avgs = 13375; r = 500, 1e6 <= 6687500; R1 (> 6312), R2 (B = 0) -> new.
      {{100000, 1000, 100000}, 1},
      // B = P = 100000, n = 3, avg = 34000: 1000 <= (34000 x 4) >> 5 = 4250 fails R1 -> repeat.
      {{100000, 1000, 100000, 1000}, 0},
      // n = 4, avg = 30500: R1 (> 3812), R2 fails (< 100000 x 20 >> 5 = 62500), g = 1, sc = 1,
      // bc = 1: rule 4 with 1000 x 30 < 20000 x 11 and 20000 > max(100000 x 6 >> 6, 50) -> new.
      {{100000, 1000, 100000, 1000, 20000}, 1},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    history(quiet_then(frames[i].tail));
    EXPECT_EQ(check(ctx(), 2), frames[i].want) << "frame " << i;
    EXPECT_EQ(ctx()->film_state.badedit_glb_flag, frames[i].want) << "frame " << i;
  }
}

TEST_F(BadEdit, RuleFourRejectsASmallRiseAfterABigPicture) {
  // The same start, then 4000 on the fifth frame: avg = 26500, R1 (> 3312), R2 fails, rule 4:
  // 4000 <= max((100000 x 6) >> 6 = 9375, 50) -> repeat.
  const std::vector<std::vector<uint32_t>> tails = {
      {100000}, {100000, 1000}, {100000, 1000, 100000}, {100000, 1000, 100000, 1000},
      {100000, 1000, 100000, 1000, 4000}};
  const int want[] = {1, 0, 1, 0, 0};
  at(226);
  for (std::size_t i = 0; i < tails.size(); ++i) {
    history(quiet_then(tails[i]));
    EXPECT_EQ(check(ctx(), 2), want[i]) << "frame " << i;
  }
  // The last frame's trace: M, big flag 0, result 0, n 4, avg 26500, avgs 206000 / 8 = 25750, B 100000,
  // bc 1, S 1000, sc 1, r = clamp(10000000 / 100000, 40, 500) = 100, R1 1, R2 0, u 0, w 0.
  ASSERT_GE(log().size(), 2u);
  EXPECT_EQ(log()[log().size() - 2],
            "frc: mot=    4000,hist=0,final=0,e=0,avgn=4,avg=  26500,avgs=  25750,big_p=  100000,big_cnt=1,"
            "small_p=  1000,small_cnt=1,r= 100,gsc=0,f1=1,f2=0,f3=0,f4=0,p=0,m= 2");
}

TEST_F(BadEdit, FirstFrameTraceLines) {
  history(quiet_then({100000}));
  ctx()->film_state.track.big_hist[HIST - 1] = 0;
  at(226);
  check(ctx(), 2);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: mot=  100000,hist=0,final=1,e=1,avgn=8,avg=  13375,avgs=   1000,big_p=       0,"
                       "big_cnt=1,small_p=  1000,small_cnt=1,r= 500,gsc=1,f1=1,f2=1,f3=1,f4=1,p=0,m= 2",
                       "frc: rgn12=[     0,     0,     0,     0,       0,     0,     0,     0,       0,     0,     0,"
                       "     0]"}));
  frc_dbg_en = 0;
  kernel_host::log_clear();
  history(quiet_then({100000, 1000}));
  check(ctx(), 2);
  EXPECT_TRUE(log().empty());
}

struct row7_case {
  const char* name;
  uint32_t rgn[12];
  int want;      // result of the check
  int pattern;   // pattern that cleared it
};
// With a 100 x 100 input the region values equal the region motions.
const row7_case row7_cases[] = {
    {"pattern1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 769, 1025, 0}, 0, 1},
    {"pattern1_low9", {0, 0, 0, 0, 0, 0, 0, 0, 0, 768, 1025, 0}, 1, 0},
    {"pattern1_busy8", {0, 0, 0, 0, 0, 0, 0, 0, 5, 769, 1025, 0}, 1, 0},
    {"pattern1_busy11", {0, 0, 0, 0, 0, 0, 0, 0, 0, 769, 1025, 5}, 1, 0},
    {"pattern2", {4, 9, 1281, 3073, 4, 4, 257, 769, 4, 4, 4, 4}, 0, 2},
    {"pattern2_low3", {4, 9, 1281, 3072, 4, 4, 257, 769, 4, 4, 4, 4}, 1, 0},
    {"pattern2_busy1", {4, 10, 1281, 3073, 4, 4, 257, 769, 4, 4, 4, 4}, 1, 0},
    {"still", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
};

class BadEditRow7 : public BadEdit, public ::testing::WithParamInterface<row7_case> {};

TEST_P(BadEditRow7, RegionPatternsClearTheNewPicture) {
  const row7_case& c = GetParam();
  ctx()->g_stfrcglb_para.frc_input_hsize = 100;
  ctx()->g_stfrcglb_para.frc_input_vsize = 100;
  for (int k = 0; k < 12; ++k) ctx()->scene_input_ro.region_mot[k] = c.rgn[k];
  // The first frame after load with a big motion is new (see the sequence test); in row 7
  // rule 2 uses the video ratio, still with B = 0.
  history(quiet_then({100000}));
  at(226);
  EXPECT_EQ(check(ctx(), 7), c.want);
  ASSERT_EQ(log().size(), 2u);
  // w stays 1 when a pattern clears the result.
  const std::string tail = ",f4=1,p=" + std::to_string(c.pattern) + ",m= 7";
  EXPECT_NE(log()[0].find(tail), std::string::npos) << log()[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, BadEditRow7, ::testing::ValuesIn(row7_cases), case_name());

TEST_F(BadEdit, Row7PatternNeedsAnInputSize) {
  // A zero input size gives zero region values: no pattern, the new picture stands.
  for (int k = 0; k < 12; ++k) ctx()->scene_input_ro.region_mot[k] = 0;
  ctx()->scene_input_ro.region_mot[9] = 100000;
  ctx()->scene_input_ro.region_mot[10] = 100000;
  history(quiet_then({100000}));
  EXPECT_EQ(check(ctx(), 7), 1);
}

TEST_F(BadEdit, RegionValuesScaleWithTheInputSize) {
  // V = ((100 x r) / 1919 x 100) / 1079: r = 200000 -> (20000000 / 1919 = 10422) x 100 / 1079 = 965.
  ctx()->g_stfrcglb_para.frc_input_hsize = 1919;
  ctx()->g_stfrcglb_para.frc_input_vsize = 1079;
  ctx()->scene_input_ro.region_mot[0] = 200000;
  ctx()->scene_input_ro.region_mot[11] = 4000000000u;  // wide products: no wrap
  history(quiet_then({100000}));
  at(226);
  check(ctx(), 2);
  ASSERT_EQ(log().size(), 2u);
  // 4000000000 x 100 / 1919 = 208441896, x 100 / 1079 = 19318062 = 0x126C52E.
  EXPECT_EQ(log()[1],
            "frc: rgn12=[   3c5,     0,     0,     0,       0,     0,     0,     0,       0,     0,     0,"
            "126c52e]");
}

// ---- the input control -------------------------------------------------------------------------

// Expected flag_cnt over a window of t: the history starts all 1 and takes each v, newest last.
struct window_model {
  std::deque<int> h = std::deque<int>(HIST, 1);
  int push(int v, int t) {
    h.pop_front();
    h.push_back(v);
    int c = 0;
    for (int i = 0; i < t; ++i) c += h[HIST - 1 - i];
    return c;
  }
};

TEST_F(BadEdit, VideoWithoutVideoHandlingMarksEveryFrameNew) {
  ctx()->g_stfilm_ctrl_para.bade_video_on = 0;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(step(0, 0, 0), 1) << i;
    EXPECT_EQ(ctx()->film_state.film_new_frame_flag, 1);
    EXPECT_EQ(ctx()->film_state.flag_cnt, 10);
    EXPECT_EQ(ctx()->film_state.set_sum, 10);
  }
}

TEST_F(BadEdit, VideoRowNotAllowedCountsAsVideoHandlingOff) {
  // Video handling needs bit n_mode of film_cadence_switch: clear bit 3 to take row 3 out.
  ctx()->film_state.track.n_mode = 3;
  ctx()->g_stfilm_ctrl_para.film_cadence_switch = 0x000E66F7;
  ctx()->g_stfilm_ctrl_para.bade_start_check = 0;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(step(0, 0, 0), 1) << i;
  // Allowed again: the zero rule takes over; F = 0 after the allowance.
  ctx()->g_stfilm_ctrl_para.film_cadence_switch = 0x000E66FF;
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(step(0, 0, 0));
  // Last start left zeros 0 and the start flag set; a = 3 (row 0): zeros 0..3 -> 0, then the
  // start flag -> 1, then F.
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 0, 1, 0}));
}

TEST_F(BadEdit, VideoFollowsTheCadenceFlagAfterTheStart) {
  // Video, video handling on, no mix: the first three frames are forced new, later frames
  // follow F once the allowance is spent (zeros 20 from the start).
  std::vector<int> got;
  const int F[] = {0, 0, 0, 0, 1, 0, 1};
  for (int f : F) got.push_back(step(0, 0, f));
  EXPECT_EQ(got, (std::vector<int>{1, 1, 1, 0, 1, 0, 1}));
  EXPECT_EQ(ctx()->film_state.set_sum, 10);
  // Newest ten: 1 (init) x 3, then 1, 1, 1, 0, 1, 0, 1 -> 8.
  EXPECT_EQ(ctx()->film_state.flag_cnt, 8);
}

TEST_F(BadEdit, MixedContentMarksVideoFramesNew) {
  ctx()->g_stfilm_ctrl_para.bade_start_check = 0;
  ctx()->film_state.mix.mix_mode = 1;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(step(0, 0, 0), 1) << i;
}

TEST_F(BadEdit, FilmZeroRunAfterANewPicture) {
  // Row 2: window 20, reference refresh 4. A new picture from the check, then a + 1 = 5 frames
  // of 0, then 1 from the start flag, then F until the check fires again.
  ctx()->g_stfilm_ctrl_para.bade_start_check = 0;
  struct f { uint8_t H; int F; int want; };
  const f frames[] = {
      {1, 0, 1}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
      {0, 1, 1}, {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0},
      {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, 0},
  };
  window_model w;
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    const int v = step(2, frames[i].H, frames[i].F);
    EXPECT_EQ(v, frames[i].want) << "frame " << i;
    // The first frame fills the history with 1 and writes its own flag at the newest place.
    const int c = i == 0 ? [&] { w.h.back() = v; return 20; }() : w.push(v, 20);
    EXPECT_EQ(ctx()->film_state.flag_cnt, c) << "frame " << i;
    EXPECT_EQ(ctx()->film_state.set_sum, 20);
  }
}

TEST_F(BadEdit, WindowComesFromTheCadenceRowBoundedByTheHistory) {
  ctx()->g_stfilm_ctrl_para.bade_start_check = 0;
  struct c { uint32_t mode; int win; };
  const c cases[] = {{1, 20}, {5, 24}, {16, 15}, {18, 25}, {0, 10}, {27, 10}, {200, 10}};
  for (const c& k : cases) {
    step(k.mode, 1, 1);
    EXPECT_EQ(ctx()->film_state.set_sum, k.win) << k.mode;
  }
}

TEST_F(BadEdit, StartCheckForcesThreeNewFrames) {
  // H = 0 and F = 0 throughout in row 2: the first three frames are new, the history all 1.
  std::vector<int> got;
  std::vector<int> cnt;
  for (int i = 0; i < 5; ++i) {
    got.push_back(step(2, 0, 0));
    cnt.push_back(ctx()->film_state.flag_cnt);
  }
  EXPECT_EQ(got, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(cnt, (std::vector<int>{20, 20, 20, 19, 18}));
  // A new configuration starts it again.
  sync().inp_frm_cnt = 0;
  EXPECT_EQ(step(2, 0, 0), 1);
  EXPECT_EQ(ctx()->film_state.flag_cnt, 20);
}

TEST_F(BadEdit, Flag24PTakesTheCadenceFlag) {
  ctx()->glb_state.flag_24p = 1;
  // Even while the start count runs and after a new picture from the check.
  EXPECT_EQ(step(2, 0, 0), 0);
  EXPECT_EQ(step(2, 1, 0), 0);
  EXPECT_EQ(step(2, 0, 1), 1);
  EXPECT_EQ(step(2, 0, 0), 0);
  EXPECT_EQ(ctx()->film_state.film_new_frame_flag, 0);
}

struct video_pattern_case {
  const char* name;
  uint8_t start_check;
  uint8_t H[5];
  uint32_t area_reg;  // 0x8A66: width in bits 16-28, height in bits 0-12
  uint32_t prev_motion;
  int want;           // flag of the last frame
};
// Last frame H = 0 right after a new picture: without a pattern the allowance holds it at 0;
// a pattern restarts the allowance count at 20 and the start flag gives 1.
const video_pattern_case video_cases[] = {
    // a: H1 = H2 = 1, H = H3 = H4 = 0, v[-4] = v[-3] = 1 (forced new by the start count).
    {"a", 1, {0, 0, 1, 1, 0}, 0, 0, 1},
    // The same H without the start count: v[-4] = 0, no pattern.
    {"a_old_zero", 0, {0, 0, 1, 1, 0}, 0, 0, 0},
    // b: H1 = 1, H = H2 = H3 = H4 = 0, v[-4] = v[-3] = v[-2] = 1.
    {"b", 1, {0, 0, 0, 1, 0}, 0, 0, 1},
    {"b_old_zero", 0, {0, 0, 0, 1, 0}, 0, 0, 0},
    // c: H1 = H3 = 1, H = H2 = H4 = 0, v[-4] = v[-2] = 1, P / (w x h) = 16000 / 100 = 160 > 159.
    {"c", 1, {0, 1, 0, 1, 0}, (10u << 16) | 10u, 16000, 1},
    {"c_at_159", 1, {0, 1, 0, 1, 0}, (10u << 16) | 10u, 15999, 0},
    {"c_no_size", 1, {0, 1, 0, 1, 0}, 0, 16000, 0},
    {"c_upper_bits", 1, {0, 1, 0, 1, 0}, (0xE00Au << 16) | 0xE00Au, 16000, 1},
};

class BadEditVideo : public BadEdit, public ::testing::WithParamInterface<video_pattern_case> {};

TEST_P(BadEditVideo, PulsePatternsRestartTheAllowance) {
  const video_pattern_case& c = GetParam();
  ctx()->g_stfilm_ctrl_para.bade_start_check = c.start_check;
  poke(0x8A66, c.area_reg);
  int v = -1;
  for (int i = 0; i < 5; ++i) {
    if (i == 4) ctx()->film_state.track.glb_hist[HIST - 2] = c.prev_motion;
    v = step(0, c.H[i], 0);
  }
  EXPECT_EQ(v, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadEditVideo, ::testing::ValuesIn(video_cases), case_name());

TEST_F(BadEdit, InputTraceLine) {
  poke(0x8D1E, 4321);
  ctx()->film_state.film_phase = 3;
  at(243);
  step(2, 1, 0);
  // Row 2 window 20, all 1; the start count shown before it counts down; p1..p4 after the shift.
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: inp:glb_mot=    4321,hist=1,set=1,film_phs= 3,flag_cnt=20,"
                                             "set_sum=20,start_cnt=3,mode= 2,mix=0,p1=1,p2=1,p3=1,p4=1"}));
}

TEST_F(BadEdit, FilmDriverRunsTheInputControlWhileEnabled) {
  // Through the input stage: video, no motion, video handling off -> every frame new and the
  // count fills its window of 10.
  configure(1920, 1080, 0);
  ctx()->g_stfilm_ctrl_para.bade_video_on = 0;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(inp(), 1);
  EXPECT_EQ(ctx()->film_state.flag_cnt, 10);
  EXPECT_EQ(ctx()->film_state.set_sum, 10);
  // Master enable off: the film state is not touched.
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  ctx()->film_state.flag_cnt = 4;
  ctx()->film_state.set_sum = 5;
  inp();
  EXPECT_EQ(ctx()->film_state.flag_cnt, 4);
  EXPECT_EQ(ctx()->film_state.set_sum, 5);
}

// ---- the output step of a count ----------------------------------------------------------------

TEST_F(BadEdit, OutputControlSetsTheStepBase) {
  sync().frc_n = 1;
  sync().frc_m = 1;
  out(ctx(), 99, 2, 5);
  // (2 x 2^23) / 5 = 3355443, >> 4 = 209715.
  EXPECT_EQ(ctx()->film_state.step_base, 209715u);
  sync().frc_n = 2;
  sync().frc_m = 5;
  out(ctx(), 0, 10, 10);
  // (10 x 2 x 2^23) / 50 = 3355443, >> 4 = 209715.
  EXPECT_EQ(ctx()->film_state.step_base, 209715u);
  out(ctx(), 0, 3, 0);
  EXPECT_EQ(ctx()->film_state.step_base, 0u);
  ctx()->film_state.step_base = 7;
  sync().frc_m = 0;
  out(ctx(), 0, 3, 4);
  EXPECT_EQ(ctx()->film_state.step_base, 0u);
}

// ---- scene-change carry ------------------------------------------------------------------------

class SceneCarry : public BadEdit {
 protected:
  // ME buffer id i, output ids p, c, n, and the output phase sum (0x8007 bits 12-19 plus
  // 0x8114 bits 12-23).
  void ids(uint32_t i, uint32_t p, uint32_t c, uint32_t n, uint32_t s8007 = 0, uint32_t s8114 = 0) {
    poke(0x80A3, 0xFFF0u | i);
    poke(0x8113, (p << 16) | (c << 12) | (n << 8) | 0xFFF000FFu);
    poke(0x8007, s8007 << 12);
    poke(0x8114, s8114 << 12);
  }
  int8_t state() { return ctx()->film_state.sc_state; }
};

TEST_F(SceneCarry, FollowsTheFrameToTheOutputAndCountsDown) {
  at(210);
  // Flag for input id 5 while the ME works on id 3: waiting, no output id yet.
  ids(3, 1, 2, 3);
  carry(ctx(), 1, 5);
  EXPECT_EQ(state(), -1);
  // The ME reaches id 5: it lands in the next output buffer, 6.
  ids(5, 4, 5, 6);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), -1);
  // Low phase sum: next = c. Output buffer 6 is next: the scene-change frame.
  ids(6, 5, 6, 7);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), 3);
  // Current = p = 6: the frame after it.
  ids(7, 6, 7, 8);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), 2);
  // A second flag during the fallback is dropped.
  ids(8, 7, 8, 9);
  carry(ctx(), 1, 8);
  EXPECT_EQ(state(), 1);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), 0);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: in_id=3, pcn_id=[1, 2, 3], sc_flag=1, sc_inp=5, sc_dae=255, static=-1: hold_on",
                       "frc: in_id=5, pcn_id=[4, 5, 6], sc_flag=0, sc_inp=5, sc_dae=6, static=-1: hold_on",
                       "frc: in_id=6, pcn_id=[5, 6, 7], sc_flag=0, sc_inp=5, sc_dae=6, static= 3: clear_v_buf",
                       "frc: in_id=7, pcn_id=[6, 7, 8], sc_flag=0, sc_inp=5, sc_dae=6, static= 2: fallback",
                       "frc: in_id=8, pcn_id=[7, 8, 9], sc_flag=1, sc_inp=5, sc_dae=6, static= 1: fallback",
                       "frc: in_id=8, pcn_id=[7, 8, 9], sc_flag=0, sc_inp=5, sc_dae=6, static= 0: normal",
                       "frc: in_id=8, pcn_id=[7, 8, 9], sc_flag=0, sc_inp=5, sc_dae=6, static= 0: normal"}));
  // A new flag after the fallback is taken again.
  carry(ctx(), 1, 2);
  EXPECT_EQ(state(), -1);
}

TEST_F(SceneCarry, HighPhaseSumUsesCurrentAndNext) {
  // s = 100 + 27 = 127 > 126: cur = c, nxt = n. The ME is on the flagged id at once, so its
  // output id is n = 9, which is also nxt: clear_v_buf on the same call.
  ids(4, 7, 8, 9, 100, 27);
  carry(ctx(), 1, 4);
  EXPECT_EQ(state(), 3);
  // cur = c = 9 on the next call.
  ids(5, 8, 9, 10, 100, 27);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), 2);
  // s = 126: cur = p, nxt = c; still counting down.
  ids(6, 9, 10, 11, 100, 26);
  carry(ctx(), 0, 0);
  EXPECT_EQ(state(), 1);
}

TEST_F(SceneCarry, ZeroHoldGoesFromClearToNormal) {
  ctx()->g_stfilm_ctrl_para.sc_fallback_hold_cnt = 0;
  ids(4, 1, 2, 9);
  carry(ctx(), 1, 4);  // dae id 9
  EXPECT_EQ(state(), -1);
  ids(5, 2, 9, 3);
  carry(ctx(), 0, 0);  // next = c = 9
  EXPECT_EQ(state(), 1);
  ids(6, 2, 9, 3);
  carry(ctx(), 0, 0);  // still not current (p = 2): stays
  EXPECT_EQ(state(), 1);
  ids(6, 9, 3, 4);
  carry(ctx(), 0, 0);  // current = p = 9
  EXPECT_EQ(state(), 0);
}

TEST_F(SceneCarry, IdsCompareOnFourBits) {
  // Input id 0x15 is buffer 5.
  ids(5, 1, 2, 3, 100, 27);
  carry(ctx(), 1, 0x15);
  EXPECT_EQ(state(), 3);  // dae id 3 = n = nxt at once
}

TEST_F(SceneCarry, NeverMatchingIdsKeepWaitingAndDropNewFlags) {
  ids(3, 1, 2, 4);
  carry(ctx(), 1, 5);
  for (int i = 0; i < 20; ++i) {
    carry(ctx(), 1, 3);
    EXPECT_EQ(state(), -1);
  }
  // Only the film reset leaves it.
  configure(1920, 1080, 0);
  EXPECT_EQ(state(), 0);
}

TEST_F(SceneCarry, MeStageRunsTheCarryOncePerFrame) {
  configure(1920, 1080, 0);
  ctx()->film_state.sc_state = 2;
  ids(1, 1, 2, 3);
  dae();
  EXPECT_EQ(state(), 1);
}

// ---- block 14 ----------------------------------------------------------------------------------

class BadEditBlock : public VelmocTest {
 protected:
  std::string show() { return show_block(14, page_); }
  int store(const std::string& text) { return store_block(14, text); }
  std::vector<char> page_;
};

TEST_F(BadEditBlock, ShowAndStore) {
  EXPECT_EQ(show(), "g_stbad_edit_para info:\nbad_edit_test=3\n");
  struct c { const char* text; int shown; };
  const c cases[] = {{"bad_edit_test 7", 7}, {"bad_edit_test 257", 1}, {"bad_edit_test -1", 255},
                     {"bad_edit_test 0", 0}, {"bad_edit_testx 9", 0}, {"  bad_edit_test\n 12  x", 12}};
  for (const c& k : cases) {
    const std::string cmd = k.text;
    EXPECT_EQ(store(cmd), static_cast<int>(cmd.size()));
    EXPECT_EQ(show(), "g_stbad_edit_para info:\nbad_edit_test=" + std::to_string(k.shown) + "\n") << cmd;
  }
}

TEST_F(BadEditBlock, StoreChangesNothingElse) {
  std::vector<unsigned char> before(sizeof(frc_alg_data));
  std::memcpy(before.data(), ctx(), before.size());
  const std::string cmd = "bad_edit_test 42";
  store(cmd);
  std::vector<unsigned char> after(sizeof(frc_alg_data));
  std::memcpy(after.data(), ctx(), after.size());
  const std::size_t at = offsetof(frc_alg_data, g_stbad_edit_para);
  EXPECT_EQ(after[at], 42);
  after[at] = before[at];
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace velmoc_test
