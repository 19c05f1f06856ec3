// The spatial stages of the zone algorithm, zone by zone on small grids. Expected levels are
// worked by hand from the stage formulas (chip type 0: histogram full scale 4032, so a
// statistic s scales to s * 4095 / 4032 rounded down).
#include <algorithm>
#include <cstdlib>

#include "lumora.h"
#include "lumora_fixture.h"

namespace {

using ldc_alg_fn = void (*)(ldc_fw_record*);

class LumoraSpatial : public LumoraTest {
 protected:
  // Chip type 0 grid, started, with the initial level free of limits and the later stages
  // passing their input on, so each test opens only the stage it checks.
  void grid(uint8_t rows, uint8_t cols) {
    host(0, rows, cols);
    rec().fw_ctrl |= LDC_CTRL_OWN_MIN_LIMIT;
    cvx_host::ldim_conf().level_idx = 1;
    start();
    sta().func_en = 1;
    pq()[PQ_LDC_INIT_BL_MIN] = 0;
    pq()[PQ_LDC_INIT_BL_MAX] = 4095;
    pq()[PQ_LDC_HIST_MODE] = 0;
    extra()[EX_LDC_HIST_MM_BLEND_EN] = 0;
    pq()[PQ_LDC_DIMMING_CURVE_EN] = 0;
    pq()[PQ_LDC_SF_MODE] = 0;
    pq()[PQ_LDC_BS_BL_MODE] = 0;
    pq()[PQ_LDC_GLB_DIMMING_BL_CURVE_EN] = 0;
    extra()[EX_BB_MODE] = 0;
  }

  // Zones from their averages (other statistics equal to it).
  void avgs(const std::vector<uint32_t>& a) {
    std::vector<ldc_zone_stat> z;
    for (uint32_t v : a) z.push_back({v, v, v, v});
    ASSERT_TRUE(cvx_host::ldim_set_zone_stats(z));
  }

  std::vector<uint32_t> frame(int buf) {
    cvx_host::ldim_stats().glb_apl = apl_;
    auto fn = reinterpret_cast<ldc_alg_fn>(kernel_host::module_symbol(mod_, "ldc_fw_alg_frm"));
    fn(&rec());
    const int n = var<int>("zone_num");
    const uint32_t* p = buf < 0 ? rec().bl_matrix : fw_data(buf);
    return std::vector<uint32_t>(p, p + n);
  }

  uint32_t apl_ = 0;
};

using V = std::vector<uint32_t>;

struct init_case {
  const char* what;
  int32_t mode, blend_mode, alpha;
  ldc_zone_stat z;  // avg, max95, max, min
  uint32_t expect;
};

TEST_F(LumoraSpatial, InitialLevelByHistogramMode) {
  const init_case cases[] = {
      {"average", 0, 1, 96, {1000, 0, 0, 0}, 1015},
      {"max95", 1, 1, 96, {0, 2000, 0, 0}, 2031},
      {"max", 2, 1, 96, {0, 0, 3000, 0}, 3046},
      {"blend alpha 128 is the average", 3, 1, 128, {1000, 2000, 0, 0}, 1015},
      {"blend alpha 0 is the base", 3, 1, 0, {1000, 2000, 0, 0}, 2031},
      // 2000 + ((96 * -1000 + 64) >> 7) = 1250
      {"blend max95", 3, 1, 96, {1000, 2000, 0, 0}, 1269},
      // 3000 + ((96 * -2000 + 64) >> 7) = 1500
      {"blend max", 3, 0, 96, {1000, 0, 3000, 0}, 1523},
      // U = 13 * 2000 >> 4 = 1625, d = 625 >> 6 = 9, alpha = 112 - 7 * 48 / 16 = 91, v = 1181
      {"adaptive blend", 4, 1, 96, {1000, 1100, 2000, 0}, 1199},
      // a1 = 113, a2 = 94, q = 113, U = 2117, a3 = 108, v = 1175
      {"two-alpha blend", 5, 1, 96, {1000, 2000, 3000, 0}, 1193},
      {"unknown mode starts at full", 9, 1, 96, {1000, 2000, 3000, 0}, 4095},
  };
  grid(1, 1);
  for (const init_case& c : cases) {
    SCOPED_TRACE(c.what);
    pq()[PQ_LDC_HIST_MODE] = c.mode;
    pq()[PQ_LDC_HIST_BLEND_MODE] = c.blend_mode;
    pq()[PQ_LDC_HIST_BLEND_ALPHA] = c.alpha;
    ASSERT_TRUE(cvx_host::ldim_set_zone_stats({c.z}));
    EXPECT_EQ(frame(FW_INIT_BL), V{c.expect});
  }
}

TEST_F(LumoraSpatial, StatisticsBeyondTwelveBitsReadAsFullScale) {
  grid(1, 2);
  pq()[PQ_LDC_HIST_MODE] = 3;
  extra()[EX_INIT_BL_AVG_CURVE_EN] = 1;  // default curve 128, 120, ... 0
  // Zone 0: avg taken as 4095, whose curve point 4095 * 4095 / 4032 = 4158 lies past the
  // curve and reads as 4095: i 15, f 255: (255 * 0 + 1 * 8 + 128) >> 8 = 0, so v = max95 = 0.
  // Zone 1: avg 2016 -> 2047: i 7, f 255: (255 * 64 + 72 + 128) >> 8 = 64;
  // 4032 + ((64 * -2016 + 64) >> 7) = 3024, scaled 3071.
  ASSERT_TRUE(cvx_host::ldim_set_zone_stats({{0xffffffffu, 0, 0, 0}, {2016, 4032, 0, 0}}));
  EXPECT_EQ(frame(FW_INIT_BL), (V{0, 3071}));
  // A max far past 12 bits is full scale, not a wrapped or negative level.
  pq()[PQ_LDC_HIST_MODE] = 2;
  ASSERT_TRUE(cvx_host::ldim_set_zone_stats({{0, 0, 0x80000000u, 0}, {0, 0, 0xffffffffu, 0}}));
  EXPECT_EQ(frame(FW_INIT_BL), (V{4095, 4095}));
}

TEST_F(LumoraSpatial, DefaultsGiveFullLevelEverywhere) {
  host(0, 2, 2);
  start();
  avgs({0, 1000, 2000, 4032});
  EXPECT_EQ(frame(FW_INIT_BL), (V{4095, 4095, 4095, 4095}));
}

TEST_F(LumoraSpatial, MinBlendPullsFlatZonesToTheirMinimum) {
  grid(1, 1);
  extra()[EX_LDC_HIST_MM_BLEND_EN] = 1;
  // D = 40, r = 80: k = 2, alpha 32: 1000 + ((40 * 32 + 64) >> 7) = 1010
  ASSERT_TRUE(cvx_host::ldim_set_zone_stats({{1010, 0, 1040, 1000}}));
  EXPECT_EQ(frame(FW_INIT_BL), V{1025});
  // D = 200, r = 1600: no k up to 7, the last entry; 127 stands for 128: v = 1200 (not 1198)
  extra()[EX_LDC_HIST_MM_DIFF_TH] = 300;
  extra()[EX_LDC_HIST_MM_ALPHA_LUT + 7] = 127;
  ASSERT_TRUE(cvx_host::ldim_set_zone_stats({{1200, 0, 1200, 1000}}));
  EXPECT_EQ(frame(FW_INIT_BL), V{1218});
  // D at the threshold: no blend, the average 1150
  extra()[EX_LDC_HIST_MM_DIFF_TH] = 200;
  ASSERT_TRUE(cvx_host::ldim_set_zone_stats({{1150, 0, 1200, 1000}}));
  EXPECT_EQ(frame(FW_INIT_BL), V{1167});
}

TEST_F(LumoraSpatial, InitialLevelLimits) {
  grid(1, 3);
  avgs({1000, 4000, 2016});
  pq()[PQ_LDC_INIT_BL_MIN] = 2000;
  pq()[PQ_LDC_INIT_BL_MAX] = 3000;
  EXPECT_EQ(frame(FW_INIT_BL), (V{2000, 3000, 2047}));
  // Without the host's permission the lower limit is full scale: every zone at the upper.
  rec().fw_ctrl &= ~LDC_CTRL_OWN_MIN_LIMIT;
  EXPECT_EQ(frame(FW_INIT_BL), (V{3000, 3000, 3000}));
  rec().fw_ctrl |= LDC_CTRL_OWN_MIN_LIMIT;
  cvx_host::ldim_conf().level_idx = 0;
  EXPECT_EQ(frame(FW_INIT_BL), (V{3000, 3000, 3000}));
}

TEST_F(LumoraSpatial, InitialLevelLimitsFromTheAplCurves) {
  grid(1, 3);
  avgs({100, 4032, 2016});
  pq()[PQ_LDC_INIT_BL_LIMIT_MODE] = 0;
  for (int k = 0; k < 17; ++k) {
    pq()[PQ_INIT_BL_MIN_CURVE + k] = 100 * k;
    pq()[PQ_INIT_BL_MAX_CURVE + k] = 4095 - 100 * k;
  }
  // x = 600: i = 9, f = 24; lower (24 * 1000 + 40 * 900 + 31) >> 6 = 937,
  // upper (24 * 3095 + 40 * 3195 + 31) >> 6 = 3157
  apl_ = 600;
  EXPECT_EQ(frame(FW_INIT_BL), (V{937, 3157, 2047}));
  // The same point from the tunable APL (divided by 4).
  pq()[PQ_LDC_GLB_APL_MODE] = 0;
  pq()[PQ_LDC_GLB_APL] = 2400;
  apl_ = 0;
  EXPECT_EQ(frame(FW_INIT_BL), (V{937, 3157, 2047}));
  // An APL far out of range reads the last segment, not past the curve.
  pq()[PQ_LDC_GLB_APL] = 0x7fffffff;
  const V top = frame(FW_INIT_BL);
  // x = 1023: i = 15, f = 63: lower (63 * 1600 + 1 * 1500 + 31) >> 6 = 1598
  EXPECT_EQ(top[0], 1598u);
}

TEST_F(LumoraSpatial, DimmingCurve) {
  grid(1, 4);
  avgs({0, 1008, 2016, 4032});  // initial levels 0, 1023, 2047, 4095
  pq()[PQ_LDC_DIMMING_CURVE_EN] = 1;
  for (int k = 0; k < 17; ++k) pq()[PQ_BL_REMAP_CURVE + k] = 16 * k * k;
  // 1023: (255 * 256 + 1 * 144 + 128) >> 8 = 256; 2047: (255 * 1024 + 784 + 128) >> 8 = 1023;
  // 4095 uses the last point: (255 * 4096 + 1 * 3600 + 128) >> 8 = 4094
  EXPECT_EQ(frame(FW_DIM_CURVE), (V{0, 256, 1023, 4094}));
  pq()[PQ_LDC_DIMMING_CURVE_EN] = 0;
  EXPECT_EQ(frame(FW_DIM_CURVE), (V{0, 1023, 2047, 4095}));
}

TEST_F(LumoraSpatial, SpatialFilterWindowAverage) {
  grid(3, 3);
  avgs({0, 0, 0, 0, 4032, 0, 0, 0, 0});
  pq()[PQ_LDC_SF_MODE] = 2;
  // Every border zone sees the centre once among 8 neighbours: E = 4095 / 8 = 511,
  // 0 + (32 * 511 >> 8) = 63; the centre sees 0 and the down gain is 0.
  EXPECT_EQ(frame(FW_SF), (V{63, 63, 63, 63, 4095, 63, 63, 63, 63}));
  pq()[PQ_LDC_SF_GAIN_DN] = 128;  // 4095 - (128 * 4095 >> 8) = 2048
  EXPECT_EQ(frame(FW_SF)[4], 2048u);
}

TEST_F(LumoraSpatial, SpatialFilterPeakSpread) {
  grid(5, 5);
  std::vector<uint32_t> a(25, 0);
  a[12] = 4032;
  avgs(a);
  pq()[PQ_LDC_SF_MODE] = 1;
  pq()[PQ_LDC_SF_TSF_3X3] = 1000;
  pq()[PQ_LDC_SF_TSF_5X5] = 2000;
  const V out = frame(FW_SF);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      const int d = std::max(std::abs(r - 2), std::abs(c - 2));
      EXPECT_EQ(out[r * 5 + c], d == 0 ? 4095u : (d == 1 ? 3095u : 2095u)) << r << "," << c;
    }
  }
  pq()[PQ_LDC_SF_TSF_3X3] = 0;  // spreads unchanged to the 8 neighbours
  EXPECT_EQ(frame(FW_SF)[7], 4095u);
}

struct boost_case {
  const char* what;
  int32_t mode;
  uint32_t apl;
  uint32_t centre, corner;
};

TEST_F(LumoraSpatial, LocalBoost) {
  grid(3, 3);
  avgs({0, 0, 0, 0, 2016, 0, 0, 0, 0});  // centre 2047
  // hi (dark scene): min(limit = 96 * 2047 >> 6 = 3070, 2047 + (32 * 2047 >> 8) = 2302);
  // lo: centre's neighbours average 0 -> 2302; a corner's average 255 -> (255 * 32) >> 4 = 510
  // is not below its level 0 -> unchanged.
  const boost_case cases[] = {
      {"off", 0, 0, 2047, 0},          {"global, dark", 1, 0, 2302, 0}, {"global, bright", 1, 600, 2047, 0},
      {"local", 2, 0, 2302, 0},        {"max of both", 3, 600, 2302, 0}, {"min of both", 4, 600, 2047, 0},
      {"mean of both", 5, 600, 2174, 0},
  };
  for (const boost_case& c : cases) {
    SCOPED_TRACE(c.what);
    pq()[PQ_LDC_BS_BL_MODE] = c.mode;
    apl_ = c.apl;
    const V out = frame(FW_BOOST);
    EXPECT_EQ(out[4], c.centre);
    EXPECT_EQ(out[0], c.corner);
  }
}

TEST_F(LumoraSpatial, GlobalBoostProductIsUnsigned32Bit) {
  grid(1, 1);
  avgs({296});  // level 300
  pq()[PQ_LDC_BS_BL_MODE] = 1;
  pq()[PQ_LDC_BS_GLB_APL_GAIN] = 8;
  // 300 > (400 * 8) >> 4 = 200 with APL 400 below 512: the product 32 * (300 - 400) wraps
  // in 32 bits, so the boost runs into its limit 96 * 300 >> 6 = 450 (signed it would be 287).
  apl_ = 400;
  EXPECT_EQ(frame(FW_BOOST), V{450});
}

TEST_F(LumoraSpatial, GlobalAplGain) {
  grid(1, 1);
  avgs({2016});  // level 2047
  pq()[PQ_LDC_GLB_DIMMING_BL_CURVE_EN] = 1;
  for (int k = 0; k < 17; ++k) pq()[PQ_GLB_APL_GAIN_CURVE + k] = 128 + 8 * k;
  // APL 1000: a8 250, x 2031, i 15, f 13: gain (243 * 248 + 13 * 256 + 128) >> 8 = 248
  apl_ = 1000;
  EXPECT_EQ(frame(FW_GLB_GAIN), V{1983});
  // APL 100: a8 25, x 203, i 1, f 9: gain (247 * 136 + 9 * 144 + 128) >> 8 = 136
  apl_ = 100;
  EXPECT_EQ(frame(FW_GLB_GAIN), V{1087});
  pq()[PQ_LDC_GLB_DIMMING_BL_CURVE_EN] = 0;
  EXPECT_EQ(frame(FW_GLB_GAIN), V{2047});
}

struct bb_case {
  const char* what;
  uint8_t rows, cols;
  std::vector<int> black;  // zone indices
  int32_t mode;
  bool flag;
};

TEST_F(LumoraSpatial, BlackBarFlagsByMode) {
  const bb_case cases[] = {
      {"left only, any", 3, 4, {0, 4, 8}, 3, true},
      {"left only, left and right", 3, 4, {0, 4, 8}, 4, false},
      {"left only, all four", 3, 4, {0, 4, 8}, 1, false},
      {"left and right, pairs", 3, 4, {0, 4, 8, 3, 7, 11}, 2, true},
      {"left and right, top and bottom", 3, 4, {0, 4, 8, 3, 7, 11}, 5, true},
      // Tc = (4 * 32) >> 7 = 1, Tr = (3 * 32) >> 7 = 0: one black zone in a row is enough
      {"left column also touches the top and bottom rows", 3, 4, {0, 4, 8}, 5, true},
      {"one black zone stays under the column threshold", 3, 4, {4}, 3, false},
      {"frame, all four", 3, 4, {0, 1, 2, 3, 8, 9, 10, 11}, 1, true},
      {"nothing black", 3, 4, {}, 3, false},
      {"unknown mode", 3, 4, {0, 4, 8}, 7, false},
      {"two columns never left or right", 3, 2, {0, 1, 2, 3, 4, 5}, 4, false},
      {"two columns, top and bottom", 3, 2, {0, 1, 2, 3, 4, 5}, 5, true},
  };
  for (const bb_case& c : cases) {
    SCOPED_TRACE(c.what);
    grid(c.rows, c.cols);
    extra()[EX_BB_MODE] = c.mode;
    std::vector<ldc_zone_stat> z(c.rows * c.cols, ldc_zone_stat{2000, 2000, 2000, 0});
    for (int i : c.black) z[i] = {80, 80, 100, 0};  // at the thresholds counts as black
    ASSERT_TRUE(cvx_host::ldim_set_zone_stats(z));
    rec().fw_state = 0;
    frame(FW_INIT_BL);
    EXPECT_EQ((rec().fw_state & LDC_STATE_BLACK_BAR) != 0, c.flag);
    const uint8_t* bb = var<uint8_t*>("bb_buf");
    for (int i = 0; i < c.rows * c.cols; ++i) {
      const bool black = std::find(c.black.begin(), c.black.end(), i) != c.black.end();
      EXPECT_EQ(bb[i], black ? 1 : 0) << i;
    }
    unload();
  }
}

TEST_F(LumoraSpatial, BlackBarModeZeroLeavesTheFlag) {
  grid(3, 4);
  std::vector<ldc_zone_stat> z(12, ldc_zone_stat{2000, 2000, 2000, 0});
  ASSERT_TRUE(cvx_host::ldim_set_zone_stats(z));
  rec().fw_state = LDC_STATE_BLACK_BAR;
  frame(FW_INIT_BL);
  EXPECT_EQ(rec().fw_state, LDC_STATE_BLACK_BAR);
}

TEST_F(LumoraSpatial, DebugRoutingWritesTheStageIntoTheOutputMatrix) {
  grid(1, 2);
  avgs({1008, 2016});
  var<uint32_t>("bl_matrix_dbg") = 2;
  EXPECT_EQ(frame(-1), (V{1023, 2047}));
  EXPECT_EQ(frame(FW_SF), (V{0, 0}));  // stages after it are skipped
}

TEST_F(LumoraSpatial, TracesPrintOnlyZonesThatExist) {
  grid(2, 2);
  avgs({1008, 2016, 0, 4032});
  extra()[EX_PR_ROW_POS] = 1;
  extra()[EX_PR_ROW_CNT] = 100;
  extra()[EX_PR_COL_POS] = -5;
  extra()[EX_PR_COL_CNT] = 1000000;
  var<uint32_t>("dbg_lvl") = 1u << 3;
  var<int>("frm_print") = 1;
  kernel_host::log_clear();
  frame(FW_INIT_BL);
  EXPECT_TRUE(logged("init bl output: (frm_print_cnt=0)"));
  EXPECT_TRUE(logged("pos(-5, 1),col_cnt=1000000, row_cnt=100"));
  EXPECT_TRUE(logged(" (   0) (4095)"));
  EXPECT_FALSE(logged(" (1023) (2047)"));
}

TEST_F(LumoraSpatial, FramesDoNotAllocate) {
  grid(8, 12);
  pq()[PQ_LDC_SF_MODE] = 2;
  const std::size_t before = kernel_host::alloc_count();
  for (int i = 0; i < 10; ++i) frame(FW_GLB_GAIN);
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
