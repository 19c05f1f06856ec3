// Loads the tone-mapping module into the kernel and host stand-ins for each test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <cvx_media/tmo.h>
#include <cvx_media_host/tmo_host.h>
#include <kernel_host/kernel_host.h>

#include "../../algorithm/common/hdr10_tmo/heliox_imp.h"

namespace heliox_test {

inline const std::string module_path = std::string(TVPQ_MODULE_DIR) + "/heliox.so";

// The ST 2084 curves in double precision.
inline double pq_oetf(double y) {  // linear (1 = 10000 cd/m²) to code (0..1)
  // At y = 1 the constants cancel: c1 + c2 and 1 + c3 are both 19.6875, so the code is exactly 1.
  // At y = 0 the result is c1^m2, about 7.3e-7, not zero.
  const double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
  const double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
  const double p = std::pow(y, m1);
  return std::pow((c1 + c2 * p) / (1.0 + c3 * p), m2);
}
inline double pq_eotf(double e) {  // code (0..1) to linear
  const double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
  const double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
  const double p = std::pow(e, 1.0 / m2);
  // Codes below c1^m2 would give a negative base, and pow would return NaN; the max turns them
  // into 0.
  return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
}

// The standard blend, as the tests' own reference.
inline int64_t ref_blend(int64_t v, int64_t a, int64_t b, int64_t th0, int64_t th1) {
  if (v < th0) return a;
  if (v > th1) return b;
  if (th0 == th1) return (a + b) / 2;
  // The weight is truncated to 1/256 steps before use: v = 125 between 100 and 200 gives 25 * 256
  // / 100 = 64, a quarter of the way to b.
  const int64_t w = (v - th0) * 256 / (th1 - th0);
  return a + w * (b - a) / 256;
}

class HelioxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cvx_host::tmo_host_reset();
    kernel_host::log_clear();
    kernel_host::alloc_fail_after(-1);
    live_before_ = kernel_host::alloc_live();
    // A test that must prepare the host first clears load_in_setup_ before SetUp runs and calls
    // load() itself.
    if (load_in_setup_) load();
  }
  void TearDown() override {
    if (mod_ != nullptr) kernel_host::module_unload(mod_);
    mod_ = nullptr;
    kernel_host::alloc_fail_after(-1);
  }

  int load() {
    int result = 12345;
    std::string error;
    mod_ = kernel_host::module_load(module_path, &result, &error);
    // A null module with the marker 12345 untouched is recorded as a failure; with any other
    // result it is only returned, so a test can check the code of a refused load.
    if (mod_ == nullptr && result == 12345) ADD_FAILURE() << error;
    return result;
  }
  void unload() {
    kernel_host::module_unload(mod_);
    // Clearing the pointer keeps TearDown from unloading the same module twice.
    mod_ = nullptr;
  }

  template <typename T>
  T* sym(const char* name) {
    void* p = kernel_host::module_symbol(mod_, name);
    // This check does not stop the test, so a missing symbol still returns null to the caller.
    EXPECT_NE(p, nullptr) << name;
    return static_cast<T*>(p);
  }
  template <typename F>
  F fn(const char* name) {
    return reinterpret_cast<F>(kernel_host::module_symbol(mod_, name));
  }
  // The symbol is itself a pointer variable, hence two dereferences.
  tmo_frame_stats& stats() { return **sym<tmo_frame_stats*>("tmo_obj"); }
  uint32_t* hw_regs() { return sym<uint32_t>("_hw_regs"); }
  int32_t* fw_regs() { return sym<int32_t>("tmo_fw_regs"); }

  void frame(uint32_t type = TMO_PROC_HDR10, const cvx_host::tmo_frame_inputs& in = {}) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(cvx_host::tmo_run_frame(type, in));
  }
  int store(const char* name, const char* value) {
    int r = 12345;
    EXPECT_TRUE(cvx_host::tmo_dbg_store(name, value, &r));
    return r;
  }
  std::string show() {
    std::string text;
    int r = -1;
    EXPECT_TRUE(cvx_host::tmo_dbg_show(&text, &r));
    return text;
  }
  std::string param(const char* name) {
    std::string v;
    EXPECT_EQ(kernel_host::module_param_get(mod_, name, &v), 0) << name;
    return v;
  }
  void set_param(const char* name, const std::string& v) {
    EXPECT_EQ(kernel_host::module_param_set(mod_, name, v), 0) << name;
  }

  // All pixels of a 3840x2160 picture in one bin.
  static void one_bin(uint32_t bin, uint32_t pixels = 3840u * 2160u) {
    cvx_host::tmo_hdr_hist().fill(0);
    cvx_host::tmo_hdr_hist()[bin] = pixels;
  }

  bool load_in_setup_ = true;
  kernel_host::module* mod_ = nullptr;
  // Taken before the load, so allocations made by the module show up as a difference from it.
  std::size_t live_before_ = 0;
};

}  // namespace heliox_test
