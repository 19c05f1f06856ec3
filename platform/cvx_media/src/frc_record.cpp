// The host record handed to the frame-rate-conversion module, and its fields by name so that
// scenarios and tests can read and write it as the host would.
#include <cstring>
#include <type_traits>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

namespace {

frc_host_data record;
bool record_missing = false;

#define FRC_FIELD(field, elem_type, n) \
  cvx_host::record_field { #field, offsetof(frc_host_data, field), sizeof(elem_type), std::is_signed_v<elem_type>, (n) }

// Every named data field; the callback slots and the host's rsv_* bytes are not fields.
// The version text is bytes (unsigned) whatever the platform's char signedness.
const std::vector<cvx_host::record_field> fields = {
    FRC_FIELD(version, uint8_t, sizeof(frc_host_data::version)),
    FRC_FIELD(in_hsize, uint16_t, 1),
    FRC_FIELD(in_vsize, uint16_t, 1),
    FRC_FIELD(bbd_vcut_ofst, uint16_t, 1),
    FRC_FIELD(bbd_hcut_ofst, uint16_t, 1),
    FRC_FIELD(align_mode, int8_t, 1),
    FRC_FIELD(chip_id, uint8_t, 1),
    FRC_FIELD(me_patch_in, uint8_t, 1),
    FRC_FIELD(mix_req, uint8_t, 1),
    FRC_FIELD(mix_cnt, uint8_t, 1),
    FRC_FIELD(n2m, uint32_t, 1),
    FRC_FIELD(frc_n, uint8_t, 1),
    FRC_FIELD(frc_m, uint8_t, 1),
    FRC_FIELD(out_hsize, uint32_t, 1),
    FRC_FIELD(out_vsize, uint32_t, 1),
    FRC_FIELD(memc_level, uint8_t, 1),
    FRC_FIELD(dejudder_level_1, uint8_t, 1),
    FRC_FIELD(dr_out, uint8_t, 1),
    FRC_FIELD(dr_in, uint8_t, 1),
    FRC_FIELD(deblur_level, uint8_t, 1),
    FRC_FIELD(dm_patch_cond, uint8_t, 1),
    FRC_FIELD(me_patch_in2, uint8_t, 1),
    FRC_FIELD(game_mode, uint8_t, 1),
    FRC_FIELD(vendor, uint8_t, 1),
    FRC_FIELD(base_TC_level, uint8_t, 1),
    FRC_FIELD(glb_mv_x, int16_t, 1),
    FRC_FIELD(glb_mv_y, int16_t, 1),
    // index, value pairs: word 2k is entry k's index, word 2k+1 its value
    FRC_FIELD(motion_report, uint32_t, 2 * (sizeof(frc_host_data::motion_report) / sizeof(frc_motion_entry))),
};

#undef FRC_FIELD

unsigned char* record_bytes() { return reinterpret_cast<unsigned char*>(&record); }

}  // namespace

extern "C" struct frc_host_data* kiln_get_fw_data(void) { return record_missing ? nullptr : &record; }

namespace cvx_host {

frc_host_data& frc_record() { return record; }

void frc_record_reset() {
  std::memset(&record, 0, sizeof record);
  record_missing = false;
}

void frc_record_set_missing(bool missing) { record_missing = missing; }

const std::vector<record_field>& frc_record_fields() { return fields; }

const record_field* frc_record_field(const std::string& name) {
  for (const record_field& f : fields)
    if (name == f.name) return &f;
  return nullptr;
}

bool frc_record_get(const std::string& name, std::size_t index, int64_t* value) {
  const record_field* f = frc_record_field(name);
  if (f == nullptr || index >= f->count) return false;
  const unsigned char* p = record_bytes() + f->offset + index * f->size;
  uint64_t raw = 0;
  for (std::size_t i = 0; i < f->size; ++i) raw |= static_cast<uint64_t>(p[i]) << (8 * i);
  if (f->is_signed && f->size < 8) {
    const uint64_t sign = uint64_t{1} << (8 * f->size - 1);
    raw = (raw ^ sign) - sign;  // sign-extend without shifting a negative value
  }
  if (value != nullptr) *value = static_cast<int64_t>(raw);
  return true;
}

bool frc_record_set(const std::string& name, std::size_t index, int64_t value) {
  const record_field* f = frc_record_field(name);
  if (f == nullptr || index >= f->count) return false;
  unsigned char* p = record_bytes() + f->offset + index * f->size;
  const uint64_t raw = static_cast<uint64_t>(value);  // the low bytes land, as a store would
  for (std::size_t i = 0; i < f->size; ++i) p[i] = static_cast<unsigned char>(raw >> (8 * i));
  return true;
}

}  // namespace cvx_host
