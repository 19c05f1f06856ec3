// The module binds to whatever host loads it: this program is its own host, with its own
// record, register functions and debug variables, and no host media driver library at all.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <cvx_media/frc.h>
#include <kernel_host/kernel_host.h>

namespace {

// Plays the host for the module: it exports the record getter, register access, arithmetic
// helpers, queue functions and debug variables that velmoc.so binds to when it is loaded. Register
// writes land in a map and calls are counted, so the tests can see that the module reached these
// definitions. One test loads the module, checks the start-up results, reconfigures through a
// callback and unloads; the other loads it with the debug selector raised. This state is global
// and outlives a test, so each test resets what it relies on before loading.
frc_host_data own_record;
std::map<uint32_t, uint32_t> own_regs;
std::size_t by_cpu_writes = 0;
std::size_t other_writes = 0;
std::size_t record_requests = 0;

}  // namespace

extern "C" {

// C linkage keeps the name unmangled and default visibility lets it be exported, which the module
// needs to find it by name.
__attribute__((visibility("default"))) struct frc_host_data* kiln_get_fw_data(void) {
  ++record_requests;
  return &own_record;
}
// Reading a register that was never written yields 0, because the map inserts a zero entry on
// first access.
__attribute__((visibility("default"))) uint32_t KILN_READ_FRC_REG(uint32_t reg) { return own_regs[reg]; }
__attribute__((visibility("default"))) void KILN_WRITE_FRC_REG(uint32_t reg, uint32_t value) {
  ++other_writes;
  own_regs[reg] = value;
}
__attribute__((visibility("default"))) void KILN_WRITE_FRC_REG_BY_CPU(uint32_t reg, uint32_t value) {
  ++by_cpu_writes;
  own_regs[reg] = value;
}
__attribute__((visibility("default"))) void KILN_WRITE_FRC_BITS(uint32_t reg, uint32_t value, uint32_t lsb,
                                                                 uint32_t width) {
  ++other_writes;
  // A width of 32 or more takes the full mask, since shifting a 32-bit value by 32 is undefined.
  // With lsb 4 and width 8 the mask is 0xFF << 4 = 0xFF0, and the bits outside it keep their old
  // value.
  const uint32_t mask = (width >= 32 ? 0xffffffffu : (1u << width) - 1u) << (lsb & 31u);
  own_regs[reg] = (own_regs[reg] & ~mask) | ((value << (lsb & 31u)) & mask);
}
__attribute__((visibility("default"))) void frc_config_reg_value(uint32_t value, uint32_t mask, uint32_t* image) {
  *image = (*image & ~mask) | (value & mask);
}
__attribute__((visibility("default"))) int floor_rs(int value, int shift) { return value >> shift; }
// Adding 2^shift - 1 before the shift rounds up: 5 with shift 2 gives (5 + 3) >> 2 = 2, where
// floor_rs gives 1.
__attribute__((visibility("default"))) int ceil_rx(int value, int shift) {
  return (value + (1 << shift) - 1) >> shift;
}
// Sign-extends the low bits of field by flipping the sign bit and subtracting its weight. With 4
// bits, 15 becomes 7 - 8 = -1 and 7 becomes 15 - 8 = 7.
__attribute__((visibility("default"))) int negative_convert(int field, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  const uint32_t v = static_cast<uint32_t>(field) & ((sign << 1) - 1u);
  return static_cast<int>(v ^ sign) - static_cast<int>(sign);
}
__attribute__((visibility("default"))) void vpu_initqueue(struct frc_queue* q) { q->rd_idx = q->wr_idx = 0; }
__attribute__((visibility("default"))) int vpu_enqueue(struct frc_queue* q, int value) {
  // One slot stays free, because equal indices already mean empty. A full queue returns 0 and
  // drops the value.
  const int next = (q->wr_idx + 1) % FRC_QUEUE_LEN;
  if (next == q->rd_idx) return 0;
  q->buf[q->wr_idx] = value;
  q->wr_idx = next;
  return 1;
}
__attribute__((visibility("default"))) int vpu_is_queue_empty(struct frc_queue* q) {
  return q->rd_idx == q->wr_idx;
}
__attribute__((visibility("default"))) int vpu_dequeue(struct frc_queue* q, int* value, int* aux) {
  // On an empty queue both outputs are left untouched; otherwise aux receives the slot that was
  // read, before the index moves on.
  if (q->rd_idx == q->wr_idx) return 0;
  *value = q->buf[q->rd_idx];
  *aux = q->rd_idx;
  q->rd_idx = (q->rd_idx + 1) % FRC_QUEUE_LEN;
  return 1;
}
__attribute__((visibility("default"))) struct db_override_entry di_db_dm[FRC_DB_ENTRY_MAX] = {{FRC_DB_END_REG, 0, 0, {0, 0}, 1}};
__attribute__((visibility("default"))) struct db_override_entry di_db_dct[FRC_DB_ENTRY_MAX] = {{FRC_DB_END_REG, 0, 0, {0, 0}, 1}};
__attribute__((visibility("default"))) unsigned int frc_dbg_en = 0;
__attribute__((visibility("default"))) unsigned int frc_module_log_level = 0;
__attribute__((visibility("default"))) const char* frc_module_name = "own";
}

namespace {

const char version_text[] = "frcalg_ver:kiln_frc_alg_20260616_5613_mirel";

TEST(VelmocOwnHost, BindsToThisProgramsHost) {
  std::memset(&own_record, 0, sizeof own_record);
  own_record.chip_id = 3;
  own_record.in_hsize = 1280;
  own_record.in_vsize = 720;
  own_regs.clear();
  // Counting starts just before the load, so the checks below see only what the module does from
  // here on.
  by_cpu_writes = other_writes = record_requests = 0;
  kernel_host::log_clear();

  int rv = 1;
  std::string error;
  kernel_host::module* m = kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/velmoc.so", &rv, &error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(rv, 0);

  EXPECT_GE(record_requests, 1u);
  EXPECT_STREQ(own_record.version, version_text);
  // A lower bound, not an exact count: the table has 1195 rows, and the configuration may write
  // more registers on top.
  EXPECT_GE(by_cpu_writes, 1195u);
  // The table's quoted rows and the 1280 x 720 configuration landed in this program's registers.
  EXPECT_EQ(own_regs[0x8D00], 0x0F820009u);
  EXPECT_EQ(own_regs[0x4308], 6u);
  // The size registers hold the last index, not the size: 720 lines give 719 and 1280 pixels give
  // 1279.
  EXPECT_EQ(own_regs[0xE302], 719u);
  EXPECT_EQ(own_regs[0xE303], 1279u);
  EXPECT_NE(own_record.input_cfg_cb, nullptr);
  EXPECT_NE(own_record.mc_vsync_cb, nullptr);
  EXPECT_EQ(own_record.base_TC_level, 16);
  ASSERT_FALSE(kernel_host::log_lines().empty());
  EXPECT_EQ(kernel_host::log_lines()[0], std::string("velmoc: velmoc_alg_driver_init : ") + version_text + " [chip:   3] ok");
  EXPECT_TRUE(kernel_host::log_contains("frc: fw_regs_table[1195] init done"));

  // A callback through this program's record reaches the module, which writes through this
  // program's functions again.
  const std::size_t before = by_cpu_writes;
  own_record.in_hsize = 1920;
  own_record.in_vsize = 1080;
  own_record.input_cfg_cb(&own_record);
  EXPECT_GT(by_cpu_writes, before);
  EXPECT_EQ(own_regs[0xE303], 1919u);

  kernel_host::module_unload(m);
  // The record outlives the module, so callbacks left in it would point into unloaded code.
  EXPECT_EQ(own_record.input_cfg_cb, nullptr);
  EXPECT_EQ(own_record.mc_vsync_cb, nullptr);
}

// The module reads this program's debug selector, not a copy of its own: at 3 the start-up
// messages that print only up to 2 stay silent.
TEST(VelmocOwnHost, ReadsThisProgramsDebugSelector) {
  std::memset(&own_record, 0, sizeof own_record);
  own_record.in_hsize = 1280;
  own_record.in_vsize = 720;
  own_regs.clear();
  kernel_host::log_clear();
  // Must be set before the load, because the messages in question are printed while the module
  // starts.
  frc_dbg_en = 3;
  int rv = 1;
  std::string error;
  kernel_host::module* m = kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/velmoc.so", &rv, &error);
  // Restored before the assertion, which would leave the test on a failed load and keep the
  // selector at 3.
  frc_dbg_en = 0;
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(rv, 0);
  // Shows that the configuration did run, so the missing messages below come from the selector and
  // not from a skipped start-up.
  EXPECT_EQ(own_regs[0xE303], 1279u);
  EXPECT_FALSE(kernel_host::log_contains("frc: fw_regs_table[1195] init done"));
  EXPECT_FALSE(kernel_host::log_contains("frc: velmoc_input_cfg: input_hsize = 1279, input_vsize = 719"));
  // The version line does not depend on the selector.
  ASSERT_FALSE(kernel_host::log_lines().empty());
  EXPECT_EQ(kernel_host::log_lines()[0], std::string("velmoc: velmoc_alg_driver_init : ") + version_text + " [chip:   0] ok");
  kernel_host::module_unload(m);
}

}  // namespace
