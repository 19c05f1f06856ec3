// Commands for the deinterlace host: one frame's statistics buffers and site records, the
// register file behind reg_ops, hardware initialisation, both processing sites of a buffer
// slot and instance, and the debug parameter text.
#include <memory>
#include <ostream>
#include <vector>

#include <cvx_media/di.h>
#include <cvx_media_host/di_host.h>

#include "scenario.h"

namespace tvpq {

namespace {

// The host's buffers and site records; the slot and instance are set per command.
std::unique_ptr<cvx_host::di_frame>& frame_ptr() {
  // The frame is held by pointer behind a function-local static, so it is built on demand and
  // reset() can swap in a new object through the returned reference.
  static std::unique_ptr<cvx_host::di_frame> f;
  return f;
}
cvx_host::di_frame& frame() {
  // Built on first use, so a command works even if reset() has not run yet. A reference taken from
  // frame() dangles once reset() replaces the object, so take it anew in each command.
  if (!frame_ptr()) frame_ptr() = std::make_unique<cvx_host::di_frame>(0, 0);
  return *frame_ptr();
}

// Writes already shown by `print di-writes`.
size_t& writes_shown() {
  // A position in the host's write log, not a copy of it: entries below it have been reported.
  // cmd_print_writes moves it to the end of the log and reset() puts it back to 0.
  static size_t n = 0;
  return n;
}

// Buffer slot used by the next `frames` frame.
unsigned& frames_slot() {
  // Only run_frame advances this. The slots named in di-dae, di-dpe and di-frame leave it alone,
  // so those commands can be mixed with `frames` without disturbing its rotation.
  static unsigned n = 0;
  return n;
}
bool& frames_initialised() {
  // Set by run_frame alone. A di-hw-init command does not set it, so the first `frames` frame
  // after a reset calls the initialisation callback even if the scenario already did.
  static bool b = false;
  return b;
}

// The commands that call through di_table() do so without a null check of their own, so this has
// to come before the first use of the table in each of them.
bool require_table(std::string* error) {
  if (cvx_host::di_table() == nullptr) {
    *error = "no deinterlace table is registered (load weavix)";
    return false;
  }
  return true;
}

// Reads the instance from word `at` and the slot from the word after it. Both are parsed before
// the frame is touched, so a bad second word leaves the earlier instance and slot in place.
bool parse_slot(const command_args& a, size_t at, std::string* error) {
  int64_t inst = 0, slot = 0;
  // Indices outside the module's records are accepted on purpose: the module must refuse them.
  if (!parse_in_range(a.words[at], 0, UINT32_MAX, &inst, error) ||
      !parse_in_range(a.words[at + 1], 0, UINT32_MAX, &slot, error))
    return false;
  // One call serves both site records, which is why di-frame can run the two sites after a single
  // parse.
  frame().set_slot(static_cast<uint32_t>(inst), static_cast<uint32_t>(slot));
  return true;
}

bool parse_buffer(const std::string& word, cvx_host::di_buffer* b, std::string* error) {
  if (cvx_host::di_buffer_from_name(word, b)) return true;
  *error = "unknown buffer '" + word + "' (dae, me, inp, dpe, dblk_h, dblk_v)";
  return false;
}

// di-size NR_W NR_H ME_W ME_H
bool cmd_size(session&, const command_args& a, std::string* error) {
  int64_t v[4] = {};
  // All four sizes are parsed before any is stored, so a bad word leaves the old sizes whole. The
  // limit of 65535 is what makes the uint16_t casts below lossless.
  for (size_t i = 0; i < 4; ++i)
    if (!parse_in_range(a.words[i], 0, 65535, &v[i], error)) return false;
  frame().dae.nr_xsize = static_cast<uint16_t>(v[0]);
  frame().dae.nr_ysize = static_cast<uint16_t>(v[1]);
  frame().dae.me_xsize = static_cast<uint16_t>(v[2]);
  frame().dae.me_ysize = static_cast<uint16_t>(v[3]);
  return true;
}

// di-ctx FIELD VALUE: a word of both site records.
bool cmd_ctx(session&, const command_args& a, std::string* error) {
  int64_t v = 0;
  // The value is checked before the field name, so a line with both wrong reports the number.
  if (!parse_in_range(a.words[1], 0, UINT32_MAX, &v, error)) return false;
  const uint32_t u = static_cast<uint32_t>(v);
  const std::string& f = a.words[0];
  cvx_host::di_frame& fr = frame();
  if (f == "format_flags") {
    fr.dae.format_flags = u;
    fr.dpe.format_flags = u;
  } else if (f == "v_sig_fmt") {
    fr.dae.v_sig_fmt = u;
    fr.dpe.v_sig_fmt = u;
  } else if (f == "hdr_flag") {
    fr.dae.hdr_flag = u;
    fr.dpe.hdr_flag = u;
  } else if (f == "hw_reset_req") {
    // This field is written to the dae record alone and dbdr_flag to the dpe record alone; the
    // three fields above go to both so that the two sites agree on the format.
    fr.dae.hw_reset_req = u;
  } else if (f == "dbdr_flag") {
    fr.dpe.dbdr_flag = u;
  } else {
    *error = "unknown field '" + f + "' (format_flags, v_sig_fmt, hdr_flag, hw_reset_req, dbdr_flag)";
    return false;
  }
  return true;
}

// di-word BUFFER OFFSET VALUE: one statistics word at a byte offset.
bool cmd_word(session&, const command_args& a, std::string* error) {
  // The buffer must be parsed first, because its size sets the offset limit: the last accepted
  // offset is the size minus 4, where one whole word still fits. The value may be spelled signed
  // or unsigned; -1 and 4294967295 both store 0xffffffff.
  cvx_host::di_buffer b{};
  int64_t off = 0, v = 0;
  if (!parse_buffer(a.words[0], &b, error) ||
      !parse_in_range(a.words[1], 0, static_cast<int64_t>(cvx_host::di_buffer_bytes(b)) - 4, &off, error) ||
      !parse_in_range(a.words[2], INT32_MIN, UINT32_MAX, &v, error))
    return false;
  // The range has already been checked above, so a refusal here is reported as a misaligned
  // offset: 0x838 is a multiple of 4, 0x83a is not.
  if (!frame().set_word(b, static_cast<size_t>(off), static_cast<uint32_t>(v))) {
    *error = "offset " + a.words[1] + " is not a multiple of 4";
    return false;
  }
  return true;
}

// di-fill BUFFER VALUE: every word of a buffer.
bool cmd_fill(session&, const command_args& a, std::string* error) {
  cvx_host::di_buffer b{};
  int64_t v = 0;
  if (!parse_buffer(a.words[0], &b, error) || !parse_in_range(a.words[1], INT32_MIN, UINT32_MAX, &v, error))
    return false;
  // Iterating by reference writes into the frame's own buffer. As with di-word, the words belong
  // to the shared frame and not to this one command.
  for (uint32_t& w : frame().words(b)) w = static_cast<uint32_t>(v);
  return true;
}

// di-reg REG VALUE: the value a register reads until the module writes it.
bool cmd_reg(session&, const command_args& a, std::string* error) {
  int64_t r = 0, v = 0;
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &r, error) ||
      !parse_in_range(a.words[1], INT32_MIN, UINT32_MAX, &v, error))
    return false;
  // A negative value is accepted and stored as its 32-bit pattern, so -1 presets 0xffffffff. The
  // register address itself must not be negative.
  cvx_host::di_reg_preset(static_cast<uint32_t>(r), static_cast<uint32_t>(v));
  return true;
}

// di-hw-init INSTANCE: callback slot 2 with the current sizes.
bool cmd_hw_init(session& s, const command_args& a, std::string* error) {
  if (!require_table(error)) return false;
  int64_t inst = 0;
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &inst, error)) return false;
  // The command names no slot, so slot 0 is selected. The instance is not limited to the valid
  // ones, which lets a scenario show how the module answers a bad index.
  frame().set_slot(static_cast<uint32_t>(inst), 0);
  const int r = cvx_host::di_table()->dae_hw_init(&frame().dae, &cvx_host::di_reg_ops());
  // The callback's status is printed as a result and does not fail the line; only a missing table
  // or a bad word does.
  s.out() << "di hw-init instance " << inst << ": " << r << "\n";
  return true;
}

// Runs read, calc and write in that order on the one dae record. Each stage is called whatever the
// one before returned, so the output shows the module's answer at all three. The caller must have
// checked the table and set the slot.
void run_dae(session& s) {
  const di_func_table* t = cvx_host::di_table();
  reg_ops* ops = &cvx_host::di_reg_ops();
  const int r = t->dae_read(&frame().dae, ops);
  const int c = t->dae_calc(&frame().dae, ops);
  const int w = t->dae_write(&frame().dae, ops);
  // Instance and slot are taken from the record after the calls, not from the command's words, so
  // the line shows what the record really held.
  s.out() << "di dae instance " << frame().dae.instance_id << " slot " << frame().dae.dae_ro_buf->buf_idx
          << ": read " << r << ", calc " << c << ", write " << w << "\n";
}

// Same sequence as run_dae for the second site and with the same preconditions. The calc callback
// here takes no register access, only the record.
void run_dpe(session& s) {
  const di_func_table* t = cvx_host::di_table();
  reg_ops* ops = &cvx_host::di_reg_ops();
  const int r = t->dpe_read(&frame().dpe, ops);
  const int c = t->dpe_calc(&frame().dpe);
  const int w = t->dpe_write(&frame().dpe, ops);
  s.out() << "di dpe instance " << frame().dpe.instance_id << " slot " << frame().dpe.dpe_ro_buf->buf_idx
          << ": read " << r << ", calc " << c << ", write " << w << "\n";
}

// di-dae INSTANCE SLOT, di-dpe INSTANCE SLOT, di-frame INSTANCE SLOT (both sites).
bool cmd_dae(session& s, const command_args& a, std::string* error) {
  // The table check comes first, so without a loaded module the line fails before its words are
  // parsed and the frame keeps its slot.
  if (!require_table(error) || !parse_slot(a, 0, error)) return false;
  run_dae(s);
  return true;
}
bool cmd_dpe(session& s, const command_args& a, std::string* error) {
  if (!require_table(error) || !parse_slot(a, 0, error)) return false;
  run_dpe(s);
  return true;
}
bool cmd_frame(session& s, const command_args& a, std::string* error) {
  if (!require_table(error) || !parse_slot(a, 0, error)) return false;
  // The dae site runs before the dpe site, the same order run_frame uses. Scenarios that want the
  // sites apart or interleaved across slots use di-dae and di-dpe.
  run_dae(s);
  run_dpe(s);
  return true;
}

// di-show TYPE
bool cmd_show(session& s, const command_args& a, std::string* error) {
  if (!require_table(error)) return false;
  int64_t type = 0;
  if (!parse_in_range(a.words[0], INT32_MIN, INT32_MAX, &type, error)) return false;
  std::vector<char> buf(4096, '\0');
  const int n = cvx_host::di_table()->param_show(static_cast<int>(type), buf.data());
  // The return value doubles as the text length: a positive n prints the first n characters, while
  // zero or a negative status prints no text. The status line follows in both cases.
  s.out() << std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0u);
  s.out() << "di show " << type << ": " << n << "\n";
  return true;
}

// di-store TYPE TEXT
bool cmd_store(session& s, const command_args& a, std::string* error) {
  if (!require_table(error)) return false;
  int64_t type = 0;
  if (!parse_in_range(a.words[0], INT32_MIN, INT32_MAX, &type, error)) return false;
  // The length leaves out the terminator that c_str() supplies: for "debug_level 100" the module
  // is told 15. Its status is printed and does not fail the line.
  const int r = cvx_host::di_table()->param_store(static_cast<int>(type), a.text.c_str(),
                                                  static_cast<int>(a.text.size()));
  s.out() << "di store " << type << " \"" << a.text << "\": " << r << "\n";
  return true;
}

// print di-writes [MAX]: register writes since the last print, at most MAX of them listed.
bool cmd_print_writes(session& s, const command_args& a, std::string* error) {
  // The limit applies to the listing alone. `print di-writes 0` prints just the count and still
  // marks the writes as shown.
  int64_t max = 64;
  if (!a.words.empty() && !parse_in_range(a.words[0], 0, 1000000, &max, error)) return false;
  const auto& log = cvx_host::di_reg_write_log();
  size_t& shown = writes_shown();
  // A log shorter than the mark has been emptied since the last print. Starting again from 0 keeps
  // the unsigned subtraction below from wrapping to a huge count.
  if (shown > log.size()) shown = 0;
  const size_t n = log.size() - shown;
  s.out() << "di writes: " << n << "\n";
  // With 50 entries logged, 10 already shown and MAX 4, n is 40: entries 10 to 13 are listed and
  // the next line says 36 more.
  for (size_t i = 0; i < n && i < static_cast<size_t>(max); ++i)
    s.out() << "  " << cvx_host::di_format_write(log[shown + i]) << "\n";
  if (n > static_cast<size_t>(max)) s.out() << "  ... " << (n - static_cast<size_t>(max)) << " more\n";
  // The mark moves past the unlisted writes too, so the next print covers only what is written
  // after this one.
  shown = log.size();
  return true;
}

// print di-reg REG...
bool cmd_print_reg(session& s, const command_args& a, std::string* error) {
  // Each register is printed as soon as its word is parsed, so those ahead of a bad word still
  // appear in the output.
  for (const std::string& w : a.words) {
    int64_t r = 0;
    if (!parse_in_range(w, 0, UINT32_MAX, &r, error)) return false;
    s.out() << "di reg " << hex32(static_cast<uint32_t>(r)) << " = " << hex32(cvx_host::di_reg_value(static_cast<uint32_t>(r)))
            << "\n";
  }
  return true;
}

// print di-motion: what the last frame left in the deinterlacer, read back from the registers:
// the motion mode and the first motion detector fields, the MCDI gain and the DCT blend gain.
bool cmd_print_motion(session& s, const command_args&, std::string*) {
  // Takes count bits from start upwards: start 24 and count 4 give bits 24 to 27, so 0x05000000
  // yields 5. The count must stay below 32, as a 32-bit shift of 1u is undefined.
  auto bits = [](uint32_t reg, uint32_t start, uint32_t count) {
    return (cvx_host::di_reg_value(reg) >> start) & ((1u << count) - 1u);
  };
  // This reads the host's register file and not the module, so it needs no registered table and
  // also works after an unload.
  s.out() << "di motion: mode " << bits(0xaa01, 24, 4) << ", fields " << bits(0xaa01, 16, 8) << " "
          << bits(0xaa01, 8, 8) << " " << bits(0xaa01, 0, 8) << ", mcdi gain " << bits(0xd401, 0, 6) << "\n";
  s.out() << "di dct: gain " << bits(0xd717, 16, 9) << ", stage " << bits(0xd720, 10, 3) << "\n";
  return true;
}

// print di-version: the text the module registered.
bool cmd_print_version(session& s, const command_args&, std::string* error) {
  if (!require_table(error)) return false;
  s.out() << "di version = \"" << cvx_host::di_version() << "\"\n";
  return true;
}

// The two numbers are the fewest and most words after the name, with -1 for no upper limit. The
// flag marks the command whose handler reads the rest of the line from a.text. Handlers index
// a.words up to the minimum without checking, so a lower minimum needs a check in the handler.
const command di_table[] = {
    {"di-size", 4, 4, false, "di-size NR_W NR_H ME_W ME_H", cmd_size},
    {"di-ctx", 2, 2, false, "di-ctx FIELD VALUE", cmd_ctx},
    {"di-word", 3, 3, false, "di-word BUFFER OFFSET VALUE", cmd_word},
    {"di-fill", 2, 2, false, "di-fill BUFFER VALUE", cmd_fill},
    {"di-reg", 2, 2, false, "di-reg REG VALUE", cmd_reg},
    {"di-hw-init", 1, 1, false, "di-hw-init INSTANCE", cmd_hw_init},
    {"di-dae", 2, 2, false, "di-dae INSTANCE SLOT", cmd_dae},
    {"di-dpe", 2, 2, false, "di-dpe INSTANCE SLOT", cmd_dpe},
    {"di-frame", 2, 2, false, "di-frame INSTANCE SLOT", cmd_frame},
    {"di-show", 1, 1, false, "di-show TYPE", cmd_show},
    {"di-store", 1, 1, true, "di-store TYPE TEXT...", cmd_store},
    {"print di-writes", 0, 1, false, "print di-writes [MAX]", cmd_print_writes},
    {"print di-reg", 1, -1, false, "print di-reg REG...", cmd_print_reg},
    {"print di-version", 0, 0, false, "print di-version", cmd_print_version},
    {"print di-motion", 0, 0, false, "print di-motion", cmd_print_motion},
};

// The marks kept here describe the host's log and hardware state, so they have to go back together
// with the host. A stale frames_initialised, for one, would skip the initialisation of the next
// scenario's first frame.
void reset() {
  cvx_host::di_host_reset();
  frame_ptr() = std::make_unique<cvx_host::di_frame>(0, 0);
  writes_shown() = 0;
  frames_slot() = 0;
  frames_initialised() = false;
}

// run_frame calls through the table without checking it, so it depends on this having been true.
bool frame_active() { return cvx_host::di_table() != nullptr; }

// One frame on instance 0: the first one initialises the hardware, then each frame takes the
// next buffer slot.
bool run_frame(session& s, std::string*) {
  if (!frames_initialised()) {
    frame().set_slot(0, 0);
    // The status is dropped here; a scenario that wants to see it uses di-hw-init.
    cvx_host::di_table()->dae_hw_init(&frame().dae, &cvx_host::di_reg_ops());
    frames_initialised() = true;
  }
  frame().set_slot(0, frames_slot());
  // The slot wraps to 0 after the last one and carries on across `frames` commands: after a reset,
  // `frames 2` uses slots 0 and 1 and a later one goes on from there. The stages' results are only
  // printed, so a refused frame still returns true.
  frames_slot() = (frames_slot() + 1) % DI_BUF_SLOTS;
  run_dae(s);
  run_dpe(s);
  return true;
}

}  // namespace

// A const object at namespace scope has internal linkage by default; extern makes this one visible
// to other source files, as it does for the scenario text below.
extern const host_interface di_host_interface = {"di", di_table, reset, frame_active, run_frame};

// Built-in scenario of the deinterlace module.
extern const char weavix_scenario_text[] = R"(# weavix: deinterlace and noise-reduction control on a 1080i input
echo == load ==
load weavix
print di-version
echo == hardware initialisation: 1920x540 fields, ME 960x540, interlaced ==
di-size 1920 540 960 540
di-ctx format_flags 0x8080
di-ctx v_sig_fmt 3
di-hw-init 0
print di-writes 4
echo -- a second initialisation writes nothing
di-hw-init 1
print di-writes
echo == tunables ==
di-show 2
di-store 2 fw_nr_7_flag_mode 1
di-store 5 fw_ne_noise_level_final_ofst 200
di-store 5 fw_special_diff0_thd -1
di-show 24
di-store 24 fw_bld_alpha 12abc
echo == one frame in slot 3 of instance 0: frame difference 4059172 on the overlay ==
di-word dae 0x838 4059172
di-word dae 0x7d0 37000000
di-frame 0 3
print di-writes 40
print di-reg 0xd526 0xd527 0xd528 0xd529 0xd52a
echo == eight frames in flight, then their output sites ==
di-store 1 debug_level 100
di-word dae 0x838 11111111
di-dae 0 0
di-word dae 0x838 22222222
di-dae 0 1
di-dpe 0 1
di-dpe 0 0
di-store 1 debug_level 1
print di-writes 0
echo == a frame with a bad buffer slot is refused ==
di-frame 0 8
echo == default register re-write on request ==
di-store 1 reg_update 2
di-frame 1 5
print di-writes 0
echo == frames ==
frames 2
print di-writes 0
echo == motion preset and DCT blend gain per frame ==
echo -- firmware owns the DCT gain field; strongly mapped blocks: blend in by a tenth per frame
di-reg 0xd718 0x40000000
di-reg 0xd752 1
di-store 24 fw_bld_alpha 1
di-frame 0 4
print di-motion
di-store 1 fw_di_mot_force_mode 1
di-frame 0 4
print di-motion
di-store 1 fw_di_mot_force_mode 5
di-frame 0 4
print di-motion
echo -- weakly mapped blocks: the gain falls back
di-reg 0xd743 1
di-reg 0xd752 0
di-store 1 fw_di_mot_force_mode 0
di-frame 0 4
print di-motion
echo == unload ==
unload weavix
)";

}  // namespace tvpq
