// The deinterlacer at the output site: the cue counter of still interlaced frames, the CFR
// phase list, and the registers written every output frame.
#include "motion_fixture.h"

namespace weavix_test {
namespace {

// The count goes up by one per still frame and the flags need more than six, so frames 1 to 6 read
// 0 and frame 7 reads 1. The three slot flags rise together, and the same value goes out in bits 0
// and 4 of 0xd296.
TEST_F(Motion, CueFlagsAfterSevenStillFrames) {
  scene s;  // interlaced, the film difference stays 0
  for (int n = 1; n <= 7; ++n) {
    frame(s);
    const uint8_t want = n > 6 ? 1 : 0;
    EXPECT_EQ(slot().cue_flag_a, want) << n;
    EXPECT_EQ(slot().cue_flag_b, want) << n;
    EXPECT_EQ(slot().cue_flag_c, want) << n;
    EXPECT_EQ(field(0xd296, 0, 1), want) << n;
    EXPECT_EQ(field(0xd296, 4, 1), want) << n;
  }
  // With the seven above this makes 20 still frames, twice the limit, so a count of 10 shows that
  // the counter saturates.
  frames(s, 13);
  EXPECT_EQ(counters().diff02_zeros_cnt, 10);  // held at 10
  EXPECT_EQ(slot().cue_flag_a, 1);
  // A frame difference above 1299 starts the count again.
  param().film.hist_dif02[FILM_HIST_LEN - 1] = 1300;
  frame(s);
  EXPECT_EQ(counters().diff02_zeros_cnt, 0);
  EXPECT_EQ(slot().cue_flag_a, 0);
  EXPECT_EQ(field(0xd296, 0, 1), 0u);
  // 1299 is the largest difference that still counts as still. The count restarts from 0 and
  // reaches 1, not the 10 it held before, so the flags need another full run of seven frames.
  param().film.hist_dif02[FILM_HIST_LEN - 1] = 1299;
  frame(s);
  EXPECT_EQ(counters().diff02_zeros_cnt, 1);
}

struct cue_off_case {
  const char* name;
  uint32_t dpe_format_flags;
  const char* store;
};

class CueOff : public Motion, public ::testing::WithParamInterface<cue_off_case> {};

TEST_P(CueOff, CountStays) {
  // The text has to be accepted: a rejected one would leave the parameter as it was, and the
  // disabled case uses 0x8080, which holds the 0x0080 bit that does count.
  if (GetParam().store[0] != '\0') {
    ASSERT_GT(store(1, GetParam().store), 0);
  }
  scene s;
  s.dpe_format_flags = GetParam().dpe_format_flags;
  frames(s, 10);
  EXPECT_EQ(counters().diff02_zeros_cnt, 0);
  EXPECT_EQ(slot().cue_flag_c, 0);
}

INSTANTIATE_TEST_SUITE_P(Motion, CueOff,
                         ::testing::Values(cue_off_case{"progressive_0x800", 0x800, ""},
                                           cue_off_case{"progressive_0x4000", 0x4000, ""},
                                           cue_off_case{"other_format", 0, ""},
                                           cue_off_case{"disabled", 0x8080, "fw_cue_ctrl 0"}),
                         [](const ::testing::TestParamInfo<cue_off_case>& i) { return std::string(i.param.name); });

TEST_F(Motion, InterlacedFormatBitsEachCount) {
  scene s;
  s.dpe_format_flags = 0x0080 | 0x0800;  // interlaced wins
  // Seven is the smallest run that raises the flag, so this fails if even one frame with both bits
  // set is taken as progressive.
  frames(s, 7);
  EXPECT_EQ(slot().cue_flag_a, 1);
}

// The host's phase of each frame, and set_flag under a shift of 0 to 3 frames.
const uint32_t phases[8] = {1, 0, 0, 1, 1, 0, 1, 0};

struct cfr_case {
  const char* name;
  const char* shift;
  int delay;
};

class Cfr : public Motion, public ::testing::WithParamInterface<cfr_case> {};

TEST_P(Cfr, PhaseOfAnEarlierFrame) {
  ASSERT_GT(store(1, std::string("fw_cfr_phase_shift ") + GetParam().shift), 0);
  scene s;
  s.dpe_v_sig_fmt = 1;
  for (int n = 0; n < 8; ++n) {
    s.dbdr_flag = phases[n];
    frame(s);
    const int from = n - GetParam().delay;
    // Until enough frames have passed, the list still holds its initial zeros. With shift 3,
    // frames 0 to 2 expect 0, and frame 3 expects phases[0], which is 1.
    const uint32_t want = from >= 0 ? phases[from] : 0;
    EXPECT_EQ(slot().set_flag, want) << "frame " << n;
    EXPECT_EQ(field(0xd281, 0, 1), want) << "frame " << n;
    EXPECT_EQ(field(0xd281, 1, 1), 1u);
    EXPECT_EQ(slot().cfr_flag, 1);
    EXPECT_EQ(field(0xd023, 10, 1), 1u);
  }
}

// Shifts above 3 wrap to the four-frame list.
INSTANTIATE_TEST_SUITE_P(Motion, Cfr,
                         ::testing::Values(cfr_case{"shift_0", "0", 0}, cfr_case{"shift_1", "1", 1},
                                           cfr_case{"shift_2", "2", 2}, cfr_case{"shift_3", "3", 3},
                                           cfr_case{"shift_5_wraps", "5", 1}, cfr_case{"shift_255_wraps", "255", 3}),
                         [](const ::testing::TestParamInfo<cfr_case>& i) { return std::string(i.param.name); });

// The list must take in the phase of a frame even while the signal is absent; otherwise the first
// frames after the signal appears would use stale phases.
TEST_F(Motion, CfrListMovesWithoutTheCfrSignal) {
  ASSERT_GT(store(1, "fw_cfr_phase_shift 3"), 0);
  scene s;
  for (int n = 0; n < 3; ++n) {
    s.dbdr_flag = phases[n];  // 1, 0, 0
    frame(s);
    EXPECT_EQ(slot().cfr_flag, 0);
    EXPECT_EQ(slot().set_flag, 0);
    EXPECT_EQ(field(0xd023, 10, 1), 0u);
  }
  // The signal appears on the fourth frame, with a phase of 0. The 1 expected below can then come
  // only from the first frame, recorded while cfr_flag was still 0.
  s.dpe_v_sig_fmt = 1;
  s.dbdr_flag = 0;
  frame(s);
  EXPECT_EQ(slot().set_flag, 1);  // the first frame's phase, three frames back
  EXPECT_EQ(counters().cfr_phase_list[3], 1);
  ASSERT_GT(store(1, "fw_cfr_ctrl 0"), 0);
  frame(s);
  EXPECT_EQ(slot().cfr_flag, 0);
}

TEST_F(Motion, OutputSiteWritesInOrder) {
  cvx_host::di_reg_preset(0xd718, 0);  // the DCT gain field stays with the hardware
  scene s;
  load(s);
  run_dae(f_);
  ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
  ASSERT_EQ(table_->dpe_calc(&f_.dpe), 0);
  // Clearing here leaves only the writes of dpe_write in the log, so nothing from the analysis
  // site or the calc is compared with the list below.
  cvx_host::di_reg_logs_clear();
  ASSERT_EQ(table_->dpe_write(&f_.dpe, ops()), 0);
  struct w {
    bool bits;
    uint32_t reg, value, start, count;
  };
  // SD thresholds, MCDI on, phase bit, no cue, post-NR strengths, then the DCT stage control.
  const w want[] = {
      {false, 0xd41b, 0x24182418, 0, 0}, {false, 0xd41c, 0x18102014, 0, 0}, {false, 0xd41e, 0x1c140c04, 0, 0},
      {false, 0xd41f, 0x60463824, 0, 0}, {false, 0xd420, 0x1c140c04, 0, 0}, {false, 0xd421, 0x3f383020, 0, 0},
      {true, 0xd404, 0, 16, 10},         {true, 0xd404, 0, 0, 10},          {false, 0xd401, 0x08080808, 0, 0},
      {true, 0xd402, 8, 24, 6},          {true, 0xd400, 0, 1, 1},           {true, 0xd40a, 0, 0, 6},
      {true, 0xd281, 1, 1, 1},           {true, 0xd281, 0, 0, 1},           {true, 0xd023, 0, 10, 1},
      {true, 0xd296, 0, 0, 1},           {true, 0xd296, 0, 4, 1},           {false, 0xd505, 24, 0, 0},
      {false, 0xd506, 24, 0, 0},         {true, 0xd511, 32, 12, 10},        {true, 0xd512, 64, 12, 10},
      {true, 0xd513, 128, 12, 10},       {true, 0xd514, 32, 12, 10},        {true, 0xd515, 64, 12, 10},
      {true, 0xd516, 128, 12, 10},       {true, 0xd720, 7, 10, 3},
  };
  const auto& got = writes();
  // The sizes must match before the loop, because it runs over got and would index past the end of
  // want after one extra write.
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].bits, want[i].bits) << i;
    EXPECT_EQ(got[i].reg, want[i].reg) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
    if (want[i].bits) {
      EXPECT_EQ(got[i].start, want[i].start) << i;
      EXPECT_EQ(got[i].count, want[i].count) << i;
    }
  }
}

TEST_F(Motion, OutputSiteStatisticsTraceOneLinePerLevel) {
  scene s;
  s.win_dif02_raw = 55;
  for (int level = 260; level <= 266; ++level) {
    // The level selects what is traced: 262 to 266 stand for windows 0 to 4, while 260 and 261
    // give one line whose text is not checked here.
    debug_level_var() = level;
    kernel_host::log_clear();
    frame(s);
    std::vector<std::string> got;
    for (const std::string& l : kernel_host::log_lines())
      if (l.rfind("PQ_debug: ", 0) == 0) got.push_back(l);
    ASSERT_EQ(got.size(), 1u) << level;
    if (level >= 262) {
      const std::string head = "PQ_debug: wnd[" + std::to_string(level - 262) + "]: dif02=55,";
      EXPECT_EQ(got[0].rfind(head, 0), 0u) << got[0];
    }
  }
}

struct post_nr_case {
  const char* name;
  uint8_t film_mode;
  const char* store;  // block 22 text, or ""
  uint8_t level;
  int32_t str[3];
};

class PostNr : public Motion, public ::testing::WithParamInterface<post_nr_case> {};

// Video 24 / 32 64 128, film 48 / 128 256 512; with the mode enable off the image is kept.
TEST_P(PostNr, StrengthsByFilmMode) {
  const post_nr_case& c = GetParam();
  if (*c.store) {
    ASSERT_GT(store(22, c.store), 0);
  }
  using ctrl_fn = void (*)(di_frame_state*, const di_core_param*);
  // The function is called directly, without running a frame, through its symbol in the module.
  // The cast has no type check, so ctrl_fn must match the real signature.
  auto ctrl = reinterpret_cast<ctrl_fn>(kernel_host::module_symbol(mod_, "di_post_nr_ctrl"));
  ASSERT_NE(ctrl, nullptr);
  di_frame_state& s = slot();
  // 1 is a value that neither the video nor the film case produces, so the disabled case can tell
  // untouched fields from written ones.
  s.post_nr_lo = s.post_nr_hi = 1;
  for (int32_t& v : s.post_nr_str) v = 1;
  param().film.film_mode = c.film_mode;
  ctrl(&s, &param());
  EXPECT_EQ(s.post_nr_lo, c.level);
  EXPECT_EQ(s.post_nr_hi, c.level);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(s.post_nr_str[i], c.str[i % 3]) << i;
}

INSTANTIATE_TEST_SUITE_P(Motion, PostNr,
                         ::testing::Values(post_nr_case{"video", 0, "", 24, {32, 64, 128}},
                                           post_nr_case{"film", 2, "", 48, {128, 256, 512}},
                                           post_nr_case{"disabled", 1, "fw_di_post_nr_mode_en 0", 1, {1, 1, 1}}),
                         [](const ::testing::TestParamInfo<post_nr_case>& i) { return std::string(i.param.name); });

TEST_F(Motion, PostNrWritesNeedTheirEnable) {
  ASSERT_GT(store(22, "fw_di_post_nr_register_set_en 0"), 0);
  cvx_host::di_reg_logs_clear();
  frame(scene{});
  // The range takes in the addresses between the post-NR registers too, such as 0xd507, so a stray
  // write there is caught as well.
  for (uint32_t r = 0xd505; r <= 0xd516; ++r) EXPECT_TRUE(writes_to(r).empty()) << std::hex << r;
  EXPECT_FALSE(writes_to(0xd281).empty());  // the phase and cue bits still go out
}

TEST_F(Motion, MotionOverlayDigits) {
  ASSERT_GT(store(1, "fw_motion_7_flag_en 1"), 0);
  ASSERT_GT(store(1, "fw_di_static_patch_en 0"), 0);
  // A flickering SD picture: the flag shows in row 2, column 2.
  scene s;
  s.detail_h = 1000;
  s.detail_v = 1000;
  // The level swings by 300 from one frame to the next. Ten frames give the detector enough
  // history to set its flag, which the assertion after the loop confirms before the digits are
  // read.
  for (int i = 0; i < 10; ++i) {
    s.apl = i % 2 ? 1300 : 1000;
    frame(s);
  }
  ASSERT_EQ(flicker(), 1);
  EXPECT_EQ(field(0xd528, 8, 8), 0x80u | 0x10u | 1u);  // row 2 column 2: shown, attribute 1, digit 1
  EXPECT_EQ(field(0xd528, 0, 8), 0x90u);               // column 1: fw_mot_state[1] stays 0
}

}  // namespace
}  // namespace weavix_test
