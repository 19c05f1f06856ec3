// HDR10 frame driver. HDR10 content carries static metadata only, so the tone curve is derived
// per frame from the luma histogram: statistics and special patterns steer the curve, and a
// temporal filter with a scene-change hold and a gain ceiling keeps the result from pumping.
#include <kernel/kernel.h>

#include "hdr10_tmo.h"
#include "tmo_debug.h"
#include "tmo_mappings.h"
#include "tmo_regs.h"

extern "C" {
// Result of the frame driver, one gain per node; hdr10_tmo_gen copies it to the output only while
// tmo_en is 1. The legacy path also uses it as its filter history, while the model path keeps its
// history in blend_gain_iir_16x.
uint32_t blend_gain[TMO_NODES];
// Filter history of the model path in sixteenths of a gain step. The four fraction bits keep small
// changes from being lost to rounding when the history weight is high.
uint32_t blend_gain_iir_16x[TMO_NODES];
int32_t new_adj_gain[TMO_NODES];
// Last tmo_en value acted on; a differing value restarts the filter from a fixed table. Starting
// at 1 means a first frame with tmo_en 1 is not taken as a switch.
int32_t tmo_en_chg = 1;
int32_t frame_cnt = 0;
// Frames left in the scene-change hold, counted down by temporal_filter, which runs only on the
// model path with tmo_en 1.
int32_t sc_flag_cnt = 0;
uint32_t pre_hist[TMO_HDR_HIST_BINS];
int32_t pre_frm_maxl = 0;
int32_t pre_avg_lum = 0;
}

namespace {

constexpr int32_t kBins = TMO_HDR_HIST_BINS;
constexpr int32_t kTop = TMO_NODES - 1;
// Display peaks (PQ codes) that choose the first-frame table: below the first a dim panel,
// up to the second a panel of about 1000 cd/m².
constexpr int32_t kDimDisplayMax = 594;
constexpr int32_t kMidDisplayMax = 770;
// Legacy curve: gains stay below 12 bits.
constexpr uint32_t kLegacyGainMax = 4095;

inline int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// A null histogram reads as all zeros, so statistics loops need no check of their own.
inline uint32_t hist_bin(const uint32_t* h, int32_t i) { return h == nullptr ? 0u : h[i]; }

// Weights of the temporal filter are shares of 256.
inline uint32_t clamp_weight(int32_t a) { return static_cast<uint32_t>(clamp<int32_t>(a, 0, 256)); }

// Unity gain is 1 << shift: hdr10_tmo_gen turns a shift of 0 into 6, which gives 64 here.
inline uint32_t bypass_gain(uint32_t shift) { return 1u << min(shift, TMO_GAIN_SHIFT_MAX); }

inline int32_t fw_word(const int32_t* fw, int32_t index) { return fw[index]; }

// One dump line of up to per_line values, "%d, " each.
template <typename T>
void print_values(const T* v, int32_t first, int32_t count) {
  // Holds 16 values at most: an int takes up to 11 characters plus the separator, so 16 * 13 = 208
  // bytes and the terminator fit in 224.
  char line[16 * 14];
  int32_t len = 0;
  for (int32_t i = 0; i < count; ++i)
    len += scnprintf(line + len, sizeof line - static_cast<size_t>(len), "%d, ", static_cast<int>(v[first + i]));
  printk("%s", line);
}

template <typename T>
void print_table(const T* v, int32_t count, int32_t per_line) {
  for (int32_t i = 0; i < count; i += per_line) print_values(v, i, min(per_line, count - i));
}

void print_histograms(const uint32_t* hdr_hist, const uint16_t* vpp_hist) {
  printk("--------hdr hist[128]---------");
  if (hdr_hist != nullptr) print_table(hdr_hist, kBins, 16);
  printk("--------vpp hist[64]---------");
  if (vpp_hist != nullptr) print_table(vpp_hist, TMO_VPP_HIST_BINS, 8);
}

// The cleared word does not reach the host at once: hdr10_frame mirrors the registers before it
// calls hdr10_tmo_gen, so a flag raised here is served on the next HDR10 frame.
void set_maxrgb_sel_update() {
  _hw_regs[TMO_HW_maxrgb_sel] = 0;
  update_parm = 1;
}

void copy_table(uint32_t* dst, const uint32_t* src) {
  for (int32_t k = 0; k < TMO_NODES; ++k) dst[k] = src[k];
}

// Restarts the filter at blend_gain, so blend_gain must be filled first; otherwise the next
// filtered frame would fade in from the old history.
void reload_accumulator() {
  for (int32_t k = 0; k < TMO_NODES; ++k) blend_gain_iir_16x[k] = 16u * blend_gain[k];
}

// Model 2: boost dark, low-highlight pictures, or pull bright pictures toward the model curve.
int32_t model2_adjust(const tmo_host_param* p, const int32_t* fw, const tmo_frame_stats* s,
                      const tmo_gain_luts* out, int32_t k, int32_t avg) {
  int32_t n = new_adj_gain[k];
  const int64_t boost_avg_limit = int64_t{p->tmo_boost_avg_th} * 198 / 298;
  if (avg < boost_avg_limit && s->adp_maxmin_pos < fw_word(fw, TMO_FW_tmo_blend_mp_idx_th)) {
    // The boost is in shares of 256, so 256 leaves the gain unchanged; a tmo_boost_gain of 200
    // gives 142.
    const int64_t b = int64_t{p->tmo_boost_gain} * 142 / 200;
    const int64_t mid = fw_word(fw, TMO_FW_tmo_blend_boost_mid_pos);
    int64_t r;
    if (k == 0) {
      r = b;
    } else if (k == kTop) {
      r = 256;
    } else if (k < mid) {
      r = b;
    } else {
      // Above mid the boost runs linearly to 256 at the top node, so the brightest node keeps its
      // gain. With b = 512, a node halfway between mid and kTop gets 384, a factor of 1.5.
      r = (b * 256 + div0((k - mid) * (256 - b) * 256, kTop - mid)) >> 8;
    }
    const int64_t boosted = (int64_t{n} * r) >> 8;
    n = adaptive_blending(s->adp_maxmin_pos, static_cast<int32_t>(boosted), n,
                          fw_word(fw, TMO_FW_tmo_blend_boost_idx0),
                          fw_word(fw, TMO_FW_tmo_blend_boost_idx1));
  } else if (fw_word(fw, TMO_FW_tmo_force_mode_adp_hl_en) != 0 &&
             avg > fw_word(fw, TMO_FW_tmo_clip_blend_th0)) {
    // The pull toward ogain_lut grows by 4/256 per code: none at 960, half at 992, full at 1024.
    // Between tmo_clip_blend_th0 and 960 the gain stays as it was.
    if (avg >= 960) {
      const int64_t target = out->ogain_lut[k];
      if (avg > 1024)
        n = static_cast<int32_t>(target);
      else
        n = static_cast<int32_t>(n + ((target - n) * (4 * (int64_t{avg} - 960))) / 256);
    }
  }
  set_maxrgb_sel_update();
  return n;
}

// Here a is the share of history out of 256: 0 takes the new curve at once, 256 keeps the old one.
// The hold, the fixed gain and the ceiling are applied around that filter.
void temporal_filter(tmo_gain_luts* out, const tmo_host_param* p, const int32_t* fw,
                     const tmo_frame_stats* s, uint32_t a, int32_t avg, int32_t ceiling) {
  // Counted once per frame, outside the node loop. model_path sets the count before this call, so
  // the scene-change frame itself already uses tmo_sc_alpha, followed by nine more.
  if (sc_flag_cnt > 0) {
    a = clamp_weight(p->tmo_sc_alpha);
    --sc_flag_cnt;
  }
  const uint32_t status = s->special_pattern_status;
  // Model 3 takes the special branch whatever the detected status, as long as tmo_sp_en is set;
  // the other models need a detected pattern.
  const bool special = p->tmo_sp_en != 0 && (p->tmo_model == 3 || status == TMO_SPECIAL_SINGLE_BIN ||
                                              status == TMO_SPECIAL_DARK_SINGLE_BIN);
  const bool model2_adj = p->tmo_model == 2 && fw_word(fw, TMO_FW_tmo_highlight_comp_en) != 0;
  const uint32_t sp_gain = static_cast<uint32_t>(p->tmo_sp_gain);
  for (int32_t k = 0; k < TMO_NODES; ++k) {
    uint32_t& acc = blend_gain_iir_16x[k];
    if (special) {
      // Start value for this node, chosen by average luma from two built-in tables. The pattern
      // branches use it only where the accumulator is still zero.
      const uint32_t h = static_cast<uint32_t>(adaptive_blending(
          avg, static_cast<int32_t>(force_ootf_lut_fst_frame_1000nit[k]),
          static_cast<int32_t>(force_ootf_lut_fst_frame_wht_clp_80[k]), p->tmo_sp_blend_th0,
          p->tmo_sp_blend_th1));
      if (status == TMO_SPECIAL_DARK_SINGLE_BIN && avg < p->tmo_sp_avg_th2) {
        if (acc == 0) {
          out->ogain_lut[k] = h;
          acc = 16u * h;
        }
        if (avg < p->tmo_sp_avg_th0) {
          // The accumulator is in sixteenths and the product is divided by 8, so an sp_gain of 128
          // reproduces the table gain exactly. History is overwritten, so the pattern's gain
          // applies without a fade.
          acc = (force_ootf_lut_fst_frame_1000nit[k] * sp_gain) >> 3;
          out->ogain_lut[k] = acc >> 4;
        } else if (fw_word(fw, TMO_FW_tmo_special_pattern_mode) == 1) {
          acc = (force_ootf_lut_fst_frame_1000nit[k] * sp_gain) >> 3;
        }
        // Rearmed on each frame of a dark pattern, so the hold still covers the frames after the
        // pattern ends.
        if (p->tmo_sc_en != 0) sc_flag_cnt = TMO_SC_HOLD_FRAMES;
        a = 256;
      } else if (status == TMO_SPECIAL_SINGLE_BIN && avg > p->tmo_sp_avg_th1) {
        // A bright pattern freezes the gains: the accumulator is seeded if empty and otherwise
        // left alone, so a test patch does not move the curve.
        if (acc == 0) {
          out->ogain_lut[k] = h;
          acc = 16u * h;
        }
        a = 256;
      } else {
        acc = ((16u * out->ogain_lut[k]) * (256u - a) + a * acc + 128u) >> 8;
      }
    } else {
      if (model2_adj) new_adj_gain[k] = model2_adjust(p, fw, s, out, k, avg);
      // Adding 128 rounds the division by 256. With a = 192, an old gain of 128 (acc 2048) and a
      // target of 64, acc becomes 1792, a gain of 112: a quarter of the way.
      acc = ((16u * static_cast<uint32_t>(new_adj_gain[k])) * (256u - a) + a * acc + 128u) >> 8;
    }
    // The fixed gain and the ceiling act on the result only, never on the accumulator, so when
    // they are lifted the output returns to the filtered value without a new fade.
    uint32_t g = (acc + 8u) >> 4;
    if (p->tmo_fix_gain_en != 0 && static_cast<uint32_t>(p->tmo_fix_gain) < s->max_gain)
      g = static_cast<uint32_t>(p->tmo_fix_gain);
    blend_gain[k] = min(g, static_cast<uint32_t>(ceiling));
  }
}

void legacy_path(tmo_gain_luts* out, tmo_host_param* p, const int32_t* fw, const uint32_t* hist,
                 tmo_frame_stats* s, uint32_t alpha) {
  set_maxrgb_sel_update();
  dynamic_tmo(out, p, hist);
  get_avglum_frm_maxl(p, fw, hist, s);
  // One-shot request from the host: the history is replaced by the current table, so the filter
  // has nothing old to blend in, and the flag is cleared so that later frames are filtered again.
  if (p->tmo_fcurv_low_th == 1) {
    copy_table(blend_gain, out->ogain_lut);
    p->tmo_fcurv_low_th = 0;
  }
  if (p->tmo_en != tmo_en_chg) {
    copy_table(blend_gain, out->ogain_lut);
    tmo_en_chg = p->tmo_en;
    printk("%s tmo_en_chg = %d ", "hdr10_tmo_gen", tmo_en_chg);
  }
  uint32_t a = p->tmo_en == 2 ? 0u : alpha;
  HDR10_TRACE("alpha = %d", static_cast<int>(a));
  const int sc = scene_change_detect(p, hist, s);
  // The legacy path has no hold: a scene change drops the history for this one frame.
  if (sc != 0) a = 0;
  HDR10_TRACE("sc_flag = %d, alpha = %d", sc, static_cast<int>(a));
  if (p->tmo_en != 0) {
    for (int32_t k = 0; k < TMO_NODES; ++k) {
      out->ogain_lut[k] = min(out->ogain_lut[k], kLegacyGainMax);
      // Both operands are capped at 12 bits, so the weighted sum stays below 2^20 and cannot
      // overflow.
      blend_gain[k] = min(((256u - a) * out->ogain_lut[k] + a * blend_gain[k]) >> 8, kLegacyGainMax);
    }
  } else {
    for (int32_t k = 0; k < TMO_NODES; ++k) blend_gain[k] = bypass_gain(p->ogain_shift);
  }
}

void model_path(tmo_gain_luts* out, tmo_host_param* p, int32_t* fw, const uint32_t* hist,
                const uint16_t* vpp_hist, tmo_frame_stats* s, uint32_t alpha) {
  set_maxrgb_sel_update();
  get_avglum_frm_maxl(p, fw, hist, s);
  if (p->tmo_fcurv_low_th == 1) {
    ++frame_cnt;
    if (frame_cnt != 0) {
      if (p->reg_display_e < kDimDisplayMax)
        copy_table(blend_gain, force_ootf_lut_fst_frame);
      else if (p->reg_display_e <= kMidDisplayMax)
        copy_table(blend_gain, force_ootf_lut_fst_frame_1000nit);
      // Must follow the table choice, since it takes over blend_gain as the new history.
      reload_accumulator();
      copy_table(out->ogain_lut, blend_gain);
      HDR10_TRACE("tmo_fcurv_low_th = %d, frame_cnt=%d", p->tmo_fcurv_low_th, frame_cnt);
      p->tmo_fcurv_low_th = 0;
      frame_cnt = 0;
    }
  }
  // Runs before the curve and the filter because both the highlight compensation below and
  // temporal_filter branch on the status it stores.
  special_pattern_detection(p, hist, s);
  dynamic_tmo_model(out, p, fw, hist, vpp_hist, s);
  const int32_t avg = s->avg_lum;
  if (p->tmo_en != tmo_en_chg) {
    copy_table(blend_gain, force_ootf_lut1);
    reload_accumulator();
    tmo_en_chg = p->tmo_en;
    printk("%s tmo_en_chg = %d ", "hdr10_tmo_gen", tmo_en_chg);
  }
  if ((p->tmo_model == 1 || p->tmo_model == 2) && s->special_pattern_status == TMO_SPECIAL_NONE &&
      fw_word(fw, TMO_FW_tmo_highlight_comp_en) != 0)
    highlight_compensation(out, p, fw, new_adj_gain, hist, vpp_hist, s);
  const uint32_t a = p->tmo_en == 2 ? 0u : alpha;
  HDR10_TRACE("avg_lum = %d, alpha = %d, singlebin_ratio = %d, maxmin_pos=%d, adp_maxmin_pos=%d, "
              "adp_minmax_pos=%d",
              avg, static_cast<int>(a), s->singlebin_ratio, s->maxmin_pos, s->adp_maxmin_pos,
              s->adp_minmax_pos);
  // Called even with tmo_sc_en 0, because it also stores this frame's histogram and luma for the
  // next comparison; the switch only decides whether the hold starts.
  const int sc = scene_change_detect(p, hist, s);
  HDR10_TRACE("sc_flag = %d, sc_flag_cnt = %d", sc, sc_flag_cnt);
  if (sc != 0 && p->tmo_sc_en != 0) sc_flag_cnt = TMO_SC_HOLD_FRAMES;
  const int32_t ceiling = adaptive_blending(avg, p->tmo_max_gain_dark, p->tmo_max_gain,
                                            fw_word(fw, TMO_FW_tmo_max_gain_avg_th0),
                                            fw_word(fw, TMO_FW_tmo_max_gain_avg_th1));
  if (p->tmo_en == 1) {
    temporal_filter(out, p, fw, s, a, avg, ceiling);
  } else if (p->tmo_en == 0) {
    for (int32_t k = 0; k < TMO_NODES; ++k) blend_gain[k] = bypass_gain(p->ogain_shift);
  }
}

// A null or zero selector leaves force_lut untouched, 1 fills it with the host's value, and any
// other value selects the built-in table.
void fill_force_lut(tmo_gain_luts* out, const tmo_host_param* p) {
  if (p->force_lut_sel == nullptr || *p->force_lut_sel == 0) return;
  if (*p->force_lut_sel == 1) {
    // The host asked for its own single value; without one there is nothing to force.
    if (p->force_lut_val == nullptr) return;
    for (int32_t k = 0; k < TMO_NODES; ++k) out->force_lut[k] = *p->force_lut_val;
  } else {
    copy_table(out->force_lut, force_ootf_lut1);
  }
}

}  // namespace

extern "C" {

// Derives the luma statistics from 128 bins of 8 codes each. It must run before the scene-change
// detection and the filter, which read max_lum and avg_lum.
void get_avglum_frm_maxl(const struct tmo_host_param* p, const int32_t* fw, const uint32_t* h,
                         struct tmo_frame_stats* s) {
  const int64_t pixels = int64_t{p->width} * p->height;
  // The share is in 1/16384 of the frame: 3840 x 2160 with a share of 16 gives 8100 pixels.
  const int64_t limit = (pixels * p->tmo_pct_share) >> 14;
  const int64_t spike_count = int64_t{p->tmo_spike_count_th} * 1024;
  int64_t counted = 0;
  int64_t luma = 0;
  int64_t total = 0;
  int32_t hl = 1020;
  int32_t maxl = 1023;
  for (int32_t i = kBins - 1; i >= 0; --i) {
    const int64_t n = hist_bin(h, i);
    if (counted < limit) {
      // Falls for each bin scanned, also for a skipped spike, until enough bright pixels are
      // counted. Reaching the limit in bin 100 takes 28 bins and leaves 1020 - 224 = 796.
      hl -= 8;
      // Large spikes above the spike bin are overlays or test patches, not highlights.
      if (n <= spike_count || i <= p->tmo_spike_bin_th) counted += n;
    }
    // Follows the scan down through empty bins and skipped spikes, ending at the upper edge of the
    // first counted bin: 808 for bin 100. If bin 127 counts, it stays 1023.
    if (counted == 0) maxl = 8 * i;
    luma += (8 * i + 4) * n;
    total += n;
  }
  s->max_lum = max(maxl, 8);
  // Divides by the frame size, not by the histogram total; a frame of zero size gives 0.
  s->avg_lum = static_cast<int32_t>(div0(luma * 64, pixels) >> 6);
  s->high_light_num = max(hl, 8);

  // Pixel count of the tail, as a share of 1024. The two scans below find the bin where that many
  // pixels are reached, first from the bright end, then from the dark end. With an empty histogram
  // t is 0, so they stop at once at 127 and 0.
  const int64_t t = (int64_t{fw[TMO_FW_tmo_adp_highlight_ratio]} * total) >> 10;
  int32_t pos = 0;
  int64_t run = 0;
  for (int32_t i = kBins - 1; i >= 0; --i) {
    run += hist_bin(h, i);
    if (run >= t) {
      pos = i;
      break;
    }
  }
  s->adp_maxmin_pos = pos;
  pos = kBins - 1;
  run = 0;
  for (int32_t i = 0; i < kBins; ++i) {
    run += hist_bin(h, i);
    if (run >= t) {
      pos = i;
      break;
    }
  }
  s->adp_minmax_pos = pos;
  s->hist_sum = static_cast<uint32_t>(total);
}

void special_pattern_detection(const struct tmo_host_param* p, const uint32_t* h,
                               struct tmo_frame_stats* s) {
  uint32_t highest = 0;
  uint32_t second = 0;
  uint32_t peak_idx = 0;
  uint32_t second_idx = 0;
  int64_t total = 0;
  for (int32_t i = 0; i < kBins; ++i) {
    const uint32_t n = hist_bin(h, i);
    total += n;
    // The comparison is strict, so of equal bins the darker one stays the peak and the next
    // becomes the second. A new peak hands its old count down to second.
    if (n > highest) {
      second = highest;
      second_idx = peak_idx;
      highest = n;
      peak_idx = static_cast<uint32_t>(i);
    } else if (n > second) {
      second = n;
      second_idx = static_cast<uint32_t>(i);
    }
  }
  s->peak_idx = peak_idx;
  s->second_idx = second_idx;
  // An empty histogram shows no picture at all, let alone a pattern.
  if (total == 0) {
    s->special_pattern_status = TMO_SPECIAL_NONE;
    s->singlebin_ratio = 0;
    HDR10_TRACE("ratio = %d, hist_idx = %d", 0, static_cast<int>(peak_idx));
    return;
  }
  // The two fullest bins must hold at least tmo_sp_ratio_th/10000 of the pixels, adjacent or not:
  // a threshold of 9000 needs 900000 out of 1000000. The products are in 64 bits.
  if ((int64_t{highest} + second) * 10000 < int64_t{p->tmo_sp_ratio_th} * total)
    s->special_pattern_status = TMO_SPECIAL_NONE;
  else
    s->special_pattern_status = peak_idx < 24 ? TMO_SPECIAL_DARK_SINGLE_BIN : TMO_SPECIAL_SINGLE_BIN;

  int64_t spikes = 0;
  // The end bins are left out because each bin is compared with both neighbours. Direct indexing
  // is valid here: a null histogram has a total of 0 and returned above.
  for (int32_t i = 1; i < kBins - 1; ++i) {
    const int64_t c = h[i];
    const int64_t l = h[i - 1];
    const int64_t r = h[i + 1];
    if ((c - l > 30000 && c - r > 30000) || c > 500000 || (c > 100000 && (l > 400000 || r > 400000)))
      spikes += c;
  }
  const int32_t ratio = static_cast<int32_t>(spikes * 10000 / total);
  s->singlebin_ratio = ratio;
  // This second test can only turn the status into a dark pattern; it never clears one found
  // above.
  if (ratio > p->tmo_sp_ratio_th && peak_idx <= 23) s->special_pattern_status = TMO_SPECIAL_DARK_SINGLE_BIN;
  HDR10_TRACE("ratio = %d, hist_idx = %d", ratio, static_cast<int>(peak_idx));
}

// Reports 1 when the histogram shifts by more than hist_th while the maximum luma stays within
// maxl_th. It replaces the previous-frame state as it compares, so it must be called once per
// frame.
int scene_change_detect(const struct tmo_host_param* p, const uint32_t* h,
                        const struct tmo_frame_stats* s) {
  const int32_t hist_th = p->tmo_model != 0 ? p->tmo_sc_hist_th : 1023;
  const int32_t maxl_th = p->tmo_model != 0 ? p->tmo_sc_maxl_th : 16;
  const int64_t maxl_diff_wide = int64_t{s->max_lum} - pre_frm_maxl;
  const int32_t maxl_diff = static_cast<int32_t>(maxl_diff_wide < 0 ? -maxl_diff_wide : maxl_diff_wide);
  pre_frm_maxl = s->max_lum;
  if (h == nullptr) {
    HDR10_TRACE("%s: hdr hist null.", __func__);
    return 0;
  }
  uint32_t sum = 0;
  uint32_t sad = 0;
  for (int32_t i = 0; i < kBins; ++i) {
    sum += h[i];
    // Subtracts the smaller count from the larger because the counts are unsigned.
    sad += h[i] > pre_hist[i] ? h[i] - pre_hist[i] : pre_hist[i] - h[i];
    pre_hist[i] = h[i];
  }
  if (sum == 0) {
    HDR10_TRACE("%s: sum = 0, no hist", __func__);
    return 0;
  }
  // About 1024 * SAD / sum, keeping precision for small and large pixel counts alike. The
  // product is taken in 64 bits and the result saturates: in 32 bits it wraps as soon as the
  // previous histogram held several times the pixels of this one, and a picture that shrinks
  // five-fold would then read as no change at all.
  uint64_t sad_n = sad;
  uint32_t sum_n = sum;
  uint32_t num_shift = 30;
  // From 2^16 up to 2^24 pixels, the shifts bring the sum into 2^16 to 2^18, so the integer
  // reciprocal below stays precise. Both terms shift alike, which keeps their ratio.
  if (sum >= (1u << 24)) {
    sad_n >>= 8;
    sum_n >>= 8;
  } else if (sum >= (1u << 22)) {
    sad_n >>= 6;
    sum_n >>= 6;
  } else if (sum >= (1u << 20)) {
    sad_n >>= 4;
    sum_n >>= 4;
  } else if (sum >= (1u << 18)) {
    sad_n >>= 2;
    sum_n >>= 2;
  } else if (sum < (1u << 16)) {
    // Small sums scale the SAD up by 4^k and the numerator down by the same factor, so the result
    // keeps its scale.
    uint32_t k = 6;
    if (sum >= (1u << 14)) k = 1;
    else if (sum >= (1u << 12)) k = 2;
    else if (sum >= (1u << 10)) k = 3;
    else if (sum >= (1u << 8)) k = 4;
    else if (sum >= (1u << 6)) k = 5;
    sad_n <<= 2 * k;
    num_shift = 30 - 2 * k;
  }
  // Example: sum 2^21 and SAD 2^20 shift to 2^17 and 2^16, scale is 8192, and the result is 512,
  // half of 1024.
  const uint64_t scale = sum_n == 0 ? 0u : (1u << num_shift) / sum_n;
  const uint32_t hist_diff = static_cast<uint32_t>(min<uint64_t>((sad_n * scale + 8192u) >> 20, 0x7fffffffu));
  // The last condition needs the previous or the current average above tmo_sc_avg_th, so a change
  // between two dark frames is not reported.
  const int ret = int64_t{hist_diff} > hist_th && maxl_diff <= maxl_th &&
                          (p->tmo_sc_avg_th < pre_avg_lum || s->avg_lum > p->tmo_sc_avg_th)
                      ? 1
                      : 0;
  HDR10_TRACE("%s:sum=0x%x, hist_diff=%d, tmo_sc_hist_th=%d, maxl_diff=%d, ret=%d", __func__, sum,
              static_cast<int>(hist_diff), hist_th, maxl_diff, ret);
  pre_frm_maxl = s->max_lum;
  pre_avg_lum = s->avg_lum;
  return ret;
}

void hdr10_tmo_gain_print(const struct tmo_gain_luts* out) {
  printk("----------- ogain lut[149]----------");
  print_table(out->ogain_lut, TMO_NODES, 10);
  printk("-----------force ogain lut[149]----------");
  print_table(new_adj_gain, TMO_NODES, 10);
  printk("-----------blend ogain lut[149]----------");
  print_table(blend_gain, TMO_NODES, 10);
  printk("%s", "");
  printk("----------- cgain[65] -----------");
  print_table(out->cgain_lut, TMO_CGAIN_NODES, 10);
}

int hdr10_tmo_gen(struct tmo_gain_luts* out, struct tmo_host_param* p, int32_t* fw,
                  const uint32_t* hdr_hist, const uint16_t* vpp_hist, struct tmo_frame_stats* s) {
  if (out == nullptr || p == nullptr || fw == nullptr || s == nullptr) return 0;
  // The cast makes a negative tmo_max_gain a huge number, so the fixed limit wins.
  s->max_gain = min(p->tmo_gain_16bit != 0 ? 0xffffu : 4096u, static_cast<uint32_t>(p->tmo_max_gain));
  for (int32_t k = 0; k < TMO_NODES; ++k) new_adj_gain[k] = 0;
  if (hdr10_tmo_debug != 0) print_histograms(hdr_hist, vpp_hist);
  for (int32_t k = 0; k < TMO_CGAIN_NODES; ++k) out->cgain_lut[k] = 1023;
  // Written back to the host's record, so the bypass gain and later frames see 6 too.
  if (p->ogain_shift == 0) p->ogain_shift = 6;
  const uint32_t alpha = clamp_weight(p->alpha);

  if (p->tmo_model == 0)
    legacy_path(out, p, fw, hdr_hist, s, alpha);
  else
    model_path(out, p, fw, hdr_hist, vpp_hist, s, alpha);

  fill_force_lut(out, p);
  if (hdr10_tmo_debug != 0) {
    printk("fcurv_low_th=%d,frame_cnt= %d, tmo_en = %d, tmo_model = %d, special_pattern_status = %d",
           p->tmo_fcurv_low_th, frame_cnt, p->tmo_en, p->tmo_model,
           static_cast<int>(s->special_pattern_status));
    // Printed before the final copy, so the dump shows the curve's own table and the filtered one
    // separately. The debug word counts down the frames still to dump.
    hdr10_tmo_gain_print(out);
    --hdr10_tmo_debug;
  }
  if (p->tmo_en == 1) copy_table(out->ogain_lut, blend_gain);
  return 0;
}

}  // extern "C"
