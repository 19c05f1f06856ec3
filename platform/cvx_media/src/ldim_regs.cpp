// The local-dimming register file: one register space for the pixel-pipeline and dimming-block
// functions, presets for registers nothing has written, and the ordered log of every write.
#include <cvx_media/ldim.h>
#include <cvx_media_host/ldim_host.h>

#include "reg_file.h"

namespace {

using cvx_host::ldim_write_kind;

// Holds one register space and one ordered write log for the C access functions. The pix and reg
// writers change the same registers and differ only in the kind they log, while reads leave no
// trace in the log. The host side can preset or poke registers without logging, and reads the log
// back as text lines.
struct reg_file {
  cvx_host::register_file file;
  std::vector<cvx_host::ldim_reg_write> log;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed file and log.
reg_file& regs() {
  static reg_file r;
  return r;
}

uint32_t read(uint32_t reg) { return regs().file.read(reg); }

// A whole write has no field, so start and length are logged as 0 and the result equals the value.
void write_whole(ldim_write_kind kind, uint32_t reg, uint32_t value) {
  regs().file.write(reg, value);
  regs().log.push_back({kind, reg, value, 0, 0, value});
}

void write_field(ldim_write_kind kind, uint32_t reg, uint32_t value, uint32_t start, uint32_t len) {
  // The log needs the merged register as well as the value passed: with 0xff in the register,
  // value 0x2 at start 4, length 4 gives 0x2f.
  const uint32_t result = regs().file.write_field(reg, value, start, len);
  regs().log.push_back({kind, reg, value, start, len, result});
}

}  // namespace

extern "C" {

uint32_t ldim_rd_pixreg(uint32_t reg) { return read(reg); }

uint32_t ldim_rd_pixreg_bits(uint32_t reg, uint32_t start, uint32_t len) {
  // The field comes back shifted down to bit 0: 0x2f read at start 4, length 4 gives 2. A zero
  // length or a start of 32 or more gives 0.
  return regs().file.read_field(reg, start, len);
}

void ldim_wr_pixreg(uint32_t reg, uint32_t value) { write_whole(ldim_write_kind::pix, reg, value); }

void ldim_wr_pixreg_bits(uint32_t reg, uint32_t value, uint32_t start, uint32_t len) {
  write_field(ldim_write_kind::pix_bits, reg, value, start, len);
}

void ldim_wr_reg(uint32_t reg, uint32_t value) { write_whole(ldim_write_kind::reg, reg, value); }

void ldim_wr_reg_bits(uint32_t reg, uint32_t value, uint32_t start, uint32_t len) {
  write_field(ldim_write_kind::reg_bits, reg, value, start, len);
}

}  // extern "C"

namespace cvx_host {

const char* ldim_write_kind_name(ldim_write_kind kind) {
  switch (kind) {
    case ldim_write_kind::pix: return "PIX";
    case ldim_write_kind::pix_bits: return "PIX_BITS";
    case ldim_write_kind::reg: return "REG";
    case ldim_write_kind::reg_bits: return "REG_BITS";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

// Presets go too, so they must be set after the reset.
void ldim_regs_reset() {
  regs().file.reset();
  regs().log.clear();
}

// A preset shows only while the register is unwritten; once written, it stays hidden until a
// reset, which forgets it.
void ldim_reg_preset(uint32_t reg, uint32_t value) { regs().file.preset(reg, value); }

// Counts as a write for later reads, hiding any preset, but adds no log entry.
void ldim_reg_poke(uint32_t reg, uint32_t value) { regs().file.write(reg, value); }

uint32_t ldim_reg_value(uint32_t reg) { return read(reg); }

// Refers to the live log, which later writes extend and a clear empties; copy it to keep a
// snapshot.
const std::vector<ldim_reg_write>& ldim_reg_write_log() { return regs().log; }

void ldim_reg_write_log_clear() { regs().log.clear(); }

std::string ldim_format_write(const ldim_reg_write& w) {
  // Both field kinds need the longer form, such as PIX_BITS 0x10[4+4] = 0x2 -> 0x0000002f.
  const bool field = w.kind == ldim_write_kind::pix_bits || w.kind == ldim_write_kind::reg_bits;
  return format_reg_write(ldim_write_kind_name(w.kind), field, w.reg, w.value, w.start, w.len, w.result);
}

}  // namespace cvx_host
