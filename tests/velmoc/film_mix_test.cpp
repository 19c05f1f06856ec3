// Mixed film and video check: video content in a window of a 3:2 film forces video mode,
// large formats look at window 4 only, the caption detectors of the middle and corner
// regions, and the clamp of the reference blend.
#include <string>

#include "film_mix.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

constexpr uint32_t NEW_MOTION = 1000000;

// 3:2: phases 0 and 3 of five carry the new pictures.
bool new_32(uint32_t f) { return f % 5 == 0 || f % 5 == 3; }

class FilmMix : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);
    poke(0x8117, 1u << 16);  // the firmware's decision
    ctx()->g_stfilm_ctrl_para.film_cadence_switch = 0x07FFFFFF;
  }
  // One 3:2 input frame; window win carries video motion on every frame when given.
  void feed(uint32_t f, int win = -1, uint32_t motion = 100000) {
    poke(0x8D1E, new_32(f) ? NEW_MOTION : 0);
    for (int k = 0; k < 6; ++k) poke(0x8D22 + 2 * k, k == win ? motion : 0);
    inp();
  }
  frc_film_state& fs() { return ctx()->film_state; }
};

TEST_F(FilmMix, CleanFilmStaysFilm) {
  for (uint32_t f = 0; f < 60; ++f) feed(f);
  EXPECT_EQ(fs().film_mode, 2);
  EXPECT_EQ(fs().mix.mix_mode, 0);
  EXPECT_EQ(reg(0x8117) & (1u << 17), 0u);
}

TEST_F(FilmMix, VideoInAWindowForcesVideo) {
  for (uint32_t f = 0; f < 60; ++f) feed(f, 0);
  // The cadence itself is still found, but the picture is shown as video.
  EXPECT_EQ(fs().track.n_mode, 2);
  EXPECT_EQ(fs().mix.mix_mode, 1);
  EXPECT_EQ(fs().film_mode, 0);
  EXPECT_EQ(fs().film_phase, 0);
  EXPECT_NE(reg(0x8117) & (1u << 17), 0u);
  EXPECT_EQ(reg(0x8117) >> 24, 0u);  // next phase
  EXPECT_GT(fs().mix.mix_cnt[0], ctx()->g_stfilm_ctrl_para.mix_mode_cnt_th);
}

TEST_F(FilmMix, WeakWindowMotionBelowTheFloorIsNotVideo) {
  for (uint32_t f = 0; f < 60; ++f) feed(f, 0, 5000);  // under mix_mode_glb_th 5500
  EXPECT_EQ(fs().film_mode, 2);
  EXPECT_EQ(fs().mix.mix_mode, 0);
}

struct res_case {
  const char* name;
  uint8_t in_resolution;
  int win;
  uint8_t mix;
};

class MixResolution : public FilmMix, public ::testing::WithParamInterface<res_case> {};

TEST_P(MixResolution, LargeFormatsWatchWindowFourOnly) {
  const res_case& c = GetParam();
  ctx()->glb_state.in_resolution = c.in_resolution;
  for (uint32_t f = 0; f < 60; ++f) feed(f, c.win);
  EXPECT_EQ(fs().mix.mix_mode, c.mix);
  EXPECT_EQ(fs().film_mode, c.mix == 1 ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixResolution,
                         ::testing::Values(res_case{"hd_window0", 2, 0, 1}, res_case{"class4_window0", 4, 0, 0},
                                           res_case{"class6_window2", 6, 2, 0}, res_case{"class4_window4", 4, 4, 1}),
                         case_name());

TEST_F(FilmMix, NoCheckWhileItIsOff) {
  ctx()->g_stfilm_ctrl_para.film_mix_mode_en = 0;
  for (uint32_t f = 0; f < 60; ++f) feed(f, 0);
  EXPECT_EQ(fs().film_mode, 2);
}

// ---- caption detectors ------------------------------------------------------------------------

struct region1_case {
  const char* name;
  uint32_t d1, d2, d5, d6;
  uint8_t c_tep;
};

class Region1 : public FilmMix, public ::testing::WithParamInterface<region1_case> {};

TEST_P(Region1, CaptionFlagFromTheMiddleRegions) {
  const region1_case& c = GetParam();
  uint32_t* d = ctx()->scene_input_ro.region_8d2e;
  d[1] = c.d1;
  d[2] = c.d2;
  d[5] = c.d5;
  d[6] = c.d6;
  symbol<void (*)(frc_alg_data*)>("subtitle_detect_region1")(ctx());
  EXPECT_EQ(fs().mix.c_tep, c.c_tep);
}

// Pairs (1,2), (2,1), (5,6), (6,5); small: below 500 or a hundredth of the neighbour; big:
// above 768 and more than a hundredth of it.
INSTANTIATE_TEST_SUITE_P(Cases, Region1,
                         ::testing::Values(region1_case{"top_row_small", 0, 0, 1000, 1000, 1},
                                           region1_case{"three_small", 0, 0, 0, 1000, 1},
                                           region1_case{"four_small", 0, 0, 0, 0, 0},
                                           region1_case{"diagonal_small", 0, 1000, 1000, 0, 0},
                                           region1_case{"none_small", 1000, 1000, 1000, 1000, 0},
                                           // two small, the others between the limits: no big one
                                           region1_case{"two_small_no_big", 0, 0, 600, 600, 0}),
                         case_name());

TEST_F(FilmMix, CornerCaptionHoldsItsCounters) {
  uint32_t* r = ctx()->scene_input_ro.region_mot;
  for (int k = 0; k < 12; ++k) r[k] = 0;
  r[0] = 10000;  // top-left corner moves, its compare regions stay still
  auto region2 = symbol<void (*)(frc_alg_data*)>("subtitle_detect_region2");
  for (int i = 0; i < 3; ++i) region2(ctx());
  EXPECT_EQ(fs().mix.up_cnt, 5);
  EXPECT_EQ(fs().mix.cnt, 0);
  EXPECT_EQ(fs().mix.dn_cnt, 8);  // its counter passed 2 on the third frame
  EXPECT_EQ(fs().mix.corner_cnt[0], 3);
  r[0] = 0;
  region2(ctx());
  EXPECT_EQ(fs().mix.up_cnt, 4);
  EXPECT_EQ(fs().mix.dn_cnt, 7);
  EXPECT_EQ(fs().mix.corner_cnt[0], 2);
}

TEST_F(FilmMix, BlendRatioAboveSixteenIsClamped) {
  fs().mix.c_tep = 1;
  ctx()->g_stfilm_ctrl_para.mix_c_inv_ratio = 200;
  frc_dbg_en = 202;
  kernel_host::log_clear();
  using fn = int (*)(frc_alg_data*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t);
  // Reference = (W5 x 0 + Wg x 16 + 8) / 16 = Wg.
  symbol<fn>("mix_mode_sub_check")(ctx(), 0, 50000, 1000, 0, 0, 0, 0, 0, 3000);
  frc_dbg_en = 0;
  bool seen = false;
  for (const std::string& l : log()) seen = seen || l.find("c_glb=3000,") != std::string::npos;
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace velmoc_test
