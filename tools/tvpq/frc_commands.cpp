// Commands for the frame-rate-conversion host: the host record, its callback slots, the
// register file and its write log, and the host's debug variables.
#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>
#include <kernel_host/kernel_host.h>

#include "frc_alg_data.h"
#include "scenario.h"

namespace tvpq {

namespace {

// The debug text buffer the host hands to dbg_show_cb, and guard bytes behind it that catch a
// show writing past its end.
constexpr std::size_t show_buffer_size = 8192;
// An overrun of up to this many bytes stays inside the vector that cmd_show allocates, where it
// can be detected and reported.
constexpr std::size_t show_guard_size = 256;
// Not zero, so that even a lone terminator written one byte too far is noticed. The value is above
// 0x7f, so comparisons must go through unsigned char, as plain char may be signed.
constexpr unsigned char show_guard_byte = 0xa5;

// Every command works on this one host-owned record through a reference, so what `record` sets is
// what the callbacks are handed.
frc_host_data& rec() { return cvx_host::frc_record(); }

// ---- per-frame state of a scenario ----------------------------------------------------------

// A register that takes the next of its values before each frame, cycling (a cadence of film
// phases, a sequence of buffer ids).
struct reg_schedule {
  // values is never empty: cmd_reg_frames stores no schedule without values, and run_frame relies
  // on that when it indexes the list and takes the remainder by its size. next is the position for
  // the coming frame.
  uint32_t reg;
  std::vector<uint32_t> values;
  std::size_t next = 0;
};

// Set by the reg-frames, frame-report and fb-report commands and read by run_frame. It lasts from
// one command to the next until reset() replaces it.
struct frame_state {
  std::vector<reg_schedule> schedules;
  bool report = false;  // print the output step and new-frame flag after each frame
  bool fb_report = false;  // print the fallback levels after each frame
  // The result of the latest inp_frame call, whether it came from run_frame or from `call
  // inp_frame`; the report line prints it.
  int last_new_frame = 0;
};

frame_state& frames() {
  static frame_state f;
  return f;
}

// ---- callback slots -------------------------------------------------------------------------

enum class slot { input_cfg, memc_level, dbg_show, dbg_store, reinit, inp_frame, dae_frame, mc_frame, mc_vsync };

struct slot_name {
  const char* name;
  slot id;
};

// The order here is the order of `print slots`. run_frame looks up four of these names and
// dereferences the result unchecked, so renaming inp_frame, dae_frame, mc_frame or mc_vsync means
// changing the list there too.
const slot_name slot_names[] = {
    {"input_cfg", slot::input_cfg}, {"memc_level", slot::memc_level}, {"dbg_show", slot::dbg_show},
    {"dbg_store", slot::dbg_store}, {"reinit", slot::reinit},         {"inp_frame", slot::inp_frame},
    {"dae_frame", slot::dae_frame}, {"mc_frame", slot::mc_frame},     {"mc_vsync", slot::mc_vsync},
};

// Returns a pointer into the static table, valid for the whole run, or null for an unknown name.
// The match is exact, including case.
const slot_name* find_slot(const std::string& name) {
  for (const slot_name& s : slot_names)
    if (name == s.name) return &s;
  return nullptr;
}

bool installed(slot id) {
  const frc_host_data& r = rec();
  // There is no default label, so a compiler that checks enum switches can point out a slot added
  // to the enum but not here. The return below covers a value outside the enum.
  switch (id) {
    case slot::input_cfg: return r.input_cfg_cb != nullptr;
    case slot::memc_level: return r.memc_level_cb != nullptr;
    case slot::dbg_show: return r.dbg_show_cb != nullptr;
    case slot::dbg_store: return r.dbg_store_cb != nullptr;
    case slot::reinit: return r.reinit_cb != nullptr;
    case slot::inp_frame: return r.inp_frame_cb != nullptr;
    case slot::dae_frame: return r.dae_frame_cb != nullptr;
    case slot::mc_frame: return r.mc_frame_cb != nullptr;
    case slot::mc_vsync: return r.mc_vsync_cb != nullptr;
  }
  return false;
}

// Turns a null callback into a failed scenario line that names the slot, instead of a call through
// a null pointer.
bool require_slot(const char* name, slot id, std::string* error) {
  if (installed(id)) return true;
  *error = std::string("slot ") + name + " is not installed";
  return false;
}

// Calls a slot that takes only the record; prints the result of those that return one.
bool call_slot(session& s, const slot_name& sn, std::string* error) {
  // This check comes before the switch, so the calls below need none. It also means an absent
  // dbg_show is reported as not installed and not as taking debug text.
  if (!require_slot(sn.name, sn.id, error)) return false;
  frc_host_data* r = &rec();
  switch (sn.id) {
    case slot::input_cfg: {
      const int rv = r->input_cfg_cb(r);  // its log lines come before its result
      s.out() << sn.name << " -> " << rv << "\n";
      return true;
    }
    case slot::memc_level: r->memc_level_cb(r); return true;
    case slot::reinit: r->reinit_cb(r); return true;
    case slot::inp_frame: {
      const int rv = r->inp_frame_cb(r);
      // Kept for the report line that run_frame prints after the later stages have run.
      frames().last_new_frame = rv;
      s.out() << sn.name << " -> " << rv << "\n";
      return true;
    }
    case slot::dae_frame: r->dae_frame_cb(r); return true;
    case slot::mc_frame: r->mc_frame_cb(r); return true;
    case slot::mc_vsync: r->mc_vsync_cb(r); return true;
    // These two callbacks also need a type and a text buffer, which `call` cannot supply, so they
    // leave the switch and end in the error that names the right command.
    case slot::dbg_show:
    case slot::dbg_store: break;
  }
  *error = std::string("slot ") + sn.name + " takes debug text: use " + (sn.id == slot::dbg_show ? "show" : "store");
  return false;
}

bool cmd_call(session& s, const command_args& a, std::string* error) {
  const slot_name* sn = find_slot(a.words[0]);
  if (sn == nullptr) {
    *error = "unknown slot '" + a.words[0] + "'";
    return false;
  }
  return call_slot(s, *sn, error);
}

bool frame_active() {
  // One installed stage is enough to count as active, though run_frame needs all four. A partly
  // installed module therefore fails the frame with the name of the absent slot and is not
  // silently passed over.
  return installed(slot::inp_frame) || installed(slot::dae_frame) || installed(slot::mc_frame) ||
         installed(slot::mc_vsync);
}

// One frame through the pipeline: input, motion estimation, motion compensation, MC vsync.
// Scheduled registers take their values for the frame first.
bool run_frame(session& s, std::string* error) {
  // The registers are set before the first stage, so all four stages of a frame start from the
  // same scheduled values. With values 1, 2, 3 successive frames see 1, 2, 3, 1.
  for (reg_schedule& r : frames().schedules) {
    cvx_host::reg_poke(r.reg, r.values[r.next]);
    // The position moves on before the stages run, so a frame that fails later has still used up
    // its value.
    r.next = (r.next + 1) % r.values.size();
  }
  // The first stage that cannot be called ends the frame, and neither report is printed for it.
  for (const char* name : {"inp_frame", "dae_frame", "mc_frame", "mc_vsync"})
    if (!call_slot(s, *find_slot(name), error)) return false;
  if (frames().report) {
    // The step is in 1/2^19 of an input frame; /4096 gives 128 for one input frame.
    const uint32_t step = cvx_host::reg_value(0x8007) & 0xFFFFFu;
    char line[96];
    // A step of 0x80000 is one input frame and prints as 128/128; 0x40000 is half a frame and
    // prints as 64/128. The division drops any remainder below 4096.
    std::snprintf(line, sizeof line, "report: step=0x%05x (%u/128) new_frame=%d", static_cast<unsigned>(step),
                  static_cast<unsigned>(step / 4096u), frames().last_new_frame);
    s.out() << line << "\n";
  }
  if (frames().fb_report) {
    // The levels as the module holds them once the frame is through: the global level the MC
    // stage applied and the step-wise phase level of the ME stage.
    kernel_host::module* m = s.find_module("velmoc");
    using get_fn = struct frc_alg_data* (*)(void);
    // The function is looked up by name for each frame, so no pointer is kept across an unload and
    // reload of the module. The cast is unchecked: get_fn has to match the function's real
    // signature.
    auto get = reinterpret_cast<get_fn>(m != nullptr ? kernel_host::module_symbol(m, "frc_get_alg_data") : nullptr);
    // The four stages have run by now, so this fails the line after the frame's effects on the
    // record and registers have taken place.
    if (get == nullptr) {
      *error = "fb-report: velmoc is not loaded";
      return false;
    }
    const struct frc_fb_state& fb = get()->fb_state;
    char line[96];
    std::snprintf(line, sizeof line, "fallback: glb_fb_level=%u phase_fb_level=%u", fb.glb_fb_level,
                  fb.phase_fb_level);
    s.out() << line << "\n";
  }
  return true;
}

bool cmd_print_slots(session& s, const command_args&, std::string*) {
  // Walks the name table and not the record, so a slot without a row there does not appear.
  for (const slot_name& sn : slot_names)
    s.out() << "slot " << sn.name << ": " << (installed(sn.id) ? "installed" : "null") << "\n";
  // The two slots the host keeps for itself.
  s.out() << "slot rsv_slot5: " << (rec().rsv_slot5 != nullptr ? "set" : "null") << "\n";
  // These two have no entry in the slot enum, so they can be looked at here but not run with
  // `call`.
  s.out() << "slot rsv_slot8: " << (rec().rsv_slot8 != nullptr ? "set" : "null") << "\n";
  return true;
}

// ---- debug text -----------------------------------------------------------------------------

bool parse_type(const std::string& word, int* type, std::string* error) {
  int64_t v = 0;
  // The limits are those of int, so the cast below keeps the value. Which types exist is left to
  // the module's callback.
  if (!parse_in_range(word, INT_MIN, INT_MAX, &v, error)) return false;
  *type = static_cast<int>(v);
  return true;
}

bool cmd_show(session& s, const command_args& a, std::string* error) {
  int type = 0;
  if (!parse_type(a.words[0], &type, error) || !require_slot("dbg_show", slot::dbg_show, error)) return false;
  // Zero filling means that text written without a terminator still ends where the callback
  // stopped. The guard bytes are laid over the tail afterwards.
  std::vector<char> buf(show_buffer_size + show_guard_size, 0);
  std::memset(buf.data() + show_buffer_size, show_guard_byte, show_guard_size);
  frc_host_data* r = &rec();
  // The callback receives a bare pointer and no size, so the guard behind the buffer is the means
  // of noticing that it wrote too much.
  const int rv = r->dbg_show_cb(r, type, buf.data());
  // The guard is checked before anything is printed: after an overrun the line fails and neither
  // the result nor the text is shown.
  for (std::size_t i = show_buffer_size; i < buf.size(); ++i) {
    if (static_cast<unsigned char>(buf[i]) != show_guard_byte) {
      *error = "show " + std::to_string(type) + " wrote past the " + std::to_string(show_buffer_size) +
               "-byte buffer";
      return false;
    }
  }
  s.out() << "show " << type << " -> " << rv << "\n";
  // The bound matters when the callback fills all 8192 bytes with no terminator: the guard behind
  // them is not zero, so an unbounded strlen would run on into it.
  const std::size_t len = strnlen(buf.data(), show_buffer_size);
  std::string_view text(buf.data(), len);
  while (!text.empty()) {
    // Prints line by line, so text without a final newline still gets one and text that has one
    // gains no empty line. "a\n\nb" gives three lines, the middle one empty. At the last line nl
    // is npos, and substr takes the whole rest.
    std::size_t nl = text.find('\n');
    s.out() << text.substr(0, nl) << "\n";
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return true;
}

bool cmd_store(session& s, const command_args& a, std::string* error) {
  int type = 0;
  if (!parse_type(a.words[0], &type, error) || !require_slot("dbg_store", slot::dbg_store, error)) return false;
  // The host's own writable copy of the text, terminated.
  std::vector<char> buf(a.text.begin(), a.text.end());
  // The terminator is not counted in the length passed below. With it the buffer is never empty,
  // so data() points at a valid string even for empty text. The callback can alter this copy
  // without touching the command's own text.
  buf.push_back('\0');
  frc_host_data* r = &rec();
  const int rv = r->dbg_store_cb(r, type, buf.data(), static_cast<int>(a.text.size()));
  s.out() << "store " << type << " -> " << rv << "\n";
  return true;
}

// ---- host record ----------------------------------------------------------------------------

struct field_ref {
  // Points at the host's description of the field and does not own it. indexed tells FIELD[0] from
  // plain FIELD; both have index 0, but an array prints as one element for the first and whole for
  // the second.
  const cvx_host::record_field* field = nullptr;
  std::size_t index = 0;
  bool indexed = false;
};

// FIELD or FIELD[INDEX].
bool parse_field(const std::string& word, field_ref* ref, std::string* error) {
  std::string name = word;
  const std::size_t open = word.find('[');
  if (open != std::string::npos) {
    // The closing bracket must be the last character with at least one character before it. For
    // "a[]" open is 1 and the size 3, so 3 > 2 refuses it; "a[0]" has size 4 and passes.
    if (word.back() != ']' || open + 2 > word.size() - 1) {
      *error = "bad field '" + word + "'";
      return false;
    }
    name = word.substr(0, open);
    int64_t idx = 0;
    // The length leaves out the name and both brackets: "phase[12]" has open 5 and size 9, so two
    // characters from position 6 give "12". Negative numbers are refused before the cast to size_t
    // would turn them into huge ones.
    if (!parse_integer(std::string_view(word).substr(open + 1, word.size() - open - 2), &idx) || idx < 0) {
      *error = "bad index in '" + word + "'";
      return false;
    }
    ref->index = static_cast<std::size_t>(idx);
    ref->indexed = true;
  }
  // Looks up the name without its bracket part, so the index takes no part in finding the field.
  ref->field = cvx_host::frc_record_field(name);
  if (ref->field == nullptr) {
    *error = "unknown record field '" + name + "'";
    return false;
  }
  // A plain FIELD has index 0 and passes for an array as well, so `record FIELD VALUE` on an array
  // sets its first element.
  if (ref->index >= ref->field->count) {
    *error = "index " + std::to_string(ref->index) + " is out of range for " + name + " (" +
             std::to_string(ref->field->count) + (ref->field->count == 1 ? " element)" : " elements)");
    return false;
  }
  return true;
}

void field_range(const cvx_host::record_field& f, int64_t* lo, int64_t* hi) {
  // The limits follow from the element's width: one unsigned byte gives 0..255, two signed bytes
  // give -32768..32767. Values travel as int64_t, so an unsigned 64-bit field stops at INT64_MAX.
  // The wide cases are split off because the shift would overflow there.
  const unsigned bits = static_cast<unsigned>(f.size * 8);
  if (f.is_signed) {
    *lo = bits >= 64 ? INT64_MIN : -(int64_t{1} << (bits - 1));
    *hi = bits >= 64 ? INT64_MAX : (int64_t{1} << (bits - 1)) - 1;
  } else {
    *lo = 0;
    *hi = bits >= 63 ? INT64_MAX : (int64_t{1} << bits) - 1;
  }
}

// Needs a ref that parse_field has filled in, since the range comes from its field. *value is
// written only on success.
bool parse_field_value(const field_ref& ref, const std::string& word, int64_t* value, std::string* error) {
  int64_t lo = 0;
  int64_t hi = 0;
  field_range(*ref.field, &lo, &hi);
  int64_t v = 0;
  if (!parse_integer(word, &v)) {
    *error = "bad number '" + word + "'";
    return false;
  }
  // Refusing the value here keeps it from being cut down to the field's width: 256 for a one-byte
  // unsigned field is an error that quotes 0..255.
  if (v < lo || v > hi) {
    *error = "value " + word + " is out of range for " + ref.field->name + " (" + std::to_string(lo) + ".." +
             std::to_string(hi) + ")";
    return false;
  }
  *value = v;
  return true;
}

// Widens an element of whatever size and sign to int64_t. The index must be below f.count;
// parse_field or the callers' loops see to that.
int64_t field_value(const cvx_host::record_field& f, std::size_t index) {
  int64_t v = 0;
  cvx_host::frc_record_get(f.name, index, &v);
  return v;
}

// A byte array is text: shown up to its first NUL, quoted, other than printable bytes escaped.
bool is_text(const cvx_host::record_field& f) { return f.size == 1 && f.count > 1 && !f.is_signed; }

std::string text_value(const cvx_host::record_field& f) {
  std::string s = "\"";
  // Bounded by the element count, so an array filled to the end without a NUL is still printed
  // whole and no further.
  for (std::size_t i = 0; i < f.count; ++i) {
    const auto c = static_cast<unsigned char>(field_value(f, i));
    if (c == 0) break;
    // Quotes and backslashes get a backslash so that the closing quote and the \x escapes stay
    // unambiguous.
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      s += static_cast<char>(c);
    } else {
      char esc[8];
      // Two hex digits give four characters and a terminator, which fits the eight bytes: a
      // newline becomes \x0a.
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      s += esc;
    }
  }
  return s + "\"";
}

void print_field(session& s, const field_ref& ref) {
  const cvx_host::record_field& f = *ref.field;
  // The index is tested first, so one element of a text field prints as a number while the whole
  // field prints as a quoted string.
  if (ref.indexed) {
    s.out() << f.name << "[" << ref.index << "] = " << field_value(f, ref.index) << "\n";
  } else if (is_text(f)) {
    s.out() << f.name << " = " << text_value(f) << "\n";
  } else if (f.count == 1) {
    s.out() << f.name << " = " << field_value(f, 0) << "\n";
  } else {
    s.out() << f.name << " =";
    for (std::size_t i = 0; i < f.count; ++i) s.out() << " " << field_value(f, i);
    s.out() << "\n";
  }
}

bool cmd_record(session&, const command_args& a, std::string* error) {
  field_ref ref;
  int64_t v = 0;
  // The field has to be parsed before the value, whose range depends on it. The record is written
  // only when both are good.
  if (!parse_field(a.words[0], &ref, error) || !parse_field_value(ref, a.words[1], &v, error)) return false;
  cvx_host::frc_record_set(ref.field->name, ref.index, v);
  return true;
}

bool cmd_record_missing(session&, const command_args& a, std::string* error) {
  bool on = false;
  if (!parse_on_off(a.words[0], &on, error)) return false;
  cvx_host::frc_record_set_missing(on);
  return true;
}

bool cmd_print_record(session& s, const command_args& a, std::string* error) {
  if (a.words.empty()) {
    // Built as not indexed, so arrays are listed whole and byte arrays as text.
    for (const cvx_host::record_field& f : cvx_host::frc_record_fields()) print_field(s, {&f, 0, false});
    return true;
  }
  field_ref ref;
  if (!parse_field(a.words[0], &ref, error)) return false;
  print_field(s, ref);
  return true;
}

bool cmd_expect_record(session&, const command_args& a, std::string* error) {
  field_ref ref;
  int64_t want = 0;
  // The expected value must itself fit the field, so an expectation that could never hold is
  // reported as out of range and not as a mismatch.
  if (!parse_field(a.words[0], &ref, error) || !parse_field_value(ref, a.words[1], &want, error)) return false;
  const int64_t got = field_value(*ref.field, ref.index);
  if (got == want) return true;
  *error = "record " + a.words[0] + " = " + std::to_string(got) + ", expected " + std::to_string(want);
  return false;
}

// ---- registers ------------------------------------------------------------------------------

bool parse_u32(const std::string& word, uint32_t* value, std::string* error) {
  int64_t v = 0;
  if (!parse_in_range(word, 0, UINT32_MAX, &v, error)) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// Without leading zeros, unlike the values printed through hex32. The longest result, 0xffffffff,
// is ten characters and a terminator.
std::string reg_name(uint32_t reg) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(reg));
  return buf;
}

bool cmd_reg(session&, const command_args& a, std::string* error) {
  uint32_t reg = 0;
  uint32_t value = 0;
  if (!parse_u32(a.words[0], &reg, error) || !parse_u32(a.words[1], &value, error)) return false;
  cvx_host::reg_poke(reg, value);
  return true;
}

bool cmd_reg_preset(session&, const command_args& a, std::string* error) {
  uint32_t reg = 0;
  uint32_t value = 0;
  if (!parse_u32(a.words[0], &reg, error) || !parse_u32(a.words[1], &value, error)) return false;
  cvx_host::reg_preset(reg, value);
  return true;
}

bool cmd_print_reg(session& s, const command_args& a, std::string* error) {
  // All words are parsed before the first line is printed, so one bad address gives an error and
  // no partial list.
  std::vector<uint32_t> regs;
  for (const std::string& w : a.words) {
    uint32_t reg = 0;
    if (!parse_u32(w, &reg, error)) return false;
    regs.push_back(reg);
  }
  for (uint32_t reg : regs) s.out() << "reg " << reg_name(reg) << " = " << hex32(cvx_host::reg_value(reg)) << "\n";
  return true;
}

bool cmd_expect_reg(session&, const command_args& a, std::string* error) {
  uint32_t reg = 0;
  uint32_t want = 0;
  if (!parse_u32(a.words[0], &reg, error) || !parse_u32(a.words[1], &want, error)) return false;
  // The whole 32-bit word is compared, so an expectation about one bit field has to state the
  // other bits as well.
  const uint32_t got = cvx_host::reg_value(reg);
  if (got == want) return true;
  *error = "reg " + reg_name(reg) + " = " + hex32(got) + ", expected " + hex32(want);
  return false;
}

bool cmd_print_writes(session& s, const command_args&, std::string*) {
  const std::vector<cvx_host::reg_write>& log = cvx_host::reg_write_log();
  s.out() << "writes: " << log.size() << "\n";
  for (const cvx_host::reg_write& w : log) s.out() << cvx_host::format_write(w) << "\n";
  // log refers to the host's own log, so this has to come after the loop. It makes the next print
  // start with the writes that follow this one.
  cvx_host::reg_write_log_clear();
  return true;
}

// The count of writes by kind and the first and last few, for write bursts such as the
// load-time defaults.
bool cmd_print_writes_summary(session& s, const command_args&, std::string*) {
  constexpr std::size_t shown = 3;
  const std::vector<cvx_host::reg_write>& log = cvx_host::reg_write_log();
  // The counters stand for by_cpu, reg and bits in that order, which is the order the summary line
  // prints them in.
  std::size_t by_kind[3] = {0, 0, 0};
  for (const cvx_host::reg_write& w : log) {
    switch (w.kind) {
      case cvx_host::write_kind::by_cpu: ++by_kind[0]; break;
      case cvx_host::write_kind::reg: ++by_kind[1]; break;
      case cvx_host::write_kind::bits: ++by_kind[2]; break;
    }
  }
  s.out() << "writes: " << log.size() << " (BY_CPU " << by_kind[0] << ", REG " << by_kind[1] << ", BITS "
          << by_kind[2] << ")\n";
  const std::size_t first = log.size() < shown ? log.size() : shown;
  for (std::size_t i = 0; i < first; ++i) s.out() << "first: " << cvx_host::format_write(log[i]) << "\n";
  // Keeps the two lists from overlapping. With 10 entries the first list shows 0 to 2 and the last
  // 7 to 9; with 5 it shows 3 and 4; with 3 or fewer the last list is empty.
  const std::size_t last_from = log.size() - first < shown ? first : log.size() - shown;
  for (std::size_t i = last_from; i < log.size(); ++i) s.out() << "last: " << cvx_host::format_write(log[i]) << "\n";
  // The entries that were only counted are dropped too, so a full `print writes` has to come
  // before the summary, not after it.
  cvx_host::reg_write_log_clear();
  return true;
}

// reg-frames ADDR [VALUE...]: before each following frame ADDR takes the next value, cycling;
// without values the schedule of ADDR ends.
bool cmd_reg_frames(session&, const command_args& a, std::string* error) {
  uint32_t reg = 0;
  if (!parse_u32(a.words[0], &reg, error)) return false;
  // All values are collected before the schedules change, so a bad word leaves the register's
  // current schedule running.
  std::vector<uint32_t> values;
  for (std::size_t i = 1; i < a.words.size(); ++i) {
    uint32_t v = 0;
    if (!parse_u32(a.words[i], &v, error)) return false;
    values.push_back(v);
  }
  std::vector<reg_schedule>& all = frames().schedules;
  // Removing the old entry first keeps at most one schedule per register. A new one starts from
  // its first value, wherever the old one had got to.
  std::erase_if(all, [reg](const reg_schedule& r) { return r.reg == reg; });
  // With no values the removal above was all there was to do. The register is not put back, so it
  // keeps what it last held.
  if (!values.empty()) all.push_back({reg, std::move(values), 0});
  return true;
}

bool cmd_frame_report(session&, const command_args& a, std::string* error) {
  bool on = false;
  if (!parse_on_off(a.words[0], &on, error)) return false;
  frames().report = on;
  return true;
}

bool cmd_fb_report(session&, const command_args& a, std::string* error) {
  bool on = false;
  if (!parse_on_off(a.words[0], &on, error)) return false;
  frames().fb_report = on;
  return true;
}

bool cmd_clear_writes(session&, const command_args&, std::string*) {
  // Drops the log unprinted, so that a scenario can skip setup writes and have the next print show
  // only the step it is about.
  cvx_host::reg_write_log_clear();
  return true;
}

// ---- debug variables ------------------------------------------------------------------------

// frc_module_name points into this while a scenario has set it.
std::string& module_name_text() {
  // Static because frc_module_name is a plain pointer that is read long after the command's own
  // words are gone.
  static std::string text;
  return text;
}

bool cmd_dbg(session&, const command_args& a, std::string* error) {
  const std::string& name = a.words[0];
  if (name == "frc_module_name") {
    // The assignment may move the string's storage, so the pointer is taken again straight after
    // it.
    module_name_text() = a.words[1];
    frc_module_name = module_name_text().c_str();
    return true;
  }
  // The name is settled before the value is parsed, so an unknown variable is reported ahead of a
  // bad number. Both variables are plain unsigned ints and share the code below.
  unsigned int* var = name == "frc_dbg_en" ? &frc_dbg_en : name == "frc_module_log_level" ? &frc_module_log_level : nullptr;
  if (var == nullptr) {
    *error = "unknown debug variable '" + name + "'";
    return false;
  }
  uint32_t v = 0;
  if (!parse_u32(a.words[1], &v, error)) return false;
  *var = v;
  return true;
}

bool cmd_print_dbg(session& s, const command_args&, std::string*) {
  s.out() << "frc_dbg_en = " << frc_dbg_en << "\n";
  s.out() << "frc_module_log_level = " << frc_module_log_level << "\n";
  // Streaming a null char pointer is undefined, so the unset case gets a text of its own.
  s.out() << "frc_module_name = " << (frc_module_name != nullptr ? frc_module_name : "(null)") << "\n";
  return true;
}

// The counts are the fewest and most words after the name, with -1 for no upper limit. Handlers
// index a.words up to the minimum without checking, and test for emptiness only where the minimum
// is 0. The flag marks `store`, whose text comes from a.text.
const command frc_table[] = {
    {"record", 2, 2, false, "record FIELD[INDEX] VALUE", cmd_record},
    {"record-missing", 1, 1, false, "record-missing on|off", cmd_record_missing},
    {"expect-record", 2, 2, false, "expect-record FIELD[INDEX] VALUE", cmd_expect_record},
    {"reg", 2, 2, false, "reg ADDR VALUE", cmd_reg},
    {"reg-preset", 2, 2, false, "reg-preset ADDR VALUE", cmd_reg_preset},
    {"expect-reg", 2, 2, false, "expect-reg ADDR VALUE", cmd_expect_reg},
    {"call", 1, 1, false, "call SLOT", cmd_call},
    {"show", 1, 1, false, "show TYPE", cmd_show},
    {"store", 1, 1, true, "store TYPE TEXT...", cmd_store},
    {"dbg", 2, 2, false, "dbg NAME VALUE", cmd_dbg},
    {"print record", 0, 1, false, "print record [FIELD[INDEX]]", cmd_print_record},
    {"print writes", 0, 0, false, "print writes", cmd_print_writes},
    {"print writes-summary", 0, 0, false, "print writes-summary", cmd_print_writes_summary},
    {"print reg", 1, -1, false, "print reg ADDR...", cmd_print_reg},
    {"print slots", 0, 0, false, "print slots", cmd_print_slots},
    {"print dbg", 0, 0, false, "print dbg", cmd_print_dbg},
    {"clear writes", 0, 0, false, "clear writes", cmd_clear_writes},
    {"reg-frames", 1, -1, false, "reg-frames ADDR [VALUE...]", cmd_reg_frames},
    {"frame-report", 1, 1, false, "frame-report on|off", cmd_frame_report},
    {"fb-report", 1, 1, false, "fb-report on|off", cmd_fb_report},
};

void reset() {
  cvx_host::frc_host_reset();
  module_name_text().clear();
  // A fresh state drops the schedules, turns both reports off and forgets the last new-frame
  // result, so that nothing of one scenario reaches the frames of the next.
  frames() = frame_state{};
}

}  // namespace

// extern gives the const object external linkage, as for the deinterlace host. The table, reset,
// frame_active and run_frame named here are this file's own, kept apart from the other host's
// functions of the same names by the unnamed namespaces.
extern const host_interface frc_host_interface = {"frc", frc_table, reset, frame_active, run_frame};

}  // namespace tvpq
