// The frequency-meter detail score: bank scores, the bank chosen by picture size, the digits.
#include "contrax_fixture.h"

namespace {

// The tests write raw counts into the host's counter words, run the module's scoring callback and
// read the scores and digits back from the host record. The module is loaded in SetUp because
// loading is what fills the callback slot that score calls. Counts stay in place between calls, so
// one set_bank can serve several picture sizes.
class FmeterTest : public ContraxTest {
 protected:
  void SetUp() override {
    ContraxTest::SetUp();
    load();
  }
  void set_bank(int bank, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3 = 0) {
    // The second bank begins 16 words after the first, though only four words of each are filled
    // here.
    uint32_t* w = cvx_host::fmeter_counters() + (bank == 0 ? 0 : 16);
    w[0] = c0;
    w[1] = c1;
    w[2] = c2;
    w[3] = c3;
  }
  void score(uint32_t width, uint32_t height) { cvx_host::fmeter_record().fmeter_score_cb(width, height); }
  const fmeter_drv_param& fm() { return cvx_host::fmeter_record(); }
};

// r = 1000 (c0 + c1) / n; above 302 the score is 100, else max(min(1000 c0 / n, 100), r / 3).
TEST_F(FmeterTest, BankScoreTable) {
  struct score_case {
    uint32_t c0, c1, c2;
    int32_t expect;
  };
  // The all-zero row has n = 0 and must give 0 without dividing. In the row with c0 = 40000000, a
  // 32-bit product would wrap to 1345294336 and lead to a score of 6, not 100.
  const score_case cases[] = {
      {0, 0, 100, 0},         // no fine detail at all
      {50, 50, 0, 100},       // r = 1000
      {0, 0, 0, 0},           // nothing counted
      {10, 20, 970, 10},      // r = 30: max(10, 10)
      {2, 100, 898, 34},      // r = 102: max(2, 34)
      {300, 2, 698, 100},     // r = 302 is not above: a = min(300, 100)
      {60, 100, 840, 60},     // r = 160: max(60, 53)
      {0, 303, 697, 100},     // r = 303
      {0, 302, 698, 100},     // r = 302: max(0, 100)
      {0, 150, 850, 50},      // r = 150: max(0, 50)
      // 1000 * c0 needs more than 32 bits: r = 200, a = 100
      {40000000u, 0, 160000000u, 100},
      // n needs more than 32 bits: r = 1000 * 2^31 / (2^31 + 2^32 - 1) = 333
      {0x80000000u, 0, 0xffffffffu, 100},
      {1000u, 0, 4000000000u, 0},
  };
  for (const score_case& c : cases) {
    // One call scores both banks whatever the picture size, so the same counts in each check both
    // results per row.
    set_bank(0, c.c0, c.c1, c.c2);
    set_bank(1, c.c0, c.c1, c.c2);
    score(1920, 1080);
    EXPECT_EQ(fm().fmeter_score0, c.expect) << c.c0 << " " << c.c1 << " " << c.c2;
    EXPECT_EQ(fm().fmeter_score1, c.expect) << c.c0 << " " << c.c1 << " " << c.c2;
  }
}

TEST_F(FmeterTest, PictureSizeChoosesTheBank) {
  set_bank(0, 2, 100, 898);   // 34
  set_bank(1, 60, 100, 840);  // 60
  struct size_case {
    uint32_t w, h;
    int32_t expect;
  };
  // The limits are inclusive: 1920x1080 still uses bank 0, and one more column or one more line is
  // enough to switch to bank 1.
  const size_case cases[] = {{1920, 1080, 34}, {720, 480, 34}, {1921, 1080, 60}, {1920, 1081, 60}, {3840, 2160, 60}};
  for (const size_case& c : cases) {
    score(c.w, c.h);
    // Both bank scores are stored on each call; only the digits and the tenth follow the chosen
    // bank.
    EXPECT_EQ(fm().fmeter_score0, 34);
    EXPECT_EQ(fm().fmeter_score1, 60);
    EXPECT_EQ(fm().fmeter_score_div10, c.expect / 10) << c.w << "x" << c.h;
    EXPECT_EQ(fm().fmeter_tens, c.expect / 10) << c.w << "x" << c.h;
    EXPECT_EQ(fm().fmeter_units, c.expect % 10) << c.w << "x" << c.h;
  }
}

TEST_F(FmeterTest, DigitsOfTheChosenScore) {
  set_bank(0, 50, 50, 0);
  score(1920, 1080);
  EXPECT_EQ(fm().fmeter_hundreds, 1);
  EXPECT_EQ(fm().fmeter_tens, 0);
  EXPECT_EQ(fm().fmeter_units, 0);
  // A score of 100 tells the two fields apart: the tens digit is 0 while the score divided by 10
  // is 10.
  EXPECT_EQ(fm().fmeter_score_div10, 10);
  set_bank(0, 2, 100, 898);
  score(1920, 1080);
  EXPECT_EQ(fm().fmeter_hundreds, 0);
  EXPECT_EQ(fm().fmeter_tens, 3);
  EXPECT_EQ(fm().fmeter_units, 4);
  EXPECT_EQ(fm().fmeter_score_div10, 3);
}

TEST_F(FmeterTest, DebugLevels) {
  // The fourth count is logged but stays out of n: with 77 added, r would be 94 and the score 31
  // instead of 34.
  set_bank(1, 2, 100, 898, 77);
  cvx_host::fmeter_dbg_level() = 2;
  score(3840, 2160);
  EXPECT_TRUE(kernel_host::log_contains("fmeter1_score = 34"));
  // Without this the score line from level 2 would still be kept, and the check that level 3 does
  // not print it would fail.
  kernel_host::log_clear();
  cvx_host::fmeter_dbg_level() = 3;
  score(3840, 2160);
  EXPECT_TRUE(kernel_host::log_contains("fmeter1: cnt0 = 2, cnt1 = 100, cnt2 = 898, cnt3 = 77"));
  EXPECT_FALSE(kernel_host::log_contains("fmeter1_score = 34"));
}

TEST_F(FmeterTest, ScoringDoesNotAllocate) {
  set_bank(0, 2, 100, 898);
  // Taken after loading, so only requests made by scoring can move it; the heap counts failed
  // requests as well.
  const std::size_t before = kernel_host::alloc_count();
  for (int i = 0; i < 10; ++i) score(1920, 1080);
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
