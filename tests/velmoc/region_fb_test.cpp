// Region fallback: per-region levels from the filtered region TC, the scene-change boost, bad
// neighbours, the blend with the global level and its hysteresis, the temporal filter and
// floor, the fine grid, the whole-grid level, and show/store of the region block.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "block_text.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using ctx_fn = void (*)(struct frc_alg_data*);

class RgnFb : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    ctrl = symbol<ctx_fn>("region_fb_ctrl");
    reset = symbol<ctx_fn>("region_fb_state_reset");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(reset, nullptr);
    neutral_scene();
    kernel_host::log_clear();
  }
  void TearDown() override {
    frc_dbg_en = 0;
    VelmocTest::TearDown();
  }

  // Every content gain neutral: region thresholds stay at base_region_TC_th_s / _th_l (800 /
  // 3700), TC_rb at region_TC_bad_th (1500), black-bar ratio 32400 / 324 = 100 %.
  void neutral_scene() {
    frc_alg_data* c = ctx();
    std::memset(&c->scene_dae_ro, 0, sizeof c->scene_dae_ro);
    std::memset(&c->scene_dae_ro_2, 0, sizeof c->scene_dae_ro_2);
    std::memset(&c->scene_calc, 0, sizeof c->scene_calc);
    std::memset(&c->me_readback_hist, 0, sizeof c->me_readback_hist);
    c->scene_calc.me_area_norm = 32400;
    c->glb_state.TC_level = 0;
    c->film_state.film_mode = 0;
    c->film_state.sc_state = 0;
    c->g_stfilm_ctrl_para.sc_fallback_hold_cnt = 2;
    c->inp2dae_info.me_scale_x = 0;
    c->inp2dae_info.me_scale_y = 0;
    c->region_fb_state.region_rows = 4;
    c->region_fb_state.region_cols = 6;
    reset(c);
    frc_fb_state& f = c->fb_state;
    f.glb_fb_level = 0;
    f.fb_level_raw = 0;
    f.fb_prev_sad = 0;
    f.scroll_cnt = 0;
    f.rgn_scn_chg_hold = 0;
    f.rgn_scn_chg_flag = 0;
    f.rgn_scn_chg_frame = 0;
  }

  // Direct levels: with the small threshold 0, the large one 400 and all IIR weights 0, the raw
  // level of a region is t x 40 / 400 = t / 10, t its readback median.
  void direct_levels() {
    frc_fb_ctrl_para& p = para();
    p.base_region_TC_th_s = 0;
    p.base_region_TC_th_l = 400;
    p.region_TC_iir_up = p.region_TC_iir_dn = 0;
    p.region_TC_th_iir_up = p.region_TC_th_iir_dn = 0;
  }
  void set_tc(uint32_t i, uint32_t j, uint32_t v) {
    for (uint32_t& h : ctx()->me_readback_hist.rgn_readback_hist[i * 6 + j]) h = v;
  }
  void set_level(uint32_t i, uint32_t j, uint32_t level) { set_tc(i, j, 10 * level); }

  void at(unsigned code) {
    frc_dbg_en = code;
    kernel_host::log_clear();
  }
  std::vector<std::string> lines(const std::string& prefix, const std::string& needle = "") {
    std::vector<std::string> out;
    for (const std::string& l : log())
      if (l.rfind(prefix, 0) == 0 && l.find(needle) != std::string::npos) out.push_back(l);
    return out;
  }
  uint8_t fine(uint32_t r, uint32_t c) { return rs().region_fb_level[12 * r + c]; }

  frc_region_fb_state& rs() { return ctx()->region_fb_state; }
  frc_fb_state& fb() { return ctx()->fb_state; }
  frc_fb_ctrl_para& para() { return ctx()->g_stFbCtrl_Para; }

  ctx_fn ctrl = nullptr;
  ctx_fn reset = nullptr;
};

// ---- through the ME frame -----------------------------------------------------------------

TEST_F(RgnFb, DisabledStepLeavesTheGridAndTheEnableAtZero) {
  auto me_ctrl = symbol<void (*)(frc_host_data*)>("frc_me_ctrl");
  ASSERT_NE(me_ctrl, nullptr);
  ctx()->st_me_rule_para.region_fb_en = 0;
  for (auto& v : rs().region_fb_level) v = 7;
  rs().region_fb_hw_en = 1;
  me_ctrl(&rec());
  for (uint32_t k = 0; k < 96; ++k) EXPECT_EQ(rs().region_fb_level[k], 0) << k;
  EXPECT_EQ(rs().region_fb_hw_en, 0);

  ctx()->st_me_rule_para.region_fb_en = 1;
  me_ctrl(&rec());
  EXPECT_EQ(rs().region_fb_hw_en, 1);
}

TEST_F(RgnFb, NullContextDoesNothing) {
  ctrl(nullptr);
  EXPECT_TRUE(log().empty());
}

// ---- per-region levels --------------------------------------------------------------------

TEST_F(RgnFb, FarAboveTheLargeThresholdGivesTheCalcMaximumClampedAndFloored) {
  // Keep the region mode so the second set is not replaced by the global level.
  rs().region = rs().region_pre = 1;
  fb().glb_fb_level = 3;
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_tc(i, j, 1000000);
  ctrl(ctx());
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) {
      EXPECT_EQ(rs().rgn_fb_level_pp[i][j], 40);
      EXPECT_EQ(rs().rgn_fb_level_flt[i][j], 10);
      // Temporal filter from 0: (10 x 4096 x 20 + 128) >> 8 = 3200, (3200 + 2048) >> 12 = 1;
      // the global level 3 is the floor.
      EXPECT_EQ(rs().rgn_fb_tf_state[i][j], 3200u);
      EXPECT_EQ(rs().rgn_fb_level_fin[i][j], 3);
    }
  // All final levels 3, below the copy threshold: (4 x 3 + 4 x 3 + 4) >> 3 = 3.
  for (uint32_t k = 0; k < 96; ++k) EXPECT_EQ(rs().region_fb_level[k], 3) << k;
  EXPECT_EQ(rs().region_fb_hw_en, 1);

  // Without the temporal filter the clamped level goes straight through.
  para().region_fb_tf_mode = 0;
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_fin[2][3], 10);
  EXPECT_EQ(fine(5, 7), 10);
}

TEST_F(RgnFb, MedianIsTheEighthSmallestOfFourteen) {
  const uint32_t v[14] = {140, 10, 130, 20, 120, 30, 110, 40, 100, 50, 90, 60, 80, 70};
  uint32_t* last = ctx()->me_readback_hist.rgn_readback_hist[23];
  uint32_t* mid = ctx()->me_readback_hist.rgn_readback_hist[1 * 6 + 1];
  for (int k = 0; k < 14; ++k) {
    last[k] = v[k];
    mid[k] = 10 * v[k];
  }
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_tc_median, 80u);  // of the last region
  // IIR toward the median with weight 20: (80 x 236 + 128) >> 8 = 74, (800 x 236 + 128) >> 8 = 738.
  EXPECT_EQ(rs().rgn_tc_iir[3][5], 74u);
  EXPECT_EQ(rs().rgn_tc_iir[1][1], 738u);
  EXPECT_EQ(rs().rgn_tc_iir[1][2], 0u);
  // Going down uses weight 240: (738 x 240 + 0 + 128) >> 8 = 692.
  for (int k = 0; k < 14; ++k) mid[k] = 0;
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_tc_iir[1][1], 692u);
}

TEST_F(RgnFb, NeutralThresholdsFollowTheirIir) {
  ctrl(ctx());
  // From 0 with weight 232: (800 x 24 + 128) >> 8 = 75, (3700 x 24 + 128) >> 8 = 347.
  EXPECT_EQ(rs().rgn_tc_th_s_iir[0][0], 75u);
  EXPECT_EQ(rs().rgn_tc_th_l_iir[0][0], 347u);
  EXPECT_EQ(rs().rgn_tc_th_s_iir[2][3], 75u);
}

struct bad_case {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> bad;  // regions above TC_rb
  uint32_t i, j;
  uint32_t th_s;  // 800 x gain >> 4
};

class RgnFbBad : public RgnFb, public ::testing::WithParamInterface<bad_case> {};

TEST_P(RgnFbBad, NeighboursAboveTheBadThresholdPickTheGain) {
  const bad_case& c = GetParam();
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  for (const auto& b : c.bad) ctx()->scene_dae_ro_2.region_fb_t_consis[b.first][b.second] = 1501;
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_tc_th_s_iir[c.i][c.j], c.th_s);
}

std::vector<std::pair<uint32_t, uint32_t>> all_regions() {
  std::vector<std::pair<uint32_t, uint32_t>> v;
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) v.push_back({i, j});
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RgnFbBad,
    ::testing::Values(bad_case{"NoneGain16", {}, 1, 1, 800},
                      // A corner counts itself three times through the clamped neighbourhood.
                      bad_case{"CornerSelfThreeGain10", {{0, 0}}, 0, 0, 500},
                      bad_case{"EdgeTwiceGain10", {{0, 0}}, 0, 1, 500},
                      bad_case{"InnerOnceGain13", {{0, 0}}, 1, 1, 650},
                      bad_case{"SelfIsNoNeighbour", {{1, 1}}, 1, 1, 800},
                      bad_case{"AllEightGain5", all_regions(), 2, 2, 250}),
    case_name());

TEST_F(RgnFb, BorderGainScalesTheEdgeRegionsOnly) {
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  para().region_fb_boundary_gain = 25;  // x 75 / 50
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_tc_th_s_iir[0][3], 1200u);
  EXPECT_EQ(rs().rgn_tc_th_l_iir[3][0], 5550u);
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][5], 1200u);
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][1], 800u);
  EXPECT_EQ(rs().rgn_tc_th_s_iir[2][4], 800u);
}

// ---- region scene change ------------------------------------------------------------------

// TC_rb as the per-region trace prints it.
std::string bad_th_of(const std::vector<std::string>& l) {
  if (l.empty()) return "";
  const std::string& s = l.front();
  return s.substr(s.find("region_TC_bad_th=") + 17);
}

TEST_F(RgnFb, InputSceneChangeBoostsThenReturnsLinearlyAndIgnoresRetriggers) {
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  at(481);
  ctx()->film_state.sc_state = 3;  // sc_fallback_hold_cnt + 1
  ctrl(ctx());
  ctx()->film_state.sc_state = 0;
  EXPECT_EQ(fb().rgn_scn_chg_hold, 40);
  EXPECT_EQ(fb().rgn_scn_chg_flag, 1);
  EXPECT_EQ(fb().rgn_scn_chg_frame, 50u);
  // u = 40 (the previous levels sum to 0): TC_rb 1500 x 40 >> 4, thresholds 800 / 3700 x 40 >> 4.
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "3750");
  EXPECT_EQ(lines("frc: gmv_ratio=").front(),
            "frc: gmv_ratio=0, gmv_ratio_gain=8, abs_gmv_x=0, abs_gmv_y=0, gmv_gain=8, scn_chg=1, bad_gain=16, "
            "region_TC_bad_th=3750");
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][1], 2000u);
  EXPECT_EQ(rs().rgn_tc_th_l_iir[1][1], 9250u);

  // Frames 2 to 10: count 49 down to 41, still boosted.
  for (int f = 2; f <= 10; ++f) {
    at(481);
    ctrl(ctx());
    EXPECT_EQ(fb().rgn_scn_chg_frame, static_cast<uint32_t>(51 - f)) << f;
    EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "3750") << f;
    EXPECT_EQ(rs().rgn_tc_th_s_iir[0][0], 2000u) << f;
  }
  // Frame 11: count 40; a = 24 x 1500 x 4 / 41 = 3512, (240000 - 3512) >> 6 = 3695; for the
  // small threshold a = 24 x 800 x 4 / 41 = 1873, (128000 - 1873) >> 6 = 1970.
  at(481);
  ctrl(ctx());
  EXPECT_EQ(fb().rgn_scn_chg_frame, 40u);
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "3695");
  EXPECT_EQ(rs().rgn_tc_th_s_iir[0][0], 1970u);

  // Frames 12 to 19, then a second trigger on frame 20 inside the hold: no restart; count 31:
  // (240000 - 3512 x 10) >> 6 = 3201, (128000 - 1873 x 10) >> 6 = 1707.
  for (int f = 12; f <= 19; ++f) ctrl(ctx());
  ctx()->film_state.sc_state = 3;
  at(481);
  ctrl(ctx());
  ctx()->film_state.sc_state = 0;
  EXPECT_EQ(fb().rgn_scn_chg_frame, 31u);
  EXPECT_EQ(fb().rgn_scn_chg_hold, 21);
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "3201");
  EXPECT_EQ(rs().rgn_tc_th_s_iir[0][0], 1707u);

  // Frame 51: count reaches 0, the flag clears: (240000 - 3512 x 41) >> 6 = 1500, and the
  // region thresholds are back unboosted.
  for (int f = 21; f <= 50; ++f) ctrl(ctx());
  at(481);
  ctrl(ctx());
  EXPECT_EQ(fb().rgn_scn_chg_frame, 0u);
  EXPECT_EQ(fb().rgn_scn_chg_flag, 0);
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "1500");
  EXPECT_EQ(rs().rgn_tc_th_s_iir[0][0], 800u);
  at(481);
  ctrl(ctx());
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "1500");
}

struct scn_case {
  const char* name;
  uint32_t level_sum;  // previous final levels
  uint32_t sad;        // this frame's SAD, previous 0
  int8_t sc_state;
  uint8_t chk_vbuf;
  const char* tc_rb;
  uint8_t hold;
};

class RgnFbScn : public RgnFb, public ::testing::WithParamInterface<scn_case> {};

TEST_P(RgnFbScn, TriggerAndGainChoice) {
  const scn_case& c = GetParam();
  para().region_fb_scn_chg_gain1 = 32;
  para().region_fb_scn_chg_chk_vbuf = c.chk_vbuf;
  // The previous final levels: their sum picks the gain.
  for (uint32_t k = 0; k < c.level_sum; ++k) ++rs().rgn_fb_level_fin[k % 4][(k / 4) % 6];
  ctx()->scene_dae_ro_2.glb_sad_sum = c.sad;
  ctx()->film_state.sc_state = c.sc_state;
  at(481);
  ctrl(ctx());
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), c.tc_rb);
  EXPECT_EQ(fb().rgn_scn_chg_hold, c.hold);
  EXPECT_EQ(fb().fb_prev_sad, c.sad);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RgnFbScn,
    ::testing::Values(scn_case{"SadJumpGain2", 12, 100000001, 0, 1, "3750", 40},
                      scn_case{"SadJumpGain1AboveTheSum", 13, 100000001, 0, 1, "3000", 40},
                      scn_case{"SadAtTheThreshold", 0, 100000000, 0, 1, "1500", 0},
                      scn_case{"InputSceneChange", 0, 0, 3, 1, "3750", 40},
                      scn_case{"InputSceneChangeUnchecked", 0, 0, 3, 0, "1500", 0},
                      scn_case{"WaitingIsNoSceneChange", 0, 0, -1, 1, "1500", 0}),
    case_name());

// ---- clean-up and filter ------------------------------------------------------------------

TEST_F(RgnFb, CleanUpErodesAndDilates) {
  direct_levels();
  fb().glb_fb_level = 0;
  para().region_fb_tf_mode = 0;
  para().region_fb_pp_mode = 1;
  rs().region = rs().region_pre = 1;
  // Isolated 6 among 0 (ns = 8 > 5, nb = 0 < 1, 6 < 7): takes the minimum 0.
  set_level(1, 1, 6);
  // Two 9s next to a 5 (nb = 2 > 1, 5 > 4): the 5 takes the maximum 9.
  set_level(2, 4, 9);
  set_level(3, 4, 9);
  set_level(2, 3, 5);
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_pp[1][1], 0);
  EXPECT_EQ(rs().rgn_fb_level_pp[2][3], 9);
  // (2, 4) has one 9 beside it (nb = 1, not above 1); (3, 4) on the bottom row counts itself
  // through the clamped row below (nb = 2) and takes the maximum 9: both stay 9.
  EXPECT_EQ(rs().rgn_fb_level_pp[2][4], 9);
  EXPECT_EQ(rs().rgn_fb_level_pp[3][4], 9);
}

TEST_F(RgnFb, SpatialFilterLiftsFromTheCellTwoDownAndRight) {
  direct_levels();
  para().region_fb_tf_mode = 0;
  para().region_fb_sf_mode = 1;  // margin region_fb_sf_tsf_5x5 = 3
  rs().region = rs().region_pre = 1;
  set_level(2, 3, 9);
  set_level(3, 5, 2);
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_flt[0][1], 6);  // 9 - 3 from (2, 3)
  EXPECT_EQ(rs().rgn_fb_level_flt[1][1], 0);  // (3, 3) is 0
  EXPECT_EQ(rs().rgn_fb_level_flt[1][2], 0);  // (3, 4) is 0
  EXPECT_EQ(rs().rgn_fb_level_flt[2][3], 9);  // (3, 5): 2 - 3 is negative, own 9 stays
  EXPECT_EQ(rs().rgn_fb_level_flt[1][4], 0);  // clamped to (3, 5): 2 - 3
  para().region_fb_sf_tsf_5x5 = 1;
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_flt[3][5], 2);  // itself: max(2, 2 - 1)
  EXPECT_EQ(rs().rgn_fb_level_flt[2][4], 1);  // clamped to (3, 5): 2 - 1
}

// ---- blend with the global level ----------------------------------------------------------

struct blend_case {
  const char* name;
  uint8_t film_mode;
  uint8_t scroll;
  uint8_t var_en;
  uint8_t region;  // mode in force and confirmed
  uint8_t hi, lo;  // final levels of the 10 and 0 regions
};

class RgnFbBlend : public RgnFb, public ::testing::WithParamInterface<blend_case> {};

TEST_P(RgnFbBlend, SpreadRegionsBlendTowardTheGlobalRawLevel) {
  const blend_case& c = GetParam();
  direct_levels();
  para().region_fb_tf_mode = 0;
  para().glb_region_fb_blend_ratio = 8;
  ctx()->film_state.film_mode = c.film_mode;
  fb().scroll_cnt = c.scroll;
  para().glb_region_fb_var_en = c.var_en;
  rs().region = rs().region_pre = c.region;
  // Raw global 8 above glb_fb_level_th 7: the proposal is the global mode (0); with region 1
  // confirmed it only starts the count.
  fb().fb_level_raw = 8;
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_level(i, j, 10);
  at(485);
  ctrl(ctx());
  // Mean 120 / 24 = 5, deviations 24 x 5 = 120, variance 240 / 24 = 10; alpha = 8 x 10 >> 4 = 5:
  // (5 x 10 + 5 x 8 + 5) / 10 = 9 and (0 + 40 + 5) / 10 = 4.
  EXPECT_EQ(rs().rgn_fb_level_fin[0][0], c.hi);
  EXPECT_EQ(rs().rgn_fb_level_fin[1][5], c.hi);
  EXPECT_EQ(rs().rgn_fb_level_fin[2][0], c.lo);
  EXPECT_EQ(rs().rgn_fb_level_fin[3][5], c.lo);
  EXPECT_EQ(lines("frc: gmv=", "region_fb_level_variance=10,glb_fb=").size(), 1u);
  EXPECT_EQ(lines("frc: gmv=", "rgn_fb_bld=5,").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgnFbBlend,
                         ::testing::Values(blend_case{"Blended", 0, 0, 1, 0, 9, 4},
                                           blend_case{"FilmTakesTheGlobalLevel", 14, 0, 1, 0, 8, 8},
                                           blend_case{"ScrollTakesTheGlobalLevel", 0, 81, 1, 0, 8, 8},
                                           blend_case{"ScrollAtEightyBlends", 0, 80, 1, 0, 9, 4},
                                           blend_case{"VarianceOffTakesTheGlobalLevel", 0, 0, 0, 0, 8, 8},
                                           blend_case{"RegionModeKeepsTheLevels", 0, 0, 1, 1, 10, 0}),
                         case_name());

TEST_F(RgnFb, SmallSpreadTakesTheGlobalRawLevel) {
  direct_levels();
  para().region_fb_tf_mode = 0;
  fb().fb_level_raw = 8;
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_level(i, j, 3);
  set_level(0, 0, 9);
  ctrl(ctx());
  // Mean 78 / 24 = 3, deviations 6, variance 12 / 24 = 0 < 7: every level is the raw global 8.
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) EXPECT_EQ(rs().rgn_fb_level_fin[i][j], 8) << i << j;
}

TEST_F(RgnFb, DeviationSumWrapsAtEightBits) {
  direct_levels();
  para().region_fallback_level_max = 40;
  para().region_fb_tf_mode = 0;
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_level(i, j, 40);
  at(485);
  ctrl(ctx());
  // Mean 480 / 24 = 20, deviations 24 x 20 = 480 -> 224, 448 / 24 = 18.
  EXPECT_EQ(lines("frc: gmv=", "region_fb_level_variance=18,").size(), 1u);
}

TEST_F(RgnFb, GlobalBlendNeedsTheGlobalStep) {
  direct_levels();
  para().region_fb_tf_mode = 0;
  ctx()->st_me_rule_para.fb_en = 0;
  fb().fb_level_raw = 8;
  set_level(0, 0, 5);
  at(485);
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_fin[0][0], 5);
  EXPECT_EQ(rs().rgn_fb_level_fin[0][1], 0);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(rs().region_cnt, 0);
}

struct hyst_case {
  const char* name;
  uint8_t check_th;
  int frames;  // frame on which the changed proposal takes effect
};

class RgnFbHyst : public RgnFb, public ::testing::WithParamInterface<hyst_case> {};

TEST_P(RgnFbHyst, ChangedProposalTakesEffectAfterTheCheckCount) {
  const hyst_case& c = GetParam();
  para().glb_region_fb_en_check_th = c.check_th;
  // Still picture, no valid global motion: the proposal is the region mode (raw 0 <= 7).
  for (int f = 1; f <= c.frames; ++f) {
    ctrl(ctx());
    EXPECT_EQ(rs().region, f < c.frames ? 0 : 1) << f;
    EXPECT_EQ(rs().region_pre, f < c.frames ? 0 : 1) << f;
    EXPECT_EQ(rs().region_cnt, f < c.frames ? f : 0) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RgnFbHyst,
                         ::testing::Values(hyst_case{"Ten", 10, 10}, hyst_case{"Three", 3, 3},
                                           hyst_case{"One", 1, 1}, hyst_case{"Zero", 0, 1}),
                         case_name());

TEST_F(RgnFb, AgreeingProposalRestartsTheCount) {
  for (int f = 1; f <= 5; ++f) ctrl(ctx());
  EXPECT_EQ(rs().region_cnt, 5);
  fb().fb_level_raw = 8;  // proposal 0 again, equal to the confirmed mode
  ctrl(ctx());
  EXPECT_EQ(rs().region_cnt, 0);
  fb().fb_level_raw = 0;
  for (int f = 1; f <= 9; ++f) ctrl(ctx());
  EXPECT_EQ(rs().region, 0);
  ctrl(ctx());
  EXPECT_EQ(rs().region, 1);
}

TEST_F(RgnFb, ValidGlobalMotionCountsTowardTheGlobalMode) {
  // Median ratio 70 > 60 with 2001 valid vectors and G = 12 + 0 >= 11: glb_cnt += 3 a frame.
  ctx()->g_stFbCtrl_Para.gmv_ratio_median_num = 5;
  for (uint32_t k = 0; k < 5; ++k) ctx()->me_readback_hist.gmv_ratio_hist[k] = 70;
  ctx()->scene_dae_ro_2.cnt_a863 = 2001;
  ctx()->scene_calc.gmvx = -12;
  ctrl(ctx());
  EXPECT_EQ(rs().glb_cnt, 3);
  ctrl(ctx());
  EXPECT_EQ(rs().glb_cnt, 6);
  for (int f = 0; f < 5; ++f) ctrl(ctx());
  EXPECT_EQ(rs().glb_cnt, 15);  // limited to glb_fb_cnt_max
  // glb_cnt 15 >= 8 and rgn_fb_cnt 0 <= 3: the proposal is the global mode from the third
  // frame on, so the region mode was never confirmed.
  EXPECT_EQ(rs().region_pre, 0);
  // A small global motion with a low median resets it.
  for (uint32_t k = 0; k < 5; ++k) ctx()->me_readback_hist.gmv_ratio_hist[k] = 10;
  ctx()->scene_calc.gmvx = 3;
  ctrl(ctx());
  EXPECT_EQ(rs().glb_cnt, 0);
}

TEST_F(RgnFb, FastLocalMotionCountsTowardTheRegionMode) {
  // G = 0 below 20; region 5 moves 71 ME pixels (284 >> 2): d = 71 > 70 adds 3; region 6 moves
  // 41 (d > 40) adds 2.
  ctx()->scene_dae_ro_2.region_mv[0][5].x = 284;
  ctx()->scene_dae_ro_2.region_mv[0][6].y = -164;
  at(485);
  ctrl(ctx());
  // 0 + 3 + 2, then V = 0 < rgn_fb_var_lvl 6 takes 1.
  EXPECT_EQ(rs().rgn_fb_cnt, 4);
  EXPECT_EQ(lines("frc: gmv_diff_cnt=2, rgn_gmv[0][0]=0, rgn_gmv[0][1]=0, rgn_gmv[0][2]=0, rgn_gmv[0][3]=0, "
                  "rgn_gmv[1][0]=0, rgn_gmv[1][1]=71, rgn_gmv[1][2]=41")
                .size(),
            1u);
}

// ---- content gains of the thresholds ------------------------------------------------------

struct gain_case {
  const char* name;
  uint8_t ratio_sel;       // gmv_ratio_sel: 0 the neighbour share (0 here), 1 gmv_ratio
  uint32_t gmv_ratio;      // also the ratio of the motion test
  uint8_t gr_s, gr_l;      // ratio gains
  uint8_t gg_s, gg_l;      // motion gains
  int16_t raw_x, raw_y;    // raw global vector
  uint8_t scale_x;
  uint32_t th_s;           // (800 x gr >> 3) x gg >> 3
  const char* tc_rb;       // 1500 x gg >> 3
};

class RgnFbGain : public RgnFb, public ::testing::WithParamInterface<gain_case> {};

TEST_P(RgnFbGain, RatioAndMotionGainsScaleTheThresholds) {
  const gain_case& c = GetParam();
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  para().gmv_ratio_sel = c.ratio_sel;
  para().region_fb_gain_gmv_ratio_s = c.gr_s;
  para().region_fb_gain_gmv_ratio_l = c.gr_l;
  para().region_fb_gain_gmv_s = c.gg_s;
  para().region_fb_gain_gmv_l = c.gg_l;
  ctx()->scene_calc.gmv_ratio = c.gmv_ratio;
  ctx()->scene_dae_ro.gmv.x = c.raw_x;
  ctx()->scene_dae_ro.gmv.y = c.raw_y;
  ctx()->inp2dae_info.me_scale_x = c.scale_x;
  at(481);
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][1], c.th_s);
  EXPECT_EQ(rs().rgn_tc_th_s_iir[2][4], c.th_s);
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), c.tc_rb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RgnFbGain,
    ::testing::Values(
        // Ratio 72 between 48 and 96: 8 + 12 x 24 / 48 = 14; 72 <= 95 keeps the motion gain 8.
        gain_case{"RatioHalfway", 1, 72, 8, 20, 8, 24, 0, 0, 0, 1400, "1500"},
        // Ratio 60: 8 + 12 x 12 / 48 = 11.
        gain_case{"RatioQuarter", 1, 60, 8, 20, 8, 24, 0, 0, 0, 1100, "1500"},
        // Descending ratio gains: 20 + (-12) x 12 / 48 = 17.
        gain_case{"RatioGainsDescend", 1, 60, 20, 8, 8, 24, 0, 0, 0, 1700, "1500"},
        gain_case{"RatioAtTheLowThreshold", 1, 48, 8, 20, 8, 24, 0, 0, 0, 800, "1500"},
        // Ratio 96: the high gain 20; 96 > 95 lets the motion gain act, but there is no motion.
        gain_case{"RatioAtTheHighThreshold", 1, 96, 8, 20, 8, 24, 0, 0, 0, 2000, "1500"},
        // Motion 224 >> 2 = 56: 8 + 40 x 16 / 80 = 16 while the ratio 100 > 95.
        gain_case{"MotionHalfway", 0, 100, 8, 20, 8, 24, 224, 0, 0, 1600, "3000"},
        gain_case{"MotionInY", 0, 100, 8, 20, 8, 24, 0, -224, 0, 1600, "3000"},
        // The same motion with a ratio at 95: only the low motion gain.
        gain_case{"MotionWithoutRatio", 0, 95, 8, 20, 8, 24, 224, 0, 0, 800, "1500"},
        // Shift code 1: 224 >> 3 = 28: 8 + 12 x 16 / 80 = 10.
        gain_case{"MotionScaled", 0, 100, 8, 20, 8, 24, 224, 0, 1, 1000, "1875"},
        // Descending motion gains, 144 >> 2 = 36: 24 + 20 x (-16) / 80 = 20.
        gain_case{"MotionGainsDescend", 0, 100, 8, 20, 24, 8, 144, 0, 0, 2000, "3750"},
        gain_case{"MotionAtTheHighThreshold", 0, 100, 8, 20, 8, 24, 384, 0, 0, 2400, "4500"},
        gain_case{"MotionAtTheLowThreshold", 0, 100, 8, 20, 8, 24, 64, 0, 0, 800, "1500"}),
    case_name());

TEST_F(RgnFb, RegionMotionRuleUsesTheCoveringMeRegion) {
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  para().region_fb_gmv_rule_en = 1;
  // ME region 5 (row 1, column 1) covers fallback rows 1-2 and columns 1-2: 224 >> 2 = 56 gives
  // gain 16; ME region 11 covers (3, 5): 384 >> 2 = 96 gives 24. No ratio test for the rule.
  ctx()->scene_dae_ro_2.region_mv[0][5].x = 224;
  ctx()->scene_dae_ro_2.region_mv[0][11].y = -384;
  // A second vector of the region is not the one read.
  ctx()->scene_dae_ro_2.region_mv[1][6].x = 384;
  at(481);
  ctrl(ctx());
  for (auto [i, j] : {std::pair{1u, 1u}, {1u, 2u}, {2u, 1u}, {2u, 2u}})
    EXPECT_EQ(rs().rgn_tc_th_s_iir[i][j], 1600u) << i << j;
  EXPECT_EQ(rs().rgn_tc_th_s_iir[3][5], 2400u);
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][3], 800u);  // ME region 6
  EXPECT_EQ(rs().rgn_tc_th_s_iir[0][0], 800u);
  // TC_rb keeps the global gain (no global motion, ratio 0 <= 95): 1500.
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), "1500");
}

struct level_case {
  const char* name;
  uint8_t tc_level;  // override
  uint8_t base;      // base_region_TC_level
  uint8_t film_mode;
  uint32_t th_s;
  const char* tc_rb;
  const char* trace;
};

class RgnFbLevel : public RgnFb, public ::testing::WithParamInterface<level_case> {};

TEST_P(RgnFbLevel, OverrideOrBaseLevelAndNoFilmMargin) {
  const level_case& c = GetParam();
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  ctx()->glb_state.TC_level = c.tc_level;
  para().base_region_TC_level = c.base;
  ctx()->film_state.film_mode = c.film_mode;
  frc_dbg_en = 450;
  kernel_host::log_clear();
  ctrl(ctx());
  EXPECT_EQ(lines("frc: region_base_TC_level="), std::vector<std::string>{c.trace});
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][1], c.th_s);
  at(481);
  ctrl(ctx());
  EXPECT_EQ(bad_th_of(lines("frc: gmv_ratio=")), c.tc_rb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RgnFbLevel,
    ::testing::Values(level_case{"Base", 0, 16, 0, 800, "1500", "frc: region_base_TC_level=16"},
                      // Film content keeps L = 16 here (the global level would use 24).
                      level_case{"FilmKeepsTheBase", 0, 16, 14, 800, "1500", "frc: region_base_TC_level=16"},
                      level_case{"SmallBase", 0, 8, 0, 400, "750", "frc: region_base_TC_level= 8"},
                      // 800 x 32 >> 4, 1500 x 32 >> 4.
                      level_case{"Override", 32, 8, 15, 1600, "3000", "frc: region_base_TC_level=32"}),
    case_name());

struct bb_case {
  const char* name;
  uint32_t area;
  uint32_t rate;
  uint32_t th_s, th_l;
};

class RgnFbBb : public RgnFb, public ::testing::WithParamInterface<bb_case> {};

TEST_P(RgnFbBb, BlackBarRatioHasNoLowerLimit) {
  const bb_case& c = GetParam();
  para().region_TC_th_iir_up = para().region_TC_th_iir_dn = 0;
  ctx()->scene_calc.me_area_norm = c.area;
  para().me_bb_ratio_rate = c.rate;
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_tc_th_s_iir[1][1], c.th_s);
  EXPECT_EQ(rs().rgn_tc_th_l_iir[1][1], c.th_l);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgnFbBb,
                         ::testing::Values(bb_case{"Full", 32400, 324, 800, 3700},
                                           // 3240 / 324 = 10 %: the global step's floor of 50 % is not applied.
                                           bb_case{"TenPercent", 3240, 324, 80, 370},
                                           bb_case{"Double", 64800, 324, 1600, 7400},
                                           bb_case{"RateZero", 32400, 0, 0, 0}),
                         case_name());

TEST_F(RgnFb, RowTracesPrintSixColumnsPerRegionRow) {
  rs().region = rs().region_pre = 1;
  para().region_fb_tf_mode = 0;
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_tc(i, j, 1000000);
  at(484);
  ctrl(ctx());
  // TC IIR from 0 with weight 20: (1000000 x 236 + 128) >> 8 = 921875; thresholds 75 and 347
  // (see above); raw level 40; final level 10.
  std::vector<std::string> want;
  for (int r = 0; r < 4; ++r) {
    want.push_back("frc: TC_iir=921875, 921875, 921875, 921875, 921875, 921875");
    want.push_back("frc: TC_th_s=    75,     75,     75,     75,     75,     75");
    want.push_back("frc: TC_th_l=   347,    347,    347,    347,    347,    347");
    want.push_back("frc: rgn_fb=    40,     40,     40,     40,     40,     40");
  }
  for (int r = 0; r < 4; ++r) want.push_back("frc: rgn_fb=    10,     10,     10,     10,     10,     10");
  EXPECT_EQ(log(), want);
}

// ---- raw level and the caps of the three sets ---------------------------------------------

TEST_F(RgnFb, EqualSmoothedThresholdsGiveLevelZero) {
  direct_levels();
  para().base_region_TC_th_s = 400;
  para().region_fb_tf_mode = 0;
  rs().region = rs().region_pre = 1;
  set_tc(1, 1, 400);  // equal to both IIRs
  set_tc(1, 2, 401);  // above the large one
  set_tc(1, 3, 399);  // below the small one
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_pp[1][1], 0);
  EXPECT_EQ(rs().rgn_fb_level_pp[1][2], 40);
  EXPECT_EQ(rs().rgn_fb_level_pp[1][3], 0);
}

struct cap_case {
  const char* name;
  uint8_t rgn_max;  // region_fallback_level_max
  uint8_t max;      // fallback_level_max
  uint8_t glb;      // glb_fb_level
  uint8_t second, final_level, fine;
};

class RgnFbCap : public RgnFb, public ::testing::WithParamInterface<cap_case> {};

TEST_P(RgnFbCap, SecondAndFinalSetsAreLimited) {
  const cap_case& c = GetParam();
  rs().region = rs().region_pre = 1;
  para().region_fb_tf_mode = 0;
  para().region_fallback_level_max = c.rgn_max;
  para().fallback_level_max = c.max;
  fb().glb_fb_level = c.glb;
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_tc(i, j, 1000000);  // raw 40 everywhere
  ctrl(ctx());
  EXPECT_EQ(rs().rgn_fb_level_flt[2][2], c.second);
  EXPECT_EQ(rs().rgn_fb_level_fin[2][2], c.final_level);
  EXPECT_EQ(fine(4, 5), c.fine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RgnFbCap,
    ::testing::Values(
        cap_case{"Defaults", 10, 10, 0, 10, 10, 10},
        // min(40, 6) = 6, below 8: (4 x 6 + 4 x 6 + 4) >> 3 = 6.
        cap_case{"GlobalMaximumSix", 40, 6, 0, 40, 6, 6},
        cap_case{"RegionMaximumFive", 5, 10, 0, 5, 5, 5},
        // The final level indexes 11-entry tables: never above 10 whatever the maximum says.
        cap_case{"MaximumAboveTheTable", 40, 20, 0, 40, 10, 10},
        // The global level is the floor: max(min(5, 10), 7) = 7; (28 + 28 + 4) >> 3 = 7.
        cap_case{"GlobalFloor", 5, 10, 7, 5, 7, 7}),
    case_name());

// ---- the pan exception of the blend -------------------------------------------------------

struct pan_case {
  const char* name;
  uint32_t pos_x;  // of 32400: same_direction_ratio
  int32_t gmvx;    // G
  uint8_t hi, lo;
};

class RgnFbPan : public RgnFb, public ::testing::WithParamInterface<pan_case> {};

TEST_P(RgnFbPan, FastPanWithoutGlobalFallbackTakesTheGlobalLevel) {
  const pan_case& c = GetParam();
  direct_levels();
  para().region_fb_tf_mode = 0;
  para().glb_region_fb_blend_ratio = 8;
  rs().region = rs().region_pre = 0;
  fb().fb_level_raw = 0;
  ctx()->scene_dae_ro_2.pos_x_cnt = c.pos_x;
  ctx()->scene_calc.gmvx = c.gmvx;
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_level(i, j, 10);
  ctrl(ctx());
  // Variance 10, alpha 5: blended (50 + 0 + 5) / 10 = 5 and (0 + 0 + 5) / 10 = 0; with pan 0
  // every level is the raw global 0.
  EXPECT_EQ(rs().region, 0);
  EXPECT_EQ(rs().rgn_fb_level_fin[0][0], c.hi);
  EXPECT_EQ(rs().rgn_fb_level_fin[3][5], c.lo);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgnFbPan,
                         ::testing::Values(pan_case{"FastPan", 32400, 41, 0, 0},
                                           pan_case{"SlowPan", 32400, 40, 5, 0},
                                           // 100 x 30456 / 32400 = 94 < 95.
                                           pan_case{"MixedDirections", 30456, 41, 5, 0}),
                         case_name());

// ---- the global-motion count --------------------------------------------------------------

struct cnt_case {
  const char* name;
  uint32_t median;
  uint32_t valid_cnt;  // count of 0xA863, threshold 2000
  int32_t G;           // small below 11
  int8_t after;        // from 5
};

class RgnFbCnt : public RgnFb, public ::testing::WithParamInterface<cnt_case> {};

TEST_P(RgnFbCnt, GlobalCountFollowsTheMedianRatio) {
  const cnt_case& c = GetParam();
  for (uint32_t k = 0; k < 5; ++k) ctx()->me_readback_hist.gmv_ratio_hist[k] = c.median;
  ctx()->scene_dae_ro_2.cnt_a863 = c.valid_cnt;
  ctx()->scene_calc.gmvx = c.G;
  rs().glb_cnt = 5;
  ctrl(ctx());
  EXPECT_EQ(rs().glb_cnt, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgnFbCnt,
                         ::testing::Values(cnt_case{"Above60", 70, 2001, 12, 8},
                                           cnt_case{"Above60Small", 70, 2001, 10, 5},
                                           cnt_case{"At60", 60, 2001, 12, 7},
                                           cnt_case{"Above40", 50, 2001, 12, 7},
                                           cnt_case{"Above20", 30, 2001, -12, 6},
                                           cnt_case{"At20", 20, 2001, 12, 5},
                                           cnt_case{"At20Small", 20, 2001, 10, 4},
                                           cnt_case{"InvalidSmall", 70, 2000, 10, 4},
                                           cnt_case{"InvalidLarge", 70, 2000, 12, 5},
                                           cnt_case{"LowSmallResets", 10, 2001, 10, 0},
                                           cnt_case{"LowLarge", 10, 2001, 12, 5}),
                         case_name());

// ---- fine grid ----------------------------------------------------------------------------

TEST_F(RgnFb, FineGridRaisesLowCellsTowardTheirQuadrant) {
  direct_levels();
  para().region_fb_tf_mode = 0;
  ctx()->st_me_rule_para.fb_en = 0;
  set_level(1, 1, 3);
  set_level(0, 0, 9);
  set_level(0, 1, 1);
  set_level(1, 0, 1);
  set_level(3, 5, 8);
  ctrl(ctx());
  // Cell (2, 2) of coarse (1, 1): neighbours (1, 0), (0, 1), (0, 0) = 1, 1, 9:
  // (4 x 3 + 4 x 9 + 4) >> 3 = 6.
  EXPECT_EQ(fine(2, 2), 6);
  // Cell (3, 3) looks down and right at 0, 0, 0: (12 + 4) >> 3 = 2.
  EXPECT_EQ(fine(3, 3), 2);
  // Cell (2, 3): (1, 2), (0, 1), (0, 2) = 0, 1, 0: (12 + 4 + 4) >> 3 = 2.
  EXPECT_EQ(fine(2, 3), 2);
  // Cell (0, 2) of coarse (0, 1): the row above clamps to row 0: (0, 0), (0, 1), (0, 0):
  // (4 + 36 + 4) >> 3 = 5.
  EXPECT_EQ(fine(0, 2), 5);
  // Levels of 8 and more are copied.
  for (uint32_t r : {0u, 1u})
    for (uint32_t c : {0u, 1u}) EXPECT_EQ(fine(r, c), 9);
  for (uint32_t r : {6u, 7u})
    for (uint32_t c : {10u, 11u}) EXPECT_EQ(fine(r, c), 8);
  // Cell (5, 9) of coarse (2, 4): neighbours (2, 5), (3, 4), (3, 5) = 0, 0, 8: (0 + 32 + 4) >> 3 = 4.
  EXPECT_EQ(fine(5, 9), 4);
}

TEST_F(RgnFb, FineGridCoefficientAboveEightStaysALevel) {
  direct_levels();
  para().region_fb_tf_mode = 0;
  ctx()->st_me_rule_para.fb_en = 0;
  para().region_fb_ext_coef = 12;
  set_level(1, 1, 3);
  set_level(0, 0, 9);
  set_level(2, 2, 1);
  ctrl(ctx());
  // (12 x 3 - 4 x 9 + 4) >> 3 = 0; (36 - 4 + 4) >> 3 = 4 toward the 1 below right.
  EXPECT_EQ(fine(2, 2), 0);
  EXPECT_EQ(fine(3, 3), 4);
  // Negative: (12 x 1 - 4 x 9 + 4) >> 3 < 0 stays 0 instead of wrapping.
  set_level(1, 1, 1);
  ctrl(ctx());
  EXPECT_EQ(fine(2, 2), 0);
}

TEST_F(RgnFb, GridLoopsStayInsideTheArraysWhateverTheCounts) {
  rs().region_rows = 200;
  rs().region_cols = 200;
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 6; ++j) set_tc(i, j, 1000000);
  rs().region = rs().region_pre = 1;
  para().region_fb_tf_mode = 0;
  ctrl(ctx());
  for (uint32_t k = 0; k < 96; ++k) EXPECT_EQ(rs().region_fb_level[k], 10) << k;
  rs().region_rows = 0;
  rs().region_cols = 0;
  ctrl(ctx());  // nothing to do, no division by the zero region count
  EXPECT_EQ(rs().region_fb_hw_en, 1);
}

// ---- one level over the whole grid --------------------------------------------------------

TEST_F(RgnFb, WholeGridLevelIsLimitedToTheMaximum) {
  auto spread = symbol<void (*)(uint32_t)>("me_glb_rgn_fb_level");
  ASSERT_NE(spread, nullptr);
  spread(12);
  EXPECT_EQ(fb().glb_fb_level, 10);
  for (uint32_t k = 0; k < 96; ++k) EXPECT_EQ(rs().region_fb_level[k], 10) << k;
  spread(4);
  EXPECT_EQ(fb().glb_fb_level, 4);
  for (uint32_t k = 0; k < 96; ++k) EXPECT_EQ(rs().region_fb_level[k], 4) << k;
}

// ---- block 15 -----------------------------------------------------------------------------

class RgnFbBlock : public VelmocTest {
 protected:
  std::string show() { return show_block(15, page_); }
  int store(const std::string& text) { return store_block(15, text); }
  std::vector<char> page_;
};

TEST_F(RgnFbBlock, ShowsTheTestFieldWithItsDefault) {
  EXPECT_EQ(show(), "g_stregion_fb_para info:\nregion_fb_test=4\n");
  EXPECT_EQ(ctx()->g_stregion_fb_para.region_fb_test, 4);
}

TEST_F(RgnFbBlock, StoreSetsTheFieldTruncatedToEightBits) {
  EXPECT_EQ(store("region_fb_test 7"), 16);
  EXPECT_EQ(show(), "g_stregion_fb_para info:\nregion_fb_test=7\n");
  EXPECT_EQ(store("region_fb_test 300"), 18);
  EXPECT_EQ(show(), "g_stregion_fb_para info:\nregion_fb_test=44\n");
  EXPECT_EQ(store("region_fb_test -1"), 17);
  EXPECT_EQ(show(), "g_stregion_fb_para info:\nregion_fb_test=255\n");
  // A name of another block is taken and changes nothing.
  EXPECT_EQ(store("region_fb_ext_th 3"), 18);
  EXPECT_EQ(show(), "g_stregion_fb_para info:\nregion_fb_test=255\n");
}

}  // namespace
}  // namespace velmoc_test
