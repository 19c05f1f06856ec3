// The host side of the local-dimming stand-in: the host record and the records it points to,
// the reserved memory, the dimming register file with its write log, the motion and
// video-enable answers, and a vsync clock, for the simulator and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <cvx_media/ldim.h>

namespace cvx_host {

// ---- host record ----------------------------------------------------------------------------
// Reserved-memory size the host maps for a chip type (enough for its last region).
uint32_t ldim_rmem_size(uint8_t chip_type);
// Physical address the stand-in reports for its reserved memory.
constexpr uint32_t ldim_rmem_paddr = 0x7e000000u;

// Builds a fresh host: record (para_ver 5, para_size of this build, ready 0), conf, panel of
// rows x cols, reserved memory of the chip type's size, statistics record (and, for chip
// type 4, an ext_hist record), boost record with one iset word per zone. The vsync clock is
// stopped and the getter hands out the record again.
void ldim_host_reset(uint8_t chip_type = 0, uint8_t rows = 2, uint8_t cols = 3);

ldc_fw_record& ldim_record();
ldc_fw_conf& ldim_conf();
ldc_panel_info& ldim_panel();
ldc_rmem_info& ldim_rmem();
ldc_fw_stats& ldim_stats();
ext_hist& ldim_ext_hist();
ext_boost& ldim_boost();
std::vector<uint8_t>& ldim_rmem_bytes();
// While set, cvx_ldim_get_fw returns null.
void ldim_record_set_missing(bool missing);
// Drops the reserved memory: rmem vaddr null, size kept.
void ldim_rmem_unmap();

// Keeps a copy of blob and points conf at it (pq_blob, pq_header, pq_len); an empty blob
// clears the pointer.
void ldim_set_blob(const std::vector<uint8_t>& blob, uint32_t header);

// Zone statistics as the hardware measured them, row-major; needs a bound module (the buffer
// is the module's). Returns false when the buffer is missing or too small.
bool ldim_set_zone_stats(const std::vector<ldc_zone_stat>& zones);
// Output matrix the module produced (empty when none).
std::vector<uint32_t> ldim_bl_matrix();

// ---- host answers ---------------------------------------------------------------------------
void ldim_set_motion(const std::vector<uint32_t>& words);  // up to 20 words, rest 0
void ldim_set_video_enabled(uint8_t enabled);
unsigned long ldim_motion_calls();

// ---- vsync clock ----------------------------------------------------------------------------
// Calls vsync_cb once every period jiffies from the kernel clock (so also while a module
// waits on a completion); 0 stops it.
void ldim_vsync_clock(unsigned long period);
// Calls vsync_cb n times now (no clock).
void ldim_vsync(unsigned int n = 1);
unsigned long ldim_vsync_count();

// ---- register file --------------------------------------------------------------------------
enum class ldim_write_kind { pix, pix_bits, reg, reg_bits };
const char* ldim_write_kind_name(ldim_write_kind kind);  // "PIX", "PIX_BITS", "REG", "REG_BITS"

struct ldim_reg_write {
  ldim_write_kind kind;
  uint32_t reg;
  uint32_t value;  // as passed (unshifted for field writes)
  uint32_t start;  // field writes only
  uint32_t len;    // field writes only
  uint32_t result; // the register's value after the write
};

// Forgets every register value and preset, and clears the write log.
void ldim_regs_reset();
void ldim_reg_preset(uint32_t reg, uint32_t value);
// Sets a register's value without logging a write (the hardware changed it).
void ldim_reg_poke(uint32_t reg, uint32_t value);
uint32_t ldim_reg_value(uint32_t reg);
const std::vector<ldim_reg_write>& ldim_reg_write_log();
void ldim_reg_write_log_clear();
// "REG 0x1400 = 0x00100000", "PIX_BITS 0x5c00[24+1] = 0x1 -> 0x01000000".
std::string ldim_format_write(const ldim_reg_write& w);

}  // namespace cvx_host
