// DCT blend control records: the blend tunables per instance and one frame's flatness and
// mapping histograms with the blend gain.
#pragma once
#include <cstdint>

struct dct_core_param {
  uint8_t fw_bld_alpha_write_en;
  int32_t fw_final_bld_target;
  int32_t fw_bld_alpha;
  int32_t fw_map_th_ratio;
  int32_t fw_map_ratio;
  int32_t fw_sta_hist0_15_sum_ratio;
  int32_t fw_fif_c_th;
  int32_t fw_db_final_bld_gain;
  uint8_t fw_final_bld_ofst;
  uint16_t nr_width;
  uint16_t nr_height;
};

struct dct_frame_state {
  uint32_t ro_flat_c;
  uint32_t ro_fif_c;
  uint32_t ro_sta_hist[32];
  uint32_t ro_map_hist[16];
  uint16_t cur_gain;
  int32_t final_bld_gain;
};

struct reg_ops;
struct tnr1_core_param;

extern "C" {
void dct_core_param_init(struct dct_core_param* dct, int width, int height, int sizes_only);
void dct_core_ro_read(struct dct_frame_state* slot, const struct reg_ops* ops);
void dct_firmware_core(struct dct_frame_state* slot, struct dct_core_param* dct, struct tnr1_core_param* tnr1);
void dct_core_reg_write(struct dct_frame_state* slot, struct dct_core_param* dct, const struct reg_ops* ops);
}
