// The host record handed to the tone-mapping module, the per-frame records with what they point
// to, and the calls into the module's slots, as the host media driver makes them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <cvx_media/tmo.h>
#include <cvx_media_host/tmo_host.h>

namespace {

// Holds the host record, the parameter records with the tables they point at, the histograms and
// the output tables in one process-wide block. tmo_host_reset clears the block, fills in defaults
// and links the pointers. The record is then passed out through tmo_fw_param_get, and its callback
// slots must be filled before tmo_run_frame or the debug calls can reach the module. Tests of
// single parameters go by name, through tables that pair each field name with its offset and
// signedness.
struct tmo_host_state {
  tmo_fw_host record{};
  bool missing = false;
  std::array<uint32_t, TMO_HW_REG_WORDS> hw_regs{};

  tmo_host_param param{};
  sbtm_host_param sbtm{};
  uint32_t force_lut_sel = 0;
  uint32_t force_lut_val = 0;
  std::array<uint32_t, TMO_PQ_EOTF_ENTRIES> pq_eotf_lut{};
  std::array<int32_t, TMO_BASE_CURVE_NODES> base_curve{};
  tmo_hl_clip hl_clip{};
  std::vector<uint32_t> pbpct;
  std::vector<uint32_t> pbnits;
  std::array<int32_t, TMO_PST_ADJ_POINTS> pst_adj_y{};

  std::array<uint32_t, TMO_HDR_HIST_BINS> hdr_hist{};
  std::array<uint16_t, TMO_VPP_HIST_BINS> vpp_hist{};
  tmo_gain_luts out{};
};

// Built on first use and kept for the whole run, so pointers into its fixed arrays stay good
// across resets.
tmo_host_state& st() {
  static tmo_host_state s;
  return s;
}

// The name comes from the member itself, so string and offset cannot drift apart. field_get and
// field_set move exactly four bytes, so a field listed with this macro must be 32 bits wide.
#define TMO_FIELD(rec, field) \
  cvx_host::tmo_field { #field, offsetof(rec, field), std::is_signed_v<decltype(rec::field)> }

// Pointer members such as pq_eotf_lut and base_curve are left out, since access by name copies a
// 32-bit number. A new numeric field can be reached by name only once it is listed here.
const std::vector<cvx_host::tmo_field> param_fields = {
    TMO_FIELD(tmo_host_param, tmo_en), TMO_FIELD(tmo_host_param, reg_display_e),
    TMO_FIELD(tmo_host_param, tmo_maxl_disp_th), TMO_FIELD(tmo_host_param, tmo_hl_disp_th),
    TMO_FIELD(tmo_host_param, tmo_pct_disp_th), TMO_FIELD(tmo_host_param, tmo_maxl_low_th),
    TMO_FIELD(tmo_host_param, tmo_pct_share), TMO_FIELD(tmo_host_param, tmo_knee_ratio),
    TMO_FIELD(tmo_host_param, tmo_spike_bin_th), TMO_FIELD(tmo_host_param, tmo_spike_count_th),
    TMO_FIELD(tmo_host_param, tmo_spread_th_b), TMO_FIELD(tmo_host_param, tmo_spread_low_th),
    TMO_FIELD(tmo_host_param, tmo_pct_disp_ratio), TMO_FIELD(tmo_host_param, tmo_avg_disp_th),
    TMO_FIELD(tmo_host_param, tmo_avg_weight), TMO_FIELD(tmo_host_param, tmo_spread_gain_b),
    TMO_FIELD(tmo_host_param, tmo_spread_gain_m), TMO_FIELD(tmo_host_param, tmo_spread_gain_l),
    TMO_FIELD(tmo_host_param, tmo_spread_gain_h), TMO_FIELD(tmo_host_param, tmo_node_count_th),
    TMO_FIELD(tmo_host_param, tmo_spread_th_m), TMO_FIELD(tmo_host_param, tmo_pct_disp_low_th),
    TMO_FIELD(tmo_host_param, tmo_pct_disp_mid_th), TMO_FIELD(tmo_host_param, tmo_spread_mid_th),
    TMO_FIELD(tmo_host_param, tmo_maxl_avg_th), TMO_FIELD(tmo_host_param, reg_middle_a),
    TMO_FIELD(tmo_host_param, reg_middle_a_adj), TMO_FIELD(tmo_host_param, reg_middle_s_inc),
    TMO_FIELD(tmo_host_param, reg_middle_s), TMO_FIELD(tmo_host_param, tmo_low_node_s),
    TMO_FIELD(tmo_host_param, tmo_node_adj_mode), TMO_FIELD(tmo_host_param, tmo_gain_16bit),
    TMO_FIELD(tmo_host_param, tmo_hl_node_s), TMO_FIELD(tmo_host_param, tmo_node_adj_s),
    TMO_FIELD(tmo_host_param, tmo_hl_ratio_up), TMO_FIELD(tmo_host_param, tmo_hl_ratio_dn),
    TMO_FIELD(tmo_host_param, tmo_soft_clip_smooth), TMO_FIELD(tmo_host_param, tmo_soft_clip_knee),
    TMO_FIELD(tmo_host_param, tmo_soft_clip_gamma_lo), TMO_FIELD(tmo_host_param, tmo_soft_clip_gamma_hi),
    TMO_FIELD(tmo_host_param, tmo_hl_hist_ratio), TMO_FIELD(tmo_host_param, tmo_cgain_slope),
    TMO_FIELD(tmo_host_param, alpha), TMO_FIELD(tmo_host_param, tmo_model),
    TMO_FIELD(tmo_host_param, tmo_force_lut_gain), TMO_FIELD(tmo_host_param, tmo_hl_pos_count_th),
    TMO_FIELD(tmo_host_param, tmo_fix_gain_en), TMO_FIELD(tmo_host_param, tmo_sp_gain),
    TMO_FIELD(tmo_host_param, tmo_fix_gain), TMO_FIELD(tmo_host_param, tmo_pst_gain_en),
    TMO_FIELD(tmo_host_param, tmo_pst_gain), TMO_FIELD(tmo_host_param, tmo_hl_clip_pos0),
    TMO_FIELD(tmo_host_param, tmo_hl_clip_pos1), TMO_FIELD(tmo_host_param, tmo_hl_clip_pos2),
    TMO_FIELD(tmo_host_param, tmo_hl_clip_en), TMO_FIELD(tmo_host_param, tmo_fcurv_low_th),
    TMO_FIELD(tmo_host_param, tmo_lut_pos0), TMO_FIELD(tmo_host_param, tmo_lut_pos1),
    TMO_FIELD(tmo_host_param, tmo_lut_pos2), TMO_FIELD(tmo_host_param, tmo_lut_pos3),
    TMO_FIELD(tmo_host_param, tmo_sc_avg_th), TMO_FIELD(tmo_host_param, tmo_sc_alpha),
    TMO_FIELD(tmo_host_param, tmo_sc_hist_th), TMO_FIELD(tmo_host_param, tmo_sc_maxl_th),
    TMO_FIELD(tmo_host_param, tmo_sp_ratio_th), TMO_FIELD(tmo_host_param, tmo_sp_avg_th0),
    TMO_FIELD(tmo_host_param, tmo_sp_blend_th0), TMO_FIELD(tmo_host_param, tmo_sp_blend_th1),
    TMO_FIELD(tmo_host_param, tmo_sp_avg_th1), TMO_FIELD(tmo_host_param, tmo_sp_avg_th2),
    TMO_FIELD(tmo_host_param, tmo_boost_gain), TMO_FIELD(tmo_host_param, tmo_boost_avg_th),
    TMO_FIELD(tmo_host_param, tmo_sc_en), TMO_FIELD(tmo_host_param, tmo_sp_en),
    TMO_FIELD(tmo_host_param, tmo_bezier_ml_en), TMO_FIELD(tmo_host_param, tmo_bezier_ll_en),
    TMO_FIELD(tmo_host_param, tmo_dark_flat_en), TMO_FIELD(tmo_host_param, tmo_bezier_ml_w),
    TMO_FIELD(tmo_host_param, tmo_bezier_ll_w), TMO_FIELD(tmo_host_param, tmo_bezier_p2_gain),
    TMO_FIELD(tmo_host_param, tmo_bezier_p1_gain), TMO_FIELD(tmo_host_param, tmo_bezier_p0_gain),
    TMO_FIELD(tmo_host_param, tmo_max_gain), TMO_FIELD(tmo_host_param, tmo_max_gain_dark),
    TMO_FIELD(tmo_host_param, tmo_soft_clip_en), TMO_FIELD(tmo_host_param, width),
    TMO_FIELD(tmo_host_param, height), TMO_FIELD(tmo_host_param, ogain_shift),
    TMO_FIELD(tmo_host_param, hdr_hist_sel),
};

// The pointers pbpct, pbnits, pst_adj_y and pq_eotf_lut are not listed, for the same reason as
// above.
const std::vector<cvx_host::tmo_field> sbtm_fields = {
    TMO_FIELD(sbtm_host_param, highlight_th), TMO_FIELD(sbtm_host_param, numpb),
    TMO_FIELD(sbtm_host_param, frmpblimit),   TMO_FIELD(sbtm_host_param, range_flag),
    TMO_FIELD(sbtm_host_param, pst_adj_en),   TMO_FIELD(sbtm_host_param, pst_adj_thr),
    TMO_FIELD(sbtm_host_param, range_mode),
};

#undef TMO_FIELD

// A linear search by exact, case-sensitive text. The result points into the table, which lives as
// long as the process, and is null for an unknown name.
const cvx_host::tmo_field* find_field(const std::vector<cvx_host::tmo_field>& fields,
                                      const std::string& name) {
  for (const cvx_host::tmo_field& f : fields)
    if (name == f.name) return &f;
  return nullptr;
}

// An unknown name returns false and leaves value alone. A null value is allowed and turns the call
// into a test for whether the name exists.
bool field_get(const std::vector<cvx_host::tmo_field>& fields, const void* rec,
               const std::string& name, int64_t* value) {
  const cvx_host::tmo_field* f = find_field(fields, name);
  if (f == nullptr) return false;
  uint32_t raw;
  // The field is known only by its byte offset, and memcpy reads it without breaking the aliasing
  // rules.
  std::memcpy(&raw, static_cast<const unsigned char*>(rec) + f->offset, sizeof raw);
  // Signedness decides how the bits widen: raw 0xffffffff becomes -1 for a signed field and
  // 4294967295 for an unsigned one.
  if (value != nullptr)
    *value = f->is_signed ? static_cast<int64_t>(static_cast<int32_t>(raw)) : static_cast<int64_t>(raw);
  return true;
}

bool field_set(const std::vector<cvx_host::tmo_field>& fields, void* rec, const std::string& name,
               int64_t value) {
  const cvx_host::tmo_field* f = find_field(fields, name);
  if (f == nullptr) return false;
  // Keeps the low 32 bits with no range check: -1 is stored as 0xffffffff, and 4294967297 is
  // stored as 1.
  const uint32_t raw = static_cast<uint32_t>(static_cast<uint64_t>(value));
  std::memcpy(static_cast<unsigned char*>(rec) + f->offset, &raw, sizeof raw);
  return true;
}

// The ST 2084 EOTF: normalised PQ code to normalised linear light (1.0 = 10000 cd/m²).
double pq_eotf(double e) {
  const double m1 = 2610.0 / 16384.0;
  const double m2 = 2523.0 / 4096.0 * 128.0;
  const double c1 = 3424.0 / 4096.0;
  const double c2 = 2413.0 / 4096.0 * 32.0;
  const double c3 = 2392.0 / 4096.0 * 32.0;
  const double p = std::pow(e, 1.0 / m2);
  // At code 0, p is 0 and the difference is negative; raising that to a fractional power would
  // give NaN, so it is held at 0 and the result is 0.
  const double num = std::max(p - c1, 0.0);
  // At code 1.0, p is 1 and both numerator and divisor are 0.1640625, so the result is exactly
  // full scale, 1.0.
  return std::pow(num / (c2 - c3 * p), 1.0 / m1);
}

// Host defaults: a 3840x2160 picture on a display of about 700 cd/m², the model curves with
// temporal smoothing, scene-change hold and special-pattern handling on.
void param_defaults(tmo_host_state& s) {
  tmo_host_param& p = s.param;
  // Starts from an all-zero record, so fields not set below are 0. The pointers must be stored
  // after this, as it clears them too.
  p = tmo_host_param{};
  p.tmo_en = 1;
  p.reg_display_e = 720;
  p.tmo_pct_share = 164;
  p.tmo_knee_ratio = 768;
  p.tmo_spike_bin_th = 64;
  p.tmo_spike_count_th = 2048;
  p.reg_middle_a = 64;
  p.tmo_hl_hist_ratio = 20;
  p.alpha = 224;
  p.tmo_model = 1;
  p.tmo_sp_gain = 8;
  p.tmo_sc_avg_th = 100;
  p.tmo_sc_alpha = 64;
  p.tmo_sc_hist_th = 300;
  p.tmo_sc_maxl_th = 200;
  p.tmo_sp_ratio_th = 6000;
  p.tmo_sp_avg_th0 = 100;
  p.tmo_sp_blend_th0 = 200;
  p.tmo_sp_blend_th1 = 600;
  p.tmo_sp_avg_th1 = 300;
  p.tmo_sp_avg_th2 = 400;
  p.tmo_boost_gain = 256;
  p.tmo_boost_avg_th = 600;
  p.tmo_sc_en = 1;
  p.tmo_sp_en = 1;
  p.tmo_max_gain = 4096;
  p.tmo_max_gain_dark = 3072;
  p.width = 3840;
  p.height = 2160;
  p.ogain_shift = 0;
  // The record points into the same state block, so a caller who changes a variable through its
  // accessor changes what the module reads.
  p.tmo_hl_clip = &s.hl_clip;
  p.force_lut_sel = &s.force_lut_sel;
  p.force_lut_val = &s.force_lut_val;
  p.pq_eotf_lut = s.pq_eotf_lut.data();
  p.base_curve = s.base_curve.data();

  // The steps are 128 up to 512, then 64 up to 960, then 63 to end at 1023 instead of 1024.
  static const int32_t nodes[TMO_BASE_CURVE_NODES] = {0,   128, 256, 384, 512, 576, 640,
                                                       704, 768, 832, 896, 960, 1023};
  std::copy(std::begin(nodes), std::end(nodes), s.base_curve.begin());
  s.force_lut_sel = 0;
  s.force_lut_val = 0;
  s.hl_clip = tmo_hl_clip{};
  // Assigning to the array copies the entries in place, so the pointer stored above stays valid.
  // It also undoes edits made through tmo_pq_eotf_lut.
  s.pq_eotf_lut = cvx_host::tmo_make_pq_eotf_lut();

  sbtm_host_param& b = s.sbtm;
  b = sbtm_host_param{};
  // The vectors are filled before their addresses are taken below, because an assignment may move
  // their storage.
  s.pbpct = {0, 10000};
  s.pbnits = {1000, 1000};
  s.pst_adj_y.fill(4096);
  b.highlight_th = 131;
  // Shares the table used by the parameter record, so one edit shows in both.
  b.pq_eotf_lut = s.pq_eotf_lut.data();
  b.pbpct = s.pbpct.data();
  b.pbnits = s.pbnits.data();
  b.numpb = 1;
  b.pst_adj_thr = 500;
  b.pst_adj_y = s.pst_adj_y.data();
}

}  // namespace

extern "C" struct tmo_fw_host* tmo_fw_param_get(void) { return st().missing ? nullptr : &st().record; }

namespace cvx_host {

tmo_fw_host& tmo_record() { return st().record; }
std::array<uint32_t, TMO_HW_REG_WORDS>& tmo_hw_regs() { return st().hw_regs; }
// Changes only what tmo_fw_param_get returns; the record and its callbacks stay, and tmo_run_frame
// still works.
void tmo_record_set_missing(bool missing) { st().missing = missing; }

tmo_host_param& tmo_param() { return st().param; }
sbtm_host_param& tmo_sbtm() { return st().sbtm; }
uint32_t& tmo_force_lut_sel() { return st().force_lut_sel; }
uint32_t& tmo_force_lut_val() { return st().force_lut_val; }
std::array<uint32_t, TMO_PQ_EOTF_ENTRIES>& tmo_pq_eotf_lut() { return st().pq_eotf_lut; }
std::array<int32_t, TMO_BASE_CURVE_NODES>& tmo_base_curve() { return st().base_curve; }
tmo_hl_clip& tmo_hl_clip_rec() { return st().hl_clip; }
// Growing this vector can move its data, after which the caller must store the new address in the
// sbtm record's pbpct; the same holds for pbnits.
std::vector<uint32_t>& tmo_sbtm_pbpct() { return st().pbpct; }
std::vector<uint32_t>& tmo_sbtm_pbnits() { return st().pbnits; }
std::array<int32_t, TMO_PST_ADJ_POINTS>& tmo_sbtm_pst_adj_y() { return st().pst_adj_y; }
std::array<uint32_t, TMO_HDR_HIST_BINS>& tmo_hdr_hist() { return st().hdr_hist; }
std::array<uint16_t, TMO_VPP_HIST_BINS>& tmo_vpp_hist() { return st().vpp_hist; }
tmo_gain_luts& tmo_out() { return st().out; }

// Maps a table index to a PQ code, in steps of 256 up to n = 16 and 2048 beyond. The two parts
// meet: n = 16 gives 4096 by either formula, and n = 17 gives 6144. Index 142 gives 262144, the
// full scale used by the table builder.
uint32_t tmo_pq_eotf_code(unsigned n) { return n <= 16 ? 256u * n : 2048u * (n - 14u); }

std::array<uint32_t, TMO_PQ_EOTF_ENTRIES> tmo_make_pq_eotf_lut() {
  std::array<uint32_t, TMO_PQ_EOTF_ENTRIES> lut{};
  for (unsigned n = 0; n < TMO_PQ_EOTF_ENTRIES; ++n) {
    // Dividing by 2 to the 18th brings the code into the 0 to 1 range the curve expects.
    const double linear = pq_eotf(tmo_pq_eotf_code(n) / 262144.0);
    // Linear light is stored scaled by 2 to the 28th and rounded to nearest, so 1.0 becomes
    // 268435456, which fits the 32-bit entry.
    lut[n] = static_cast<uint32_t>(std::llround(linear * 268435456.0));
  }
  return lut;
}

void tmo_host_reset() {
  tmo_host_state& s = st();
  // Clears the callback slots along with everything else, so the module has to fill them again
  // before a frame can run.
  std::memset(&s.record, 0, sizeof s.record);
  s.missing = false;
  s.hw_regs.fill(0);
  // Must follow the memset, which would otherwise leave this pointer null.
  s.record.hw_regs_buf = s.hw_regs.data();
  param_defaults(s);
  s.hdr_hist.fill(0);
  s.vpp_hist.fill(0);
  std::memset(&s.out, 0, sizeof s.out);
}

const std::vector<tmo_field>& tmo_param_fields() { return param_fields; }
const std::vector<tmo_field>& tmo_sbtm_fields() { return sbtm_fields; }
// Reads the live record, so the answer includes changes made by the module or through tmo_param.
bool tmo_param_get(const std::string& name, int64_t* value) {
  return field_get(param_fields, &st().param, name, value);
}
bool tmo_param_set(const std::string& name, int64_t value) {
  return field_set(param_fields, &st().param, name, value);
}
bool tmo_sbtm_get(const std::string& name, int64_t* value) {
  return field_get(sbtm_fields, &st().sbtm, name, value);
}
bool tmo_sbtm_set(const std::string& name, int64_t value) {
  return field_set(sbtm_fields, &st().sbtm, name, value);
}

// The return value says whether a callback was installed and called, not how the frame went.
bool tmo_run_frame(uint32_t proc_type, const tmo_frame_inputs& in) {
  tmo_host_state& s = st();
  if (s.record.tmo_frame_cb == nullptr) return false;
  // Each input flag that is false becomes a null pointer, so a caller can run a frame with any
  // part left out. The output tables are not cleared first, so entries the callback does not write
  // keep their values from the frame before.
  s.record.tmo_frame_cb(in.out ? &s.out : nullptr, in.param ? &s.param : nullptr,
                        in.sbtm ? &s.sbtm : nullptr, in.hdr_hist ? s.hdr_hist.data() : nullptr,
                        in.vpp_hist ? s.vpp_hist.data() : nullptr, proc_type);
  return true;
}

bool tmo_dbg_store(const char* name, const char* value, int* result) {
  tmo_host_state& s = st();
  if (s.record.tmo_dbg_store_cb == nullptr) return false;
  // The argument lives on this stack frame and borrows the caller's strings, so it is valid only
  // during the callback.
  tmo_dbg_param arg{name, value};
  const int r = s.record.tmo_dbg_store_cb(&arg);
  // The callback's own code goes out here; the function's true means just that the slot was
  // filled.
  if (result != nullptr) *result = r;
  return true;
}

// Runs the show callback on a guarded page and returns true only if it stayed inside the page and
// reported the length of its text. With no callback, neither output is touched.
bool tmo_dbg_show(std::string* text, int* result) {
  tmo_host_state& s = st();
  if (s.record.tmo_dbg_show_cb == nullptr) return false;
  // A page with guard bytes behind it that catch a show writing past its end.
  constexpr std::size_t guard = 256;
  constexpr char guard_byte = '\x5a';
  // The whole buffer gets the guard value, the text area included, so the page does not begin as
  // zeros.
  std::vector<char> page(tmo_show_buffer_size + guard, guard_byte);
  // A callback that writes nothing then leaves an empty string.
  page[0] = '\0';
  const int r = s.record.tmo_dbg_show_cb(page.data());
  if (result != nullptr) *result = r;
  // One changed byte behind the page fails the call. By then result is already stored, but text is
  // left as it was.
  for (std::size_t i = tmo_show_buffer_size; i < page.size(); ++i)
    if (page[i] != guard_byte) return false;
  // The length is bounded by the page size, so text without a terminator does not run the scan
  // into the guard.
  const std::size_t len = strnlen(page.data(), tmo_show_buffer_size);
  if (text != nullptr) text->assign(page.data(), len);
  // The count must leave out the terminator: a three-character text needs a return of 3. On a
  // mismatch the text has still been handed over, so the caller can look at it.
  return r >= 0 && static_cast<std::size_t>(r) == len;
}

}  // namespace cvx_host
