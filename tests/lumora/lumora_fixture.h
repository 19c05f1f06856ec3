// Loads lumora into the host stand-in and reaches its state by symbol.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <cvx_media/ldim.h>
#include <cvx_media_host/ldim_host.h>
#include <kernel_host/kernel_host.h>

#include "pq_para.h"

class LumoraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_host::jiffies_set(0);
    kernel_host::log_clear();
    kernel_host::alloc_fail_after(-1);
    cvx_host::ldim_regs_reset();
    host(0, 2, 3);
  }

  void TearDown() override {
    cvx_host::ldim_vsync_clock(0);
    unload();
    kernel_host::alloc_fail_after(-1);
  }

  // A fresh host of chip type and grid; print enabled.
  void host(uint8_t chip, uint8_t rows, uint8_t cols) {
    cvx_host::ldim_host_reset(chip, rows, cols);
    rec().fw_ctrl = LDC_CTRL_PRINT_EN;
  }

  // 0 when the module loaded; its init result otherwise.
  int load() {
    int rv = 0;
    std::string error;
    mod_ = kernel_host::module_load(TVPQ_MODULE_DIR "/lumora.so", &rv, &error);
    if (mod_ == nullptr && rv == 0) ADD_FAILURE() << error;
    return rv;
  }

  void unload() {
    if (mod_ != nullptr) kernel_host::module_unload(mod_);
    mod_ = nullptr;
  }

  // Load, host ready, first poll binds.
  void bind() {
    ASSERT_EQ(load(), 0);
    rec().ready = 1;
    kernel_host::jiffies_advance(1);
    ASSERT_EQ(rec().installed, 1);
  }

  // Bind and run the four start-up vsyncs.
  void start() {
    bind();
    cvx_host::ldim_vsync(4);
  }

  template <typename T>
  T* sym(const char* name) {
    void* p = kernel_host::module_symbol(mod_, name);
    EXPECT_NE(p, nullptr) << name;
    return static_cast<T*>(p);
  }
  template <typename T>
  T& var(const char* name) {
    return *sym<T>(name);
  }

  int32_t* pq() { return sym<int32_t>("fw_all_pq"); }
  int32_t* extra() { return sym<int32_t>("extra_para"); }
  ldc_fw_sta& sta() { return var<ldc_fw_sta>("fw_sta"); }
  uint32_t* fw_data(int i) { return sym<uint32_t*>("fw_data")[i]; }

  static ldc_fw_record& rec() { return cvx_host::ldim_record(); }

  static bool logged(const std::string& line) { return kernel_host::log_contains(line); }
  static int log_count_prefix(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : kernel_host::log_lines())
      if (l.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  kernel_host::module* mod_ = nullptr;
};
