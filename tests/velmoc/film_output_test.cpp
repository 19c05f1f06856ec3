// Output phase step: the cadence step from n:m and the detected row, the bad-edit count
// step, the plain start frames after a counter restart, the phase correction spread over
// frames with its per-frame limit, the 20-bit field clamp, and the host mix accounting.
#include <cmath>

#include "film_output.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

constexpr uint32_t REG_FILM = 0x8117;
constexpr uint32_t REG_STEP = 0x8007;
constexpr uint32_t ONE = 0x80000;

// Share of new pictures per input frame, rows 1 to 18, as the film ratio list gives them.
constexpr int ratio_num[19] = {1, 1, 2, 4, 4, 5, 1, 5, 5, 4, 5, 1, 3, 1, 2, 1, 2, 3, 12};
constexpr int ratio_den[19] = {1, 2, 5, 10, 10, 12, 4, 6, 12, 5, 12, 3, 10, 5, 10, 6, 15, 5, 25};

// The step in 1/2^19 of an input frame, truncated at each division as the hardware field is.
uint32_t want_step(uint32_t mode, uint32_t n, uint32_t m) {
  const int k = mode <= 18 ? static_cast<int>(mode) : 0;
  const long double v = std::floor(static_cast<long double>(ratio_num[k]) * n * 8388608.0L /
                                   (static_cast<long double>(ratio_den[k]) * m));
  return static_cast<uint32_t>(std::floor(v / 16));
}

class FilmOutput : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    rec().frc_n = 1;
    rec().frc_m = 1;
    configure(1920, 1080, 0);
  }
  uint32_t step() { return reg(REG_STEP) & 0xFFFFF; }
  // Input and ME stage of frames frames with the hardware cadence mode; the last step.
  uint32_t run(uint32_t mode, int frames) {
    poke(REG_FILM, mode << 8);
    for (int i = 0; i < frames; ++i) {
      inp();
      dae();
    }
    return step();
  }
};

struct step_case {
  const char* name;
  uint8_t n, m;
  uint32_t mode;
};

class CadenceStep : public FilmOutput, public ::testing::WithParamInterface<step_case> {};

TEST_P(CadenceStep, FromRatioAndCadence) {
  const step_case& c = GetParam();
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;  // the cadence's own share of new pictures
  rec().frc_n = c.n;
  rec().frc_m = c.m;
  // Past the three plain start frames the correction has nothing to add with aligned phases.
  EXPECT_EQ(run(c.mode, 8), want_step(c.mode, c.n, c.m));
  EXPECT_EQ(ctx()->film_state.step_base, want_step(c.mode, c.n, c.m));
}

INSTANTIATE_TEST_SUITE_P(Cases, CadenceStep,
                         ::testing::Values(step_case{"video_1_1", 1, 1, 0}, step_case{"film32_1_1", 1, 1, 2},
                                           step_case{"film22_1_1", 1, 1, 1}, step_case{"video_2_5", 2, 5, 0},
                                           step_case{"film32_2_5", 2, 5, 2}, step_case{"video_1_2", 1, 2, 0},
                                           step_case{"film22_1_2", 1, 2, 1}, step_case{"film32_1_2", 1, 2, 2},
                                           step_case{"film87_1_1", 1, 1, 16},
                                           // rows past the ratio list step as video
                                           step_case{"film1010_1_1", 1, 1, 23}),
                         case_name());

TEST_F(FilmOutput, KnownValues) {
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  EXPECT_EQ(run(0, 6), 0x80000u);
  EXPECT_EQ(run(2, 6), 0x33333u);  // two fifths of a frame
}

TEST_F(FilmOutput, ZeroOutputFramesGiveZero) {
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  rec().frc_n = 1;
  rec().frc_m = 0;
  EXPECT_EQ(run(2, 6), 0u);
}

TEST_F(FilmOutput, BadEditCountSetsTheStep) {
  // Two new pictures counted in five input frames make two fifths of a frame per output
  // frame, whatever the cadence row says.
  // The count reaches the ME stage in the input stage's record; the input stage counts the
  // pictures itself, so the test rewrites the count in the record it has just sent.
  auto frames = [&](int k) {
    poke(REG_FILM, 0);
    for (int i = 0; i < k; ++i) {
      inp();
      frc_queue* const cnt[2] = {&trans()->inp2me.flag_cnt, &trans()->inp2me.set_sum};
      const int32_t value[2] = {2, 5};
      for (int q = 0; q < 2; ++q) {
        const int32_t last = (cnt[q]->wr_idx + FRC_QUEUE_LEN - 1) % FRC_QUEUE_LEN;
        cnt[q]->buf[last] = value[q];
      }
      dae();
    }
  };
  frames(6);
  EXPECT_EQ(step(), 0x33333u);
  EXPECT_EQ(ctx()->film_state.step_base, 0x33333u);
  // The bypass keeps the cadence's step.
  ctx()->g_stfilm_ctrl_para.froce_badedit_dae_bypass = 1;
  frames(2);
  EXPECT_EQ(step(), 0x80000u);
}

TEST_F(FilmOutput, SetStepSwitchIsThePlainCadenceStep) {
  auto f = symbol<uint32_t (*)(uint32_t, uint32_t, uint32_t)>("set_step_switch");
  ASSERT_NE(f, nullptr);
  for (uint32_t mode = 0; mode < 27; ++mode) {
    EXPECT_EQ(f(mode, 1, 1), want_step(mode, 1, 1)) << mode;
    EXPECT_EQ(f(mode, 2, 5), want_step(mode, 2, 5)) << mode;
  }
  EXPECT_EQ(f(2, 1, 0), 0u);
  // 255:1 at video would need 29 bits: the 64-bit product keeps it exact.
  EXPECT_EQ(f(0, 255, 1), 255u * ONE);
}

TEST_F(FilmOutput, StepIsClampedToItsField) {
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  ctx()->g_stfilm_ctrl_para.bade_step_adjust = 0;
  rec().frc_n = 5;
  rec().frc_m = 2;
  EXPECT_EQ(run(0, 6), 0xFFFFFu);
}

TEST_F(FilmOutput, WithoutAdjustmentTheStepStands) {
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  ctx()->g_stfilm_ctrl_para.bade_step_adjust = 0;
  poke(0x817B, 64);  // the output sits half a frame off
  EXPECT_EQ(run(2, 8), 0x33333u);
}

TEST_F(FilmOutput, HostMixCountMovesTheMcCounterAndIsCleared) {
  inp();
  dae();
  const int32_t before = sync().mc_frm_cnt;
  rec().mix_cnt = 2;
  inp();
  dae();
  EXPECT_EQ(sync().mc_frm_cnt, before + 2);
  EXPECT_EQ(rec().mix_cnt, 0);
}

TEST_F(FilmOutput, StrengthFollowsDejudderOrDeblur) {
  ctx()->g_stfrcglb_para.ctm_dejudder_level = 4;
  ctx()->g_stfrcglb_para.ctm_deblur_level = 20;  // held at 10
  inp();
  dae();
  EXPECT_EQ((reg(0x817B) >> 16) & 0xFFu, 4u * 255u / 10u);
  EXPECT_EQ(reg(0x817B) >> 24, 4u * 255u / 10u);
  EXPECT_EQ(ctx()->film_state.deblur_video_flag, 0);
  EXPECT_NE(reg(0x8178) & 0x80000000u, 0u);
}

// Phase correction: when the ME stage moves to a new input frame one frame ahead while the
// output sits half a frame into the shown one, the missing half frame is added over frames,
// no more than the per-frame limit each.
TEST_F(FilmOutput, PhaseErrorIsSpreadOverFramesWithinTheLimit) {
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  poke(0x80A3, 3);         // the ME stage works on buffer 3
  poke(0x80AB, 4u << 16);  // four input buffers
  EXPECT_EQ(run(2, 8), 0x33333u);
  poke(0x8089, 5u << 16);  // a new input frame, id 5
  poke(0x817B, 64);        // output phase: half a frame
  std::vector<uint32_t> steps;
  for (int i = 0; i < 4; ++i) {
    inp();
    sync().inp_place[5] = 1;
    sync().inp_place[3] = 0;
    dae();
    steps.push_back(step());
  }
  // Error U = 1 frame - 64/128 = 0x40000. Limit Q = min(126, 6 x 1 x 8) = 48/128 = 0x30000 a
  // frame: one frame of 0x30000, then the remainder 0x10000, then nothing.
  const uint32_t M = 0x33333;
  EXPECT_EQ(steps, (std::vector<uint32_t>{M + 0x30000, M + 0x10000, M, M}));
}

// A phase error larger than a frame while the ME stage runs ahead is taken by combining
// frames: the step past one frame, then a one-frame step with the mix marked in progress.
TEST_F(FilmOutput, MeRunningAheadCombinesFrames) {
  ctx()->g_stfilm_ctrl_para.badedit_all_en = 0;
  poke(0x80A3, 3);
  poke(0x80AB, 4u << 16);
  EXPECT_EQ(run(2, 8), 0x33333u);
  poke(0x817B, 64);
  std::vector<uint32_t> steps;
  std::vector<int> mixing;
  for (int i = 0; i < 2; ++i) {
    inp();
    sync().inp_place[sync().dae_inp_id & 15] = 2;
    sync().inp_place[3] = 0;
    dae();
    steps.push_back(step());
    mixing.push_back(sync().mix_in_progress);
  }
  // U = 2 frames - half a frame = 0xC0000; limit min(126, 96) = 96/128 = 0x60000 a frame, two
  // frames of it. 0x33333 + 0x60000 passes one frame by 0x13333.
  EXPECT_EQ(steps, (std::vector<uint32_t>{0x13333, ONE}));
  EXPECT_EQ(mixing, (std::vector<int>{0, 1}));
  EXPECT_EQ(reg(0x812E) & 7u, 7u);
}

}  // namespace
}  // namespace velmoc_test
