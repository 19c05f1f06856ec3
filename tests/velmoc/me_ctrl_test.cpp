// ME control: block 8 show and store, the pass order's gates, debug overrides, the ME-stage
// view of the input motion and the readback histories.
#include <cstdint>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using ctx_fn = void (*)(frc_alg_data*);

// Fixture for ME control. It resolves the module's routines by name so that a test can run a whole
// frame, or only the refresh, the debug overrides, the readback or the motion calculation, and
// then inspect the context directly. Block 8 is reached through the host's debug callbacks
// instead, as a host would do it.
class MeCtrl : public VelmocTest {
 protected:
  void SetUp() override {
    // The base class must run first: the symbols below can be looked up only once the module is
    // loaded.
    VelmocTest::SetUp();
    me_ctrl_ = symbol<void (*)(frc_host_data*)>("frc_me_ctrl");
    refresh_ = symbol<ctx_fn>("me_param_refresh");
    debug_ = symbol<ctx_fn>("me_debug_ctrl");
    readback_ = symbol<ctx_fn>("region_readback_control");
    // The type given here is what the call uses, so it has to follow the routine's real parameter
    // list. A change on the module's side must be repeated here and in the member declaration.
    calc_ = symbol<uint64_t (*)(frc_alg_data*, int32_t, int32_t, int32_t, int32_t, const int32_t*, const int32_t*)>(
        "inp2dae_info_calc");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls through a
    // null pointer.
    ASSERT_NE(me_ctrl_, nullptr);
    ASSERT_NE(refresh_, nullptr);
    ASSERT_NE(debug_, nullptr);
    ASSERT_NE(readback_, nullptr);
    ASSERT_NE(calc_, nullptr);
  }
  // Clears the write log before the frame, so that writes_to and last_write see this frame's
  // writes only.
  void me_frame() {
    cvx_host::reg_write_log_clear();
    me_ctrl_(&rec());
  }
  // A debug store into block 8 through the host's callback.
  int store8(const std::string& text) {
    // The length is passed separately and excludes the terminator. On success the callback returns
    // this same length.
    return rec().dbg_store_cb(&rec(), 8, text.data(), static_cast<int>(text.size()));
  }
  std::string show8() {
    // The callback returns the number of characters it wrote, and the string is cut to that. Zero
    // or a negative result gives an empty string.
    std::vector<char> page(8192, '\0');
    const int n = rec().dbg_show_cb(&rec(), 8, page.data());
    return n > 0 ? std::string(page.data(), static_cast<std::size_t>(n)) : std::string();
  }
  frc_me_output& out() { return ctx()->me_state.me_output; }
  frc_me_ctrl_para& para() { return ctx()->g_stMeCtrl_Para; }

  void (*me_ctrl_)(frc_host_data*) = nullptr;
  ctx_fn refresh_ = nullptr, debug_ = nullptr, readback_ = nullptr;
  uint64_t (*calc_)(frc_alg_data*, int32_t, int32_t, int32_t, int32_t, const int32_t*, const int32_t*) = nullptr;
};

// ---- block 8 ----

// The block's fields in show order with their defaults.
const char block8_defaults[] =
    "g_stMeCtrl_Para info:\n"
    "fw_me_en=1\n"
    "me_w_regs_en=1\n"
    "me_w_regs_bits_ctrl1=2147483647\n"
    "me_w_regs_bits_ctrl2=2147483647\n"
    "me_rule_ctrl_en=1\n"
    "me_patch_ctrl_en=1\n"
    "me_patches_bits_en=15200274\n"
    "me_patches_bits_en_1=0\n"
    "force_me_patches_bits_en=0\n"
    "force_me_patches_bits_en_1=0\n"
    "dm_ctrl_en=1\n"
    "dm_patches_bits_en=65503\n"
    "force_dm_patches_mode=999\n"
    "dm_7_flag_mode=999\n"
    "dm_patches_prt_mode=999\n"
    "dct_ctrl_en=1\n"
    "dct_patches_bits_en=4095\n"
    "force_dct_patches_mode=999\n"
    "dct_7_flag_mode=999\n"
    "dct_patches_prt_mode=999\n"
    "dct_patch0_dct_en=1\n"
    "dct_patch0_nr_en=1\n"
    "dct_patch6_dct_en=1\n"
    "dct_patch6_nr_en=1\n"
    "dct_patch7_dct_en=1\n"
    "dct_patch7_nr_en=1\n"
    "dct_patch8_dct_en=1\n"
    "dct_patch8_nr_en=1\n"
    "force_fb_level=0\n"
    "force_all_rgn_fb_level=0\n"
    "force_fb_delay_num=1\n"
    "force_clvbuf_en=0\n"
    "force_clvbuf2_en=0\n"
    "dis_judder_en=0\n"
    "force_obmesize_mode=0\n"
    "force_random_level=0\n"
    "force_random_max_clip=0\n"
    "force_penalty_zmv=0\n"
    "force_add_prj_en=0\n"
    "force_add_fs_en=0\n"
    "force_ac1_dc0_en=0\n"
    "force_periodic_en=0\n"
    "force_periodic_use_small_en=0\n"
    "force_smob_en=0\n"
    "force_me_lpf_en=0\n"
    "force_zmv_patch_en=0\n"
    "force_acdc_puresad_en=0\n"
    "me_add_7_flag_mode=0\n";

// Compares the complete text, header included, so a field added, renamed, reordered or given
// another default also needs its line changed in block8_defaults.
TEST_F(MeCtrl, Block8ShowsEveryFieldInOrderWithItsDefault) { EXPECT_EQ(show8(), block8_defaults); }

struct store8_case {
  const char* name;
  const char* text;
  const char* line;  // the field's show line afterwards
};

class Block8Store : public MeCtrl, public ::testing::WithParamInterface<store8_case> {};

TEST_P(Block8Store, KeepsTheFieldWidthAndSign) {
  const store8_case& c = GetParam();
  // The store must report the whole text as consumed. This is fatal, because the shown value would
  // say nothing about a store that was refused.
  ASSERT_EQ(store8(c.text), static_cast<int>(std::strlen(c.text)));
  const std::string text = show8();
  // The newlines on both sides make the match cover a full line. Without the leading one,
  // "me_patches_bits_en=" would also match inside "force_me_patches_bits_en=", and without the
  // trailing one a value of 1 would match 12.
  EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << text;
}

// Each value is cut to its field's width and then shown with the field's sign. A byte takes 257 as
// 257 - 256 = 1, a signed half takes 32768 as 32768 - 65536 = -32768, and an unsigned half takes
// -1 as 65535. The 32-bit word is shown as signed, so 4294967295 reads back as -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Block8Store,
    ::testing::Values(store8_case{"Byte257", "fw_me_en 257", "fw_me_en=1"},
                      store8_case{"SignedHalfNegative", "force_random_level -130", "force_random_level=-130"},
                      store8_case{"SignedHalfWraps", "force_random_level 32768", "force_random_level=-32768"},
                      store8_case{"UnsignedHalf", "force_penalty_zmv 2068", "force_penalty_zmv=2068"},
                      store8_case{"UnsignedHalfWraps", "force_penalty_zmv -1", "force_penalty_zmv=65535"},
                      store8_case{"Word", "me_w_regs_bits_ctrl1 4294967295", "me_w_regs_bits_ctrl1=-1"},
                      store8_case{"LastField", "me_add_7_flag_mode 6", "me_add_7_flag_mode=6"},
                      store8_case{"DelayDepth", "force_fb_delay_num 3", "force_fb_delay_num=3"}),
    case_name());

TEST_F(MeCtrl, ReinitialisationRestoresBlock8AndTheRuleDefaults) {
  store8("fw_me_en 0");
  store8("force_random_level -7");
  // Zeroed as a whole, so every non-zero value expected below must come from the
  // re-initialisation.
  std::memset(&ctx()->st_me_rule_para, 0, sizeof ctx()->st_me_rule_para);
  rec().reinit_cb(&rec());
  EXPECT_EQ(show8(), block8_defaults);
  const frc_me_rule_para& r = ctx()->st_me_rule_para;
  EXPECT_EQ(r.fb_en, 1);
  EXPECT_EQ(r.region_fb_en, 1);
  EXPECT_EQ(r.new_phase_fb_en, 0);
  // NewFramesMoveTheHoldCountersAndEveryCallMovesTheIirs builds its frame table on the thresholds
  // 3000, 1536 and 500 checked here. A changed default means new motion values there too.
  EXPECT_EQ(r.mer2_glb_motion_small_th, 3000u);
  EXPECT_EQ(r.mer2_glb_motion_rgn_small_th, 1536u);
  EXPECT_EQ(r.mer2_small_rgn_cnt_th, 9);
  EXPECT_EQ(r.mer2_small_rgn_cnt_update_th, 12);
  EXPECT_EQ(r.mer2_static_scene_count_max1, 3);
  EXPECT_EQ(r.mer2_static_scene_count_max2, 3);
  EXPECT_EQ(r.mer4_glb_motion_eq0_th, 500u);
  EXPECT_EQ(r.mer4_gmv_eq0_hold_cnt_max, 2);
  EXPECT_EQ(ctx()->g_stscnchgdet_para.glb_act_hi_cnt, 5);
}

// ---- gates ----

TEST_F(MeCtrl, DisabledMeControlWritesNothingAndStopsTheMcFallbackWriter) {
  para().fw_me_en = 0;
  // The refresh would set this level to 0, as RefreshRebuildsTheFrameOutputs shows, so a surviving
  // 7 proves that the gate comes before the refresh.
  ctx()->fb_state.glb_fb_level = 7;  // no refresh runs: the level stays
  me_frame();
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 7);
  auto fb_write = symbol<ctx_fn>("mc_fallback_write_regs");
  ASSERT_NE(fb_write, nullptr);
  // Called directly while fw_me_en is still 0: the fallback writer tests that enable itself and
  // does not rely on its caller to do so.
  fb_write(ctx());
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

TEST_F(MeCtrl, WriterRunsOnlyWhileItsEnableIsOne) {
  // 2 is non-zero but not 1, so this tells a comparison with one from a plain truth test. The two
  // registers counted below stand for the whole writer.
  para().me_w_regs_en = 2;
  me_frame();
  EXPECT_EQ(writes_to(0xA548), 0u);
  EXPECT_EQ(writes_to(0xA117), 0u);
  para().me_w_regs_en = 1;
  me_frame();
  EXPECT_EQ(writes_to(0xA548), 1u);
  EXPECT_EQ(writes_to(0xA117), 1u);
}

TEST_F(MeCtrl, RefreshRebuildsTheFrameOutputs) {
  frc_alg_data* c = ctx();
  // Everything set from here on is stale on purpose. The frame has to replace it with its
  // defaults, or with values read back from the registers, before the later steps add their own
  // results.
  out().penalty_zmv = 99;
  out().me_lpf_coef[7] = 0;
  c->fb_state.glb_fb_level = 9;
  c->fb_state.force_fb_flag = 1;
  c->fb_state.phase_fb_level = 4;
  // The last cell of the grid of 8 rows by 12 columns, index 95, so a clear that stopped short
  // would leave it at 3.
  c->region_fb_state.region_fb_level[12 * 7 + 11] = 3;
  c->me_scene_change_state.fast_flag = 1;
  poke(0xA100, 0x23);  // x shift code 2, y shift code 3
  me_frame();
  EXPECT_EQ(out().penalty_zmv, 18);
  EXPECT_EQ(out().me_lpf_coef[7], 16);
  EXPECT_EQ(out().me_out_a506_16, -5);
  EXPECT_EQ(c->fb_state.glb_fb_level, 0);
  EXPECT_EQ(c->fb_state.force_fb_flag, 0);
  EXPECT_EQ(c->fb_state.phase_fb_level, 0);  // the phase step is off by default
  EXPECT_EQ(c->fb_state.mc_fb_mode_e60e, 1);
  EXPECT_EQ(c->region_fb_state.region_fb_level[12 * 7 + 11], 0);
  EXPECT_EQ(c->me_scene_change_state.fast_flag, 0);
  EXPECT_EQ(c->inp2dae_info.me_scale_x, 2);
  EXPECT_EQ(c->inp2dae_info.me_scale_y, 3);
}

struct two_frame_case {
  // In the force fields 0x80 marks the override as valid and the low bits carry its value. 0x81
  // therefore forces 1, while 0x01 has no valid mark and is ignored.
  const char* name;
  uint8_t two_frame;
  uint8_t force_smob, force_prj;
  uint32_t smob_bit, prj_bit;  // written 0xA538 bit 31, 0xA138 bit 18
};

class TwoFrame : public MeCtrl, public ::testing::WithParamInterface<two_frame_case> {};

TEST_P(TwoFrame, SmobAndProjection) {
  const two_frame_case& c = GetParam();
  // Three inputs are set for a single frame, and the result is read from the written registers, so
  // the case covers the path from mode and override down to the writer.
  ctx()->g_stfrcglb_para.two_frame_mode_en = c.two_frame;
  para().force_smob_en = c.force_smob;
  para().force_add_prj_en = c.force_prj;
  me_frame();
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xA538, &v));
  EXPECT_EQ((v >> 31) & 1u, c.smob_bit);
  ASSERT_TRUE(last_write(0xA138, &v));
  EXPECT_EQ((v >> 18) & 1u, c.prj_bit);
}

// Two-frame mode clears both bits, and a valid override wins over that clear. In OnForcedSmob,
// 0x81 brings the smob bit back to 1 while the projection bit stays 0, so the two overrides act
// independently.
INSTANTIATE_TEST_SUITE_P(Cases, TwoFrame,
                         ::testing::Values(two_frame_case{"Off", 0, 0, 0, 1, 1},
                                           two_frame_case{"OnClearsBoth", 1, 0, 0, 0, 0},
                                           two_frame_case{"OnForcedSmob", 1, 0x81, 0, 1, 0},
                                           two_frame_case{"OnForcedProjection", 1, 0, 0x81, 0, 1},
                                           two_frame_case{"OnForceWithoutValidBit", 1, 0x01, 0x01, 0, 0}),
                         case_name());

TEST_F(MeCtrl, GameModeWritesTheGameBitsAfterTheWriter) {
  // 0x40 switches the game-mode step on. The 0x3F used further down sets all six lower bits and
  // leaves it off.
  rec().game_mode = 0x40;
  me_frame();
  const auto& w = cvx_host::reg_write_log();
  ASSERT_FALSE(w.empty());
  // The log size serves as "not found". Only the first match of each kind is kept, and the two
  // fatal checks after the loop rule out a missing write before the positions are compared.
  std::size_t a548 = w.size(), bits = w.size();
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i].reg == 0xA548 && a548 == w.size()) a548 = i;
    // The kind is tested as well, so that only a write of single bits counts here and not a write
    // of the full register.
    if (w[i].kind == cvx_host::write_kind::bits && w[i].reg == 0xA180 && bits == w.size()) bits = i;
  }
  ASSERT_LT(a548, w.size());
  ASSERT_LT(bits, w.size());
  EXPECT_LT(a548, bits);
  rec().game_mode = 0x3F;
  me_frame();
  EXPECT_EQ(writes_to(0xA180), 0u);
}

// The host record handed to the frame may be missing: the frame still runs and the writer
// takes the record it fetches itself, but the game-mode step, which reads the handed record,
// is skipped.
TEST_F(MeCtrl, MissingHostRecordSkipsOnlyTheGameModeStep) {
  rec().game_mode = 0xC0;
  // The log is cleared by hand because me_frame() would pass the real record.
  cvx_host::reg_write_log_clear();
  me_ctrl_(nullptr);
  EXPECT_EQ(writes_to(0xA548), 1u);
  EXPECT_EQ(writes_to(0xA180), 0u);
  // The writer's own record says game mode: vector smoothing on in 0xA100 bit 30.
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xA100, &v));
  EXPECT_EQ((v >> 30) & 1u, 1u);
}

// Entries that take a context do nothing for a null one.
TEST_F(MeCtrl, NullContextEntriesDoNothing) {
  auto init = symbol<ctx_fn>("frc_me_param_init");
  auto seg = symbol<ctx_fn>("me_add_7_seg");
  ASSERT_NE(init, nullptr);
  ASSERT_NE(seg, nullptr);
  // The default is 1, so an initialisation that ran in spite of the null context would change this
  // 0 back.
  para().fw_me_en = 0;
  // Selects an overlay page, so that a page mode of 0 is not the reason why nothing is drawn.
  para().me_add_7_flag_mode = 1;
  cvx_host::reg_write_log_clear();
  init(nullptr);
  seg(nullptr);
  readback_(nullptr);
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_EQ(para().fw_me_en, 0);
}

// ---- debug overrides ----

struct override_case {
  const char* name;
  // The force fields come first and the expected outputs follow. The level uses bit 7 as its valid
  // mark and the penalty uses bit 11, with the value in the bits below.
  uint8_t force_fb_level, dis_judder;
  int16_t force_random_level;
  uint16_t force_penalty_zmv;
  uint8_t glb, flag, level;  // fallback outputs
  int32_t random_level;
  uint8_t penalty, clvbuf, clvbuf2;
};

class Override : public MeCtrl, public ::testing::WithParamInterface<override_case> {};

TEST_P(Override, Outputs) {
  const override_case& c = GetParam();
  para().force_fb_level = c.force_fb_level;
  para().dis_judder_en = c.dis_judder;
  para().force_random_level = c.force_random_level;
  para().force_penalty_zmv = c.force_penalty_zmv;
  // The refresh has to come first: it sets the outputs to their defaults, and the override step
  // then changes only what is forced. In the opposite order the refresh would wipe the forced
  // values. No other step of the frame runs in between.
  refresh_(ctx());
  debug_(ctx());
  const frc_fb_state& fb = ctx()->fb_state;
  EXPECT_EQ(fb.glb_fb_level, c.glb);
  EXPECT_EQ(fb.force_fb_flag, c.flag);
  EXPECT_EQ(fb.force_fb_level, c.level);
  EXPECT_EQ(out().random_level, c.random_level);
  EXPECT_EQ(out().penalty_zmv, c.penalty);
  EXPECT_EQ(out().clvbuf_en, c.clvbuf);
  EXPECT_EQ(out().clvbuf2_en, c.clvbuf2);
}

// 0x85 gives level 5, and switching dejudder off then sets the forced level to 0 and clears both
// buffer enables, but leaves the global level at 5. The random level is signed and keeps its sign:
// -130 is -(128 + 2) and gives -2, 0x8B is 128 + 11 and gives 11, and a plain 5 lacks the 128 and
// is ignored. The penalty 0x0814 has bit 11 set and yields 0x14, while 0x0714 does not, so the
// default 18 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Override,
    ::testing::Values(override_case{"None", 0, 0, 0, 0, 0, 0, 0, 0, 18, 1, 1},
                      override_case{"Level85", 0x85, 0, 0, 0, 5, 1, 5, 0, 18, 1, 1},
                      override_case{"Level85DejudderOff", 0x85, 1, 0, 0, 5, 1, 0, 0, 18, 0, 0},
                      override_case{"DejudderOffAlone", 0, 1, 0, 0, 0, 1, 0, 0, 18, 0, 0},
                      override_case{"DejudderTwoIsNotOne", 0, 2, 0, 0, 0, 0, 0, 0, 18, 1, 1},
                      override_case{"LevelWithoutValidBit", 0x05, 0, 0, 0, 0, 0, 0, 0, 18, 1, 1},
                      // 0x8F asks for 15: limited to fallback_level_max (10).
                      override_case{"LevelAboveMax", 0x8F, 0, 0, 0, 10, 1, 10, 0, 18, 1, 1},
                      override_case{"RandomMinus130", 0, 0, -130, 0, 0, 0, 0, -2, 18, 1, 1},
                      override_case{"Random5NoOverride", 0, 0, 5, 0, 0, 0, 0, 0, 18, 1, 1},
                      override_case{"Random0x8B", 0, 0, 0x8B, 0, 0, 0, 0, 11, 18, 1, 1},
                      override_case{"Penalty0814", 0, 0, 0, 0x0814, 0, 0, 0, 0, 0x14, 1, 1},
                      override_case{"PenaltyWithoutBit11", 0, 0, 0, 0x0714, 0, 0, 0, 0, 18, 1, 1}),
    case_name());

TEST_F(MeCtrl, ClearBufferAndBitOverrides) {
  // A valid mark with value 0, such as 0x80, forces an output off, which differs from a field of 0
  // that leaves the output alone. The value is also cut to the width of its target: 0x86 gives 2,
  // 0x93 gives 3, and 0x83 gives 1 for the one-bit switch but 3 for the region level.
  para().force_clvbuf_en = 0x81;
  para().force_clvbuf2_en = 0x80;
  para().force_obmesize_mode = 0x86;
  para().force_random_max_clip = 0x93;
  para().force_all_rgn_fb_level = 0x83;
  para().force_ac1_dc0_en = 0x81;
  para().force_me_lpf_en = 0x80;
  para().force_acdc_puresad_en = 0x83;
  refresh_(ctx());
  // Planted between the two calls, so that the 0 expected below can come only from the override
  // step and not from the refresh.
  out().me_out_a121_24 = 7;
  debug_(ctx());
  EXPECT_EQ(out().clvbuf_en, 1);
  EXPECT_EQ(out().me_out_a11a_0, 1);
  EXPECT_EQ(out().me_out_a121_18, 1);
  EXPECT_EQ(out().me_out_a121_24, 0);
  EXPECT_EQ(out().clvbuf2_en, 0);
  EXPECT_EQ(out().me_out_a13c_12, 0);
  EXPECT_EQ(out().obmesize_mode[0], 2);
  EXPECT_EQ(out().obmesize_mode[1], 2);
  EXPECT_EQ(out().random_max_clip, 3);
  EXPECT_EQ(out().ac1_dc0_en[0], 1);
  EXPECT_EQ(out().ac1_dc0_en[1], 1);
  EXPECT_EQ(out().me_lpf_en, 0);
  EXPECT_EQ(out().acdc_puresad_en, 1);
  const frc_region_fb_state& r = ctx()->region_fb_state;
  // The forced region level must reach all 96 cells, stored row by row with 12 to a row.
  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 12; ++j) EXPECT_EQ(r.region_fb_level[12 * i + j], 3) << i << "," << j;
}

// ---- input motion as seen by the ME stage ----

struct motion_frame {
  // The first four values are passed to the calculation; the others are what the context must hold
  // after that call. The rows form one sequence, so each depends on the counters left by the rows
  // before it.
  int32_t id, flag;
  int32_t glb_latch;
  int32_t rgn;  // every latched region motion
  // Expected afterwards.
  uint8_t new_frame;
  uint32_t norm;
  int32_t static_hold, static_rgn_hold, rgn_update_hold, pure_static_hold, still_hold;
  uint8_t small_rgn;
};

TEST_F(MeCtrl, NewFramesMoveTheHoldCountersAndEveryCallMovesTheIirs) {
  // With this class 100 becomes 150 and 200 becomes 300, below every threshold, so each new frame
  // adds one to the hold counters until they reach their maxima. The big motion of 4500 and 1650
  // takes one off per new frame and stops at 0.
  ctx()->glb_state.in_resolution = 4;  // motion x 3 / 2
  // small: glb 3 / 2 < 3000, regions 3 / 2 < 1536 and < 500.
  const std::vector<motion_frame> frames = {
      {1, 1, 100, 200, 1, 150, 1, 1, 1, 1, 1, 12},
      {2, 1, 100, 200, 1, 150, 2, 2, 2, 2, 2, 12},
      {2, 1, 100, 200, 0, 150, 2, 2, 2, 2, 2, 12},  // same id: nothing moves
      {3, 0, 100, 200, 0, 150, 2, 2, 2, 2, 2, 12},  // not a new frame
      {4, 1, 100, 200, 1, 150, 3, 3, 3, 2, 3, 12},  // at the maxima 3, 3, 3, 2, 3
      {5, 1, 100, 200, 1, 150, 3, 3, 3, 2, 3, 12},
      // Big motion: 3000 x 3 / 2 = 4500 >= 3000 and >= 500; regions 1100 x 3 / 2 = 1650.
      {6, 1, 3000, 1100, 1, 4500, 2, 2, 2, 1, 2, 0},
      {7, 1, 3000, 1100, 1, 4500, 1, 1, 1, 0, 1, 0},
      {8, 1, 3000, 1100, 1, 4500, 0, 0, 0, 0, 0, 0},
      {9, 1, 3000, 1100, 1, 4500, 0, 0, 0, 0, 0, 0},
  };
  // The test keeps its own copy of both filters, starting at 0 like the context after a load, and
  // carries it from row to row.
  uint32_t iir = 0, iir4k = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const motion_frame& m = frames[f];
    int32_t cur[12], latch[12];
    for (int k = 0; k < 12; ++k) {
      // The current region motions differ from the latched ones, so a calculation that took the
      // wrong array would miss the expected counts in the big-motion rows.
      cur[k] = 1;
      latch[k] = m.rgn;
    }
    const uint64_t r = calc_(ctx(), m.id, m.flag, 5, m.glb_latch, cur, latch);
    const frc_inp2dae_info& in = ctx()->inp2dae_info;
    // Seven parts old value and one part new, rounded down: 100 gives 12, then (84 + 100) >> 3 =
    // 23. This runs for repeated and invalid frames too, unlike the hold counters. The 64-bit
    // factor keeps the product from overflowing.
    iir = static_cast<uint32_t>((7ull * iir + static_cast<uint32_t>(m.glb_latch)) >> 3);
    iir4k = static_cast<uint32_t>((7ull * iir4k + m.norm) >> 3);
    EXPECT_EQ(in.new_frame, m.new_frame) << f;
    EXPECT_EQ(in.all_film_norm_4k, m.norm) << f;
    EXPECT_EQ(in.small_rgn_cnt, m.small_rgn) << f;
    EXPECT_EQ(in.static_hold_cnt, m.static_hold) << f;
    EXPECT_EQ(in.static_rgn_hold_cnt, m.static_rgn_hold) << f;
    EXPECT_EQ(in.rgn_update_hold_cnt, m.rgn_update_hold) << f;
    EXPECT_EQ(in.pure_static_hold_cnt, m.pure_static_hold) << f;
    EXPECT_EQ(in.still_rgn_hold_cnt, m.still_hold) << f;
    EXPECT_EQ(in.glb_mot_all_film_iir, iir) << f;
    EXPECT_EQ(in.all_film_norm_4k_iir, iir4k) << f;
    // The result packs two values: the filtered motion in the high 32 bits and the latched motion,
    // unscaled, in the low 32. After the first row that is 12 and 100.
    EXPECT_EQ(r, (uint64_t{iir} << 32) | static_cast<uint32_t>(m.glb_latch)) << f;
    EXPECT_EQ(in.glb_mot, 5) << f;
    // The id is stored in eight bits and is updated on every call, even when the frame does not
    // count as new.
    EXPECT_EQ(in.inp_id, static_cast<uint8_t>(m.id)) << f;
  }
  const frc_inp2dae_info& in = ctx()->inp2dae_info;
  // The last row has id 9, so the previous id is 8.
  EXPECT_EQ(in.inp_id_pre, 8);
  EXPECT_EQ(in.film_flag, 1);
  EXPECT_EQ(in.glb_mot_all_film_pre2, 3000);
}

struct norm_case {
  const char* name;
  uint8_t resolution;
  // Packs the input window, width in the high half and height in the low half.
  uint32_t a8a66;
  int32_t glb, rgn;
  uint32_t norm;
  int32_t rgn_norm;
};

class Normalise : public MeCtrl, public ::testing::WithParamInterface<norm_case> {};

TEST_P(Normalise, ByResolutionClass) {
  const norm_case& c = GetParam();
  ctx()->glb_state.in_resolution = c.resolution;
  // The register has to be set before the call, since the calculation takes the window size from
  // it.
  poke(0x8A66, c.a8a66);
  int32_t cur[12] = {}, latch[12];
  for (int32_t& v : latch) v = c.rgn;
  calc_(ctx(), 1, 1, 0, c.glb, cur, latch);
  EXPECT_EQ(ctx()->inp2dae_info.all_film_norm_4k, c.norm);
  // The last region is checked, so the scaling has to cover all twelve.
  EXPECT_EQ(ctx()->inp2dae_info.inp2dae_rgn_mot_film_4k[11], c.rgn_norm);
}

// Products are formed first and then divided, dropping the fraction. Class 4 gives 1001 x 3 / 2 =
// 1501 and 7 x 3 / 2 = 10; class 5 matches a factor of 9 / 4, with 2252 and 15; class 6 multiplies
// by 6. The smaller factor for class 6 needs both window dimensions, as a height of 245 keeps the
// 6. For -7, -21 / 2 gives -10, where a right shift would give -11.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalise,
    ::testing::Values(norm_case{"Class1", 1, 0, 1001, 7, 1001, 7}, norm_case{"Class4", 4, 0, 1001, 7, 1501, 10},
                      norm_case{"Class5", 5, 0, 1001, 7, 2252, 15}, norm_case{"Class6", 6, 0, 1001, 7, 6006, 42},
                      // Class 6 with a large input window (366 by 246) scales by 3 / 2.
                      norm_case{"Class6Large", 6, (366u << 16) | 246u, 1001, 7, 1501, 10},
                      norm_case{"Class6WideOnly", 6, (366u << 16) | 245u, 1001, 7, 6006, 42},
                      // Negative region motions divide toward zero.
                      norm_case{"Class4Negative", 4, 0, 0, -7, 0, -10}),
    case_name());

struct class_case {
  const char* name;
  int32_t v;          // every region's latched motion, class 1
  uint8_t counts[6];  // each count over the 12 regions
};

class MotionClass : public MeCtrl, public ::testing::WithParamInterface<class_case> {};

TEST_P(MotionClass, CumulativeCounts) {
  const class_case& c = GetParam();
  // Class 1 does not scale, so the value in the case is compared with the class limits as it
  // stands.
  ctx()->glb_state.in_resolution = 1;
  int32_t cur[12] = {}, latch[12];
  for (int32_t& v : latch) v = c.v;
  calc_(ctx(), 1, 1, 0, 0, cur, latch);
  // The counts are cumulative: a region is counted in every class whose upper limit it does not
  // exceed, so they can only stay equal or grow with k.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ctx()->scene_calc.inp_rgn_mot_class_cnt[k], c.counts[k]) << k;
}

// The limits are inclusive. 16 still belongs to the first class and so to all six, while 17 drops
// out of the first only. 12288 is left in the last two, 131072 in the last, and 131073 is counted
// nowhere.
INSTANTIATE_TEST_SUITE_P(Cases, MotionClass,
                         ::testing::Values(class_case{"Sixteen", 16, {12, 12, 12, 12, 12, 12}},
                                           class_case{"Seventeen", 17, {0, 12, 12, 12, 12, 12}},
                                           class_case{"Twelve288", 12288, {0, 0, 0, 0, 12, 12}},
                                           class_case{"Max", 131072, {0, 0, 0, 0, 0, 12}},
                                           class_case{"AboveMax", 131073, {0, 0, 0, 0, 0, 0}},
                                           // Taken as unsigned: a negative value is huge.
                                           class_case{"Negative", -1, {0, 0, 0, 0, 0, 0}}),
                         case_name());

// ---- readback histories ----

struct ratio_case {
  const char* name;
  // The configured depth, the number of calls and the number of entries expected to be filled. The
  // last is the smaller of depth and array size here, as each case runs at least that many frames.
  uint8_t median_num;
  uint32_t frames;
  uint32_t kept;  // entries holding the newest ratios, oldest first from entry 0
};

class RatioHist : public MeCtrl, public ::testing::WithParamInterface<ratio_case> {};

TEST_P(RatioHist, KeepsTheNewestRatios) {
  const ratio_case& c = GetParam();
  ctx()->g_stFbCtrl_Para.gmv_ratio_median_num = c.median_num;
  // Starts at 1, because 0 is what an unused entry holds.
  for (uint32_t f = 1; f <= c.frames; ++f) {
    ctx()->scene_calc.gmv_valid_ratio = f;
    readback_(ctx());
  }
  const uint32_t* h = ctx()->me_readback_hist.gmv_ratio_hist;
  // With depth 5 and 9 frames, entry 0 holds 9 - 5 + 1 = 5 and entry 4 holds 9.
  for (uint32_t i = 0; i < c.kept; ++i) EXPECT_EQ(h[i], c.frames - c.kept + 1 + i) << i;
  for (uint32_t i = c.kept; i < 20; ++i) EXPECT_EQ(h[i], 0u) << i;
}

// Depth 25 is limited to the 20 entries of the array, so after 30 frames it holds 11 to 30, the
// same as depth 20. Depth 0 stores nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RatioHist,
                         ::testing::Values(ratio_case{"One", 1, 4, 1}, ratio_case{"Five", 5, 9, 5},
                                           ratio_case{"Twenty", 20, 30, 20}, ratio_case{"TwentyFive", 25, 30, 20},
                                           ratio_case{"Zero", 0, 5, 0}),
                         case_name());

TEST_F(MeCtrl, RegionReadbackHistoryShiftsPerRegion) {
  frc_alg_data* c = ctx();
  // One frame more than the 14 entries, so the oldest value has to be pushed out exactly once.
  for (uint32_t f = 1; f <= 15; ++f) {
    // Each value encodes frame, row and column, so an entry that ends up in the wrong region or
    // the wrong place in time is recognised. Region row 2, column 3 holds 2023 in its oldest entry
    // and 15023 in its newest.
    for (uint32_t i = 0; i < 4; ++i)
      for (uint32_t j = 0; j < 6; ++j) c->scene_dae_ro_2.region_fb_t_consis[i][j] = 1000 * f + 10 * i + j;
    readback_(c);
  }
  // Region n = 6 row + column; 14 entries, newest (frame 15) last, frame 1 dropped.
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j)
      for (uint32_t k = 0; k < 14; ++k)
        EXPECT_EQ(c->me_readback_hist.rgn_readback_hist[6 * i + j][k], 1000 * (k + 2) + 10 * i + j);
}

TEST_F(MeCtrl, RegionBitImagesEndWithTheirRegionBitsClear) {
  frc_alg_data* c = ctx();
  // No region flag is ever raised, so bits 0 to 5 (the six region columns) end 0 in every row;
  // bits beyond the columns are not the rule's.
  for (uint32_t i = 0; i < 4; ++i) c->me_state.reg_a56d[i] = 0x7F;
  me_frame();
  for (uint32_t i = 0; i < 4; ++i) {
    // 0x7F has bits 0 to 6 set. The frame clears the six column bits and keeps bit 6, which leaves
    // 0x40 both in the context and in the written register.
    EXPECT_EQ(c->me_state.reg_a56d[i], 0x40u) << i;
    uint32_t v = 0;
    ASSERT_TRUE(last_write(0xA56D + i, &v)) << i;
    EXPECT_EQ(v, 0x40u) << i;
  }
  // There are four region rows, so the writes end at 0xA570 and the next register stays untouched.
  EXPECT_EQ(writes_to(0xA571), 0u);
}

// ---- overlay ----

class MeOverlay : public MeCtrl {
 protected:
  // Besides resolving the overlay routines, the setup finds out where each cell is stored, so the
  // tests can name cells by row and column without repeating the module's layout.
  void SetUp() override {
    MeCtrl::SetUp();
    seg_ = symbol<void (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>("update_seg_7_show");
    shadow_ = symbol<const uint32_t* (*)(void)>("frc_seg7_shadow");
    add_ = symbol<ctx_fn>("me_add_7_seg");
    ASSERT_NE(seg_, nullptr);
    ASSERT_NE(shadow_, nullptr);
    ASSERT_NE(add_, nullptr);
    // Where each cell lives in the overlay words, found by marking it alone.
    for (uint32_t r = 1; r <= 4; ++r)
      for (uint32_t c = 1; c <= 8; ++c) {
        clear_cells();
        // A copy is needed: the pointer leads to the words that the next call changes, and
        // comparing them with themselves would show no difference.
        std::vector<uint32_t> before(shadow_(), shadow_() + 11);
        // Attribute 7 and digit 15 together with the visible bit make the byte 0xFF, so the marked
        // cell clearly differs from its cleared state.
        seg_(1, r, c, 7, 0xF);
        for (uint32_t w = 0; w < 11; ++w)
          for (uint32_t b = 0; b < 32; b += 8)
            if (((before[w] ^ shadow_()[w]) >> b) & 0xFFu) at_[r - 1][c - 1] = {w, b};
      }
    // Removes the last probe mark, so each test starts from hidden cells.
    clear_cells();
  }
  void clear_cells() {
    for (uint32_t r = 1; r <= 4; ++r)
      for (uint32_t c = 1; c <= 8; ++c) seg_(0, r, c, 0, 0);
  }
  uint32_t cell(uint32_t r, uint32_t c) {
    // Rows and columns count from 1, as in the module's own call, while the table counts from 0.
    const auto [w, b] = at_[r - 1][c - 1];
    return (shadow_()[w] >> b) & 0xFFu;
  }
  // One byte per cell: bit 7 makes it visible, bits 4 to 6 hold the attribute and bits 0 to 3 the
  // digit. shown(2, 10) is 0x80 + 0x20 + 0x0A = 0xAA.
  static uint32_t shown(uint32_t attr, uint32_t digit) { return 0x80u | (attr << 4) | digit; }

  void (*seg_)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
  const uint32_t* (*shadow_)(void) = nullptr;
  ctx_fn add_ = nullptr;
  std::pair<uint32_t, uint32_t> at_[4][8] = {};
};

TEST_F(MeOverlay, NumberPage) {
  frc_alg_data* c = ctx();
  para().me_add_7_flag_mode = 2;
  c->scene_dae_ro_2.cnt_a863 = 12345;
  // Fewer than five digits, so the page has to pad it with zeros: 0, 0, 9, 0, 7.
  c->scene_dae_ro_2.gmv_n_cnt = 907;
  c->scene_dae_ro.gmv = {-200, 1000};
  c->inp2dae_info.me_scale_x = 1;  // -200 >> 3 = -25
  c->inp2dae_info.me_scale_y = 0;  // 1000 >> 2 = 250
  add_(c);
  // One line per overlay row, with 0xFF for a cell that is not checked. The motion rows start with
  // a sign digit, 1 for negative, followed by three digits: -25 reads 1, 0, 2, 5 and 250 reads 0,
  // 2, 5, 0.
  const uint32_t expect[4][5] = {{1, 2, 3, 4, 5}, {0, 0, 9, 0, 7}, {1, 0, 2, 5, 0xFF}, {0, 2, 5, 0, 0xFF}};
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t k = 0; k < 5; ++k)
      if (expect[r][k] != 0xFF) {
        EXPECT_EQ(cell(r + 1, k + 1), shown(0, expect[r][k])) << r << "," << k;
      }
}

TEST_F(MeOverlay, RegionPageMeanOfTheFourCellsLimitedToTheMaximum) {
  frc_alg_data* c = ctx();
  para().me_add_7_flag_mode = 6;
  c->st_me_rule_para.region_fb_en = 1;
  // 12 is above the maximum, so every region but the first has the mean 48 >> 2 = 12 and must be
  // shown as 10.
  for (auto& v : c->region_fb_state.region_fb_level) v = 12;
  // Region (0, 0) covers cells (0, 0), (0, 1), (1, 0), (1, 1): (1 + 2 + 3 + 5) >> 2 = 2.
  c->region_fb_state.region_fb_level[0] = 1;
  c->region_fb_state.region_fb_level[1] = 2;
  c->region_fb_state.region_fb_level[12] = 3;
  c->region_fb_state.region_fb_level[13] = 5;
  c->region_fb_state.rgn_7_seg_sel = 0;
  add_(c);
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) EXPECT_EQ(cell(i + 1, j + 1), shown(2, i == 0 && j == 0 ? 2 : 10)) << i << j;
  // With the selector at 0 the marker cells sit in the first two rows of columns 7 and 8, and the
  // same columns of rows 3 and 4 stay hidden. With the selector at 1, further down, the marker
  // appears at the bottom and the top cell goes dark.
  EXPECT_EQ(cell(1, 8), shown(1, 1));
  EXPECT_EQ(cell(2, 7), shown(1, 15));
  EXPECT_EQ(cell(2, 8), shown(1, 11));
  for (auto [r, col] : {std::pair{3u, 7u}, {3u, 8u}, {4u, 7u}, {4u, 8u}}) EXPECT_EQ(cell(r, col) & 0x80u, 0u);
  // Region fallback off: the global level everywhere.
  c->st_me_rule_para.region_fb_en = 0;
  // The region levels from the first half are still stored, so a 4 in every cell can come only
  // from the global level. The attribute changes from 2 to 3 along with the selector.
  c->fb_state.glb_fb_level = 4;
  c->region_fb_state.rgn_7_seg_sel = 1;
  add_(c);
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) EXPECT_EQ(cell(i + 1, j + 1), shown(3, 4)) << i << j;
  EXPECT_EQ(cell(4, 8), shown(1, 11));
  EXPECT_EQ(cell(1, 8) & 0x80u, 0u);
}

TEST_F(MeOverlay, StatusPageFlagsAndLevels) {
  frc_alg_data* c = ctx();
  para().me_add_7_flag_mode = 1;
  c->me_scene_change_state.gbm_flag = 1;
  c->me_scene_change_state.schg_out_flag = 0;
  c->me_scene_change_state.fast_flag = 1;
  c->scene_dae_ro.me_flags[4] = 1;
  c->scene_dae_ro.me_flags[0] = 0;
  // The level has 12 fraction bits, so this is 7.5. Adding half a step before the shift gives
  // (30720 + 2048) >> 12 = 8, where a plain shift would show 7.
  c->fb_state.fb_level_iir = (7u << 12) + 0x800;  // rounds up to 8
  c->fb_state.glb_fb_level = 3;
  add_(c);
  EXPECT_EQ(cell(1, 2), shown(5, 1));
  EXPECT_EQ(cell(1, 4) & 0x80u, 0u);  // scene-change digit hidden while bit 0 is 0
  EXPECT_EQ(cell(1, 7), shown(4, 1));
  EXPECT_EQ(cell(1, 8), shown(1, 1));
  // A hidden cell is tested by its visible bit alone; attribute and digit do not matter then.
  EXPECT_EQ(cell(2, 8) & 0x80u, 0u);
  EXPECT_EQ(cell(3, 4), shown(2, 8));
  // The unfiltered global level, 3, has its own cell next to the filtered 8, so the two cannot be
  // mistaken for each other.
  EXPECT_EQ(cell(3, 7), shown(2, 3));
  EXPECT_EQ(cell(4, 1), shown(5, 1));
  EXPECT_EQ(cell(3, 1), shown(3, 11));
}

}  // namespace
}  // namespace velmoc_test
