// Stage drivers: cadence and ratio tables, the output phase step and phase counter, the frame
// counters, the force-fallback delay lines with the mix-count drain, resynchronisation by
// buffer id, the failure rule for a missing host record, and no heap use on the frame path.
#include <cstring>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

constexpr uint32_t REG_FILM = 0x8117;   // hardware film mode (bits 8-15) and phase (bits 0-7)
constexpr uint32_t REG_STEP = 0x8007;   // output phase step, bits 0-19
constexpr uint32_t REG_NEW = 0x80AF;    // new-frame flag, bit 0
constexpr uint32_t REG_MC_ID = 0x80D0;  // MC current id bits 8-11, resynchronise bit 31
constexpr uint32_t REG_ME_ID = 0x80A3;
constexpr uint32_t REG_ME_BUF = 0x8113;  // bit 20 resynchronise, bits 12-15 current output id
constexpr uint32_t RESYNC_ME = 1u << 20;
constexpr uint32_t RESYNC_MC = 0x80000000u;

uint32_t film_reg(uint32_t mode, uint32_t phase) { return (mode << 8) | phase; }

// New-frame patterns and film ratios of the 27 cadence rows, as the hardware documents them.
constexpr uint32_t pattern_of[27] = {1,     1,     0x5,      0x95,     0x55,   0x295,   0x1,  0x1F,   0x255,
                                     0xF,   0x155, 0x1,      0x49,     0x1,    0x11,    0x1,  0x81,   0xB,
                                     0x555555, 0x555533, 0x3, 0x4111, 0x44111, 0x1,   0x1001, 0x1111, 0x45};
constexpr uint32_t ratio_of[27] = {128, 64, 51, 51, 51, 53, 32, 106, 53, 102, 53, 42, 38, 25,
                                   25,  21, 17, 76, 61, 61, 64, 25, 26,  12, 12, 25, 38};

class StageTest : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);
    poke(0xD020, 1);  // input id from 0x8089 bits 0-3
    // The driver's own bookkeeping is checked on the hardware's cadence decision; film
    // detection and its output step have suites of their own.
    ctx()->g_stfilm_ctrl_para.film_ctrl_en = 0;
    // The ME control would rebuild the fallback outputs these tests send.
    ctx()->g_stMeCtrl_Para.fw_me_en = 0;
  }
  uint32_t step() { return reg(REG_STEP) & 0xFFFFF; }
  // Sends one ME-to-MC record carrying the given forced flag and level and global level.
  void send_me(uint8_t flag, uint8_t level, uint8_t glb = 0) {
    ctx()->fb_state.force_fb_flag = flag;
    ctx()->fb_state.force_fb_level = level;
    ctx()->fb_state.glb_fb_level = glb;
    dae();
  }
  const uint8_t* line() { return hold().force_fb_list; }
  const uint8_t* vline() { return hold().vsync_force_fb_list; }
};

// ---- cadence tables --------------------------------------------------------------------------

TEST_F(StageTest, NewFrameFlagFollowsTheCadencePatternOfEveryMode) {
  ctx()->g_stfilm_ctrl_para.film_ctrl_en = 0;  // the hardware's decision alone
  for (uint32_t mode = 0; mode < 27; ++mode) {
    for (uint32_t phase = 0; phase < 32; ++phase) {
      poke(REG_FILM, film_reg(mode, phase));
      const int want = static_cast<int>((pattern_of[mode] >> phase) & 1u);
      ASSERT_EQ(inp(), want) << "mode " << mode << " phase " << phase;
      ASSERT_EQ(reg(REG_NEW) & 1u, static_cast<uint32_t>(want)) << "mode " << mode << " phase " << phase;
    }
  }
}

struct flag_case {
  const char* name;
  uint32_t mode, phase;
  int flag;
};

class CadenceFlag : public StageTest, public ::testing::WithParamInterface<flag_case> {};

TEST_P(CadenceFlag, HardwareDecision) {
  const flag_case& c = GetParam();
  ctx()->g_stfilm_ctrl_para.film_ctrl_en = 0;
  poke(REG_FILM, film_reg(c.mode, c.phase));
  EXPECT_EQ(inp(), c.flag);
  EXPECT_EQ(reg(REG_NEW) & 1u, static_cast<uint32_t>(c.flag));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CadenceFlag,
    ::testing::Values(flag_case{"video_phase0", 0, 0, 1}, flag_case{"video_phase1", 0, 1, 0},
                      flag_case{"mode1_phase0", 1, 0, 1}, flag_case{"mode1_phase3", 1, 3, 0},
                      flag_case{"mode3_phase7", 3, 7, 1}, flag_case{"mode3_phase6", 3, 6, 0},
                      flag_case{"mode18_phase22", 18, 22, 1}, flag_case{"mode19_phase2", 19, 2, 0},
                      flag_case{"mode19_phase4", 19, 4, 1},
                      // past the table every mode has a one-frame loop
                      flag_case{"mode27_phase0", 27, 0, 1}, flag_case{"mode200_phase1", 200, 1, 0},
                      // phases from 32 on read bit 31, clear in every pattern
                      flag_case{"video_phase40", 0, 40, 0}, flag_case{"mode18_phase255", 18, 255, 0}),
    case_name());

TEST_F(StageTest, FilmDecisionReplacesTheHardwareOneWhileFilmControlIsOn) {
  // With film control off the driver keeps the hardware flag: cadence 2 at phase 1 is a repeat.
  ctx()->g_stfilm_ctrl_para.film_ctrl_en = 0;
  poke(REG_FILM, film_reg(2, 1));
  EXPECT_EQ(inp(), 0);
  // With it on, the film detector's flag, phase and mode travel on, whatever the hardware's
  // phase says.
  ctx()->g_stfilm_ctrl_para.film_ctrl_en = 1;
  poke(REG_FILM, film_reg(2, 1));
  const int flag = inp();
  const frc_film_state& f = ctx()->film_state;
  EXPECT_EQ(flag, f.film_new_frame_flag);
  frc_trans* t = trans();
  const int last = (t->inp2me.film_mode.wr_idx + FRC_QUEUE_LEN - 1) % FRC_QUEUE_LEN;
  EXPECT_EQ(t->inp2me.film_mode.buf[last], f.film_mode);
  EXPECT_EQ(t->inp2me.film_phase.buf[last], f.film_phase);
  EXPECT_EQ(t->inp2me.new_frame_flag.buf[last], flag);
}

TEST_F(StageTest, StepOfEveryModeAtOneToOne) {
  rec().frc_n = 1;
  rec().frc_m = 1;
  inp();
  for (uint32_t mode = 0; mode < 27; ++mode) {
    poke(REG_FILM, film_reg(mode, 0));
    dae();
    // ratio / 128 input frames per output frame, in 1/2^19 of a frame.
    ASSERT_EQ(step(), ratio_of[mode] * 0x80000u / 128u) << "mode " << mode;
  }
}

TEST_F(StageTest, ModePastTheTableStepsOneFrameAndLogs) {
  rec().frc_n = 1;
  rec().frc_m = 1;
  inp();
  poke(REG_FILM, film_reg(27, 0));
  kernel_host::log_clear();
  dae();
  EXPECT_EQ(step(), 0x80000u);
  EXPECT_TRUE(kernel_host::log_contains("[frc]: <kiln>: film_mode ERROR"));
  frc_module_log_level = 2;
  kernel_host::log_clear();
  dae();
  EXPECT_FALSE(kernel_host::log_contains("[frc]: <kiln>: film_mode ERROR"));
  frc_module_log_level = 0;
}

// ---- output step and phase ------------------------------------------------------------------

struct step_case {
  const char* name;
  uint8_t n, m;
  uint32_t mode;
  uint32_t step;
};

class OutputStep : public StageTest, public ::testing::WithParamInterface<step_case> {};

TEST_P(OutputStep, FromRatioAndCadence) {
  const step_case& c = GetParam();
  rec().frc_n = c.n;
  rec().frc_m = c.m;
  poke(REG_FILM, film_reg(c.mode, 0));
  inp();
  dae();
  EXPECT_EQ(step(), c.step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputStep,
    ::testing::Values(
        step_case{"same_rate_video", 1, 1, 0, 0x80000},         // exactly one input frame
        step_case{"same_rate_60_60", 60, 60, 0, 0x80000},
        step_case{"ratio_2_5_video", 2, 5, 0, 209715},          // (128*2*65536/5 = 3355443) >> 4
        step_case{"ratio_2_5_mode1", 2, 5, 1, 104857},          // (64*2*65536/5 = 1677721) >> 4
        step_case{"ratio_5_2_mode2", 5, 2, 2, 522240},          // 51*5*65536/2 >> 4
        step_case{"m_zero", 3, 0, 0, 0},
        step_case{"two_frames_held", 2, 1, 0, 0xFFFFF},         // 0x100000 does not fit 20 bits
        step_case{"just_below_two", 199, 100, 0, 0xFEB85},      // 128*199*65536/100 >> 4 = 1043333
        step_case{"fastest_ratio_held", 255, 1, 0, 0xFFFFF}),
    case_name());

TEST_F(StageTest, StepFieldKeepsTheOtherBitsOfItsRegister) {
  poke(REG_STEP, 0xABC00000u);
  rec().frc_n = 1;
  rec().frc_m = 1;
  inp();
  dae();
  EXPECT_EQ(reg(REG_STEP), 0xABC80000u);
}

class PhaseTest : public StageTest {
 public:
  std::vector<int> run(uint8_t m, int frames) {
    rec().frc_n = 1;
    rec().frc_m = m;
    inp();
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
      dae();
      out.push_back(sync().frc_phs);
    }
    return out;
  }
};

TEST_F(PhaseTest, SequenceFromReset) {
  // (counter - 2) mod m with a truncating remainder: the first two come out as -2 and -1.
  EXPECT_EQ(run(5, 8), (std::vector<int>{254, 255, 0, 1, 2, 3, 4, 0}));
}

TEST_F(PhaseTest, SequenceForSmallRatios) {
  EXPECT_EQ(run(1, 4), (std::vector<int>{0, 0, 0, 0}));
  configure(1920, 1080, 0);
  EXPECT_EQ(run(2, 5), (std::vector<int>{0, 255, 0, 1, 0}));
  configure(1920, 1080, 0);
  EXPECT_EQ(run(0, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(PhaseTest, SaturatedCounterRestartsWherePhaseContinues) {
  rec().frc_n = 1;
  rec().frc_m = 5;
  inp();
  sync().me_sat_cnt = 0x7ffffffe;
  std::vector<int> ph;
  std::vector<int32_t> cnt;
  for (int i = 0; i < 4; ++i) {
    dae();
    ph.push_back(sync().frc_phs);
    cnt.push_back(sync().me_sat_cnt);
  }
  // 0x7ffffffc mod 5 = 4, 0x7ffffffd mod 5 = 0; then the counter restarts at 0 + 3.
  EXPECT_EQ(ph, (std::vector<int>{4, 0, 1, 2}));
  EXPECT_EQ(cnt, (std::vector<int32_t>{0x7fffffff, 3, 4, 5}));
}

TEST_F(StageTest, CountersWrapPastZeroAndSaturate) {
  frc_stage_frame& s = sync();
  s.inp_frm_cnt = -1;
  s.me_frm_cnt = 0x7fffffff;
  s.mc_frm_cnt = 5;
  s.inp_sat_cnt = 0x7fffffff;
  s.mc_sat_cnt = 0x7ffffffe;
  frame();
  EXPECT_EQ(s.inp_frm_cnt, 1);  // -1 steps over 0
  EXPECT_EQ(s.me_frm_cnt, INT32_MIN);
  EXPECT_EQ(s.mc_frm_cnt, 6);
  EXPECT_EQ(s.inp_sat_cnt, 0x7fffffff);
  EXPECT_EQ(s.mc_sat_cnt, 0x7fffffff);
  frame();
  EXPECT_EQ(s.mc_sat_cnt, 0x7fffffff);
}

TEST_F(StageTest, RecordsCarryTheFrameIndexBeforeTheStep) {
  sync().inp_frm_cnt = 41;
  sync().me_frm_cnt = 17;
  inp();
  dae();
  EXPECT_EQ(trans()->inp2me.frm_idx.buf[0], 41);
  EXPECT_EQ(trans()->me2mc.me_frm_num.buf[0], 17);
  EXPECT_EQ(trans()->me2mc_vsync.me_frm_num.buf[0], 17);
}

// ---- delay lines and the mix drain -----------------------------------------------------------

TEST_F(StageTest, MixCountDrainsOneRecordPerCombinedFrame) {
  send_me(1, 1);
  send_me(0, 2);
  send_me(1, 3);
  send_me(0, 4);
  rec().mix_cnt = 2;
  poke(REG_MC_ID, 0);
  mc();
  // Two drained plus the regular one: three records, three places.
  EXPECT_EQ(trans()->me2mc.force_fb_flag.rd_idx, 3);
  const uint8_t want[16] = {1, 0, 1, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(line(), want, 16));
  EXPECT_EQ(sync().mc_mix_cnt, 2);
  // The vsync callback drains its own queue by the MC stage's count.
  vsync();
  EXPECT_EQ(trans()->me2mc_vsync.force_fb_flag.rd_idx, 3);
  EXPECT_EQ(0, std::memcmp(vline(), want, 16));
}

TEST_F(StageTest, ResynchronisingMcStageDoesNotDrain) {
  send_me(1, 1);
  send_me(1, 2);
  send_me(1, 3);
  rec().mix_cnt = 2;
  poke(REG_MC_ID, RESYNC_MC);  // current id 0, which no ME frame has filed: index 0
  mc();
  EXPECT_EQ(trans()->me2mc.force_fb_flag.rd_idx, 1);
  EXPECT_EQ(line()[0], 1);
  EXPECT_EQ(line()[8], 1);
  EXPECT_EQ(line()[1], 0);
}

TEST_F(StageTest, DelayLineAppliesTheSelectedEntry) {
  ASSERT_EQ(ctx()->g_stMeCtrl_Para.force_fb_delay_num, 1);  // default depth
  send_me(1, 7, 2);
  send_me(0, 0, 2);
  poke(REG_MC_ID, 0);
  mc();  // entry 0 is the forced record: not yet
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 2);
  mc();  // now at entry 1
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 7);
  const frc_region_fb_state& r = ctx()->region_fb_state;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 12; ++col) ASSERT_EQ(r.region_fb_level[12 * row + col], 7) << row << "," << col;
}

struct depth_case {
  const char* name;
  uint8_t depth;
  int entry;  // the delay-line entry the MC stage takes
};

class DelayDepth : public StageTest, public ::testing::WithParamInterface<depth_case> {};

TEST_P(DelayDepth, TakesItsEntryAndNeverReadsPastTheLine) {
  const depth_case& c = GetParam();
  ctx()->g_stMeCtrl_Para.force_fb_delay_num = c.depth;
  // After the push of this frame's (empty) record the forced entry sits at c.entry.
  uint8_t* l = hold().force_fb_list;
  std::memset(l, 0, 16);
  if (c.entry > 0) {
    l[c.entry - 1] = 1;
    l[8 + c.entry - 1] = 9;
  }
  // Bytes behind the line that an unbounded index would reach.
  hold().vsync_force_fb_list[0] = 1;
  hold().vsync_force_fb_list[8] = 4;
  poke(REG_MC_ID, 0);
  mc();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayDepth,
                         ::testing::Values(depth_case{"depth1", 1, 1}, depth_case{"depth7", 7, 7},
                                           depth_case{"depth8_takes_oldest", 8, 7},
                                           depth_case{"depth200_takes_oldest", 200, 7}),
                         case_name());

TEST_F(StageTest, ForcedLevelIsLimitedToTheFallbackMaximum) {
  send_me(1, 12);
  poke(REG_MC_ID, 0);
  mc();
  mc();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 10);
  EXPECT_EQ(ctx()->region_fb_state.region_fb_level[95], 10);
}

TEST_F(StageTest, VsyncAppliesEntryOneThenTheGlobalForcedLevel) {
  send_me(1, 5);
  send_me(0, 0);
  poke(REG_MC_ID, 0);
  vsync();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 0);
  vsync();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 5);
  ctx()->glb_state.glb_force_fb_en = 1;
  ctx()->glb_state.glb_force_fb_level = 8;
  vsync();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 8);
  EXPECT_EQ(ctx()->region_fb_state.region_fb_level[0], 8);
}

TEST_F(StageTest, FallbackGridTravelsPackedByRegionColumns) {
  frc_region_fb_state& r = ctx()->region_fb_state;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 12; ++col) r.region_fb_level[12 * row + col] = static_cast<uint8_t>(row * 12 + col + 1);
  dae();
  // 4 x 6 regions: 8 rows of 12 cells, row-major with row length 12.
  const int32_t* sent = trans()->me2mc.region_fb.buf[0];
  EXPECT_EQ(sent[0], 1);
  EXPECT_EQ(sent[13], 14);
  EXPECT_EQ(sent[95], 96);
  EXPECT_EQ(sent[96], 0);
  EXPECT_EQ(trans()->me2mc_vsync.region_fb.buf[0][50], 51);
  std::memset(r.region_fb_level, 0, sizeof r.region_fb_level);
  poke(REG_MC_ID, 0);
  mc();
  EXPECT_EQ(r.region_fb_level[13], 14);
  EXPECT_EQ(r.region_fb_level[95], 96);
}

TEST_F(StageTest, MixInProgressSendsNothing) {
  sync().mix_in_progress = 1;
  poke(REG_ME_BUF, RESYNC_ME);
  poke(REG_ME_ID, 3);
  dae();
  EXPECT_EQ(trans()->me2mc.me_buf_id.wr_idx, 0);
  EXPECT_EQ(trans()->me2mc_vsync.me_frm_num.wr_idx, 0);
  EXPECT_EQ(hold().prev_me_buf_id, 3);  // the id memory moves on
}

// ---- resynchronisation by buffer id ----------------------------------------------------------

// Three new input frames with ids 3, 5, 7 and distinct motions.
void send_inputs(StageTest* t, std::vector<uint32_t> ids) {
  (void)t;
  for (uint32_t id : ids) {
    cvx_host::reg_poke(0x8089, id);
    cvx_host::reg_poke(0x8D1E, 1000 * id);
    for (uint32_t k = 0; k < 12; ++k) cvx_host::reg_poke(0x8D30 + 4 * k, 100 * id + k);
    cvx_host::frc_record().inp_frame_cb(&cvx_host::frc_record());
  }
}

TEST_F(StageTest, MotionReportFollowsTheBufferIdOverSeveralFrames) {
  poke(REG_FILM, film_reg(0, 0));  // every input frame new
  send_inputs(this, {3, 5, 7});
  EXPECT_EQ(sync().inp2mc_wr_idx[3], 0);
  EXPECT_EQ(sync().inp2mc_wr_idx[5], 1);
  EXPECT_EQ(sync().inp2mc_wr_idx[7], 2);
  for (uint32_t id : {5u, 3u, 7u, 5u}) {
    poke(REG_MC_ID, RESYNC_MC | (id << 8));
    mc();
    for (uint32_t i = 0; i < 12; ++i) {
      ASSERT_EQ(rec().motion_report[i].index, i);
      ASSERT_EQ(rec().motion_report[i].value, 100 * id + i) << "id " << id;
    }
    EXPECT_EQ(rec().motion_report[12].index, 12u);
    EXPECT_EQ(rec().motion_report[12].value, 1000 * id);
  }
  // Without the request the report stays.
  poke(REG_MC_ID, 3u << 8);
  mc();
  EXPECT_EQ(rec().motion_report[0].value, 500u);
}

TEST_F(StageTest, RepeatedInputFramesAreNotFiled) {
  poke(REG_FILM, film_reg(2, 1));  // 2:2 cadence, phase 1: a repeat
  poke(0x8089, 4);
  inp();
  EXPECT_EQ(trans()->inp2mc.inp_id.wr_idx, 0);
  EXPECT_EQ(trans()->inp2me.inp_id.wr_idx, 0);
  EXPECT_EQ(trans()->inp2me.glb_mot.wr_idx, 1);
  EXPECT_EQ(*symbol<int32_t*>("tx_cnt"), 0);
  poke(REG_FILM, film_reg(2, 0));
  inp();
  EXPECT_EQ(trans()->inp2mc.inp_id.wr_idx, 1);
  EXPECT_EQ(*symbol<int32_t*>("tx_cnt"), 1);
  EXPECT_EQ(sync().inp_new_id, 4);
}

TEST_F(StageTest, InputRingPlaceCountsNewFramesModuloTheBufferCount) {
  poke(REG_FILM, film_reg(0, 0));
  poke(0x80AB, 3u << 8);  // three input buffers
  std::vector<int> places;
  for (uint32_t id : {1u, 2u, 3u, 4u, 5u}) {
    poke(0x8089, id);
    inp();
    places.push_back(sync().inp_place[id]);
  }
  EXPECT_EQ(places, (std::vector<int>{1, 2, 0, 1, 2}));
  poke(0x80AB, 0);  // no count: place 0
  poke(0x8089, 6);
  inp();
  EXPECT_EQ(sync().inp_place[6], 0);
}

TEST_F(StageTest, InputIdComesFromTheUpperFieldWhenTheSourceBitIsClear) {
  poke(REG_FILM, film_reg(0, 0));
  poke(0xD020, 0);
  poke(0x8089, (9u << 16) | 2u);
  inp();
  EXPECT_EQ(sync().inp_new_id, 9);
}

TEST_F(StageTest, MeStageJumpsToTheInputRecordOfItsBuffer) {
  rec().game_mode = 0x40;  // low delay: the film mode travels by buffer id
  poke(0x8089, 2);
  poke(REG_FILM, film_reg(4, 0));
  inp();
  poke(0x8089, 6);
  poke(REG_FILM, film_reg(9, 0));
  inp();
  poke(0x8089, 9);
  poke(REG_FILM, film_reg(12, 0));
  inp();
  struct me_case {
    uint32_t me_id;
    bool resync;
    int mode;
  };
  const me_case steps[] = {{6, true, 9}, {2, true, 4}, {9, true, 12}, {11, false, 12}};
  for (const me_case& s : steps) {
    poke(REG_ME_ID, s.me_id);
    poke(REG_ME_BUF, (s.resync ? RESYNC_ME : 0) | (s.me_id << 12));  // output id = ME id
    dae();
    EXPECT_EQ(hold().mode_list[s.me_id], s.mode) << "ME id " << s.me_id;
  }
}

TEST_F(StageTest, FilmModeFromTheHardwareOutsideGameMode) {
  poke(0x8116, 0x0B00);
  poke(REG_ME_ID, 1);
  dae();
  EXPECT_EQ(hold().mode_list[1], 0);
}

TEST_F(StageTest, MeRecordIsFiledUnderThePreviousBufferId) {
  poke(REG_ME_BUF, RESYNC_ME);
  poke(REG_ME_ID, 4);
  send_me(0, 0, 2);  // filed under id 0, the memory's start
  poke(REG_ME_ID, 8);
  send_me(0, 0, 6);  // filed under 4
  EXPECT_EQ(sync().me2mc_wr_idx[0], 0);
  EXPECT_EQ(sync().me2mc_wr_idx[4], 1);
  EXPECT_EQ(hold().prev_me_buf_id, 8);
  EXPECT_EQ(trans()->me2mc.me_buf_id.buf[1], 8);
  poke(REG_MC_ID, RESYNC_MC | (4u << 8));
  mc();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 6);
  poke(REG_MC_ID, RESYNC_MC);
  mc();
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 2);
}

TEST_F(StageTest, MeStageInputIdFromTheOutputBufferRing) {
  struct id_case {
    uint32_t r83f1, r83ea, r80ab;
    int id;
  };
  const id_case cases[] = {
      {5u << 4, 0, 0, 5},        // not in the delayed mode: the field itself
      {5u << 4, 3, 4, 0},        // (5 + 4 - 1) mod 4
      {0u << 4, 3, 4, 3},        // (0 + 3) mod 4
      {2u << 4, 3, 0x13, 1},     // bit 4 set: 16 buffers, (2 + 15) mod 16
      {7u << 4, 3, 0, 0},        // no count
  };
  for (const id_case& c : cases) {
    poke(0x83F1, c.r83f1);
    poke(0x83EA, c.r83ea);
    poke(0x80AB, c.r80ab);
    dae();
    EXPECT_EQ(sync().dae_inp_id, c.id) << std::hex << c.r83f1 << " " << c.r80ab;
  }
  poke(0xD020, 0);
  sync().inp_new_id = 13;
  dae();
  EXPECT_EQ(sync().dae_inp_id, 13);
}

// ---- failure rule and heap -------------------------------------------------------------------

TEST_F(StageTest, CallbacksWithoutRecordLogAndSkip) {
  sync().inp_sat_cnt = 4;
  cvx_host::reg_write_log_clear();
  kernel_host::log_clear();
  EXPECT_EQ(rec().inp_frame_cb(nullptr), 0);
  rec().dae_frame_cb(nullptr);
  rec().mc_frame_cb(nullptr);
  rec().mc_vsync_cb(nullptr);
  EXPECT_EQ(log(), std::vector<std::string>(4, "frc_data_alg: init failed"));
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_EQ(sync().inp_sat_cnt, 4);
  EXPECT_EQ(trans()->inp2me.glb_mot.wr_idx, 0);
}

TEST_F(StageTest, FrameCallbacksDoNotAllocate) {
  // Exercise every path: new and repeated frames, resynchronisation, the mix drain, overlays.
  ctx()->g_stfilm_ctrl_para.film_7_flag_en = 1;
  rec().frc_n = 2;
  rec().frc_m = 5;
  frame();  // first-use effects outside the module (host register map) settle here
  const std::size_t before = kernel_host::alloc_count();
  for (uint32_t i = 0; i < 40; ++i) {
    poke(REG_FILM, film_reg(3, i % 5));
    poke(0x8089, i & 15u);
    poke(REG_ME_BUF, (i & 1u) != 0 ? RESYNC_ME : 0);
    poke(REG_MC_ID, ((i & 2u) != 0 ? RESYNC_MC : 0) | ((i & 15u) << 8));
    rec().mix_cnt = static_cast<uint8_t>(i % 3);
    frame();
  }
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

TEST_F(StageTest, TracesPrintOnlyForTheirCode) {
  kernel_host::log_clear();
  frame();
  EXPECT_TRUE(log().empty());
  frc_dbg_en = 877;
  frame();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: frc_sw_inp ------------inp", "frc: frc_sw_dae -------------------dae",
                                             "frc: frc_sw_mc ---------------mc",
                                             "frc: frc_sw_mc_vsync ----------------vsync"}));
  frc_dbg_en = 5;
  kernel_host::log_clear();
  mc();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: frc_sw_mc  start", "frc: frc_sw_mc  end"}));
  frc_dbg_en = 244;
  kernel_host::log_clear();
  poke(REG_FILM, film_reg(0, 0));
  poke(0x8089, 6);
  poke(0x8D1E, 1234);
  sync().inp_frm_cnt = 7;
  inp();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: inp_data: frm_idx=  7,glb_mot=    1234,inp_ofrm_vld=1,id=6,film_phase=0,mode=0"}));
  frc_dbg_en = 0;
}

}  // namespace
}  // namespace velmoc_test
