// Test fixture: a fresh host (record, registers, debug variables, log) and the velmoc module
// loaded into it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <cvx_media_host/frc_host.h>
#include <kernel_host/kernel_host.h>

#include "frc_alg_data.h"
#include "queue.h"

namespace velmoc_test {

inline const std::string module_path = std::string(TVPQ_MODULE_DIR) + "/velmoc.so";
inline constexpr char version_text[] = "frcalg_ver:kiln_frc_alg_20260616_5613_mirel";
inline constexpr std::size_t table_rows = 1195;

// The host without the module.
class VelmocHost : public ::testing::Test {
 protected:
  void SetUp() override {
    cvx_host::frc_host_reset();
    kernel_host::log_clear();
  }
  void TearDown() override {
    cvx_host::frc_record_set_missing(false);
    if (module_ != nullptr) kernel_host::module_unload(module_);
    module_ = nullptr;
  }

  // Loads the module; the load result lands in *result.
  kernel_host::module* load(int* result = nullptr) {
    int rv = 12345;
    std::string error;
    module_ = kernel_host::module_load(module_path, &rv, &error);
    if (result != nullptr) *result = rv;
    return module_;
  }
  void unload() {
    kernel_host::module_unload(module_);
    module_ = nullptr;
  }

  frc_host_data& rec() { return cvx_host::frc_record(); }
  const std::vector<std::string>& log() { return kernel_host::log_lines(); }

  struct frc_alg_data* ctx() {
    using fn = struct frc_alg_data* (*)(void);
    auto get = reinterpret_cast<fn>(kernel_host::module_symbol(module_, "frc_get_alg_data"));
    EXPECT_NE(get, nullptr);
    return get != nullptr ? get() : nullptr;
  }
  template <typename T>
  T symbol(const char* name) {
    return reinterpret_cast<T>(kernel_host::module_symbol(module_, name));
  }

  // Last value written to reg in the log from position from on; false when none.
  static bool last_write(uint32_t reg, uint32_t* value, std::size_t from = 0) {
    const auto& w = cvx_host::reg_write_log();
    bool found = false;
    for (std::size_t i = from; i < w.size(); ++i)
      if (w[i].reg == reg) {
        *value = w[i].result;
        found = true;
      }
    return found;
  }
  static std::size_t writes_to(uint32_t reg, std::size_t from = 0) {
    const auto& w = cvx_host::reg_write_log();
    std::size_t n = 0;
    for (std::size_t i = from; i < w.size(); ++i) n += w[i].reg == reg;
    return n;
  }

  kernel_host::module* module_ = nullptr;
};

// The host with the module loaded.
class VelmocTest : public VelmocHost {
 protected:
  void SetUp() override {
    VelmocHost::SetUp();
    int rv = 0;
    ASSERT_NE(load(&rv), nullptr);
    ASSERT_EQ(rv, 0);
  }

  // A new input format reported by the host, with a clean write log and kernel log.
  void configure(uint16_t w, uint16_t h, int8_t mode) {
    rec().in_hsize = w;
    rec().in_vsize = h;
    rec().align_mode = mode;
    cvx_host::reg_write_log_clear();
    kernel_host::log_clear();
    ASSERT_NE(rec().input_cfg_cb, nullptr);
    rec().input_cfg_cb(&rec());
  }

  // The four stage callbacks as the host calls them.
  int inp() { return rec().inp_frame_cb(&rec()); }
  void dae() { rec().dae_frame_cb(&rec()); }
  void mc() { rec().mc_frame_cb(&rec()); }
  void vsync() { rec().mc_vsync_cb(&rec()); }
  // One frame through the pipeline; the input stage's new-frame flag.
  int frame() {
    const int flag = inp();
    dae();
    mc();
    vsync();
    return flag;
  }

  frc_stage_frame& sync() { return ctx()->film_state.stage_sync.frm; }
  frc_stage_hold& hold() { return ctx()->film_state.stage_sync.hold; }
  frc_trans* trans() { return symbol<frc_trans* (*)(void)>("frc_get_trans")(); }
  static uint32_t reg(uint32_t r) { return cvx_host::reg_value(r); }
  static void poke(uint32_t r, uint32_t v) { cvx_host::reg_poke(r, v); }
};

// Parametrised cases name themselves through a name field.
struct case_name {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return info.param.name;
  }
};

}  // namespace velmoc_test
