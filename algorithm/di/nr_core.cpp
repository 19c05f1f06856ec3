// Noise reduction and noise estimation: enables, sizes and saved reducer registers, the
// clear-video-buffer and noise-estimation state, the per-slot NR results and the analysis
// site's NR statistics registers.
#include <kernel/string.h>

#include "debug_param.h"
#include "seg7.h"
#include "weavix.h"

namespace {

// TNR alpha per motion level and meta class, before the global gain scales it.
const uint8_t tnr_alpha_refresh[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  32, 32, 32, 32, 32, 32, 32, 32, 34, 35, 36, 34, 33, 32,
    32, 32, 38, 38, 40, 38, 37, 37, 35, 34, 40, 40, 42, 40, 39, 39, 37, 36, 42, 42, 44, 42,
    41, 41, 39, 38, 44, 44, 46, 44, 43, 43, 41, 40, 46, 46, 48, 46, 45, 45, 43, 42};

// Noise level a band starts from before any estimate.
constexpr int32_t ne_level_start = 4;

uint32_t bits_of(uint32_t value, uint32_t start, uint32_t count) {
  // A count of 32 or more takes the full mask, since shifting a 32-bit value by 32 is undefined.
  // For the same reason start must stay below 32. For example, 0x00050003 with start 16 and count
  // 16 gives 5.
  return (value >> start) & ((count >= 32) ? 0xffffffffu : ((1u << count) - 1u));
}

}  // namespace

extern "C" {

// Ignores a null nr. The clear and the defaults come before the sizes, which they would otherwise
// overwrite.
void nr_core_param_init(struct nr_core_param* nr, int nr_width, int nr_height, int me_width, int me_height,
                        int sizes_only) {
  if (nr == nullptr) return;
  if (!sizes_only) {
    memset(nr, 0, sizeof *nr);
    di_dbg_set_defaults(DI_DBG_NR, nr);
  }
  nr->nr_width = static_cast<uint16_t>(nr_width);
  nr->nr_height = static_cast<uint16_t>(nr_height);
  nr->me_width = static_cast<uint16_t>(me_width);
  nr->me_height = static_cast<uint16_t>(me_height);
  nr->spare_half = 0;
  nr->spare_byte = 0;
  // Reducer settings restored when a reducer comes back on before one was saved.
  nr->saved_d237 = 0x0b30b33fu;
  // These run on sizes-only inits too, so reducer values saved earlier are replaced by the
  // starting ones.
  nr->saved_d235 = 0xa0804000u;
  nr->saved_d256 = 0x03f3f518u;
  nr->saved_d227 = 0x0003c3c0u;
}

// Ignores a null ne. A sizes-only init keeps the tunables, current levels and frame count, but
// still restarts the lookup tables and clears the band inputs, levels and features below.
void ne_core_param_init(struct ne_core_param* ne, int sizes_only) {
  if (ne == nullptr) return;
  if (!sizes_only) {
    memset(ne, 0, sizeof *ne);
    di_dbg_set_defaults(DI_DBG_NE, ne);
    // Set after the defaults load, so these starting values win over any default for the same
    // fields.
    ne->aine_nr = ne_level_start;
    ne->aine_me = ne_level_start;
    ne->ainr_str = 16;
    ne->ai_tnr_glb_gain_pp = 16;
    ne->image_frm_num = 0;
  }
  for (int r = 0; r < NE_LUT_ROWS; ++r)
    for (int b = 0; b < NE_BANDS; ++b) {
      ne->hw_lut[r][b] = ne_level_start;
      ne->ai_nr_lut[r][b] = ne_level_start;
      ne->ai_me_lut[r][b] = ne_level_start;
    }
  memset(ne->ai_band_in, 0, sizeof ne->ai_band_in);
  memset(ne->band_level, 0, sizeof ne->band_level);
  memset(ne->features, 0, sizeof ne->features);
  memset(ne->gain_lut, 0, sizeof ne->gain_lut);
}

// Ignores a null tnr1. The tunables survive a sizes-only init, while the running state below
// restarts in both cases, so counters and holds from the old size do not carry on.
void tnr1_core_param_init(struct tnr1_core_param* tnr1, int sizes_only) {
  if (tnr1 == nullptr) return;
  if (!sizes_only) {
    memset(tnr1, 0, sizeof *tnr1);
    di_dbg_set_defaults(DI_DBG_TNR1, tnr1);
  }
  tnr1->glb_apl8 = 0;
  tnr1->apl_pre = 0;
  memset(tnr1->dif02_hist, 0, sizeof tnr1->dif02_hist);
  tnr1->apl_change_cnt = 0;
  tnr1->apl_no_change_cnt = 0;
  tnr1->apl_dir = 0;
  tnr1->sc_hold = 0;
  tnr1->still_hold = 0;
  tnr1->apl_hold = 0;
  tnr1->sc_frm = 0;
  tnr1->still_frm = 0;
  tnr1->dct_sc_flag = 0;
}

// Resets the listed results only. The statistics that nr_core_ro_read_dae stores in the same slot
// keep their values until the next read.
void nr_core_param_refresh(struct nr_frame_state* slot) {
  if (slot == nullptr) return;
  slot->sc_flag = 0;
  slot->still_flag = 0;
  slot->apl_flag = 0;
  slot->sc_flag_int = 0;
  // memset writes the level into every byte, which gives 4 per element only while the elements are
  // one byte wide; a 16-bit element would read 0x0404, or 1028.
  memset(slot->me_noise_level, ne_level_start, sizeof slot->me_noise_level);
  memset(slot->pp_out, ne_level_start, sizeof slot->pp_out);
  memset(slot->nr_noise_level, ne_level_start, sizeof slot->nr_noise_level);
  // The length comes from the destination, so tnr_alpha_lut must not grow past the 64 bytes of the
  // source table.
  memcpy(slot->tnr_alpha_lut, tnr_alpha_refresh, sizeof slot->tnr_alpha_lut);
  slot->tnr_glb_en = 160;
  slot->blk_hsize = 0;
  slot->blk_vsize = 0;
  memset(slot->blk_h_bnd_flag, 0, sizeof slot->blk_h_bnd_flag);
  memset(slot->blk_v_bnd_flag, 0, sizeof slot->blk_v_bnd_flag);
}

// Uses slot and ops unchecked, so both must be valid.
void nr_core_ro_read_dae(struct nr_frame_state* slot, const struct reg_ops* ops) {
  PQ_DBG_START("nr_core_ro_read_dae");
  // Motion-vector histogram, two 16-bit bins per register.
  for (uint32_t i = 0; i < NR_HW_STAT_BINS / 2; ++i) {
    // Register i holds bins 2i and 2i + 1, low half first: 0xa229 fills bins 2 and 3. The bin
    // count must be even or the last bin is not read, and above 72 bins the reads would reach the
    // SAD registers at 0xa24c.
    const uint32_t v = ops->reg_read(0xa228 + i);
    slot->nr_hw_stat[2 * i] = bits_of(v, 0, 16);
    slot->nr_hw_stat[2 * i + 1] = bits_of(v, 16, 16);
  }
  // Read once and then split, so both counts come from the same sample.
  const uint32_t dtl = ops->reg_read(0xa226);
  slot->me_dtl_tot_cnt = bits_of(dtl, 0, 16);
  slot->me_detail_large_cnt = bits_of(dtl, 16, 16);
  const uint32_t mv = ops->reg_read(0xa227);
  slot->zmv_cnt = bits_of(mv, 0, 16);
  slot->small_mv_cnt = bits_of(mv, 16, 16);
  slot->consis_sum = ops->reg_read(0xa225);
  // The loop below adds to these totals, so without the reset they would include the slot's
  // previous frame.
  slot->zsad_sum = 0;
  slot->psad_sum = 0;
  for (uint32_t i = 0; i < NR_SAD_REGIONS; ++i) {
    // The two register blocks start 0x18 apart, so more than 24 regions would make the zsad reads
    // run into the psad block.
    slot->zsad[i] = ops->reg_read(0xa24c + i);
    slot->psad[i] = ops->reg_read(0xa264 + i);
    slot->zsad_sum += slot->zsad[i];
    slot->psad_sum += slot->psad[i];
  }
  // Takes bit 0 of the register, despite the field's name.
  slot->nr_top_bit = static_cast<uint8_t>(bits_of(ops->reg_read(0xd020), 0, 1));
  const uint32_t ctrl = ops->reg_read(0xd022);
  // Both fields share the low four bits: a register value of 0x9 gives nr_ctrl_a 2 and nr_ctrl_b
  // 1.
  slot->nr_ctrl_a = static_cast<uint8_t>(bits_of(ctrl, 2, 2));
  slot->nr_ctrl_b = static_cast<uint8_t>(bits_of(ctrl, 0, 2));
  PQ_DBG_END("nr_core_ro_read_dae");
}

// Takes the ME size from the context on each call, replacing what the init stored. Both nr and ctx
// must be valid.
void nr_firmware_core_dae(struct nr_frame_state*, struct di_frame_state*, struct nr_core_param* nr,
                          struct tnr1_core_param*, const struct dae_fw_ctx* ctx) {
  nr->me_width = ctx->me_xsize;
  nr->me_height = ctx->me_ysize;
}

// Indexes nr_alg_fw directly, so instance must be below DI_INSTANCES.
void nr_firmware_core_dpe(struct nr_frame_state*, struct di_frame_state*, unsigned int instance,
                          const struct dpe_fw_ctx*) {
  nr_core_param& nr = nr_alg_fw[instance];
  nr.nr_frm_cnt = static_cast<uint8_t>(nr.nr_frm_cnt + 1u);  // 255 wraps to 0
}

void nr_core_register_write_dae(uint32_t, struct nr_frame_state*, struct nr_core_param*, const struct reg_ops*) {
  PQ_DBG_START("nr_core_register_write_dae");
  PQ_DBG_END("nr_core_register_write_dae");
}

// The single instance number picks the NR, TNR and noise-estimation records together, so the slot
// pointers must belong to that same instance. It must be below DI_INSTANCES.
void nr_core_register_write_dpe(struct nr_frame_state* slot, struct di_frame_state* di_slot, unsigned int instance,
                                const struct reg_ops* ops) {
  PQ_DBG_START("nr_core_register_write_dpe");
  nr_add_7_seg(slot, di_slot, &nr_alg_fw[instance], &tnr1_alg_fw[instance], &ne_alg_fw[instance], ops);
  PQ_DBG_END("nr_core_register_write_dpe");
}

}  // extern "C"
