// Debug access of the tone mapper: the host's tuning tool reads every register field and
// tuning word by name and writes one at a time; written values reach the hardware with the
// next HDR10 frame. Also the module parameters of the SDR and HDR-to-HDR mappings.
#include <kernel/kernel.h>

#include "heliox_imp.h"
#include "tmo_debug.h"
#include "tmo_regs.h"

#define TMO_PARAM_DEF(name, def, desc) \
  unsigned int name = (def);           \
  module_param(name, uint, 0664);      \
  MODULE_PARM_DESC(name, desc);
TMO_MODULE_PARAM_LIST(TMO_PARAM_DEF)
#undef TMO_PARAM_DEF

namespace {

enum tmo_word_set : uint8_t { TMO_SET_HW, TMO_SET_FW };

// One named word of the debug interface.
struct tmo_dbg_field {
  const char* show_name;
  const char* write_name;
  const char* echo_prefix;  // the write echo is prefix, show name, " = %d"
  tmo_word_set set;
  uint8_t access;           // tmo_fw_access
  uint16_t index;
};

// Words 0, 1 and 6 echo under their plain names, every other register field as "reg_<name>".
constexpr const char* hw_echo_prefix(int index) {
  return index == TMO_HW_hw_ctl_enable || index == TMO_HW_force_reg_update || index == TMO_HW_sel_opt
             ? ""
             : "reg_";
}

#define TMO_HW_FIELD(show, write, def) \
  {#show, #write, hw_echo_prefix(TMO_HW_##show), TMO_SET_HW, TMO_FW_UNSIGNED, TMO_HW_##show},
#define TMO_FW_FIELD(name, def, access) {#name, #name, "", TMO_SET_FW, (access), TMO_FW_##name},
constexpr tmo_dbg_field fields[] = {TMO_HW_REG_LIST(TMO_HW_FIELD) TMO_FW_REG_LIST(TMO_FW_FIELD)};
#undef TMO_HW_FIELD
#undef TMO_FW_FIELD
static_assert(ARRAY_SIZE(fields) == size_t{TMO_HW_REG_COUNT} + size_t{TMO_FW_REG_COUNT});

// Longest name and value text a write can carry; longer text matches or parses as nothing.
constexpr size_t kNameMax = 64;
constexpr size_t kValueMax = 32;
// Every label and every value of the show is formatted within this many bytes.
constexpr size_t kShowField = 54;

uint32_t* word_of(const tmo_dbg_field& f) {
  return f.set == TMO_SET_HW ? &_hw_regs[f.index] : reinterpret_cast<uint32_t*>(&tmo_fw_regs[f.index]);
}

const tmo_dbg_field* find_writable(const char* name) {
  for (const tmo_dbg_field& f : fields)
    if (f.access != TMO_FW_INTERNAL && strcmp(name, f.write_name) == 0) return &f;
  return nullptr;
}

// Copies at most cap - 1 bytes of text; false when the text does not fit.
bool bounded_copy(char* dst, size_t cap, const char* text) {
  const size_t len = strnlen(text, cap);
  if (len == cap) return false;
  memcpy(dst, text, len);
  dst[len] = '\0';
  return true;
}

bool parse_value(const tmo_dbg_field& f, const char* text, uint32_t* out) {
  char copy[kValueMax];
  if (!bounded_copy(copy, sizeof copy, text)) return false;
  if (f.access == TMO_FW_SIGNED) {
    long long v;
    if (kstrtoll(copy, 10, &v) != 0) return false;
    *out = static_cast<uint32_t>(static_cast<unsigned long long>(v));
  } else {
    unsigned long long v;
    if (kstrtoull(copy, 10, &v) != 0) return false;
    *out = static_cast<uint32_t>(v);
  }
  return true;
}

}  // namespace

extern "C" {

int hdr_fw_tmo_dbg(struct tmo_dbg_param* arg) {
  if (arg == nullptr || arg->name == nullptr) return -1;
  char name[kNameMax];
  // A name too long for any entry matches nothing.
  if (!bounded_copy(name, sizeof name, arg->name)) name[0] = '\0';
  const tmo_dbg_field* f = find_writable(name);
  if (f != nullptr) {
    uint32_t value;
    if (arg->value == nullptr || !parse_value(*f, arg->value, &value)) return -1;
    *word_of(*f) = value;
    if (dbg_flag & 1u) printk("%s%s = %d", f->echo_prefix, f->show_name, static_cast<int>(value));
  } else if (strcmp(name, "rd_fwreg") == 0) {
    printk("resvd = %d", 0);
  }
  update_parm = 1;
  return 0;
}

int hdr_fw_dbg_show(char* buf) {
  if (buf == nullptr) return 0;
  int len = 0;
  for (const tmo_dbg_field& f : fields) {
    if (f.access == TMO_FW_INTERNAL) continue;
    len += scnprintf(buf + len, kShowField, "%s=", f.show_name);
    len += scnprintf(buf + len, kShowField, "%d\n", static_cast<int>(*word_of(f)));
  }
  return len;
}

}  // extern "C"
