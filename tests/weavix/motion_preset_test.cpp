// Motion detector set-up at the analysis site: film windows, the global-motion setting, the
// motion mode chosen by detail class with its scene patches and presets, the threshold tables
// of SD, HD and SD broadcast input, the forced preset, and the register writes of all of them.
#include <array>

#include "motion_fixture.h"

namespace weavix_test {
namespace {

// Comparing the fields as text makes a mismatch print all 30 values side by side.
std::string image_of(const di_frame_state& s) { return image_text(s.mot_img); }

TEST_F(Motion, FilmWindowsAt1080Rows) {
  scene s;
  s.nr_w = 1920;
  s.nr_h = 1080;
  s.me_w = 1920;
  s.me_h = 1080;
  frame(s);
  // a = (1080 - 4) / 5 = 215.
  const int32_t y[4][2] = {{2, 217}, {217, 432}, {432, 647}, {647, 862}};
  // The registers run downwards: window 0 has its rows in 0xaa27 and window 3 in 0xaa24, with the
  // columns four registers lower. The start sits in bits 12 to 23 and the end in bits 0 to 11.
  // Each window begins on the row where the one before it ends, and the last column is the ME
  // width less one.
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(param().film.film_wnd_y[k][0], y[k][0]) << k;
    EXPECT_EQ(param().film.film_wnd_y[k][1], y[k][1]) << k;
    EXPECT_EQ(field(0xaa27 - k, 12, 12), static_cast<uint32_t>(y[k][0])) << k;
    EXPECT_EQ(field(0xaa27 - k, 0, 12), static_cast<uint32_t>(y[k][1])) << k;
    EXPECT_EQ(field(0xaa23 - k, 12, 12), 0u) << k;
    EXPECT_EQ(field(0xaa23 - k, 0, 12), 1919u) << k;
  }
}

// Only me_h is raised while nr_h stays at 240, so the row ends in the trace also show that the
// windows follow the ME height.
TEST_F(Motion, FilmWindowTraceShowsTheFourRowEnds) {
  debug_level_var() = 101;
  scene s;
  s.me_h = 1080;
  frame(s);
  EXPECT_TRUE(kernel_host::log_contains("PQ_debug: fd_y:[0]= 217,[1]= 432,[2]= 647,[3]= 862"));
}

// Both limits are the height less 5. With 9 rows, a = (9 - 4) / 5 = 1, so window 2 would end at 5
// and window 3 at 6, and both are pulled back to 4. The limited ends are kept in film_wnd_y, the
// unlimited ones in fd_wnd, so the two can differ for very low pictures.
TEST_F(Motion, FilmWindowEndsStayAboveTheBottomRows) {
  scene s;
  s.me_h = 24;  // a = 4: the last window would end at row 18, the limit is 19
  frame(s);
  EXPECT_EQ(param().film.film_wnd_y[3][1], 18);
  s.me_h = 9;  // a = 1: windows end at 3, 4, 5, 6; the limit is 4
  frame(s);
  EXPECT_EQ(param().film.film_wnd_y[0][1], 3);
  EXPECT_EQ(param().film.film_wnd_y[2][1], 4);
  EXPECT_EQ(param().film.film_wnd_y[3][1], 4);
  EXPECT_EQ(slot().fd_wnd[3][1], 6);  // the register window is not limited
}

TEST_F(Motion, WindowWriteCanBeSwitchedOff) {
  ASSERT_GT(store(1, "fw_di_fd_wind_set_en 0"), 0);
  cvx_host::di_reg_logs_clear();
  frame(scene{});
  for (uint32_t r = 0xaa20; r <= 0xaa27; ++r) EXPECT_TRUE(writes_to(r).empty()) << std::hex << r;
}

// Register placement of the 30 fields, from the register map, in the order they are written.
struct place {
  uint32_t reg, start, count;
};
// Indexed by field number, the same index as in preset_image::img. The sequence of the writes is
// held in write_order below.
const place field_place[30] = {
    {0xaa01, 16, 8}, {0xaa01, 8, 8},  {0xaa01, 0, 8},  {0xaa02, 24, 8}, {0xaa02, 16, 8}, {0xaa02, 8, 8},
    {0xaa02, 4, 4},  {0xaa02, 0, 4},  {0xaa00, 0, 2},  {0xaa03, 24, 8}, {0xaa03, 16, 8}, {0xaa03, 8, 8},
    {0xaa03, 0, 8},  {0xaa04, 16, 8}, {0xaa04, 8, 8},  {0xaa04, 0, 8},  {0xaa05, 4, 4},  {0xaa05, 0, 4},
    {0xaa05, 12, 4}, {0xaa05, 8, 4},  {0xaa06, 28, 4}, {0xaa06, 16, 5}, {0xaa06, 24, 4}, {0xaa06, 1, 1},
    {0xaa06, 0, 1},  {0xaa06, 8, 5},  {0xaa07, 16, 8}, {0xaa07, 24, 2}, {0xaa07, 8, 8},  {0xaa07, 0, 8},
};
// Within a register the fields go out from the top bits down, which is why the numbers jump: 18
// and 19 (bits 12 and 8 of 0xaa05) come before 16 and 17 (bits 4 and 0), and 27 before 26 in
// 0xaa07.
const int write_order[30] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 16, 17,
                             20, 22, 21, 25, 23, 24, 27, 26, 28, 29};

TEST_F(Motion, MotionRegistersAreWrittenFieldByFieldInTheirOrder) {
  // Forcing a preset fixes all 30 values, so the test depends only on placement and order and not
  // on what the scene is classed as.
  ASSERT_GT(store(1, "fw_di_mot_force_mode 4"), 0);
  cvx_host::di_reg_logs_clear();
  frame(scene{});
  std::vector<cvx_host::di_reg_write> w;
  for (const auto& x : writes())
    if (x.reg >= 0xaa00 && x.reg <= 0xaa07) w.push_back(x);
  // Three leading writes, the 30 fields, then the mode once more. This has to be an assertion that
  // stops the test, because the code below indexes up to w[33].
  ASSERT_EQ(w.size(), 3u + 30u + 1u);
  // Mode, global-motion control and register first.
  EXPECT_TRUE(w[0].bits);
  EXPECT_EQ(w[0].reg, 0xaa01u);
  EXPECT_EQ(w[0].start, 24u);
  EXPECT_EQ(w[0].count, 4u);
  EXPECT_EQ(w[0].value, 4u);
  EXPECT_EQ(w[1].reg, 0xaa05u);
  EXPECT_EQ(w[1].start, 0u);
  EXPECT_EQ(w[1].count, 16u);
  // 0xaa06 is written as a whole register here. Fields 20 to 25 lie in the same register and are
  // written later, so the order matters: the other way round this write would wipe them out.
  EXPECT_FALSE(w[2].bits);
  EXPECT_EQ(w[2].reg, 0xaa06u);
  const preset_image& p4 = preset(4);
  for (int i = 0; i < 30; ++i) {
    const int e = write_order[i];
    const auto& x = w[3 + static_cast<size_t>(i)];
    EXPECT_TRUE(x.bits) << i;
    EXPECT_EQ(x.reg, field_place[e].reg) << "field " << e;
    EXPECT_EQ(x.start, field_place[e].start) << "field " << e;
    EXPECT_EQ(x.count, field_place[e].count) << "field " << e;
    EXPECT_EQ(x.value, p4.img[e]) << "field " << e;
  }
  EXPECT_EQ(w[33].reg, 0xaa01u);
  EXPECT_EQ(w[33].start, 24u);
  EXPECT_EQ(w[33].value, 4u);
}

// Both switches are turned off before the range is expected to stay quiet; the test does not show
// which of them holds back which register.
TEST_F(Motion, FieldWritesNeedTheirEnable) {
  ASSERT_GT(store(1, "fw_di_mot_register_set_en 0"), 0);
  ASSERT_GT(store(1, "fw_di_mot_detail_ctrl_en 0"), 0);
  cvx_host::di_reg_logs_clear();
  frame(scene{});
  for (uint32_t r = 0xaa00; r <= 0xaa07; ++r) EXPECT_TRUE(writes_to(r).empty()) << std::hex << r;
}

// ---- global motion ----------------------------------------------------------------------

struct glb_step {
  // The steps run one after another on the same fixture, so each begins with the counts the
  // previous one left.
  int64_t glb_mot;
  int frames;
  uint32_t ctrl, reg;  // after the last frame
  uint8_t move, still;
};
// Each pair belongs together: the 16-bit value goes to the low half of 0xaa05, the 32-bit value to
// 0xaa06.
constexpr uint32_t normal_ctrl = 0x6622, normal_reg = 0x33060402;
constexpr uint32_t moving_ctrl = 0x6464, moving_reg = 0x22030200;
constexpr uint32_t still_ctrl = 0x1111, still_reg = 0x67090802;

TEST_F(Motion, GlobalMotionCountsMovingAndStillFrames) {
  // Moving above 380 and still below 220, each after more than five frames.
  const glb_step steps[] = {
      {400, 5, normal_ctrl, normal_reg, 5, 0}, {400, 1, moving_ctrl, moving_reg, 6, 0},
      {300, 1, normal_ctrl, normal_reg, 0, 0}, {100, 5, normal_ctrl, normal_reg, 0, 5},
      {100, 1, still_ctrl, still_reg, 0, 6},   {381, 6, moving_ctrl, moving_reg, 6, 0},
      {380, 1, normal_ctrl, normal_reg, 0, 0}, {219, 6, still_ctrl, still_reg, 0, 6},
      {220, 1, normal_ctrl, normal_reg, 0, 0},
  };
  // The five frames at 400 only count up, and the sixth brings the moving setting. One frame at
  // 300, between the limits, clears both counts and returns to normal at once. Going from still
  // straight to 381 clears the still count in the same way.
  for (const glb_step& st : steps) {
    scene s;
    // The raw difference is given directly because the limits are tested to one unit. At 720 x 240
    // a raw value of 257040 scales to 380 and 257760 to 381, just one picture width apart.
    s.dif02_raw = raw_glb_mot(st.glb_mot, 720, 240);
    frames(s, st.frames);
    const std::string at = "glb_mot " + std::to_string(st.glb_mot);
    EXPECT_EQ(slot().glb_mot_ctrl, st.ctrl) << at;
    // The whole 16 bits go out first; the motion fields written after it edit them again.
    uint32_t ctrl_written = 0, reg_written = 0;
    // The write log is not cleared between steps, so the loops run to the end and keep the last
    // match, which is the one from the latest frame. The bit count of 16 separates this write from
    // field 17, which also starts at bit 0.
    for (const auto& w : writes_to(0xaa05))
      if (w.bits && w.start == 0 && w.count == 16) ctrl_written = w.value;
    for (const auto& w : writes_to(0xaa06))
      if (!w.bits) reg_written = w.value;
    EXPECT_EQ(ctrl_written, st.ctrl) << at;
    EXPECT_EQ(slot().glb_mot_reg, st.reg) << at;
    EXPECT_EQ(reg_written, st.reg) << at;
    EXPECT_EQ(counters().glb_cnt[0], st.move) << at;
    EXPECT_EQ(counters().glb_cnt[1], st.still) << at;
  }
}

// If the count fell back to 0 after 255, the setting would drop to normal for the next five frames
// although the picture is still moving.
TEST_F(Motion, GlobalMotionCountersSaturate) {
  scene s;
  s.dif02_raw = raw_glb_mot(1000, 720, 240);
  frames(s, 300);
  EXPECT_EQ(counters().glb_cnt[0], 255);
  EXPECT_EQ(slot().glb_mot_ctrl, moving_ctrl);
}

// ---- detail class -----------------------------------------------------------------------

struct class_case {
  const char* name;
  scene s;
  int frames;
  uint8_t mode;
};

// The difference is given per pixel and also sets the global motion, but the two scalings round
// differently. A diff02 of 200 at 720 x 240 becomes the raw value 135000, which reads back as 200
// per pixel and as 199 for the global motion. Keep this in mind when choosing values next to a
// limit.
scene sized(uint16_t nr_w, uint16_t nr_h, uint16_t me_w, uint16_t me_h, int64_t dh, int64_t dv, int64_t diff02,
            int64_t apl = 25000) {
  scene s;
  s.nr_w = nr_w;
  s.nr_h = nr_h;
  s.me_w = me_w;
  s.me_h = me_h;
  s.detail_h = dh;
  s.detail_v = dv;
  s.diff02 = diff02;
  s.apl = apl;
  return s;
}
scene sd(int64_t dh, int64_t dv, int64_t diff02, int64_t apl = 25000) { return sized(720, 240, 720, 240, dh, dv, diff02, apl); }
scene hd(int64_t dh, int64_t dv, int64_t diff02, int64_t apl = 25000) { return sized(1920, 540, 960, 540, dh, dv, diff02, apl); }
// Takes the scene by value and returns the changed copy, so it can be wrapped around the other
// builders.
scene dtv(scene s) {
  s.v_sig_fmt = 3;
  return s;
}

class DetailClass : public Motion, public ::testing::WithParamInterface<class_case> {};

// Mode 4 is where the refresh starts, so a case that expects 4 shows that no class has taken hold,
// either because the values are outside its limits or because five frames are not enough. The mode
// is checked in the image and in bits 24 to 27 of 0xaa01.
TEST_P(DetailClass, ModeAfterFrames) {
  const class_case& c = GetParam();
  frames(c.s, c.frames);
  EXPECT_EQ(slot().mot_mode, c.mode);
  EXPECT_EQ(field(0xaa01, 24, 4), c.mode);
  EXPECT_EQ(image_of(slot()), image_text(refresh_image()));  // the mode alone, no preset
}

// SD: high frequency above 5000 with motion above 100; basic detail above 2000 with a
// difference from 20 to 159; small detail below 800 with a difference from 21 to 49.
// 1920 wide: 3333 and 200, small detail below 1300 from 11 to 99; other HD widths: 2500.
INSTANTIATE_TEST_SUITE_P(
    Motion, DetailClass,
    ::testing::Values(class_case{"sd_fine_detail_moving_5_frames", sd(6000, 3000, 200), 5, 4},
                      class_case{"sd_fine_detail_moving_6_frames", sd(6000, 3000, 200), 6, 1},
                      class_case{"sd_fine_detail_slow", sd(6000, 3000, 100), 6, 4},
                      class_case{"sd_detail_basic_motion_5_frames", sd(3000, 3000, 100), 5, 4},
                      class_case{"sd_detail_basic_motion_6_frames", sd(3000, 3000, 100), 6, 2},
                      class_case{"sd_detail_static", sd(3000, 3000, 19), 6, 4},
                      class_case{"sd_detail_fast", sd(3000, 3000, 160), 6, 4},
                      class_case{"sd_small_detail_slow_motion", sd(700, 700, 30), 6, 1},
                      class_case{"sd_small_detail_motion_at_limit", sd(700, 700, 50), 6, 4},
                      class_case{"sd_small_detail_still", sd(700, 700, 20), 6, 4},
                      class_case{"hd1920_fine_detail_moving", hd(4000, 4000, 250), 6, 1},
                      class_case{"hd1920_fine_detail_slow", hd(4000, 4000, 200), 6, 4},
                      class_case{"hd1920_detail_basic_motion", hd(3000, 3000, 150), 6, 2},
                      class_case{"hd1280_same_detail_is_fine", sized(1280, 360, 640, 360, 3000, 3000, 250), 6, 1},
                      class_case{"hd1920_small_detail_slow_motion", hd(1000, 1000, 50), 6, 1},
                      class_case{"hd1920_small_detail_still", hd(1000, 1000, 10), 6, 4},
                      class_case{"sd_broadcast_holds_mode_4", dtv(sd(700, 700, 30)), 6, 4}),
    [](const ::testing::TestParamInfo<class_case>& i) { return std::string(i.param.name); });

// With the switch on, these six frames would give mode 1. The zero count shows that the classes
// are not even counted, so switching back on starts from nothing.
TEST_F(Motion, DetailClassNeedsItsEnable) {
  ASSERT_GT(store(1, "fw_di_mot_detail_ctrl_en 0"), 0);
  frames(sd(700, 700, 30), 6);
  EXPECT_EQ(slot().mot_mode, 4);  // the refresh value
  EXPECT_EQ(counters().small_detail_glb_cnt, 0);
}

// The three scenes each meet one class. A change of class has to clear the old count at once,
// otherwise frames that do not follow one another could add up to the more than five that are
// needed.
TEST_F(Motion, ACountResetsTheOtherClasses) {
  frames(sd(700, 700, 30), 6);
  EXPECT_EQ(counters().small_detail_glb_cnt, 6);
  frame(sd(3000, 3000, 100));
  EXPECT_EQ(counters().small_detail_glb_cnt, 0);
  EXPECT_EQ(counters().basic_detail_cnt, 1);
  frame(sd(6000, 3000, 200));
  EXPECT_EQ(counters().basic_detail_cnt, 0);
  EXPECT_EQ(counters().hfrq_cnt_dtl, 1);
}

// ---- scene patches --------------------------------------------------------------------------

enum class expect_img { refresh, p1, p5, rule_g };

// The image and the mode are expected separately because some rules change only one of them: rule
// H sets mode 2 and leaves the refresh fields alone.
struct patch_case {
  const char* name;
  scene s;
  int frames;
  expect_img img;
  uint8_t mode;
};

std::string expected_image(expect_img e) {
  switch (e) {
    case expect_img::p1: return image_text(preset(1).img);
    case expect_img::p5: return image_text(preset(5).img);
    // Rule G replaces twelve fields of the refresh image and leaves 18 as they are. The new values
    // equal those of preset 2, but the result is not preset 2: field 9, for example, stays 13
    // where the preset has 4.
    case expect_img::rule_g: {
      uint16_t g[30];
      std::copy(refresh_image(), refresh_image() + 30, g);
      const uint16_t head[8] = {12, 30, 1, 1, 3, 32, 4, 3};
      std::copy(head, head + 8, g);
      g[13] = 10;
      g[14] = 10;
      g[15] = 1;
      g[23] = 0;
      return image_text(g);
    }
    case expect_img::refresh: break;
  }
  return image_text(refresh_image());
}

// The sign decides which statistics word is filled. A gradient of -10 at 960 x 540 puts 20280 into
// the negative sum and 0 into the positive one.
scene with_grad(scene s, int64_t grad) {
  s.grad = grad;
  return s;
}
// For limits set on the raw sum itself: the value goes into the statistics word unscaled and
// replaces diff02.
scene raw_dif02(scene s, int64_t raw) {
  s.dif02_raw = raw;
  return s;
}
// Differs from sd() only in its 288 rows, so pairs of cases with equal values show which rules
// depend on the height.
scene sd288(int64_t dh, int64_t dv, int64_t diff02, int64_t apl) { return sized(720, 288, 720, 288, dh, dv, diff02, apl); }

class ScenePatch : public Motion, public ::testing::WithParamInterface<patch_case> {};

// Most patches act on the first frame. The two cases with six frames need the class count as well:
// detail 2550 with a difference of 100 would be mode 2 by then. The ratio is ten times the
// horizontal over the vertical detail, so 2550 / 1500 gives 17 and holds mode 4, while 2550 / 1700
// gives 15 and lets mode 2 through.
TEST_P(ScenePatch, ImageAndMode) {
  const patch_case& c = GetParam();
  frames(c.s, c.frames);
  EXPECT_EQ(image_of(slot()), expected_image(c.img));
  EXPECT_EQ(slot().mot_mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Motion, ScenePatch,
    ::testing::Values(
        // 1080i: detail 300 to 500 with gradient -14 to -5, APL 38000 to 39000.
        patch_case{"hd_texture_scene", with_grad(hd(400, 400, 10, 38500), -10), 1, expect_img::p1, 1},
        patch_case{"hd_texture_scene_brighter", with_grad(hd(400, 400, 10, 39500), -10), 1, expect_img::refresh, 4},
        patch_case{"hd_texture_scene_gradient", with_grad(hd(400, 400, 10, 38500), -4), 1, expect_img::refresh, 4},
        patch_case{"hd_texture_scene_difference_204", with_grad(hd(400, 400, 204, 38500), -10), 1, expect_img::p1, 1},
        // A full-height ME picture: the APL sum 311850000 times 16 passes 32 bits.
        patch_case{"hd_texture_scene_full_me", with_grad(sized(1920, 540, 1920, 1080, 400, 400, 10, 38500), -10), 1,
                   expect_img::p1, 1},
        // SD rule G: dark, moving, ratio 12 to 14.
        patch_case{"sd_dark_moving_detail", sd(1300, 1000, 800, 10000), 1, expect_img::rule_g, 2},
        patch_case{"sd_dark_moving_detail_ratio_15", sd(1500, 1000, 800, 10000), 1, expect_img::refresh, 4},
        patch_case{"sd_bright_fast_detail", sd(2800, 2000, 2000, 20000), 1, expect_img::rule_g, 2},
        patch_case{"sd_mid_grey_soft_detail", sd(1000, 500, 100, 18000), 1, expect_img::rule_g, 2},
        // SD rule H: 720 x 240 only.
        patch_case{"sd480_rule_h", with_grad(sd(2900, 3800, 200, 28600), 50), 1, expect_img::refresh, 2},
        patch_case{"sd480_rule_h_gradient", with_grad(sd(2900, 3800, 200, 28600), 36), 1, expect_img::refresh, 4},
        patch_case{"sd576_no_rule_h", with_grad(sd288(2900, 3800, 200, 28600), 50), 1, expect_img::refresh, 4},
        // 720 x 288: rule I outside APL 28000 to 32000, else mode 4 for ratios 16 to 18.
        patch_case{"sd576_rule_i", with_grad(sd288(500, 700, 50, 10000), -5), 1, expect_img::p5, 4},
        patch_case{"sd576_rule_i_gradient_0", with_grad(sd288(500, 700, 50, 10000), 0), 1, expect_img::refresh, 4},
        patch_case{"sd480_no_rule_i", with_grad(sd(500, 700, 50, 10000), -5), 1, expect_img::refresh, 4},
        patch_case{"sd576_rule_i_apl", with_grad(sd288(500, 700, 50, 18000), -5), 1, expect_img::refresh, 4},
        patch_case{"sd576_ratio_17", sd288(2550, 1500, 100, 30000), 6, expect_img::refresh, 4},
        patch_case{"sd576_ratio_15", sd288(2550, 1700, 100, 30000), 6, expect_img::refresh, 2},
        // A frame difference of 10000000 or more loads P5 at SD only.
        patch_case{"sd_huge_difference", raw_dif02(sd(0, 0, 0, 0), 10000000), 1, expect_img::p5, 4},
        patch_case{"sd_large_difference", raw_dif02(sd(0, 0, 0, 0), 9999999), 1, expect_img::refresh, 4},
        patch_case{"hd_huge_difference", raw_dif02(hd(0, 0, 0, 0), 20000000), 1, expect_img::refresh, 4}),
    [](const ::testing::TestParamInfo<patch_case>& i) { return std::string(i.param.name); });

// ---- threshold tables -----------------------------------------------------------------------

enum class table { sd, hd, dtv };
// As the cases show, dtv_mode works as two bits for SD broadcast input: 1 selects the broadcast
// tables, 2 holds mode 4, 3 does both and 0 neither. It is text because it is appended to the
// store command.
struct th_case {
  const char* name;
  scene s;
  const char* dtv_mode;
  table t;
  uint8_t mode;  // after six frames of slow small detail (mode 1 unless held)
};

// Detail 700 with a difference of 30 lies inside the small-detail limits of both SD and 1920 wide
// pictures. Six such frames therefore give mode 1, and a 4 means that the mode was held.
scene small_detail(uint16_t nr_w, uint16_t nr_h, uint16_t me_w, uint16_t me_h, uint32_t flags, uint32_t sig) {
  scene s = sized(nr_w, nr_h, me_w, me_h, 700, 700, 30);
  s.format_flags = flags;
  s.v_sig_fmt = sig;
  return s;
}

class Thresholds : public Motion, public ::testing::WithParamInterface<th_case> {};

TEST_P(Thresholds, TablesAndMode) {
  const th_case& c = GetParam();
  ASSERT_GT(store(1, std::string("fw_di_mot_dtv_av_mode ") + c.dtv_mode), 0);
  frames(c.s, 6);
  // The rows of both tables must stay in the order of the table enum, whose value is the index.
  static const std::array<uint8_t, 8> dtl[3] = {{24, 36, 24, 36, 20, 32, 16, 24},
                                                {4, 16, 4, 18, 6, 20, 8, 24},
                                                {48, 64, 40, 60, 36, 48, 32, 48}};
  static const std::array<uint8_t, 16> lvl[3] = {{4, 12, 20, 28, 36, 56, 70, 96, 4, 12, 20, 28, 32, 48, 56, 63},
                                                 {12, 16, 20, 28, 36, 48, 56, 64, 12, 16, 20, 28, 36, 48, 56, 64},
                                                 {16, 24, 28, 36, 48, 56, 64, 76, 16, 24, 28, 36, 48, 56, 64, 76}};
  const auto& d = dtl[static_cast<int>(c.t)];
  const auto& l = lvl[static_cast<int>(c.t)];
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slot().mot_dtl_th[i], d[static_cast<size_t>(i)]) << i;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(slot().mot_lvl_th[i], l[static_cast<size_t>(i)]) << i;
  // Packs four bytes with the lowest first: 24, 36, 24, 36 of the SD table must read 0x24182418 in
  // 0xd41b.
  auto word_of = [](const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  };
  EXPECT_EQ(reg(0xd41b), word_of(&d[0]));
  EXPECT_EQ(reg(0xd41c), word_of(&d[4]));
  // The 16 level thresholds fill 0xd41e to 0xd421. They do not follow directly on 0xd41c; 0xd41d
  // lies between and is not checked here.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(reg(0xd41e + i), word_of(&l[4 * i])) << i;
  EXPECT_EQ(slot().mot_mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Motion, Thresholds,
    ::testing::Values(th_case{"sd_progressive_source", small_detail(720, 240, 720, 240, 0x8080, 0), "2", table::sd, 1},
                      th_case{"hd", small_detail(1920, 540, 960, 540, 0x8080, 3), "3", table::hd, 1},
                      th_case{"sd_broadcast_default", small_detail(720, 240, 720, 240, 0x8080, 3), "2", table::sd, 4},
                      th_case{"sd_broadcast_tables", small_detail(720, 240, 720, 240, 0x0080, 3), "1", table::dtv, 1},
                      th_case{"sd_broadcast_both", small_detail(720, 288, 720, 288, 0x8000, 4), "3", table::dtv, 4},
                      th_case{"sd_broadcast_none", small_detail(720, 240, 720, 240, 0x8080, 4), "0", table::sd, 1},
                      th_case{"sd_broadcast_taller", small_detail(720, 289, 720, 289, 0x8080, 3), "3", table::sd, 1},
                      th_case{"sd_broadcast_progressive", small_detail(720, 240, 720, 240, 0x0800, 3), "3", table::sd, 1},
                      th_case{"sd_signal_5", small_detail(720, 240, 720, 240, 0x8080, 5), "3", table::sd, 1}),
    [](const ::testing::TestParamInfo<th_case>& i) { return std::string(i.param.name); });

TEST_F(Motion, ThresholdWritesNeedTheMotionEnable) {
  ASSERT_GT(store(1, "fw_di_mot_dae_ctrl_en 0"), 0);
  cvx_host::di_reg_logs_clear();
  // An HD scene is used on purpose: the HD table starts with 4, so the 24 found below can only be
  // the refresh value. The control value 0 differs from the normal setting 0x6622 in the same way.
  frame(hd(0, 0, 0));
  EXPECT_TRUE(writes_to(0xd41b).empty());
  EXPECT_TRUE(writes_to(0xd421).empty());
  // Without the motion update the refresh image stays: SD tables, mode 4, normal never set.
  EXPECT_EQ(slot().mot_dtl_th[0], 24);
  EXPECT_EQ(slot().glb_mot_ctrl, 0u);
}

// ---- forced preset --------------------------------------------------------------------------

class Forced : public Motion, public ::testing::WithParamInterface<int> {};

TEST_P(Forced, LoadsPresetOneToFive) {
  const int m = GetParam();
  ASSERT_GT(store(1, "fw_di_mot_force_mode " + std::to_string(m)), 0);
  frame(sd(700, 700, 30));  // one frame: the class says 4
  // Values outside 1 to 5 count as no forced preset, so 0, 6 and 255 leave the refresh image and
  // the mode of the class. Presets 3, 4 and 5 carry mode 4, the same as the class gives here, so
  // for them the image is what proves the load.
  if (m >= 1 && m <= 5) {
    EXPECT_EQ(image_of(slot()), image_text(preset(m).img));
    EXPECT_EQ(slot().mot_mode, preset(m).mode);
  } else {
    EXPECT_EQ(image_of(slot()), image_text(refresh_image()));
    EXPECT_EQ(slot().mot_mode, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Motion, Forced, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 255),
                         [](const ::testing::TestParamInfo<int>& i) { return "mode_" + std::to_string(i.param); });

// After a single frame a forced mode 4 looks the same as the starting mode. Six frames bring the
// class to mode 1, so a 4 here shows that the preset has the last word.
TEST_F(Motion, ForcedPresetThreeGivesModeFour) {
  ASSERT_GT(store(1, "fw_di_mot_force_mode 3"), 0);
  frames(sd(700, 700, 30), 6);  // the class alone would say 1
  EXPECT_EQ(slot().mot_mode, 4);
  EXPECT_EQ(field(0xaa01, 24, 4), 4u);
}

TEST_F(Motion, ForcedPresetWinsOverTheScenePatches) {
  ASSERT_GT(store(1, "fw_di_mot_force_mode 2"), 0);
  // This raw difference loads preset 5 at SD when nothing is forced. The images differ from the
  // first field on, 26 there and 12 in preset 2.
  frame(raw_dif02(sd(0, 0, 0, 0), 10000000));
  EXPECT_EQ(image_of(slot()), image_text(preset(2).img));
}

}  // namespace
}  // namespace weavix_test
