// Luma flicker at the analysis site (alternating luma on detailed pictures, and two history
// patterns of SD sources) and the still-picture rules at the output site that set the same
// flag for the deinterlacer's blend.
#include "motion_fixture.h"

namespace weavix_test {
namespace {

class Flicker : public Motion {
 protected:
  void SetUp() override {
    Motion::SetUp();
    // The output-site rules set the same flag; here only the analysis site's decision counts.
    ASSERT_GT(store(1, "fw_di_static_patch_en 0"), 0);
  }
  static scene pic(uint16_t nr_w, uint16_t nr_h, uint16_t me_w, uint16_t me_h, int64_t dh, int64_t dv) {
    scene s;
    s.nr_w = nr_w;
    s.nr_h = nr_h;
    s.me_w = me_w;
    s.me_h = me_h;
    s.detail_h = dh;
    s.detail_v = dv;
    return s;
  }
  // Frames of alternating luma a, b, a, ...; the flag after each.
  std::string alternate(scene s, int64_t a, int64_t b, int n) {
    std::string flags;
    for (int i = 0; i < n; ++i) {
      s.apl = i % 2 == 0 ? a : b;
      frame(s);
      flags += static_cast<char>('0' + flicker());
    }
    return flags;
  }
};

struct alt_case {
  const char* name;
  uint16_t nr_w, nr_h, me_w, me_h;
  int64_t dh, dv, a, b;
  const char* flags;  // after frames 1 to 10
};

class Alternating : public Flicker, public ::testing::WithParamInterface<alt_case> {};

TEST_P(Alternating, FlagAfterMoreThanFiveFrames) {
  const alt_case& c = GetParam();
  EXPECT_EQ(alternate(pic(c.nr_w, c.nr_h, c.me_w, c.me_h, c.dh, c.dv), c.a, c.b, 10), c.flags);
}

// The luma swing |a - b| x 128 / max must exceed 15 at SD and 50 above SD, on a picture of
// detail at most 3299 with the smaller above 250, with the direction changing. The first frame
// counts (from luma 0), the second rises again and breaks the run, so frames 3 to 8 are the
// six that set the flag.
INSTANTIATE_TEST_SUITE_P(
    Motion, Alternating,
    ::testing::Values(alt_case{"sd_swing_29", 720, 240, 720, 240, 1000, 1000, 1000, 1300, "0000000111"},
                      alt_case{"sd_swing_13", 720, 240, 720, 240, 1000, 1000, 1000, 1120, "0000000000"},
                      alt_case{"sd_swing_16", 720, 240, 720, 240, 1000, 1000, 1000, 1143, "0000000111"},
                      alt_case{"sd_detail_3300", 720, 240, 720, 240, 3300, 1000, 1000, 1300, "0000000000"},
                      alt_case{"sd_detail_3299", 720, 240, 720, 240, 3299, 1000, 1000, 1300, "0000000111"},
                      alt_case{"sd_detail_min_250", 720, 240, 720, 240, 1000, 250, 1000, 1300, "0000000000"},
                      alt_case{"hd_swing_42", 1920, 540, 960, 540, 1000, 1000, 1000, 1500, "0000000000"},
                      alt_case{"hd_swing_67", 1920, 540, 960, 540, 1000, 1000, 1000, 2100, "0000000111"},
                      alt_case{"sd576_swing_42", 720, 288, 720, 288, 1000, 1000, 1000, 1500, "0000000111"}),
    [](const ::testing::TestParamInfo<alt_case>& i) { return std::string(i.param.name); });

TEST_F(Flicker, SteadyLumaClearsTheFlag) {
  scene s = pic(720, 240, 720, 240, 1000, 1000);
  EXPECT_EQ(alternate(s, 1000, 1300, 9), "000000011");
  s.apl = 1000;  // the ninth frame was 1000 already
  frame(s);
  EXPECT_EQ(flicker(), 0);
  EXPECT_EQ(counters().flicker_cnt, 0);
}

TEST_F(Flicker, CheckNeedsItsEnableAndTheFlagStartsClear) {
  ASSERT_GT(store(1, "fw_di_mot_apl_ctrl_en 0"), 0);
  EXPECT_EQ(alternate(pic(720, 240, 720, 240, 1000, 1000), 1000, 1300, 10), "0000000000");
  EXPECT_EQ(counters().luma_value_pre, 0u);
}

// A swing of 11 on a 480-line source rising and falling every frame. Frame 1 counts (from luma
// 0); frames 2 and 3 give histories 11 and 110 without the pattern; frames 4 to 8 rotate to
// ...1010; frame 9 gives 0110101010, a pattern of the other kind, and breaks the run; from frame
// 10 on every history rotates to ...1010 again, so frame 15 is the sixth in a row.
TEST_F(Flicker, AlternatingHistoryOf480Lines) {
  EXPECT_EQ(alternate(pic(720, 240, 720, 240, 1500, 1000), 1000, 1100, 16), "0000000000000011");
  EXPECT_EQ(counters().luma_value_hist, 0x155u);
  EXPECT_EQ(counters().flicker_cnt, 7);
}

TEST_F(Flicker, AlternatingHistoryAbove480LinesIsNotFlicker) {
  EXPECT_EQ(alternate(pic(1280, 720, 1280, 720, 1500, 1000), 1000, 1100, 16).find('1'), std::string::npos);
}

// The 576-line pattern 1010101001 (rise, fall, ..., fall, fall, rise) on a bright picture: the
// tenth frame counts; frame nine (0101010100) rotates to ...1010 and does not.
class Pattern576 : public Flicker, public ::testing::WithParamInterface<bool> {};

TEST_P(Pattern576, TenthFrameCounts) {
  const bool tall = GetParam();
  const int64_t luma[10] = {30000, 29000, 30000, 29000, 30000, 29000, 30000, 29000, 28000, 30000};
  scene s = pic(720, tall ? 288 : 240, 720, tall ? 288 : 240, 3000, 200);  // ratio 150, min 200
  s.diff01 = 100;
  for (int i = 0; i < 9; ++i) {
    s.apl = luma[i];
    frame(s);
  }
  EXPECT_EQ(counters().flicker_cnt, 0);
  s.apl = luma[9];
  frame(s);
  EXPECT_EQ(counters().luma_value_hist, 0x2a9u);
  EXPECT_EQ(counters().flicker_cnt, tall ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Motion, Pattern576, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "nr_720x288" : "nr_720x240"; });

// ---- still-picture rules at the output site --------------------------------------------------

class Still : public Motion {
 protected:
  // Three frames of a settled picture, then the frame under test; the flag after it.
  uint8_t settle_then(scene settled, const scene& test) {
    frames(settled, 3);
    frame(test);
    return flicker();
  }
};

struct still_case {
  const char* name;
  scene settled, test;
  bool film;
  uint8_t flag;
};

class StillRule : public Still, public ::testing::WithParamInterface<still_case> {};

TEST_P(StillRule, Flag) {
  const still_case& c = GetParam();
  param().film.film_mode = c.film ? 1 : 0;
  EXPECT_EQ(settle_then(c.settled, c.test), c.flag);
}

scene lum(int64_t luma, int64_t d = 0, uint16_t h = 240) {
  scene s;
  s.nr_h = h;
  s.me_h = h;
  s.luma_raw = luma;
  s.dif02_raw = d;
  return s;
}
scene with_g(scene s, int64_t g) {
  s.grad_raw = g;
  return s;
}
scene with_l4(scene s, int64_t l4) {
  s.luma4_raw = l4;
  return s;
}
scene with_win(scene s, int64_t w) {
  s.win_dif02_raw = w;
  return s;
}

// Luma 5000000 gives the ratio 999 of a settled picture; 5100000 gives 1019, 7000000 1399.
INSTANTIATE_TEST_SUITE_P(
    Motion, StillRule,
    ::testing::Values(
        still_case{"settled", lum(5000000), lum(5000000), false, 0},
        // 1: a still picture whose luma moves by 1 to 200000.
        still_case{"luma_step", lum(5000000), lum(5100000), false, 1},
        still_case{"luma_step_576_with_difference", lum(5000000, 20, 288), lum(5100000, 20, 288), false, 0},
        still_case{"luma_step_576_still", lum(5000000, 5, 288), lum(5100000, 5, 288), false, 1},
        still_case{"luma_step_300000", lum(5000000), lum(5300000), false, 0},
        still_case{"luma_step_moving", lum(5000000, 300), lum(5100000, 300), false, 0},
        still_case{"luma_step_film", lum(5000000), lum(5100000), true, 0},
        still_case{"luma_step_region_4_moves_20000", with_l4(lum(5000000), 1000000), with_l4(lum(5100000), 1020000),
                   false, 1},
        still_case{"luma_step_region_4_moves_20001", with_l4(lum(5000000), 1000000), with_l4(lum(5100000), 1020001),
                   false, 0},
        // 2: gradient 30001 to 33999 on a still picture of settled luma.
        still_case{"gradient_32000", with_g(lum(5000000), 32000), with_g(lum(5000000), 32000), false, 1},
        still_case{"gradient_30001", with_g(lum(5000000), 30001), with_g(lum(5000000), 30001), false, 1},
        still_case{"gradient_34000", with_g(lum(5000000), 34000), with_g(lum(5000000), 34000), false, 0},
        still_case{"gradient_film", with_g(lum(5000000), 32000), with_g(lum(5000000), 32000), true, 0},
        // 3: a luma ratio jump of more than 100.
        still_case{"luma_jump", lum(5000000), lum(7000000), false, 1},
        still_case{"luma_jump_moving", lum(5000000), lum(7000000, 300), false, 0},
        // 4: one exact picture.
        still_case{"exact_picture", with_g(lum(8622142), 991), with_g(lum(8622142), 991), false, 1},
        still_case{"exact_picture_gradient_992", with_g(lum(8622142), 992), with_g(lum(8622142), 992), false, 0},
        // 5: a bright still picture whose gradient flips, in film too.
        still_case{"bright_flip", with_g(lum(60000000), 999), with_g(lum(60262400), -1000), true, 1},
        still_case{"bright_flip_ratio_1001", with_g(lum(60000000), 999), with_g(lum(60100000), -1000), true, 0},
        still_case{"bright_flip_window_difference", with_g(lum(60000000), 999),
                   with_win(with_g(lum(60262400), -1000), 16), true, 0},
        still_case{"bright_flip_gradient_600", with_g(lum(60000000), 999), with_g(lum(60262400), -600), true, 0},
        // Near-full luma sums: 15546876 x 1000 / (15625000 + 1) = 995, a product past 32 bits.
        still_case{"bright_flip_full_sum", with_g(lum(4000000000), 999), with_g(lum(3980000256), -1000), true, 1}),
    [](const ::testing::TestParamInfo<still_case>& i) { return std::string(i.param.name); });

TEST_F(Still, RulesNeedTheirEnable) {
  ASSERT_GT(store(1, "fw_di_static_patch_en 0"), 0);
  EXPECT_EQ(settle_then(lum(5000000), lum(7000000)), 0);
  EXPECT_EQ(counters().glb_luma_pre, 0u);
}

TEST_F(Still, PreviousFrameIsKept) {
  scene s = with_win(with_g(lum(5000000, 77), -3), 0);
  s.luma4_raw = 1234;
  s.win_dif02_raw = 55;
  frame(s);
  EXPECT_EQ(counters().diff02_pre, 77u);
  EXPECT_EQ(counters().glb_luma_pre, 5000000u);
  EXPECT_EQ(counters().region4_luma_pre, 1234u);
  EXPECT_EQ(counters().diff02_maxsub_pre, 55u);
  EXPECT_EQ(counters().grad_pre, -3);
  EXPECT_EQ(counters().luma5_ratio_pre, 19531000);  // 19531 x 1000 / (0 + 1)
  EXPECT_EQ(counters().luma4_ratio_pre, 4000);      // 4 x 1000 / 1
}

}  // namespace
}  // namespace weavix_test
