// The frame-rate-conversion register file: values, presets for registers nothing has written,
// and the ordered log of every write with its kind.
#include <cstdio>
#include <unordered_map>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

namespace {

struct reg_file {
  std::unordered_map<uint32_t, uint32_t> values;
  std::unordered_map<uint32_t, uint32_t> presets;
  std::vector<cvx_host::reg_write> log;
};

reg_file& regs() {
  static reg_file r;
  return r;
}

uint32_t read(uint32_t reg) {
  const reg_file& r = regs();
  if (auto it = r.values.find(reg); it != r.values.end()) return it->second;
  if (auto it = r.presets.find(reg); it != r.presets.end()) return it->second;
  return 0;
}

void write_whole(cvx_host::write_kind kind, uint32_t reg, uint32_t value) {
  regs().values[reg] = value;
  regs().log.push_back({kind, reg, value, 0, 0, value});
}

// The field of width bits at lsb; bits past bit 31 do not exist and are not touched.
uint32_t field_mask(uint32_t lsb, uint32_t width) {
  if (width == 0 || lsb >= 32) return 0;
  uint32_t low = width >= 32 ? 0xffffffffu : (1u << width) - 1u;
  return low << lsb;
}

}  // namespace

extern "C" {

uint32_t KILN_READ_FRC_REG(uint32_t reg) { return read(reg); }

void KILN_WRITE_FRC_REG(uint32_t reg, uint32_t value) { write_whole(cvx_host::write_kind::reg, reg, value); }

void KILN_WRITE_FRC_REG_BY_CPU(uint32_t reg, uint32_t value) {
  write_whole(cvx_host::write_kind::by_cpu, reg, value);
}

void KILN_WRITE_FRC_BITS(uint32_t reg, uint32_t value, uint32_t lsb, uint32_t width) {
  const uint32_t mask = field_mask(lsb, width);
  const uint32_t shifted = lsb >= 32 ? 0u : value << lsb;
  const uint32_t result = (read(reg) & ~mask) | (shifted & mask);
  // A zero-width write changes nothing but is still a write the module made.
  regs().values[reg] = result;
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
  regs().values.clear();
  regs().presets.clear();
  regs().log.clear();
}

void reg_preset(uint32_t reg, uint32_t value) { regs().presets[reg] = value; }

void reg_poke(uint32_t reg, uint32_t value) { regs().values[reg] = value; }

uint32_t reg_value(uint32_t reg) { return read(reg); }

const std::vector<reg_write>& reg_write_log() { return regs().log; }

void reg_write_log_clear() { regs().log.clear(); }

std::string format_write(const reg_write& w) {
  char buf[96];
  if (w.kind == write_kind::bits)
    std::snprintf(buf, sizeof buf, "%s 0x%x[%u+%u] = 0x%x -> 0x%08x", write_kind_name(w.kind),
                  static_cast<unsigned>(w.reg), static_cast<unsigned>(w.lsb), static_cast<unsigned>(w.width),
                  static_cast<unsigned>(w.value), static_cast<unsigned>(w.result));
  else
    std::snprintf(buf, sizeof buf, "%s 0x%x = 0x%08x", write_kind_name(w.kind), static_cast<unsigned>(w.reg),
                  static_cast<unsigned>(w.value));
  return buf;
}

}  // namespace cvx_host
