// DCT blend control: blend tunables, and the DCT stage's flatness and mapping histograms and
// current gain read back at the output site.
#include <climits>
#include <cstdint>

#include <kernel/minmax.h>
#include <kernel/string.h>

#include "debug_param.h"
#include "weavix.h"

namespace {

// A block count times a signed ratio. Four 32-bit bins times a 32-bit ratio can pass 63 bits:
// saturate instead of wrapping, so a huge tunable cannot flip the comparison.
int64_t count_times(uint64_t count, int32_t ratio) {
  const uint64_t mag = ratio < 0 ? 0u - static_cast<uint64_t>(ratio) : static_cast<uint64_t>(ratio);
  if (mag == 0 || count == 0) return 0;
  const int64_t sign = ratio < 0 ? -1 : 1;
  if (count > static_cast<uint64_t>(INT64_MAX) / mag) return sign * INT64_MAX;
  return sign * static_cast<int64_t>(count * mag);
}

// The rounded step of a small alpha dies out a few codes short of the target; keep moving
// by one code so the target is reached. An alpha of 0 holds the gain.
int64_t nudge(int64_t cur, int64_t next, int64_t target, int64_t alpha) {
  if (next != cur || alpha <= 0) return next;
  return cur < target ? cur + 1 : cur - 1;
}

void hist_line(const char* name, const uint32_t* h) {
  PQ_DBG(500, "%s=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", name, static_cast<int>(h[0]),
         static_cast<int>(h[1]), static_cast<int>(h[2]), static_cast<int>(h[3]), static_cast<int>(h[4]),
         static_cast<int>(h[5]), static_cast<int>(h[6]), static_cast<int>(h[7]), static_cast<int>(h[8]),
         static_cast<int>(h[9]), static_cast<int>(h[10]), static_cast<int>(h[11]), static_cast<int>(h[12]),
         static_cast<int>(h[13]), static_cast<int>(h[14]), static_cast<int>(h[15]));
}

}  // namespace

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

void dct_firmware_core(struct dct_frame_state* slot, struct dct_core_param* dct, struct tnr1_core_param* tnr1) {
  uint64_t low_sum = 0;
  for (uint32_t i = 0; i < 4; ++i) low_sum += slot->ro_map_hist[i];
  const int64_t map_count = count_times(low_sum, dct->fw_map_ratio);
  const int64_t map15_cnt = count_times(slot->ro_map_hist[15], dct->fw_map_th_ratio);
  // Mostly strongly mapped blocks: blend the DCT result in fully, else back to the floor.
  const bool rule = map_count < map15_cnt;

  const int64_t a = dct->fw_bld_alpha;
  const int64_t c = slot->cur_gain;
  int64_t g = c;
  if (rule) {
    const int64_t t = dct->fw_final_bld_target;
    if (c != t) g = nudge(c, (c * (10 - a) + a * t + 7) / 10, t, a);
    slot->final_bld_gain = static_cast<int32_t>(min(g, t));
  } else {
    const int64_t t = dct->fw_db_final_bld_gain;
    if (c != t) g = nudge(c, (c * (10 - a) + a * t) / 10, t, a);
    slot->final_bld_gain = static_cast<int32_t>(max(g, t));
  }

  // While the gain moves between floor and target the picture changes like a scene change.
  if (dct->fw_bld_alpha_write_en == 1 && tnr1 != nullptr) {
    const int64_t lo = static_cast<int64_t>(dct->fw_db_final_bld_gain) + dct->fw_final_bld_ofst;
    const int64_t hi = static_cast<int64_t>(dct->fw_final_bld_target) - dct->fw_final_bld_ofst;
    tnr1->dct_sc_flag = (lo < slot->final_bld_gain && slot->final_bld_gain < hi) ? 1u : 0u;
  }

  if (debug_level == 500) {
    uint64_t sta_low = 0;
    for (uint32_t i = 0; i < 16; ++i) sta_low += slot->ro_sta_hist[i];
    const uint64_t sta_ratio = slot->ro_fif_c == 0 ? 0 : 100 * sta_low / slot->ro_fif_c;
    PQ_DBG(500, "xsize=%d, ysize=%d, ro_flat_c=%d, ro_fif_c=%d\n", static_cast<int>(dct->nr_width),
           static_cast<int>(dct->nr_height), static_cast<int>(slot->ro_flat_c), static_cast<int>(slot->ro_fif_c));
    hist_line("ro_map_hist", slot->ro_map_hist);
    hist_line("ro_sta_hist[0..15]", slot->ro_sta_hist);
    hist_line("ro_sta_hist[16..31]", slot->ro_sta_hist + 16);
    PQ_DBG(500, "map_count=%llu, map15_cnt=%llu, ro_sta_hist_0_15_ratio=%llu, rule=[%d,%d], final_bld_gain=%d\n",
           static_cast<unsigned long long>(map_count), static_cast<unsigned long long>(map15_cnt),
           static_cast<unsigned long long>(sta_ratio), rule ? 1 : 0, tnr1 != nullptr ? static_cast<int>(tnr1->dct_sc_flag) : 0,
           static_cast<int>(slot->final_bld_gain));
  }
}

void dct_core_reg_write(struct dct_frame_state* slot, struct dct_core_param* dct, const struct reg_ops* ops) {
  const uint32_t ctrl = ops->reg_read(0xd718);
  if (dct->fw_bld_alpha_write_en != 1) return;
  // Bit 30: the gain field is under firmware control.
  if (ctrl & (1u << 30)) ops->reg_write_bits(0xd717, static_cast<uint32_t>(slot->final_bld_gain), 16, 9);
  ops->reg_write_bits(0xd720, slot->final_bld_gain == 256 ? 0u : 7u, 10, 3);
}

}  // extern "C"
