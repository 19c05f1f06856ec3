// Global control: rate and size normalisation, cadence masks, vendor presets, custom mode and
// the MC fallback registers.
#include <cstring>
#include <string>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Looks up the global control step and the fallback register writer by symbol name, drives them,
// and compares the context, the host record and the register write log with expected values. A
// test fills host record or context fields, calls run(), and reads back what changed; the fallback
// tests call the writer directly on the same context. The context lives on between calls in one
// test, so an applied vendor byte or a stored stream carries into the next run() and the order of
// steps inside a test matters.
class GlobalCtrl : public VelmocTest {
 protected:
  // The base fixture comes first, then the lookups. A fatal assertion in SetUp makes gtest skip
  // the test body, so a failed lookup does not end in a call through a null pointer.
  void SetUp() override {
    VelmocTest::SetUp();
    glb_ctrl_ = symbol<void (*)(void)>("velmoc_global_ctrl");
    fb_write_ = symbol<void (*)(frc_alg_data*)>("mc_fallback_write_regs");
    ASSERT_NE(glb_ctrl_, nullptr);
    ASSERT_NE(fb_write_, nullptr);
  }
  // Clears the write log but not the register contents, the context or the host record, so
  // writes_to() counts one call while merged registers still build on earlier values.
  void run() {
    cvx_host::reg_write_log_clear();
    glb_ctrl_();
  }
  // References into the live context: what a test writes through them is what the next run() works
  // on.
  frc_glb_ctrl_para& glb() { return ctx()->g_stfrcglb_para; }
  frc_glb_state& gs() { return ctx()->glb_state; }
  uint32_t cadence() { return ctx()->g_stfilm_ctrl_para.film_cadence_switch; }

  void (*glb_ctrl_)(void) = nullptr;
  void (*fb_write_)(frc_alg_data*) = nullptr;
};

// Raw host rates on the left, the rates expected after normalisation on the right.
struct rate_case {
  const char* name;
  uint8_t dr_in, dr_out;
  uint16_t norm_in, norm_out;
};

class RateNorm : public GlobalCtrl, public ::testing::WithParamInterface<rate_case> {};

// The raw rates must survive in the drv_ fields next to the normalised ones, so both pairs are
// compared.
TEST_P(RateNorm, NormalisesBothRates) {
  const rate_case& c = GetParam();
  rec().dr_in = c.dr_in;
  rec().dr_out = c.dr_out;
  run();
  EXPECT_EQ(glb().drv_frc_in_frm_rate, c.dr_in);
  EXPECT_EQ(glb().drv_frc_out_frm_rate, c.dr_out);
  EXPECT_EQ(glb().frc_input_frame_rate, c.norm_in);
  EXPECT_EQ(glb().frc_output_frame_rate, c.norm_out);
}

// A rate one off a nominal rate snaps to it from either side: 59 and 61 both give 60, 119 and 121
// both give 120. Rates with no such neighbour pass unchanged, as 17, 62, 122 and 144 do, and an
// output rate of 0 stays 0.
INSTANTIATE_TEST_SUITE_P(Rates, RateNorm,
                         ::testing::Values(rate_case{"In7Out49", 7, 49, 8, 50}, rate_case{"In9Out51", 9, 51, 10, 50},
                                           rate_case{"In13Out59", 13, 59, 12, 60},
                                           rate_case{"In14Out61", 14, 61, 15, 60},
                                           rate_case{"In17Out62", 17, 62, 17, 62},
                                           rate_case{"In23Out99", 23, 99, 24, 100},
                                           rate_case{"In26Out101", 26, 101, 25, 100},
                                           rate_case{"In29Out119", 29, 119, 30, 120},
                                           rate_case{"In31Out121", 31, 121, 30, 120},
                                           rate_case{"In49Out24", 49, 24, 50, 24},
                                           rate_case{"In61Out30", 61, 30, 60, 30},
                                           rate_case{"In101Out0", 101, 0, 100, 0},
                                           rate_case{"In119Out144", 119, 144, 120, 144},
                                           rate_case{"In122Out122", 122, 122, 122, 122}),
                         case_name());

// The high nibble of vendor picks the vendor mask (0xA0 is vendor 10), and game_mode carries its
// two-bit mode in bits 6 and 7.
struct cadence_case {
  const char* name;
  uint8_t dr_in;
  uint8_t vendor;
  uint8_t game_mode;
  uint32_t mask;
};

class Cadence : public GlobalCtrl, public ::testing::WithParamInterface<cadence_case> {};

// The output rate is fixed at 120, so the rows differ just in input rate, vendor and game mode.
TEST_P(Cadence, MaskIsRateMaskAndVendorMask) {
  const cadence_case& c = GetParam();
  rec().dr_in = c.dr_in;
  rec().dr_out = 120;
  rec().vendor = c.vendor;
  rec().game_mode = c.game_mode;
  run();
  EXPECT_EQ(cadence(), c.mask);
}

// At 100 Hz with vendor 10 the rate mask's bit 26 is missing from the vendor mask, which leaves
// 0x43. Game modes 01 and 10 replace the result instead of narrowing it: 24 Hz alone gives 0, yet
// mode 10 gives 3. Mode 11 changes nothing, so 59 Hz keeps 0x66FF.
INSTANTIATE_TEST_SUITE_P(
    Masks, Cadence,
    ::testing::Values(cadence_case{"In59Vendor0", 59, 0, 0, 0x66FFu},             // 0x66FF & 0x000EE6FF
                      cadence_case{"In24NoCadence", 24, 0, 0, 0},
                      cadence_case{"In30", 30, 0, 0, 0x83u},
                      cadence_case{"In40", 40, 0, 0, 0xC3u},
                      cadence_case{"In60Vendor3", 60, 0x30, 0, 0x46FFu},          // 0x46FF & 0x044EE6FF
                      cadence_case{"In60Vendor2", 60, 0x20, 0, 0x06FFu},
                      cadence_case{"In50Vendor9", 50, 0x90, 0, 0x000E0003u},      // & 0x000E06FF
                      cadence_case{"In100Vendor10", 100, 0xA0, 0, 0x43u},         // 0x04000043 & 0x024EE6FF
                      cadence_case{"In120Vendor10", 120, 0xA0, 0, 0x02406043u},
                      cadence_case{"In144", 144, 0, 0, 0x8001u},
                      cadence_case{"In70Other", 70, 0xF0, 0, 0x000EE6FFu},
                      cadence_case{"GameMode01", 59, 0, 0x40, 1u},
                      cadence_case{"GameMode10", 24, 0, 0x80, 3u},
                      cadence_case{"GameMode11", 59, 0, 0xC0, 0x66FFu}),
    case_name());

// A marker value planted in the stored mask shows whether a run recomputed it.
TEST_F(GlobalCtrl, CadenceMaskIsRecomputedOnlyOnAStreamChange) {
  rec().dr_in = 59;
  rec().dr_out = 120;
  rec().in_hsize = 1920;
  rec().in_vsize = 1080;
  run();
  // Sizes are stored less one, as the last column and line: 1920 becomes 1919.
  EXPECT_EQ(glb().frc_input_hsize, 1919);
  EXPECT_EQ(glb().frc_input_vsize, 1079);
  ctx()->g_stfilm_ctrl_para.film_cadence_switch = 0x1234;
  run();
  EXPECT_EQ(cadence(), 0x1234u);  // same stream: a stored mask lasts
  // The input rate alone is enough to count as a new stream; 24 Hz has an empty mask, so the
  // marker is replaced by 0.
  rec().dr_in = 24;
  run();
  EXPECT_EQ(cadence(), 0u);
}

// Mode 0 aligns both sides to 8, mode 2 the width to 16 and the height to 8, mode 1 both sides to
// 16. The result is stored less one.
TEST_F(GlobalCtrl, SizesAreAlignedByMode) {
  struct row {
    int8_t mode;
    uint16_t w, h, W, H;
  };
  // The first three rows give the same size in each mode. The later ones tell the modes apart:
  // 1073 lines become 1080 in modes 0 and 2 but 1088 in mode 1, and 1905 columns become 1912 in
  // mode 0 but 1920 in mode 2.
  for (row r : {row{0, 1917, 1081, 1919, 1087}, row{2, 1917, 1081, 1919, 1087}, row{1, 1917, 1081, 1919, 1087},
                row{0, 1913, 1073, 1919, 1079}, row{2, 1913, 1073, 1919, 1079}, row{1, 1913, 1073, 1919, 1087},
                row{2, 1905, 1073, 1919, 1079}, row{0, 1905, 1073, 1911, 1079}}) {
    rec().align_mode = r.mode;
    rec().in_hsize = r.w;
    rec().in_vsize = r.h;
    // The output sizes are neither aligned nor reduced by one; the low 16 bits are kept, so
    // 0x12345678 gives 0x5678.
    rec().out_hsize = 0x12345678u;
    rec().out_vsize = 0x0001ABCDu;
    run();
    EXPECT_EQ(glb().frc_input_hsize, r.W) << int(r.mode) << " " << r.w;
    EXPECT_EQ(glb().frc_input_vsize, r.H) << int(r.mode) << " " << r.h;
    EXPECT_EQ(glb().frc_output_hsize, 0x5678);
    EXPECT_EQ(glb().frc_output_vsize, 0xABCD);
  }
}

// The defaults are read before the first run, then set 3 is applied. It changes vpr9_vpoff_fb_th
// from 2 to 1 and leaves the two count limits checked below at their defaults.
TEST_F(GlobalCtrl, DehaloFieldsThePresetsRewriteStartAtTheirDefaults) {
  const frc_vp_ctrl_para& vp = ctx()->g_stvpctrl_para;
  EXPECT_EQ(vp.vpr9_vpoff_fb_th, 2);
  EXPECT_EQ(vp.vpr9_fb_vpoff_count_max, 15);
  EXPECT_EQ(vp.vpr15_tc_th, 60000u);
  EXPECT_EQ(vp.vpr15_vpoff_cnt_max, 10);
  rec().vendor = 48;  // set 3
  run();
  EXPECT_EQ(vp.vpr9_vpoff_fb_th, 1);
  EXPECT_EQ(vp.vpr9_fb_vpoff_count_max, 15);
  EXPECT_EQ(vp.vpr15_vpoff_cnt_max, 10);
}

// The set number is the vendor byte's high nibble: 112 is 0x70, hence set 7. The copy is tied to a
// change of that byte, so values tuned afterwards must outlast later runs.
TEST_F(GlobalCtrl, VendorPresetCopiesItsCustomSetOnce) {
  rec().vendor = 112;  // set 7
  run();
  const frc_fb_ctrl_para& fb = ctx()->g_stFbCtrl_Para;
  EXPECT_EQ(glb().cur_vendor, 112);
  EXPECT_EQ(gs().para_ctm_use, 7);
  EXPECT_EQ(fb.fb_gain_gmv_ratio_l, 16);
  EXPECT_EQ(fb.TC_gain_buf2, 10);
  EXPECT_EQ(fb.TC_gain_buf9, 8);
  EXPECT_EQ(fb.region_TC_gain_buf1, 13);
  EXPECT_EQ(fb.region_TC_gain_buf8, 5);
  EXPECT_EQ(fb.base_region_TC_th_l, 2670u);
  EXPECT_EQ(fb.gmv_ratio_sel, 0);
  EXPECT_EQ(fb.fb_level_iir_dn, 180);
  EXPECT_EQ(fb.glb_region_fb_var_en, 1);
  const frc_vp_ctrl_para& vp = ctx()->g_stvpctrl_para;
  EXPECT_EQ(vp.vpr9_fb_vpoff_count_max, 20);
  EXPECT_EQ(vp.vpr15_tc_th, 60000u);
  EXPECT_EQ(vp.vpr15_vpoff_cnt_max, 30);
  // The same vendor byte applies nothing again.
  ctx()->g_stFbCtrl_Para.fb_gain_gmv_ratio_l = 99;
  // Neither marker is a value of set 7 (16 and 30), so a second copy would show in both structs.
  ctx()->g_stvpctrl_para.vpr15_vpoff_cnt_max = 7;
  run();
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.fb_gain_gmv_ratio_l, 99);
  EXPECT_EQ(ctx()->g_stvpctrl_para.vpr15_vpoff_cnt_max, 7);
}

// 175 is 0xAF and selects set 10, the highest one reached here; 176 is 0xB0, whose nibble 11 falls
// back to set 0.
TEST_F(GlobalCtrl, VendorBytesAbove175SelectSetZero) {
  rec().vendor = 176;
  run();
  EXPECT_EQ(gs().para_ctm_use, 0);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.base_TC_level, 19);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.region_fallback_level_calc_max, 10);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.glb_tc_iir_dn, 220);
  // A different vendor byte, so the preset step runs again on the same context and replaces set
  // 0's values, for example the region maximum of 10 by 40.
  rec().vendor = 175;  // set 10
  run();
  EXPECT_EQ(gs().para_ctm_use, 10);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.region_fallback_level_calc_max, 40);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.fb_level_iir_dn, 240);
}

// The patch mask and rules 23 to 25 are switched on beforehand, so the zeros found later must come
// from the preset. The vendor byte 0x3F also shows that the low nibble plays no part in choosing
// set 3.
TEST_F(GlobalCtrl, VendorSetThreeRewritesRulesPatchesAndDehalo) {
  ctx()->g_stMeCtrl_Para.me_patches_bits_en = 0xFFFFFFFFu;
  ctx()->st_me_rule_para.rule23_en = 1;
  ctx()->st_me_rule_para.rule24_en = 1;
  ctx()->st_me_rule_para.rule25_en = 1;
  rec().vendor = 0x3F;
  run();
  EXPECT_EQ(gs().para_ctm_use, 3);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.base_TC_level, 24);
  EXPECT_EQ(ctx()->g_stFbCtrl_Para.glb_region_fb_var_en, 0);
  EXPECT_EQ(ctx()->st_me_rule_para.rule21_en, 1);
  EXPECT_EQ(ctx()->st_me_rule_para.rule23_en, 0);
  EXPECT_EQ(ctx()->st_me_rule_para.rule24_en, 0);
  EXPECT_EQ(ctx()->st_me_rule_para.rule25_en, 0);
  // Starting from all ones, bits 7, 8, 9 and 31 are cleared and the rest are kept.
  EXPECT_EQ(ctx()->g_stMeCtrl_Para.me_patches_bits_en, 0x7FFFFC7Fu);
  EXPECT_EQ(ctx()->g_stvpctrl_para.vpr9_vpoff_fb_th, 1);
}

// Switching dejudder off at 60 Hz output raises the fallback level to its maximum, but the
// register is left for the separate writer call.
TEST_F(GlobalCtrl, DejudderOffForcesFullFallbackThroughTheMcWriter) {
  // The debug store callback returns the length of the line it took: 20 characters here.
  ASSERT_EQ(rec().dbg_store_cb(&rec(), 13, "ctm_dejudder_level 0", 20), 20);
  rec().dr_out = 60;
  // Bits outside the mode and level fields are set first, so the final value shows that the writer
  // merges and does not overwrite them.
  poke(0xE60E, 0xA0000001u);
  run();
  EXPECT_EQ(gs().off_flag, 1);
  EXPECT_EQ(gs().glb_force_fb_en, 1);
  EXPECT_EQ(gs().glb_force_fb_code, 0x83);
  EXPECT_EQ(ctx()->fb_state.glb_fb_level, 10);  // fallback_level_max
  EXPECT_EQ(gs().glb_force_fb_level, 10);
  // With mc_w_reg_vsync 1 the MC stage leaves the fallback registers to the vsync.
  EXPECT_EQ(writes_to(0xE60E), 0u);
  fb_write_(ctx());
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xE60E, &v));
  // Mode from the code's low nibble (3) in bits 16-19, level 10's code 15 in bits 12-15.
  EXPECT_EQ(v, 0xA003F001u);
  // One writer call writes the register twice; last_write() above saw the value after the second
  // write.
  EXPECT_EQ(writes_to(0xE60E), 2u);
}

// At 120 Hz output a dejudder level of 0 does not set the flag by itself. The second run changes
// just the deblur level, and with both at 0 the flag comes on.
TEST_F(GlobalCtrl, DejudderStaysOnAtHighRateWithDeblur) {
  ASSERT_EQ(rec().dbg_store_cb(&rec(), 13, "ctm_dejudder_level 0", 20), 20);
  rec().dr_out = 120;
  run();
  EXPECT_EQ(gs().off_flag, 0);
  ASSERT_EQ(rec().dbg_store_cb(&rec(), 13, "ctm_deblur_level 0", 18), 18);
  run();
  EXPECT_EQ(gs().off_flag, 1);
}

// With mc_w_reg_vsync at 0, run() reaches the fallback registers itself, so no separate writer
// call is needed.
TEST_F(GlobalCtrl, McStageWritesTheFallbackRegistersWhenNotAtVsync) {
  glb().mc_w_reg_vsync = 0;
  ctx()->fb_state.glb_fb_level = 4;
  run();
  uint32_t v = 0;
  ASSERT_TRUE(last_write(0xE60E, &v));
  EXPECT_EQ((v >> 12) & 0xFu, 6u);  // level 4's code
}

// The level is held first at the configured maximum and then at 10, the last table entry. Level
// 200 with maximum 255 gives level 10's code 15, and with maximum 3 it gives level 3's code 4.
TEST_F(GlobalCtrl, FallbackLevelsNeverIndexPastTheCodeTable) {
  struct row {
    uint8_t level, max, code;
  };
  for (row r : {row{200, 255, 15}, row{200, 3, 4}, row{10, 10, 15}, row{0, 10, 0}, row{5, 10, 7}}) {
    ctx()->g_stFbCtrl_Para.fallback_level_max = r.max;
    ctx()->fb_state.glb_fb_level = r.level;
    poke(0xE60E, 0);
    // The writer is called without run(), so the log must be cleared here; otherwise last_write()
    // could find the previous row's value.
    cvx_host::reg_write_log_clear();
    fb_write_(ctx());
    uint32_t v = 0;
    ASSERT_TRUE(last_write(0xE60E, &v));
    EXPECT_EQ((v >> 12) & 0xFu, r.code) << int(r.level) << " " << int(r.max);
  }
}

// A positive shift moves the code left and a negative one right. Nibble 5 turns 15 into 30, cut to
// 14; nibble 2 turns 15 into 3; nibble 6 turns level 3's code 4 into 16, which is cut to 0.
TEST_F(GlobalCtrl, RegionLevelsFollowTheScaleShiftBothWays) {
  struct row {
    uint32_t scale_nibble;
    uint8_t level;
    uint32_t word;
  };
  // Code of level 10 is 15, of level 3 is 4; shift = nibble - 4, result kept to 4 bits.
  for (row r : {row{4, 10, 0x0F0F0F0Fu}, row{2, 10, 0x03030303u}, row{0, 10, 0}, row{5, 10, 0x0E0E0E0Eu},
                row{6, 3, 0}, row{3, 3, 0x02020202u}, row{15, 10, 0}}) {
    frc_region_fb_state& rg = ctx()->region_fb_state;
    // The scale is read from this stored image of 0xE60F, bits 4 to 7, and not from the register.
    // The hardware enable is added as bit 0 when the word is written.
    rg.reg_e60f = r.scale_nibble << 4;
    rg.region_fb_hw_en = 1;
    // With the same level in each cell, the four bytes of a word are equal and the check does not
    // depend on how cells map to bytes.
    for (auto& cell : rg.region_fb_level) cell = r.level;
    cvx_host::reg_write_log_clear();
    fb_write_(ctx());
    uint32_t v = 0;
    ASSERT_TRUE(last_write(0xE60F, &v));
    EXPECT_EQ(v, (r.scale_nibble << 4) | 1u);
    for (uint32_t c = 0; c < 12; ++c) {
      ASSERT_TRUE(last_write(0xE61C + c, &v)) << c;
      EXPECT_EQ(v, r.word) << r.scale_nibble << " col " << c;
      ASSERT_TRUE(last_write(0xE610 + c, &v)) << c;
      EXPECT_EQ(v, r.word) << r.scale_nibble << " col " << c;
    }
    EXPECT_EQ(writes_to(0xE628), 1u);  // the grid image, under ME write mask 1 bit 21
  }
  // With bit 21 of mask 1 off and mask 2 empty, the writer must leave the fallback registers alone
  // as well as the grid image.
  ctx()->g_stMeCtrl_Para.me_w_regs_bits_ctrl1 &= ~(1u << 21);
  ctx()->g_stMeCtrl_Para.me_w_regs_bits_ctrl2 = 0;
  cvx_host::reg_write_log_clear();
  fb_write_(ctx());
  EXPECT_EQ(cvx_host::reg_write_log().size(), 0u);
}

// Either enable blocks the writer on its own, so the first is restored before the second is
// switched off.
TEST_F(GlobalCtrl, FallbackWriterNeedsTheMeEnables) {
  ctx()->g_stMeCtrl_Para.me_w_regs_en = 0;
  cvx_host::reg_write_log_clear();
  fb_write_(ctx());
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  ctx()->g_stMeCtrl_Para.me_w_regs_en = 1;
  ctx()->g_stMeCtrl_Para.fw_me_en = 0;
  fb_write_(ctx());
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

// The four words are chosen by resolution class, may be replaced by a debug preset, and are then
// written to 0xCA01 to 0xCA04. The steps build on each other within one context.
TEST_F(GlobalCtrl, AaPpsWordsByClassAndDebugOverride) {
  run();
  uint32_t v = 0;
  const uint32_t other[4] = {0x4040, 0x2020, 0, 0};
  for (uint32_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(last_write(0xCA01 + k, &v));
    EXPECT_EQ(v, other[k]) << k;
  }
  // The class is set by hand here; the input configuration gives 1 to a 3840 x 2160 picture.
  gs().in_resolution = 1;
  run();
  const uint32_t uhd[4] = {0x2020, 0x1A1A, 0x1010, 0x0606};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(gs().aa_pps_words[k], uhd[k]) << k;
  // Bit 7 switches the override on and the low bits pick the preset, so 0x80 is preset 0.
  glb().force_aa_pps_mode = 0x80;
  run();
  ASSERT_TRUE(last_write(0xCA01, &v));
  EXPECT_EQ(v, 0x7F7Fu);
  glb().force_aa_pps_mode = 0x84;  // no preset 4: the class values stay
  run();
  // The class value is back after the override put 0x7F7F in place, so the words are reloaded from
  // the class on each of these runs.
  EXPECT_EQ(gs().aa_pps_words[0], 0x2020u);
  // This mask has bits 1 and 31 clear, which stops the write to 0xCA01.
  glb().glb_w_regs_bits_ctrl = 0x7FFFFFFDu;
  run();
  EXPECT_EQ(writes_to(0xCA01), 0u);
}

// Levels 3 and 7 get a fallback level of 9 minus the dejudder level, 6 and 2, while levels 1 and
// 10 stay out of custom mode. Vendor 0x10 stays out too, but 0x85 takes part.
TEST_F(GlobalCtrl, CustomModeFollowsTheDejudderLevel) {
  struct row {
    uint8_t level;
    uint8_t vendor;
    uint8_t fb;
    uint8_t custom;
  };
  for (row r : {row{7, 0, 2, 1}, row{3, 0, 6, 1}, row{10, 0, 0, 0}, row{1, 0, 0, 0}, row{7, 0x10, 0, 0},
                row{7, 0x85, 2, 1}}) {
    glb().ctm_dejudder_level = r.level;
    glb().ctm_deblur_level = 10;
    rec().dr_out = 120;
    rec().vendor = r.vendor;
    // The run writes its result into this same field, so without the reset the level from one row
    // would leak into rows that expect 0.
    ctx()->fb_state.glb_fb_level = 0;
    run();
    EXPECT_EQ(ctx()->fb_state.glb_fb_level, r.fb) << int(r.level) << " " << int(r.vendor);
    EXPECT_EQ(gs().custom_fb_flag, r.custom) << int(r.level);
    EXPECT_EQ(gs().TC_level, r.custom ? 8 : 0) << int(r.level);
  }
}

// At 60 Hz output the configured phase shift of 5 is passed on with code 0x81. At 120 Hz the code
// is 0x82 and the shift must return to 0 on the same context, while flag_24p stays set.
TEST_F(GlobalCtrl, CinemaModeShiftsThePhaseBelow90Hz) {
  ctx()->g_stfilm_ctrl_para.cinema_phase_sft = 5;
  glb().ctm_dejudder_level_1 = 2;
  rec().dr_out = 60;
  run();
  EXPECT_EQ(gs().glb_force_fb_code, 0x81);
  EXPECT_EQ(gs().cinema_sft, 5);
  EXPECT_EQ(gs().flag_24p, 1);
  EXPECT_EQ(gs().glb_force_fb_level, 10);
  rec().dr_out = 120;
  run();
  EXPECT_EQ(gs().glb_force_fb_code, 0x82);
  EXPECT_EQ(gs().cinema_sft, 0);
  EXPECT_EQ(gs().flag_24p, 1);
}

// A force field holds an enable bit above its value: 0x84 forces dejudder level 4. The vendor
// needs all eight low bits, so its enable sits at 0x800.
TEST_F(GlobalCtrl, ForcedCustomerLevelsAndVendor) {
  glb().force_ctm_dejudder_level = 0x80 | 4;
  glb().force_ctm_deblur_level = 0x80 | 0x7F;
  glb().force_ctm_vendor = 0x800 | 0x71;
  run();
  EXPECT_EQ(glb().ctm_dejudder_level, 4);
  // The forced deblur level is taken as it stands and is not held at 10.
  EXPECT_EQ(glb().ctm_deblur_level, 0x7F);
  EXPECT_EQ(rec().vendor, 0x71);
  run();  // the forced vendor byte is applied on the next refresh
  EXPECT_EQ(gs().para_ctm_use, 7);
}

// Cell levels are reduced to one number by phase_fb_sel (0 minimum, 1 maximum, 2 mean), which then
// indexes the phase table. The cells add up to 4 each plus 3, so the mean lies just above 4 and is
// rounded up to index 5.
TEST_F(GlobalCtrl, PhaseFallbackFromTheRegionGrid) {
  ctx()->st_me_rule_para.mc_fb_phase_fb_en = 1;
  glb().ctm_dejudder_level = 10;
  frc_region_fb_state& rg = ctx()->region_fb_state;
  for (auto& cell : rg.region_fb_level) cell = 4;
  rg.region_fb_level[0] = 2;
  rg.region_fb_level[FRC_FB_GRID_COLS * 7 + 11] = 9;
  struct row {
    uint8_t sel, level;
  };
  // Table defaults 0,0,1,1,2,2,3,3,4,4,4: min 2 -> 1, max 9 -> 4, mean 5 -> 2.
  for (row r : {row{0, 1}, row{1, 4}, row{2, 2}}) {
    ctx()->g_stFbCtrl_Para.phase_fb_sel = r.sel;
    run();
    EXPECT_EQ(gs().phase_fb_level, r.level) << int(r.sel);
  }
  // phase_fb_sel is still 2 from the last row, so index 5 is the entry in use and the new value
  // takes effect at once.
  ctx()->g_stFbCtrl_Para.phase_fb_table_5 = 200;  // capped at 10
  run();
  EXPECT_EQ(gs().phase_fb_level, 10);
}

// The request is one-shot: the run clears its own flag along with the three overlay enables.
TEST_F(GlobalCtrl, ClearAllOverlayBlanksTheGridAndTheEnables) {
  glb().clear_all_7_flag_en = 1;
  ctx()->g_stfilm_ctrl_para.film_7_flag_en = 1;
  ctx()->g_stbbdctrl_para.bbd_7_seg_en = 1;
  ctx()->st_logo_ctrl_para.logo_7_flag_en = 1;
  run();
  EXPECT_EQ(glb().clear_all_7_flag_en, 0);
  EXPECT_EQ(ctx()->g_stfilm_ctrl_para.film_7_flag_en, 0);
  EXPECT_EQ(ctx()->g_stbbdctrl_para.bbd_7_seg_en, 0);
  EXPECT_EQ(ctx()->st_logo_ctrl_para.logo_7_flag_en, 0);
  // The blanking goes out as 32 writes to one and the same address.
  EXPECT_EQ(writes_to(0xE629), 32u);
}

// With the block disabled a run writes no register and leaves the input rate at 0. With the host
// record missing it logs the failure and goes on to the register step.
TEST_F(GlobalCtrl, DisabledOrWithoutHostRecord) {
  glb().fw_glb_en = 0;
  rec().dr_in = 59;
  run();
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_EQ(glb().frc_input_frame_rate, 0);
  glb().fw_glb_en = 1;
  cvx_host::frc_record_set_missing(true);
  kernel_host::log_clear();
  run();
  EXPECT_TRUE(kernel_host::log_contains("frc_data_alg: init failed"));
  EXPECT_EQ(writes_to(0xCA01), 1u);  // the register step still runs
  // The switch is set through a free function and not in the context, so it is put back by hand.
  // The checks above are EXPECTs, which do not leave the test early and skip this.
  cvx_host::frc_record_set_missing(false);
}

}  // namespace
}  // namespace velmoc_test
