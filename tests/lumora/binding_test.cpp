// Load checks, the binding poll, chip constants, reserved-memory carve-up, buffers and unload.
#include <iomanip>
#include <sstream>

#include "lumora.h"
#include "lumora_fixture.h"

namespace {

using LumoraBinding = LumoraTest;

// Allocations made by one successful bind. The allocation failure test also uses it as its loop
// bound, so a buffer added to the module needs a new count here, or its failure would go untried.
constexpr std::size_t kBuffers = 19;  // without an extended histogram

// No record isn't an error for this module: the load succeeds, and it then stays idle and silent,
// queuing no poll and logging nothing even at unload.
TEST_F(LumoraBinding, NullRecordLoadsWithNothingQueued) {
  cvx_host::ldim_record_set_missing(true);
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(kernel_host::work_pending_count(), 0u);
  unload();
  EXPECT_TRUE(kernel_host::log_lines().empty());
}

TEST_F(LumoraBinding, WrongVersionOrSizeFailsTheLoad) {
  rec().para_ver = 4;
  EXPECT_EQ(load(), -1);
  EXPECT_TRUE(logged("lumora: error: lumora_init: alg para_ver(5) not match driver(4), exit"));
  kernel_host::log_clear();
  // The version is put right first, because the size check is only reached once the version
  // matches.
  rec().para_ver = 5;
  // A 32-bit host's size on a 64-bit build and the other way round.
  rec().para_size = sizeof(void*) == 4 ? 144 : 92;
  EXPECT_EQ(load(), -1);
  EXPECT_TRUE(logged("lumora: error: lumora_init: para_size not match, exit"));
  // A refused load must leave no poll behind, since its work function would belong to a module
  // that isn't there.
  EXPECT_EQ(kernel_host::work_pending_count(), 0u);
}

TEST_F(LumoraBinding, RecordSizeIsThePlatformsOwn) {
  // Pins the record's layout for both pointer widths. The load compares para_size with the
  // module's own idea of the size, so a field added on one side alone ends in a refused load.
  EXPECT_EQ(sizeof(ldc_fw_record), sizeof(void*) == 4 ? 92u : 144u);
  EXPECT_EQ(load(), 0);
}

TEST_F(LumoraBinding, PollsEveryThreeJiffiesTwelveThousandTimes) {
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(kernel_host::work_pending_count(), 1u);
  // First poll at tick 1, re-polls at 4, 7, ... 1 + 3 * 12000.
  kernel_host::jiffies_advance(1 + 3 * 12000 - 1);
  // At tick 36000 the polls at 1, 4, ... 35998 have run, which is 12000 of them, and one more is
  // queued. Tick 36001 runs that one, and it gives up instead of queuing another.
  EXPECT_EQ(var<uint32_t>("fw_valid_counter"), 12000u);
  EXPECT_EQ(kernel_host::work_pending_count(), 1u);
  kernel_host::jiffies_advance(1);
  EXPECT_EQ(var<uint32_t>("fw_valid_counter"), 12001u);
  EXPECT_EQ(kernel_host::work_pending_count(), 0u);
  // The host becomes ready too late: no poll is left to notice it, so the module stays unbound
  // until it is loaded again.
  rec().ready = 1;
  kernel_host::jiffies_advance(100);
  EXPECT_EQ(rec().installed, 0);
}

TEST_F(LumoraBinding, BindsOnceTheHostIsReady) {
  ASSERT_EQ(load(), 0);
  kernel_host::jiffies_advance(7);  // polls at 1, 4, 7
  EXPECT_EQ(var<uint32_t>("fw_valid_counter"), 3u);
  rec().ready = 1;
  // Taken after the load and before the binding poll, so the difference counts just the buffers of
  // the bind.
  const std::size_t live = kernel_host::alloc_live();
  // Reaches tick 10, the next poll after 7 and the first to see the host ready.
  kernel_host::jiffies_advance(3);
  EXPECT_EQ(rec().installed, 1);
  EXPECT_EQ(var<uint32_t>("ldc_fw_probe"), 1u);
  EXPECT_STREQ(rec().ldim_alg_ver, "V20260716");
  EXPECT_EQ(kernel_host::alloc_live() - live, kBuffers);
  // Binding ends the polling; nothing is queued again.
  EXPECT_EQ(kernel_host::work_pending_count(), 0u);
  EXPECT_EQ(var<int>("seg_row"), 2);
  EXPECT_EQ(var<int>("seg_col"), 3);
  EXPECT_EQ(var<int>("zone_num"), 6);
  EXPECT_EQ(reinterpret_cast<void*>(rec().vsync_cb), kernel_host::module_symbol(mod_, "ldc_fw_vsync_isr"));
  EXPECT_EQ(reinterpret_cast<void*>(rec().cmd_cb), kernel_host::module_symbol(mod_, "ldc_fw_cmd"));
  EXPECT_EQ(reinterpret_cast<void*>(rec().pq_set_cb), kernel_host::module_symbol(mod_, "ldc_fw_pq_set"));
  EXPECT_EQ(reinterpret_cast<void*>(rec().duty_set_cb), kernel_host::module_symbol(mod_, "ldc_fw_rmem_duty_set"));
  EXPECT_NE(rec().para_print_cb, nullptr);
  EXPECT_NE(rec().debug_store_cb, nullptr);
  EXPECT_NE(rec().bl_matrix, nullptr);
  EXPECT_NE(cvx_host::ldim_stats().glb_hist, nullptr);
  EXPECT_NE(cvx_host::ldim_stats().seg_hist, nullptr);
  EXPECT_EQ(var<uint8_t>("ldc_fw_profile_update"), 255);
  EXPECT_TRUE(logged("lumora: seg_col:3, seg_row:2, zone_num:6"));
  EXPECT_TRUE(logged("lumora: chip_type: 0, reg_base: 0x1400"));
  EXPECT_TRUE(logged("lumora: set_default_remap_off"));
  EXPECT_TRUE(logged("lumora: load ok, version: V20260716"));
  // The remap is switched off through the pixel-register write.
  ASSERT_EQ(cvx_host::ldim_reg_write_log().size(), 1u);
  // Register 0x147a is the chip's base 0x1400 plus 0x7a. Bit 14, one bit wide, is cleared, and
  // this is the one register write of the whole bind.
  EXPECT_EQ(cvx_host::ldim_format_write(cvx_host::ldim_reg_write_log()[0]), "PIX_BITS 0x147a[14+1] = 0x0 -> 0x00000000");
}

// What the host reports as chip, the type the module settles on, and the constants and memory
// layout that follow from it.
struct chip_case {
  uint8_t chip;
  uint8_t type_used;
  uint32_t reg_base;
  uint16_t max_hist;
  uint32_t off[6];  // region offsets, 0xffffffff: none
  uint32_t size[6];
};

// The regions lie back to back, each starting where the one before it ends: for type 2, 0x301000 +
// 0x18000 = 0x319000. Type 4 has no second region, so its third follows the first directly. The
// unknown type 7 falls back to the constants and layout of type 0.
const chip_case chip_cases[] = {
    {0, 0, 0x1400, 4032, {0, 0xc0000, 0xc0100, 0xc4900, ~0u, ~0u}, {0xc0000, 0x100, 0x4800, 0x2800, 0, 0}},
    {1, 1, 0x1400, 4032, {0, 0xc0000, 0xc0100, 0xc4900, ~0u, ~0u}, {0xc0000, 0x100, 0x4800, 0x2800, 0, 0}},
    {2, 2, 0x5f00, 4032, {0, 0x300000, 0x301000, 0x319000, ~0u, ~0u}, {0x300000, 0x1000, 0x18000, 0x10000, 0, 0}},
    {3, 3, 0x5c00, 4032, {0, 0x16b000, 0x16c000, 0x16f000, ~0u, ~0u}, {0x16b000, 0x1000, 0x3000, 0x8000, 0, 0}},
    {4, 4, 0, 4092, {0, ~0u, 0x5ac000, 0x5c4000, 0x5d4000, 0x5d8000}, {0x5ac000, 0, 0x18000, 0x10000, 0x4000, 0xa000}},
    {7, 0, 0x1400, 4032, {0, 0xc0000, 0xc0100, 0xc4900, ~0u, ~0u}, {0xc0000, 0x100, 0x4800, 0x2800, 0, 0}},
};

TEST_F(LumoraBinding, ChipConstantsAndRegionsPerChipType) {
  // All chip types run in one test, so each pass sets up the host again, binds and unloads before
  // the next.
  for (const chip_case& c : chip_cases) {
    SCOPED_TRACE(static_cast<int>(c.chip));
    host(c.chip, 2, 3);
    bind();
    EXPECT_EQ(var<int8_t>("ldc_chip_type"), static_cast<int8_t>(c.type_used));
    EXPECT_EQ(var<uint32_t>("ldc_reg_base"), c.reg_base);
    EXPECT_EQ(var<uint16_t>("ldc_max_hist_val"), c.max_hist);
    const ldc_rmem_map& map = var<ldc_rmem_map>("fw_rmem");
    uint8_t* base = cvx_host::ldim_rmem_bytes().data();
    EXPECT_EQ(map.base.vaddr, base);
    EXPECT_EQ(map.base.paddr, cvx_host::ldim_rmem_paddr);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      if (c.off[i] == ~0u) {
        EXPECT_EQ(map.region[i].vaddr, nullptr);
        EXPECT_EQ(map.region[i].size, 0u);
      } else {
        EXPECT_EQ(map.region[i].vaddr, base + c.off[i]);
        // Virtual and physical addresses use the same offset, so what the CPU writes through one
        // is what the hardware finds at the other.
        EXPECT_EQ(map.region[i].paddr, cvx_host::ldim_rmem_paddr + c.off[i]);
        EXPECT_EQ(map.region[i].size, c.size[i]);
      }
    }
    // The extended histogram buffer exists only where the host has the record.
    EXPECT_EQ(cvx_host::ldim_ext_hist().glb_hist != nullptr, c.chip == 4);
    unload();
    // The host's records outlive the module, so their pointers to its buffers must be null again
    // after unload.
    EXPECT_EQ(cvx_host::ldim_stats().seg_hist, nullptr);
    EXPECT_EQ(cvx_host::ldim_ext_hist().glb_hist, nullptr);
  }
}

// A virtual address as the kernel's %px prints it: every hex digit of the pointer width.
std::string px(uintptr_t v) {
  std::ostringstream s;
  s << std::hex << std::setfill('0') << std::setw(static_cast<int>(2 * sizeof(void*))) << v;
  return s.str();
}

// Without leading zeros, unlike px(): physical addresses and offsets are printed at their natural
// length.
std::string hex(uint32_t v) {
  std::ostringstream s;
  s << std::hex << v;
  return s.str();
}

TEST_F(LumoraBinding, ChipType4PrintsTheMap) {
  host(4, 2, 3);
  bind();
  // The expected lines are built from the run's real addresses, since the host's memory lies
  // somewhere else each time. The total of 0x5e2000 is the end of the last region: 0x5d8000 +
  // 0xa000.
  const uintptr_t base = reinterpret_cast<uintptr_t>(cvx_host::ldim_rmem_bytes().data());
  const uint32_t paddr = cvx_host::ldim_rmem_paddr;
  EXPECT_TRUE(logged("lumora: ldc resv mem paddr: 0x" + hex(paddr) + ", vaddr: 0x" + px(base) + ", size: 0x5e2000"));
  EXPECT_TRUE(logged("lumora: ldc_mem_reserved:linux,ldc_mem: paddr: 0x" + hex(paddr) + ", vaddr: 0x" + px(base) +
                     ", size: 0x5e2000"));
  EXPECT_TRUE(logged("lumora: duty_paddr: 0x" + hex(paddr + 0x5c4000) + ", vaddr: 0x" + px(base + 0x5c4000) +
                     ", size: 0x10000"));
  // The chip has no global-histogram region: zero address, null pointer, size 0.
  EXPECT_TRUE(logged("lumora: global_hist_paddr: 0x0, vaddr: 0x" + std::string(2 * sizeof(void*), '0') +
                     ", size: 0x0"));
}

TEST_F(LumoraBinding, NoHardwareBindsNothing) {
  host(255, 2, 3);
  const std::size_t live = kernel_host::alloc_live();
  // The load itself succeeds even without the hardware; it is the first poll, at tick 1, that
  // finds chip type 255 and declines to bind.
  ASSERT_EQ(load(), 0);
  rec().ready = 1;
  kernel_host::jiffies_advance(1);
  EXPECT_EQ(rec().installed, 0);
  EXPECT_EQ(rec().vsync_cb, nullptr);
  EXPECT_EQ(var<int8_t>("ldc_chip_type"), -1);  // 255 as a signed byte
  EXPECT_STREQ(rec().ldim_alg_ver, "");
  EXPECT_EQ(kernel_host::alloc_live(), live);
  unload();
  EXPECT_STREQ(rec().ldim_alg_ver, "");  // never bound: the text is not touched
}

TEST_F(LumoraBinding, MissingConfigurationStopsBinding) {
  struct missing_case {
    const char* what;
    void (*apply)();
    const char* line;
  };
  // Each case removes one link of the configuration the bind walks through. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  const missing_case cases[] = {
      {"conf", [] { rec().conf = nullptr; }, "lumora: fw->param or conf is null"},
      {"panel", [] { cvx_host::ldim_conf().panel = nullptr; }, "lumora: fw->param or conf is null"},
      {"rmem", [] { cvx_host::ldim_conf().rmem = nullptr; }, "lumora: error: lumora_para_init: rmem is NULL, exit"},
      {"stats", [] { cvx_host::ldim_conf().stats = nullptr; }, "lumora: error: lumora_para_init: exit"},
  };
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the pointers that the previous case set to null.
    host(0, 2, 3);
    kernel_host::log_clear();
    c.apply();
    const std::size_t live = kernel_host::alloc_live();
    ASSERT_EQ(load(), 0);
    rec().ready = 1;
    // Long enough for the polls at 1, 4, 7 and 10, so a module that kept retrying would still have
    // work queued below. A broken configuration ends the polling at once.
    kernel_host::jiffies_advance(10);
    EXPECT_EQ(rec().installed, 0);
    EXPECT_TRUE(logged(c.line));
    EXPECT_EQ(kernel_host::alloc_live(), live);
    EXPECT_EQ(kernel_host::work_pending_count(), 0u);
    unload();
  }
}

TEST_F(LumoraBinding, GridBeyondTheChipsBuffersIsRefused) {
  struct grid_case {
    uint8_t chip, rows, cols;
    bool fits;
  };
  // Limits: zone-statistics row stride / 6 bytes per zone (16 per pair on type 4) for the
  // columns, buffer spacing / stride for the rows (duty and power buffers likewise).
  const grid_case cases[] = {
      {0, 32, 48, true},  {0, 33, 48, false}, {0, 32, 49, false}, {2, 64, 96, true},  {2, 65, 96, false},
      {2, 64, 97, false}, {3, 32, 32, true},  {3, 32, 33, false}, {3, 33, 32, false}, {4, 64, 96, true},
      {4, 65, 10, false}, {4, 10, 97, false}, {0, 0, 5, true},
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.chip) << " " << int(c.rows) << "x" << int(c.cols));
    host(c.chip, c.rows, c.cols);
    kernel_host::log_clear();
    ASSERT_EQ(load(), 0);
    rec().ready = 1;
    kernel_host::jiffies_advance(1);
    EXPECT_EQ(rec().installed, c.fits ? 1 : 0);
    char line[128];
    // The message gives columns before rows, the reverse of the order in the table above.
    std::snprintf(line, sizeof line, "lumora: error: lumora_para_init: panel %d x %d exceeds chip type %d buffers, exit",
                  c.cols, c.rows, c.chip);
    // The line must appear exactly when the grid is refused, so a bind that fails for some other
    // reason doesn't pass for a size refusal.
    EXPECT_EQ(logged(line), !c.fits);
    unload();
  }
}

TEST_F(LumoraBinding, ReservedMemoryShorterThanItsLastRegionIsRefused) {
  host(2, 2, 3);
  // The last region of type 2 starts at 0x319000 and is 0x10000 long, so it ends at 0x329000. One
  // byte less is already too short.
  cvx_host::ldim_rmem().size = 0x329000 - 1;
  ASSERT_EQ(load(), 0);
  rec().ready = 1;
  kernel_host::jiffies_advance(1);
  EXPECT_EQ(rec().installed, 0);
  EXPECT_TRUE(logged("lumora: error: lumora_para_init: rmem size 0x328fff below 0x329000, exit"));
}

TEST_F(LumoraBinding, UnmappedReservedMemoryLeavesEveryRegionNull) {
  host(0, 2, 3);
  cvx_host::ldim_rmem_unmap();
  bind();
  const ldc_rmem_map& map = var<ldc_rmem_map>("fw_rmem");
  // Offsets must not be added to a null base: the result would be small non-null pointers that
  // pass a null check. Physical addresses don't depend on the mapping and are still filled in.
  for (const ldc_mem_region& r : map.region) EXPECT_EQ(r.vaddr, nullptr);
  EXPECT_EQ(map.region[RMEM_DUTY].paddr, cvx_host::ldim_rmem_paddr + 0xc4900);
}

TEST_F(LumoraBinding, AllocationFailureAtAnyPointFreesEverything) {
  // n allocations succeed and the next one fails, so the loop breaks the bind at each of its
  // buffers in turn.
  for (long n = 0; n < static_cast<long>(kBuffers); ++n) {
    SCOPED_TRACE(n);
    host(0, 2, 3);
    kernel_host::log_clear();
    const std::size_t live = kernel_host::alloc_live();
    ASSERT_EQ(load(), 0);
    rec().ready = 1;
    kernel_host::alloc_fail_after(n);
    kernel_host::jiffies_advance(1);
    // Switched off before the checks, so the failure hits the bind and nothing after it.
    kernel_host::alloc_fail_after(-1);
    EXPECT_EQ(rec().installed, 0);
    // Everything is already freed when the bind fails, not left for unload. The same check after
    // unload() shows that nothing is freed twice.
    EXPECT_EQ(kernel_host::alloc_live(), live);
    EXPECT_EQ(rec().bl_matrix, nullptr);
    EXPECT_EQ(cvx_host::ldim_stats().seg_hist, nullptr);
    EXPECT_TRUE(logged("lumora: error: ldc_fw_mem_alloc"));
    EXPECT_TRUE(logged("lumora: error: lumora_para_init: exit"));
    const ldc_rmem_map& map = var<ldc_rmem_map>("fw_rmem");
    // The region map is filled from memory that was available, yet it is cleared too, so no
    // half-bound state remains.
    EXPECT_EQ(map.region[RMEM_DUTY].vaddr, nullptr);
    unload();
    EXPECT_EQ(kernel_host::alloc_live(), live);
  }
}

TEST_F(LumoraBinding, UnloadReturnsTheRecordAndEveryBuffer) {
  const std::size_t live = kernel_host::alloc_live();
  bind();
  unload();
  EXPECT_EQ(kernel_host::alloc_live(), live);
  EXPECT_EQ(rec().installed, 0);
  // This text marks a module that was bound and then left; one that never bound leaves the string
  // empty.
  EXPECT_STREQ(rec().ldim_alg_ver, "not installed");
  EXPECT_EQ(rec().vsync_cb, nullptr);
  EXPECT_EQ(rec().cmd_cb, nullptr);
  EXPECT_EQ(rec().debug_show_cb, nullptr);
  EXPECT_EQ(rec().bl_matrix, nullptr);
  EXPECT_EQ(cvx_host::ldim_stats().glb_hist, nullptr);
  EXPECT_TRUE(logged("lumora: lumora_exit ok"));
}

TEST_F(LumoraBinding, UnloadWhilePollingCancelsTheWork) {
  ASSERT_EQ(load(), 0);
  // The poll at tick 1 has run and the next waits for tick 4, so unload finds work in the queue
  // and has to cancel it.
  kernel_host::jiffies_advance(2);
  EXPECT_EQ(kernel_host::work_pending_count(), 1u);
  unload();
  EXPECT_EQ(kernel_host::work_pending_count(), 0u);
  EXPECT_STREQ(rec().ldim_alg_ver, "");
  rec().ready = 1;
  kernel_host::jiffies_advance(10);  // nothing left to run against the unloaded module
  EXPECT_EQ(rec().installed, 0);
}

TEST_F(LumoraBinding, EmptyGridBindsWithZeroLengthBuffers) {
  host(0, 0, 4);
  // Zero rows give zero zones. The bind must accept this, and the vsyncs below then run on buffers
  // with no elements, ten before fw_sel is set to 1 and two after.
  bind();
  EXPECT_EQ(var<int>("zone_num"), 0);
  cvx_host::ldim_vsync(10);
  rec().conf->fw_sel = 1;
  cvx_host::ldim_vsync(2);
  EXPECT_EQ(var<uint32_t>("frm_cnt"), 8u);
}

}  // namespace
