// Commands for the local-dimming host: the host record and its configuration, panel and
// statistics, the zone statistics the hardware would measure, vsyncs (by hand or from the
// clock), the disable command, the register writes, and the zone levels the module produced.
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include <cvx_media/ldim.h>
#include <cvx_media_host/ldim_host.h>
#include <kernel_host/kernel_host.h>

#include "scenario.h"

namespace tvpq {

namespace {

// Drives the local-dimming host through the record, configuration, panel and statistics that
// cvx_host owns; no copy is kept here, so the module and the commands see the same memory. Control
// reaches the module through the callbacks in the record, or by writing arrays looked up by symbol
// in the loaded lumora module. The order matters: ldim-host comes before load, ldim-ready and some
// jiffies lead to binding, and zone statistics, vsyncs and level printing are refused until then.
// A typical round sets statistics, runs a vsync and prints a stage. Handlers parse their numbers
// before they write, so a rejected line leaves the host as it was.
ldc_fw_record& rec() { return cvx_host::ldim_record(); }

// Follows the panel size that ldim-host set: 6 rows by 8 columns give 48 zones.
int zones() { return cvx_host::ldim_panel().row * cvx_host::ldim_panel().col; }

// Binding needs both the installed flag and the vsync callback. Commands that go on to use the
// module's callbacks or zone statistics call this first.
bool require_bound(std::string* error) {
  if (rec().installed != 1 || rec().vsync_cb == nullptr) {
    *error = "local dimming is not bound (load lumora, then ldim-ready and a jiffy)";
    return false;
  }
  return true;
}

// ldim-host CHIP ROWS COLS: a fresh host (before load).
bool cmd_host(session&, const command_args& a, std::string* error) {
  int64_t chip = 0, rows = 0, cols = 0;
  // All three words are parsed before the reset, so a bad COLS does not leave a half-configured
  // host. The 0..255 range makes the narrowing to uint8_t lossless.
  if (!parse_in_range(a.words[0], 0, 255, &chip, error) || !parse_in_range(a.words[1], 0, 255, &rows, error) ||
      !parse_in_range(a.words[2], 0, 255, &cols, error))
    return false;
  cvx_host::ldim_host_reset(static_cast<uint8_t>(chip), static_cast<uint8_t>(rows), static_cast<uint8_t>(cols));
  return true;
}

// Only raises the flag. The module notices it at a later poll, so a scenario must advance jiffies
// before it relies on the binding.
bool cmd_ready(session&, const command_args&, std::string*) {
  rec().ready = 1;
  return true;
}

// Replaces the whole control word instead of OR-ing bits in. A scenario that has set 0x100 and
// wants to add 0x200 must therefore write 0x300.
bool cmd_ctrl(session&, const command_args& a, std::string* error) {
  int64_t v = 0;
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &v, error)) return false;
  rec().fw_ctrl = static_cast<uint32_t>(v);
  return true;
}

// ldim-conf fw_sel|level_idx|hw_reinit VALUE
bool cmd_conf(session&, const command_args& a, std::string* error) {
  int64_t v = 0;
  if (!parse_in_range(a.words[1], 0, 255, &v, error)) return false;
  ldc_fw_conf& c = cvx_host::ldim_conf();
  const std::string& f = a.words[0];
  // Maps the name to the address of the byte to change; an unknown name gives null and is rejected
  // below. The value was parsed first, so a line with both a bad number and a bad name reports the
  // number.
  uint8_t* field = f == "fw_sel" ? &c.fw_sel : f == "level_idx" ? &c.level_idx : f == "hw_reinit" ? &c.hw_reinit : nullptr;
  if (field == nullptr) {
    *error = "unknown conf field '" + f + "'";
    return false;
  }
  *field = static_cast<uint8_t>(v);
  return true;
}

// ldim-panel func_en|remap_en VALUE
bool cmd_panel(session&, const command_args& a, std::string* error) {
  int64_t v = 0;
  if (!parse_in_range(a.words[1], 0, 255, &v, error)) return false;
  ldc_panel_info& p = cvx_host::ldim_panel();
  const std::string& f = a.words[0];
  // Only these two switches can be changed here. The row and column counts come from ldim-host,
  // because the zone indexing in this file depends on them.
  uint8_t* field = f == "func_en" ? &p.func_en : f == "remap_en" ? &p.remap_en : nullptr;
  if (field == nullptr) {
    *error = "unknown panel field '" + f + "'";
    return false;
  }
  *field = static_cast<uint8_t>(v);
  return true;
}

// Reads four words starting at index at. The caller must guarantee that they exist, which the word
// counts in ldim_table do: 4 words with at 0 for ldim-zones, 8 words with at 4 for ldim-window.
// The target is assigned only after all four have parsed.
bool parse_stat(const std::vector<std::string>& w, std::size_t at, ldc_zone_stat* z, std::string* error) {
  int64_t v[4] = {};
  for (int i = 0; i < 4; ++i)
    if (!parse_in_range(w[at + i], 0, 4095, &v[i], error)) return false;
  *z = {static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]),
        static_cast<uint32_t>(v[3])};
  return true;
}

// ldim-zones AVG MAX95 MAX MIN: every zone.
bool cmd_zones(session&, const command_args& a, std::string* error) {
  if (!require_bound(error)) return false;
  ldc_zone_stat z{};
  if (!parse_stat(a.words, 0, &z, error)) return false;
  // Builds one copy of the statistic per zone, so a 6 x 8 panel passes a vector of 48 equal
  // entries.
  return cvx_host::ldim_set_zone_stats(std::vector<ldc_zone_stat>(static_cast<std::size_t>(zones()), z));
}

// ldim-window ROW0 COL0 ROW1 COL1 AVG MAX95 MAX MIN: the zones of a rectangle (inclusive).
bool cmd_window(session&, const command_args& a, std::string* error) {
  if (!require_bound(error)) return false;
  const int rows = cvx_host::ldim_panel().row, cols = cvx_host::ldim_panel().col;
  int64_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  // The first corner is the lower bound for the second, so the rectangle is never inverted and the
  // loops below stay inside the panel. A panel with no rows or no columns has an upper bound of
  // -1, which rejects every corner.
  if (!parse_in_range(a.words[0], 0, rows - 1, &r0, error) || !parse_in_range(a.words[1], 0, cols - 1, &c0, error) ||
      !parse_in_range(a.words[2], r0, rows - 1, &r1, error) || !parse_in_range(a.words[3], c0, cols - 1, &c1, error))
    return false;
  ldc_zone_stat z{};
  if (!parse_stat(a.words, 4, &z, error)) return false;
  // Zones are stored row by row with a stride of cols. With 8 columns, the window 2 3 3 5 writes
  // indexes 19 to 21 and 27 to 29. Zones outside it keep their values, so ldim-zones for the field
  // must come before ldim-window.
  ldc_zone_stat* st = cvx_host::ldim_stats().seg_hist;
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c) st[r * cols + c] = z;
  return true;
}

// The global level is given by the scenario; ldim-window does not recompute it from the zones.
bool cmd_apl(session&, const command_args& a, std::string* error) {
  int64_t v = 0;
  if (!parse_in_range(a.words[0], 0, 4095, &v, error)) return false;
  cvx_host::ldim_stats().glb_apl = static_cast<uint32_t>(v);
  return true;
}

// Runs the vsyncs at once, whatever the jiffies clock says, and unlike ldim-vsync-clock requires a
// bound module.
bool cmd_vsync(session&, const command_args& a, std::string* error) {
  if (!require_bound(error)) return false;
  int64_t n = 0;
  if (!parse_in_range(a.words[0], 0, 100000, &n, error)) return false;
  cvx_host::ldim_vsync(static_cast<unsigned>(n));
  return true;
}

// Needs no binding, so the period can be set at any time. The built-in scenario sets 1 before the
// disable command, which waits for vsyncs, and 0 afterwards.
bool cmd_vsync_clock(session&, const command_args& a, std::string* error) {
  int64_t n = 0;
  if (!parse_in_range(a.words[0], 0, 1000, &n, error)) return false;
  cvx_host::ldim_vsync_clock(static_cast<unsigned long>(n));
  return true;
}

// The module's return value is printed, not judged: a nonzero result does not fail the scenario
// line. Parsing goes through int64_t, so values with the top bit set, such as 0x80000000, are
// accepted.
bool cmd_cmd(session& s, const command_args& a, std::string* error) {
  if (!require_bound(error)) return false;
  int64_t v = 0;
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &v, error)) return false;
  const long r = rec().cmd_cb(&rec(), static_cast<uint32_t>(v));
  s.out() << "cmd " << hex32(static_cast<uint32_t>(v)) << " -> " << r << "\n";
  return true;
}

// Looks the symbol up on each use, so no pointer outlives an unload. Null covers both a module
// that is not loaded and a symbol that is not found, with one message for both. The lookup carries
// no type or size; the caller must know both.
int32_t* module_array(session& s, const char* name, std::string* error) {
  kernel_host::module* m = s.find_module("lumora");
  void* p = m != nullptr ? kernel_host::module_symbol(m, name) : nullptr;
  if (p == nullptr) *error = std::string("lumora is not loaded (no ") + name + ")";
  return static_cast<int32_t*>(p);
}

// ldim-pq INDEX VALUE / ldim-extra INDEX VALUE: a parameter entry, as a tuning tool would.
bool set_entry(session& s, const command_args& a, const char* name, int64_t count, std::string* error) {
  // The count is the caller's statement of the array length, since the symbol lookup cannot check
  // it. For ldim-pq, 1238 entries allow indexes 0 to 1237; the constants must match the module's
  // arrays.
  int64_t i = 0, v = 0;
  if (!parse_in_range(a.words[0], 0, count - 1, &i, error) || !parse_in_range(a.words[1], INT32_MIN, INT32_MAX, &v, error))
    return false;
  int32_t* arr = module_array(s, name, error);
  if (arr == nullptr) return false;
  // Writes straight into the module's memory without calling it, so a scenario runs another vsync
  // to see the effect.
  arr[i] = static_cast<int32_t>(v);
  return true;
}
bool cmd_pq(session& s, const command_args& a, std::string* error) { return set_entry(s, a, "fw_all_pq", 1238, error); }
bool cmd_extra(session& s, const command_args& a, std::string* error) {
  return set_entry(s, a, "extra_para", 116, error);
}

// Expects at least rows * cols values, stored row by row, for the current panel size.
void print_grid(session& s, const char* title, const uint32_t* m) {
  const int rows = cvx_host::ldim_panel().row, cols = cvx_host::ldim_panel().col;
  s.out() << title << " (" << rows << " x " << cols << ")\n";
  for (int r = 0; r < rows; ++r) {
    // Sixteen bytes hold the space, up to ten digits and the terminator. Values above 9999 widen
    // their column and are not cut.
    char cell[16];
    std::string line;
    for (int c = 0; c < cols; ++c) {
      std::snprintf(cell, sizeof cell, " %4u", static_cast<unsigned>(m[r * cols + c]));
      line += cell;
    }
    s.out() << line << "\n";
  }
}

// print ldim-levels [init|curve|sf|boost|gain|out]: a stage's zone levels, default the output.
bool cmd_print_levels(session& s, const command_args& a, std::string* error) {
  if (!require_bound(error)) return false;
  const std::string stage = a.words.empty() ? "out" : a.words[0];
  struct stage_buf {
    const char* name;
    int index;  // working buffer of the stage; -1 the output matrix
  };
  // The index is a slot in the module's table of working buffers, so it must follow the module's
  // layout: gain uses slot 10, not the next number after boost.
  const stage_buf stages[] = {{"init", 0}, {"curve", 1}, {"sf", 2}, {"boost", 3}, {"gain", 10}, {"out", -1}};
  for (const stage_buf& sb : stages) {
    if (stage != sb.name) continue;
    // The output matrix comes from the record; a stage with an index of 0 or more replaces this
    // pointer below.
    const uint32_t* m = rec().bl_matrix;
    if (sb.index >= 0) {
      int32_t* fw_data = module_array(s, "fw_data", error);
      if (fw_data == nullptr) return false;
      // The symbol holds an array of buffer pointers although module_array returns int32_t*. The
      // cast makes the index count pointers, so with 8-byte pointers slot 10 is at byte 80.
      m = reinterpret_cast<uint32_t**>(fw_data)[sb.index];
    }
    print_grid(s, (std::string("levels ") + sb.name).c_str(), m);
    return true;
  }
  *error = "unknown stage '" + stage + "' (init, curve, sf, boost, gain, out)";
  return false;
}

// Needs no binding, so a scenario can compare the record before binding, after it and after
// unload.
bool cmd_print_record(session& s, const command_args&, std::string*) {
  const ldc_fw_record& r = rec();
  // The length is bounded by the array size, so a version string that fills the array without a
  // terminator is still read within it.
  s.out() << "ldim_alg_ver = " << std::string(r.ldim_alg_ver, strnlen(r.ldim_alg_ver, sizeof r.ldim_alg_ver)) << "\n";
  s.out() << "ready = " << int(r.ready) << "\ninstalled = " << int(r.installed) << "\nchip_type = " << int(r.chip_type)
          << "\n";
  s.out() << "fw_ctrl = " << hex32(r.fw_ctrl) << "\nfw_state = " << hex32(r.fw_state) << "\n";
  s.out() << "fw_sel = " << int(cvx_host::ldim_conf().fw_sel) << "\nlevel_idx = " << int(cvx_host::ldim_conf().level_idx)
          << "\n";
  s.out() << "vsync_cb = " << (r.vsync_cb != nullptr ? "installed" : "null") << "\n";
  return true;
}

// Clears the log after printing, so each call shows only the writes made since the previous one.
bool cmd_print_writes(session& s, const command_args&, std::string*) {
  for (const cvx_host::ldim_reg_write& w : cvx_host::ldim_reg_write_log())
    s.out() << "write: " << cvx_host::ldim_format_write(w) << "\n";
  cvx_host::ldim_reg_write_log_clear();
  return true;
}

// Each row gives the name, minimum and maximum argument words, whether the rest of the line is
// text, the usage and the handler. Handlers index their words without checking, so these counts
// are what keeps them in bounds.
const command ldim_table[] = {
    {"ldim-host", 3, 3, false, "ldim-host CHIP ROWS COLS", cmd_host},
    {"ldim-ready", 0, 0, false, "ldim-ready", cmd_ready},
    {"ldim-ctrl", 1, 1, false, "ldim-ctrl VALUE", cmd_ctrl},
    {"ldim-conf", 2, 2, false, "ldim-conf fw_sel|level_idx|hw_reinit VALUE", cmd_conf},
    {"ldim-panel", 2, 2, false, "ldim-panel func_en|remap_en VALUE", cmd_panel},
    {"ldim-zones", 4, 4, false, "ldim-zones AVG MAX95 MAX MIN", cmd_zones},
    {"ldim-window", 8, 8, false, "ldim-window ROW0 COL0 ROW1 COL1 AVG MAX95 MAX MIN", cmd_window},
    {"ldim-apl", 1, 1, false, "ldim-apl VALUE", cmd_apl},
    {"ldim-pq", 2, 2, false, "ldim-pq INDEX VALUE", cmd_pq},
    {"ldim-extra", 2, 2, false, "ldim-extra INDEX VALUE", cmd_extra},
    {"ldim-vsync", 1, 1, false, "ldim-vsync N", cmd_vsync},
    {"ldim-vsync-clock", 1, 1, false, "ldim-vsync-clock PERIOD", cmd_vsync_clock},
    {"ldim-cmd", 1, 1, false, "ldim-cmd VALUE", cmd_cmd},
    {"print ldim-levels", 0, 1, false, "print ldim-levels [init|curve|sf|boost|gain|out]", cmd_print_levels},
    {"print ldim-record", 0, 0, false, "print ldim-record", cmd_print_record},
    {"print ldim-writes", 0, 0, false, "print ldim-writes", cmd_print_writes},
};

// Runs when a session starts. Registers are reset separately from the host record; ldim-host
// repeats only the record part.
void reset() {
  cvx_host::ldim_host_reset();
  cvx_host::ldim_regs_reset();
}

// This is the guard for run_frame, which calls the pointer unchecked; frames asks it just before
// each call.
bool frame_active() { return rec().vsync_cb != nullptr; }

// Calls the callback directly, once per frame, instead of going through ldim_vsync.
bool run_frame(session&, std::string*) {
  rec().vsync_cb(&rec());
  return true;
}

}  // namespace

// A const object at namespace scope is local to its source file by default; extern lets the
// interface list refer to it.
extern const host_interface ldim_host_interface = {"ldim", ldim_table, reset, frame_active, run_frame};

// A bright window on a dark field: binding, start-up, the spatial stages, the disable command.
extern const char lumora_scenario_text[] = R"(# lumora: local dimming of a bright window on a dark field
echo == host: chip type 2, 6 x 8 zones; own lower limit in fw_ctrl ==
ldim-host 2 6 8
ldim-ctrl 0x100
load lumora
jiffies 4
print ldim-record
echo == host ready: the next poll binds ==
ldim-ready
jiffies 3
print ldim-record
print ldim-writes
echo == print enable on; start-up countdown: four vsyncs ==
ldim-ctrl 0x300
ldim-vsync 4
print ldim-writes
echo == module computes; level 1; lower limit 0 (ldc_init_bl_min) ==
ldim-conf fw_sel 1
ldim-conf level_idx 1
ldim-panel func_en 1
ldim-pq 13 0
echo == a dark field with a bright 2 x 3 window ==
ldim-zones 40 60 80 20
ldim-window 2 3 3 5 3000 3400 3800 2000
ldim-apl 400
ldim-vsync 1
print ldim-record
print ldim-levels init
print ldim-levels curve
print ldim-levels sf
print ldim-levels boost
print ldim-levels gain
echo == local boost of the window (ldc_bs_bl_mode 3) ==
ldim-pq 20 3
ldim-vsync 1
print ldim-levels boost
echo == disable and wait, one vsync per jiffy ==
ldim-vsync-clock 1
ldim-cmd 0x80000000
ldim-vsync-clock 0
print ldim-writes
unload lumora
print ldim-record
)";

}  // namespace tvpq
