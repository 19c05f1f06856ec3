// HDR10 frames: statistics, special patterns, scene change, first frame, temporal filter,
// gain ceiling, fixed gain, forced table and dumps.
#include <algorithm>

#include "heliox_fixture.h"

namespace heliox_test {
namespace {

constexpr uint32_t kPixels = 3840u * 2160u;

template <typename T>
std::string case_name(const ::testing::TestParamInfo<T>& info) {
  std::string n = info.param.what;
  std::replace(n.begin(), n.end(), ' ', '_');
  return n;
}

class HelioxHdr10Test : public HelioxTest {
 protected:
  tmo_host_param& p() { return cvx_host::tmo_param(); }
  tmo_gain_luts& out() { return cvx_host::tmo_out(); }
  const uint32_t* table(const char* name) { return sym<const uint32_t>(name); }
  int32_t sc_flag_cnt() { return *sym<int32_t>("sc_flag_cnt"); }
  const uint32_t* blend_gain() { return sym<const uint32_t>("blend_gain"); }
  // Gain ceiling at average luma avg with the host's default ceilings (dark 3072, bright 4096)
  // between 250 and 500.
  int64_t ceiling(int64_t avg) { return ref_blend(avg, p().tmo_max_gain_dark, p().tmo_max_gain, 250, 500); }
};

// ---- frame statistics -----------------------------------------------------------------------

struct stats_case {
  const char* what;
  std::vector<std::pair<int, uint32_t>> bins;
  int32_t width;
  int32_t max_lum, high_light_num, avg_lum, adp_maxmin_pos, adp_minmax_pos;
  uint32_t hist_sum;
};

class HelioxStatsTest : public HelioxHdr10Test, public ::testing::WithParamInterface<stats_case> {};

// 3840x2160, share 164/16384 of the pixels: 83025 pixels define the high-light point; spikes
// are bins above 64 with more than 2048·1024 pixels; 20/1024 of the pixels (162000) define
// the adaptive positions.
TEST_P(HelioxStatsTest, FromTheHistogram) {
  const stats_case& c = GetParam();
  cvx_host::tmo_hdr_hist().fill(0);
  for (auto [bin, n] : c.bins) cvx_host::tmo_hdr_hist()[bin] = n;
  p().width = c.width;
  frame();
  const tmo_frame_stats& s = stats();
  EXPECT_EQ(s.max_lum, c.max_lum);
  EXPECT_EQ(s.high_light_num, c.high_light_num);
  EXPECT_EQ(s.avg_lum, c.avg_lum);
  EXPECT_EQ(s.adp_maxmin_pos, c.adp_maxmin_pos);
  EXPECT_EQ(s.adp_minmax_pos, c.adp_minmax_pos);
  EXPECT_EQ(s.hist_sum, c.hist_sum);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelioxStatsTest,
    ::testing::Values(
        // Highlights of 100000 pixels in bin 100: the walk stops there (hl 1020 - 28·8).
        stats_case{"highlight", {{40, 8194400}, {100, 100000}}, 3840, 808, 796, 329, 40, 40, kPixels},
        // A 3M-pixel spike in bin 120 is skipped for the highlights but counts in the average.
        stats_case{"spike", {{40, 5294400}, {120, 3000000}}, 3840, 328, 316, 555, 120, 40, kPixels},
        // The same spike at or below the spike bin counts.
        stats_case{"low spike", {{40, 5294400}, {60, 3000000}}, 3840, 488, 476, 381, 60, 40, kPixels},
        // A counted top bin: max_lum is the full code 1023, the walk stops after one bin.
        stats_case{"top bin", {{40, 8194400}, {127, 100000}}, 3840, 1023, 1012, 332, 40, 40, kPixels},
        stats_case{"empty", {}, 3840, 8, 8, 0, 127, 0, 0},
        // No picture size: nothing is a highlight, and the average divides by zero.
        stats_case{"no size", {{40, kPixels}}, 0, 8, 1020, 0, 40, 40, kPixels}),
    case_name<stats_case>);

// ---- special patterns -----------------------------------------------------------------------

struct pattern_case {
  const char* what;
  std::vector<std::pair<int, uint32_t>> bins;
  uint32_t status, peak_idx, second_idx;
  int32_t ratio;
};

class HelioxPatternTest : public HelioxHdr10Test, public ::testing::WithParamInterface<pattern_case> {};

TEST_P(HelioxPatternTest, Detects) {
  const pattern_case& c = GetParam();
  cvx_host::tmo_hdr_hist().fill(0);
  for (auto [bin, n] : c.bins) cvx_host::tmo_hdr_hist()[bin] = n;
  frame();
  const tmo_frame_stats& s = stats();
  EXPECT_EQ(s.special_pattern_status, c.status);
  EXPECT_EQ(s.peak_idx, c.peak_idx);
  EXPECT_EQ(s.second_idx, c.second_idx);
  EXPECT_EQ(s.singlebin_ratio, c.ratio);
}

std::vector<std::pair<int, uint32_t>> flat64() {
  std::vector<std::pair<int, uint32_t>> b;
  for (int i = 0; i < 64; ++i) b.push_back({i, kPixels / 64});
  return b;
}

// Spikes over a background of bins first..last holding n pixels each.
std::vector<std::pair<int, uint32_t>> spikes_on(std::vector<std::pair<int, uint32_t>> spikes, int first,
                                                int last, uint32_t n) {
  for (int i = first; i <= last; ++i) spikes.push_back({i, n});
  return spikes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelioxPatternTest,
    ::testing::Values(pattern_case{"dark single bin", {{10, kPixels}}, 2, 10, 0, 10000},
                      pattern_case{"bright single bin", {{60, kPixels}}, 1, 60, 0, 10000},
                      pattern_case{"flat", flat64(), 0, 0, 1, 0},
                      // Equal peaks: the lower bin is the peak.
                      pattern_case{"two peaks", {{70, kPixels / 2}, {30, kPixels / 2}}, 1, 30, 70, 10000},
                      // Spikes of 9/10 of the picture in dark bins make it dark even though the
                      // two highest bins alone hold less than the 6000/10000 share.
                      pattern_case{"dark spikes",
                                   {{2, 829440}, {5, 829440}, {8, 829440}, {11, 829440}, {14, 829440},
                                    {17, 829440}, {20, 829440}, {23, 829440}, {26, 829440}, {29, 829440}},
                                   2, 2, 5, 10000},
                      pattern_case{"empty", {}, 0, 0, 0, 0}),
    case_name<pattern_case>);

// The spike rules one at a time. The two highest bins stay below 6000/10000 of the pixels, so
// only the spike share can make a pattern dark.
INSTANTIATE_TEST_SUITE_P(
    Spikes, HelioxPatternTest,
    ::testing::Values(
        // Four bins 40000 above both neighbours: 160000 of 200000 pixels, share 8000.
        pattern_case{"steps", spikes_on({{5, 40000}, {10, 40000}, {15, 40000}, {20, 40000}}, 60, 99, 1000),
                     2, 5, 10, 8000},
        // A step of exactly 30000 is no spike.
        pattern_case{"steps at limit",
                     spikes_on({{5, 30000}, {10, 30000}, {15, 30000}, {20, 30000}}, 60, 99, 1000), 0, 5, 10, 0},
        // The same share with the peak above bin 23 leaves the status alone.
        pattern_case{"bright steps",
                     spikes_on({{30, 40000}, {35, 40000}, {40, 40000}, {45, 40000}}, 60, 99, 1000), 0, 30, 35, 8000},
        // Bin 11 (150000) is no step but sits next to a bin above 400000: both count,
        // 600000 · 10000 / 1400000.
        pattern_case{"next to a big bin", spikes_on({{10, 450000}, {11, 150000}}, 60, 99, 20000), 0, 10, 11, 4285},
        // Bins 0 and 127 are never spikes, however large.
        pattern_case{"edge bins", spikes_on({{0, 600000}, {127, 600000}}, 40, 99, 20000), 0, 0, 127, 0}),
    case_name<pattern_case>);

// ---- scene change ---------------------------------------------------------------------------

// Bin 40 for two frames, then bin 50: the histogram difference is 2047 (1024 per moved pixel
// share, twice), max_lum moves 328 -> 408 (80), the average 324 -> 404.
struct sc_case {
  const char* what;
  int32_t hist_th, maxl_th, avg_th, sc_en;
  bool change;
};

class HelioxSceneTest : public HelioxHdr10Test, public ::testing::WithParamInterface<sc_case> {};

TEST_P(HelioxSceneTest, OverAFrameSequence) {
  const sc_case& c = GetParam();
  p().tmo_sc_hist_th = c.hist_th;
  p().tmo_sc_maxl_th = c.maxl_th;
  p().tmo_sc_avg_th = c.avg_th;
  p().tmo_sc_en = c.sc_en;
  p().tmo_sp_en = 0;
  one_bin(40);
  frame();  // difference 1024 from the empty start, but max_lum jumps by 328
  EXPECT_EQ(sc_flag_cnt(), 0);
  frame();
  EXPECT_EQ(sc_flag_cnt(), 0);
  EXPECT_EQ(*sym<int32_t>("pre_avg_lum"), 324);
  one_bin(50);
  frame();
  EXPECT_EQ(*sym<int32_t>("pre_frm_maxl"), 408);
  EXPECT_EQ(*sym<int32_t>("pre_avg_lum"), 404);
  // The change frame itself is the first of ten held frames.
  EXPECT_EQ(sc_flag_cnt(), c.change ? 9 : 0);
  for (int i = 8; i >= 0; --i) {
    frame();
    EXPECT_EQ(sc_flag_cnt(), c.change ? i : 0);
  }
  frame();
  EXPECT_EQ(sc_flag_cnt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelioxSceneTest,
                         ::testing::Values(sc_case{"change", 300, 200, 100, 1, true},
                                           sc_case{"diff at threshold", 2047, 200, 100, 1, false},
                                           sc_case{"diff above threshold", 2046, 200, 100, 1, true},
                                           sc_case{"maxl too far", 300, 79, 100, 1, false},
                                           sc_case{"maxl at limit", 300, 80, 100, 1, true},
                                           sc_case{"dark both", 300, 200, 500, 1, false},
                                           sc_case{"bright now", 300, 200, 403, 1, true},
                                           sc_case{"hold off", 300, 200, 100, 0, false}),
                         case_name<sc_case>);

// The histogram difference is kept in 32 bits. Bin 40 holds M·2^20 pixels, then 2^20: the sum
// 2^20 and the difference (M − 1)·2^20 are both shifted right by 4, 2^30 / 2^16 = 2^14, so the
// product is (M − 1)·2^30 modulo 2^32 and the difference ((M − 1)·2^30 mod 2^32 + 8192) >> 20.
// max_lum stays 328; the previous average (324·M·2^20·64 / 8294400) >> 6 is above 100.
struct shrink_case {
  const char* what;
  uint32_t before;  // M
  uint32_t hist_diff;
  bool change;
};

class HelioxSceneShrinkTest : public HelioxHdr10Test, public ::testing::WithParamInterface<shrink_case> {};

TEST_P(HelioxSceneShrinkTest, DifferenceDoesNotWrapWhenThePictureShrinks) {
  const shrink_case& c = GetParam();
  p().tmo_sp_en = 0;
  one_bin(40, c.before << 20);
  frame();
  ASSERT_EQ(sc_flag_cnt(), 0);
  one_bin(40, 1u << 20);
  set_param("hdr10_tmo_debug", "1");
  kernel_host::log_clear();
  frame();
  const std::string line = "scene_change_detect:sum=0x100000, hist_diff=" + std::to_string(c.hist_diff) +
                           ", tmo_sc_hist_th=300, maxl_diff=0, ret=" + (c.change ? "1" : "0");
  EXPECT_TRUE(kernel_host::log_contains(line)) << line;
  EXPECT_EQ(sc_flag_cnt(), c.change ? 9 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelioxSceneShrinkTest,
                         // SAD = (M - 1)·2^20, sum = 2^20: both >> 4, scale 2^30 / 2^16 = 2^14,
                         // hist_diff = ((M - 1)·2^16·2^14 + 8192) >> 20 = 1024·(M - 1).
                         ::testing::Values(shrink_case{"three times", 3, 2048, true},
                                           shrink_case{"five times", 5, 4096, true},  // 2^32: wraps to 0 in 32 bits
                                           shrink_case{"six times", 6, 5120, true}),
                         case_name<shrink_case>);

TEST_F(HelioxHdr10Test, DriverWithoutHistogramComputesNoScene) {
  // Called directly (the frame entry skips such frames): the statistics of nothing and no
  // scene change, dumps included.
  using gen_fn = int (*)(tmo_gain_luts*, tmo_host_param*, int32_t*, const uint32_t*, const uint16_t*,
                         tmo_frame_stats*);
  auto gen = fn<gen_fn>("hdr10_tmo_gen");
  ASSERT_NE(gen, nullptr);
  set_param("hdr10_tmo_debug", "1");
  *sym<int32_t>("pre_frm_maxl") = 500;
  EXPECT_EQ(gen(&out(), &p(), fw_regs(), nullptr, cvx_host::tmo_vpp_hist().data(), &stats()), 0);
  EXPECT_EQ(stats().max_lum, 8);
  EXPECT_EQ(stats().high_light_num, 8);
  EXPECT_EQ(stats().avg_lum, 0);
  EXPECT_EQ(stats().special_pattern_status, 0u);
  EXPECT_EQ(sc_flag_cnt(), 0);
  EXPECT_EQ(*sym<int32_t>("pre_frm_maxl"), 8);
  EXPECT_TRUE(kernel_host::log_contains("scene_change_detect: hdr hist null."));
}

TEST_F(HelioxHdr10Test, EmptyHistogramIsNeverASceneChange) {
  one_bin(40);
  frame();
  frame();
  cvx_host::tmo_hdr_hist().fill(0);
  frame();
  EXPECT_EQ(sc_flag_cnt(), 0);
  EXPECT_EQ(*sym<int32_t>("pre_avg_lum"), 324);  // not updated without pixels
  EXPECT_EQ(*sym<int32_t>("pre_frm_maxl"), 8);
}

TEST_F(HelioxHdr10Test, HeldSceneChangeUsesTheSceneWeight) {
  p().tmo_sp_en = 0;
  p().alpha = 256;  // frozen outside the hold
  p().tmo_sc_alpha = 128;
  p().tmo_fcurv_low_th = 1;
  one_bin(40);
  frame();
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  for (int k = 0; k < 149; ++k) ASSERT_EQ(out().ogain_lut[k], t[k]) << k;
  frame();
  one_bin(50);
  frame();  // the change: weight 128 toward the (zero) adjusted table
  std::vector<uint32_t> acc(149);
  for (int k = 0; k < 149; ++k) {
    acc[k] = (128 * 16 * t[k] + 128) >> 8;
    EXPECT_EQ(out().ogain_lut[k], (acc[k] + 8) >> 4) << k;
  }
  for (int f = 0; f < 9; ++f) frame();
  for (int k = 0; k < 149; ++k) {
    uint32_t a = acc[k];
    for (int f = 0; f < 9; ++f) a = (128 * a + 128) >> 8;
    EXPECT_EQ(out().ogain_lut[k], (a + 8) >> 4) << k;
    acc[k] = a;
  }
  frame();  // hold over: frozen again
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], (acc[k] + 8) >> 4) << k;
}

// ---- first frame, temporal filter, ceiling and fixed gain -----------------------------------

struct first_case {
  int32_t display;
  const char* table;  // null: blend_gain keeps its (zero) values
};

class HelioxFirstFrameTest : public HelioxHdr10Test, public ::testing::WithParamInterface<first_case> {};

TEST_P(HelioxFirstFrameTest, DisplayChoosesTheStartTable) {
  p().reg_display_e = GetParam().display;
  p().tmo_fcurv_low_th = 1;
  p().alpha = 256;
  p().tmo_sp_en = 0;
  one_bin(40);
  frame();
  EXPECT_EQ(p().tmo_fcurv_low_th, 0);
  EXPECT_EQ(*sym<int32_t>("frame_cnt"), 0);
  const uint32_t* t = GetParam().table ? table(GetParam().table) : nullptr;
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], t ? t[k] : 0u) << k;
}

INSTANTIATE_TEST_SUITE_P(Displays, HelioxFirstFrameTest,
                         ::testing::Values(first_case{400, "force_ootf_lut_fst_frame"},
                                           first_case{593, "force_ootf_lut_fst_frame"},
                                           first_case{594, "force_ootf_lut_fst_frame_1000nit"},
                                           first_case{770, "force_ootf_lut_fst_frame_1000nit"},
                                           first_case{771, nullptr}));

TEST_F(HelioxHdr10Test, TemporalFilterDecaysTowardTheAdjustedTable) {
  p().tmo_sp_en = 0;
  p().alpha = 224;
  p().tmo_fcurv_low_th = 1;
  one_bin(40);
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  std::vector<uint32_t> acc(t, t + 149);
  for (uint32_t& a : acc) a *= 16;
  for (int f = 0; f < 5; ++f) {
    frame();
    for (int k = 0; k < 149; ++k) {
      acc[k] = (224 * acc[k] + 128) >> 8;
      EXPECT_EQ(out().ogain_lut[k], (acc[k] + 8) >> 4) << "frame " << f << " node " << k;
    }
  }
  for (uint32_t v : out().cgain_lut) EXPECT_EQ(v, 1023u);
  EXPECT_EQ(p().ogain_shift, 6u);
  EXPECT_EQ(hw_regs()[35], 0u);
}

TEST_F(HelioxHdr10Test, WeightsAboveUnityAreClamped) {
  p().tmo_sp_en = 0;
  p().alpha = 1000;  // taken as 256: the accumulator holds
  p().tmo_fcurv_low_th = 1;
  one_bin(40);
  frame();
  frame();
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], t[k]) << k;
}

struct gain_case {
  const char* what;
  int32_t fix_en, fix_gain, max_gain, max_gain_dark, bin;
  // expected per node from the 1000 cd/m² start table t: fixed value, or min(t, cap)
  int32_t fixed;
  int64_t cap;
};

class HelioxGainTest : public HelioxHdr10Test, public ::testing::WithParamInterface<gain_case> {};

TEST_P(HelioxGainTest, CeilingAndFixedGain) {
  const gain_case& c = GetParam();
  p().tmo_sp_en = 0;
  p().alpha = 256;
  p().tmo_fcurv_low_th = 1;
  p().tmo_fix_gain_en = c.fix_en;
  p().tmo_fix_gain = c.fix_gain;
  p().tmo_max_gain = c.max_gain;
  p().tmo_max_gain_dark = c.max_gain_dark;
  if (c.bin == 70) {
    // Bright: spread over bins 66..74 (a single bin this high would be a spike).
    cvx_host::tmo_hdr_hist().fill(0);
    for (int i = 66; i <= 74; ++i) cvx_host::tmo_hdr_hist()[i] = kPixels / 9;
  } else {
    one_bin(static_cast<uint32_t>(c.bin));
  }
  frame();
  ASSERT_EQ(stats().avg_lum, c.bin * 8 + 4);
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  for (int k = 0; k < 149; ++k) {
    const int64_t v = c.fixed >= 0 ? c.fixed : t[k];
    EXPECT_EQ(out().ogain_lut[k], static_cast<uint32_t>(std::min<int64_t>(v, c.cap))) << k;
  }
  EXPECT_EQ(stats().max_gain, static_cast<uint32_t>(std::min(4096, c.max_gain)));
}

// Bin 10 averages 84 (dark: the dark ceiling), bins 66..74 average 564 (bright), bin 40 averages
// 324: 3072 + 75·(4096 − 3072)/256 = 3372.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelioxGainTest,
    ::testing::Values(gain_case{"fixed", 1, 1000, 4096, 3072, 40, 1000, 3372},
                      gain_case{"fixed off", 0, 1000, 4096, 3072, 40, -1, 3372},
                      gain_case{"fixed above max gain", 1, 5000, 4096, 3072, 40, -1, 3372},
                      gain_case{"fixed at max gain", 1, 900, 900, 3072, 70, -1, 900},
                      gain_case{"dark ceiling", 0, 0, 4096, 500, 10, -1, 500},
                      gain_case{"fixed over dark ceiling", 1, 1000, 4096, 500, 10, 1000, 500},
                      gain_case{"bright ceiling", 0, 0, 700, 3072, 70, -1, 700}),
    case_name<gain_case>);

TEST_F(HelioxHdr10Test, SixteenBitCeiling) {
  p().tmo_gain_16bit = 1;
  p().tmo_max_gain = 70000;
  one_bin(40);
  frame();
  EXPECT_EQ(stats().max_gain, 0xffffu);
  p().tmo_gain_16bit = 0;
  frame();
  EXPECT_EQ(stats().max_gain, 4096u);
}

// ---- tmo_en and the model/legacy paths ------------------------------------------------------

TEST_F(HelioxHdr10Test, ModelPathUnfilteredAndOff) {
  one_bin(40);
  for (int k = 0; k < 149; ++k) out().ogain_lut[k] = 100u + static_cast<uint32_t>(k);
  p().tmo_en = 2;
  frame();
  EXPECT_TRUE(kernel_host::log_contains("hdr10_tmo_gen tmo_en_chg = 2 "));
  const uint32_t* lut1 = table("force_ootf_lut1");
  for (int k = 0; k < 149; ++k) {
    EXPECT_EQ(out().ogain_lut[k], 100u + k) << k;  // the model table, unfiltered
    EXPECT_EQ(blend_gain()[k], lut1[k]) << k;     // reset by the change, then left alone
  }
  p().tmo_en = 0;
  frame();
  for (int k = 0; k < 149; ++k) {
    EXPECT_EQ(out().ogain_lut[k], 100u + k) << k;
    EXPECT_EQ(blend_gain()[k], 64u) << k;  // bypass: 1 << 6
  }
  p().ogain_shift = 40;  // bounded to 16 fractional bits
  frame();
  EXPECT_EQ(blend_gain()[0], 65536u);
  // Back on: the change resets to the reset table, frozen with weight 256, under the ceiling.
  p().tmo_en = 1;
  p().alpha = 256;
  p().tmo_sp_en = 0;
  frame();
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], std::min<uint32_t>(lut1[k], 3372u)) << k;
}

TEST_F(HelioxHdr10Test, LegacyPathFiltersTheCurve) {
  p().tmo_model = 0;
  p().tmo_fcurv_low_th = 1;
  one_bin(40);
  for (int k = 0; k < 149; ++k) out().ogain_lut[k] = 10u * k + (k == 100 ? 5000u : 0u);
  frame();
  EXPECT_EQ(p().tmo_fcurv_low_th, 0);
  EXPECT_EQ(hw_regs()[35], 0u);
  // Start equals the curve, so the blend is the curve, held below 12 bits.
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], k == 100 ? 4095u : 10u * k) << k;
}

TEST_F(HelioxHdr10Test, LegacyPathUnfilteredFollowsTheCurve) {
  p().tmo_model = 0;
  one_bin(40);
  for (int k = 0; k < 149; ++k) out().ogain_lut[k] = 5000u;
  p().tmo_en = 2;
  frame();
  EXPECT_TRUE(kernel_host::log_contains("hdr10_tmo_gen tmo_en_chg = 2 "));
  for (int k = 0; k < 149; ++k) {
    EXPECT_EQ(out().ogain_lut[k], 4095u) << k;
    EXPECT_EQ(blend_gain()[k], 4095u) << k;
  }
  p().tmo_en = 0;
  frame();
  for (int k = 0; k < 149; ++k) EXPECT_EQ(blend_gain()[k], 64u) << k;
}

// ---- special handling in the filter ---------------------------------------------------------

TEST_F(HelioxHdr10Test, DarkSingleBinTakesTheScaledStartTable) {
  one_bin(10);  // average 84: below tmo_sp_avg_th0 (100)
  frame();
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  for (int k = 0; k < 149; ++k)
    EXPECT_EQ(out().ogain_lut[k], std::min<uint32_t>((t[k] * 8 / 8 + 8) >> 4, 3072u)) << k;
  EXPECT_EQ(sc_flag_cnt(), 10);
}

TEST_F(HelioxHdr10Test, DarkSingleBinAboveTheDarkestAverage) {
  // Bin 20 averages 164: between tmo_sp_avg_th0 (100) and tmo_sp_avg_th2 (400), below the blend
  // range (200..600), so the empty accumulator starts from the 1000 cd/m² table and holds; in
  // pattern mode 1 it takes the table scaled by tmo_sp_gain/8 instead. Dark ceiling 3072.
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  p().tmo_sp_gain = 16;
  one_bin(20);
  frame();
  ASSERT_EQ(stats().special_pattern_status, 2u);
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], std::min<uint32_t>(t[k], 3072u)) << k;
  frame();  // held: weight 256 from the first node on
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], std::min<uint32_t>(t[k], 3072u)) << k;
  ASSERT_EQ(store("tmo_special_pattern_mode", "1"), 0);
  frame();
  for (int k = 0; k < 149; ++k)
    EXPECT_EQ(out().ogain_lut[k], std::min<uint32_t>((t[k] * 16 / 8 + 8) >> 4, 3072u)) << k;
  EXPECT_EQ(sc_flag_cnt(), 10);
}

TEST_F(HelioxHdr10Test, BrightSingleBinStartsFromTheSpecialBlend) {
  one_bin(60);  // average 484: above tmo_sp_avg_th1 (300)
  frame();
  const uint32_t* t = table("force_ootf_lut_fst_frame_1000nit");
  const uint32_t* w = table("force_ootf_lut_fst_frame_wht_clp_80");
  const int64_t cap = ceiling(484);
  EXPECT_EQ(cap, 4028);
  for (int k = 0; k < 149; ++k) {
    const int64_t h = ref_blend(484, t[k], w[k], 200, 600);
    EXPECT_EQ(out().ogain_lut[k], static_cast<uint32_t>(std::min(h, cap))) << k;
  }
}

TEST_F(HelioxHdr10Test, ModelThreeFiltersTheModelTable) {
  p().tmo_model = 3;
  p().alpha = 0;
  cvx_host::tmo_hdr_hist().fill(kPixels / 128);
  for (int k = 0; k < 149; ++k) out().ogain_lut[k] = 20u * k;
  frame();
  EXPECT_EQ(stats().special_pattern_status, 0u);
  const int64_t cap = ceiling(stats().avg_lum);
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], std::min<uint32_t>(20u * k, cap)) << k;
}

// Model 2 with the highlight clip blend: above average 960 the adjusted table (zero while
// highlight compensation leaves it empty) moves toward the model table by 4·(avg − 960)/256;
// at or below 960 it stays. Weight 0, so the output is the adjusted value itself.
struct clip_blend_case {
  const char* what;
  uint32_t bin;       // average 8·bin + 4
  int32_t fraction;   // 4·(avg − 960), or 0 below 960
};

class HelioxClipBlendTest : public HelioxHdr10Test, public ::testing::WithParamInterface<clip_blend_case> {};

TEST_P(HelioxClipBlendTest, BrightPicturesFollowTheModelTable) {
  const clip_blend_case& c = GetParam();
  p().tmo_model = 2;
  p().tmo_sp_en = 0;
  p().tmo_sc_en = 0;  // the jump from the empty start is a scene change
  p().alpha = 0;
  one_bin(c.bin);
  for (int k = 0; k < 149; ++k) out().ogain_lut[k] = 1000u + static_cast<uint32_t>(k);
  frame();
  ASSERT_EQ(stats().avg_lum, static_cast<int32_t>(8 * c.bin + 4));
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().ogain_lut[k], (1000u + k) * c.fraction / 256) << k;
  EXPECT_EQ(hw_regs()[35], 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelioxClipBlendTest,
                         ::testing::Values(clip_blend_case{"top", 127, 240},      // 1020
                                           clip_blend_case{"ramp", 122, 80},      // 980
                                           clip_blend_case{"at 900", 112, 0}),    // no move
                         case_name<clip_blend_case>);

// ---- forced table and dumps -----------------------------------------------------------------

TEST_F(HelioxHdr10Test, ForcedTableOnRequest) {
  one_bin(40);
  std::fill(std::begin(out().force_lut), std::end(out().force_lut), 5u);
  frame();
  for (uint32_t v : out().force_lut) EXPECT_EQ(v, 5u);
  cvx_host::tmo_force_lut_sel() = 1;
  cvx_host::tmo_force_lut_val() = 777;
  frame();
  for (uint32_t v : out().force_lut) EXPECT_EQ(v, 777u);
  cvx_host::tmo_force_lut_sel() = 3;
  frame();
  const uint32_t* lut1 = table("force_ootf_lut1");
  for (int k = 0; k < 149; ++k) EXPECT_EQ(out().force_lut[k], lut1[k]) << k;
  p().force_lut_sel = nullptr;
  std::fill(std::begin(out().force_lut), std::end(out().force_lut), 5u);
  frame();
  for (uint32_t v : out().force_lut) EXPECT_EQ(v, 5u);
}

TEST_F(HelioxHdr10Test, DumpsWhileFramesAreLeft) {
  for (int i = 0; i < 128; ++i) cvx_host::tmo_hdr_hist()[i] = static_cast<uint32_t>(i);
  for (int i = 0; i < 64; ++i) cvx_host::tmo_vpp_hist()[i] = static_cast<uint16_t>(1000 + i);
  set_param("hdr10_tmo_debug", "1");
  kernel_host::log_clear();
  frame();
  EXPECT_EQ(param("hdr10_tmo_debug"), "0");
  const auto& log = kernel_host::log_lines();
  auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
  const long h = at("--------hdr hist[128]---------");
  ASSERT_LT(h + 8, static_cast<long>(log.size()));
  EXPECT_EQ(log[h + 1], "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, ");
  EXPECT_EQ(log[h + 8], "112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, ");
  EXPECT_EQ(log[h + 9], "--------vpp hist[64]---------");
  EXPECT_EQ(log[h + 10], "1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, ");
  const long c = at("----------- cgain[65] -----------");
  ASSERT_LT(c + 7, static_cast<long>(log.size()));
  EXPECT_EQ(log[c - 1], "");
  EXPECT_EQ(log[c + 1], "1023, 1023, 1023, 1023, 1023, 1023, 1023, 1023, 1023, 1023, ");
  EXPECT_EQ(log[c + 7], "1023, 1023, 1023, 1023, 1023, ");
  for (const char* head : {"----------- ogain lut[149]----------", "-----------force ogain lut[149]----------",
                           "-----------blend ogain lut[149]----------"}) {
    const long o = at(head);
    ASSERT_LT(o + 15, static_cast<long>(log.size())) << head;
    EXPECT_EQ(std::count(log[o + 15].begin(), log[o + 15].end(), ','), 9) << head;  // 14 lines of 10, one of 9
  }
  EXPECT_NE(at("fcurv_low_th=0,frame_cnt= 0, tmo_en = 1, tmo_model = 1, special_pattern_status = 0"),
            static_cast<long>(log.size()));
  kernel_host::log_clear();
  frame();
  EXPECT_TRUE(kernel_host::log_lines().empty());
}

}  // namespace
}  // namespace heliox_test
