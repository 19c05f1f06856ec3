// Input configuration: alignment, resolution class, size-dependent registers, full-frame
// windows, forward-path fixes and the fields it hands to the other blocks.
#include <algorithm>
#include <cstdio>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Runs the input configuration for a given size and alignment mode, then compares the register
// writes, the context, the host record and the kernel log. Tests poke registers beforehand because
// several are merged with their old contents, and because the shifts held in 0x812D and 0x812B
// decide the ME and region sizes computed later in the same call. This helper builds the log line
// the configuration prints, which carries the aligned sizes less one.
std::string cfg_line(int w, int h) {
  return "frc: velmoc_input_cfg: input_hsize = " + std::to_string(w) + ", input_vsize = " + std::to_string(h);
}

// w and h are the raw picture size. For 1366 columns in mode 2 the aligned width is 1376, so W is
// 1375; cls is the expected in_resolution.
struct size_case {
  const char* name;
  uint16_t w, h;
  int8_t mode;
  int W, H;  // aligned size less one
  uint8_t cls;
};

class InputCfgSizes : public VelmocTest, public ::testing::WithParamInterface<size_case> {};

// One aligned size has to reach several blocks in two forms: the window and position fields hold
// the last column and line, the logo sizes hold the count, so 1919 in one is 1920 in the other.
TEST_P(InputCfgSizes, AlignsAndClassifies) {
  const size_case& c = GetParam();
  configure(c.w, c.h, c.mode);
  EXPECT_EQ(ctx()->glb_state.in_resolution, c.cls);
  // The whole log is compared, so an extra line fails the test just as a missing one does.
  EXPECT_EQ(log(), (std::vector<std::string>{cfg_line(c.W, c.H)}));
  const frc_bbd_ctrl_para& b = ctx()->g_stbbdctrl_para;
  EXPECT_EQ(b.bbd_win_w, c.W);
  EXPECT_EQ(b.bbd_win_h, c.H);
  EXPECT_EQ(b.motion_posi_mem[2], c.W);
  EXPECT_EQ(b.motion_posi_mem[3], c.H);
  EXPECT_EQ(b.last_final_posi[2], c.W);
  EXPECT_EQ(b.last_final_posi[3], c.H);
  EXPECT_EQ(b.last_cand_posi[2], c.W);
  EXPECT_EQ(b.last_cand_posi[3], c.H);
  // Elements 0 and 1 are the near corner and 2 and 3 the far one, so the forced position covers
  // the full picture.
  EXPECT_EQ(b.force_final_posi[0], 0);
  EXPECT_EQ(b.force_final_posi[1], 0);
  EXPECT_EQ(b.force_final_posi[2], c.W);
  EXPECT_EQ(b.force_final_posi[3], c.H);
  EXPECT_EQ(ctx()->logo_state_2.logo_hsize, c.W + 1);
  EXPECT_EQ(ctx()->logo_state_2.logo_vsize, c.H + 1);
  // The ME line count and the input height register follow the aligned size.
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xE302, &v));
  EXPECT_EQ(v, static_cast<uint32_t>(c.H));
  ASSERT_TRUE(last_write(0xE303, &v));
  EXPECT_EQ(v, static_cast<uint32_t>(c.W));
}

// Sizes just past a limit move to the next class: 1280 x 720 is class 5 and 1282 x 722 is class 4,
// 720 x 480 is class 6 and 722 x 482 is class 5. Class 3 covers 1920 x 1080 but also sizes that
// fit no other class, such as 4096 x 2160 and 496 x 296.
INSTANTIATE_TEST_SUITE_P(
    Classes, InputCfgSizes,
    ::testing::Values(size_case{"w1920h1080mode0", 1920, 1080, 0, 1919, 1079, 3}, size_case{"w3840h2160mode0", 3840, 2160, 0, 3839, 2159, 1},
                      size_case{"w1280h720mode0", 1280, 720, 0, 1279, 719, 5}, size_case{"w720h480mode0", 720, 480, 0, 719, 479, 6},
                      size_case{"w1440h1080mode0", 1440, 1080, 0, 1439, 1079, 3}, size_case{"w4096h2160mode0", 4096, 2160, 0, 4095, 2159, 3},
                      size_case{"w3840h1080mode0", 3840, 1080, 0, 3839, 1079, 2}, size_case{"w1440h960mode0", 1440, 960, 0, 1439, 959, 4},
                      size_case{"w1922h1082mode0", 1922, 1082, 0, 1927, 1087, 1},  // first sizes past 1920 x 1080
                      size_case{"w1921h721mode0", 1921, 721, 0, 1927, 727, 2}, size_case{"w1282h722mode0", 1282, 722, 0, 1287, 727, 4},
                      size_case{"w722h482mode0", 722, 482, 0, 727, 487, 5}, size_case{"w500h300mode0", 500, 300, 0, 503, 303, 6},
                      size_case{"w496h296mode0", 496, 296, 0, 495, 295, 3}),
    case_name());

// 770 lines become 776 when aligned to 8 and 784 when aligned to 16, hence 775 and 783. In the
// last row 1080 lines grow to 1088, yet the picture stays in class 3 because its width is still
// 1920.
INSTANTIATE_TEST_SUITE_P(
    Alignment, InputCfgSizes,
    ::testing::Values(size_case{"w1366h768mode0", 1366, 768, 0, 1367, 767, 4},   // mode 0: both to 8
                      size_case{"w1366h766mode2", 1366, 766, 2, 1375, 767, 4},   // mode 2: width to 16, height to 8
                      size_case{"w1366h770mode2", 1366, 770, 2, 1375, 775, 4},
                      size_case{"w1366h770mode1", 1366, 770, 1, 1375, 783, 4},   // mode 1: both to 16
                      size_case{"w1366h770modem3", 1366, 770, -3, 1375, 783, 4},  // any other mode: both to 16
                      size_case{"w1920h1080mode1", 1920, 1080, 1, 1919, 1087, 3}),
    case_name());

// Mode 0 halves both sides for the ME picture, 960 x 540, and the region shifts of 1 halve it
// again to 480 x 270. Most window registers below follow from these sizes.
TEST_F(VelmocTest, Sizes1920x1080Mode0) {
  // Register contents before the configuration, chosen to show which bits each merge keeps.
  cvx_host::reg_poke(0x812D, 0x12345678);
  // Registers filled with ones reveal the bits a merge clears, and registers filled with zeros the
  // bits it sets.
  cvx_host::reg_poke(0x812C, 0xFFFFFFFF);
  cvx_host::reg_poke(0x812B, 0x03090000);  // region shifts 1 and 1, logo halving bits set
  // 0xA100 is an input: its two low fields feed the sums written to 0xA602, so its value has to be
  // in place before the configuration runs.
  cvx_host::reg_poke(0xA100, 0x13);
  cvx_host::reg_poke(0xA602, 0xFFFFFFFF);
  cvx_host::reg_poke(0xE81B, 0);
  cvx_host::reg_poke(0xE400, 0xFFFFFFFF);
  cvx_host::reg_poke(0xE401, 0);
  configure(1920, 1080, 0);

  struct expect {
    uint32_t reg, value;
  };
  // Window ends pack the last column into the upper half and the last line into the lower half.
  const uint32_t E = (1919u << 16) | 1079u;
  const expect rows[] = {
      {0x812D, 0x12345658},  // bits 4-7: shifts 1, 1
      {0x812C, 0xFFD77FD7},  // 0x3C <- 0x14, 0x3C0000 <- 0x140000, 0xC000 <- 0x4000
      {0x812B, 0x00090000},
      {0xA602, 0xFFFFFFBD},  // (0x13 & 3) + 2 = 5, (0x13 & 0x30) + 0x20 = 0x30
      {0xA608, 0x000B4400},  // d = 5: 0x4000 | 0xA0000 | 0x90000 | 0x400
      {0xE81B, 0x00000330},
      {0xE400, 0xFFFFF1F1},
      {0xE401, 0x00000508},
      {0xE48E, 0x20204040},
      {0xE302, 1079},
      {0xE303, 1919},
      {0x8C04, 539},  // 1080 >> 1, less one
      {0x8C05, 959},
      {0x8134, 1079}, {0x8136, 1079}, {0x8138, 1079}, {0x813A, 1079},
      {0x8135, 1919}, {0x8137, 1919}, {0x8139, 1919}, {0x813B, 1919},
      {0xE819, 1919u << 16},
      {0xE81A, 1079u << 16},
      {0x811B, 0}, {0x811C, E}, {0x8129, 0}, {0x812A, E}, {0xE405, 0},
      {0xE406, (959u << 16) | 539u},
      {0xE407, 0},
      {0xE408, (479u << 16) | 269u},  // region shifts halve again
      {0xE316, 0}, {0xE317, E}, {0xE314, 0}, {0xE315, E}, {0xE307, 0}, {0xE308, E},
      {0x8C06, 0},
      {0x8C07, (959u << 16) | 539u},
  };
  for (const expect& e : rows) {
    uint32_t v = 0;
    ASSERT_TRUE(last_write(e.reg, &v)) << std::hex << e.reg;
    EXPECT_EQ(v, e.value) << std::hex << "reg 0x" << e.reg;
    // A single write per register: the merged value is built first and written once, so no
    // half-updated value reaches the register.
    EXPECT_EQ(writes_to(e.reg), 1u) << std::hex << e.reg;
  }
  for (const auto& w : cvx_host::reg_write_log()) EXPECT_EQ(w.kind, cvx_host::write_kind::by_cpu);
}

// Mode 1 shifts both sides by 2, so a 3840 x 2160 input gives the same 960 x 540 ME picture that
// mode 0 gets from 1920 x 1080.
TEST_F(VelmocTest, Sizes3840x2160Mode1) {
  // With zeros as the old contents, the expected values hold just what the configuration sets. A
  // zero in 0x812B also means region shifts of 0, so 0xE408 equals 0xE406.
  for (uint32_t r : {0x812Du, 0x812Cu, 0x812Bu, 0xA100u, 0xA602u, 0xE81Bu, 0xE400u, 0xE401u})
    cvx_host::reg_poke(r, 0);
  configure(3840, 2160, 1);
  struct expect {
    uint32_t reg, value;
  };
  const uint32_t E = (3839u << 16) | 2159u;
  const expect rows[] = {
      {0x812D, 0xA0},       {0x812C, 0x00284028}, {0x812B, 0},          {0xA602, 0x22},
      {0xA608, 0x000D8400},  // d = 2: 0x8000 | 0x40000 | 0x90000 | 0x400
      {0xE81B, 0x440},      {0xE400, 0x202},      {0xE401, 0x910},      {0xE302, 2159},
      {0xE303, 3839},       {0x8C04, 539},        {0x8C05, 959},        {0x8134, 2159},
      {0x813B, 3839},       {0xE819, 3839u << 16}, {0xE81A, 2159u << 16}, {0x811C, E},
      {0x812A, E},          {0xE406, (959u << 16) | 539u}, {0xE408, (959u << 16) | 539u},
      {0xE317, E},          {0xE315, E},          {0xE308, E},          {0x8C07, (959u << 16) | 539u},
  };
  for (const expect& e : rows) {
    uint32_t v = 0;
    ASSERT_TRUE(last_write(e.reg, &v)) << std::hex << e.reg;
    EXPECT_EQ(v, e.value) << std::hex << "reg 0x" << e.reg;
  }
}

// Modes other than 0 and 1 shift the ME picture by 1 vertically and 2 horizontally. Mode 2
// keeps 1080 lines (height aligned to 8); any other mode aligns the height to 16 (1088 lines).
struct shift_case {
  const char* name;
  int8_t mode;
  uint32_t h;  // aligned height
};

class SizesShift12 : public VelmocTest, public ::testing::WithParamInterface<shift_case> {};

// Mode 2 halves 1080 lines to 540, so the last ME line is 539. Mode -3 starts from 1088 lines and
// ends at 543, while the width part is the same in both.
TEST_P(SizesShift12, SizeRegisters1920Wide) {
  const shift_case& c = GetParam();
  for (uint32_t r : {0x812Du, 0x812Cu, 0x812Bu, 0xA100u, 0xA602u, 0xE81Bu, 0xE400u, 0xE401u})
    cvx_host::reg_poke(r, 0);
  configure(1920, 1080, c.mode);
  // ME picture: (h >> 1) - 1 lines, (1920 >> 2) - 1 = 479 columns; region shifts 0.
  const uint32_t me_h = (c.h >> 1) - 1;
  // The region window uses the same value as the ME window because 0x812B was cleared, which
  // leaves the region shifts at 0.
  const uint32_t me = (479u << 16) | me_h;
  struct expect {
    uint32_t reg, value;
  };
  const expect rows[] = {
      {0x812D, 0x90},        // bits 4-5 = 1, bits 6-7 = 2
      {0x812C, 0x00244024},  // 0x24 | 0x240000 | 0x4000
      {0x812B, 0},
      {0xA602, 0x22},        // o = 0: 2 and 0x20
      {0xA608, 0x000D8400},  // d = 2: 0x8000 | 0x40000 | 0x90000 | 0x400
      {0xE81B, 0x430},       // v = 1: 0x30, s = 2: 0x400
      {0xE400, 0x201},
      {0xE401, 0x910},
      {0xE302, c.h - 1},
      {0xE303, 1919},
      {0x8C04, me_h},
      {0x8C05, 479},
      {0xE406, me},
      {0xE408, me},
      {0x8C07, me},
  };
  for (const expect& e : rows) {
    uint32_t v = 0;
    ASSERT_TRUE(last_write(e.reg, &v)) << std::hex << e.reg;
    EXPECT_EQ(v, e.value) << std::hex << "reg 0x" << e.reg;
    // Also checked here so that a register written first with one mode's value and then corrected
    // would fail.
    EXPECT_EQ(writes_to(e.reg), 1u) << std::hex << e.reg;
  }
}

INSTANTIATE_TEST_SUITE_P(OtherModes, SizesShift12,
                         ::testing::Values(shift_case{"mode2", 2, 1080},  // 0x8C04 = 539
                                           shift_case{"modem3", -3, 1088}),  // 0x8C04 = 543
                         case_name());

// The values are checked elsewhere; this test fixes the sequence.
TEST_F(VelmocTest, SizeRegistersAreWrittenInSetupOrder) {
  configure(1920, 1080, 0);
  // The size setup's registers in the order the setup steps write them.
  const std::vector<uint32_t> order = {
      0x812D, 0x812C, 0x812B, 0xA602, 0xA608, 0xE81B, 0xE400, 0xE401, 0xE48E, 0xE302, 0xE303,
      0x8C04, 0x8C05, 0x8134, 0x8136, 0x8138, 0x813A, 0x8135, 0x8137, 0x8139, 0x813B, 0xE819,
      0xE81A, 0x811B, 0x811C, 0x8129, 0x812A, 0xE405, 0xE406, 0xE407, 0xE408, 0xE316, 0xE317,
      0xE314, 0xE315, 0xE307, 0xE308, 0x8C06, 0x8C07,
  };
  // Writes to other registers are filtered out. A listed register that is missing, repeated or out
  // of place still makes the two sequences differ.
  std::vector<uint32_t> seen;
  for (const auto& w : cvx_host::reg_write_log())
    if (std::find(order.begin(), order.end(), w.reg) != order.end()) seen.push_back(w.reg);
  EXPECT_EQ(seen, order);
}

// A size of 0 less one wraps around: the full-width register 0xE302 reads 0xFFFFFFFF and a packed
// 16-bit half reads 0xFFFF. Shifting 0 still gives 0, so the ME window end wraps as well, and the
// class falls to 3.
TEST_F(VelmocTest, ZeroSizeWrapsWindowEndsWithoutFault) {
  for (uint32_t r : {0x812Du, 0x812Bu}) cvx_host::reg_poke(r, 0);
  configure(0, 0, 0);
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xE819, &v));
  EXPECT_EQ(v, 0xFFFF0000u);
  ASSERT_TRUE(last_write(0x811C, &v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  ASSERT_TRUE(last_write(0xE302, &v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  ASSERT_TRUE(last_write(0x8C07, &v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(ctx()->glb_state.in_resolution, 3);
}

// The region picture is split into four parts across and three down: 480 / 4 gives edges at 120,
// 240 and 360, and 270 / 3 gives 90 and 180. The last edge is the final column or line, 479 or
// 269, and not 480 or 270.
TEST_F(VelmocTest, FullFrameWindows1920x1080) {
  // Clearing 0x812D does not make the ME shifts 0 in this test: the configuration writes the
  // mode's shifts there before the windows are computed.
  cvx_host::reg_poke(0x812D, 0);
  // One region shift starts at bit 16 and the other at bit 19, so 0x09 in the upper half means 1
  // and 1, and 0x1B means 3 and 3.
  cvx_host::reg_poke(0x812B, 0x00090000);  // region shifts 1, 1
  // Starting from ones shows that this write clears the low 10 bits and keeps the upper 22.
  cvx_host::reg_poke(0xA10C, 0xFFFFFFFF);
  configure(1920, 1080, 0);
  // ME domain 960 x 540, region domain 480 x 270.
  struct expect {
    uint32_t reg, value;
  };
  const expect rows[] = {
      {0xA109, (959u << 16) | 539u},
      {0xA10B, (479u << 16) | 269u},
      {0xA10C, 0xFFFFFC00},
      {0xA10D, (120u << 16) | 240u},
      {0xA10E, (360u << 16) | 479u},
      {0xA10F, 90},
      {0xA110, (180u << 16) | 269u},
      {0xAF03, 0},
      {0xAF04, (269u << 16) | 479u},
      {0xAF05, 0},
      {0xAF06, (269u << 16) | 479u},
      {0xAF58, (120u << 8) | (240u << 20)},
      {0xAF59, 360u | (479u << 12)},
      {0xAF5A, 90u | (180u << 8) | (269u << 20)},
      {0xE40A, (479u << 16) | 269u},
      {0xB002, 0},
      {0xB003, (479u << 16) | 269u},
      {0xB013, 0},
      {0xB012, 120u | (240u << 16)},
      {0xB011, 360u | (479u << 16)},
      {0xB015, 90u << 16},
      {0xB014, 180u | (269u << 16)},
      {0x8B01, 0},
      {0x8B02, (959u << 16) | 539u},
      {0x8B88, 0},
      {0x8B87, 120u | (240u << 16)},
      {0x8B86, 360u | (479u << 16)},
      {0x8B8A, 90u << 16},
      {0x8B89, 180u | (269u << 16)},
      {0x8126, (1920u << 16) | 1080u},
  };
  // In this order, at the end of the configuration.
  const auto& w = cvx_host::reg_write_log();
  // The subtraction below is unsigned and would wrap if the log were shorter than the table, so
  // this check has to be fatal.
  ASSERT_GE(w.size(), std::size(rows));
  const std::size_t at = w.size() - std::size(rows);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // The last entries of the log are compared one by one, so any register write added after the
    // window setup shifts the rows and fails here.
    EXPECT_EQ(w[at + i].reg, rows[i].reg) << i;
    EXPECT_EQ(w[at + i].result, rows[i].value) << std::hex << "reg 0x" << rows[i].reg;
    EXPECT_EQ(w[at + i].kind, cvx_host::write_kind::by_cpu);
  }
}

// Horizontal and vertical shifts differ in mode 2, so this size would expose a swap of the two,
// which the equal shifts of modes 0 and 1 would hide.
TEST_F(VelmocTest, FullFrameWindowsAlignBothSidesTo16AndRoundUp) {
  // Mode 2: the windows take 1366 x 770 to 1376 x 784 (both sides to 16), while the input
  // configuration itself aligns the height to 8 only (H = 775).
  cvx_host::reg_poke(0x812B, 0x001B0000);  // region shifts 3 and 3
  configure(1366, 770, 2);
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0x8126, &v));
  // In mode 0 the same register holds 1080 lines, which is no multiple of 16, so the wider height
  // alignment depends on the mode.
  EXPECT_EQ(v, (1376u << 16) | 784u);
  // 0x812D now holds 0x90: horizontal shift 2, vertical 1: ME domain 344 x 392.
  ASSERT_TRUE(last_write(0xA109, &v));
  EXPECT_EQ(v, (343u << 16) | 391u);
  // Region domain: 344 / 8 = 43, 392 / 8 = 49.
  ASSERT_TRUE(last_write(0xA10B, &v));
  EXPECT_EQ(v, (42u << 16) | 48u);
  // The log reports the input configuration's own size, 776 lines less one, and not the 784 lines
  // used for the windows.
  EXPECT_EQ(log(), (std::vector<std::string>{cfg_line(1375, 775)}));
}

// Rounding down would give 67 region lines, which cover 536 ME lines and leave the last 4 outside
// the region picture.
TEST_F(VelmocTest, FullFrameRegionWindowsRoundUp) {
  cvx_host::reg_poke(0x812B, 0x001B0000);
  configure(1920, 1080, 0);
  // ME domain 960 x 540; 540 / 8 = 67.5 rounds up to 68 region lines.
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xA10B, &v));
  EXPECT_EQ(v, (119u << 16) | 67u);
  ASSERT_TRUE(last_write(0xA10F, &v));
  // The third is taken from the rounded-up count and truncated: 68 / 3 is 22.
  EXPECT_EQ(v, 68u / 3u);
}

// Each of the four registers holds something to fix: bits 28 and 29 are cleared in 0x8178, bit 29
// in 0x8150, and 0x8151 and 0x8152 go to 0. Other bits stay, which is why 0x30000001 becomes 1 and
// 0x20000010 becomes 0x10.
TEST_F(VelmocTest, ForwardPathFixesAndTheirLog) {
  frc_dbg_en = 1;
  cvx_host::reg_poke(0x8178, 0x30000001);
  cvx_host::reg_poke(0x8150, 0x20000010);
  cvx_host::reg_poke(0x8151, 5);
  cvx_host::reg_poke(0x8152, 0xABC);
  configure(1920, 1080, 0);
  // The selector is a global and outlives the test, so it is reset before the checks.
  frc_dbg_en = 0;
  // Each register is logged as read and then as set, one after the other, and the size line
  // follows when the forward path is done.
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: velmoc_param_init  read FRC_REG_FWD_SIGN_RO_16e: 30000001",
                       "frc: set FRC_REG_FWD_SIGN_RO        1",
                       "frc: velmoc_param_init  read FRC_REG_FWD_PHS_146: 20000010",
                       "frc: set FRC_REG_FWD_PHS       10",
                       "frc: velmoc_param_init  read FRC_REG_FWD_FID_147:        5",
                       "frc: set FRC_REG_FWD_FID        0",
                       "frc: velmoc_param_init  read FRC_REG_FWD_FID_POSI_148:      abc",
                       "frc: set FRC_REG_FWD_FID_POSI        0",
                       cfg_line(1919, 1079),
                   }));
  EXPECT_EQ(cvx_host::reg_value(0x8178), 1u);
  EXPECT_EQ(cvx_host::reg_value(0x8150), 0x10u);
  EXPECT_EQ(cvx_host::reg_value(0x8151), 0u);
  EXPECT_EQ(cvx_host::reg_value(0x8152), 0u);
}

// A fix is written only when there is something to clear. In 0x8178 either bit 28 or bit 29
// triggers it and bit 30 does not; in 0x8150 bit 29 does and bit 28 does not.
TEST_F(VelmocTest, ForwardPathLeftAloneWhenClean) {
  struct row {
    uint32_t sign, phs;
    bool sign_fixed, phs_fixed;
  };
  for (row r : {row{0x40000000, 0x10000000, false, false}, row{0x10000000, 0x20000000, true, true},
                row{0x20000000, 0, true, false}}) {
    cvx_host::reg_poke(0x8178, r.sign);
    cvx_host::reg_poke(0x8150, r.phs);
    cvx_host::reg_poke(0x8151, 0);
    cvx_host::reg_poke(0x8152, 0);
    configure(1920, 1080, 0);
    EXPECT_EQ(writes_to(0x8178), r.sign_fixed ? 1u : 0u) << std::hex << r.sign;
    EXPECT_EQ(writes_to(0x8150), r.phs_fixed ? 1u : 0u) << std::hex << r.phs;
    // These two are cleared when they hold a value, so a register that is already 0 must not be
    // written again.
    EXPECT_EQ(writes_to(0x8151), 0u);
    EXPECT_EQ(writes_to(0x8152), 0u);
  }
}

// Selector 0 prints the size line alone, 1 and 2 print both kinds, and 3 prints neither. The last
// row expects silence after rows that logged, so it relies on configure() starting with an empty
// log.
TEST_F(VelmocTest, ForwardPathLogOnlyForSelectorsOneAndTwo) {
  struct row {
    unsigned dbg;
    bool fwd_log, cfg_log;
  };
  for (row r : {row{0, false, true}, row{1, true, true}, row{2, true, true}, row{3, false, false}}) {
    frc_dbg_en = r.dbg;
    // Refilled on each pass, because the previous configuration set it to 0 and there would be
    // nothing left to fix or log.
    cvx_host::reg_poke(0x8151, 5);
    configure(1920, 1080, 0);
    EXPECT_EQ(kernel_host::log_contains("frc: set FRC_REG_FWD_FID        0"), r.fwd_log) << r.dbg;
    EXPECT_EQ(kernel_host::log_contains(cfg_line(1919, 1079)), r.cfg_log) << r.dbg;
    // The fix itself does not depend on the selector; that decides just about the messages.
    EXPECT_EQ(cvx_host::reg_value(0x8151), 0u);
  }
  frc_dbg_en = 0;
}

// The levels flow from the context to the host record here. Three different values are used so
// that a mix-up between the fields shows.
TEST_F(VelmocTest, LevelsGoBackToTheHostRecord) {
  ctx()->g_stfrcglb_para.ctm_dejudder_level = 6;
  ctx()->g_stfrcglb_para.ctm_dejudder_level_1 = 2;
  ctx()->g_stfrcglb_para.ctm_deblur_level = 4;
  configure(1920, 1080, 0);
  EXPECT_EQ(rec().memc_level, 6);
  EXPECT_EQ(rec().dejudder_level_1, 2);
  EXPECT_EQ(rec().deblur_level, 4);
}

// The film counters and the detected mode are reset and the ratio is taken anew from the host
// record, while the mode list in hold must survive.
TEST_F(VelmocTest, FilmBookkeepingRestartsWithTheHostRatio) {
  frc_stage_sync& s = ctx()->film_state.stage_sync;
  s.frm.me_frm_cnt = 99;
  s.hold.mode_list[5] = 3;
  ctx()->film_state.film_mode = 2;
  rec().frc_n = 2;
  rec().frc_m = 5;
  configure(1920, 1080, 0);
  EXPECT_EQ(s.frm.me_frm_cnt, 0);
  EXPECT_EQ(s.frm.frc_n, 2);
  EXPECT_EQ(s.frm.frc_m, 5);
  EXPECT_EQ(ctx()->film_state.film_mode, 0);
  // The division truncates in 1/128 of a frame before the shift: 2 * 128 / 5 is 51, and 51 << 12
  // is 0x33000. That is a little below the exact two fifths, 0x33333.
  EXPECT_EQ(ctx()->film_state.step_base, (2u * 128u / 5u) << 12);
  EXPECT_EQ(s.hold.mode_list[5], 3);  // kept for the life of the module
  // A zero divisor must give a step of 0 and not a division fault.
  rec().frc_m = 0;
  configure(1920, 1080, 0);
  EXPECT_EQ(ctx()->film_state.step_base, 0u);
}

// Called with a null record, the callback returns 0 and still resets the queues, but writes no
// register and logs nothing.
TEST_F(VelmocTest, QueuesAreResetAlsoWithoutRecord) {
  frc_trans* t = symbol<frc_trans* (*)(void)>("frc_get_trans")();
  ASSERT_NE(t, nullptr);
  // Indices and buffer cells are dirtied in the queues of the three stage links, so a reset that
  // misses a link, or rewinds an index without clearing the data, is caught.
  t->inp2me.glb_mot.wr_idx = 4;
  t->inp2me.glb_mot.buf[3] = 77;
  t->me2mc.region_fb.rd_idx = 9;
  t->inp2mc.region_mot_latch.buf[10][99] = 1;
  // The callback is called directly here and not through configure(), so both logs are emptied by
  // hand for the checks at the end.
  cvx_host::reg_write_log_clear();
  kernel_host::log_clear();
  EXPECT_EQ(rec().input_cfg_cb(nullptr), 0);
  EXPECT_EQ(t->inp2me.glb_mot.wr_idx, 0);
  EXPECT_EQ(t->inp2me.glb_mot.buf[3], 0);
  EXPECT_EQ(t->me2mc.region_fb.rd_idx, 0);
  EXPECT_EQ(t->inp2mc.region_mot_latch.buf[10][99], 0);
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_TRUE(log().empty());
}

}  // namespace
}  // namespace velmoc_test
