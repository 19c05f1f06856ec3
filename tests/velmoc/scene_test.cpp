// Scene statistics: readouts scaled by the resolution class, derived ratios and filters, the
// registers the ME readout writes, and the input-stage latches, counters and histories.
#include <cstring>

#include "scene.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// 13-bit x in bits 16-28, 12-bit y in bits 0-11, two's complement.
uint32_t mv_word(int x, int y) {
  return ((static_cast<uint32_t>(x) & 0x1FFFu) << 16) | (static_cast<uint32_t>(y) & 0xFFFu);
}

class SceneTest : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);
    poke(0xD020, 1);
  }
  // The input stage's statistics steps on their own, with the new-frame flag film detection
  // would hand over.
  void scene_input(uint8_t new_frame) {
    symbol<void (*)(frc_alg_data*)>("frc_scene_detect_input_ro")(ctx());
    symbol<void (*)(frc_alg_data*, uint8_t)>("frc_scene_detect_input")(ctx(), new_frame);
  }
};

// ---- scaling by resolution class -------------------------------------------------------------

struct class_case {
  const char* name;
  uint16_t w, h;
  uint8_t cls;
  uint32_t dtl_cnt;   // 1000 scaled by A
  uint32_t t_consis;  // 2000 scaled by A then S
  int32_t gmv_x;      // -301 scaled by X, truncated toward 0
  int32_t gmv_y;      // -100 scaled by Y
  uint32_t dtl_sum;   // 0x7FFFFFFF scaled by A, held at the field top
  uint32_t logo_4k;   // 1000 scaled by K
  uint32_t detail_4k; // 0x10000000 scaled by K, held at the field top
  uint32_t a60d, a60e;
};

class SceneScaling : public SceneTest, public ::testing::WithParamInterface<class_case> {};

TEST_P(SceneScaling, ReadoutsAreNormalised) {
  const class_case& c = GetParam();
  configure(c.w, c.h, 0);
  ASSERT_EQ(ctx()->glb_state.in_resolution, c.cls);
  poke(0xA796, 0x40000u | 1000u);  // bit 18 lies above the 18-bit count
  poke(0xA700, 2000);
  poke(0xA702, 0xFFFFFFFFu);       // 31-bit sum
  poke(0xA790, mv_word(-301, -100) | 0x1000u);
  poke(0xE639, 1000);
  poke(0xE335, 0x10000000u);
  dae();
  mc();
  const frc_scene_dae_ro_2& r = ctx()->scene_dae_ro_2;
  EXPECT_EQ(r.gmv_dtl_cnt, c.dtl_cnt);
  EXPECT_EQ(r.region_t_consis[0], c.t_consis);
  EXPECT_EQ(r.region_dtl_sum[0], c.dtl_sum);
  EXPECT_EQ(ctx()->scene_dae_ro.gmv.x, c.gmv_x);
  EXPECT_EQ(ctx()->scene_dae_ro.gmv.y, c.gmv_y);
  EXPECT_EQ(ctx()->scene_dae_ro.gmv_valid, 1);
  EXPECT_EQ(ctx()->scene_dpe_ro.mclogo_pxl_cnt_norm_4k, c.logo_4k);
  EXPECT_EQ(ctx()->scene_dpe_ro.logo_pxl_cnt[1], 1000u);
  EXPECT_EQ(ctx()->scene_bbd_spatial_ro.h_detail_glb_val, 0x10000000u);
  EXPECT_EQ(ctx()->scene_bbd_spatial_ro.h_detail_glb_val_4k, c.detail_4k);
  EXPECT_EQ(reg(0xA60D), c.a60d);
  EXPECT_EQ(reg(0xA60E), c.a60e);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, SceneScaling,
    ::testing::Values(
        class_case{"class1_3840x2160", 3840, 2160, 1, 1000, 2000, -301, -100, 0x7FFFFFFF, 1000, 0x10000000,
                   0x00C00050, 0x00100010},
        class_case{"class3_1920x1080", 1920, 1080, 3, 1000, 2000, -301, -100, 0x7FFFFFFF, 4000, 0x40000000,
                   0x00C00050, 0x00100010},
        // 3/2, 4/3, 9/8, 5/4, K 6
        class_case{"class4_1440x960", 1440, 960, 4, 1500, 3750, -401, -112, 0xBFFFFFFE, 6000, 0x60000000,
                   0x00900047, 0x000C000E},
        // 9/4, 3/2, 3/2, 3/2, K 9
        class_case{"class5_1280x720", 1280, 720, 5, 2250, 6750, -451, -150, 0xFFFFFFFF, 9000, 0x90000000,
                   0x00800035, 0x000B000B},
        // 6, 8/3, 9/4, 5/2, K 24
        class_case{"class6_720x480", 720, 480, 6, 6000, 30000, -802, -225, 0xFFFFFFFF, 24000, 0xFFFFFFFF,
                   0x00480024, 0x00060007}),
    case_name());

TEST_F(SceneTest, ScalingTableOfEveryClass) {
  using fn = frc_res_scale (*)(uint8_t);
  auto scale = symbol<fn>("frc_scene_res_scale");
  ASSERT_NE(scale, nullptr);
  // a1/a2, x1/x2, y1/y2, s1/s2, k
  const uint32_t want[8][9] = {{1, 1, 1, 1, 1, 1, 1, 1, 4},  {1, 1, 1, 1, 1, 1, 1, 1, 1},
                               {1, 1, 1, 1, 1, 1, 1, 1, 2},  {1, 1, 1, 1, 1, 1, 1, 1, 4},
                               {3, 2, 4, 3, 9, 8, 5, 4, 6},  {9, 4, 3, 2, 3, 2, 3, 2, 9},
                               {6, 1, 8, 3, 9, 4, 5, 2, 24}, {1, 1, 1, 1, 1, 1, 1, 1, 4}};
  for (uint8_t cls = 0; cls < 8; ++cls) {
    const frc_res_scale s = scale(cls);
    const uint32_t got[9] = {s.a1, s.a2, s.x1, s.x2, s.y1, s.y2, s.s1, s.s2, s.k};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], want[cls][i]) << "class " << int(cls) << " item " << i;
  }
}

// ---- ME-stage derived values -----------------------------------------------------------------

class SceneDae : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // ME window 20 columns by 10 rows: area 200, 16 per region.
    poke(0xA10C, 0);
    poke(0xA10E, 19);
    poke(0xA10F, 0);
    poke(0xA110, 9);
    poke(0xA189, (20u << 12) | 20u);
    poke(0xA796, 1000);  // gmv_dtl_cnt
    poke(0xA793, 600);   // gmv_n_cnt
    poke(0xA797, 250);   // zmv_cnt
    poke(0xA863, 800);
    poke(0xA831, 50);    // high x activity
    poke(0xA790, mv_word(-301, -100));
    poke(0xE81B, (1u << 16) | (2u << 12));  // ME downscale: x by 2, y by 4
    poke(0xA836, (100u << 12) | (static_cast<uint32_t>(-40) & 0xFFFu));
    poke(0xA76E, 600);
    poke(0xA772, 2);
    poke(0xA775, 90);
    poke(0xA779, 3);
    poke(0xA77C, 10);
    poke(0xA780, 0);
    poke(0xA708, 1600);
    poke(0xA708 + 9, 50);
    poke(0xAF5E, 10);
    poke(0xAF5F, 5);
  }
  const frc_scene_calc& calc() { return ctx()->scene_calc; }
};

TEST_F(SceneDae, RatiosAndWindow) {
  dae();
  const frc_scene_calc& c = calc();
  EXPECT_EQ(c.me_area, 200u);
  EXPECT_EQ(c.me_rgn_area, 16u);
  EXPECT_EQ(c.img_ratio, 50u);  // 200 * 100 / 400
  EXPECT_EQ(c.gmv_ratio, 60u);
  EXPECT_EQ(c.zmv_ratio, 25u);
  EXPECT_EQ(c.total_ratio, 85u);
  EXPECT_EQ(c.gmv_valid_ratio, 75u);
  EXPECT_EQ(c.dtl_blk_ratio, 500u);
  EXPECT_EQ(c.hi_act_x_ratio, 25u);
  EXPECT_EQ(c.gmvx, -151);  // -301 / 2 rounded down
  EXPECT_EQ(c.gmvy, -25);
  EXPECT_EQ(c.gmv_max, 151u);
  EXPECT_EQ(c.region_me_apl[0], 100u);  // 1600 / 16
  EXPECT_EQ(c.region_me_apl[1], 3u);
  EXPECT_EQ(c.region_occl_cnt[0], 15u);
  EXPECT_EQ(c.img_ratio_chg, 1);  // 50 against 0
}

TEST_F(SceneDae, BlockRatiosArePackedAndHeldAt255) {
  dae();
  EXPECT_EQ(calc().blk_q[0], 255);  // 600 / 2 = 300
  EXPECT_EQ(calc().blk_q[1], 30);
  EXPECT_EQ(calc().blk_q[2], 0);    // zero divisor
  EXPECT_EQ(reg(0xA56C), 0xFF1E0000u);
  // The change of q0 enters the history at its newest place (15 long at low output rates).
  EXPECT_EQ(calc().q0_diff_hist[14], 255u);
  poke(0xA76E, 200);  // q0 = 100
  dae();
  EXPECT_EQ(calc().q0_diff_hist[13], 255u);
  EXPECT_EQ(calc().q0_diff_hist[14], 155u);
}

TEST_F(SceneDae, FiltersStartFromZero) {
  dae();
  const frc_scene_calc& c = calc();
  EXPECT_EQ(c.iir_gmv_ratio, 3u);      // (60 + 0) >> 4
  EXPECT_EQ(c.iir_hix_rto, 3u);        // (25 + 0) >> 3
  EXPECT_EQ(c.iir_gmv_dtl_cnt, 250u);  // (1000 + 0) >> 2
  EXPECT_EQ(c.iir_gmvx, -29);          // floor(-151 * 3 / 16)
  EXPECT_EQ(c.iir_gmvy, -5);           // floor(-25 * 3 / 16)
  EXPECT_EQ(c.iir_gmv_max, 29u);
  EXPECT_EQ(c.iir_pos_max_mvy, 19);    // (300 + 15) >> 4
  EXPECT_EQ(c.iir_neg_min_mvy, -8);    // -120 >> 4
  dae();
  EXPECT_EQ(c.iir_gmv_ratio, 6u);      // (60 + 45) >> 4
  EXPECT_EQ(c.iir_hix_rto, 5u);        // (25 + 21) >> 3
  EXPECT_EQ(c.iir_gmv_dtl_cnt, 437u);  // (1000 + 750) >> 2
  EXPECT_EQ(c.iir_gmvx, -52);          // floor((-151 * 0x3000 - 29 * 0xD000) / 65536) = floor(-51.875)
}

TEST_F(SceneDae, GenerationsKeepTwoPreviousFrames) {
  for (uint32_t v : {10u, 30u, 25u}) {
    poke(0xAF5C, v);  // global cover count; uncover stays 0
    dae();
  }
  const frc_gen3& g = calc().glb_occl_gen;
  EXPECT_EQ(g.cur, 25);
  EXPECT_EQ(g.pre, 30);
  EXPECT_EQ(g.pre2, 10);
  EXPECT_EQ(g.diff1, 5u);
  EXPECT_EQ(g.diff2, 15u);
}

TEST_F(SceneDae, ZeroDivisorsGiveZero) {
  poke(0xA796, 0);   // no detail blocks
  poke(0xA863, 0);
  poke(0xA189, 0);
  poke(0xA10C, 100);  // window end before its start
  dae();
  const frc_scene_calc& c = calc();
  EXPECT_EQ(c.me_area, 0u);
  EXPECT_EQ(c.gmv_ratio, 0u);
  EXPECT_EQ(c.zmv_ratio, 0u);
  EXPECT_EQ(c.total_ratio, 0u);
  EXPECT_EQ(c.gmv_valid_ratio, 0u);
  EXPECT_EQ(c.img_ratio, 0u);
  EXPECT_EQ(c.dtl_blk_ratio, 0u);
  EXPECT_EQ(c.hi_act_x_ratio, 0u);
  EXPECT_EQ(c.region_me_apl[0], 0u);
}

TEST_F(SceneDae, ActivityHistoryKeepsTheLastValues) {
  ctx()->g_stscnchgdet_para.glb_act_hi_cnt = 3;
  for (uint32_t v : {1u, 2u, 3u, 4u}) {
    poke(0xA831, v);
    dae();
  }
  const uint32_t* h = ctx()->scene_dae_ro_2.glb_act_hi_x_hist;
  EXPECT_EQ(h[0], 2u);
  EXPECT_EQ(h[1], 3u);
  EXPECT_EQ(h[2], 4u);
  EXPECT_EQ(h[3], 0u);
  // A length above 20 uses 20; the history never grows past its storage.
  ctx()->g_stscnchgdet_para.glb_act_hi_cnt = 255;
  poke(0xA831, 9);
  dae();
  EXPECT_EQ(h[19], 9u);
}

// ---- MC-stage values -------------------------------------------------------------------------

TEST_F(SceneTest, LogoRatiosAgainstTheMcWindow) {
  // The input configuration set the MC window to the full 1920 x 1080 frame.
  poke(0xE639, 20736);    // 20736 * 256 / 2073600 = 2.56
  poke(0xE63B, 2073600);  // the whole window: 256
  poke(0xE367, 207360);   // max1 count: 10 %
  mc();
  const frc_scene_calc& c = ctx()->scene_calc;
  EXPECT_EQ(c.mc_area, 2073600u);
  EXPECT_EQ(c.mc_rgn_area, 172800u);
  EXPECT_EQ(c.mclogo_pxl_ratio, 2u);
  EXPECT_EQ(c.iplogo_pxl_ratio, 256u);
  EXPECT_EQ(c.max1_hist_ratio, 10u);
  EXPECT_EQ(c.max1_hist_ratio_diff, 10u);
  poke(0xE819, 100);  // x end before x start
  mc();
  EXPECT_EQ(c.mc_area, 0u);
  EXPECT_EQ(c.mclogo_pxl_ratio, 0u);
  EXPECT_EQ(c.max1_hist_ratio, 0u);
}

TEST_F(SceneTest, BlackBarSizeChangeAndLevel) {
  frc_scene_bbd_spatial_ro& b = ctx()->scene_bbd_spatial_ro;
  const frc_scene_calc& c = ctx()->scene_calc;
  struct step {
    uint32_t size, apl;
    uint32_t chg;
    uint8_t flag;
    uint32_t apl_diff;
  };
  // No previous size: no change. Then 6 / 1000 of 4096 = 24 > 20; 5 / 1006 of 4096 = 20.
  const step steps[] = {{1000, 300, 0, 0, 300}, {1006, 280, 24, 1, 20}, {1011, 280, 20, 0, 0}};
  for (const step& s : steps) {
    b.bb_size = s.size;
    b.mc_bb_apl = s.apl;
    mc();
    EXPECT_EQ(c.bb_size_chg, s.chg) << s.size;
    EXPECT_EQ(c.mc_active_bb_flag, s.flag) << s.size;
    EXPECT_EQ(c.mc_bb_apl_diff, s.apl_diff) << s.size;
  }
}

TEST_F(SceneTest, McReadoutFieldsAndTrace) {
  poke(0xE499, 0x81);
  poke(0xE490, (300u << 16) | 200u);
  poke(0xE491, 400u << 23);
  poke(0xE366, 0x00123456);
  poke(0xE339, 0x801);
  poke(0xE639, 16200);  // 16200 * 256 / 2073600 = 2
  frc_dbg_en = 630;
  kernel_host::log_clear();
  mc();
  frc_dbg_en = 0;
  const frc_scene_dpe_ro& d = ctx()->scene_dpe_ro;
  EXPECT_EQ(d.flags_e499[0], 1);  // bit 7 first
  EXPECT_EQ(d.flags_e499[7], 1);
  EXPECT_EQ(d.flags_e499[1], 0);
  EXPECT_EQ(d.logo_box[0][0], 300);
  EXPECT_EQ(d.logo_box[0][1], 200);
  EXPECT_EQ(d.logo_box[0][2], 400);
  const frc_scene_bbd_spatial_ro& b = ctx()->scene_bbd_spatial_ro;
  EXPECT_EQ(b.max1_hist_idx, 0x12);
  EXPECT_EQ(b.max2_hist_idx, 0x34);
  EXPECT_EQ(b.hist_e366_lo, 0x56);
  EXPECT_EQ(b.flags_e339[0], 1);  // bit 11 first
  EXPECT_EQ(b.flags_e339[11], 1);
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: mclogo_pxl_cnt=  16200,r=  2,iplogo_pxl_cnt=      0,r=  0,"
                                             "melogo_pxl_cnt=      0,r=  0,pre_mclogo_r=  0,pre_iplogo_r=  0,"
                                             "pre_melogo_r=  0"}));
}

// ---- input stage -----------------------------------------------------------------------------

TEST_F(SceneTest, LatchesOnNewFramesOnly) {
  struct in_frame {
    uint32_t phase;  // 2:2 cadence: even phases are new
    uint32_t glb;
  };
  const in_frame frames[] = {{0, 111}, {1, 222}, {0, 333}};
  for (const in_frame& f : frames) {
    poke(0x8D1E, f.glb);
    poke(0x8D30, f.glb + 1);
    scene_input(f.phase % 2 == 0 ? 1 : 0);
  }
  const frc_scene_calc& c = ctx()->scene_calc;
  EXPECT_EQ(ctx()->scene_input_ro.glb_motion_latch, 333u);
  EXPECT_EQ(ctx()->scene_input_ro.region_mot_latch[0], 334u);
  EXPECT_EQ(c.glb_hist_num, 3);
  EXPECT_EQ((std::vector<uint32_t>(c.glb_arry, c.glb_arry + 3)), (std::vector<uint32_t>{111, 222, 333}));
  EXPECT_EQ((std::vector<uint32_t>(c.glb_motion_film, c.glb_motion_film + 3)), (std::vector<uint32_t>{111, 111, 333}));
}

TEST_F(SceneTest, HistoriesShiftOutTheOldestAfterTen) {
  for (uint32_t i = 1; i <= 12; ++i) {
    poke(0x8D1E, i);
    inp();
  }
  const frc_scene_calc& c = ctx()->scene_calc;
  EXPECT_EQ(c.glb_arry[0], 3u);
  EXPECT_EQ(c.glb_arry[9], 12u);
}

TEST_F(SceneTest, InputCountersAndTheirReset) {
  frc_film_state& f = ctx()->film_state;
  const frc_scene_calc& c = ctx()->scene_calc;
  f.film_mode = 2;
  scene_input(1);
  f.film_mode = 0;
  scene_input(1);  // falls to video: one quit
  f.film_quit_flag = 1;
  scene_input(1);  // rise of the quit flag
  scene_input(1);  // still set: no second count
  EXPECT_EQ(c.total_frame_cnt, 4u);
  EXPECT_EQ(c.quit_film_cnt, 1u);
  EXPECT_EQ(c.no_match_cadence_cnt, 1u);
  ctx()->g_stfilm_ctrl_para.reset_drop_cnt = 1;
  f.film_mode = 2;
  scene_input(1);
  f.film_mode = 0;
  scene_input(1);
  EXPECT_EQ(c.total_frame_cnt, 0u);
  EXPECT_EQ(c.quit_film_cnt, 0u);
  EXPECT_EQ(c.no_match_cadence_cnt, 0u);
}

TEST_F(SceneTest, GlobalMotionDump) {
  ctx()->g_stfrcglb_para.dump_glb_motion_all = 1;
  poke(0x8D1E, 4321);
  kernel_host::log_clear();
  inp();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: glb_motion_all=      4321"}));
}

TEST_F(SceneTest, CounterOverlay) {
  ctx()->g_stfilm_ctrl_para.film_7_flag_en = 1;
  frc_stage_frame& s = sync();
  s.inp_sat_cnt = 1234;  // shown: 234
  s.me_sat_cnt = 567;
  s.mc_sat_cnt = 89;
  inp();
  const uint32_t* w = symbol<const uint32_t* (*)(void)>("frc_seg7_shadow")();
  // Row 3: columns 1-3 input (attribute 3), 5-7 ME (attribute 0). Cells: 0x80 | attr << 4 | digit.
  EXPECT_EQ(w[5] & 0xFFFF, 0xB2B3u);
  EXPECT_EQ(w[6], 0xB4008586u);
  EXPECT_EQ(w[7] >> 16, 0x8700u);
  // Row 4: columns 1-3 MC (attribute 4), 5-8 |1234 - 89| = 1145 (attribute 1).
  EXPECT_EQ(w[8] & 0xFFFF, 0xC0C8u);
  EXPECT_EQ(w[9], 0xC9009191u);
  EXPECT_EQ(w[10] >> 16, 0x9495u);
}

}  // namespace
}  // namespace velmoc_test
