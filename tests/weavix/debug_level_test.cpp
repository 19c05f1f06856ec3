// The diagnostic selector: every line belongs to one exact debug_level.
#include "weavix_fixture.h"

namespace weavix_test {
namespace {

// Runs both passes over one prepared frame, so that each test only chooses a level and inspects
// the log.
class Level : public Weavix {
 protected:
  // The planted words differ from one another, so a trace line that printed the wrong statistic
  // would not match. Sizes are set here because the passes run on this frame in each test.
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
    set_sizes(f_);
    f_.set_word(cvx_host::di_buffer::dae, 0x7d4 + 20 * 5, 777);       // dif02 of the picture
    f_.set_word(cvx_host::di_buffer::dae, 0x7d4 + 20 * 5 + 4, 555);   // dif01
    f_.set_word(cvx_host::di_buffer::dae, 0x774 + 16 * 5 + 12, 999);  // luma
  }
  // Clearing the log first limits the counts to a single frame. DAE runs before DPE, the order
  // that the step trace expects.
  void frame() {
    kernel_host::log_clear();
    run_dae(f_);
    run_dpe(f_);
  }
  size_t pq_lines() { return log_count_prefix("PQ_debug: "); }
  cvx_host::di_frame f_{0, 2};
};

TEST_F(Level, InitialLevelPrintsNoDiagnostics) {
  EXPECT_EQ(debug_level_var(), 1);
  frame();
  EXPECT_EQ(pq_lines(), 0u);
}

// Neighbouring levels and a much higher one stay silent, which shows that the level is compared
// for equality and not used as a threshold.
TEST_F(Level, StepTraceAtExactly100) {
  for (int level : {99, 101, 1000}) {
    debug_level_var() = level;
    frame();
    EXPECT_EQ(log_count_prefix("PQ_debug: dae_read"), 0u) << level;
  }
  // Sets the level through the text interface of block 1; 15 is the length of the text, 11 + 1 +
  // 3.
  ASSERT_EQ(store(1, "debug_level 100"), 15);
  frame();
  const std::vector<std::string> expect = {"PQ_debug: dae_read, buffer=2", "PQ_debug: dae_calc, buffer=2",
                                           "PQ_debug: dae_write, buffer=2", "PQ_debug: dpe_read, buffer=2",
                                           "PQ_debug: dpe_calc, buffer=2", "PQ_debug: dpe_write, buffer=2"};
  std::vector<std::string> got;
  for (const std::string& l : kernel_host::log_lines())
    if (l.rfind("PQ_debug: ", 0) == 0) got.push_back(l);
  // Comparing the filtered lines as a list checks their order and rejects extra ones.
  EXPECT_EQ(got, expect);
}

TEST_F(Level, WholePictureStatisticsAt240) {
  debug_level_var() = 240;
  frame();
  EXPECT_TRUE(kernel_host::log_contains("PQ_debug: DAE:DDR:dif02=777, apl=999"));
  EXPECT_TRUE(kernel_host::log_contains("PQ_debug: DPE:DDR:dif01=555, dif02=777, apl=999"));
  // One line from each pass, and no other diagnostics at this level.
  EXPECT_EQ(pq_lines(), 2u);
}

TEST_F(Level, BracketsAt300) {
  debug_level_var() = 300;
  frame();
  for (const char* step : {"nr_core_ro_read_dae", "dpe_ro_load", "dpe_dblk_h_ro_load", "dpe_dblk_v_ro_load",
                           "nr_core_register_write_dae", "nr_core_register_write_dpe"}) {
    EXPECT_TRUE(kernel_host::log_contains(std::string("PQ_debug: ========") + step + " start==========")) << step;
    EXPECT_TRUE(kernel_host::log_contains(std::string("PQ_debug: ========") + step + " end==========")) << step;
  }
  // Six steps with a start and an end line each.
  EXPECT_EQ(pq_lines(), 12u);
}

struct window_case {
  int32_t w0, w2;  // column window
  int32_t w1, w3;  // row window
  size_t h_lines, v_lines;
};

class HistogramTrace : public Level, public ::testing::WithParamInterface<window_case> {};

// The trace windows come from tunables and are kept inside the histograms.
TEST_P(HistogramTrace, LinesInsideTheClampedWindow) {
  const window_case& c = GetParam();
  store(6, "fw_dblk_dbg_ro_load_wind0 " + std::to_string(c.w0));
  store(6, "fw_dblk_dbg_ro_load_wind1 " + std::to_string(c.w1));
  store(6, "fw_dblk_dbg_ro_load_wind2 " + std::to_string(c.w2));
  store(6, "fw_dblk_dbg_ro_load_wind3 " + std::to_string(c.w3));
  f_.words(cvx_host::di_buffer::dblk_h)[3] = (5u << 20) | 17u;
  debug_level_var() = 350;
  frame();
  EXPECT_EQ(log_count_prefix("PQ_debug: h_hist_sum["), c.h_lines);
  EXPECT_EQ(log_count_prefix("PQ_debug: v_hist_sum["), c.v_lines);
  // The two kinds of line must add up to the total, so nothing else prints at 350.
  EXPECT_EQ(pq_lines(), c.h_lines + c.v_lines);
}

// The third case is cut to 0..3840 and 0..2160, which gives the full counts. In the fourth, 3839
// up to a huge end leaves one column. The last has its ends reversed and prints nothing.
INSTANTIATE_TEST_SUITE_P(Windows, HistogramTrace,
                         ::testing::Values(window_case{2, 4, 0, 0, 2, 0}, window_case{0, 0, 10, 13, 0, 3},
                                           window_case{-5, 100000, -1, 5000, 3840, 2160},
                                           window_case{3839, 2147483647, 2159, 2160, 1, 1},
                                           window_case{9, 3, 7, 1, 0, 0}));

TEST_F(Level, HistogramLineFormat) {
  store(6, "fw_dblk_dbg_ro_load_wind0 3");
  store(6, "fw_dblk_dbg_ro_load_wind2 4");
  // The low part of the word is the sum, 17, and the part from bit 20 up is the count, 5. Both are
  // printed right-aligned in six places, and the window 3..4 selects just this entry.
  f_.words(cvx_host::di_buffer::dblk_h)[3] = (5u << 20) | 17u;
  debug_level_var() = 350;
  frame();
  EXPECT_TRUE(kernel_host::log_contains("PQ_debug: h_hist_sum[3]=    17, h_hist_cnt[3]=     5"));
}

}  // namespace
}  // namespace weavix_test
