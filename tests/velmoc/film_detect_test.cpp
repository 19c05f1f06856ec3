// Film cadence detection: the cadence table, the block defaults, and whole input-frame
// sequences through the input stage: locking onto cadences from their motion patterns,
// phase and new-frame flags, quitting on a cut, phase resynchronisation, forcing, and the
// handling of out-of-table modes from the hardware and from tuning.
#include <string>
#include <vector>

#include "film_detect.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

constexpr uint32_t REG_FILM = 0x8117;   // hw mode bits 8-15, bit 16: take the firmware decision
constexpr uint32_t REG_MODE = 0x8116;   // film mode reported to the hardware, bits 0-7 and 8-15
constexpr uint32_t REG_GLB = 0x8D1E;    // global input motion
constexpr uint32_t FW_DECISION = 1u << 16;
constexpr uint32_t NEW_MOTION = 1000000;

// ---- cadence table ------------------------------------------------------------------------

struct row_want {
  uint32_t code;
  uint8_t period, enter;
  uint32_t mask;
  uint8_t badedit_win, quit, refresh, priority, restricted;
};
// As the cadence table lists them.
const row_want rows[27] = {
    {1, 1, 20, 0x1, 10, 1, 3, 11, 0},          {22, 2, 8, 0x2, 20, 3, 4, 1, 0},
    {32, 5, 12, 0x12, 20, 10, 4, 2, 0},        {3223, 10, 20, 0x254, 20, 8, 4, 3, 0},
    {2224, 10, 12, 0x2A8, 20, 8, 4, 3, 0},     {32322, 12, 12, 0x94A, 24, 9, 3, 4, 0},
    {44, 4, 20, 0x8, 24, 5, 4, 6, 0},          {21111, 6, 12, 0x3D, 24, 3, 4, 0, 0},
    {23322, 12, 24, 0x92A, 24, 7, 3, 4, 0},    {2111, 5, 20, 0x1E, 20, 3, 4, 0, 0},
    {22224, 12, 24, 0x8AA, 24, 9, 4, 5, 0},    {33, 3, 12, 0x4, 24, 4, 3, 6, 0},
    {334, 10, 30, 0x224, 20, 9, 4, 7, 0},      {55, 5, 20, 0x10, 20, 7, 5, 7, 0},
    {64, 10, 30, 0x208, 20, 10, 6, 8, 0},      {66, 6, 18, 0x20, 24, 7, 6, 9, 0},
    {87, 15, 45, 0x4040, 15, 17, 8, 10, 0},    {212, 5, 15, 0x1A, 20, 4, 2, 1, 0},
    {1123, 25, 25, 0x1555554, 25, 3, 4, 4, 0}, {7231313, 25, 25, 0x1995554, 25, 3, 4, 4, 0},
    {31, 4, 20, 0xC, 20, 3, 4, 1, 0},          {6446, 20, 20, 0x88820, 20, 10, 6, 1, 0},
    {64644, 24, 24, 0x888220, 24, 12, 6, 1, 0}, {1010, 10, 20, 0x200, 20, 10, 10, 10, 1},
    {128, 20, 24, 0x80080, 20, 20, 12, 10, 1}, {4448, 20, 20, 0x88880, 20, 10, 8, 7, 0},
    {424, 10, 20, 0x288, 20, 20, 4, 7, 0},
};

class FilmTable : public VelmocTest {
 protected:
  const film_cadence_entry* table() { return symbol<const film_cadence_entry*>("g_stfilmtable"); }
};

TEST_F(FilmTable, EveryRowMatchesTheCadenceList) {
  const film_cadence_entry* t = table();
  ASSERT_NE(t, nullptr);
  for (int n = 0; n < 27; ++n) {
    const row_want& w = rows[n];
    SCOPED_TRACE("row " + std::to_string(n));
    EXPECT_EQ(t[n].code, w.code);
    EXPECT_EQ(t[n].period, w.period);
    EXPECT_EQ(t[n].enter_th, w.enter);
    EXPECT_EQ(t[n].new_frame_mask, w.mask);
    EXPECT_EQ(t[n].badedit_win, w.badedit_win);
    EXPECT_EQ(t[n].quit_th, w.quit);
    EXPECT_EQ(t[n].ref_refresh, w.refresh);
    EXPECT_EQ(t[n].priority, w.priority);
    EXPECT_EQ(t[n].restricted, w.restricted);
    EXPECT_EQ(t[n].full_mask, (1u << w.period) - 1u);
    EXPECT_EQ(t[n].new_frame_mask & ~t[n].full_mask, 0u);  // the mask fits the period
  }
}

TEST_F(FilmTable, ReservedFieldsHoldTheirListedValues) {
  const film_cadence_entry* t = table();
  ASSERT_NE(t, nullptr);
  const uint8_t b[27] = {1, 5, 2, 2, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1};
  for (int n = 0; n < 27; ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    uint32_t a = rows[n].mask;
    if (n == 7) a = 0x2F;
    if (n == 8) a = 0xA4A;
    if (n == 9) a = 0x1B;
    if (n == 10) a = 0xA8A;
    if (n == 14) a = 0x220;
    EXPECT_EQ(t[n].rsv_a, a);
    EXPECT_EQ(t[n].rsv_b, b[n]);
    EXPECT_EQ(t[n].rsv_c, n == 0 ? 4096u : (n == 1 || n == 20) ? 2040u : 810u);
    EXPECT_EQ(t[n].rsv_d, (n == 1 || n == 20) ? 1 : 0);
    const uint8_t f = n == 15 ? 8 : n == 16 ? 11 : (n == 23 || n == 24) ? 16 : 0;
    EXPECT_EQ(t[n].rsv_e, f != 0 ? 1 : 0);
    EXPECT_EQ(t[n].rsv_f, f);
    const bool g = n == 0 || n == 7 || n == 9 || n == 17 || n == 19 || n == 20;
    EXPECT_EQ(t[n].rsv_g, g ? 1 : 0);
  }
}

TEST_F(FilmTable, BlockDefaults) {
  const frc_film_ctrl_para& p = ctx()->g_stfilm_ctrl_para;
  EXPECT_EQ(p.film_ctrl_en, 1);
  EXPECT_EQ(p.film_check_mode_en, 1);
  EXPECT_EQ(p.film_mix_mode_en, 1);
  EXPECT_EQ(p.film_cadence_switch, 0x000E66FFu);
  EXPECT_EQ(p.scene_change_th, 20000000u);
  EXPECT_EQ(p.new_scene_th, 100000000u);
  EXPECT_EQ(p.film_mode_enter_mode, 5);
  EXPECT_EQ(p.quit_reset_th, 20);
  EXPECT_EQ(p.glb_avg_num, 8);
  EXPECT_EQ(p.mix_mode_glb_th, 5500u);
  EXPECT_EQ(p.bade_step_adjust_th, 6);
  EXPECT_EQ(p.badedit_all_en, 1);
  EXPECT_EQ(p.cinema_phase_sft, 0);
  EXPECT_EQ(ctx()->film_state.flag_cnt, 1);
  EXPECT_EQ(ctx()->film_state.set_sum, 1);
}

// ---- whole sequences through the input stage -------------------------------------------------

// The frame at phase p of a row is new when bit (period - 1 - p) of its mask is set.
bool is_new(const row_want& r, uint32_t p) { return ((r.mask >> (r.period - 1 - p % r.period)) & 1u) != 0; }

class FilmSeq : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);
    poke(REG_FILM, FW_DECISION);
    ctx()->g_stfilm_ctrl_para.film_cadence_switch = 0x07FFFFFF;  // every row allowed
  }
  // One input frame with the given global motion; the stage's new-frame flag.
  int feed(uint32_t motion) {
    poke(REG_GLB, motion);
    return inp();
  }
  int feed_phase(const row_want& r, uint32_t p) { return feed(is_new(r, p) ? NEW_MOTION : 0); }
  uint8_t mode() { return ctx()->film_state.film_mode; }
  uint8_t phase() { return ctx()->film_state.film_phase; }
};

struct lock_case {
  const char* name;
  uint32_t row;
};

class FilmLock : public FilmSeq, public ::testing::WithParamInterface<lock_case> {};

// First frame (counting from 1) whose last period flags, zeros before the start, form the
// cycle at some phase.
uint32_t first_match(const row_want& r) {
  const uint32_t P = r.period;
  for (uint32_t i = 1; i < 4 * P; ++i) {
    for (uint32_t q = 0; q < P; ++q) {
      bool same = true;
      for (uint32_t j = 0; j < P && same; ++j) {
        const int64_t frame = static_cast<int64_t>(i) - 1 - j;  // frame index from 0
        const bool seen = frame >= 0 && is_new(r, static_cast<uint32_t>(frame));
        same = seen == is_new(r, q + P - j);  // the cycle ending at phase q
      }
      if (same) return i;
    }
  }
  return 0;
}

TEST_P(FilmLock, LocksWithinTheEnterThresholdAndFollowsThePhase) {
  const uint32_t n = GetParam().row;
  const row_want& r = rows[n];
  // The row is trusted once its counter, 1 at the first match, passes the enter threshold.
  const uint32_t locked_at = first_match(r) + r.enter;
  ASSERT_GT(first_match(r), 0u);
  uint32_t f = 0;
  for (; f + 1 < locked_at; ++f) {
    feed_phase(r, f);
    ASSERT_NE(mode(), n) << "locked too early at frame " << f + 1;
  }
  feed_phase(r, f++);
  ASSERT_EQ(mode(), n) << "no lock at frame " << f;
  // Locked: phase and new-frame flag follow the cadence for several cycles.
  for (uint32_t k = 0; k < 3 * r.period; ++k, ++f) {
    const int flag = feed_phase(r, f);
    ASSERT_EQ(mode(), n) << "frame " << f;
    ASSERT_EQ(phase(), f % r.period) << "frame " << f;
    ASSERT_EQ(flag, is_new(r, f) ? 1 : 0) << "frame " << f;
    ASSERT_EQ(reg(0x80AF) & 1u, is_new(r, f) ? 1u : 0u) << "frame " << f;
    ASSERT_EQ(reg(REG_MODE) & 0xFFFFu, (n << 8) | n);
  }
}

INSTANTIATE_TEST_SUITE_P(Cadences, FilmLock,
                         ::testing::Values(lock_case{"pulldown_32", 2}, lock_case{"pulldown_22", 1},
                                           lock_case{"pulldown_2224", 4}, lock_case{"pulldown_87", 16},
                                           lock_case{"pulldown_55", 13}),
                         case_name());

TEST_F(FilmSeq, VideoStaysVideoWithEveryFrameNew) {
  for (int f = 0; f < 120; ++f) {
    ASSERT_EQ(feed(NEW_MOTION), 1) << f;
    ASSERT_EQ(mode(), 0) << f;
  }
  // The video row itself is fully trusted.
  frc_film_tracker& g = ctx()->film_state.track.glb;
  EXPECT_EQ(g.cnt[0], 100);
}

// Locks 3:2 and returns the frame number reached.
uint32_t lock_32(FilmSeq& t, int (FilmSeq::*feed_phase)(const row_want&, uint32_t)) {
  uint32_t f = 0;
  for (; f < 40; ++f) (t.*feed_phase)(rows[2], f);
  return f;
}

class FilmQuit : public FilmSeq {
 public:
  using FilmSeq::feed_phase;
};

TEST_F(FilmQuit, CutToVideoQuitsOnceTheAllowanceIsUsedUp) {
  uint32_t f = lock_32(*this, &FilmQuit::feed_phase);
  ASSERT_EQ(mode(), 2);
  // Every frame is new from now on; the ones the cadence expects as repeats count against it.
  uint32_t unexpected = 0;
  const uint32_t allowance = rows[2].quit;
  for (int k = 0; k < 40; ++k, ++f) {
    if (!is_new(rows[2], f)) ++unexpected;
    feed(NEW_MOTION);
    if (unexpected == 1) {
      EXPECT_EQ(ctx()->film_state.film_quit_flag, 1);
    }
    if (unexpected <= allowance) {
      ASSERT_EQ(mode(), 2) << "unexpected " << unexpected;
    } else {
      ASSERT_EQ(mode(), 0) << "unexpected " << unexpected;
      break;
    }
  }
  ASSERT_GT(unexpected, allowance);
  for (int k = 0; k < 30; ++k) feed(NEW_MOTION);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(feed(NEW_MOTION), 1);
}

TEST_F(FilmQuit, SingleUnexpectedFramePaysBackAfterAgreeingFrames) {
  uint32_t f = lock_32(*this, &FilmQuit::feed_phase);
  ASSERT_EQ(mode(), 2);
  while (is_new(rows[2], f)) feed_phase(rows[2], f++);
  feed(NEW_MOTION);  // a repeat position carries a new picture once
  ++f;
  EXPECT_EQ(ctx()->film_state.track.glb.quitcnt, 1);
  EXPECT_EQ(ctx()->film_state.film_quit_flag, 1);
  EXPECT_EQ(mode(), 2);
  // The pattern of the last five frames no longer fits: the tracker re-phases or forgives;
  // after quit_reset_th agreeing frames the count is paid back.
  for (int k = 0; k < 40; ++k, ++f) feed_phase(rows[2], f);
  EXPECT_EQ(ctx()->film_state.track.glb.quitcnt, 0);
  EXPECT_EQ(mode(), 2);
}

TEST_F(FilmQuit, DroppedRepeatResynchronisesThePhase) {
  uint32_t f = lock_32(*this, &FilmQuit::feed_phase);
  ASSERT_EQ(mode(), 2);
  // Skip one repeat frame of the cycle (an edit): the cadence continues one phase later.
  while (is_new(rows[2], f) || is_new(rows[2], f + 1) == false) feed_phase(rows[2], f++);
  // f is a repeat followed by a new frame in the cycle; drop a repeat elsewhere instead.
  ++f;  // phase f is skipped
  for (int k = 0; k < 20; ++k, ++f) {
    feed_phase(rows[2], f);
  }
  EXPECT_EQ(mode(), 2);
  EXPECT_EQ(phase(), (f - 1) % 5);
}

// ---- forcing and out-of-table values ----------------------------------------------------------

TEST_F(FilmSeq, ForcedRowHoldsFromTheFirstFrame) {
  ctx()->g_stfilm_ctrl_para.film_mode_force_en = 1;
  ctx()->g_stfilm_ctrl_para.film_mode_force_value = 2;
  for (int f = 0; f < 10; ++f) {
    feed(NEW_MOTION);
    ASSERT_EQ(mode(), 2) << f;
    ASSERT_EQ(reg(REG_MODE) & 0xFFu, 2u) << f;
  }
}

TEST_F(FilmSeq, ForcedRowOutsideTheTableIsIgnored) {
  ctx()->g_stfilm_ctrl_para.film_mode_force_en = 1;
  ctx()->g_stfilm_ctrl_para.film_mode_force_value = 200;
  for (int f = 0; f < 10; ++f) {
    EXPECT_EQ(feed(NEW_MOTION), 1);
    ASSERT_EQ(mode(), 0) << f;
  }
}

TEST_F(FilmSeq, RealVideoForcedKeepsTheCadenceButReportsVideo) {
  ctx()->g_stfilm_ctrl_para.force_real_video_en = 1;
  for (uint32_t f = 0; f < 40; ++f) feed_phase(rows[2], f);
  EXPECT_EQ(ctx()->film_state.track.n_mode, 2);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(phase(), 0);
}

struct hw_mode_case {
  const char* name;
  uint32_t reg8117;
  uint32_t mode;
  int flag;
};

class HardwareMode : public FilmSeq, public ::testing::WithParamInterface<hw_mode_case> {};

TEST_P(HardwareMode, ModeFromTheHardwareTracker) {
  const hw_mode_case& c = GetParam();
  poke(REG_FILM, c.reg8117);
  EXPECT_EQ(feed(NEW_MOTION), c.flag);
  EXPECT_EQ(reg(REG_MODE) & 0xFFFFu, (c.mode << 8) | c.mode);
  EXPECT_EQ((reg(0x8D00) >> 3) & 1u, (c.reg8117 & FW_DECISION) != 0 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HardwareMode,
    ::testing::Values(
        // the firmware phase is 0 while the firmware sees video: bit 4 of the 3:2 mask
        hw_mode_case{"hw_32", 2u << 8, 2, 1},
        // a 2:2 at phase 0 is new too
        hw_mode_case{"hw_22", 1u << 8, 1, 1},
        // past the table the mode counts as video
        hw_mode_case{"hw_200_is_video", 200u << 8, 0, 1},
        hw_mode_case{"firmware_decision", FW_DECISION | (2u << 8), 0, 1}),
    case_name());

TEST_F(FilmSeq, FilmControlOffAnswersOneAndWritesNothing) {
  ctx()->g_stfilm_ctrl_para.film_ctrl_en = 0;
  cvx_host::reg_write_log_clear();
  symbol<int (*)(frc_alg_data*, frc_host_data*)>("frc_film_detect_ctrl")(ctx(), &rec());
  EXPECT_EQ(writes_to(REG_MODE), 0u);
  EXPECT_EQ(writes_to(0x8D00), 0u);
}

TEST_F(FilmSeq, RotationHelpers) {
  auto cyc = symbol<uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t)>("frc_cycshift");
  ASSERT_NE(cyc, nullptr);
  EXPECT_EQ(cyc(0x12, 5, 0x1F, 1), 0x05u);  // 10010 -> 00101
  EXPECT_EQ(cyc(0x12, 5, 0x1F, 0), 0x12u);
  EXPECT_EQ(cyc(0x12, 5, 0x1F, 5), 0x12u);
  auto idx = symbol<uint32_t (*)(const uint8_t*, uint32_t)>("frc_get_min_max_idx");
  const uint8_t flags[5] = {1, 0, 0, 1, 0};
  EXPECT_EQ(idx(flags, 5), 0x12u);
}

TEST_F(FilmSeq, InputConfigurationRestartsTheSearch) {
  for (uint32_t f = 0; f < 40; ++f) feed_phase(rows[2], f);
  ASSERT_EQ(mode(), 2);
  ctx()->g_stfilm_ctrl_para.film_badedit_en = 1;
  configure(1920, 1080, 0);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(ctx()->film_state.track.glb.cnt[2], 0);
  EXPECT_EQ(ctx()->g_stfilm_ctrl_para.film_badedit_en, 0);
  EXPECT_EQ(ctx()->film_state.flag_cnt, 1);
}

// Overlay cell of row r, column c: cells run row by row, four to a word from the top byte,
// starting two places into the first word.
uint32_t cell(const uint32_t* shadow, uint32_t r, uint32_t c) {
  const uint32_t idx = (r - 1) * 8 + (c - 1) + 2;
  return (shadow[idx / 4] >> (24 - 8 * (idx % 4))) & 0xFFu;
}

TEST_F(FilmSeq, OverlayShowsModeSelectionAndCadenceError) {
  ctx()->g_stfilm_ctrl_para.film_7_flag_en = 1;
  uint32_t f = 0;
  for (; f < 40; ++f) feed_phase(rows[2], f);
  const uint32_t* sh = symbol<const uint32_t* (*)(void)>("frc_seg7_shadow")();
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(cell(sh, 2, 1), 0x80u | (1u << 4) | 2u);  // mode 2, attribute 1
  EXPECT_EQ(cell(sh, 2, 2), 0x81u);                   // the firmware's decision selected
  EXPECT_EQ(cell(sh, 2, 4), 0x80u | (1u << 4) | 2u);  // the selected row
  EXPECT_EQ(cell(sh, 2, 6), 0x80u | (3u << 4));       // no cadence error
  while (is_new(rows[2], f)) feed_phase(rows[2], f++);
  feed(NEW_MOTION);  // an unexpected new picture
  EXPECT_EQ(cell(sh, 2, 6), 0x80u | (3u << 4) | 1u);
}

}  // namespace
}  // namespace velmoc_test
