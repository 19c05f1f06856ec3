// The simulator's built-in weavix scenario runs to the end and shows what it is there for.
#include <gtest/gtest.h>

#include <sstream>

#include "builtin_scenarios.h"
#include "scenario.h"

namespace {

TEST(WeavixScenario, BuiltinRunsToTheEnd) {
  const tvpq::builtin_scenario* b = tvpq::find_builtin("weavix");
  ASSERT_NE(b, nullptr);
  tvpq::options opts;
  opts.modules_dir = TVPQ_MODULE_DIR;
  opts.quiet_log = true;
  std::ostringstream out, err;
  ASSERT_EQ(tvpq::run_scenario(b->text, "weavix", opts, out, err), 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("di version = \"KO* kiln_di_alg_20260616_0412\""), std::string::npos);
  EXPECT_NE(text.find("di writes: 437"), std::string::npos);
  EXPECT_NE(text.find("di store 24 \"fw_bld_alpha 12abc\": -22"), std::string::npos);
  // Overlay digits 0 4 0 5 9 1 7 2 of the frame difference, attribute 2, shown.
  EXPECT_NE(text.find("di reg 0x0000d526 = 0xa4a00000"), std::string::npos);
  EXPECT_NE(text.find("di reg 0x0000d527 = 0xa1a9a5a0"), std::string::npos);
  EXPECT_NE(text.find("di dae instance 0 slot 8: read -1, calc 0, write -1"), std::string::npos);
  // Per frame: the forced presets 1 and 5, and the DCT gain a tenth of the way from 0 to 256
  // (26, 49, 70), then nine tenths of 70 back towards 0.
  EXPECT_NE(text.find("di motion: mode 4, fields 12 30 10, mcdi gain 8\ndi dct: gain 26, stage 7"), std::string::npos);
  EXPECT_NE(text.find("di motion: mode 1, fields 10 26 1, mcdi gain 8\ndi dct: gain 49, stage 7"), std::string::npos);
  EXPECT_NE(text.find("di motion: mode 4, fields 26 58 10, mcdi gain 8\ndi dct: gain 70, stage 7"), std::string::npos);
  EXPECT_NE(text.find("di dct: gain 63, stage 7"), std::string::npos);
}

}  // namespace
