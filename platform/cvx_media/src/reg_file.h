// The register file every host interface of the stand-in keeps: current values, presets that
// registers read while nothing has written them, and the field arithmetic of bit writes.
// Each interface keeps its own file and its own write log of its own record type.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace cvx_host {

class register_file {
 public:
  uint32_t read(uint32_t reg) const {
    if (reg < kDirect) {
      const slot& d = direct_[reg];
      return d.written ? d.value : (d.preset_set ? d.preset : 0u);
    }
    if (auto it = values_.find(reg); it != values_.end()) return it->second;
    if (auto it = presets_.find(reg); it != presets_.end()) return it->second;
    return 0;
  }

  void write(uint32_t reg, uint32_t value) {
    if (reg < kDirect) {
      direct_[reg].value = value;
      direct_[reg].written = true;
      return;
    }
    values_[reg] = value;
  }

  // The low width bits of value land at lsb; the other bits keep. Returns the new value.
  uint32_t write_field(uint32_t reg, uint32_t value, uint32_t lsb, uint32_t width) {
    const uint32_t mask = field_mask(lsb, width);
    const uint32_t shifted = lsb >= 32 ? 0u : value << lsb;
    const uint32_t result = (read(reg) & ~mask) | (shifted & mask);
    write(reg, result);
    return result;
  }

  uint32_t read_field(uint32_t reg, uint32_t lsb, uint32_t width) const {
    const uint32_t mask = field_mask(lsb, width);
    return mask == 0 ? 0u : (read(reg) & mask) >> lsb;
  }

  void preset(uint32_t reg, uint32_t value) {
    if (reg < kDirect) {
      direct_[reg].preset = value;
      direct_[reg].preset_set = true;
      return;
    }
    presets_[reg] = value;
  }

  // Forgets every value and preset.
  void reset() {
    direct_.assign(kDirect, slot{});
    values_.clear();
    presets_.clear();
  }

  // The field of width bits at lsb; bits past bit 31 do not exist and are not touched.
  static uint32_t field_mask(uint32_t lsb, uint32_t width) {
    if (width == 0 || lsb >= 32) return 0;
    const uint32_t low = width >= 32 ? 0xffffffffu : (1u << width) - 1u;
    return low << lsb;
  }

 private:
  // The register spaces the modules use lie below 0x10000; those are held in a flat table so
  // that a frame's hundreds of reads cost no hashing. Anything above goes to the maps.
  static constexpr uint32_t kDirect = 0x10000;
  struct slot {
    uint32_t value = 0;
    uint32_t preset = 0;
    bool written = false;
    bool preset_set = false;
  };
  std::vector<slot> direct_ = std::vector<slot>(kDirect);
  std::unordered_map<uint32_t, uint32_t> values_;
  std::unordered_map<uint32_t, uint32_t> presets_;
};

// One write-log line: "KIND 0x8c04 = 0x0000021b" for a whole write,
// "KIND 0x80af[0+1] = 0x1 -> 0x00000001" for a field write (value as passed, then the result).
inline std::string format_reg_write(const char* kind, bool field, uint32_t reg, uint32_t value, uint32_t lsb,
                                    uint32_t width, uint32_t result) {
  char buf[96];
  if (field)
    std::snprintf(buf, sizeof buf, "%s 0x%x[%u+%u] = 0x%x -> 0x%08x", kind, static_cast<unsigned>(reg),
                  static_cast<unsigned>(lsb), static_cast<unsigned>(width), static_cast<unsigned>(value),
                  static_cast<unsigned>(result));
  else
    std::snprintf(buf, sizeof buf, "%s 0x%x = 0x%08x", kind, static_cast<unsigned>(reg), static_cast<unsigned>(value));
  return buf;
}

}  // namespace cvx_host
