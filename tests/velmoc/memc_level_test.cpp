// MEMC level reported by the host.
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Each case writes three levels into the host record, calls its memc_level_cb directly and then
// checks the log and the context. The cases sit on the band edges: 0 to 4 log level_low, 5 to 7
// level_mid, 8 to 10 level_high, while 11 and 255 log nothing yet are still stored unclamped.
// Further tests cover a null record and the way stored levels return to the record during input
// configuration.
struct level_case {
  const char* name;
  uint8_t level;
  const char* line;  // null: no line
};

class MemcLevel : public VelmocTest, public ::testing::WithParamInterface<level_case> {};

TEST_P(MemcLevel, LogsTheBandAndTakesTheLevels) {
  const level_case& c = GetParam();
  rec().memc_level = c.level;
  rec().dejudder_level_1 = 3;
  rec().deblur_level = 7;
  kernel_host::log_clear();
  cvx_host::reg_write_log_clear();
  rec().memc_level_cb(&rec());
  if (c.line != nullptr)
    EXPECT_EQ(log(), (std::vector<std::string>{c.line}));
  else
    EXPECT_TRUE(log().empty());
  const frc_glb_ctrl_para& g = ctx()->g_stfrcglb_para;
  EXPECT_EQ(g.ctm_dejudder_level, c.level);
  EXPECT_EQ(g.ctm_dejudder_level_1, 3);
  EXPECT_EQ(g.ctm_deblur_level, 7);
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, MemcLevel,
                         ::testing::Values(level_case{"level0", 0, "frc_data_alg: level_low"},
                                           level_case{"level4", 4, "frc_data_alg: level_low"},
                                           level_case{"level5", 5, "frc_data_alg: level_mid"},
                                           level_case{"level7", 7, "frc_data_alg: level_mid"},
                                           level_case{"level8", 8, "frc_data_alg: level_high"},
                                           level_case{"level10", 10, "frc_data_alg: level_high"},
                                           level_case{"level11", 11, nullptr}, level_case{"level255", 255, nullptr}),
                         case_name());

TEST_F(VelmocTest, MemcLevelWithoutRecordDoesNothing) {
  // Starts from a non-zero level, so a callback that cleared or overwrote it would be noticed.
  ctx()->g_stfrcglb_para.ctm_dejudder_level = 4;
  kernel_host::log_clear();
  rec().memc_level_cb(nullptr);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(ctx()->g_stfrcglb_para.ctm_dejudder_level, 4);
}

TEST_F(VelmocTest, MemcLevelThenInputConfigurationReportsThem) {
  rec().memc_level = 6;
  rec().dejudder_level_1 = 1;
  rec().deblur_level = 2;
  rec().memc_level_cb(&rec());
  // Zeroes the record after the callback, so the 6, 1 and 2 expected below can only come from what
  // the module kept.
  rec().memc_level = 0;
  rec().dejudder_level_1 = 0;
  rec().deblur_level = 0;
  configure(1920, 1080, 0);
  EXPECT_EQ(rec().memc_level, 6);
  EXPECT_EQ(rec().dejudder_level_1, 1);
  EXPECT_EQ(rec().deblur_level, 2);
}

}  // namespace
}  // namespace velmoc_test
