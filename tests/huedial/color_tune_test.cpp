// huedial: binding to the host table, hue of a colour, the sector's channel adjustment and the
// tune of a whole grid. Expected colours are worked by hand from the integer steps.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <cvx_media/pq.h>
#include <cvx_media_host/pq_host.h>
#include <kernel_host/kernel_host.h>

namespace {

// Signatures for symbols looked up by name. The compiler can't check them against the module, so
// they have to be kept in step with it by hand.
typedef void (*rgb2hsv_fn)(const int32_t*, int32_t*);
typedef void (*cmadj_fn)(const int32_t*, int32_t*, int32_t, const int32_t*);

using rgb = std::array<int32_t, 3>;

// Loading is left to the tests: each one calls load() before it uses the callback or a symbol, or
// calls module_load itself to see a failure.
class HuedialTest : public ::testing::Test {
 protected:
  static std::string module_path() { return std::string(TVPQ_MODULE_DIR) + "/huedial.so"; }
  void SetUp() override {
    // The host table and the log outlive a single test, so both are reset to keep one test's
    // callback or messages from satisfying another.
    cvx_host::pq_host_reset();
    kernel_host::log_clear();
  }
  void TearDown() override {
    // A test that unloads the module itself must set mod_ to null, or it would be unloaded twice.
    if (mod_ != nullptr) kernel_host::module_unload(mod_);
  }
  void load() {
    // Starts at 1 so that the 0 expected below has to come from the module's init.
    int result = 1;
    std::string error;
    mod_ = kernel_host::module_load(module_path(), &result, &error);
    ASSERT_NE(mod_, nullptr) << error;
    ASSERT_EQ(result, 0);
  }
  rgb2hsv_fn hsv_fn() { return reinterpret_cast<rgb2hsv_fn>(kernel_host::module_symbol(mod_, "rgb2hsv")); }
  cmadj_fn adj_fn() { return reinterpret_cast<cmadj_fn>(kernel_host::module_symbol(mod_, "cmadj")); }
  int32_t hue(rgb c) {
    // Filled with -1, which is no valid hue, so a call that writes nothing can't pass as hue 0.
    int32_t hsv[3] = {-1, -1, -1};
    hsv_fn()(c.data(), hsv);
    return hsv[0];
  }
  rgb tune_one(rgb c) {
    rgb o{-1, -1, -1};
    // A grid of size 1 holds one colour, so single colours take the same callback path as a whole
    // grid.
    cvx_host::ct_table().ct_cb(param_.data(), c.data(), o.data(), 1);
    return o;
  }
  // A sector's gains are three consecutive words in R, G, B order, starting at first_word.
  void set_gains(int first_word, int32_t r, int32_t g, int32_t b) {
    param_[static_cast<size_t>(first_word)] = r;
    param_[static_cast<size_t>(first_word) + 1] = g;
    param_[static_cast<size_t>(first_word) + 2] = b;
  }
  // Starts as all zeros, which means no adjustment in any sector; a test sets just the gains it
  // needs.
  std::array<int32_t, CT_PARAM_WORDS> param_{};
  kernel_host::module* mod_ = nullptr;
};

// First parameter word of each sector, three words apart: red uses 1 to 3 and yellow 16 to 18. The
// order is primaries, then mixed colours, not the order of hues around the circle.
constexpr int kRed = 1, kGreen = 4, kBlue = 7, kCyan = 10, kMagenta = 13, kYellow = 16;

TEST_F(HuedialTest, LoadInstallsTheCallbackAndUnloadClearsIt) {
  load();
  EXPECT_TRUE(kernel_host::log_contains("color tune alg initial, ver: ver: new feature, 2025-06-24"));
  EXPECT_NE(cvx_host::ct_table().ct_cb, nullptr);
  EXPECT_EQ(cvx_host::ct_table().ct_host, nullptr);
  kernel_host::module_unload(mod_);
  // Keeps TearDown from unloading the module a second time.
  mod_ = nullptr;
  EXPECT_EQ(cvx_host::ct_table().ct_cb, nullptr);
  EXPECT_TRUE(kernel_host::log_contains("color tune alg exit: ver: ver: new feature, 2025-06-24"));
}

TEST_F(HuedialTest, MissingTableFailsTheLoad) {
  cvx_host::ct_table_set_missing(true);
  // Starts at 0, the success value, so -1 must have been written by the failing init. mod_ stays
  // null and TearDown has nothing to unload.
  int result = 0;
  std::string error;
  EXPECT_EQ(kernel_host::module_load(module_path(), &result, &error), nullptr);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(kernel_host::log_contains("color tune alg init failed"));
}

TEST_F(HuedialTest, HueOfPrimariesAndSectorEdges) {
  load();
  struct hue_case {
    rgb c;
    int32_t expect;
  };
  // Hue is worked in 1/1024 degree and cut to whole degrees: (1000, 500, 0) gives 500 * 61440 /
  // 1000 = 30720, and 30720 / 1024 = 30. Greys and black have no channel difference to divide by
  // and give 0.
  const hue_case cases[] = {
      {{1023, 0, 0}, 0},      {{0, 1023, 0}, 120},   {{0, 0, 1023}, 240},
      {{1023, 1023, 0}, 60},  // tie to R: (G - B) * 61440 / d
      {{0, 1023, 1023}, 180}, // tie to G
      {{1023, 0, 1023}, 300}, {{500, 500, 500}, 0},  {{0, 0, 0}, 0},
      {{1000, 500, 0}, 30},   {{500, 1000, 0}, 90},  {{0, 1000, 500}, 150},
      {{0, 500, 1000}, 210},  {{500, 0, 1000}, 270}, {{1000, 0, 500}, 330},
      {{1000, 0, 1}, 359},    // -61 / 1000 degrees wraps to 359.94
  };
  for (const hue_case& c : cases) EXPECT_EQ(hue(c.c), c.expect) << c.c[0] << "," << c.c[1] << "," << c.c[2];
  int32_t hsv[3];
  const int32_t red[3] = {1023, 0, 0};
  hsv_fn()(red, hsv);
  // Saturation isn't scaled like the channels: full saturation is 1, while the value keeps its
  // ten-bit range.
  EXPECT_EQ(hsv[1], 1);
  EXPECT_EQ(hsv[2], 1023);
}

TEST_F(HuedialTest, HueWeightFallsLinearlyOutsideTheCentre) {
  load();
  auto weight = reinterpret_cast<int32_t (*)(int32_t)>(kernel_host::module_symbol(mod_, "ct_hue_weight"));
  ASSERT_NE(weight, nullptr);
  // Flat at 1024 up to 10 degrees from the centre, then a straight line down to 102 at 30. The
  // line meets the flat part without a step: at 10 it gives (1843200 / 20 + 10240) / 100 = 1024.
  EXPECT_EQ(weight(0), 1024);
  EXPECT_EQ(weight(-10), 1024);
  EXPECT_EQ(weight(10), 1024);
  EXPECT_EQ(weight(30), 102);
  EXPECT_EQ(weight(-30), 102);
  // ((2764800 - 92160*20) / 20 + 10240) / 100 = (46080 + 10240) / 100 = 563
  EXPECT_EQ(weight(20), 563);
}

// (1000, 200, 200): hue 0, weight 1024, m = ((1400*1024/3 + 4096*1000) * 2 / 10) >> 10 = 893.
// R: 1000*2^20 + 1024*20*107 >> 10 = 1026140 -> 1002; G: 200*2^20 + 1024*100*693 >> 10 =
// 274100 -> 267; B: 200*2^20 - 1024*50*693 >> 10 = 170150 -> 166.
TEST_F(HuedialTest, RedSectorAtItsCentre) {
  load();
  // m is a fifth of the channels' mean plus four fifths of their maximum. Each channel's step is
  // its gain times its distance from m: 107 = 1000 - 893 for R and 693 = 893 - 200 for G and B.
  // The last shift drops the fraction, so 267.7 becomes 267.
  set_gains(kRed, 20, 100, -50);
  EXPECT_EQ(tune_one({1000, 200, 200}), (rgb{1002, 267, 166}));
}

// (1000, 990, 0): hue 59 (yellow), weight 1024, m = 932. R' = 1000*2^20 - 1024*100*68 >> 10 =
// 1017200, G' = 990*2^20 + 1024*100*58 >> 10 = 1019560: G' overtakes R', so both meet at
// (1000*1024 + 1019560) / 2 = 1021780 -> 997.
TEST_F(HuedialTest, MaximumChannelStaysWhenGainsWouldSwapIt) {
  load();
  // R and G start only 10 apart, and these gains pull R down by 6800 / 1024 and push G up by 5800
  // / 1024, enough for them to cross. Meeting at one value keeps R from falling below G.
  set_gains(kYellow, -100, 100, 0);
  EXPECT_EQ(tune_one({1000, 990, 0}), (rgb{997, 997, 0}));
}

// Each colour of a sector moves only by its own sector's gains.
TEST_F(HuedialTest, EachSectorUsesItsOwnGains) {
  load();
  struct sector_case {
    int word;
    rgb colour;
  };
  // Most colours sit on a sector's upper edge, which belongs to the lower sector: 90 is still
  // yellow and 150 still green. Red is the exception and owns both its edges, 330 and 30, so
  // magenta is tried at 324 instead.
  const sector_case cases[] = {
      {kRed, {1000, 500, 0}},      // hue 30
      {kYellow, {500, 1000, 0}},   // hue 90
      {kGreen, {0, 1000, 500}},    // hue 150
      {kCyan, {0, 500, 1000}},     // hue 210
      {kBlue, {500, 0, 1000}},     // hue 270
      {kMagenta, {1000, 0, 600}},  // hue 324
      {kRed, {1000, 0, 500}},      // hue 330
  };
  for (const sector_case& c : cases) {
    for (const int other : {kRed, kGreen, kBlue, kCyan, kMagenta, kYellow}) {
      // Clears the previous sector's gains, so exactly one sector is active in each pass.
      param_.fill(0);
      set_gains(other, 0, 0, 300);
      // A blue gain alone is enough for each of these colours, because none of them has its B
      // channel at m. Even (500, 0, 1000) is 100 away from its m of 900.
      const rgb result = tune_one(c.colour);
      if (other == c.word)
        EXPECT_NE(result, c.colour) << "sector word " << other << " hue " << hue(c.colour);
      else
        EXPECT_EQ(result, c.colour) << "sector word " << other << " hue " << hue(c.colour);
    }
  }
}

// (1000, 500, 0) at hue 30 is the red sector's edge: weight 102, m = 900. Only B moves:
// 0 + 102*300*900 >> 10 = 26894 -> 26.
TEST_F(HuedialTest, EdgeOfASectorIsWeightedDown) {
  load();
  // At the full weight of 1024 the same gain would give 270000 >> 10 = 263 instead of 26, so a
  // missing weight can't go unnoticed.
  set_gains(kRed, 0, 0, 300);
  EXPECT_EQ(tune_one({1000, 500, 0}), (rgb{1000, 500, 26}));
}

TEST_F(HuedialTest, GreyAndZeroGainsAreUnchanged) {
  load();
  set_gains(kRed, 500, -500, 300);
  EXPECT_EQ(tune_one({512, 512, 512}), (rgb{512, 512, 512}));  // m equals the value

  param_.fill(0);
  // Seventeen steps of 64 span the ten-bit range on each axis; the last, 16 * 64 = 1024, is capped
  // at 1023. That makes 4913 colours from all the sectors, and with zero gains each must come back
  // exactly.
  const int n = 17;
  std::vector<int32_t> in(static_cast<size_t>(n * n * n * 3));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const size_t idx = static_cast<size_t>(i * n * n + j * n + k) * 3;
        in[idx] = std::min(i * 64, 1023);
        in[idx + 1] = std::min(j * 64, 1023);
        in[idx + 2] = std::min(k * 64, 1023);
      }
  std::vector<int32_t> out(in.size(), -1);
  cvx_host::ct_table().ct_cb(param_.data(), in.data(), out.data(), n);
  EXPECT_EQ(out, in);
}

TEST_F(HuedialTest, GridKeepsItsIndexOrder) {
  load();
  set_gains(kRed, 20, 100, -50);
  // Index i*N^2 + j*N + k: the red colour sits at the last place of a 2x2x2 grid.
  std::vector<int32_t> in(8 * 3, 0);
  // The last place is 1*4 + 1*2 + 1 = 7, so its channels are words 21 to 23. The other seven
  // colours are black and stay black, so a result written to the wrong place shows up.
  in[7 * 3] = 1000;
  in[7 * 3 + 1] = 200;
  in[7 * 3 + 2] = 200;
  std::vector<int32_t> out(in.size(), -1);
  cvx_host::ct_table().ct_cb(param_.data(), in.data(), out.data(), 2);
  EXPECT_EQ(out[21], 1002);
  EXPECT_EQ(out[22], 267);
  EXPECT_EQ(out[23], 166);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0) << i;
}

TEST_F(HuedialTest, InputsAreLimitedToTenBits) {
  load();
  EXPECT_EQ(tune_one({-5, 2000, 0}), (rgb{0, 1023, 0}));
  set_gains(kGreen, 0, 1000, 0);
  // The input is first limited to 1023, which gives m = 886 and a step of 137 * 1000 / 1024 = 133.
  // The sum would be 1156, so this checks the limit on the output as well.
  const rgb g = tune_one({0, 5000, 0});
  EXPECT_EQ(g[1], 1023);
}

TEST_F(HuedialTest, BadArgumentsTouchNothing) {
  load();
  // The buffers hold a 2x2x2 grid and the output is prefilled with -7, so any write by a refused
  // call is visible. The size of 100000 must be refused before the data is touched, since the
  // buffers are far too short for it.
  std::vector<int32_t> out(3 * 8, -7);
  std::vector<int32_t> in(3 * 8, 100);
  ct_tune_fn tune = cvx_host::ct_table().ct_cb;
  tune(param_.data(), in.data(), out.data(), 0);
  tune(param_.data(), in.data(), out.data(), -2);
  tune(param_.data(), nullptr, out.data(), 2);
  tune(nullptr, in.data(), out.data(), 2);
  tune(param_.data(), in.data(), out.data(), 100000);  // larger than any lattice
  for (int32_t v : out) EXPECT_EQ(v, -7);
  tune(param_.data(), in.data(), nullptr, 2);  // no crash
}

TEST_F(HuedialTest, TuneDoesNotAllocate) {
  load();
  set_gains(kRed, 20, 100, -50);
  std::vector<int32_t> in(17 * 17 * 17 * 3, 300), out(in.size());
  // Taken after both vectors exist, so the count covers the callback alone.
  const std::size_t before = kernel_host::alloc_count();
  cvx_host::ct_table().ct_cb(param_.data(), in.data(), out.data(), 17);
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
