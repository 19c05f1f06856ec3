// Debug parameter interface: the host reads and writes every tunable block as text, one block
// per request, served from the block's field table.
#include "debug_param.h"

#include <kernel/errno.h>
#include <kernel/kstrtox.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "dbg_field.h"

namespace {

// Blocks whose owners have not listed their fields yet print their header only.
#define FRC_DBG_EMPTY(var, rec) const frc_dbg_table var = {rec, nullptr, 0}
// Show, store and the default loader walk a block's field table, so one without rows is still a
// valid block. Show returns the header line alone. A store that parses finds no matching name,
// writes nothing and still reports its whole count.
FRC_DBG_EMPTY(tbl_bbd_ctrl, "g_stbbdctrl_para");
FRC_DBG_EMPTY(tbl_logo_ctrl, "st_logo_ctrl_para");
FRC_DBG_EMPTY(tbl_iplogo_ctrl, "st_iplogo_ctrl_para");
FRC_DBG_EMPTY(tbl_melogo_ctrl, "g_stmelogoctrl_para");
FRC_DBG_EMPTY(tbl_search_rang, "g_stsrch_rng_dym_para");
FRC_DBG_EMPTY(tbl_mc_ctrl, "g_stmcctrl_para");

FRC_DBG_EMPTY(tbl_me_patch, "g_stmepatch_para");
#undef FRC_DBG_EMPTY

// By block number 1 to 16.
const frc_dbg_table* const tables[FRC_DBG_BLOCKS] = {
    &tbl_bbd_ctrl,       &frc_dbg_table_vp_ctrl, &tbl_logo_ctrl,         &tbl_iplogo_ctrl,
    &tbl_melogo_ctrl,    &frc_dbg_table_scene_chg_detect, &frc_dbg_table_fb_ctrl, &frc_dbg_table_me_ctrl,
    &tbl_search_rang,    &tbl_mc_ctrl,     &frc_dbg_table_me_rule,  &frc_dbg_table_film_ctrl,
    &frc_dbg_table_glb_ctrl, &frc_dbg_table_bad_edit_ctrl, &frc_dbg_table_region_fb_ctrl, &tbl_me_patch,
};

// Block numbers start at 1: 1 picks tables[0] and 16 picks tables[15]. 0, negative numbers and 17
// give null, which both entry points answer with 0.
const frc_dbg_table* table_of(int type) {
  if (type < 1 || type > FRC_DBG_BLOCKS) return nullptr;
  return tables[type - 1];
}

// Offsets count bytes from the start of the algorithm context. The value is copied out with
// memcpy, so the read depends on neither the field's type nor its alignment.
int32_t field_read(const frc_dbg_field& f) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(frc_get_alg_data()) + f.offset;
  switch (f.bytes) {
    case 1: {
      uint8_t v;
      memcpy(&v, at, 1);
      // Sign extension goes through the narrow signed type: byte 0xF6 reads as -10 in a signed
      // field and as 246 in an unsigned one.
      return f.is_signed ? static_cast<int32_t>(static_cast<int8_t>(v)) : static_cast<int32_t>(v);
    }
    case 2: {
      uint16_t v;
      memcpy(&v, at, 2);
      return f.is_signed ? static_cast<int32_t>(static_cast<int16_t>(v)) : static_cast<int32_t>(v);
    }
    // Widths other than 1 and 2 are handled as 4 bytes, here and in field_write, so a table row
    // must describe a field of 1, 2 or 4 bytes. An unsigned value above 2147483647 is returned,
    // and shown, as a negative number.
    default: {
      uint32_t v;
      memcpy(&v, at, 4);
      return static_cast<int32_t>(v);
    }
  }
}

// Keeps the low bits that fit the field: two's complement for negative values. Serves both
// a store and the load values.
void field_write(struct frc_alg_data* ctx, const frc_dbg_field& f, long long value) {
  unsigned char* at = reinterpret_cast<unsigned char*>(ctx) + f.offset;
  // Conversion to unsigned keeps the bit pattern: -1 becomes 0xFFFFFFFF and is stored as 0xFF in a
  // byte field, while 300 in a byte field leaves 44.
  const uint32_t bits = static_cast<uint32_t>(static_cast<unsigned long long>(value));
  switch (f.bytes) {
    case 1: {
      const uint8_t v = static_cast<uint8_t>(bits);
      memcpy(at, &v, 1);
      break;
    }
    case 2: {
      const uint16_t v = static_cast<uint16_t>(bits);
      memcpy(at, &v, 2);
      break;
    }
    default:
      memcpy(at, &bits, 4);
      break;
  }
}

// The caller's buffer needs room for FRC_DBG_SHOW_BYTES. The result is the text length without the
// terminating NUL, or 0 for a null buffer.
int table_show(const frc_dbg_table* t, char* buf) {
  if (buf == nullptr) return 0;
  int len = scnprintf(buf, FRC_DBG_SHOW_BYTES, "%s info:\n", t->record_name);
  for (uint32_t i = 0; i < t->count; ++i) {
    char line[96];
    const int n = snprintf(line, sizeof line, "%s=%d\n", t->fields[i].name, static_cast<int>(field_read(t->fields[i])));
    // A line that does not fit the local buffer is left out and the loop goes on, whereas a full
    // page ends the listing.
    if (n <= 0 || n >= static_cast<int>(sizeof line)) continue;
    // Whole lines only, and room for the terminating NUL inside the page.
    if (len + n >= FRC_DBG_SHOW_BYTES) break;
    // The NUL is copied along and the next line overwrites it, so the text is terminated after
    // each step. With a 22-byte header, "glb_tc_iir_up=20\n" adds 17 bytes and the next line
    // starts at 39, on that NUL.
    memcpy(buf + len, line, static_cast<size_t>(n) + 1);
    len += n;
  }
  return len;
}

// Expects a name and a decimal value. A bad length or a value that is no number gives -EINVAL; too
// few words or an unknown name changes nothing and still returns count.
int table_store(const frc_dbg_table* t, const char* buf, int count) {
  if (buf == nullptr || count < 0 || count > FRC_DBG_STORE_BYTES) return -EINVAL;
  // The host's text may be unterminated and is not ours to cut: parse a private copy.
  char text[FRC_DBG_STORE_BYTES + 1];
  memcpy(text, buf, static_cast<size_t>(count));
  text[count] = '\0';

  char* words[2] = {nullptr, nullptr};
  if (frc_alg_debug_parse_param(text, words) < 2) {
    if (frc_dbg_en <= 2) printk(KERN_INFO "frc: err input param\n");
    return count;
  }
  long long value = 0;
  // A typo must not silently store 0 into an enable.
  if (kstrtoll(words[1], 10, &value) != 0) return -EINVAL;
  for (uint32_t i = 0; i < t->count; ++i) {
    const frc_dbg_field& f = t->fields[i];
    // Show-only fields are passed over just like names that do not match, so a store to one leaves
    // it unchanged and returns count.
    if (f.show_only || strcmp(words[0], f.name) != 0) continue;
    field_write(frc_get_alg_data(), f, value);
    break;
  }
  return count;
}

}  // namespace

// Show-only fields get their default here too, since show_only is tested in table_store alone. The
// context is passed in, so it need not be the one frc_get_alg_data returns.
void frc_dbg_table_defaults(const struct frc_dbg_table* t, struct frc_alg_data* ctx) {
  if (t == nullptr || ctx == nullptr) return;
  for (uint32_t i = 0; i < t->count; ++i) field_write(ctx, t->fields[i], t->fields[i].dflt);
}

extern "C" {

// The words point into text, which is cut in place and must outlive them. "fb_sc_gain  12\n"
// yields "fb_sc_gain" and "12": the empty piece between the two blanks is skipped. Anything after
// the second word is ignored, and a null text gives 0 words.
int frc_alg_debug_parse_param(char* text, char** words) {
  if (words == nullptr) return 0;
  words[0] = nullptr;
  words[1] = nullptr;
  int n = 0;
  char* rest = text;
  while (rest != nullptr && n < 2) {
    char* w = strsep(&rest, " \n");
    if (w != nullptr && *w != '\0') words[n++] = w;
  }
  return n;
}

// The host record is tested for null and not used further; the values come from the context that
// frc_get_alg_data returns.
int frc_alg_dbg_show(struct frc_host_data* rec, int type, char* buf) {
  const frc_dbg_table* t = table_of(type);
  if (rec == nullptr || t == nullptr) return 0;
  return table_show(t, buf);
}

int frc_alg_dbg_stor(struct frc_host_data* rec, int type, const char* buf, int count) {
  const frc_dbg_table* t = table_of(type);
  if (rec == nullptr || t == nullptr) return 0;
  return table_store(t, buf, count);
}

// The number given with each name has to match that block's place in tables[], or the named entry
// points would show and change another block.
#define FRC_DBG_BLOCK_ENTRIES(block, type)                                              \
  int frc_alg_##block##_param_show(struct frc_host_data* rec, char* buf) {              \
    return frc_alg_dbg_show(rec, type, buf);                                            \
  }                                                                                     \
  int frc_alg_##block##_param_store(struct frc_host_data* rec, const char* buf, int count) { \
    return frc_alg_dbg_stor(rec, type, buf, count);                                     \
  }
FRC_DBG_BLOCK_ENTRIES(bbd_ctrl, 1)
FRC_DBG_BLOCK_ENTRIES(vp_ctrl, 2)
FRC_DBG_BLOCK_ENTRIES(logo_ctrl, 3)
FRC_DBG_BLOCK_ENTRIES(iplogo_ctrl, 4)
FRC_DBG_BLOCK_ENTRIES(melogo_ctrl, 5)
FRC_DBG_BLOCK_ENTRIES(scene_chg_detect, 6)
FRC_DBG_BLOCK_ENTRIES(fb_ctrl, 7)
FRC_DBG_BLOCK_ENTRIES(me_ctrl, 8)
FRC_DBG_BLOCK_ENTRIES(search_rang, 9)
FRC_DBG_BLOCK_ENTRIES(mc_ctrl, 10)
FRC_DBG_BLOCK_ENTRIES(me_rule, 11)
FRC_DBG_BLOCK_ENTRIES(film_ctrl, 12)
FRC_DBG_BLOCK_ENTRIES(glb_ctrl, 13)
FRC_DBG_BLOCK_ENTRIES(bad_edit_ctrl, 14)
FRC_DBG_BLOCK_ENTRIES(region_fb_ctrl, 15)
FRC_DBG_BLOCK_ENTRIES(me_patch, 16)
#undef FRC_DBG_BLOCK_ENTRIES

}  // extern "C"
