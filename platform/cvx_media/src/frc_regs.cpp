// The frame-rate-conversion register file: values, presets for registers nothing has written,
// and the ordered log of every write with its kind.
#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

#include "reg_file.h"

namespace {

struct reg_file {
  cvx_host::register_file file;
  std::vector<cvx_host::reg_write> log;
};

// One file for the process, built before any module loads; a namespace-scope object keeps the
// per-access cost at a plain load (no guard check), which the frame benchmarks feel.
reg_file the_regs;

inline reg_file& regs() { return the_regs; }

uint32_t read(uint32_t reg) { return regs().file.read(reg); }

void write_whole(cvx_host::write_kind kind, uint32_t reg, uint32_t value) {
  regs().file.write(reg, value);
  regs().log.push_back({kind, reg, value, 0, 0, value});
}

}  // namespace

extern "C" {

uint32_t KILN_READ_FRC_REG(uint32_t reg) { return read(reg); }

void KILN_WRITE_FRC_REG(uint32_t reg, uint32_t value) { write_whole(cvx_host::write_kind::reg, reg, value); }

void KILN_WRITE_FRC_REG_BY_CPU(uint32_t reg, uint32_t value) {
  write_whole(cvx_host::write_kind::by_cpu, reg, value);
}

void KILN_WRITE_FRC_BITS(uint32_t reg, uint32_t value, uint32_t lsb, uint32_t width) {
  // A zero-width write changes nothing but is still a write the module made.
  const uint32_t result = regs().file.write_field(reg, value, lsb, width);
  regs().log.push_back({cvx_host::write_kind::bits, reg, value, lsb, width, result});
}

void frc_config_reg_value(uint32_t value, uint32_t mask, uint32_t* image) {
  if (image == nullptr) return;
  *image = (*image & ~mask) | (value & mask);
}

}  // extern "C"

namespace cvx_host {

const char* write_kind_name(write_kind kind) {
  switch (kind) {
    case write_kind::reg: return "REG";
    case write_kind::by_cpu: return "BY_CPU";
    case write_kind::bits: return "BITS";
  }
  return "?";
}

void regs_reset() {
  regs().file.reset();
  regs().log.clear();
}

void reg_preset(uint32_t reg, uint32_t value) { regs().file.preset(reg, value); }

void reg_poke(uint32_t reg, uint32_t value) { regs().file.write(reg, value); }

uint32_t reg_value(uint32_t reg) { return read(reg); }

const std::vector<reg_write>& reg_write_log() { return regs().log; }

void reg_write_log_clear() { regs().log.clear(); }

std::string format_write(const reg_write& w) {
  return format_reg_write(write_kind_name(w.kind), w.kind == write_kind::bits, w.reg, w.value, w.lsb, w.width,
                          w.result);
}

}  // namespace cvx_host
