// The built-in lumora scenario of the simulator: binding, start-up, the spatial stages of a
// bright window on a dark field, and the disable command.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "builtin_scenarios.h"
#include "scenario.h"

namespace {

TEST(LumoraScenario, BrightWindowOnADarkField) {
  const tvpq::builtin_scenario* b = tvpq::find_builtin("lumora");
  ASSERT_NE(b, nullptr);
  tvpq::options opts;
  opts.modules_dir = TVPQ_MODULE_DIR;
  opts.quiet_log = true;
  std::ostringstream out, err;
  ASSERT_EQ(tvpq::run_scenario(b->text, "lumora", opts, out, err), 0) << err.str();
  const std::string text = out.str();
  // Window zones (3000, 3400, 3800, 2000): 3400 + ((96 * -400 + 64) >> 7) = 3100, scaled
  // 3100 * 4095 / 4032 = 3148. Dark zones (40, 60, 80, 20): 45, then the min blend (spread 60,
  // k = 3, alpha 48) 20 + ((60 * 48 + 64) >> 7) = 43, scaled 43.
  EXPECT_NE(text.find("levels init (6 x 8)\n   43   43   43   43   43   43   43   43\n"
                      "   43   43   43   43   43   43   43   43\n   43   43   43 3148 3148 3148   43   43\n"),
            std::string::npos)
      << text;
  // The spatial filter lifts the ring around the window: (1, 2) sees one window zone among
  // 8: E = (7 * 43 + 3148) / 8 = 431, 43 + (32 * 388 >> 8) = 91.
  EXPECT_NE(text.find("levels sf (6 x 8)\n   43   43   43   43   43   43   43   43\n"
                      "   43   43   91  140  188  140   91   43\n"),
            std::string::npos);
  // Local boost in a dark scene: min(4095, 3148 + (32 * (3148 - 400) >> 8)) = 3491.
  EXPECT_NE(text.find("   43   43  140 3491 3491 3491  140   43\n"), std::string::npos);
  // Chip type 2 stops in one vsync: 13 - 1 jiffies left.
  EXPECT_NE(text.find("cmd 0x80000000 -> 12\n"), std::string::npos);
  EXPECT_NE(text.find("ldim_alg_ver = not installed\n"), std::string::npos);
  EXPECT_EQ(text.find("vaddr"), std::string::npos);  // no addresses in the output
}

}  // namespace
