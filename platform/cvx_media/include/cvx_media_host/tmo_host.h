// The host side of the tone-mapping stand-in: the host record and its register-field buffer,
// the per-frame parameter records with everything they point to, the histograms and the gain
// table record, and helpers that call the module's slots as the host does.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <cvx_media/tmo.h>

namespace cvx_host {

// ---- host record ----------------------------------------------------------------------------
tmo_fw_host& tmo_record();
// The buffer hw_regs_buf points at after a reset.
std::array<uint32_t, TMO_HW_REG_WORDS>& tmo_hw_regs();
// While set, tmo_fw_param_get returns null.
void tmo_record_set_missing(bool missing);

// ---- per-frame inputs and output ------------------------------------------------------------
tmo_host_param& tmo_param();
sbtm_host_param& tmo_sbtm();
// What the parameter records point to.
uint32_t& tmo_force_lut_sel();
uint32_t& tmo_force_lut_val();
std::array<uint32_t, TMO_PQ_EOTF_ENTRIES>& tmo_pq_eotf_lut();
std::array<int32_t, TMO_BASE_CURVE_NODES>& tmo_base_curve();
tmo_hl_clip& tmo_hl_clip_rec();
std::vector<uint32_t>& tmo_sbtm_pbpct();
std::vector<uint32_t>& tmo_sbtm_pbnits();
std::array<int32_t, TMO_PST_ADJ_POINTS>& tmo_sbtm_pst_adj_y();

std::array<uint32_t, TMO_HDR_HIST_BINS>& tmo_hdr_hist();
std::array<uint16_t, TMO_VPP_HIST_BINS>& tmo_vpp_hist();
tmo_gain_luts& tmo_out();

// The host's PQ-to-linear table: linear light (2^28 = 10000 cd/m²) at the 18-bit PQ codes
// 256·n for n = 0..16 and 2048·(n − 14) for n = 16..142, rounded from the exact curve.
std::array<uint32_t, TMO_PQ_EOTF_ENTRIES> tmo_make_pq_eotf_lut();
// 18-bit PQ code of table entry n.
uint32_t tmo_pq_eotf_code(unsigned n);

// Back to start-up: record zeroed (slots too) with hw_regs_buf on a zeroed buffer, the getter
// answering again; parameter records at the host's defaults with every pointer set; histograms
// and gain tables zeroed; the sbtm record with one (share, limit) pair.
void tmo_host_reset();

// ---- parameter fields by name ---------------------------------------------------------------
// A signed or unsigned 32-bit field of tmo_host_param or sbtm_host_param.
struct tmo_field {
  const char* name;
  std::size_t offset;
  bool is_signed;
};
const std::vector<tmo_field>& tmo_param_fields();
const std::vector<tmo_field>& tmo_sbtm_fields();
bool tmo_param_get(const std::string& name, int64_t* value);
// The low 32 bits land, as a store would.
bool tmo_param_set(const std::string& name, int64_t value);
bool tmo_sbtm_get(const std::string& name, int64_t* value);
bool tmo_sbtm_set(const std::string& name, int64_t value);

// ---- calling the module ---------------------------------------------------------------------
// Which buffers a frame call hands over; a false entry passes null in its place.
struct tmo_frame_inputs {
  bool out = true;
  bool param = true;
  bool sbtm = true;
  bool hdr_hist = true;
  bool vpp_hist = true;
};
// Calls tmo_frame_cb with the host buffers; false when no callback is installed.
bool tmo_run_frame(uint32_t proc_type, const tmo_frame_inputs& inputs = {});
// Calls tmo_dbg_store_cb with the two texts; *result gets its answer. False when no callback.
bool tmo_dbg_store(const char* name, const char* value, int* result);
// Calls tmo_dbg_show_cb on a host page; false when no callback or when the show wrote past
// the page or returned a length that does not match the text. *text gets what it wrote.
bool tmo_dbg_show(std::string* text, int* result);
// Size of the text buffer the host hands to the show callback.
constexpr std::size_t tmo_show_buffer_size = 4096;

}  // namespace cvx_host
