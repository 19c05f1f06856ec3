// The deinterlace register file behind the host's reg_ops: values, presets for registers
// nothing has written, the ordered write log and the order of reads.
#include <cvx_media/di.h>
#include <cvx_media_host/di_host.h>

#include "reg_file.h"

namespace {

// Backs the three reg_ops callbacks with one shared register file that is built on first use. Each
// callback goes through regs(), where writes land in the file before being logged with their
// result, and reads are logged before the value is fetched.
struct reg_file {
  cvx_host::register_file file;
  std::vector<cvx_host::di_reg_write> writes;
  std::vector<uint32_t> reads;
};

reg_file& regs() {
  static reg_file r;
  return r;
}

// Leaves the read log alone, so di_reg_value can inspect a register without appearing as a module
// read.
uint32_t value_of(uint32_t reg) { return regs().file.read(reg); }

void host_write(uint32_t reg, uint32_t value) {
  regs().file.write(reg, value);
  regs().writes.push_back({false, reg, value, 0, 0, value});
}

uint32_t host_read(uint32_t reg) {
  regs().reads.push_back(reg);
  return value_of(reg);
}

void host_write_bits(uint32_t reg, uint32_t value, uint32_t start, uint32_t count) {
  // On a register holding 0, value 0x83 with start 16 and count 8 gives 0x00830000; the log keeps
  // both numbers.
  const uint32_t result = regs().file.write_field(reg, value, start, count);
  regs().writes.push_back({true, reg, value, start, count, result});
}

reg_ops host_ops = {host_write, host_read, host_write_bits};

}  // namespace

namespace cvx_host {

reg_ops& di_reg_ops() { return host_ops; }

void di_regs_reset() {
  regs().file.reset();
  regs().writes.clear();
  regs().reads.clear();
  // Callers get host_ops by mutable reference, so this undoes any callback they swapped.
  host_ops = {host_write, host_read, host_write_bits};
}

void di_reg_preset(uint32_t reg, uint32_t value) { regs().file.preset(reg, value); }
uint32_t di_reg_value(uint32_t reg) { return value_of(reg); }
const std::vector<di_reg_write>& di_reg_write_log() { return regs().writes; }
const std::vector<uint32_t>& di_reg_read_log() { return regs().reads; }

void di_reg_logs_clear() {
  regs().writes.clear();
  regs().reads.clear();
}

std::string di_format_write(const di_reg_write& w) {
  return format_reg_write(w.bits ? "BITS" : "WR", w.bits, w.reg, w.value, w.start, w.count, w.result);
}

}  // namespace cvx_host
