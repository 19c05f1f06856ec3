// The dynamic luma curve frame pipeline: scene test, blend level, bin refinement, the histogram,
// brightness and average filters, the output stage, the black/white adjustment and the sort.
// Histograms use totals of 2^20 pixels unless said, so the hand arithmetic stays exact.
#include <algorithm>

#include "contrax_fixture.h"

namespace {

constexpr uint32_t kTotal = 1u << 20;
// A luma sum whose frame average (sum / total + 4) >> 3 comes out as avg.
constexpr uint32_t luma_for_avg(uint32_t avg) { return 8u * avg * kTotal; }

class TonixTest : public ContraxTest {
 protected:
  void SetUp() override {
    ContraxTest::SetUp();
    load();
    P()[0] = 1;  // tonix_en
  }
  // Two frames of the flat histogram: both are scene changes (the first differs from the empty
  // history; the second's histogram difference drops from 65536 to 0), after which the
  // filters run.
  void settle_flat() {
    frame(flat(), luma_for_avg(64));
    frame(flat(), luma_for_avg(64));
  }
  static std::vector<int32_t> flat() { return bins(0, 63, 16384); }
  void expect_identity_curves() {
    for (int i = 0; i < 65; ++i) {
      EXPECT_EQ(out().ve_tonix_tgt[i], std::min(4 * i, 255)) << i;
      EXPECT_EQ(out().ve_tonix_tgt_10b[i], std::min(16 * i, 1023)) << i;
    }
  }
};

TEST_F(TonixTest, FlatHistogramFirstFramesAreSceneChanges) {
  frame(flat(), luma_for_avg(64));
  // |64 - 0| << 1 = 128 exceeds rbase 32: the smallest blend level.
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_EQ(bld_lvl(), 5);
  // Region bins 4..58: sum of i*16384 = 27934720 > 0x400000, cnt = 901120:
  // (27934720*64 + 450560) / 901121 = 1984, so the 8-bit average is 124.
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_luma_avg4), 124);
  // No adaptive brightness (strength 0): 4*(32-32) + (0 + 8192) >> 13 = 1.
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_tonix_brightness), 1);
  expect_identity_curves();

  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 1);  // |0 - 65536| >> 10 = 64 > 48
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 0);
  EXPECT_EQ(bld_lvl(), 5);
  expect_identity_curves();
}

TEST_F(TonixTest, VarianceOfTheFlatHistogram) {
  frame(flat(), luma_for_avg(64));
  // a8 = 124: sum over bins 4..58 of 16384 * ((124 - 4i)^2 >> 4), over (901120 >> 3) + 1.
  int64_t s = 0;
  for (int i = 4; i <= 58; ++i) s += 16384LL * (((124 - 4 * i) * (124 - 4 * i)) >> 4);
  const int64_t var = std::min<int64_t>(s / (901120 / 8 + 1), 8192);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_var_d8), var >> 3);
}

TEST_F(TonixTest, HistogramFilterFollowsAtTheBlendLevel) {
  settle_flat();
  // Move 8192 pixels from bin 20 to bin 40: the difference is 16384 pixels, HstDif 1024,
  // ScnDif 1 — the same scene. Accumulators hold 16384 << 4 = 262144 from the last frame.
  std::vector<int32_t> h = flat();
  h[20] = 8192;
  h[40] = 24576;
  frame(h, luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 0);
  EXPECT_EQ(bld_lvl(), 5);
  // bin 40: (16 + 27*262144 + 5*393216) >> 5 = 282624, (282624 + 8) >> 4 = 17664
  // bin 20: (16 + 27*262144 + 5*131072) >> 5 = 241664, (241664 + 8) >> 4 = 15104
  EXPECT_EQ(in().pre_0_gamma[40], 17664);
  EXPECT_EQ(in().pre_0_gamma[20], 15104);
  EXPECT_EQ(in().pre_0_gamma[30], 16384);
  EXPECT_EQ(in().pre_0_gamma[64], 0);

  // The next frame keeps the moved histogram: bin 40 goes on toward 24576.
  frame(h, luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 0);
  // acc 282624: (16 + 27*282624 + 5*393216) >> 5 = 299904, (299904 + 8) >> 4 = 18744
  EXPECT_EQ(in().pre_0_gamma[40], 18744);
}

TEST_F(TonixTest, HistogramFilterOffWithItsEnableBit) {
  settle_flat();
  P()[7] = 255 & ~1;  // dbg_i2r without bit 0
  std::vector<int32_t> h = flat();
  h[20] = 8192;
  h[40] = 24576;
  frame(h, luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 0);
  EXPECT_EQ(in().pre_0_gamma[40], 24576);
  EXPECT_EQ(in().pre_0_gamma[20], 8192);
}

// Blend level from the change of the frame average: c = max(d << 1, d), the smallest level
// when c > rbase (32), else c limited to cuvbld_min..cuvbld_max.
TEST_F(TonixTest, BlendLevelFromTheLumaChange) {
  struct blend_case {
    uint32_t delta;
    int32_t cuvbld_max;
    int expect;
  };
  const blend_case cases[] = {
      {0, 32, 5}, {2, 32, 5}, {3, 32, 6}, {15, 32, 30}, {16, 32, 32}, {17, 32, 5}, {15, 20, 20},
  };
  for (const blend_case& c : cases) {
    unload();
    cvx_host::pq_host_reset();
    load();
    P()[0] = 1;
    P()[9] = c.cuvbld_max;
    settle_flat();
    frame(flat(), luma_for_avg(64 + c.delta));
    EXPECT_EQ(scn_chg(), 0) << c.delta;
    EXPECT_EQ(bld_lvl(), c.expect) << "delta " << c.delta << " max " << c.cuvbld_max;
  }
}

TEST_F(TonixTest, ChangeFlagForcesSceneChange) {
  settle_flat();
  P()[3] = 1;  // tonix_param_chg
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 1);
  P()[3] = 0;
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 0);
}

TEST_F(TonixTest, DarkFrameBrightnessAndItsFilter) {
  // Bins 2..9, 131072 pixels each. Region bins 4..9: sum 131072*39 = 5111808 > 0x400000,
  // cnt 786432: (5111808*64 + 393216) / 786433 = 416; the dark average is the same.
  // d = 0, a = 16*8 = 128; with brgt_ctrl 26, b = 16*16 - |416 - 416| = 256.
  // brightness = 4*(36 - 32) + ((64*128*256 + 8192) >> 13) = 16 + 257 = 273.
  P()[16] = 26;  // brgt_ctrl
  P()[18] = 36;  // brght_add
  P()[19] = 64;  // brght_max
  const std::vector<int32_t> dark = bins(2, 9, 131072);
  frame(dark, luma_for_avg(13));
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_luma_avg4), 26);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_tonix_brightness), 273);
  frame(dark, luma_for_avg(13));
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_tonix_brightness), 273);

  // Without the adaptive part the target is 16 + 1 = 17; the filter moves 5/32 of the way:
  // (16 + 273*27 + 5*17) >> 5 = 233, then (16 + 233*27 + 85) >> 5 = 199.
  P()[19] = 0;
  frame(dark, luma_for_avg(13));
  EXPECT_EQ(scn_chg(), 0);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_tonix_brightness), 233);
  frame(dark, luma_for_avg(13));
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_tonix_brightness), 199);
}

TEST_F(TonixTest, DarkFramesSlowTheOutputFilter) {
  P()[79] = 2;  // mvreflsh_offset
  frame(bins(2, 9, 131072), luma_for_avg(13));
  // 8-bit average 26 is not above luma_avg_th 50.
  EXPECT_EQ(param("tonix_final_mvreflsh"), "7");
  EXPECT_EQ(param("FBASE"), "128");

  // Bins 50..57: sum 131072*428 over 1048577 with the x64 form gives 3424, 8-bit 214.
  frame(bins(50, 57, 131072), luma_for_avg(107));
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_luma_avg4), 214);
  EXPECT_EQ(param("tonix_final_mvreflsh"), "5");
  EXPECT_EQ(param("FBASE"), "32");
}

TEST_F(TonixTest, SmallSumUsesTheFinerAverage) {
  // 65536 pixels in bins 4..7: sum 16384*22 = 360448 <= 0x400000:
  // (360448*1024 + 32768) / 65537 = 5632, >> 4 = 352, 8-bit 22.
  std::vector<int32_t> h = bins(4, 7, 16384);
  frame(h, 8u * 11u * 65536u);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_luma_avg4), 22);
}

TEST_F(TonixTest, SingleBinIsASceneChangeWithIdentityOutput) {
  // All pixels in bin 30: maxpair = 2^20, (2^20 + 2^20 >> 6) / (2^20 + 1) = 1.
  const std::vector<int32_t> one = bins(30, 30, kTotal);
  frame(one, luma_for_avg(61));
  EXPECT_EQ(scn_chg(), 1);
  expect_identity_curves();
  // The same dominant bin again (over 80% in both frames): the same scene after all.
  frame(one, luma_for_avg(61));
  EXPECT_EQ(scn_chg(), 0);
  expect_identity_curves();
}

TEST_F(TonixTest, DominantBinMovingByOneIsTheSameScene) {
  frame(bins(30, 30, kTotal), luma_for_avg(61));
  EXPECT_EQ(scn_chg(), 1);
  frame(bins(31, 31, kTotal), luma_for_avg(63));
  EXPECT_EQ(scn_chg(), 0);
  expect_identity_curves();
  // Two bins away it is a new scene.
  frame(bins(33, 33, kTotal), luma_for_avg(67));
  EXPECT_EQ(scn_chg(), 1);
}

TEST_F(TonixTest, BinRefinementCutsATallDarkBin) {
  // Bin 4 (the refined bin) holds 524288 pixels, the rest of bins 5..58 share the other half
  // (54 bins of 9709, plus 2 left over in bin 5). floor = max(h5 + h6, (2^20*16 + 128) >> 8 =
  // 65536) = 65536; the cut is min((2^20*128 + 128) >> 8 = 524288, 524288 - 65536) = 458752.
  std::vector<int32_t> h(64, 0);
  h[4] = 524288;
  for (int i = 5; i <= 58; ++i) h[static_cast<size_t>(i)] = 9709;
  h[5] += 2;
  frame(h, luma_for_avg(40));
  EXPECT_EQ(scn_chg(), 1);
  // On a scene change the cut history is filled with the cut itself.
  EXPECT_EQ(in().pre_0_gamma[4], 524288 - 458752);

  // The same frame again (scene change again from the difference drop): the same cut.
  frame(h, luma_for_avg(40));
  EXPECT_EQ(scn_chg(), 1);
  // Third frame, same scene: (458752 + 7*458752 + 4) >> 3 = 458752, then the histogram filter
  // at blend level 5 leaves the (unchanged) bin where it was.
  frame(h, luma_for_avg(40));
  EXPECT_EQ(scn_chg(), 0);
  EXPECT_EQ(in().pre_0_gamma[4], 65536);
}

TEST_F(TonixTest, RefinedBinIndexIsClampedToTheTable) {
  P()[43] = 1000;  // bbd_bin_idx far outside the histogram
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 1);
  P()[43] = -7;
  frame(flat(), luma_for_avg(64));
  expect_identity_curves();
}

TEST_F(TonixTest, InvalidFramesKeepTheLastCurve) {
  settle_flat();
  out().ve_tonix_tgt[10] = 99;
  out().ve_tonix_tgt_10b[10] = 999;
  EXPECT_EQ(set_param("tonix_printk", "2"), 0);

  frame(flat(), 0);  // no luma sum
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_TRUE(kernel_host::log_contains("WARNING: invalid hist @ step 0.02"));
  EXPECT_EQ(out().ve_tonix_tgt[10], 99);
  EXPECT_EQ(out().ve_tonix_tgt_10b[10], 999);

  kernel_host::log_clear();
  for (int i = 0; i < 65; ++i) in().pre_0_gamma[i] = 0;
  in().ve_tonix_luma_sum = luma_for_avg(64);
  rec().tonix_main_cb(0);  // no pixels
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_TRUE(kernel_host::log_contains("WARNING: invalid hist @ step 0.02"));
  EXPECT_EQ(out().ve_tonix_tgt[10], 99);

  // A sparse histogram: no region bin above 55 pixels (50 each in bins 4..58, 2750 in all).
  kernel_host::log_clear();
  frame(bins(4, 58, 50), 8u * 64u * 2750u);
  EXPECT_TRUE(kernel_host::log_contains("WARNING: invalid hist @ step 0.6: [50 2750 0]"));
  EXPECT_EQ(out().ve_tonix_tgt[10], 99);
  EXPECT_EQ(out().ve_tonix_tgt_10b[10], 999);
  // The frame did not complete, so the debug mask is still set.
  EXPECT_EQ(param("tonix_printk"), "2");
}

TEST_F(TonixTest, DisabledGivesAdjustedIdentityAndSortsTheTenBitCurve) {
  P()[0] = 0;
  for (int i = 0; i < 65; ++i) {
    out().ve_tonix_tgt[i] = 7;
    out().ve_tonix_tgt_10b[i] = 2000 - i;  // decreasing
  }
  frame(flat(), luma_for_avg(64));
  for (int i = 0; i < 65; ++i) EXPECT_EQ(out().ve_tonix_tgt[i], std::min(4 * i, 255)) << i;
  // Entries 0..63 ascending (1937..2000), entry 64 where it was.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out().ve_tonix_tgt_10b[i], 1937 + i) << i;
  EXPECT_EQ(out().ve_tonix_tgt_10b[64], 1936);
}

TEST_F(TonixTest, ForcedRunsWhileTheWordIsOff) {
  P()[0] = 0;
  EXPECT_EQ(set_param("force_tonix_alg_en", "1"), 0);
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_luma_avg4), 124);
}

// Black below b0 = 300 - 64*300/128 = 150, a slope of 2 up to blk_end 300, each point capped at
// the point of blk_end (n = 18, 72); white from brt_start 800 with slope 2 up to
// w1 = 800 + 64*224/128 = 912, then 255.
TEST_F(TonixTest, BlackWhiteAdjustmentOfTheIdentity) {
  P()[0] = 0;
  ble()[0] = 1;
  ble()[3] = 1;
  frame(flat(), luma_for_avg(64));
  const std::pair<int, int> points[] = {
      {0, 0},    {9, 0},     // x = 144 < 150
      {10, 5},               // 40 * ((160 - 150) * 2) / 160
      {12, 21},              // 48 * 84 / 192
      {18, 69},              // min(72, 72 * 276 / 288)
      {19, 76},  {49, 196},  // untouched
      {50, 200},             // 200 * 800 / 800
      {52, 216},             // 208 * 864 / 832
      {57, 255},             // map 1024 limited to 1023: 228 * 1023 / 912 = 255
      {58, 255}, {64, 255},
  };
  for (const auto& p : points) EXPECT_EQ(out().ve_tonix_tgt[p.first], p.second) << "point " << p.first;
}

// The zone edges come from the tunables as they stand, even outside 0..1024; only the point
// read at blk_end is kept inside the curve. Identity start (algorithm off): point n is 4n.
TEST_F(TonixTest, BlackWhiteZonesOutsideTheCurve) {
  struct zone_case {
    int32_t blk_adj_en, blk_end, brt_adj_en, brt_start;
    std::vector<std::pair<int, int>> points;
  };
  const zone_case cases[] = {
      // blk_end 1100: b0 = 1100 - 64*1100/128 = 550; the cap is point 64 (1100 >> 4 = 68), 255.
      // x = 560: map (10*128) >> 6 = 20, 140*20/560 = 5; x = 576: 52, 144*52/576 = 13;
      // x = 1008: 916, 252*916/1008 = 229; x = 1024: 948, 255*948/1024 = 236.
      {1, 1100, 0, 800, {{34, 0}, {35, 5}, {36, 13}, {63, 229}, {64, 236}}},
      // brt_start -64: w1 = -64 + 64*1088/128 = 480, map 2x + 64 from x = 301 (the black zones
      // end at blk_end 300 and are off). x = 304: 76*672/304 = 168; x = 400: 100*864/400 = 216;
      // x = 480: map 1024 limited to 1023, 120*1023/480 = 255; beyond 480: 255.
      {0, 300, 1, -64, {{18, 72}, {19, 168}, {25, 216}, {30, 255}, {31, 255}, {64, 255}}},
  };
  for (const zone_case& c : cases) {
    P()[0] = 0;
    ble()[0] = c.blk_adj_en;
    ble()[1] = c.blk_end;
    ble()[3] = c.brt_adj_en;
    ble()[4] = c.brt_start;
    frame(flat(), luma_for_avg(64));
    for (const auto& p : c.points)
      EXPECT_EQ(out().ve_tonix_tgt[p.first], p.second) << "blk_end " << c.blk_end << " brt_start " << c.brt_start
                                                       << " point " << p.first;
  }
}

// A white zone starting below the black zones (brt_start 100, slope 32, black off) leaves
// points 0..18 at 4n and gives point n >= 19 map 100 + (16n - 100)/2 = 8n + 50, so
// 4n*(8n + 50)/(16n) = 2n + 12: 50, 52, .. 138 after 72 at point 18. Entries 0..63 come out
// sorted; point 64 (255*562/1024 = 139) stays where it is.
TEST_F(TonixTest, EightBitCurveIsSortedAfterTheAdjustment) {
  P()[0] = 0;
  ble()[3] = 1;    // brt_adj_en
  ble()[4] = 100;  // brt_start
  ble()[5] = 32;   // brt_slp
  frame(flat(), luma_for_avg(64));
  std::vector<int> expect;
  for (int n = 0; n <= 18; ++n) expect.push_back(4 * n);
  for (int n = 19; n <= 63; ++n) expect.push_back(2 * n + 12);
  std::sort(expect.begin(), expect.end());
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out().ve_tonix_tgt[i], expect[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(out().ve_tonix_tgt[64], 139);
}

// The adaptive brightness lift is an unsigned 32-bit word: with strength -64 on the dark frame
// (a = 128, b = 256), -64*128*256 + 8192 = -2088960 reads as 2^32 - 2088960 = 4292878336,
// >> 13 = 524033; with brght_add 36 the brightness is 16 + 524033 = 524049.
TEST_F(TonixTest, NegativeBrightnessStrengthWrapsAsUnsigned) {
  P()[16] = 26;   // brgt_ctrl
  P()[18] = 36;   // brght_add
  P()[19] = -64;  // brght_max
  frame(bins(2, 9, 131072), luma_for_avg(13));
  EXPECT_EQ(scn_chg(), 1);
  EXPECT_EQ(ro(&tonix_dbg_ro_param::ro_tonix_brightness), 524049);
}

TEST_F(TonixTest, AdjustmentSlopesMustBePositive) {
  P()[0] = 0;
  ble()[0] = 1;
  ble()[2] = 0;   // blk_slp
  ble()[3] = 1;
  ble()[5] = -4;  // brt_slp
  ble()[1] = 5000;  // blk_end past the curve
  frame(flat(), luma_for_avg(64));
  for (int i = 0; i < 65; ++i) EXPECT_EQ(out().ve_tonix_tgt[i], std::min(4 * i, 255)) << i;
}

TEST_F(TonixTest, ChangeCheck) {
  rec().tonix_refresh_cb();  // copies start at 0, so the defaults read as a change
  EXPECT_EQ(P()[3], 0);      // but the check is off: the flag stays
  P()[3] = 7;
  rec().tonix_refresh_cb();
  EXPECT_EQ(P()[3], 7);

  P()[1] = 1;  // tonix_param_chk_en
  rec().tonix_refresh_cb();
  EXPECT_EQ(P()[3], 0);  // the copies were taken on the calls before
  struct chk_case {
    int word;
    int32_t value;
    int expect;
  };
  const chk_case cases[] = {{5, 6, 1}, {2, 9, 0}, {14, 9, 0}, {31, 9, 0}, {44, 9, 0},
                            {80, 49, 1}, {65, 1, 1}, {42, 3, 1}, {57, 1, 0}};
  for (const chk_case& c : cases) {
    P()[c.word] = c.value;
    rec().tonix_refresh_cb();
    EXPECT_EQ(P()[3], c.expect) << "word " << c.word;
    rec().tonix_refresh_cb();
    EXPECT_EQ(P()[3], 0) << "word " << c.word;
  }
  // Flags kept as 0/1: a value of 2 reads as a change on every call.
  P()[4] = 2;
  rec().tonix_refresh_cb();
  rec().tonix_refresh_cb();
  EXPECT_EQ(P()[3], 1);
  P()[4] = 1;
  rec().tonix_refresh_cb();
  rec().tonix_refresh_cb();
  EXPECT_EQ(P()[3], 0);
  // Module parameters count too.
  EXPECT_EQ(set_param("ve_tonix_lgst_dst", "31"), 0);
  rec().tonix_refresh_cb();
  EXPECT_EQ(P()[3], 1);
}

TEST_F(TonixTest, MenuChangeRestartsTheOutputFilterOnce) {
  settle_flat();
  in().menu_chg_en = 1;
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(in().menu_chg_en, 0);
  EXPECT_EQ(set_param("menu_chg_en", "1"), 0);
  frame(flat(), luma_for_avg(64));
  EXPECT_EQ(param("menu_chg_en"), "N");
  expect_identity_curves();
}

TEST_F(TonixTest, FramesDoNotAllocate) {
  rec().tonix_refresh_cb();
  const std::size_t before = kernel_host::alloc_count();
  for (int f = 0; f < 10; ++f) {
    std::vector<int32_t> h = flat();
    h[static_cast<size_t>(f)] += 1000;
    for (int i = 0; i < 64; ++i) in().pre_0_gamma[i] = h[static_cast<size_t>(i)];
    in().ve_tonix_luma_sum = luma_for_avg(64);
    rec().tonix_refresh_cb();
    rec().tonix_main_cb(kTotal + 1000);
  }
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
