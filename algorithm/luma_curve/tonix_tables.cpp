// Tables of the dynamic luma curve that the host reads and tunes through its record: the tuning
// words, the shaping tables with their defaults, the read-only results and the curves.
#include <kernel/kernel.h>

#include "contrax.h"
#include "tonix.h"

namespace {

// Sets the filter base to 32, the sum of old and new weights in the recursive filters. Those
// filters divide by a shift taken from mvreflsh, so 32 belongs with a shift of 5; changing one
// without the other makes filtered values grow or fade from frame to frame.
constexpr tonix_alg_input_param initial_input() {
  tonix_alg_input_param in{};
  in.rbase = 32;
  return in;
}

// Gives both output tables the identity line, so they hold a usable curve before the first frame.
// The last point would be 256 and 1024 and is held at 255 and 1023 to fit the table ranges.
constexpr tonix_alg_output_param initial_output() {
  tonix_alg_output_param out{};
  for (int i = 0; i < TONIX_CURVE_POINTS; ++i) {
    out.ve_tonix_tgt[i] = static_cast<uint8_t>(4 * i > 255 ? 255 : 4 * i);
    out.ve_tonix_tgt_10b[i] = 16 * i > 1023 ? 1023 : 16 * i;
  }
  return out;
}

}  // namespace

extern "C" {

// The position is the meaning: code reads these words through tw:: indices, and the change check
// in tonix3_param_refrsh selects them by numeric ranges. Inserting or moving a word means updating
// both.
int32_t param_for_tonix[TONIX_PARAM_WORDS] = {
    0,   0,   2,   0,   0,   5,   5,   255, 5,   32,   // 0..9
    1,   16,  128, 1,   0,   8,   48,  16,  32,  0,    // 10..19
    0,   0,   18,  18,  30,  40,  0,   4,   4,   4,    // 20..29
    59,  16,  120, 24,  32,  40,  19,  20,  2,   1,    // 30..39
    32,  16,  16,  4,   59,  0,   8,   36,  19,  10,   // 40..49
    20,  32,  48,  112, 176, 240, 0,   1,   1,   10,   // 50..59
    48,  1,   1,   2,   1,   614, 400, 614, 77,  144,  // 60..69
    77,  2,   2,   8,   8,   7,   26,  128, 128, 0,    // 70..79
    50};                                                // 80

// Read through bw:: indices by black_white_adjust, where positions are on the 0 to 1024 input
// scale and a slope of 64 means one.
int32_t ble_whe_par[TONIX_BLE_WORDS] = {0, 300, 128, 0, 800, 128};

struct tonix_alg_output_param tonix_alg_output = initial_output();
// The frame changes this record too: pre_0_gamma is refined and filtered in place, and menu_chg_en
// is cleared once served.
struct tonix_alg_input_param tonix_alg_input = initial_input();
// The pointers in this record and the next are null until tonix_tables_bind has run.
struct tonix_dbg_rw_param tonix_dbg_rw;
struct tonix_dbg_ro_param tonix_dbg_ro;
// Points at the live print mask, which frame_finish may set back to zero.
unsigned int* tonix_dbg_print = &tonix_printk;

// More than a report: output_stage compares it with luma_avg_th to choose the filter shift, so it
// must be refreshed before that stage.
int32_t ro_luma_avg4;
int32_t ro_var_d8;
int32_t ro_scurv_gain;
int32_t ro_blk_wht_ext0;
int32_t ro_blk_wht_ext1;
int32_t ro_tonix_brightness;
// These four curves are zero at start. The curve stages fill them in each measured frame before
// output_stage picks one by dbg_map.
int32_t gmscurve[TONIX_CURVE_POINTS];
int32_t clash_curve[TONIX_CURVE_POINTS];
int32_t clsh_scvbld[TONIX_CURVE_POINTS];
int32_t blkwht_ebld[TONIX_CURVE_POINTS];

// S-curves for increasing average luma, absolute 10-bit values.
int32_t tonix_scurv_low[TONIX_CURVE_POINTS] = {
    0,   14,  26,  37,  48,  60,  74,  91,  112, 138, 166, 196, 224, 249, 271, 292, 312,
    332, 352, 372, 392, 412, 433, 453, 472, 491, 509, 527, 544, 561, 578, 594, 608, 621,
    633, 644, 656, 669, 683, 697, 712, 727, 741, 755, 768, 781, 793, 805, 816, 827, 839,
    851, 864, 878, 892, 906, 920, 933, 945, 956, 968, 980, 993, 1008, 1024};
// At node 32, where the identity is 512, the five curves read 608, 584, 552, 480 and 456, so the
// middle is lifted for dark pictures and lowered for bright ones. They all end at 1024, one above
// the 10-bit maximum, so a result built from them needs a clamp.
int32_t tonix_scurv_mid1[TONIX_CURVE_POINTS] = {
    0,   12,  22,  31,  40,  49,  58,  68,  80,  94,  110, 127, 144, 162, 180, 198, 216,
    235, 254, 274, 296, 319, 343, 368, 392, 416, 440, 464, 488, 513, 537, 561, 584, 605,
    624, 642, 660, 677, 695, 712, 728, 744, 760, 776, 792, 809, 825, 841, 856, 869, 881,
    893, 904, 916, 928, 940, 952, 963, 973, 983, 992, 1001, 1009, 1016, 1024};
int32_t tonix_scurv_mid2[TONIX_CURVE_POINTS] = {
    0,   6,   11,  17,  24,  32,  41,  51,  64,  79,  95,  112, 128, 143, 157, 171, 184,
    198, 213, 229, 248, 269, 293, 318, 344, 370, 396, 422, 448, 475, 501, 527, 552, 576,
    598, 620, 640, 660, 678, 696, 712, 727, 740, 754, 768, 783, 800, 816, 832, 847, 861,
    874, 888, 902, 916, 930, 944, 957, 970, 981, 992, 1002, 1010, 1018, 1024};
int32_t tonix_scurv_hgh1[TONIX_CURVE_POINTS] = {
    0,   11,  23,  35,  48,  61,  75,  89,  104, 120, 136, 152, 168, 184, 200, 216, 232,
    248, 265, 281, 296, 310, 323, 337, 352, 368, 386, 403, 420, 436, 451, 465, 480, 495,
    511, 528, 544, 560, 576, 592, 608, 624, 640, 656, 672, 688, 704, 720, 736, 752, 768,
    784, 800, 816, 831, 847, 864, 882, 900, 920, 940, 961, 982, 1003, 1024};
int32_t tonix_scurv_hgh2[TONIX_CURVE_POINTS] = {
    0,   4,   10,  20,  32,  46,  61,  76,  92,  108, 123, 138, 152, 166, 179, 193, 208,
    224, 240, 256, 272, 286, 300, 314, 328, 343, 359, 376, 392, 408, 424, 440, 456, 472,
    488, 504, 520, 536, 552, 568, 584, 600, 616, 632, 648, 665, 681, 697, 712, 726, 739,
    753, 768, 784, 802, 821, 840, 859, 879, 899, 920, 943, 967, 994, 1024};
// S-curve gain by luma variance, 256 = unity.
int32_t gain_var_lut49[49] = {
    16,  64,  128, 192, 256, 320, 384, 384, 384, 384, 384, 384, 384, 384, 384, 384, 384,
    384, 384, 384, 384, 384, 384, 384, 384, 368, 352, 352, 336, 320, 304, 288, 272, 256,
    240, 224, 208, 192, 176, 160, 144, 128, 112, 96,  96,  96,  96,  96,  96};
// White-extension gain by average-luma bin, 256 = unity.
int32_t wext_gain[48] = {
    256, 256, 256, 256, 256, 256, 256, 256, 248, 240, 232, 224, 216, 208, 200, 192,
    184, 176, 168, 160, 152, 144, 136, 128, 124, 120, 116, 112, 108, 104, 100, 96,
    92,  88,  84,  80,  76,  72,  68,  64,  60,  56,  52,  48,  44,  40,  36,  32};
// Empty-bin thresholds per node, 64 = the average bin count.
int32_t adp_thrd[33] = {13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15,
                        14, 14, 14, 14, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  4};
// The number in the name is not always the length: this table has 13 entries, and the lut8 table
// below has nine.
int32_t reg_blk_boost_12[13] = {0, 8, 24, 40, 48, 28, 12, 8, 5, 3, 2, 0, 0};
int32_t reg_adp_ofset_20[20] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};
int32_t reg_mono_protect[6] = {307, 332, 358, 371, 460, 560};
int32_t reg_trend_wht_expand_lut8[9] = {0, 2, 4, 6, 5, 4, 3, 2, 0};

}  // extern "C"

static_assert(sizeof(wext_gain) / sizeof(wext_gain[0]) == 48);
// tonix_dbg_rw passes on a bare pointer without a length, so a wrong size would go unnoticed at
// run time.
static_assert(sizeof(s_hist_gain) / sizeof(int) == TONIX_CURVE_POINTS);
// tonix_tables_bind casts the two gain arrays to int32_t pointers, which silences the compiler's
// type check; this assertion takes over the size part of it.
static_assert(sizeof(int) == sizeof(int32_t), "the gain arrays are shared as 32-bit words");

// Must run before the host follows any pointer in the two records. The targets are static, so one
// call is enough and a repeat stores the same addresses. Edits made through these pointers reach
// the tables directly, and tonix3_param_refrsh does not compare the tables, so they do not restart
// the filters.
void tonix_tables_bind(void) {
  tonix_dbg_rw.tonix_scurv_low = tonix_scurv_low;
  tonix_dbg_rw.tonix_scurv_mid1 = tonix_scurv_mid1;
  tonix_dbg_rw.tonix_scurv_mid2 = tonix_scurv_mid2;
  tonix_dbg_rw.tonix_scurv_hgh1 = tonix_scurv_hgh1;
  tonix_dbg_rw.tonix_scurv_hgh2 = tonix_scurv_hgh2;
  tonix_dbg_rw.gain_var_lut49 = gain_var_lut49;
  tonix_dbg_rw.wext_gain = wext_gain;
  tonix_dbg_rw.adp_thrd = adp_thrd;
  tonix_dbg_rw.reg_blk_boost_12 = reg_blk_boost_12;
  tonix_dbg_rw.reg_adp_ofset_20 = reg_adp_ofset_20;
  tonix_dbg_rw.reg_mono_protect = reg_mono_protect;
  tonix_dbg_rw.reg_trend_wht_expand_lut8 = reg_trend_wht_expand_lut8;
  tonix_dbg_rw.c_hist_gain = reinterpret_cast<int32_t*>(c_hist_gain);
  tonix_dbg_rw.s_hist_gain = reinterpret_cast<int32_t*>(s_hist_gain);

  tonix_dbg_ro.ro_luma_avg4 = &ro_luma_avg4;
  tonix_dbg_ro.ro_var_d8 = &ro_var_d8;
  tonix_dbg_ro.ro_scurv_gain = &ro_scurv_gain;
  tonix_dbg_ro.ro_blk_wht_ext0 = &ro_blk_wht_ext0;
  tonix_dbg_ro.ro_blk_wht_ext1 = &ro_blk_wht_ext1;
  tonix_dbg_ro.ro_tonix_brightness = &ro_tonix_brightness;
  // These are the working buffers, not copies: a reader sees whatever the stages last wrote.
  tonix_dbg_ro.gmscurve = gmscurve;
  tonix_dbg_ro.clash_curve = clash_curve;
  tonix_dbg_ro.clsh_scvbld = clsh_scvbld;
  tonix_dbg_ro.blkwht_ebld = blkwht_ebld;
}
