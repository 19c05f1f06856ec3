// The built-in velmoc scenario against the shipping module. Register values are worked by hand
// from the size-dependent register steps of the input configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "builtin_scenarios.h"
#include "sim_test_support.h"

namespace {

using tvpq_test::has_line;
using tvpq_test::run_output;
using tvpq_test::run_text;

const std::string version = "frcalg_ver:kiln_frc_alg_20260616_5613_mirel";

const run_output& builtin_run() {
  static const run_output r = run_text(tvpq::find_builtin("velmoc")->text, TVPQ_MODULE_DIR);
  return r;
}

// The value printed for a register by the n-th "print reg" of it (from 1).
uint32_t printed_reg(const run_output& r, const std::string& reg, int n) {
  const std::string prefix = "reg " + reg + " = ";
  for (const std::string& l : r.lines)
    if (l.rfind(prefix, 0) == 0 && --n == 0) return static_cast<uint32_t>(std::strtoul(l.c_str() + prefix.size(), nullptr, 16));
  ADD_FAILURE() << "no print number " << n << " of " << reg;
  return 0;
}

TEST(VelmocScenario, RunsToTheEnd) {
  const run_output& r = builtin_run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has_line(r, "== unload =="));
}

TEST(VelmocScenario, LoadWritesTheVersionAndLogsIt) {
  const run_output& r = builtin_run();
  EXPECT_TRUE(has_line(r, "log: velmoc: velmoc_alg_driver_init : " + version + " [chip:   7] ok"));
  EXPECT_TRUE(has_line(r, "log: frc: fw_regs_table[1195] init done"));
  EXPECT_TRUE(has_line(r, "log: frc: velmoc_input_cfg: input_hsize = 1919, input_vsize = 1079"));
  EXPECT_TRUE(has_line(r, "version = \"" + version + "\""));
}

TEST(VelmocScenario, LoadWritesTheDefaultTableFirst) {
  const run_output& r = builtin_run();
  auto it = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) { return l.rfind("writes: ", 0) == 0; });
  ASSERT_NE(it, r.lines.end());
  // The table alone is 1195 immediate writes; the input configuration adds more.
  const unsigned long total = std::strtoul(it->c_str() + 8, nullptr, 10);
  EXPECT_GT(total, 1195u);
  ASSERT_LT(it + 3, r.lines.end());
  EXPECT_EQ(*(it + 1), "first: BY_CPU 0x8c00 = 0x00000000");
  EXPECT_EQ(*(it + 2), "first: BY_CPU 0x8c01 = 0x00000710");
  EXPECT_EQ(*(it + 3), "first: BY_CPU 0x8c02 = 0x02000200");
}

struct reg_case {
  const char* name;
  const char* reg;
  uint32_t mask;
  uint32_t full_hd;  // 1920 x 1080, alignment mode 0: vertical and horizontal ME shift 1
  uint32_t uhd;      // 3840 x 2160, alignment mode 1: both shifts 2
};

void PrintTo(const reg_case& c, std::ostream* os) { *os << c.reg << " mask " << std::hex << c.mask; }

std::string reg_case_name(const ::testing::TestParamInfo<reg_case>& info) { return info.param.name; }

class VelmocSizeRegisters : public ::testing::TestWithParam<reg_case> {};

TEST_P(VelmocSizeRegisters, FollowTheInputSize) {
  const reg_case& c = GetParam();
  const run_output& r = builtin_run();
  EXPECT_EQ(printed_reg(r, c.reg, 1) & c.mask, c.full_hd) << c.reg;
  EXPECT_EQ(printed_reg(r, c.reg, 2) & c.mask, c.uhd) << c.reg;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VelmocSizeRegisters,
    ::testing::Values(
        // ME downscale fields: bits 4-5 vertical, 6-7 horizontal
        reg_case{"r812d_maskf0", "0x812d", 0xf0, 0x50, 0xa0},
        reg_case{"r812c_mask3c", "0x812c", 0x3c, 0x14, 0x28},
        reg_case{"r812c_mask3c0000", "0x812c", 0x3c0000, 0x140000, 0x280000},
        reg_case{"r812c_maskc000", "0x812c", 0xc000, 0x4000, 0x4000},
        reg_case{"re400_maskf0f", "0xe400", 0xf0f, 0x101, 0x202},
        reg_case{"re401_mask3fff", "0xe401", 0x3fff, 0x508, 0x910},
        // last line and column of the input
        reg_case{"re302", "0xe302", 0xffffffff, 1079, 2159},
        reg_case{"re303", "0xe303", 0xffffffff, 1919, 3839},
        reg_case{"r8134", "0x8134", 0xffffffff, 1079, 2159},
        reg_case{"r8135", "0x8135", 0xffffffff, 1919, 3839},
        // ME lines and columns: (1080 >> 1) - 1 = 539 = (2160 >> 2) - 1
        reg_case{"r8c04", "0x8c04", 0xffffffff, 0x21b, 0x21b},
        reg_case{"r8c05", "0x8c05", 0xffffffff, 0x3bf, 0x3bf},
        reg_case{"re819", "0xe819", 0xffffffff, 1919u << 16, 3839u << 16},
        reg_case{"re81a", "0xe81a", 0xffffffff, 1079u << 16, 2159u << 16},
        // window end: x in the upper half, y in the lower
        reg_case{"r811c", "0x811c", 0xffffffff, (1919u << 16) | 1079u, (3839u << 16) | 2159u},
        reg_case{"re406", "0xe406", 0xffffffff, (959u << 16) | 539u, (959u << 16) | 539u},
        reg_case{"r8c07", "0x8c07", 0xffffffff, (959u << 16) | 539u, (959u << 16) | 539u}),
    reg_case_name);

TEST(VelmocScenario, InputConfigurationLogsTheNewSize) {
  EXPECT_TRUE(has_line(builtin_run(), "log: frc: velmoc_input_cfg: input_hsize = 3839, input_vsize = 2159"));
}

TEST(VelmocScenario, MemcLevelsLogTheirBand) {
  const run_output& r = builtin_run();
  std::vector<std::string> bands;
  for (const std::string& l : r.lines)
    if (l.rfind("log: frc_data_alg: level_", 0) == 0) bands.push_back(l);
  // Levels 3, 6, 9 and 11: the last one sets the levels without a line.
  const std::vector<std::string> expected = {"log: frc_data_alg: level_low", "log: frc_data_alg: level_mid",
                                             "log: frc_data_alg: level_high"};
  EXPECT_EQ(bands, expected);
}

// Re-initialisation restores the global defaults (dejudder 10, mode 0, deblur 10) and runs
// the input configuration last, which writes them back to the record.
TEST(VelmocScenario, ReinitRestoresTheLevels) {
  const run_output& r = builtin_run();
  EXPECT_TRUE(has_line(r, "log: velmoc_alg: velmoc_alg_reinit : " + version + " [chip:   7] ok"));
  EXPECT_TRUE(has_line(r, "memc_level = 10"));
  EXPECT_TRUE(has_line(r, "dejudder_level_1 = 0"));
  EXPECT_TRUE(has_line(r, "deblur_level = 10"));
}

// Per frame the output step (in 1/2^19 of an input frame) and the new-frame flag, worked from
// the cadence patterns and film ratios: video 1:1, five frames of 3:2 film (mode 2, ratio 51,
// new frames at phases 0 and 2), 2:5 video ((128 * 2 * 65536 / 5) >> 4), and 2:1 held at the
// 20-bit maximum.
TEST(VelmocScenario, FramesReportStepAndNewFrame) {
  const run_output& r = builtin_run();
  std::vector<std::string> reports;
  for (const std::string& l : r.lines)
    if (l.rfind("report: ", 0) == 0) reports.push_back(l);
  const std::string video = "report: step=0x80000 (128/128) new_frame=1";
  const std::string film_new = "report: step=0x33000 (51/128) new_frame=1";
  const std::string film_rep = "report: step=0x33000 (51/128) new_frame=0";
  const std::vector<std::string> expected = {video,    video,    film_new, film_rep, film_new, film_rep, film_rep,
                                             "report: step=0x33333 (51/128) new_frame=1",
                                             "report: step=0x33333 (51/128) new_frame=1",
                                             "report: step=0xfffff (255/128) new_frame=1"};
  EXPECT_EQ(reports, expected);
}

TEST(VelmocScenario, RegisterSchedulesCycleAndEnd) {
  const run_output r = run_text(
      "record in_hsize 1920\nrecord in_vsize 1080\nrecord frc_n 1\nrecord frc_m 1\nload velmoc\n"
      "store 12 film_ctrl_en 0\n"  // the hardware's cadence decision alone
      "reg-frames 0x8117 0x100 0x101\nframe-report on\nframes 3\nreg-frames 0x8117\nreg 0x8117 0x101\nframes 1\n",
      TVPQ_MODULE_DIR);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> flags;
  for (const std::string& l : r.lines)
    if (l.rfind("inp_frame -> ", 0) == 0) flags.push_back(l.substr(13));
  // 2:2 (mode 1): phase 0 new, phase 1 repeated; after the schedule ends the register stays.
  EXPECT_EQ(flags, (std::vector<std::string>{"1", "0", "1", "0"}));
  EXPECT_TRUE(has_line(r, "report: step=0x40000 (64/128) new_frame=0"));
}

TEST(VelmocScenario, FramesAndUnload) {
  const run_output& r = builtin_run();
  EXPECT_TRUE(has_line(r, "frame 1"));
  EXPECT_TRUE(has_line(r, "frame 10"));
  // Ten frames on the hardware's cadence, then 16 + 24 + 24 in the fallback section.
  EXPECT_EQ(tvpq_test::count_lines_starting(r, "inp_frame -> "), 74u);
  EXPECT_TRUE(has_line(r, "log: velmoc_alg: velmoc_alg_driver_exit: " + version + " ...... ok"));
  // After unload every slot the module installed is null again, and the version text stays.
  auto it = std::find(r.lines.begin(), r.lines.end(), "== unload ==");
  ASSERT_NE(it, r.lines.end());
  EXPECT_EQ(std::count(it, r.lines.end(), std::string("slot inp_frame: null")), 1);
  EXPECT_EQ(std::count(it, r.lines.end(), std::string("version = \"" + version + "\"")), 1);
  EXPECT_EQ(tvpq_test::count_lines_starting(r, "end: unload"), 0u);
}

// The fallback levels as the report prints them, from the first line of the section on.
std::vector<std::pair<int, int>> fallback_levels(const run_output& r, const std::string& from) {
  std::vector<std::pair<int, int>> v;
  auto it = std::find(r.lines.begin(), r.lines.end(), from);
  for (; it != r.lines.end(); ++it) {
    int g = -1, p = -1;
    if (std::sscanf(it->c_str(), "fallback: glb_fb_level=%d phase_fb_level=%d", &g, &p) == 2) v.emplace_back(g, p);
  }
  return v;
}

TEST(VelmocScenario, FallbackLevelsArePrintedEveryFrame) {
  const run_output& r = builtin_run();
  EXPECT_EQ(tvpq_test::count_lines_starting(r, "fallback: "), 74u);
  // On the hardware's cadence with a clean motion field nothing falls back.
  const auto all = fallback_levels(r, "== frames: video at 1:1 ==");
  ASSERT_GE(all.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(all[i], std::make_pair(0, 0)) << i;
}

TEST(VelmocScenario, FallbackRisesWithInconsistentMotionAndFallsBackAfter) {
  const run_output& r = builtin_run();
  const auto v = fallback_levels(r, "== fallback levels: the motion field loses its consistency, then recovers ==");
  ASSERT_EQ(v.size(), 64u);
  // Settling frames: no fallback.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(v[i].first, 0) << i;
  // The global level climbs within the bad stretch and the frames right after it (the TC
  // median and the IIRs lag), and never leaves the 0..10 scale.
  int peak = 0;
  for (std::size_t i = 16; i < 64; ++i) {
    EXPECT_GE(v[i].first, 0);
    EXPECT_LE(v[i].first, 10);
    peak = std::max(peak, v[i].first);
  }
  EXPECT_GT(peak, 0);
  // With the motion field consistent again for 24 frames the level has come down.
  EXPECT_LT(v.back().first, peak);
}

// Window 0 .. (959, 539): area 516901, bad-SAD up/down thresholds o = 3446, d = 3334, TC down
// threshold w = 1323266 (above the TC of 200000, so the hold flag is set while h > o). The
// four-frame bad-SAD average h climbs 25000, 50000, 75000 (rises of 1: L = 1, 2, 3), then
// 100000 > 22 o (fast rise of 10: L = 13, output 1; L = 23, output 3); L = 23 lies in the hold
// band 20..24 below map[3] = 25 and stays. Clean again, h = 75000, 50000, 25000 still holds it;
// then h = 0 < d steps down by 7: L = 16 (output 2), 9 (output 0), 2, 0.
TEST(VelmocScenario, PhaseFallbackClimbsIntoItsHoldBandAndStepsDown) {
  const run_output& r = builtin_run();
  const auto v = fallback_levels(r, "== fallback levels: the motion field loses its consistency, then recovers ==");
  ASSERT_EQ(v.size(), 64u);
  std::vector<int> want(64, 0);
  want[19] = 1;
  for (int i = 20; i < 43; ++i) want[i] = 3;
  want[43] = 2;
  std::vector<int> got;
  for (const auto& p : v) got.push_back(p.second);
  EXPECT_EQ(got, want);
}

TEST(VelmocScenario, MissingHostRecordFailsTheLoad) {
  const run_output r = run_text("record-missing on\nload velmoc\nprint slots\n", TVPQ_MODULE_DIR);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t:2: load velmoc: init failed with -1\n");
  EXPECT_TRUE(has_line(r, "log: velmoc: init failed"));
}

}  // namespace
