// DCT blend control: blend tunables, and the DCT stage's flatness and mapping histograms and
// current gain read back at the output site.
#include <kernel/string.h>

#include "debug_param.h"
#include "weavix.h"

extern "C" {

void dct_core_param_init(struct dct_core_param* dct, int width, int height, int sizes_only) {
  if (dct == nullptr) return;
  if (!sizes_only) {
    memset(dct, 0, sizeof *dct);
    di_dbg_set_defaults(DI_DBG_DCT, dct);
  }
  dct->nr_width = static_cast<uint16_t>(width);
  dct->nr_height = static_cast<uint16_t>(height);
}

void dct_core_ro_read(struct dct_frame_state* slot, const struct reg_ops* ops) {
  slot->ro_flat_c = ops->reg_read(0xd753);
  slot->ro_fif_c = ops->reg_read(0xd754);
  for (uint32_t i = 0; i < 32; ++i) slot->ro_sta_hist[i] = ops->reg_read(0xd723 + i);
  for (uint32_t i = 0; i < 16; ++i) slot->ro_map_hist[i] = ops->reg_read(0xd743 + i);
  slot->cur_gain = static_cast<uint16_t>((ops->reg_read(0xd717) >> 16) & 0x1ffu);
}

void dct_firmware_core(struct dct_frame_state*, struct dct_core_param*, struct tnr1_core_param*) {}

void dct_core_reg_write(struct dct_frame_state*, struct dct_core_param*, const struct reg_ops*) {}

}  // extern "C"
