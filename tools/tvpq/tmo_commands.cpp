// Commands for the HDR tone-mapping host: parameter record fields by name, the two luma
// histograms, frames of each process type (with inputs handed over as null on request), the
// debug text interface, the statistics the module keeps, and the gain tables, also as CSV.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <ostream>
#include <vector>

#include <cvx_media/tmo.h>
#include <cvx_media_host/tmo_host.h>
#include <kernel_host/kernel_host.h>

#include "scenario.h"

namespace tvpq {

namespace {

tmo_fw_host& rec() { return cvx_host::tmo_record(); }

// What `frames` hands to the frame callback: the process type, and which inputs go as null.
struct frame_setup {
  uint32_t proc_type = TMO_PROC_HDR10;
  cvx_host::tmo_frame_inputs inputs;
};

frame_setup& setup() {
  static frame_setup f;
  return f;
}

// ---- parameter records ----------------------------------------------------------------------

using field_get_fn = bool (*)(const std::string&, int64_t*);
using field_set_fn = bool (*)(const std::string&, int64_t);

struct field_set {
  const char* record;
  const std::vector<cvx_host::tmo_field>& (*fields)();
  field_get_fn get;
  field_set_fn set;
};

const field_set param_set = {"tmo_host_param", cvx_host::tmo_param_fields, cvx_host::tmo_param_get,
                             cvx_host::tmo_param_set};
const field_set sbtm_set = {"sbtm_host_param", cvx_host::tmo_sbtm_fields, cvx_host::tmo_sbtm_get,
                            cvx_host::tmo_sbtm_set};

const cvx_host::tmo_field* find_field(const field_set& fs, const std::string& name, std::string* error) {
  for (const cvx_host::tmo_field& f : fs.fields())
    if (name == f.name) return &f;
  *error = std::string("unknown ") + fs.record + " field '" + name + "'";
  return nullptr;
}

bool set_field(const field_set& fs, const command_args& a, std::string* error) {
  const cvx_host::tmo_field* f = find_field(fs, a.words[0], error);
  if (f == nullptr) return false;
  int64_t v = 0;
  const int64_t lo = f->is_signed ? INT32_MIN : 0;
  const int64_t hi = f->is_signed ? INT32_MAX : UINT32_MAX;
  if (!parse_in_range(a.words[1], lo, hi, &v, error)) return false;
  fs.set(f->name, v);
  return true;
}

void print_field(session& s, const field_set& fs, const cvx_host::tmo_field& f) {
  int64_t v = 0;
  fs.get(f.name, &v);
  s.out() << f.name << " = " << v << "\n";
}

bool print_fields(session& s, const field_set& fs, const command_args& a, std::string* error) {
  if (a.words.empty()) {
    for (const cvx_host::tmo_field& f : fs.fields()) print_field(s, fs, f);
    return true;
  }
  const cvx_host::tmo_field* f = find_field(fs, a.words[0], error);
  if (f == nullptr) return false;
  print_field(s, fs, *f);
  return true;
}

// tmo-param FIELD VALUE / tmo-sbtm FIELD VALUE
bool cmd_param(session&, const command_args& a, std::string* error) { return set_field(param_set, a, error); }
bool cmd_sbtm(session&, const command_args& a, std::string* error) { return set_field(sbtm_set, a, error); }
// print tmo-param [FIELD] / print tmo-sbtm [FIELD]
bool cmd_print_param(session& s, const command_args& a, std::string* error) {
  return print_fields(s, param_set, a, error);
}
bool cmd_print_sbtm(session& s, const command_args& a, std::string* error) {
  return print_fields(s, sbtm_set, a, error);
}

// tmo-force-lut SEL [VALUE]: what force_lut_sel (and force_lut_val) point to.
bool cmd_force_lut(session&, const command_args& a, std::string* error) {
  int64_t sel = 0, val = 0;
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &sel, error)) return false;
  if (a.words.size() > 1 && !parse_in_range(a.words[1], 0, UINT32_MAX, &val, error)) return false;
  cvx_host::tmo_force_lut_sel() = static_cast<uint32_t>(sel);
  if (a.words.size() > 1) cvx_host::tmo_force_lut_val() = static_cast<uint32_t>(val);
  return true;
}

// ---- histograms -----------------------------------------------------------------------------

// tmo-hist FIRST LAST COUNT: bins FIRST..LAST of the 128-bin histogram hold COUNT pixels each;
// the other bins keep theirs.
bool cmd_hist(session&, const command_args& a, std::string* error) {
  int64_t first = 0, last = 0, count = 0;
  if (!parse_in_range(a.words[0], 0, TMO_HDR_HIST_BINS - 1, &first, error) ||
      !parse_in_range(a.words[1], first, TMO_HDR_HIST_BINS - 1, &last, error) ||
      !parse_in_range(a.words[2], 0, UINT32_MAX, &count, error))
    return false;
  for (int64_t i = first; i <= last; ++i) cvx_host::tmo_hdr_hist()[static_cast<size_t>(i)] = static_cast<uint32_t>(count);
  return true;
}

// tmo-vpp-hist FIRST LAST COUNT: the same for the 64-bin output histogram.
bool cmd_vpp_hist(session&, const command_args& a, std::string* error) {
  int64_t first = 0, last = 0, count = 0;
  if (!parse_in_range(a.words[0], 0, TMO_VPP_HIST_BINS - 1, &first, error) ||
      !parse_in_range(a.words[1], first, TMO_VPP_HIST_BINS - 1, &last, error) ||
      !parse_in_range(a.words[2], 0, UINT16_MAX, &count, error))
    return false;
  for (int64_t i = first; i <= last; ++i) cvx_host::tmo_vpp_hist()[static_cast<size_t>(i)] = static_cast<uint16_t>(count);
  return true;
}

// tmo-hist-clear: both histograms empty.
bool cmd_hist_clear(session&, const command_args&, std::string*) {
  cvx_host::tmo_hdr_hist().fill(0);
  cvx_host::tmo_vpp_hist().fill(0);
  return true;
}

// Runs of equal nonzero bins: "bins 16..39 = 60000".
template <typename T, std::size_t N>
void print_runs(session& s, const char* title, const std::array<T, N>& h) {
  uint64_t total = 0;
  for (T v : h) total += v;
  s.out() << title << ": total " << total << "\n";
  for (std::size_t i = 0; i < N;) {
    std::size_t j = i;
    while (j + 1 < N && h[j + 1] == h[i]) ++j;
    if (h[i] != 0) s.out() << "  bins " << i << ".." << j << " = " << h[i] << "\n";
    i = j + 1;
  }
}

// print tmo-hist
bool cmd_print_hist(session& s, const command_args&, std::string*) {
  print_runs(s, "hdr_hist", cvx_host::tmo_hdr_hist());
  print_runs(s, "vpp_hist", cvx_host::tmo_vpp_hist());
  return true;
}

// ---- frames ---------------------------------------------------------------------------------

struct type_name {
  const char* name;
  uint32_t type;
};
const type_name type_names[] = {{"hdr10", TMO_PROC_HDR10}, {"sdr2hdr", TMO_PROC_SDR2HDR}, {"hdr2hdr", TMO_PROC_HDR2HDR}};

// tmo-type TYPE: the process type of the frames that follow (hdr10, sdr2hdr, hdr2hdr or a number).
bool cmd_type(session&, const command_args& a, std::string* error) {
  for (const type_name& t : type_names) {
    if (a.words[0] == t.name) {
      setup().proc_type = t.type;
      return true;
    }
  }
  int64_t v = 0;
  if (!parse_integer(a.words[0], &v)) {
    *error = "unknown process type '" + a.words[0] + "' (hdr10 sdr2hdr hdr2hdr or a number)";
    return false;
  }
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &v, error)) return false;
  setup().proc_type = static_cast<uint32_t>(v);
  return true;
}

// tmo-null INPUT on|off: the host hands over null for that input (record: the getter answers null).
bool cmd_null(session&, const command_args& a, std::string* error) {
  bool on = false;
  if (!parse_on_off(a.words[1], &on, error)) return false;
  cvx_host::tmo_frame_inputs& in = setup().inputs;
  const std::string& w = a.words[0];
  if (w == "record") {
    cvx_host::tmo_record_set_missing(on);
  } else if (w == "out") {
    in.out = !on;
  } else if (w == "param") {
    in.param = !on;
  } else if (w == "sbtm") {
    in.sbtm = !on;
  } else if (w == "hdr_hist") {
    in.hdr_hist = !on;
  } else if (w == "vpp_hist") {
    in.vpp_hist = !on;
  } else {
    *error = "unknown input '" + w + "' (record out param sbtm hdr_hist vpp_hist)";
    return false;
  }
  return true;
}

// ---- debug text -----------------------------------------------------------------------------

// tmo-store NAME [VALUE...]: a debug write; an absent value goes as an empty text.
bool cmd_store(session& s, const command_args& a, std::string* error) {
  int r = 0;
  if (!cvx_host::tmo_dbg_store(a.words[0].c_str(), a.text.c_str(), &r)) {
    *error = "no debug store callback is installed (load heliox)";
    return false;
  }
  s.out() << "tmo-store " << a.words[0] << " -> " << r << "\n";
  return true;
}

// tmo-show: the debug show on a host page, its result, then the text.
bool cmd_show(session& s, const command_args&, std::string* error) {
  if (rec().tmo_dbg_show_cb == nullptr) {
    *error = "no debug show callback is installed (load heliox)";
    return false;
  }
  std::string text;
  int r = 0;
  if (!cvx_host::tmo_dbg_show(&text, &r)) {
    *error = "debug show wrote past the " + std::to_string(cvx_host::tmo_show_buffer_size) +
             "-byte page or returned " + std::to_string(r) + " for " + std::to_string(text.size()) + " characters";
    return false;
  }
  s.out() << "tmo-show -> " << r << "\n";
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    s.out() << rest.substr(0, nl) << "\n";
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  return true;
}

// ---- what the module holds ------------------------------------------------------------------

void* heliox_symbol(session& s, const char* name, std::string* error) {
  kernel_host::module* m = s.find_module("heliox");
  void* p = m != nullptr ? kernel_host::module_symbol(m, name) : nullptr;
  if (p == nullptr) *error = std::string("heliox is not loaded (no ") + name + ")";
  return p;
}

// The statistics object: fourteen 32-bit words, two of them reserved.
const char* const stats_names[14] = {"max_gain", "max_lum", "avg_lum", "high_light_num", nullptr,
                                     "maxmin_pos", nullptr, "special_pattern_status", "peak_idx", "second_idx",
                                     "singlebin_ratio", "adp_maxmin_pos", "adp_minmax_pos", "hist_sum"};
// Words printed unsigned.
const bool stats_unsigned[14] = {true, false, false, false, false, false, false,
                                 true, true, true, false, false, false, true};

// print tmo-stats: the frame statistics of the last HDR10 frame and the scene-change hold.
bool cmd_print_stats(session& s, const command_args&, std::string* error) {
  void* obj_slot = heliox_symbol(s, "tmo_obj", error);
  if (obj_slot == nullptr) return false;
  const void* obj = *static_cast<void* const*>(obj_slot);
  if (obj == nullptr) {
    *error = "heliox has no statistics object";
    return false;
  }
  uint32_t w[14];
  std::memcpy(w, obj, sizeof w);
  s.out() << "tmo stats:";
  for (int i = 0; i < 14; ++i) {
    if (stats_names[i] == nullptr) continue;
    s.out() << " " << stats_names[i] << " ";
    if (stats_unsigned[i])
      s.out() << w[i];
    else
      s.out() << static_cast<int32_t>(w[i]);
  }
  s.out() << "\n";
  const void* cnt = heliox_symbol(s, "sc_flag_cnt", error);
  if (cnt == nullptr) return false;
  int32_t hold = 0;
  std::memcpy(&hold, cnt, sizeof hold);
  s.out() << "tmo scene-change hold: " << hold << "\n";
  return true;
}

// print tmo-gains [FIRST [LAST]]: ogain_lut nodes, ten a line.
bool cmd_print_gains(session& s, const command_args& a, std::string* error) {
  int64_t first = 0, last = TMO_GRID_NODES - 1;
  if (!a.words.empty() && !parse_in_range(a.words[0], 0, TMO_GRID_NODES - 1, &first, error)) return false;
  if (a.words.size() > 1 && !parse_in_range(a.words[1], first, TMO_GRID_NODES - 1, &last, error)) return false;
  const tmo_gain_luts& o = cvx_host::tmo_out();
  for (int64_t i = first; i <= last; i += 10) {
    s.out() << "ogain " << i << ":";
    for (int64_t k = i; k <= std::min(i + 9, last); ++k) s.out() << " " << o.ogain_lut[k];
    s.out() << "\n";
  }
  return true;
}

// The gain tables as CSV, one row per grid node; the chroma table has fewer nodes, so its
// column is empty from node 65 on.
void write_csv(std::ostream& out) {
  const tmo_gain_luts& o = cvx_host::tmo_out();
  out << "node,ogain_lut,cgain_lut,force_lut\n";
  for (int k = 0; k < TMO_GRID_NODES; ++k) {
    out << k << "," << o.ogain_lut[k] << ",";
    if (k < TMO_CGAIN_NODES) out << o.cgain_lut[k];
    out << "," << o.force_lut[k] << "\n";
  }
}

// print tmo-csv [FILE]: the gain tables as CSV, to the output or into FILE.
bool cmd_print_csv(session& s, const command_args& a, std::string* error) {
  if (a.words.empty()) {
    write_csv(s.out());
    return true;
  }
  std::ofstream f(a.words[0], std::ios::binary | std::ios::trunc);
  if (f) write_csv(f);
  f.close();
  if (!f) {
    *error = "cannot write " + a.words[0];
    return false;
  }
  s.out() << "csv: " << a.words[0] << " (" << TMO_GRID_NODES << " nodes)\n";
  return true;
}

// print tmo-hw-regs: the host's register-field buffer, eight words a line.
bool cmd_print_hw_regs(session& s, const command_args&, std::string* error) {
  const uint32_t* buf = rec().hw_regs_buf;
  if (buf == nullptr) {
    *error = "the host record has no register-field buffer";
    return false;
  }
  for (int i = 0; i < TMO_HW_REG_WORDS; i += 8) {
    s.out() << "hw_regs " << i << ":";
    for (int k = i; k < std::min(i + 8, TMO_HW_REG_WORDS); ++k) s.out() << " " << buf[k];
    s.out() << "\n";
  }
  return true;
}

// print tmo-slots: which of the three callback slots are set.
bool cmd_print_slots(session& s, const command_args&, std::string*) {
  s.out() << "slot tmo_frame_cb: " << (rec().tmo_frame_cb != nullptr ? "installed" : "null") << "\n";
  s.out() << "slot tmo_dbg_store_cb: " << (rec().tmo_dbg_store_cb != nullptr ? "installed" : "null") << "\n";
  s.out() << "slot tmo_dbg_show_cb: " << (rec().tmo_dbg_show_cb != nullptr ? "installed" : "null") << "\n";
  return true;
}

const command tmo_table[] = {
    {"tmo-param", 2, 2, false, "tmo-param FIELD VALUE", cmd_param},
    {"tmo-sbtm", 2, 2, false, "tmo-sbtm FIELD VALUE", cmd_sbtm},
    {"tmo-force-lut", 1, 2, false, "tmo-force-lut SEL [VALUE]", cmd_force_lut},
    {"tmo-hist", 3, 3, false, "tmo-hist FIRST LAST COUNT", cmd_hist},
    {"tmo-vpp-hist", 3, 3, false, "tmo-vpp-hist FIRST LAST COUNT", cmd_vpp_hist},
    {"tmo-hist-clear", 0, 0, false, "tmo-hist-clear", cmd_hist_clear},
    {"tmo-type", 1, 1, false, "tmo-type hdr10|sdr2hdr|hdr2hdr|TYPE", cmd_type},
    {"tmo-null", 2, 2, false, "tmo-null record|out|param|sbtm|hdr_hist|vpp_hist on|off", cmd_null},
    {"tmo-store", 1, 1, true, "tmo-store NAME [VALUE...]", cmd_store},
    {"tmo-show", 0, 0, false, "tmo-show", cmd_show},
    {"print tmo-param", 0, 1, false, "print tmo-param [FIELD]", cmd_print_param},
    {"print tmo-sbtm", 0, 1, false, "print tmo-sbtm [FIELD]", cmd_print_sbtm},
    {"print tmo-hist", 0, 0, false, "print tmo-hist", cmd_print_hist},
    {"print tmo-stats", 0, 0, false, "print tmo-stats", cmd_print_stats},
    {"print tmo-gains", 0, 2, false, "print tmo-gains [FIRST [LAST]]", cmd_print_gains},
    {"print tmo-csv", 0, 1, false, "print tmo-csv [FILE]", cmd_print_csv},
    {"print tmo-hw-regs", 0, 0, false, "print tmo-hw-regs", cmd_print_hw_regs},
    {"print tmo-slots", 0, 0, false, "print tmo-slots", cmd_print_slots},
};

void reset() {
  cvx_host::tmo_host_reset();
  setup() = frame_setup{};
}

bool frame_active() { return rec().tmo_frame_cb != nullptr; }

// One frame of the current process type on the host's buffers.
bool run_frame(session&, std::string*) {
  cvx_host::tmo_run_frame(setup().proc_type, setup().inputs);
  return true;
}

}  // namespace

extern const host_interface tmo_host_interface = {"tmo", tmo_table, reset, frame_active, run_frame};

// HDR10 frames of a mid-bright picture on a panel of about 1000 cd/m²: the first-frame table,
// the temporal filter, a cut to a darker scene, the debug text and the gain tables.
extern const char heliox_scenario_text[] = R"(# heliox: HDR10 tone mapping on a 3840x2160 picture, display peak code 720
echo == load ==
load heliox
expect-log heliox: heliox_driver_init insmod ok. v2.30_2026-04-27-2 14:19
print tmo-slots
print tmo-hw-regs
echo == tuning: echo debug writes, highlight compensation off, chroma offset 600 ==
param heliox dbg_flag 1
param heliox dbg_flag
tmo-store tmo_highlight_comp_en 0
tmo-store cgain_oft2 600
echo == a mid-bright picture: shadows, mid-tones, a little highlight ==
tmo-hist 16 39 60000
tmo-hist 40 79 120000
tmo-hist 80 99 90000
tmo-hist 100 109 25440
print tmo-hist
echo == first frame: the host asks for the start table ==
tmo-param tmo_fcurv_low_th 1
frames 1
print tmo-param tmo_fcurv_low_th
print tmo-param ogain_shift
print tmo-stats
print tmo-gains 118 148
print tmo-hw-regs
echo == two more frames of the same picture ==
frames 2
print tmo-gains 118 148
echo == cut to a darker scene ==
tmo-hist-clear
tmo-hist 10 29 200000
tmo-hist 30 69 100000
tmo-hist 70 89 14720
frames 1
print tmo-stats
print tmo-gains 118 148
echo == debug text ==
tmo-show
echo == the host asks for the reset table as its forced table ==
tmo-force-lut 2
frames 1
print tmo-csv
unload heliox
print tmo-slots
)";

}  // namespace tvpq
