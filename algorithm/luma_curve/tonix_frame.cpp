// The dynamic luma curve frame: the tuning change check, then per frame the scene test and
// blend level, the dark-bin refinement, the histogram filter, the statistics, the curve stages,
// the output filter into the contrast-curve tables and the final black/white adjustment.
#include <kernel/kernel.h>

#include "contrax.h"
#include "tonix.h"

namespace {

// Starts both output accumulators on the identity curve with four fraction bits: 64 * i is the
// 8-bit value 4 * i times 16, and 256 * i is the 10-bit value 16 * i times 16. A filtered output
// before any scene change therefore blends away from a straight line instead of from black.
// Everything else starts at zero.
constexpr tonix_state initial_state() {
  tonix_state s{};
  for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
    s.out_acc8[i] = 64 * i;
    s.out_acc10[i] = 256 * i;
  }
  return s;
}

// Identity line that the diagnostic curve selectors fall back to.
constexpr int32_t line121(int i) { return 16 * i; }

}  // namespace

tonix_state tonix_st = initial_state();

extern "C" {
// Set by scene_and_blend and then read by bin_refine, hist_filter, tonix_brightness_and_average
// and output_stage, where a nonzero value drops the filter history and takes the new frame as it
// is.
uint8_t tonix_scn_chg;
// Weight of the new frame in the recursive filters; the old value gets the rest, rbase or FBASE
// minus this level.
int32_t tonix_bld_lvl;
}

// ---- change check -----------------------------------------------------------------------------

namespace {

// Tuning words whose change restarts the filters (as a scene change does).
constexpr bool chk_word(int w) {
  return (w >= 4 && w <= 12) || (w >= 15 && w <= 30) || w == 32 || w == 33 || (w >= 35 && w <= 42) ||
         (w >= 45 && w <= 50) || (w >= 65 && w <= 80);
}

}  // namespace

// Compares the tuning with the copies from the previous call and publishes the result in
// tonix_param_chg, which scene_and_blend treats as a scene change. It has to run before the frame
// for a change to count in that frame. The copies are renewed even when checking is off, so
// switching it on later does not report old edits.
extern "C" void tonix3_param_refrsh(void) {
  int32_t* P = param_for_tonix;
  tonix_state& st = tonix_st;
  // The position in this list is the only link to chk_vals, so both must keep the same order and
  // length. Several of these globals are themselves copied from tuning words during a frame, so
  // their change shows up one frame later.
  const int32_t vals[14] = {ve_tonix_lgst_ratio, ve_tonix_lgst_dst, ve_tonix_almst_wht, ve_tonix_slow_end,
                            ve_tonix_adpalpha_lrate, ve_tonix_adpalpha_hrate, clahe_method, BLE_en ? 1 : 0,
                            NORM, scn_chg_th, step_Th, IIR_step_mux, single_bin_bw, single_bin_method};
  static_assert(sizeof vals / sizeof vals[0] == sizeof st.chk_vals / sizeof st.chk_vals[0]);
  bool changed = false;
  for (int w = 0; w < TONIX_PARAM_WORDS; ++w)
    if (chk_word(w) && P[w] != st.chk_copy[w]) changed = true;
  for (int i = 0; i < 14; ++i)
    if (vals[i] != st.chk_vals[i]) changed = true;
  if (P[tw::tonix_param_chk_en] != 0) P[tw::tonix_param_chg] = changed ? 1 : 0;

  for (int w = 0; w < TONIX_PARAM_WORDS; ++w)
    if (chk_word(w)) st.chk_copy[w] = P[w];
  // These two are kept as flags, so any other value reads as a change on every call.
  st.chk_copy[tw::smhist_ck] = P[tw::smhist_ck] != 0 ? 1 : 0;
  st.chk_copy[tw::dbg_adjavg] = P[tw::dbg_adjavg] != 0 ? 1 : 0;
  for (int i = 0; i < 14; ++i) st.chk_vals[i] = vals[i];
}

// ---- scene change and blend level -------------------------------------------------------------

namespace {

// Moves each entry one place toward index 0. The last slot keeps its old value until the caller
// stores the new one, so each push needs a store after it.
template <typename T>
void history_push(T (&a)[TONIX_HIST_LEN]) {
  for (int i = 0; i < TONIX_HIST_LEN - 1; ++i) a[i] = a[i + 1];
}

// Scale of the histogram difference to the frame size: the difference is shifted by s (left
// for negative s) and multiplied by g, so that it reads the same for every resolution.
void diff_norm(uint32_t total, int* s, uint64_t* g) {
  struct step {
    uint32_t min_total;
    int shift;
    int num_log2;
  };
  // Rows must stay in descending min_total order because the first match wins. Example: a total of
  // 2073600 takes shift 4, so den is 129600 and g is 2^30 / 129600 = 8285. A difference equal to
  // the total then ends up as 65536 after the final shift by 14 in scene_and_blend.
  static const step steps[] = {
      {1u << 24, 8, 30}, {1u << 22, 6, 30}, {1u << 20, 4, 30}, {1u << 18, 2, 30},
      {1u << 16, 0, 30}, {1u << 14, -2, 28}, {1u << 12, -4, 26}, {1u << 10, -6, 24},
      {256, -8, 22},     {64, -10, 20},      {16, -12, 18},
  };
  // Totals below 16 match no row; g becomes 0 and the normalised difference is 0 as well.
  for (const step& e : steps) {
    if (total >= e.min_total) {
      const uint32_t den = e.shift > 0 ? total >> e.shift : total;
      *s = e.shift;
      *g = den != 0 ? (uint64_t{1} << e.num_log2) / den : 0;
      return;
    }
  }
  *s = -16;
  *g = 0;
}

// Needs a nonzero total, since it divides by it, and the untouched histogram: prev_hist must hold
// raw bins, while bin_refine and hist_filter later change h in place. It also has to come first
// because those two depend on the scene flag, and the filter on the blend level.
void scene_and_blend(const int32_t* h, uint32_t total) {
  const int32_t* P = param_for_tonix;
  tonix_state& st = tonix_st;
  const int32_t rbase = tonix_alg_input.rbase;

  history_push(st.tLumAvg);
  history_push(st.tAvgDif);
  history_push(st.HstDif);
  history_push(st.ScnDif);
  history_push(st.tmaxbin);
  history_push(st.tmaxbin_index);

  // Rounded mean, then a rounded division by 8. A sum of 1000000 over 1000 pixels gives 1000, then
  // (1000 + 4) >> 3 = 125.
  const uint64_t avg = (((uint64_t{tonix_alg_input.ve_tonix_luma_sum} + (total >> 1)) / total) + 4) >> 3;
  const uint32_t avg32 = avg > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(avg);
  st.tAvgDif[TONIX_CUR] = avg32 > st.tLumAvg[TONIX_PREV] ? avg32 - st.tLumAvg[TONIX_PREV]
                                                         : st.tLumAvg[TONIX_PREV] - avg32;
  st.tLumAvg[TONIX_CUR] = avg32;

  NORM = P[tw::NORM];
  scn_chg_th = P[tw::scn_chg_th];
  single_bin_bw = P[tw::single_bin_bw];
  single_bin_method = P[tw::single_bin_method];

  // Blend level: a larger luma change pulls the filters faster toward the new frame.
  const uint32_t dif = st.tAvgDif[TONIX_CUR];
  const int32_t sft = P[tw::schg_sft];
  // The shift result is cut to 32 bits and can lose its high bits, so the next line takes the
  // larger of it and the plain difference. With dif 3 and a shift of 4 the level candidate is 48.
  const uint64_t amplified = sft >= 32 ? 0 : (uint64_t{dif} << (sft < 0 ? 0 : sft)) & 0xffffffffu;
  const int64_t c = static_cast<int64_t>(max<uint64_t>(amplified, dif));
  const int32_t bld_min = P[tw::cuvbld_min];
  if (c > rbase)
    tonix_bld_lvl = bld_min;
  else if (c >= bld_min)
    tonix_bld_lvl = static_cast<int32_t>(min<int64_t>(c, P[tw::cuvbld_max]));
  else
    tonix_bld_lvl = bld_min;

  int s = 0;
  uint64_t g = 0;
  diff_norm(total, &s, &g);

  uint64_t sad = 0;
  int64_t largest = 0;
  int32_t largest_idx = 0;
  int64_t kept_pair = 0;
  int64_t maxpair = 0;
  for (int i = 0; i < TONIX_HIST_BINS; ++i) {
    sad += static_cast<uint64_t>(tonix_abs64(int64_t{h[i]} - st.prev_hist[i]));
    st.prev_hist[i] = h[i];
    if (h[i] > largest) {
      largest = h[i];
      largest_idx = i;
      // Remembers the largest sum of two neighbours seen before this bin's own pair is added, so
      // it covers the pair ending in this bin but not the one starting here. For bins 10, 900, 50
      // the peak is bin 1 and the kept sum is 910, not 950.
      kept_pair = maxpair;
    }
    // The last round reads h[TONIX_HIST_BINS], so the histogram needs one entry beyond its bins.
    maxpair = max<int64_t>(maxpair, int64_t{h[i]} + h[i + 1]);
  }
  st.tmaxbin[TONIX_CUR] = kept_pair;
  st.tmaxbin_index[TONIX_CUR] = largest_idx;

  const uint64_t scaled = s >= 0 ? sad >> s : sad << (-s);
  const uint64_t hst = (g * scaled + 8192) >> 14;
  st.HstDif[TONIX_CUR] = hst > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(hst);
  // The scene test uses the change of HstDif, not HstDif itself: steady motion with a similar
  // difference in every frame stays low. Going from 4800 to 5000 gives 200 before the NORM shift.
  const uint32_t hd = st.HstDif[TONIX_CUR] > st.HstDif[TONIX_PREV] ? st.HstDif[TONIX_CUR] - st.HstDif[TONIX_PREV]
                                                                   : st.HstDif[TONIX_PREV] - st.HstDif[TONIX_CUR];
  st.ScnDif[TONIX_CUR] = hd >> contrax_shift(NORM);

  const bool param_chg = P[tw::tonix_param_chg] != 0;
  const bool scn_dif = static_cast<int64_t>(st.ScnDif[TONIX_CUR]) > scn_chg_th;
  if (single_bin_method == 1) {
    // The integer division reaches 1 once the best neighbour pair plus a margin exceeds the total.
    // With a total of 6400 and a shift of 5 the margin is 200, so a pair of 6201 is enough and
    // 6200 is not.
    const int bw_shift = contrax_shift(single_bin_bw + 4);
    st.is_single_bin_line =
        (maxpair + static_cast<int64_t>(total >> bw_shift)) / (static_cast<int64_t>(total) + 1);
    tonix_scn_chg = (scn_dif || st.is_single_bin_line == 1 || param_chg) ? 1 : 0;
  } else {
    st.is_single_bin_line = 0;
    tonix_scn_chg = (scn_dif || param_chg) ? 1 : 0;
  }

  // One bin holding most of the picture that stays in place is the same scene, whatever the
  // rest of the histogram does.
  const int64_t B = (int64_t{8} * total) / 10;
  const int32_t moved = st.tmaxbin_index[TONIX_CUR] - st.tmaxbin_index[TONIX_PREV];
  if (st.tmaxbin[TONIX_CUR] > B && moved >= -1 && moved <= 1 && st.tmaxbin[TONIX_PREV] > B) {
    // Overrides the tests above, a parameter change included. The flag set next also tells
    // output_stage to skip the range limits on its accumulators.
    tonix_scn_chg = 0;
    st.maxbin_sch_flag = 1;
  } else {
    st.maxbin_sch_flag = 0;
  }

  TONIX_TRACE(1, "tonix scn: avg=%u avgdif=%u hstdif=%u scndif=%u th=%d single=%lld maxbin=%lld@%d",
              st.tLumAvg[TONIX_CUR], st.tAvgDif[TONIX_CUR], st.HstDif[TONIX_CUR], st.ScnDif[TONIX_CUR],
              scn_chg_th, static_cast<long long>(st.is_single_bin_line),
              static_cast<long long>(st.tmaxbin[TONIX_CUR]), st.tmaxbin_index[TONIX_CUR]);
  TONIX_TRACE(1, "tonix scn: scn_chg=%d bld_lvl=%d maxbin_sch_flag=%d", tonix_scn_chg, tonix_bld_lvl,
              st.maxbin_sch_flag);
}

// ---- dark-bin refinement ----------------------------------------------------------------------

// A bin just above black that towers over its neighbours is mostly letterbox or border, not
// picture; part of it is taken away so it does not steer the curve.
void bin_refine(int32_t* h, uint32_t total) {
  const int32_t* P = param_for_tonix;
  tonix_state& st = tonix_st;
  // Leaves room for the two bins after k that are read below.
  const int k = clamp<int32_t>(P[tw::bbd_bin_idx], 0, TONIX_CURVE_POINTS - 3);
  const int64_t N = total;
  TONIX_TRACE(2, "tonix bbd: before h[%d]=%d", k, h[k]);
  // The bin is never cut below its two upper neighbours together, nor below the low share of the
  // picture. Example: N 10240 and bbd_ratio_low 10 give 400, neighbours 300 and 200 give 500, so
  // the floor is 500. With h[k] 3000 and bbd_ratio_hig 50 the cut is min(2000, 2500) = 2000.
  const int64_t floor_v = max<int64_t>(int64_t{h[k + 1]} + h[k + 2], (N * P[tw::bbd_ratio_low] + 128) >> 8);
  int64_t cut = 0;
  if (floor_v < h[k]) cut = min<int64_t>((N * P[tw::bbd_ratio_hig] + 128) >> 8, h[k] - floor_v);

  // A new scene fills the whole history with its own cut, so the next frames do not average in
  // cuts from the old picture.
  if (tonix_scn_chg != 0) {
    for (int i = 0; i < TONIX_CUT_HIST; ++i) st.bbd_cut_hist[i] = cut;
  } else {
    int64_t sum = cut + 4;
    for (int i = 0; i < TONIX_CUT_HIST; ++i) sum += st.bbd_cut_hist[i];
    // The shift by 3 divides by eight, which ties it to TONIX_CUT_HIST: the sum holds that many
    // kept cuts plus the new one. The averaged cut is what goes into the history, so the smoothing
    // feeds back on itself.
    cut = sum >> 3;
    for (int i = 0; i < TONIX_CUT_HIST - 1; ++i) st.bbd_cut_hist[i] = st.bbd_cut_hist[i + 1];
    st.bbd_cut_hist[TONIX_CUT_HIST - 1] = cut;
  }
  // The averaged cut can be larger than the present bin, so the bin stops at zero.
  h[k] = cut >= h[k] ? 0 : tonix_sat32(h[k] - cut);
  TONIX_TRACE(2, "tonix bbd: after h[%d]=%d cut=%lld", k, h[k], static_cast<long long>(cut));
}

// ---- histogram filter -------------------------------------------------------------------------

void hist_filter(int32_t* h) {
  const int32_t* P = param_for_tonix;
  tonix_state& st = tonix_st;
  const int64_t rbase = tonix_alg_input.rbase;
  const int64_t bld = tonix_bld_lvl;
  const int shift = contrax_shift(P[tw::mvreflsh]);
  // Filtering needs an unchanged scene and bit 0 of dbg_i2r.
  const bool run = tonix_scn_chg == 0 && (P[tw::dbg_i2r] & 1) != 0;
  TONIX_TRACE(3, "tonix hist filter: luma_sum=%u run=%d", tonix_alg_input.ve_tonix_luma_sum, run ? 1 : 0);
  for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
    if (run) {
      // The accumulator keeps four fraction bits so that small steps are not lost. The weights add
      // up to rbase while the division is a shift, so 1 << shift has to equal rbase for a steady
      // bin to keep its value. With rbase 32, shift 5, level 8, an old bin of 100 and a new one of
      // 200: (16 + 24 * 1600 + 8 * 3200) >> 5 = 2000, which reads back as 125.
      st.hist_acc[i] = ((rbase >> 1) + (rbase - bld) * st.hist_acc[i] + bld * (int64_t{h[i]} * 16)) >> shift;
      // Written back in place, so the statistics that follow measure the filtered histogram.
      h[i] = tonix_sat32((st.hist_acc[i] + 8) >> 4);
    } else {
      // Keeps the accumulator on the current bin so that filtering later resumes from this frame.
      st.hist_acc[i] = int64_t{h[i]} * 16;
    }
  }
}

// ---- output stage -----------------------------------------------------------------------------

const int32_t* output_source(int32_t map, int32_t* identity) {
  // The result points either into the caller's buffer or at a shared curve, so the buffer must
  // live as long as the result is used.
  switch (map) {
    case 1: case 2: case 3: case 6: case 7:
      for (int i = 0; i < TONIX_CURVE_POINTS; ++i) identity[i] = line121(i);
      return identity;
    case 4: return clash_curve;
    case 5: return clsh_scvbld;
    case 8:
      for (int i = 0; i < TONIX_CURVE_POINTS; ++i) identity[i] = 16 * i;
      return identity;
    case 10: return gmscurve;
    default: return blkwht_ebld;
  }
}

void output_stage() {
  const int32_t* P = param_for_tonix;
  tonix_state& st = tonix_st;
  int32_t identity[TONIX_CURVE_POINTS];
  const int32_t* src = output_source(P[tw::dbg_map], identity);
  const int32_t gain = P[tw::final_gain];
  const bool single = st.is_single_bin_line != 0;

  int32_t v8[TONIX_CURVE_POINTS];
  int32_t v10[TONIX_CURVE_POINTS];
  for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
    int64_t v = src[i];
    // The gain is in eighths and scales only the distance from the identity line; 8 leaves the
    // curve as it is. At i = 10 with v = 200 and gain 12: 160 + (12 * 40 + 4) / 8 = 220.
    if (gain != 8) v = 16 * i + (int64_t{gain} * (v - 16 * i) + 4) / 8;
    // A picture of one grey level gets the identity; the end points still fit the tables.
    v8[i] = static_cast<int32_t>(clamp<int64_t>(single ? 4 * i : (v + 2) >> 2, 0, 255));
    v10[i] = static_cast<int32_t>(clamp<int64_t>(single ? 16 * i : v, 0, 1023));
  }

  // Dark pictures may take a slower output filter so that noise in the shadows does not pump.
  const int32_t mv = P[tw::mvreflsh];
  // The offset changes the base and not the level: with mvreflsh 5 and an offset of 1 the base is
  // 64 instead of 32, so the same blend level weighs half as much.
  const int64_t fshift = static_cast<uint32_t>(ro_luma_avg4) > static_cast<uint32_t>(P[tw::luma_avg_th])
                             ? mv
                             : int64_t{mv} + P[tw::mvreflsh_offset];
  tonix_final_mvreflsh = static_cast<int32_t>(clamp<int64_t>(fshift, 0, 31));
  // Kept in 64 bits because a shift of 31 does not fit a signed 32-bit word. The filter below
  // works with this value, not with FBASE.
  const int64_t fbase = int64_t{1} << tonix_final_mvreflsh;
  FBASE = static_cast<int32_t>(static_cast<uint32_t>(fbase));

  uint8_t* out8 = tonix_alg_output.ve_tonix_tgt;
  int32_t* out10 = tonix_alg_output.ve_tonix_tgt_10b;
  // A scene or menu change writes the curve directly and loads the accumulators with it, so the
  // next filtered frame continues from what is now in the tables.
  if (tonix_scn_chg != 0 || menu_chg_en || tonix_alg_input.menu_chg_en != 0) {
    for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
      st.out_acc8[i] = int64_t{v8[i]} * 16;
      st.out_acc10[i] = int64_t{v10[i]} * 16;
      out8[i] = static_cast<uint8_t>(v8[i]);
      out10[i] = v10[i];
    }
    // Both menu requests are used up here; left set, they would bypass the filter in every frame.
    menu_chg_en = false;
    tonix_alg_input.menu_chg_en = 0;
  } else if ((P[tw::dbg_i2r] & (1 << 4)) != 0) {
    const int64_t bld = tonix_bld_lvl;
    const bool limit = st.maxbin_sch_flag != 1;
    for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
      // Same weighting as in hist_filter, normalised by the final shift. With base 32, level 8, an
      // old value of 80 and a new one of 100: (16 + 8 * 1600 + 24 * 1280) >> 5 = 1360, which
      // rounds to 85.
      st.out_acc8[i] = ((fbase >> 1) + bld * (int64_t{v8[i]} * 16) + (fbase - bld) * st.out_acc8[i]) >>
                       tonix_final_mvreflsh;
      st.out_acc10[i] = ((fbase >> 1) + bld * (int64_t{v10[i]} * 16) + (fbase - bld) * st.out_acc10[i]) >>
                        tonix_final_mvreflsh;
      // The limits are 255 and 1023 with four fraction bits. They act on copies; the accumulators
      // keep their own values.
      const int64_t a8 = limit ? clamp<int64_t>(st.out_acc8[i], 0, 4080) : st.out_acc8[i];
      const int64_t a10 = limit ? clamp<int64_t>(st.out_acc10[i], 0, 0x3ff0) : st.out_acc10[i];
      // The byte table cannot hold more than 255, limits or not.
      out8[i] = static_cast<uint8_t>(clamp<int64_t>((a8 + 8) >> 4, 0, 255));
      out10[i] = static_cast<int32_t>(clamp<int64_t>((a10 + 8) >> 4, 0, 1023));
    }
  } else {
    // With bit 4 clear the tables follow the curve at once and the accumulators are not touched.
    for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
      out8[i] = static_cast<uint8_t>(v8[i]);
      out10[i] = v10[i];
    }
  }
  TONIX_TRACE(19, "tonix out: map=%d gain=%d single=%d shift=%d fbase=%d", P[tw::dbg_map], gain, single ? 1 : 0,
              tonix_final_mvreflsh, FBASE);
}

// ---- black/white adjustment -------------------------------------------------------------------

// The panel's own black and white handling: below blk_end the curve is pulled down along a
// slope toward black, above brt_start pushed up toward white; in between it is left alone.
void black_white_adjust(bool enabled) {
  const int32_t* A = ble_whe_par;
  tonix_state& st = tonix_st;
  uint8_t* tgt = tonix_alg_output.ve_tonix_tgt;
  // No curve stage has run on a disabled frame, so the byte table is rebuilt as the identity
  // before adjusting. The 10-bit table is not written in this function.
  if (!enabled)
    for (int i = 0; i < TONIX_CURVE_POINTS; ++i) tgt[i] = static_cast<uint8_t>(min(4 * i, 255));

  // The zone edges are taken as tuned; only the curve point read at blk_end is bounded.
  const int64_t blk_end = A[bw::blk_end];
  const int64_t blk_slp = A[bw::blk_slp];
  const int64_t brt_start = A[bw::brt_start];
  const int64_t brt_slp = A[bw::brt_slp];
  const bool blk_on = A[bw::blk_adj_en] != 0 && blk_slp > 0;
  const bool brt_on = A[bw::brt_adj_en] != 0 && brt_slp > 0;
  // Slopes are in 64ths. b0 is where the line through (blk_end, blk_end) reaches zero: 300 with
  // slope 128 gives 300 - 19200 / 128 = 150. A slope of zero or less skips the division, and
  // blk_on is then false.
  const int64_t b0 = blk_slp > 0 ? max<int64_t>(blk_end - (64 * blk_end) / blk_slp, 0) : 0;
  // The mirror case: the point where the bright line reaches 1024. A start of 800 with slope 128
  // gives 800 + 64 * 224 / 128 = 912.
  const int64_t w1 = brt_slp > 0 ? min<int64_t>(brt_start + (64 * (1024 - brt_start)) / brt_slp, 1024) : 1024;

  auto adj_map = [&](int64_t x) -> int32_t {
    int64_t m;
    if (x < b0)
      m = 0;
    else if (x <= blk_end)
      m = ((x - b0) * blk_slp) >> 6;
    else if (x < brt_start)
      m = x;
    else if (x <= w1)
      m = brt_start + (((x - brt_start) * brt_slp) >> 6);
    else
      m = 1023;
    return static_cast<int32_t>(clamp<int64_t>(m, INT32_MIN, 1023));
  };

  const int blk_idx = static_cast<int>(clamp<int64_t>(blk_end >> 4, 0, TONIX_CURVE_POINTS - 1));
  for (int n = 0; n < TONIX_CURVE_POINTS; ++n) {
    const int32_t x = 16 * n;
    const int32_t m = adj_map(x);
    // Recorded whether or not either adjustment is switched on.
    st.adj_map[n] = m;
    // Applies the map as a gain of m / x on the existing curve, so its shape is kept. With the
    // dark example above, x = 240 maps to 180 and a table value of 60 becomes 45. The max avoids a
    // division by zero at the first point.
    const int64_t scaled = (int64_t{tgt[n]} * m) / max(x, 1);
    if (x < b0) {
      if (blk_on) tgt[n] = 0;
    } else if (x <= blk_end) {
      // Capped by the curve at blk_end. The loop must run upward: points below blk_idx then see
      // that entry before it is adjusted itself.
      if (blk_on) tgt[n] = static_cast<uint8_t>(clamp<int64_t>(min<int64_t>(tgt[blk_idx], scaled), 0, 255));
    } else if (x < brt_start) {
      // left alone
    } else if (x <= w1) {
      if (brt_on) tgt[n] = static_cast<uint8_t>(clamp<int64_t>(scaled, 0, 255));
    } else {
      if (brt_on) tgt[n] = 255;
    }
  }
  TONIX_TRACE(21, "tonix bw adj: blk=%d [%lld..%lld] slp=%lld brt=%d [%lld..%lld] slp=%lld", blk_on ? 1 : 0,
              static_cast<long long>(b0), static_cast<long long>(blk_end), static_cast<long long>(blk_slp),
              brt_on ? 1 : 0, static_cast<long long>(brt_start), static_cast<long long>(w1),
              static_cast<long long>(brt_slp));
}

// The hardware takes a monotonic curve; the last point is the white anchor and stays.
template <typename T, typename U>
void sort_ascending(T* v, int n) {
  // Bubble sort: each pass settles the largest remaining value at the end, and a table already in
  // order costs one pass. Values are reordered, not clamped, so 10, 30, 20 becomes 10, 20, 30.
  bool swapped = true;
  for (int pass = 0; swapped && pass < n; ++pass) {
    swapped = false;
    for (int i = 0; i + 1 < n - pass; ++i) {
      // Compared as U, so in the 10-bit table a negative word would count as very large.
      if (static_cast<U>(v[i]) > static_cast<U>(v[i + 1])) {
        const T t = v[i];
        v[i] = v[i + 1];
        v[i + 1] = t;
        swapped = true;
      }
    }
  }
}

void frame_debug() {
  const int32_t* P = param_for_tonix;
  // These are the figures of the last fully measured frame; on a disabled frame they are older
  // than the curve printed with them.
  const tonix_frame_stats& fs = tonix_st.last;
  const uint8_t* out8 = tonix_alg_output.ve_tonix_tgt;
  const int32_t* out10 = tonix_alg_output.ve_tonix_tgt_10b;
  if ((tonix_printk & (1u << 20)) != 0u) {
    for (int i = 0; i < TONIX_CURVE_POINTS; i += 8) {
      char line[160];
      int off = 0;
      // scnprintf returns the characters really stored, so the offset cannot run past the buffer.
      for (int j = i; j < i + 8 && j < TONIX_CURVE_POINTS; ++j)
        off += scnprintf(line + off, sizeof line - static_cast<size_t>(off), " %d:%u/%d", j, out8[j], out10[j]);
      pr_info("tonix curve:%s", line);
    }
  }
  if (tonix_printk != 0u) {
    pr_info("#Dbg:[iRgnBgn < luma_avg(luma_avg4) < iRgnEnd] ");
    // luma_avg4 carries 64 steps per histogram bin, so the shift by 6 gives a bin index comparable
    // with the region limits: 2048 is bin 32.
    pr_info("[%d < %d(%d) < %d]", fs.iRgnBgn, fs.luma_avg4 >> 6, fs.luma_avg4, fs.iRgnEnd);
  }
  if ((tonix_printk & (1u << 21)) != 0u && P[tw::dbg_map] != 0)
    for (int i = 0; i < TONIX_HIST_BINS; ++i) pr_info("tonix bin %d: %d -> %u", i, tonix_alg_input.pre_0_gamma[i], out8[i]);
}

void frame_finish(bool enabled) {
  black_white_adjust(enabled);
  // Sorting follows the black/white step because that step can put neighbouring points out of
  // order. Passing TONIX_HIST_BINS leaves the entry at that index out of the sort.
  sort_ascending<uint8_t, uint8_t>(tonix_alg_output.ve_tonix_tgt, TONIX_HIST_BINS);
  sort_ascending<int32_t, uint32_t>(tonix_alg_output.ve_tonix_tgt_10b, TONIX_HIST_BINS);
  frame_debug();
  // With ve_tonix_ponce at 1 the print mask is cleared here, after one finished frame has been
  // logged.
  if (ve_tonix_ponce == 1 && tonix_printk != 0u) tonix_printk = 0;
}

}  // namespace

// ---- the frame --------------------------------------------------------------------------------

extern "C" void tonix_algorithm_main(uint32_t total) {
  int32_t* P = param_for_tonix;
  int32_t* h = tonix_alg_input.pre_0_gamma;

  // Cleared before any exit, so a disabled frame does not report the scene change of an earlier
  // one.
  tonix_scn_chg = 0;
  clahe_method = P[tw::clahe_method];

  const bool enabled = force_tonix_alg_en != 0 || P[tw::tonix_en] != 0;
  TONIX_TRACE(0, "tonix_en = %d,  force_tonix_alg_en = %d", force_tonix_alg_en != 0 ? 1 : P[tw::tonix_en],
              force_tonix_alg_en);
  if (!enabled) {
    frame_finish(false);
    return;
  }

  // Without a luma sum, or without pixels, there is nothing to measure: keep the last curve.
  if (tonix_alg_input.ve_tonix_luma_sum == 0 || total == 0) {
    // This path leaves the tables and the accumulators alone; the flag lasts until the next call
    // clears it.
    tonix_scn_chg = 1;
    if (tonix_printk != 0u) pr_info("WARNING: invalid hist @ step 0.02");
    return;
  }

  scene_and_blend(h, total);
  bin_refine(h, total);
  hist_filter(h);

  tonix_frame_stats fs{};
  // A rejected histogram ends the frame before the output stage, so the previous tables stay. The
  // refinement and histogram filter have already advanced their state by then.
  if (!tonix_region_and_averages(h, total, &fs)) return;
  tonix_brightness_and_average(&fs);
  tonix_variance_and_ranges(h, &fs);

  tonix_scurve(&fs);
  // The limits keep the start at 16 or below and the end between 49 and 64, so the range cannot be
  // empty or reversed.
  tonix_clash_curve(h, fs.hist_sum, min<int32_t>(P[tw::clashbgn], 16), clamp<int32_t>(P[tw::clashend], 49, 64));
  tonix_blend(&fs);
  tonix_blkwht_ext(&fs);
  BLE_en = P[tw::BLE_en] != 0;

  output_stage();
  // Has to be stored before frame_finish, whose debug print reads it.
  tonix_st.last = fs;
  frame_finish(true);
}
