// Fallback levels from the ME control to the MC stage: a forced level set through the debug
// interface travels in the ME-to-MC records and lands on the MC stage after the delay line,
// on both MC paths.
#include <string>
#include <vector>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

constexpr uint32_t REG_MC_ID = 0x80D0;  // MC current id bits 8-11, resynchronise bit 31

class FallbackFlow : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);
    poke(0xD020, 1);
    poke(REG_MC_ID, 0);  // the MC stage reads the records in order
  }
  int store(const std::string& text) {
    std::vector<char> buf(text.begin(), text.end());
    return rec().dbg_store_cb(&rec(), 8, buf.data(), static_cast<int>(buf.size()));
  }
  // One ME frame with the given forced-level byte (0x80 | level forces, 0 does not).
  void me_frame(int force_byte) {
    ASSERT_EQ(store("force_fb_level " + std::to_string(force_byte)), static_cast<int>(
                  std::string("force_fb_level " + std::to_string(force_byte)).size()));
    dae();
  }
  uint8_t grid(int r, int c) { return ctx()->region_fb_state.region_fb_level[12 * r + c]; }
};

TEST_F(FallbackFlow, ForcedLevelIsSentWithTheRecordOfItsFrame) {
  me_frame(0x85);
  EXPECT_EQ(ctx()->fb_state.force_fb_flag, 1);
  EXPECT_EQ(ctx()->fb_state.force_fb_level, 5);
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 5);
  // The next ME frame rebuilds the outputs from their defaults: no override, no forcing.
  me_frame(0);
  EXPECT_EQ(ctx()->fb_state.force_fb_flag, 0);
  EXPECT_EQ(ctx()->fb_state.force_fb_level, 0);
}

TEST_F(FallbackFlow, ForcedLevelLandsAfterTheDefaultDelayOfOneRecord) {
  me_frame(0x85);
  me_frame(0);
  mc();  // the forced record enters the delay line: the record's own global level only
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 5);
  EXPECT_EQ(grid(0, 0), 0);
  mc();  // one record later the forced level is spread over the whole grid
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 5);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 12; ++c) ASSERT_EQ(grid(r, c), 5) << r << "," << c;
}

TEST_F(FallbackFlow, DeeperDelayLineHoldsTheForcedLevelBack) {
  ctx()->g_stMeCtrl_Para.force_fb_delay_num = 3;
  me_frame(0x87);
  for (int i = 0; i < 3; ++i) me_frame(0);
  for (int i = 0; i < 3; ++i) {
    mc();
    EXPECT_EQ(grid(7, 11), 0) << "MC frame " << i + 1;
  }
  mc();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 7);
  EXPECT_EQ(grid(7, 11), 7);
}

TEST_F(FallbackFlow, VsyncPathAppliesTheForcedLevelOneRecordLater) {
  me_frame(0x86);
  me_frame(0);
  vsync();
  EXPECT_EQ(grid(3, 3), 0);
  vsync();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 6);
  EXPECT_EQ(grid(3, 3), 6);
}

TEST_F(FallbackFlow, DejudderOffForcesLevelZeroAndKeepsTheGlobalLevel) {
  ASSERT_GT(store("dis_judder_en 1"), 0);
  me_frame(0x85);
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 5);
  EXPECT_EQ(ctx()->fb_state.force_fb_flag, 1);
  EXPECT_EQ(ctx()->fb_state.force_fb_level, 0);
  ASSERT_GT(store("dis_judder_en 0"), 0);
  me_frame(0);
  mc();
  mc();  // the forced record reaches the grid: level 0 everywhere
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 0);
  EXPECT_EQ(grid(0, 5), 0);
}

TEST_F(FallbackFlow, ForcedLevelAboveTheMaximumIsLimited) {
  me_frame(0x8F);  // value and 0xF = 15, past the 0..10 scale
  EXPECT_EQ(ctx()->fb_state.force_fb_level, 10);
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 10);
  me_frame(0);
  mc();
  mc();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 10);
  EXPECT_EQ(grid(7, 11), 10);
}

}  // namespace
}  // namespace velmoc_test
