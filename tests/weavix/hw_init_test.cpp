// Hardware initialisation: the 437 default writes once and after a reset request, parameter
// initialisation of both instances or of the calling one, the default-list re-writes and the
// register dump requested from debug text.
#include "reg_lists.h"
#include "weavix_fixture.h"

namespace weavix_test {
namespace {

// Drives initialisation and the site reads against simulated registers, then compares the logged
// writes with the tables held in the module. The tables are joined into one vector: entries 0 to
// 59 are the init list, 60 to 202 the DAE list and 203 to 436 the DPE list, and tests pick a list
// by these positions. The module remembers between calls that it has been initialised, and the
// write log accumulates, so tests clear the log before checking what a further call wrote.
class HwInit : public Weavix {
 protected:
  // The three lists as the module holds them, in writing order.
  std::vector<di_reg_pair> all_pairs() {
    // The symbols carry no length, so the sizes 60, 143 and 234 are fixed here. A table that grows
    // needs them changed together with the positions used in the tests.
    std::vector<di_reg_pair> v;
    const di_reg_pair* init = sym<const di_reg_pair>("kiln_update_init_list");
    const di_reg_pair* dae = sym<const di_reg_pair>("kiln_update_dae_list");
    const di_reg_pair* dpe = sym<const di_reg_pair>("kiln_update_dpe_list");
    v.insert(v.end(), init, init + 60);
    v.insert(v.end(), dae, dae + 143);
    v.insert(v.end(), dpe, dpe + 234);
    return v;
  }
  static void expect_pairs(const std::vector<cvx_host::di_reg_write>& w, size_t from,
                           const std::vector<di_reg_pair>& pairs, size_t pfrom, size_t n) {
    // This guards the indexing of w alone; pfrom + n must stay within pairs. Writes after the n
    // compared ones go unnoticed, so callers check the log size themselves.
    ASSERT_GE(w.size(), from + n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_FALSE(w[from + i].bits);
      EXPECT_EQ(w[from + i].reg, pairs[pfrom + i].reg) << i;
      EXPECT_EQ(w[from + i].value, pairs[pfrom + i].value) << i;
    }
  }
};

TEST_F(HwInit, FirstCallWritesAllDefaultListsInOrder) {
  cvx_host::di_frame f(0, 0);
  set_sizes(f);
  ASSERT_EQ(hw_init(f), 0);
  const auto w = writes();
  ASSERT_EQ(w.size(), 60u + 143u + 234u);
  const auto pairs = all_pairs();
  expect_pairs(w, 0, pairs, 0, pairs.size());
  // The first list goes to register 0 throughout, so its order shows only in the values compared
  // above.
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(w[i].reg, 0u);
  for (size_t i = 60; i < 203; ++i) {
    EXPECT_GE(w[i].reg, 0xa201u);
    EXPECT_LE(w[i].reg, 0xb124u);
  }
  for (size_t i = 203; i < 437; ++i) {
    EXPECT_GE(w[i].reg, 0xc0e8u);
    EXPECT_LE(w[i].reg, 0xea89u);
  }
  // The last two numbers are the analysis size: 0x3c0 is 960 and 0x21c is 540.
  EXPECT_TRUE(kernel_host::log_contains("DIPQ: info: di_dae_hw_init_in,0x3,0x8080,0x3c0,0x21c"));
}

TEST_F(HwInit, LaterCallsWriteNothingUntilAResetRequest) {
  cvx_host::di_frame f(0, 0);
  set_sizes(f);
  ASSERT_EQ(hw_init(f), 0);
  cvx_host::di_reg_logs_clear();
  ASSERT_EQ(hw_init(f), 0);
  EXPECT_TRUE(writes().empty());
  f.dae.hw_reset_req = 1;
  ASSERT_EQ(hw_init(f), 0);
  EXPECT_EQ(writes().size(), 437u);
  // The module clears the request itself, so the next call with the same frame writes nothing.
  EXPECT_EQ(f.dae.hw_reset_req, 0u);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: di_dae_hw_initial reset"));
  cvx_host::di_reg_logs_clear();
  ASSERT_EQ(hw_init(f), 0);
  EXPECT_TRUE(writes().empty());
}

TEST_F(HwInit, FullInitialisationSetsBothInstances) {
  cvx_host::di_frame f(1, 0);  // called for instance 1
  set_sizes(f);
  ASSERT_EQ(hw_init(f), 0);
  // Instance 0 has had no frame of its own, yet it must take the sizes given for instance 1.
  for (unsigned inst = 0; inst < 2; ++inst) {
    EXPECT_EQ(di_param_of(inst).film.film_scene_change, 2 * 960 * 540 / 3) << inst;  // 345600
    EXPECT_EQ(di_param_of(inst).di.nr_width, 1920);
    EXPECT_EQ(di_param_of(inst).di.fw_di_mcdi_gmv_th, 170);
    EXPECT_EQ(nr_param_of(inst).me_width, 960);
    EXPECT_EQ(nr_param_of(inst).saved_d237, 0x0b30b33fu);
    // every slot refreshed: motion mode 4, blend mode 2, TNR enabled
    for (unsigned s = 0; s < 8; ++s) {
      EXPECT_EQ(di_slot(inst, s).mot_mode, 4);
      EXPECT_EQ(di_slot(inst, s).film.blend_mode, 2);
      EXPECT_EQ(nr_slot(inst, s).tnr_glb_en, 160);
      EXPECT_EQ(nr_slot(inst, s).nr_noise_level[7], 4);
    }
  }
}

TEST_F(HwInit, PartialInitialisationTakesNewSizesForTheCallingInstanceOnly) {
  hw_init_default();
  ASSERT_EQ(store(2, "fw_nr_7_flag_mode 3"), 19);  // a tuned value of instance 0
  cvx_host::di_frame f(0, 0);
  set_sizes(f, 720, 240, 720, 240);
  ASSERT_EQ(hw_init(f), 0);
  // The registers were written by the full initialisation, so a call without a reset request just
  // refreshes parameters: the threshold of instance 0 falls from 345600 to 115200.
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(nr_param_of(0).nr_width, 720);
  EXPECT_EQ(nr_param_of(1).nr_width, 1920);
  EXPECT_EQ(di_param_of(0).film.film_scene_change, 2 * 720 * 240 / 3);
  EXPECT_EQ(di_param_of(1).film.film_scene_change, 345600);
  EXPECT_EQ(nr_param_of(0).fw_nr_7_flag_mode, 3);  // tunables kept
  // A reset request brings every default back.
  f.dae.hw_reset_req = 1;
  ASSERT_EQ(hw_init(f), 0);
  EXPECT_EQ(nr_param_of(0).fw_nr_7_flag_mode, 0);
}

TEST_F(HwInit, FullInitialisationNeedsRegisterAccess) {
  cvx_host::di_frame f(0, 0);
  set_sizes(f);
  // This is a copy, so removing the write entry leaves the shared operations intact for the
  // successful call below.
  reg_ops no_write = cvx_host::di_reg_ops();
  no_write.reg_write = nullptr;
  EXPECT_EQ(table_->dae_hw_init(&f.dae, nullptr), -1);
  EXPECT_EQ(table_->dae_hw_init(&f.dae, &no_write), -1);
  EXPECT_EQ(table_->dae_hw_init(nullptr, ops()), -1);
  EXPECT_TRUE(writes().empty());
  // A refused call must not count as the first one, or the next call would take the partial path
  // and write no registers.
  EXPECT_EQ(di_param_of(0).film.film_scene_change, 0);
  ASSERT_EQ(hw_init(f), 0);  // still the first, full one
  EXPECT_EQ(writes().size(), 437u);
}

TEST_F(HwInit, ListWritersCheckTheirPointers) {
  auto dae_write = reinterpret_cast<int (*)(dae_fw_ctx*, reg_ops*)>(
      kernel_host::module_export(mod_, "di_dae_hw_initial_write"));
  auto dpe_write = reinterpret_cast<int (*)(dpe_fw_ctx*, reg_ops*)>(
      kernel_host::module_export(mod_, "di_dpe_hw_initial_write"));
  cvx_host::di_frame f(0, 0);
  EXPECT_EQ(dae_write(nullptr, ops()), -1);
  EXPECT_EQ(dpe_write(&f.dpe, nullptr), -1);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: di_dae_hw_initial err"));
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: di_dpe_hw_initial err"));
  EXPECT_EQ(dae_write(&f.dae, ops()), 0);
  EXPECT_EQ(writes().size(), 143u);
  EXPECT_EQ(dpe_write(&f.dpe, ops()), 0);
  EXPECT_EQ(writes().size(), 143u + 234u);
  // The counter holds the length of the last list written, not a sum: 143 is replaced by 234
  // rather than raised to 377.
  EXPECT_EQ(*sym<uint32_t>("update_reg_count"), 234u);
}

TEST_F(HwInit, RewriteRequestServedOnceBySiteReads) {
  hw_init_default();
  ASSERT_EQ(store(1, "reg_update 2"), 12);
  const auto pairs = all_pairs();
  cvx_host::di_frame f(0, 2);
  set_sizes(f);
  ASSERT_EQ(table_->dae_read(&f.dae, ops()), 0);
  expect_pairs(writes(), 0, pairs, 60, 143);
  EXPECT_EQ(writes().size(), 143u);
  cvx_host::di_reg_logs_clear();
  // Reading the DAE site twice before the DPE site shows that each site serves and clears its own
  // request: this read writes nothing, yet the DPE list is still due.
  ASSERT_EQ(table_->dae_read(&f.dae, ops()), 0);
  EXPECT_TRUE(writes().empty());
  ASSERT_EQ(table_->dpe_read(&f.dpe, ops()), 0);
  expect_pairs(writes(), 0, pairs, 203, 234);
  EXPECT_EQ(writes().size(), 234u);
  cvx_host::di_reg_logs_clear();
  ASSERT_EQ(table_->dpe_read(&f.dpe, ops()), 0);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(*sym<uint32_t>("update_reg_count"), 234u);
}

TEST_F(HwInit, RegisterDumpListsEveryDefaultRegisterOnce) {
  hw_init_default();
  const auto pairs = all_pairs();
  ASSERT_EQ(store(1, "reg_update 1"), 12);
  cvx_host::di_frame f(0, 0);
  set_sizes(f);
  // The change comes after initialisation, which would overwrite it. The dump must show 0xabc, so
  // it has to read the register instead of printing the table.
  cvx_host::di_reg_ops().reg_write(pairs[61].reg, 0xabcu);
  ASSERT_EQ(table_->dae_read(&f.dae, ops()), 0);
  EXPECT_TRUE(kernel_host::log_contains("REG_DUMP: di_reg_read"));
  // There is one line per table entry, so the 60 entries for register 0 are counted too.
  EXPECT_EQ(log_count_prefix("REG_DUMP: {"), 437u);
  EXPECT_TRUE(kernel_host::log_contains("REG_DUMP: {0x   0,0x00000000}"));
  char line[64];
  // The first DAE register still holds its default; the second was changed since.
  std::snprintf(line, sizeof line, "REG_DUMP: {0x%4x,0x%08x}", static_cast<unsigned>(pairs[60].reg),
                static_cast<unsigned>(pairs[60].value));
  EXPECT_TRUE(kernel_host::log_contains(line));
  std::snprintf(line, sizeof line, "REG_DUMP: {0x%4x,0x00000abc}", static_cast<unsigned>(pairs[61].reg));
  EXPECT_TRUE(kernel_host::log_contains(line));
  kernel_host::log_clear();
  ASSERT_EQ(table_->dae_read(&f.dae, ops()), 0);
  EXPECT_EQ(log_count_prefix("REG_DUMP: "), 0u);
}

}  // namespace
}  // namespace weavix_test
