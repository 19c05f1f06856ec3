// DCT blend: the gain read back from the stage moves a tenth of the way per frame (times the
// alpha) towards full blend while strongly mapped blocks dominate, else towards the floor;
// it reaches its target, is written when the stage leaves the field to the firmware, and
// reports its transition to the clear-video-buffer core.
#include "motion_fixture.h"

namespace weavix_test {
namespace {

constexpr uint32_t gain_reg = 0xd717;  // bits 16..24
constexpr uint32_t ctrl_reg = 0xd718;  // bit 30: firmware writes the gain
constexpr uint32_t stage_reg = 0xd720;  // bits 10..12
constexpr uint32_t map_hist_reg = 0xd743;

class Dct : public Motion {
 protected:
  void SetUp() override {
    Motion::SetUp();
    cvx_host::di_reg_preset(ctrl_reg, 1u << 30);
  }
  // Strongly mapped (bin 15) against weakly mapped (bins 0 to 3) blocks.
  void blocks(bool strong) {
    for (uint32_t i = 0; i < 16; ++i) cvx_host::di_reg_preset(map_hist_reg + i, 0);
    if (strong)
      cvx_host::di_reg_preset(map_hist_reg + 15, 1);
    else
      cvx_host::di_reg_preset(map_hist_reg + 0, 1);
  }
  // The gain the stage holds now, as if the hardware had set it.
  void start_gain(uint32_t g) {
    cvx_host::di_reg_ops().reg_write_bits(gain_reg, g, 16, 9);
    cvx_host::di_reg_logs_clear();
  }
  // One frame; the gain the stage holds afterwards.
  uint32_t step() {
    frame(scene{});
    return field(gain_reg, 16, 9);
  }
  std::vector<uint32_t> ramp(int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(step());
    return v;
  }
};

TEST_F(Dct, DefaultAlphaJumpsToTheTarget) {
  blocks(true);
  EXPECT_EQ(step(), 256u);
  EXPECT_EQ(field(stage_reg, 10, 3), 0u);
  EXPECT_EQ(dct_slot(0, 0).final_bld_gain, 256);
  blocks(false);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(field(stage_reg, 10, 3), 7u);
}

TEST_F(Dct, SmallAlphaRampsUpToFullBlend) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);
  blocks(true);
  start_gain(0);
  // g' = (9 g + 256 + 7) / 10 per frame, and one code more where that stops short.
  std::vector<uint32_t> want;
  uint32_t g = 0;
  while (g != 256) {
    uint32_t n = (9 * g + 263) / 10;
    if (n == g) ++n;
    g = std::min(n, 256u);
    want.push_back(g);
  }
  ASSERT_EQ(std::vector<uint32_t>(want.begin(), want.begin() + 5), (std::vector<uint32_t>{26, 49, 70, 89, 106}));
  const auto got = ramp(static_cast<int>(want.size()));
  EXPECT_EQ(got, want);
  EXPECT_EQ(field(stage_reg, 10, 3), 0u);
  EXPECT_EQ(step(), 256u);  // and stays
}

TEST_F(Dct, RoundedStepIsKeptMovingNearTheTarget) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);
  blocks(true);
  start_gain(250);
  // (9 x 254 + 263) / 10 = 254 and (9 x 255 + 263) / 10 = 255 would stop there.
  EXPECT_EQ(ramp(6), (std::vector<uint32_t>{251, 252, 253, 254, 255, 256}));
  EXPECT_EQ(field(stage_reg, 10, 3), 0u);
}

TEST_F(Dct, RampsDownToTheFloor) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);
  blocks(false);
  start_gain(256);
  const auto got = ramp(60);
  EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + 4), (std::vector<uint32_t>{230, 207, 186, 167}));
  for (size_t i = 1; i < got.size(); ++i) EXPECT_TRUE(got[i] < got[i - 1] || got[i] == 0) << i;
  EXPECT_EQ(got.back(), 0u);
}

TEST_F(Dct, RampsDownToARaisedFloorAndUpToALowerTarget) {
  ASSERT_GT(store(24, "fw_bld_alpha 2"), 0);
  ASSERT_GT(store(24, "fw_db_final_bld_gain 100"), 0);
  blocks(false);
  start_gain(256);
  // (8 g + 200) / 10: 224, 199, 179, 163, ...
  const auto down = ramp(40);
  EXPECT_EQ(std::vector<uint32_t>(down.begin(), down.begin() + 4), (std::vector<uint32_t>{224, 199, 179, 163}));
  EXPECT_EQ(down.back(), 100u);
  ASSERT_GT(store(24, "fw_final_bld_target 200"), 0);
  blocks(true);
  const auto up = ramp(40);
  EXPECT_EQ(up.front(), 120u);  // (800 + 400 + 7) / 10
  EXPECT_EQ(up.back(), 200u);
  EXPECT_EQ(field(stage_reg, 10, 3), 7u);  // only a gain of 256 clears the stage field
}

struct map_case {
  const char* name;
  const char* store;        // block 24 text
  uint32_t low, strong;     // each of bins 0 to 3, bin 15
  uint32_t from, gain;      // default alpha: the gain jumps to the side the rule picks
};

class DctMapRule : public Dct, public ::testing::WithParamInterface<map_case> {};

TEST_P(DctMapRule, SignedProducts) {
  const map_case& c = GetParam();
  ASSERT_GT(store(24, c.store), 0);
  for (uint32_t i = 0; i < 16; ++i) cvx_host::di_reg_preset(map_hist_reg + i, 0);
  for (uint32_t i = 0; i < 4; ++i) cvx_host::di_reg_preset(map_hist_reg + i, c.low);
  cvx_host::di_reg_preset(map_hist_reg + 15, c.strong);
  start_gain(c.from);
  EXPECT_EQ(step(), c.gain);
}

INSTANTIATE_TEST_SUITE_P(
    Motion, DctMapRule,
    ::testing::Values(
        // 4 x 1 x -1 = -4 < 0 x 60: full blend.
        map_case{"negative_map_ratio", "fw_map_ratio -1", 1, 0, 0, 256},
        // 0 x 10000 = 0 < 1 x -60 fails: the floor.
        map_case{"negative_map_th_ratio", "fw_map_th_ratio -60", 0, 1, 256, 0},
        // 4 x 4294967295 x 2147483647 passes 63 bits and stays the larger: the floor.
        map_case{"huge_weak_count", "fw_map_ratio 2147483647", 0xffffffffu, 0xffffffffu, 256, 0},
        // -(4 x 4294967295 x 2147483647) stays negative: full blend.
        map_case{"huge_negative_weak_count", "fw_map_ratio -2147483647", 0xffffffffu, 0, 0, 256}),
    [](const ::testing::TestParamInfo<map_case>& i) { return std::string(i.param.name); });

TEST_F(Dct, AlphaZeroHoldsTheGain) {
  ASSERT_GT(store(24, "fw_bld_alpha 0"), 0);
  blocks(true);
  start_gain(100);
  EXPECT_EQ(ramp(3), (std::vector<uint32_t>{100, 100, 100}));
}

TEST_F(Dct, GainFieldLeftToTheStageWithoutBit30) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);
  cvx_host::di_reg_preset(ctrl_reg, ~(1u << 30));
  blocks(true);
  start_gain(0);
  cvx_host::di_reg_logs_clear();
  for (int i = 0; i < 3; ++i) {
    frame(scene{});
    EXPECT_EQ(dct_slot(0, 0).final_bld_gain, 26);  // from 0 again every frame
  }
  EXPECT_TRUE(writes_to(gain_reg).empty());
  EXPECT_EQ(writes_to(stage_reg).size(), 3u);
  EXPECT_EQ(field(stage_reg, 10, 3), 7u);
}

TEST_F(Dct, WriteEnableOffWritesNothingAndKeepsTheFlag) {
  ASSERT_GT(store(24, "fw_bld_alpha_write_en 0"), 0);
  tnr1_of(0).dct_sc_flag = 1;
  blocks(true);
  cvx_host::di_reg_logs_clear();
  frame(scene{});
  EXPECT_EQ(dct_slot(0, 0).final_bld_gain, 256);
  EXPECT_TRUE(writes_to(gain_reg).empty());
  EXPECT_TRUE(writes_to(stage_reg).empty());
  EXPECT_EQ(tnr1_of(0).dct_sc_flag, 1u);
}

struct sc_case {
  uint32_t from, gain;
  uint32_t flag;
};

class DctSceneChange : public Dct, public ::testing::WithParamInterface<sc_case> {};

// With the defaults a gain strictly between 0 + 10 and 256 - 10 is a transition. The gains are
// reached with alpha 1 towards the floor: 9 x from / 10.
TEST_P(DctSceneChange, FlagOfTheGain) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);
  blocks(false);
  start_gain(GetParam().from);
  EXPECT_EQ(step(), GetParam().gain);
  EXPECT_EQ(tnr1_of(0).dct_sc_flag, GetParam().flag);
  EXPECT_EQ(tnr1_of(1).dct_sc_flag, 0u);  // the other instance's core is not told
}

INSTANTIATE_TEST_SUITE_P(Motion, DctSceneChange,
                         ::testing::Values(sc_case{12, 10, 0}, sc_case{13, 11, 1}, sc_case{273, 245, 1},
                                           sc_case{274, 246, 0}),
                         [](const ::testing::TestParamInfo<sc_case>& i) { return "gain_" + std::to_string(i.param.gain); });

TEST_F(Dct, RampMarksEveryFrameInTransition) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);
  blocks(true);
  start_gain(0);
  for (int i = 0; i < 60; ++i) {
    const uint32_t g = step();
    EXPECT_EQ(tnr1_of(0).dct_sc_flag, (g > 10 && g < 246) ? 1u : 0u) << "gain " << g;
  }
}

TEST_F(Dct, EachInstanceHasItsOwnRecords) {
  ASSERT_GT(store(24, "fw_bld_alpha 1"), 0);  // debug text reaches instance 0 only
  EXPECT_EQ(dct_of(1).fw_bld_alpha, 10);
  blocks(true);
  start_gain(0);
  f_.set_slot(1, 3);
  frame(scene{});
  EXPECT_EQ(dct_slot(1, 3).final_bld_gain, 256);
  EXPECT_EQ(tnr1_of(1).dct_sc_flag, 0u);
  dct_of(1).fw_bld_alpha = 1;
  start_gain(0);
  frame(scene{});
  EXPECT_EQ(dct_slot(1, 3).final_bld_gain, 26);
  EXPECT_EQ(tnr1_of(1).dct_sc_flag, 1u);
  EXPECT_EQ(tnr1_of(0).dct_sc_flag, 0u);
}

TEST_F(Dct, TraceLines) {
  debug_level_var() = 500;
  blocks(true);
  cvx_host::di_reg_preset(0xd754, 50);                       // ro_fif_c
  for (uint32_t i = 0; i < 16; ++i) cvx_host::di_reg_preset(0xd723 + i, 2);  // ro_sta_hist[0..15]
  frame(scene{});
  EXPECT_TRUE(kernel_host::log_contains("PQ_debug: xsize=1920, ysize=540, ro_flat_c=0, ro_fif_c=50"));
  // 100 x 32 / 50 = 64.
  EXPECT_TRUE(kernel_host::log_contains(
      "PQ_debug: map_count=0, map15_cnt=60, ro_sta_hist_0_15_ratio=64, rule=[1,0], final_bld_gain=256"));
}

}  // namespace
}  // namespace weavix_test
