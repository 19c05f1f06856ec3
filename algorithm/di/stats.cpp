// Statistics unpacking: the module copies of the hardware's statistics buffers into one
// frame's DI and NR records. Offsets are byte offsets into each buffer.
#include <kernel/minmax.h>

#include "stats.h"

namespace {

// Analysis buffer.
constexpr uint32_t dae_nr_hw_stat = 0x5ec;
// The gradient sums start 0x24 bytes later, which leaves room for nine comb words.
constexpr uint32_t dae_comb = 0x6f0;
constexpr uint32_t dae_grad = 0x714;      // p_sum, n_sum, p_cnt, n_cnt
// The 80 bytes up to the next block hold five windows of four words.
constexpr uint32_t dae_grad_wnd = 0x724;  // window 4 first, window 0 last
// Records of 16 bytes, one per window; the 96 bytes up to the next block hold six.
constexpr uint32_t dae_rec16 = 0x774;     // dif02_cnt, old_dif01_cnt, old_dif01, fd_luma
constexpr uint32_t dae_rec20 = 0x7d4;     // dif02, dif01, new_dif01, new_field_cnt, new_dif02
// Output buffer.
constexpr uint32_t dpe_region_stat = 0x080;
// Begins right after the region statistics: 3 values * 8 regions * 4 bytes = 0x60 bytes from
// 0x080.
constexpr uint32_t dpe_ne_hist = 0x0e0;
constexpr uint32_t dpe_luma_diff = 0x2e0;
constexpr uint32_t dpe_v_cnt = 0x2e8;
constexpr uint32_t dpe_h_cnt = 0x2ec;
constexpr uint32_t dpe_detail_v = 0x2f0;
constexpr uint32_t dpe_detail_h = 0x2f4;
// ME buffer: three 28-byte records.
constexpr uint32_t me_rec = 0x1b0;

// Bits 18 and 19 belong to neither field. The word 0x00500064 splits into a sum of 100 and a count
// of 5.
constexpr uint32_t hist_sum_mask = 0x3ffffu;  // bits 0..17
constexpr uint32_t hist_cnt_shift = 20;       // bits 20..31

// Offsets must be multiples of 4, since the division rounds down: 0x714 selects word 453.
inline uint32_t word(const uint32_t* buf, uint32_t byte_offset) { return buf[byte_offset / 4]; }

// The last statistics window covers the whole picture.
constexpr int whole = DI_STAT_WINDOWS - 1;

// A trace window from two tunables, kept inside the histogram.
void trace_range(int32_t from, int32_t to, uint32_t size, uint32_t* lo, uint32_t* hi) {
  *lo = static_cast<uint32_t>(clamp<int32_t>(from, 0, static_cast<int32_t>(size)));
  *hi = static_cast<uint32_t>(clamp<int32_t>(to, 0, static_cast<int32_t>(size)));
}

}  // namespace

extern "C" {

// Loads just the subset the analysis site needs, into the _dae fields. The output site later fills
// the plain fields of the same slot, so neither load overwrites the other.
void dae_ro_load(struct di_frame_state* di, const uint32_t* dae) {
  di->grad_p_sum_dae = word(dae, dae_grad);
  di->grad_n_sum_dae = word(dae, dae_grad + 4);
  di->grad_p_cnt_dae = word(dae, dae_grad + 8);
  di->grad_n_cnt_dae = word(dae, dae_grad + 12);
  for (uint32_t i = 0; i < DI_STAT_WINDOWS; ++i) {
    // For window 2 the luma word is at 0x774 + 32 + 12 = 0x7a0.
    di->fd_luma_dae[i] = word(dae, dae_rec16 + 16 * i + 12);
    di->dif02_dae[i] = word(dae, dae_rec20 + 20 * i);
    di->new_dif01_dae[i] = word(dae, dae_rec20 + 20 * i + 8);
  }
  PQ_DBG(240, "DAE:DDR:dif02=%d, apl=%d", static_cast<int>(di->dif02_dae[whole]),
         static_cast<int>(di->fd_luma_dae[whole]));
}

void me_ro_load(struct nr_frame_state* nr, const uint32_t* me) {
  for (uint32_t k = 0; k < ME_STAT_RECORDS; ++k)
    for (uint32_t w = 0; w < ME_STAT_WORDS; ++w) {
      // Record 1, word 2 is read from 0x1b0 + 28 + 8 = 0x1d4.
      uint32_t v = word(me, me_rec + 28 * k + 4 * w);
      // Word 2 carries 24 valid bits, words 5 and 6 carry 18; the upper bits are dropped and the
      // other words are kept whole.
      if (w == 2) v &= 0xffffffu;
      if (w == 5 || w == 6) v &= 0x3ffffu;
      nr->me_stat[w][k] = v;
    }
}

void inp_ro_load(struct nr_frame_state* nr, const uint32_t* inp) {
  nr->inp_word0 = inp[0];
  // Only the low byte counts, so a word of 0x100 reads as 0.
  nr->inp_flag = static_cast<uint8_t>(inp[1] & 0xffu);
  // The host marks the frames whose first word is to be kept.
  if (nr->inp_flag == 1) nr->inp_word0_latched = inp[0];
  nr->inp_word2 = static_cast<uint8_t>(inp[2] & 0xffu);
  nr->inp_word3 = static_cast<uint8_t>(inp[3] & 0xffu);
  nr->inp_word4 = static_cast<uint8_t>(inp[4] & 0xffu);
}

void dpe_dae_ro_load(struct di_frame_state* di, struct nr_frame_state* nr, const uint32_t* dae) {
  // Each word packs two 16-bit bins, low half first: if word 1 is 0x00070003, bin 2 becomes 3 and
  // bin 3 becomes 7.
  for (uint32_t i = 0; i < NR_HW_STAT_BINS / 2; ++i) {
    const uint32_t v = word(dae, dae_nr_hw_stat + 4 * i);
    nr->nr_hw_stat[2 * i] = v & 0xffffu;
    nr->nr_hw_stat[2 * i + 1] = v >> 16;
  }
  for (uint32_t i = 0; i < FILM_COMB_VALUES; ++i) di->comb[i] = word(dae, dae_comb + 4 * i);
  di->grad_p_sum = word(dae, dae_grad);
  di->grad_n_sum = word(dae, dae_grad + 4);
  di->grad_p_cnt = word(dae, dae_grad + 8);
  di->grad_n_cnt = word(dae, dae_grad + 12);
  for (uint32_t w = 0; w < DI_GRAD_WINDOWS; ++w) {
    // The windows are stored in reverse, so the index is mirrored: with five windows, window 0 is
    // read from 0x724 + 64 = 0x764.
    const uint32_t base = dae_grad_wnd + 16 * (DI_GRAD_WINDOWS - 1 - w);
    di->grad_wnd_p_sum[w] = word(dae, base);
    di->grad_wnd_n_sum[w] = word(dae, base + 4);
    di->grad_wnd_p_cnt[w] = word(dae, base + 8);
    di->grad_wnd_n_cnt[w] = word(dae, base + 12);
  }
  for (uint32_t i = 0; i < DI_STAT_WINDOWS; ++i) {
    const uint32_t r16 = dae_rec16 + 16 * i;
    di->dif02_cnt[i] = word(dae, r16);
    di->old_dif01_cnt[i] = word(dae, r16 + 4);
    di->old_dif01[i] = word(dae, r16 + 8);
    di->fd_luma[i] = word(dae, r16 + 12);
    const uint32_t r20 = dae_rec20 + 20 * i;
    di->dif02[i] = word(dae, r20);
    di->dif01[i] = word(dae, r20 + 4);
    di->new_dif01[i] = word(dae, r20 + 8);
    di->new_field_cnt[i] = word(dae, r20 + 12);
    di->new_dif02[i] = word(dae, r20 + 16);
  }
  PQ_DBG(240, "DPE:DDR:dif01=%d, dif02=%d, apl=%d", static_cast<int>(di->dif01[whole]),
         static_cast<int>(di->dif02[whole]), static_cast<int>(di->fd_luma[whole]));
}

void dpe_ro_load(struct di_frame_state* di, struct nr_frame_state* nr, const uint32_t* dpe) {
  PQ_DBG_START("dpe_ro_load");
  // These 32 words take up 0x80 bytes and end where the region statistics begin.
  for (uint32_t i = 0; i < 32; ++i) nr->dpe_head_stat[i] = dpe[i];
  // The eight regions of one value lie together, 32 bytes per value: value 1 of region 2 is at
  // 0x080 + 32 + 8 = 0x0a8.
  for (uint32_t v = 0; v < 3; ++v)
    for (uint32_t r = 0; r < NE_REGIONS; ++r) nr->ne_region_stat[r][v] = word(dpe, dpe_region_stat + 32 * v + 4 * r);
  for (uint32_t r = 0; r < NE_REGIONS; ++r)
    for (uint32_t b = 0; b < NE_HIST_BINS; ++b) nr->ne_hist[r][b] = word(dpe, dpe_ne_hist + 64 * r + 4 * b);
  nr->nr_glb_luma_diff_sum = word(dpe, dpe_luma_diff);
  // In the buffer the vertical word comes before the horizontal one, for both the detail and the
  // count pair.
  di->detail_h = word(dpe, dpe_detail_h);
  di->detail_v = word(dpe, dpe_detail_v);
  di->h_cnt = word(dpe, dpe_h_cnt);
  di->v_cnt = word(dpe, dpe_v_cnt);
  PQ_DBG_END("dpe_ro_load");
}

void dpe_dblk_h_ro_load(struct nr_frame_state* nr, const uint32_t* hist, const struct deblock_core_param* db) {
  PQ_DBG_START("dpe_dblk_h_ro_load");
  // Covers the full 3840 columns whatever the picture width, so hist must hold that many words.
  for (uint32_t i = 0; i < DBLK_H_SAMPLES; ++i) {
    nr->h_hist_sum[i] = hist[i] & hist_sum_mask;
    nr->h_hist_cnt[i] = hist[i] >> hist_cnt_shift;
  }
  // Traces only at exactly this level. Entries 0 and 2 of the window give a start and an exclusive
  // end; a start at or past the end prints nothing.
  if (debug_level == 350) {
    uint32_t lo = 0, hi = 0;
    trace_range(db->fw_dblk_dbg_ro_load_wind[0], db->fw_dblk_dbg_ro_load_wind[2], DBLK_H_SAMPLES, &lo, &hi);
    for (uint32_t i = lo; i < hi; ++i)
      PQ_DBG(350, "h_hist_sum[%d]=%6d, h_hist_cnt[%d]=%6d\n", static_cast<int>(i), static_cast<int>(nr->h_hist_sum[i]),
             static_cast<int>(i), static_cast<int>(nr->h_hist_cnt[i]));
  }
  PQ_DBG_END("dpe_dblk_h_ro_load");
}

void dpe_dblk_v_ro_load(struct nr_frame_state* nr, const uint32_t* hist, uint32_t row_words,
                        const struct deblock_core_param* db) {
  PQ_DBG_START("dpe_dblk_v_ro_load");
  // The hardware fills only the first row_words words of each row.
  const uint32_t n = min<uint32_t>(row_words, DI_DBLK_V_ROW_WORDS);
  for (uint32_t r = 0; r < DBLK_V_SAMPLES; ++r) {
    // Rows are a fixed stride apart, even when fewer words of each are valid.
    const uint32_t* row = hist + DI_DBLK_V_ROW_WORDS * r;
    uint32_t sum = 0, cnt = 0;
    for (uint32_t k = 0; k < n; ++k) {
      // Each word is split before adding, so a large sum cannot spill into the count. Words with
      // 100 and 50 as sums and 5 and 2 as counts give 150 and 7. Seven full words reach 1835001,
      // well within 32 bits.
      sum += row[k] & hist_sum_mask;
      cnt += row[k] >> hist_cnt_shift;
    }
    nr->v_hist_sum[r] = sum;
    nr->v_hist_cnt[r] = cnt;
  }
  if (debug_level == 350) {
    uint32_t lo = 0, hi = 0;
    // Entries 1 and 3 belong to the vertical trace; the horizontal one uses 0 and 2.
    trace_range(db->fw_dblk_dbg_ro_load_wind[1], db->fw_dblk_dbg_ro_load_wind[3], DBLK_V_SAMPLES, &lo, &hi);
    for (uint32_t r = lo; r < hi; ++r)
      PQ_DBG(350, "v_hist_sum[%d]=%6d, v_hist_cnt[%d]=%6d\n", static_cast<int>(r), static_cast<int>(nr->v_hist_sum[r]),
             static_cast<int>(r), static_cast<int>(nr->v_hist_cnt[r]));
  }
  PQ_DBG_END("dpe_dblk_v_ro_load");
}

}  // extern "C"
