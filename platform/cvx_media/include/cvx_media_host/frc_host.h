// The host side of the frame-rate-conversion stand-in: the host record, the register file and
// its write log, and the record's fields by name, for the simulator and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <cvx_media/frc.h>

namespace cvx_host {

// ---- host record ----------------------------------------------------------------------------
// The record kiln_get_fw_data hands out.
frc_host_data& frc_record();
// Zeroes the record (slots included) and makes kiln_get_fw_data hand it out again.
void frc_record_reset();
// While set, kiln_get_fw_data returns null.
void frc_record_set_missing(bool missing);

// A named field of frc_host_data: byte offset, element size in bytes, signedness, and how many
// elements (1 for scalars; 64 for the version text, 26 words for motion_report).
struct record_field {
  const char* name;
  std::size_t offset;
  std::size_t size;
  bool is_signed;
  std::size_t count;
};
const std::vector<record_field>& frc_record_fields();
const record_field* frc_record_field(const std::string& name);
// Element index of an array field; scalars take index 0. Returns false for an unknown name
// or an index out of range.
bool frc_record_get(const std::string& name, std::size_t index, int64_t* value);
bool frc_record_set(const std::string& name, std::size_t index, int64_t value);

// ---- register file --------------------------------------------------------------------------
enum class write_kind { reg, by_cpu, bits };
const char* write_kind_name(write_kind kind);  // "REG", "BY_CPU", "BITS"

struct reg_write {
  write_kind kind;
  uint32_t reg;
  uint32_t value;  // as passed (unshifted for BITS)
  uint32_t lsb;    // BITS only
  uint32_t width;  // BITS only
  uint32_t result; // the register's value after the write
};

// Forgets every register value and preset, and clears the write log.
void regs_reset();
// The value a register reads while nothing wrote it (or after regs_reset).
void reg_preset(uint32_t reg, uint32_t value);
// Sets a register's current value without logging a write (the hardware changed it).
void reg_poke(uint32_t reg, uint32_t value);
uint32_t reg_value(uint32_t reg);
const std::vector<reg_write>& reg_write_log();
void reg_write_log_clear();
// "BY_CPU 0x8c04 = 0x0000021b", "BITS 0x80af[0+1] = 0x1 -> 0x00000001".
std::string format_write(const reg_write& w);

// ---- debug variables and override tables ----------------------------------------------------
// Back to the host's start-up values: debug variables 0, module name "frc", both override
// tables holding only an end entry that disables them.
void frc_debug_reset();
void frc_db_reset();

// Everything above back to start-up state.
void frc_host_reset();

}  // namespace cvx_host
