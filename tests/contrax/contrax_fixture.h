// Loads contrax into the kernel and host stand-ins and drives its luma-curve frames.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <cvx_media/pq.h>
#include <cvx_media_host/pq_host.h>
#include <kernel_host/kernel_host.h>

// Each test starts from reset host records, an empty log and an allocator that does not fail, and
// ends with the module unloaded. SetUp leaves the module out, so a test can first change the
// records and then call load, which demands a module and a result of 0. The symbol and parameter
// helpers work on mod_, so they belong between load and unload. A frame goes in through the
// pointers that loading puts in the host record, and the module's callback is then called
// directly.
class ContraxTest : public ::testing::Test {
 protected:
  static std::string module_path() { return std::string(TVPQ_MODULE_DIR) + "/contrax.so"; }

  void SetUp() override {
    cvx_host::pq_host_reset();
    kernel_host::log_clear();
    // This only switches forced failures off; the request count runs on, so allocation tests
    // compare with a count they took earlier.
    kernel_host::alloc_fail_after(-1);
  }
  void TearDown() override { unload(); }

  void load() {
    // Starts nonzero so that a load that never writes the result cannot pass the check for 0.
    int result = 1;
    std::string error;
    mod_ = kernel_host::module_load(module_path(), &result, &error);
    ASSERT_NE(mod_, nullptr) << error;
    ASSERT_EQ(result, 0);
  }
  void unload() {
    // The null check lets a test unload by itself before TearDown unloads again.
    if (mod_ != nullptr) kernel_host::module_unload(mod_);
    mod_ = nullptr;
  }

  template <typename T>
  T* sym(const char* name) {
    void* p = kernel_host::module_symbol(mod_, name);
    EXPECT_NE(p, nullptr) << name;
    return static_cast<T*>(p);
  }
  std::string param(const std::string& name) {
    std::string v;
    EXPECT_EQ(kernel_host::module_param_get(mod_, name, &v), 0) << name;
    return v;
  }
  int set_param(const std::string& name, const std::string& value) {
    return kernel_host::module_param_set(mod_, name, value);
  }

  // ---- luma curve through the host record, as the host drives it ----
  tonix_drv_param& rec() { return cvx_host::tonix_record(); }
  int32_t* P() { return rec().param_for_tonix; }
  int32_t* ble() { return rec().ble_whe_par; }
  tonix_alg_input_param& in() { return *rec().tonix_input; }
  tonix_alg_output_param& out() { return *rec().tonix_output; }
  // The debug members are pointers themselves: the member pointer picks one from the record, and
  // the outer star reads the value behind it.
  int32_t ro(int32_t* tonix_dbg_ro_param::*member) { return *(rec().tonix_dbg_ro->*member); }
  int scn_chg() { return *sym<uint8_t>("tonix_scn_chg"); }
  int bld_lvl() { return *sym<int32_t>("tonix_bld_lvl"); }

  // Histogram in words 0..63 (word 64 zero), luma sum as given, then one frame.
  void frame(const std::vector<int32_t>& hist, uint32_t luma_sum) {
    ASSERT_EQ(hist.size(), 64u);
    for (int i = 0; i < 64; ++i) in().pre_0_gamma[i] = hist[static_cast<size_t>(i)];
    in().pre_0_gamma[64] = 0;
    in().ve_tonix_luma_sum = luma_sum;
    uint64_t total = 0;
    for (int32_t v : hist) total += static_cast<uint32_t>(v);
    rec().tonix_main_cb(static_cast<uint32_t>(total));
  }

  // Both ends are inclusive: bins(0, 63, 16384) fills 64 bins, 2^20 pixels in all.
  static std::vector<int32_t> bins(int first, int last, int32_t each) {
    std::vector<int32_t> h(64, 0);
    for (int i = first; i <= last; ++i) h[static_cast<size_t>(i)] = each;
    return h;
  }

  kernel_host::module* mod_ = nullptr;
};
