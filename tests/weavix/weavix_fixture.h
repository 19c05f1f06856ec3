// Loads weavix into the host stand-in for one test and drives it through its callback table.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <cvx_media_host/di_host.h>
#include <kernel_host/kernel_host.h>

#include "weavix.h"

namespace weavix_test {

// Loads the module anew for each test and unloads it afterwards. Tests reach it in two ways: calls
// go through table_, and its internal records are looked up by symbol name.
class Weavix : public ::testing::Test {
 protected:
  void SetUp() override {
    cvx_host::di_host_reset();
    kernel_host::log_clear();
    kernel_host::alloc_fail_after(-1);
    // An arbitrary non-zero start value, so the 0 checked below must come from the load itself.
    int result = 12345;
    std::string error;
    mod_ = kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/weavix.so", &result, &error);
    ASSERT_NE(mod_, nullptr) << error;
    ASSERT_EQ(result, 0);
    table_ = cvx_host::di_table();
    ASSERT_NE(table_, nullptr);
  }
  // Runs even when SetUp stopped at a failed assertion, hence the null check on mod_.
  void TearDown() override {
    if (mod_ != nullptr) kernel_host::module_unload(mod_);
    kernel_host::alloc_fail_after(-1);
  }

  // The cast is unchecked, so T must be the type the module itself gives the named object. For an
  // array, T is the element type.
  template <typename T>
  T* sym(const char* name) {
    void* p = kernel_host::module_symbol(mod_, name);
    EXPECT_NE(p, nullptr) << name;
    return static_cast<T*>(p);
  }
  // The symbol is a two-dimensional array, so T is a whole row of DI_BUF_SLOTS records: the first
  // index steps over instances, the second over slots. The reference is to live module data, and
  // neither index is range-checked.
  di_frame_state& di_slot(unsigned inst, unsigned slot) {
    return sym<di_frame_state[DI_BUF_SLOTS]>("di_alg_data")[inst][slot];
  }
  nr_frame_state& nr_slot(unsigned inst, unsigned slot) {
    return sym<nr_frame_state[DI_BUF_SLOTS]>("nr_alg_data")[inst][slot];
  }
  dct_frame_state& dct_slot(unsigned inst, unsigned slot) {
    return sym<dct_frame_state[DI_BUF_SLOTS]>("dct_alg_data")[inst][slot];
  }
  di_core_param& di_param_of(unsigned inst) { return sym<di_core_param>("di_alg_fw")[inst]; }
  nr_core_param& nr_param_of(unsigned inst) { return sym<nr_core_param>("nr_alg_fw")[inst]; }
  deblock_core_param& deblock_param_of(unsigned inst) { return sym<deblock_core_param>("deblock_alg_fw")[inst]; }
  int& debug_level_var() { return *sym<int>("debug_level"); }

  reg_ops* ops() { return &cvx_host::di_reg_ops(); }

  // A 1080i frame: NR 1920 x 540 fields, ME at half size.
  static void set_sizes(cvx_host::di_frame& f, uint16_t nr_w = 1920, uint16_t nr_h = 540, uint16_t me_w = 960,
                        uint16_t me_h = 540) {
    f.dae.nr_xsize = nr_w;
    f.dae.nr_ysize = nr_h;
    f.dae.me_xsize = me_w;
    f.dae.me_ysize = me_h;
    f.dae.format_flags = 0x8080;
    f.dpe.format_flags = 0x8080;
    f.dae.v_sig_fmt = 3;
  }

  int hw_init(cvx_host::di_frame& f) { return table_->dae_hw_init(&f.dae, ops()); }
  void hw_init_default() {
    cvx_host::di_frame f(0, 0);
    set_sizes(f);
    ASSERT_EQ(hw_init(f), 0);
    // Only the logs are emptied, so that a test sees just its own writes and messages. Register
    // values from the initialisation stay in place; a test that needs them gone calls
    // di_regs_reset.
    cvx_host::di_reg_logs_clear();
    kernel_host::log_clear();
  }
  // Read, calc and write of one site.
  void run_dae(cvx_host::di_frame& f) {
    EXPECT_EQ(table_->dae_read(&f.dae, ops()), 0);
    EXPECT_EQ(table_->dae_calc(&f.dae, ops()), 0);
    EXPECT_EQ(table_->dae_write(&f.dae, ops()), 0);
  }
  void run_dpe(cvx_host::di_frame& f) {
    EXPECT_EQ(table_->dpe_read(&f.dpe, ops()), 0);
    EXPECT_EQ(table_->dpe_calc(&f.dpe), 0);
    EXPECT_EQ(table_->dpe_write(&f.dpe, ops()), 0);
  }

  // The callback is not told the buffer size, so the text and its terminator must fit in 4096
  // bytes. The returned length must match the text, and a negative one yields an empty string.
  std::string show(int type) {
    std::vector<char> buf(4096, '\0');
    const int n = table_->param_show(type, buf.data());
    EXPECT_GE(n, 0);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf.data()));
    return std::string(buf.data(), static_cast<size_t>(n > 0 ? n : 0));
  }
  int store(int type, const std::string& text) {
    return table_->param_store(type, text.c_str(), static_cast<int>(text.size()));
  }
  // The value of one "name=value" line of a block's show text; "" when absent.
  std::string shown(int type, const std::string& name) {
    const std::string text = show(type);
    // The leading newline keeps a name from matching the tail of a longer one. In "\nab=12\nc=3"
    // the key for ab is four characters long, so the value starts at index 4 and ends before the
    // next newline.
    const std::string key = "\n" + name + "=";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    // On a last line without a newline, find returns npos and substr stops at the end of the text.
    return text.substr(start, text.find('\n', start) - start);
  }

  const std::vector<cvx_host::di_reg_write>& writes() const { return cvx_host::di_reg_write_log(); }
  static size_t log_count_prefix(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& l : kernel_host::log_lines())
      if (l.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  kernel_host::module* mod_ = nullptr;
  const di_func_table* table_ = nullptr;
};

}  // namespace weavix_test
