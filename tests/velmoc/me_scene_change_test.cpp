// ME scene change: the SAD/bad-count condition sets and the film-detect hold, the dehalo-off
// flag, the activity, clear-buffer and big-motion flags, the output flag, the traces, and
// show/store of the scene-change block.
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

// Calls the three scene-change steps directly on the loaded context. SetUp zeroes the inputs that
// could raise a flag, so a test sets only what its own condition needs and the other flags stay
// down.
class ScTest : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    init = symbol<ctx_fn>("scene_change_param_init");
    detect = symbol<ctx_fn>("scene_change_detect");
    flag = symbol<ctx_fn>("scene_change_flag");
    // A fatal failure here ends SetUp and skips the test body, so no test calls through a null
    // pointer.
    ASSERT_NE(init, nullptr);
    ASSERT_NE(detect, nullptr);
    ASSERT_NE(flag, nullptr);
    frc_alg_data* c = ctx();
    init(c);
    // With both readouts zeroed, every group is empty and every activity history is flat. Tests
    // that fill one group or history can rely on the rest being 0.
    std::memset(&c->scene_dae_ro, 0, sizeof c->scene_dae_ro);
    std::memset(&c->scene_dae_ro_2, 0, sizeof c->scene_dae_ro_2);
    std::memset(&c->film_state.track.big_hist, 0, sizeof c->film_state.track.big_hist);
    c->film_state.film_mode = 0;
    c->inp2dae_info.glb_mot = 0;
    c->inp2dae_info.all_film_norm_4k = 0;
    // The clear-buffer decision takes its motion limit from the ME rule block, not from the
    // scene-change parameters. The clear-buffer cases with 499 and 500 depend on this value.
    c->st_me_rule_para.mer4_glb_motion_eq0_th = 500;
    kernel_host::log_clear();
  }
  void TearDown() override {
    // The trace code is a global and outlives the fixture, so it is reset here to keep one test's
    // traces out of the next.
    frc_dbg_en = 0;
    VelmocTest::TearDown();
  }

  frc_scnchgdet_para& para() { return ctx()->g_stscnchgdet_para; }
  frc_me_scene_change_state& st() { return ctx()->me_scene_change_state; }
  // Group j of the ME readout: SAD sum, bad-SAD count, block count.
  void group(int j, uint32_t sad_sum, uint32_t bad, uint32_t blocks) {
    frc_me_blk_group& g = ctx()->scene_dae_ro_2.blk[j];
    g.sad_sum = sad_sum;
    g.bad_sad = bad;
    g.blk_cnt = blocks;
  }
  // The per-frame clearing of the flags, then both steps.
  void frame() {
    // The flags are cleared but fwdet_hold_cnt is not, because the hold has to run across frames.
    // Detect goes first: it sets fwdet_flag, which the flag step then combines into schg_out_flag.
    frc_me_scene_change_state& s = st();
    s.clvbuf_flag = s.gbm_flag = s.fwdet_flag = s.schg_out_flag = s.fast_flag = s.vp_off_fwdet_flag = 0;
    detect(ctx());
    flag(ctx());
  }
  // Selects a trace code and drops the lines logged so far, so a following frc_lines() holds only
  // what was printed under that code.
  void at(unsigned code) {
    frc_dbg_en = code;
    kernel_host::log_clear();
  }
  std::vector<std::string> frc_lines() {
    std::vector<std::string> out;
    // Only lines that start with the driver's prefix are kept, in the order they were logged;
    // searching from position 0 ignores the prefix elsewhere in a line.
    for (const std::string& l : log())
      if (l.rfind("frc: ", 0) == 0) out.push_back(l);
    return out;
  }

  ctx_fn init = nullptr;
  ctx_fn detect = nullptr;
  ctx_fn flag = nullptr;
};

// ---- defaults and state --------------------------------------------------------------------

TEST_F(ScTest, InitLoadsEveryDefaultAndClearsTheState) {
  frc_scnchgdet_para& p = para();
  // The fill pattern matches none of the defaults, so a listed field that init fails to write
  // shows up as a wrong value.
  std::memset(&p, 0xA5, sizeof p);
  // The hold count and the flag get nonzero values first, since otherwise their zero checks below
  // would prove nothing.
  st().fwdet_hold_cnt = 7;
  st().fwdet_flag = 1;
  init(ctx());
  // 0x82 is bit 7, without which the set never fires, plus bit 1 for the bad-count condition. Bit
  // 0, the SAD condition, is off by default.
  EXPECT_EQ(p.schg_det_en0, 0x82);
  EXPECT_EQ(p.schg_strict_mod0, 1);
  EXPECT_EQ(p.schg_glb_sad_dif_thd0, 600u);
  EXPECT_EQ(p.schg_bad_th0_0, 1u);
  EXPECT_EQ(p.schg_bad_th0_1, 40u);
  EXPECT_EQ(p.schg_bad_th0_2, 40u);
  EXPECT_EQ(p.fwdet_sad_dif_th, 120u);
  EXPECT_EQ(p.fwdet_bad_th_0, 1u);
  EXPECT_EQ(p.fwdet_bad_th_1, 10u);
  EXPECT_EQ(p.fwdet_bad_th_2, 10u);
  EXPECT_EQ(p.schg_det_en1, 0x82);
  EXPECT_EQ(p.schg_strict_mod1, 1u);
  EXPECT_EQ(p.schg_glb_sad_dif_thd1, 600u);
  // Set B mirrors set A. A wants group 0 below factor 1 and groups 1 and 2 above factor 40; B
  // wants group 0 above 40 and the other two below 1.
  EXPECT_EQ(p.schg_bad_th1_0, 40u);
  EXPECT_EQ(p.schg_bad_th1_1, 1u);
  EXPECT_EQ(p.schg_bad_th1_2, 1u);
  EXPECT_EQ(p.vp_off_fwdet_en, 1);
  EXPECT_EQ(p.scn_chg_glbmot_highf_ratio, 75);
  EXPECT_EQ(p.scn_chg_glbmot_lowf_ratio, 150);
  EXPECT_EQ(p.scn_chg_glbmot_big_ratio, 80);
  EXPECT_EQ(p.scn_chg_glbmot_avg_cnt, 5);
  EXPECT_EQ(p.glb_act_hi_cnt, 5);
  EXPECT_EQ(p.glb_act_hi_x_diff_th, 300u);
  EXPECT_EQ(p.glb_act_hi_y_diff_th, 300u);
  EXPECT_EQ(p.glb_act_lo_x_diff_th, 5000u);
  EXPECT_EQ(p.glb_act_lo_y_diff_th, 5000u);
  EXPECT_EQ(p.scene_change_glb_mot_th, 1000000u);
  // The value 7 has one bit for each of the clear-buffer, big-motion and film-detect flags, so all
  // three reach the output.
  EXPECT_EQ(p.scene_change_flag_conds_en, 7);
  EXPECT_EQ(st().fwdet_hold_cnt, 0);
  EXPECT_EQ(st().fwdet_flag, 0);
}

TEST_F(ScTest, BigMotionAverageStartsWithTheFilmState) {
  EXPECT_EQ(ctx()->film_state.glb_m_big_avg, 0);  // after load
  // A nonzero average is planted so that the reset by configure is visible.
  ctx()->film_state.glb_m_big_avg = 12345;
  configure(1920, 1080, 0);  // the input configuration restarts the film state
  EXPECT_EQ(ctx()->film_state.glb_m_big_avg, 0);
}

// There is nothing to compare here: the test passes if all three calls return without touching the
// null context.
TEST_F(ScTest, NullContextIsIgnored) {
  init(nullptr);
  detect(nullptr);
  flag(nullptr);
  SUCCEED();
}

// ---- condition sets ------------------------------------------------------------------------

struct set_case {
  // The columns en0 and mode0 drive set A, en1 and mode1 set B. Either set alone is enough to
  // raise the flag, so cases for one set usually switch the other off with 0.
  const char* name;
  uint8_t en0;
  uint8_t mode0;
  uint8_t en1;
  // In mode 0 both conditions must be enabled and hold; in mode 1 one enabled condition is enough.
  // This mode is 32 bits wide, while the one for set A has 8.
  uint32_t mode1;
  // Each row goes unchanged into group(). A bad count is compared with (factor x blocks) >> 8,
  // strictly: at 256 blocks and factor 40 the limit is 40, so 41 is above and 40 is not. The SAD
  // margin is inclusive, so a mean of exactly 100 + 600 = 700 passes.
  uint32_t g[3][3];  // SAD sum, bad count, blocks per group
  int fwdet;
};

// Block counts of 256 make a factor k of 1/256 worth exactly k blocks; 1000 blocks make
// 1 -> 3, 40 -> 156 (40000 / 256 = 156.25).
// SAD means with 10 blocks: sums 1000 / 7000 / 8000 -> 100 / 700 / 800.
const set_case set_cases[] = {
    // Defaults 0x82, mode 1: only the bad counts count.
    {"DefaultABadCounts", 0x82, 1, 0x82, 1, {{0, 0, 256}, {0, 41, 256}, {0, 41, 256}}, 1},
    {"DefaultAGroup0NotBelow", 0x82, 1, 0x82, 1, {{0, 1, 256}, {0, 41, 256}, {0, 41, 256}}, 0},
    {"DefaultAGroup1NotAbove", 0x82, 1, 0x82, 1, {{0, 0, 256}, {0, 40, 256}, {0, 41, 256}}, 0},
    {"DefaultAGroup2NotAbove", 0x82, 1, 0x82, 1, {{0, 0, 256}, {0, 41, 256}, {0, 40, 256}}, 0},
    {"DefaultAScaledCounts", 0x82, 1, 0x82, 1, {{0, 2, 1000}, {0, 157, 1000}, {0, 157, 1000}}, 1},
    {"DefaultAScaledAtLimit", 0x82, 1, 0x82, 1, {{0, 2, 1000}, {0, 156, 1000}, {0, 157, 1000}}, 0},
    {"DefaultAScaledGroup0AtLimit", 0x82, 1, 0x82, 1, {{0, 3, 1000}, {0, 157, 1000}, {0, 157, 1000}}, 0},
    {"DefaultSadJumpAlone", 0x82, 1, 0x82, 1, {{1000, 0, 10}, {7000, 0, 10}, {8000, 0, 10}}, 0},
    // Set B: group 0 bad, groups 1 and 2 clean.
    {"DefaultBBadCounts", 0x82, 1, 0x82, 1, {{0, 41, 256}, {0, 0, 256}, {0, 0, 256}}, 1},
    {"DefaultBGroup0NotAbove", 0x82, 1, 0x82, 1, {{0, 40, 256}, {0, 0, 256}, {0, 0, 256}}, 0},
    {"DefaultBGroup2NotBelow", 0x82, 1, 0x82, 1, {{0, 41, 256}, {0, 0, 256}, {0, 1, 256}}, 0},
    // SAD condition of set A, alone: s1 and s2 at least s0 + 600.
    {"SadAAtMargin", 0x81, 1, 0, 1, {{1000, 0, 10}, {7000, 0, 10}, {8000, 0, 10}}, 1},
    {"SadAGroup1Short", 0x81, 1, 0, 1, {{1000, 0, 10}, {6999, 0, 10}, {8000, 0, 10}}, 0},
    {"SadAGroup2Short", 0x81, 1, 0, 1, {{1000, 0, 10}, {8000, 0, 10}, {6990, 0, 10}}, 0},
    {"SadAMeanTruncates", 0x81, 1, 0, 1, {{1009, 0, 10}, {7009, 0, 10}, {7000, 0, 10}}, 1},
    // Both conditions needed in mode 0.
    {"Strict83Both", 0x83, 0, 0, 1, {{1000, 0, 256}, {256000, 41, 256}, {256000, 41, 256}}, 1},
    {"Strict83SadOnly", 0x83, 0, 0, 1, {{1000, 5, 256}, {256000, 41, 256}, {256000, 41, 256}}, 0},
    {"Strict83BadOnly", 0x83, 0, 0, 1, {{0, 0, 256}, {0, 41, 256}, {0, 41, 256}}, 0},
    {"Loose83SadOnly", 0x83, 1, 0, 1, {{1000, 5, 256}, {256000, 41, 256}, {256000, 41, 256}}, 1},
    {"Strict80Never", 0x80, 0, 0, 1, {{1000, 0, 256}, {256000, 41, 256}, {256000, 41, 256}}, 0},
    {"NoBit7Never", 0x03, 1, 0x03, 1, {{1000, 0, 256}, {256000, 41, 256}, {256000, 41, 256}}, 0},
    // Set B in mode 0 with its 32-bit mode: s0 at least s1 + 600 and s2 + 600, with bad counts.
    {"StrictBBoth", 0, 1, 0x83, 0, {{256000, 41, 256}, {0, 0, 256}, {0, 0, 256}}, 1},
    {"StrictBSadShort", 0, 1, 0x83, 0, {{153600, 41, 256}, {0, 0, 256}, {256, 0, 256}}, 0},
    // Empty groups read a SAD mean of 0: group 0 at 600 clears both margins of set B.
    {"EmptyGroupsMeanZero", 0, 1, 0x81, 1, {{6000, 0, 10}, {0xFFFFFFFF, 0, 0}, {0xFFFFFFFF, 0, 0}}, 1},
};

class ScSet : public ScTest, public ::testing::WithParamInterface<set_case> {};

TEST_P(ScSet, RaisesTheFilmDetectFlag) {
  const set_case& c = GetParam();
  para().schg_det_en0 = c.en0;
  para().schg_strict_mod0 = c.mode0;
  para().schg_det_en1 = c.en1;
  para().schg_strict_mod1 = c.mode1;
  // All three groups are written for each case, including block counts of 0, for which the SAD
  // mean reads 0 instead of dividing.
  for (int j = 0; j < 3; ++j) group(j, c.g[j][0], c.g[j][1], c.g[j][2]);
  frame();
  EXPECT_EQ(st().fwdet_flag, c.fwdet);
  // A raise also starts the hold. Film mode is 0 here, which gives 4 frames; without a cut the
  // count stays at 0.
  EXPECT_EQ(st().fwdet_hold_cnt, c.fwdet ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScSet, ::testing::ValuesIn(set_cases), case_name());

// ---- film-detect hold ----------------------------------------------------------------------

struct hold_case {
  const char* name;
  uint8_t film_mode;
  uint8_t hold;
};

// The pairs 12/13 and 16/17 pin the modes at which the hold changes between 4 and 9 frames.
const hold_case hold_cases[] = {
    {"Video", 0, 4}, {"Mode12", 12, 4}, {"Mode13", 13, 9}, {"Mode16", 16, 9}, {"Mode17", 17, 4},
};

class ScHold : public ScTest, public ::testing::WithParamInterface<hold_case> {};

// Feeds the same cut on every frame. With a hold of 4 the flags read 1 0 0 0 0 1 0 and the counts
// 4 3 2 1 0 4 3: the frame that brings the count down to 0 does not raise yet, only the one after
// it does.
TEST_P(ScHold, ACutRaisesOnceThenTheHoldRunsDown) {
  const hold_case& c = GetParam();
  ctx()->film_state.film_mode = c.film_mode;
  group(0, 0, 0, 256);
  group(1, 0, 41, 256);
  group(2, 0, 41, 256);
  // The cut persists: one raise, hold frames of 0, then the next raise.
  std::vector<int> flags, counts;
  // The length covers the first raise, the full run down to 0, the second raise and one more step
  // down.
  for (int i = 0; i < c.hold + 3; ++i) {
    frame();
    flags.push_back(st().fwdet_flag);
    counts.push_back(st().fwdet_hold_cnt);
  }
  std::vector<int> want_flags(c.hold + 3, 0), want_counts;
  want_flags[0] = 1;
  want_flags[c.hold + 1] = 1;
  want_counts.push_back(c.hold);
  for (int k = c.hold - 1; k >= 0; --k) want_counts.push_back(k);
  want_counts.push_back(c.hold);
  want_counts.push_back(c.hold - 1);
  EXPECT_EQ(flags, want_flags);
  EXPECT_EQ(counts, want_counts);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScHold, ::testing::ValuesIn(hold_cases), case_name());

TEST_F(ScTest, HoldCountsDownWithoutACutAndStopsAtZero) {
  // The hold is planted directly, so the countdown is seen without a raise before it. Groups 1 and
  // 2 stay empty and group 0 has no bad blocks, so neither set finds a cut.
  st().fwdet_hold_cnt = 2;
  group(0, 0, 0, 256);
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    frame();
    EXPECT_EQ(st().fwdet_flag, 0);
    counts.push_back(st().fwdet_hold_cnt);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 0}));
}

// ---- dehalo-off flag -----------------------------------------------------------------------

struct vp_case {
  // Unlike the scene-change sets, one outer group is enough here: either group 1 or group 2 may
  // pass the test against group 0.
  const char* name;
  uint8_t en;
  uint32_t g[3][3];
  // With 10 blocks the sums 1000 and 2200 give means of 100 and 220, and 220 >= 100 + 120 raises
  // the flag; 2190 gives 219 and does not. By bad counts, group 0 must be below (1 x 256) >> 8 = 1
  // and an outer group above 10.
  int vp_off;
};

// Margin 120 on the SAD mean; bad factors 1, 10, 10 of 256 blocks.
const vp_case vp_cases[] = {
    {"Group1SadAtMargin", 1, {{1000, 5, 10}, {2200, 0, 10}, {1000, 0, 10}}, 1},
    {"Group1SadShort", 1, {{1000, 5, 10}, {2190, 0, 10}, {1000, 0, 10}}, 0},
    {"Group2SadAtMargin", 1, {{1000, 5, 10}, {1000, 0, 10}, {2200, 0, 10}}, 1},
    {"Group1Bad", 1, {{0, 0, 256}, {0, 11, 256}, {0, 0, 256}}, 1},
    {"Group2Bad", 1, {{0, 0, 256}, {0, 0, 256}, {0, 11, 256}}, 1},
    {"OuterBadAtLimit", 1, {{0, 0, 256}, {0, 10, 256}, {0, 10, 256}}, 0},
    {"Group0NotClean", 1, {{0, 1, 256}, {0, 11, 256}, {0, 11, 256}}, 0},
    {"Disabled", 0, {{1000, 0, 10}, {2200, 0, 10}, {2200, 0, 10}}, 0},
};

class ScVpOff : public ScTest, public ::testing::WithParamInterface<vp_case> {};

TEST_P(ScVpOff, FollowsTheDehaloMargins) {
  const vp_case& c = GetParam();
  para().vp_off_fwdet_en = c.en;
  for (int j = 0; j < 3; ++j) group(j, c.g[j][0], c.g[j][1], c.g[j][2]);
  frame();
  EXPECT_EQ(st().vp_off_fwdet_flag, c.vp_off);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScVpOff, ::testing::ValuesIn(vp_cases), case_name());

TEST_F(ScTest, DetectTracePrintsBothSets) {
  group(0, 1000, 0, 10);
  group(1, 7000, 5, 10);
  group(2, 8000, 6, 10);
  // Code 440 belongs to the detect step, which is called alone so that no line from the flag step
  // can mix in.
  at(440);
  detect(ctx());
  // Set A: 700 and 800 >= 100 + 600; bad: 0 < (1 x 10) >> 8 = 0 fails.
  // Set B: 100 >= 1300 fails; bad: 0 > (40 x 10) >> 8 = 1 fails.
  EXPECT_EQ(frc_lines(), (std::vector<std::string>{
                             "frc: schg_flg[0]",
                             "frc: cond0=1, cond1=0",
                             "frc: glb_sad0=100, glb_sad1=700, glb_sad2=800",
                             "frc: glb_bad_sad_cnt0=0, glb_bad_sad_cnt1=5, glb_bad_sad_cnt2=6",
                             "frc: schg_flg[1]",
                             "frc: cond0=0, cond1=0",
                             "frc: glb_sad0=100, glb_sad1=700, glb_sad2=800",
                             "frc: glb_bad_sad_cnt0=0, glb_bad_sad_cnt1=5, glb_bad_sad_cnt2=6",
                         }));
  // The neighbouring code must print nothing, so detect answers to its exact code and not to a
  // range.
  at(441);
  detect(ctx());
  EXPECT_TRUE(frc_lines().empty());
}

// ---- activity changes ----------------------------------------------------------------------

struct act_case {
  const char* name;
  // Written to glb_act_hi_cnt, which despite its name sets the length used for the low-activity
  // histories too.
  uint8_t hist_len;
  int slot;         // which history: 0 hi x, 1 hi y, 2 lo x, 3 lo y
  // Only the first entry and the one at hist_len - 1 matter; values between or beyond them are
  // there to show that they are ignored. Unlisted entries are 0.
  uint32_t h[20];   // oldest first
  int fast;
};

// A high-activity history must start at exactly 0 and rise by more than 300, so 301 passes and 300
// does not. A low-activity history must start above 20000 and fall by more than 5000: 20001 -
// 15000 = 5001 passes, 20001 - 15001 = 5000 does not.
const act_case act_cases[] = {
    {"HiXRiseFromZero", 5, 0, {0, 7, 7, 7, 301}, 1},
    {"HiXRiseAtThreshold", 5, 0, {0, 999, 999, 999, 300}, 0},
    {"HiXRiseNotFromZero", 5, 0, {1, 0, 0, 0, 400}, 0},
    {"HiYRiseFromZero", 5, 1, {0, 0, 0, 0, 301}, 1},
    {"HiXBeyondLengthIgnored", 5, 0, {0, 0, 0, 0, 0, 1000}, 0},
    {"LoXFallFromBusy", 5, 2, {20001, 0, 0, 0, 15000}, 1},
    {"LoXFallAtThreshold", 5, 2, {20001, 0, 0, 0, 15001}, 0},
    {"LoXFallNotBusy", 5, 2, {20000, 0, 0, 0, 10000}, 0},
    {"LoYFallFromBusy", 5, 3, {30000, 0, 0, 0, 0}, 1},
    {"LoYRiseIsNoFall", 5, 3, {30000, 0, 0, 0, 90000}, 0},
    // One entry: every difference is 0.
    {"OneEntry", 1, 0, {0, 1000}, 0},
    {"OneEntryLo", 1, 2, {30000, 0}, 0},
    // Lengths above 20 use 20 entries.
    {"LengthCappedAt20", 255, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 301}, 1},
    // No entries: no change.
    {"EmptyHistory", 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 301}, 0},
};

class ScAct : public ScTest, public ::testing::WithParamInterface<act_case> {};

TEST_P(ScAct, FastFlagFollowsTheHistoryEnds) {
  const act_case& c = GetParam();
  frc_scene_dae_ro_2& r = ctx()->scene_dae_ro_2;
  // The order of this array gives the slot numbers in act_case their meaning, so the two must
  // change together.
  uint32_t* hist[4] = {r.glb_act_hi_x_hist, r.glb_act_hi_y_hist, r.glb_act_lo_x_hist, r.glb_act_lo_y_hist};
  para().glb_act_hi_cnt = c.hist_len;
  // Copies all 20 entries whatever the history length is, so each history in the readout needs
  // room for at least 20.
  std::memcpy(hist[c.slot], c.h, sizeof c.h);
  frame();
  EXPECT_EQ(st().fast_flag, c.fast);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScAct, ::testing::ValuesIn(act_cases), case_name());

TEST_F(ScTest, ActivityTracesShowCountsAndDifferences) {
  frc_scene_dae_ro_2& r = ctx()->scene_dae_ro_2;
  // With a length of 3 the difference is taken between entries 0 and 2; the middle entries do not
  // show in the traces.
  para().glb_act_hi_cnt = 3;
  const uint32_t hx[3] = {0, 5, 301}, hy[3] = {50, 0, 20}, lx[3] = {25000, 0, 19000}, ly[3] = {100, 0, 7};
  std::memcpy(r.glb_act_hi_x_hist, hx, sizeof hx);
  std::memcpy(r.glb_act_hi_y_hist, hy, sizeof hy);
  std::memcpy(r.glb_act_lo_x_hist, lx, sizeof lx);
  std::memcpy(r.glb_act_lo_y_hist, ly, sizeof ly);
  // The counts are inputs separate from the histories and only feed the traces here. They are set
  // to the newest entries to keep the picture consistent.
  r.glb_act_hi_x_cnt = 301;
  r.glb_act_hi_y_cnt = 20;
  r.glb_act_lo_x_cnt = 19000;
  r.glb_act_lo_y_cnt = 7;
  // hi x 301 - 0, hi y falls (0), lo x 25000 - 19000, lo y 100 - 7.
  at(445);
  frame();
  EXPECT_EQ(frc_lines(), (std::vector<std::string>{
                             "frc: fast_flag=1,hi_x_diff=   301,hi_y_diff=     0,lo_x_diff=  6000,lo_y_diff=    93"}));
  // The histories are unchanged, so the differences repeat. Code 446 pairs the high-activity ones
  // with their counts, and 447 does the same for the low-activity ones.
  at(446);
  frame();
  EXPECT_EQ(frc_lines(), (std::vector<std::string>{
                             "frc: hi_x_cnt=   301,hi_y_cnt=    20,hi_x_diff=   301,hi_y_diff=     0"}));
  at(447);
  frame();
  EXPECT_EQ(frc_lines(), (std::vector<std::string>{
                             "frc: lo_x_cnt= 19000,lo_y_cnt=     7,lo_x_diff=  6000,lo_y_diff=    93"}));
}

// ---- clear buffer --------------------------------------------------------------------------

struct clv_case {
  const char* name;
  // Goes into element 4 of me_flags, which holds one flag per element, not into bit 4 of a packed
  // value.
  uint8_t readout_bit4;
  uint32_t norm_4k;
  int clvbuf;
};

// The limit of 500 is inclusive: 500 counts as motion and 499 does not. Motion alone never raises
// the flag, however large it is.
const clv_case clv_cases[] = {
    {"BitAndMotion", 1, 500, 1},
    {"BitWithoutMotion", 1, 499, 0},
    {"MotionWithoutBit", 0, 100000, 0},
};

class ScClv : public ScTest, public ::testing::WithParamInterface<clv_case> {};

TEST_P(ScClv, NeedsTheReadoutBitAndMotion) {
  const clv_case& c = GetParam();
  ctx()->scene_dae_ro.me_flags[4] = c.readout_bit4;
  ctx()->inp2dae_info.all_film_norm_4k = c.norm_4k;
  frame();
  EXPECT_EQ(st().clvbuf_flag, c.clvbuf);
  // The output equals the clear-buffer flag because the other two flags stay 0 and the default
  // mask lets this one through.
  EXPECT_EQ(st().schg_out_flag, c.clvbuf);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScClv, ::testing::ValuesIn(clv_cases), case_name());

// ---- global big motion ---------------------------------------------------------------------

struct gbm_case {
  const char* name;
  // An average of 0 means that none has been built yet, and then no motion raises the flag, not
  // even 2000000000.
  int32_t avg;
  uint8_t ratio;
  int32_t glb_mot;
  // The motion must be strictly above both limits. With 1000000 and ratio 80 the threshold is
  // 8000000, so 8000001 passes; with an average of 100 it is only 800 and the floor decides. In 32
  // bits the product of the last case would wrap to 2147483393, giving a threshold of 214748339,
  // and the flag would rise.
  int gbm;
};

// Threshold avg x ratio / 10 and the floor 1000000.
const gbm_case gbm_cases[] = {
    {"NoAverageYet", 0, 80, 2000000000, 0},
    {"AboveRatio", 1000000, 80, 8000001, 1},
    {"AtRatio", 1000000, 80, 8000000, 0},
    {"AtFloor", 100, 80, 1000000, 0},
    {"AboveFloor", 100, 80, 1000001, 1},
    // 2147483647 x 255 / 10 = 54760832998: far above any 32-bit motion.
    {"WideThreshold", 2147483647, 255, 2147483647, 0},
};

class ScGbm : public ScTest, public ::testing::WithParamInterface<gbm_case> {};

TEST_P(ScGbm, ComparesWithTheBigMotionAverage) {
  const gbm_case& c = GetParam();
  ctx()->film_state.glb_m_big_avg = c.avg;
  para().scn_chg_glbmot_big_ratio = c.ratio;
  ctx()->inp2dae_info.glb_mot = c.glb_mot;
  frame();
  EXPECT_EQ(st().gbm_flag, c.gbm);
  // No big-motion frame: the average stays.
  EXPECT_EQ(ctx()->film_state.glb_m_big_avg, c.avg);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScGbm, ::testing::ValuesIn(gbm_cases), case_name());

TEST_F(ScTest, BigMotionAverageRunsOverBigMotionFramesOnly) {
  // The last history entry decides whether this frame enters the average. SetUp clears the
  // history, so tests that need averaging set this entry themselves.
  uint8_t& big = ctx()->film_state.track.big_hist[FRC_FILM_HIST - 1];
  ctx()->inp2dae_info.glb_mot = 1000;
  big = 1;
  std::vector<int32_t> avg;
  for (int i = 0; i < 3; ++i) {
    frame();
    avg.push_back(ctx()->film_state.glb_m_big_avg);
  }
  // (1000 + 0 x 4) / 5, (1000 + 200 x 4) / 5, (1000 + 360 x 4) / 5.
  EXPECT_EQ(avg, (std::vector<int32_t>{200, 360, 488}));
  // Without the big-motion mark, even a motion of 99999 leaves the average where it was.
  big = 0;
  ctx()->inp2dae_info.glb_mot = 99999;
  frame();
  EXPECT_EQ(ctx()->film_state.glb_m_big_avg, 488);
}

TEST_F(ScTest, FirstBigMotionFrameIsJudgedBeforeItIsAveraged) {
  ctx()->film_state.track.big_hist[FRC_FILM_HIST - 1] = 1;
  // The average is still 0 when the flag is decided, so the flag stays down. Only then does the
  // frame enter it: (2000000000 + 0 x 4) / 5 = 400000000.
  ctx()->inp2dae_info.glb_mot = 2000000000;
  frame();
  EXPECT_EQ(st().gbm_flag, 0);
  EXPECT_EQ(ctx()->film_state.glb_m_big_avg, 400000000);
}

struct avg_case {
  const char* name;
  uint8_t cnt;
  int32_t avg;
  int32_t glb_mot;
  int32_t result;
};

// The new average is (motion + old x (count - 1)) / count. A count of 1 drops the old value, and a
// count of 0 yields 0 instead of dividing by it.
const avg_case avg_cases[] = {
    {"CountZeroResets", 0, 12345, 1000, 0},
    {"CountOneTakesTheMotion", 1, 12345, 1000, 1000},
    // (-1001 + 100 x 4) / 5 = -601 / 5 = -120.2, toward zero.
    {"NegativeMotionSigned", 5, 100, -1001, -120},
    // (2e9 + 2e9 x 4) / 5 needs more than 32 bits on the way.
    {"WideSum", 5, 2000000000, 2000000000, 2000000000},
};

class ScAvg : public ScTest, public ::testing::WithParamInterface<avg_case> {};

TEST_P(ScAvg, AveragesOnABigMotionFrame) {
  const avg_case& c = GetParam();
  para().scn_chg_glbmot_avg_cnt = c.cnt;
  ctx()->film_state.glb_m_big_avg = c.avg;
  ctx()->inp2dae_info.glb_mot = c.glb_mot;
  // Marks the frame as big motion; otherwise the average would keep its planted value and no case
  // would test the formula.
  ctx()->film_state.track.big_hist[FRC_FILM_HIST - 1] = 1;
  frame();
  EXPECT_EQ(ctx()->film_state.glb_m_big_avg, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScAvg, ::testing::ValuesIn(avg_cases), case_name());

// ---- output flag ---------------------------------------------------------------------------

struct out_case {
  const char* name;
  // Bit 0 enables the clear-buffer flag, bit 1 big motion and bit 2 film detect. So 6 masks the
  // first, 5 the second and 3 the third, and 0xF8 has none of the three set.
  uint8_t conds_en;
  int clv;
  int gbm;
  int fw;
  int out;
};

const out_case out_cases[] = {
    {"NoFlags", 7, 0, 0, 0, 0},       {"ClvEnabled", 1, 1, 0, 0, 1}, {"ClvMasked", 6, 1, 0, 0, 0},
    {"GbmEnabled", 2, 0, 1, 0, 1},    {"GbmMasked", 5, 0, 1, 0, 0},  {"FwEnabled", 4, 0, 0, 1, 1},
    {"FwMasked", 3, 0, 0, 1, 0},      {"AllMasked", 0, 1, 1, 1, 0},  {"HighBitsIgnored", 0xF8, 1, 1, 1, 0},
};

class ScOut : public ScTest, public ::testing::WithParamInterface<out_case> {};

TEST_P(ScOut, CombinesTheEnabledFlags) {
  const out_case& c = GetParam();
  para().scene_change_flag_conds_en = c.conds_en;
  // The flag step works out the clear-buffer and big-motion flags itself, so they are raised
  // through their inputs. Writing the flags directly would not exercise that path.
  if (c.clv) {
    ctx()->scene_dae_ro.me_flags[4] = 1;
    ctx()->inp2dae_info.all_film_norm_4k = 500;
  }
  if (c.gbm) {
    // An average of 100 gives a threshold of 800, so 1000001 has only the floor of 1000000 to
    // clear.
    ctx()->film_state.glb_m_big_avg = 100;
    ctx()->inp2dae_info.glb_mot = 1000001;
  }
  // This flag comes from detect, which is not run here. Calling frame() instead would clear it
  // before the flag step saw it.
  st().fwdet_flag = static_cast<uint8_t>(c.fw);
  flag(ctx());
  // The single flags keep their values even when masked; the mask affects only the combined
  // output.
  EXPECT_EQ(st().clvbuf_flag, c.clv);
  EXPECT_EQ(st().gbm_flag, c.gbm);
  EXPECT_EQ(st().schg_out_flag, c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScOut, ::testing::ValuesIn(out_cases), case_name());

TEST_F(ScTest, FlagTracesShowTheMotionAndItsAverage) {
  ctx()->film_state.glb_m_big_avg = 100;
  ctx()->inp2dae_info.glb_mot = 1000001;
  ctx()->film_state.track.big_hist[FRC_FILM_HIST - 1] = 1;
  st().fwdet_flag = 1;
  // gbm: 1000001 > 80 and > 1000000; then the average (1000001 + 400) / 5 = 200080.
  at(442);
  // This also pins the order of the steps. Averaging first would give a threshold of 200080 x 80 /
  // 10 = 1600640, above the motion, and gbm_flag would print 0.
  flag(ctx());
  EXPECT_EQ(frc_lines(), (std::vector<std::string>{
                             "frc: clvbuf_flag=0,gbm_flag=1,fwdet_flag=1,glb_all=  1000001,glb_b_avg8=  200080"}));
  // The previous call moved the average to 200080. It is put back to 100, as the second call would
  // otherwise compare with 1600640 and lose the flag.
  ctx()->film_state.glb_m_big_avg = 100;
  at(443);
  flag(ctx());
  EXPECT_EQ(frc_lines(), (std::vector<std::string>{"frc: gbm_flag=1,glb_m_all=  1000001,glb_m_big_avg=  200080"}));
}

// ---- block 6 show and store ----------------------------------------------------------------

struct sc_field {
  const char* name;
  // Width in bits, either 8 or 32. It decides how a stored value is cut and whether it prints as
  // unsigned or signed.
  int width;
  long long def;
};

// Store names in show order with their defaults and widths.
const sc_field sc_fields[] = {
    {"vp_off_fwdet_en", 8, 1},
    {"schg_glb_sad_dif_thd0", 32, 600},
    {"schg_det_en0", 8, 0x82},
    {"schg_strict_mod0", 8, 1},
    {"schg_glb_sad_dif_thd1", 32, 600},
    {"schg_det_en1", 8, 0x82},
    {"schg_strict_mod1", 32, 1},
    {"scn_chg_glbmot_highf_ratio", 8, 75},
    {"scn_chg_glbmot_lowf_ratio", 8, 150},
    {"scn_chg_glbmot_big_ratio", 8, 80},
    {"scn_chg_glbmot_avg_cnt", 8, 5},
    {"glb_act_hi_cnt", 8, 5},
    {"glb_act_hi_x_diff_th", 32, 300},
    {"glb_act_hi_y_diff_th", 32, 300},
    {"glb_act_lo_x_diff_th", 32, 5000},
    {"glb_act_lo_y_diff_th", 32, 5000},
    {"scene_change_glb_mot_th", 32, 1000000},
    {"scene_change_flag_conds_en", 8, 7},
};

// Derives from VelmocTest and not from ScTest, so the block holds what the load itself put there,
// without an extra call of the init step.
class ScBlock : public VelmocTest {
 protected:
  std::string show() { return show_block(6, page_); }
  int store(const std::string& text) { return store_block(6, text); }
  static std::string text(const std::vector<long long>& values) { return show_text("g_stscnchgdet_para", sc_fields, values); }
  static std::vector<long long> defaults() { return default_values(sc_fields, &sc_field::def); }
  std::vector<char> page_;
};

TEST_F(ScBlock, ShowsTheStoreNamesInOrderWithDefaultsAfterLoad) {
  const std::string s = show();
  EXPECT_EQ(s, text(defaults()));
  EXPECT_EQ(page_[s.size()], '\0');
}

// What a store of v leaves in a field of the given width, as show prints it.
long long truncated(const sc_field& f, long long v) {
  // The value is first cut to 32 bits, then either to its low byte or read as signed. So 300
  // becomes 44 in 8 bits, 70000 becomes 112 (70000 - 273 x 256), and -1 becomes 255 in 8 bits but
  // stays -1 in 32.
  const uint32_t bits = static_cast<uint32_t>(v);
  return f.width == 8 ? static_cast<long long>(static_cast<uint8_t>(bits)) : static_cast<long long>(static_cast<int32_t>(bits));
}

TEST_F(ScBlock, StoreSetsOneFieldTruncatedToItsWidth) {
  std::vector<long long> values = defaults();
  for (std::size_t i = 0; i < std::size(sc_fields); ++i) {
    const sc_field& f = sc_fields[i];
    for (long long v : {300LL, -1LL, 70000LL}) {
      const std::string cmd = std::string(f.name) + " " + std::to_string(v);
      ASSERT_EQ(store(cmd), static_cast<int>(cmd.size()));
      values[i] = truncated(f, v);
      ASSERT_EQ(show(), text(values)) << cmd;
      // Each field goes back to its default before the next one is tried, so exactly one line
      // differs from the defaults in every comparison.
      values[i] = f.def;
      const std::string back = std::string(f.name) + " " + std::to_string(f.def);
      ASSERT_EQ(store(back), static_cast<int>(back.size()));
    }
  }
  // Confirms that the last field was restored too, which no comparison inside the loop covers.
  EXPECT_EQ(show(), text(defaults()));
}

TEST_F(ScBlock, FactorsWithoutStoreNamesCannotBeSet) {
  // These are real members of the record that store does not accept by name. The value 77 differs
  // from each of their defaults, so a write that got through would be seen.
  const char* hidden[] = {"schg_bad_th0_0", "schg_bad_th0_1", "schg_bad_th0_2", "fwdet_sad_dif_th",
                          "fwdet_bad_th_0", "fwdet_bad_th_1", "fwdet_bad_th_2", "schg_bad_th1_0",
                          "schg_bad_th1_1", "schg_bad_th1_2"};
  for (const char* name : hidden) {
    const std::string cmd = std::string(name) + " 77";
    ASSERT_EQ(store(cmd), static_cast<int>(cmd.size()));
  }
  // The fields are read from the record because show does not print them; the text alone could not
  // reveal a change.
  const frc_scnchgdet_para& p = ctx()->g_stscnchgdet_para;
  EXPECT_EQ(p.schg_bad_th0_0, 1u);
  EXPECT_EQ(p.schg_bad_th0_1, 40u);
  EXPECT_EQ(p.schg_bad_th0_2, 40u);
  EXPECT_EQ(p.fwdet_sad_dif_th, 120u);
  EXPECT_EQ(p.fwdet_bad_th_0, 1u);
  EXPECT_EQ(p.fwdet_bad_th_1, 10u);
  EXPECT_EQ(p.fwdet_bad_th_2, 10u);
  EXPECT_EQ(p.schg_bad_th1_0, 40u);
  EXPECT_EQ(p.schg_bad_th1_1, 1u);
  EXPECT_EQ(p.schg_bad_th1_2, 1u);
  // The shown fields must be untouched as well, so a hidden name was not taken for a similar one
  // such as schg_det_en0.
  EXPECT_EQ(show(), text(defaults()));
}

}  // namespace
}  // namespace velmoc_test
