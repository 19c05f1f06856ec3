// The host media driver's HDR tone-mapping interface: the host record the tone-mapping module
// binds to, the per-frame parameter records of the HDR10 and HDR-to-HDR paths, and the gain
// table record the module fills every frame.
//
// Every record is the little-endian byte layout shared with the host. The 64-bit offsets are
// fixed; 32-bit builds keep the same order with 4-byte pointers. Bytes named rsv_* are padding
// or the host's own.
#pragma once
#include <cstddef>
#include <cstdint>

#define TMO_GRID_NODES 149
#define TMO_CGAIN_NODES 65
#define TMO_HDR_HIST_BINS 128
#define TMO_VPP_HIST_BINS 64
#define TMO_HW_REG_WORDS 57
#define TMO_HW_REGS_BUF_SIZE (TMO_HW_REG_WORDS * 4)
#define TMO_PQ_EOTF_ENTRIES 143
#define TMO_BASE_CURVE_NODES 13
#define TMO_PST_ADJ_POINTS 12

// Process types of the per-frame call (low 16 bits).
#define TMO_PROC_HDR10 0u
#define TMO_PROC_SDR2HDR 24u
#define TMO_PROC_HDR2HDR 25u

// Gain tables the module writes per frame.
struct tmo_gain_luts {
  uint32_t ogain_lut[TMO_GRID_NODES];   // 0: luma gain per linear grid node
  uint32_t cgain_lut[TMO_CGAIN_NODES];  // 596: chroma gain, 1023/1024 is unity
  uint32_t force_lut[TMO_GRID_NODES];   // 856: forced table, on host request only
};
static_assert(offsetof(tmo_gain_luts, ogain_lut) == 0);
static_assert(offsetof(tmo_gain_luts, cgain_lut) == 596);
static_assert(offsetof(tmo_gain_luts, force_lut) == 856);
static_assert(sizeof(tmo_gain_luts) == 1452);

// Highlight clip values the host hands to highlight compensation.
struct tmo_hl_clip {
  int32_t rsv_0[8];
  int32_t clip0;     // 32
  int32_t clip1;     // 36
  int32_t clip2;     // 40
  int32_t lut_clip;  // 44
};
static_assert(offsetof(tmo_hl_clip, clip0) == 32);
static_assert(offsetof(tmo_hl_clip, lut_clip) == 44);

// HDR10 tuning and picture facts of the frame. Luma values are 10-bit PQ codes.
struct tmo_host_param {
  int32_t tmo_en;                 // 0
  int32_t reg_display_e;          // 4
  int32_t rsv_8;
  int32_t tmo_maxl_disp_th;       // 12
  int32_t tmo_hl_disp_th;         // 16
  int32_t tmo_pct_disp_th;        // 20
  int32_t tmo_maxl_low_th;        // 24
  int32_t tmo_pct_share;          // 28
  int32_t rsv_32;
  int32_t tmo_knee_ratio;         // 36
  int32_t tmo_spike_bin_th;       // 40
  int32_t tmo_spike_count_th;     // 44
  int32_t tmo_spread_th_b;        // 48
  int32_t tmo_spread_low_th;      // 52
  int32_t tmo_pct_disp_ratio;     // 56
  int32_t tmo_avg_disp_th;        // 60
  int32_t tmo_avg_weight;         // 64
  int32_t tmo_spread_gain_b;      // 68
  int32_t tmo_spread_gain_m;      // 72
  int32_t tmo_spread_gain_l;      // 76
  int32_t tmo_spread_gain_h;      // 80
  int32_t rsv_84[4];
  int32_t tmo_node_count_th;      // 100
  int32_t tmo_spread_th_m;        // 104
  int32_t tmo_pct_disp_low_th;    // 108
  int32_t tmo_pct_disp_mid_th;    // 112
  int32_t tmo_spread_mid_th;      // 116
  int32_t tmo_maxl_avg_th;        // 120
  int32_t reg_middle_a;           // 124
  int32_t rsv_128;
  int32_t reg_middle_a_adj;       // 132
  int32_t reg_middle_s_inc;       // 136
  int32_t reg_middle_s;           // 140
  int32_t tmo_low_node_s;         // 144
  int32_t rsv_148;
  int32_t tmo_node_adj_mode;      // 152
  int32_t tmo_gain_16bit;         // 156
  int32_t tmo_hl_node_s;          // 160
  int32_t tmo_node_adj_s;         // 164
  int32_t tmo_hl_ratio_up;        // 168
  int32_t tmo_hl_ratio_dn;        // 172
  int32_t tmo_soft_clip_smooth;   // 176
  int32_t tmo_soft_clip_knee;     // 180
  int32_t tmo_soft_clip_gamma_lo; // 184
  int32_t tmo_soft_clip_gamma_hi; // 188
  int32_t tmo_hl_hist_ratio;      // 192
  int32_t tmo_cgain_slope;        // 196
  int32_t rsv_200;
  int32_t alpha;                  // 204
  int32_t tmo_model;              // 208
  int32_t tmo_force_lut_gain;     // 212
  int32_t tmo_hl_pos_count_th;    // 216
  int32_t tmo_fix_gain_en;        // 220
  int32_t tmo_sp_gain;            // 224
  int32_t tmo_fix_gain;           // 228
  int32_t tmo_pst_gain_en;        // 232
  int32_t tmo_pst_gain;           // 236
  int32_t tmo_hl_clip_pos0;       // 240
  int32_t tmo_hl_clip_pos1;       // 244
  int32_t tmo_hl_clip_pos2;       // 248
  int32_t tmo_hl_clip_en;         // 252
  int32_t tmo_fcurv_low_th;       // 256
  int32_t rsv_260;
  int32_t tmo_lut_pos0;           // 264
  int32_t tmo_lut_pos1;           // 268
  int32_t tmo_lut_pos2;           // 272
  int32_t tmo_lut_pos3;           // 276
  int32_t tmo_sc_avg_th;          // 280
  int32_t rsv_284[11];
  int32_t tmo_sc_alpha;           // 328
  int32_t tmo_sc_hist_th;         // 332
  int32_t tmo_sc_maxl_th;         // 336
  int32_t rsv_340;
  struct tmo_hl_clip* tmo_hl_clip;  // 344
  int32_t tmo_sp_ratio_th;        // 352
  int32_t tmo_sp_avg_th0;         // 356
  int32_t tmo_sp_blend_th0;       // 360
  int32_t tmo_sp_blend_th1;       // 364
  int32_t tmo_sp_avg_th1;         // 368
  int32_t tmo_sp_avg_th2;         // 372
  int32_t tmo_boost_gain;         // 376
  int32_t rsv_380;
  int32_t tmo_boost_avg_th;       // 384
  int32_t tmo_sc_en;              // 388
  int32_t tmo_sp_en;              // 392
  int32_t tmo_bezier_ml_en;       // 396
  int32_t tmo_bezier_ll_en;       // 400
  int32_t tmo_dark_flat_en;       // 404
  int32_t tmo_bezier_ml_w;        // 408
  int32_t tmo_bezier_ll_w;        // 412
  int32_t tmo_bezier_p2_gain;     // 416
  int32_t tmo_bezier_p1_gain;     // 420
  int32_t tmo_bezier_p0_gain;     // 424
  int32_t tmo_max_gain;           // 428
  int32_t tmo_max_gain_dark;      // 432
  uint32_t tmo_soft_clip_en;      // 436
  uint32_t* force_lut_sel;        // 440
  uint32_t* force_lut_val;        // 448
  uint32_t* pq_eotf_lut;          // 456: TMO_PQ_EOTF_ENTRIES entries
  int32_t* base_curve;            // 464: TMO_BASE_CURVE_NODES PQ codes
  int32_t rsv_472[4];
  int32_t width;                  // 488
  int32_t height;                 // 492
  uint32_t ogain_shift;           // 496
  int32_t hdr_hist_sel;           // 500
};

#define TMO_ASSERT_OFFSET(rec, field, off32, off64) \
  static_assert(offsetof(rec, field) == (sizeof(void*) == 4 ? (off32) : (off64)), #field)
TMO_ASSERT_OFFSET(tmo_host_param, reg_display_e, 4, 4);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_pct_share, 28, 28);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_spread_gain_h, 80, 80);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_node_count_th, 100, 100);
TMO_ASSERT_OFFSET(tmo_host_param, reg_middle_a, 124, 124);
TMO_ASSERT_OFFSET(tmo_host_param, reg_middle_a_adj, 132, 132);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_low_node_s, 144, 144);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_node_adj_mode, 152, 152);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_cgain_slope, 196, 196);
TMO_ASSERT_OFFSET(tmo_host_param, alpha, 204, 204);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_fcurv_low_th, 256, 256);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_lut_pos0, 264, 264);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sc_avg_th, 280, 280);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sc_alpha, 328, 328);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sc_maxl_th, 336, 336);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_hl_clip, 344, 344);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sp_ratio_th, 348, 352);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sp_avg_th0, 352, 356);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sp_avg_th2, 368, 372);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_boost_gain, 372, 376);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_boost_avg_th, 380, 384);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sc_en, 384, 388);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_sp_en, 388, 392);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_bezier_ml_en, 392, 396);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_bezier_p0_gain, 420, 424);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_max_gain, 424, 428);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_max_gain_dark, 428, 432);
TMO_ASSERT_OFFSET(tmo_host_param, tmo_soft_clip_en, 432, 436);
TMO_ASSERT_OFFSET(tmo_host_param, force_lut_sel, 436, 440);
TMO_ASSERT_OFFSET(tmo_host_param, force_lut_val, 440, 448);
TMO_ASSERT_OFFSET(tmo_host_param, pq_eotf_lut, 444, 456);
TMO_ASSERT_OFFSET(tmo_host_param, base_curve, 448, 464);
TMO_ASSERT_OFFSET(tmo_host_param, width, 468, 488);
TMO_ASSERT_OFFSET(tmo_host_param, height, 472, 492);
TMO_ASSERT_OFFSET(tmo_host_param, ogain_shift, 476, 496);
TMO_ASSERT_OFFSET(tmo_host_param, hdr_hist_sel, 480, 500);
static_assert(sizeof(tmo_host_param) == (sizeof(void*) == 4 ? 484 : 504));

// HDR-to-HDR source-based mapping parameters. Levels are cd/m².
struct sbtm_host_param {
  int32_t rsv_0;
  int32_t highlight_th;      // 4: share (/131072) of pixels that defines the source level
  int32_t rsv_8[2];
  uint32_t* pq_eotf_lut;     // 16
  uint32_t* pbpct;           // 24: numpb + 1 shares (/10000), ascending
  uint32_t* pbnits;          // 32: numpb + 1 peak limits; the last is the source peak
  uint32_t numpb;            // 40
  uint32_t frmpblimit;       // 44: the module's result
  int32_t range_flag;        // 48
  int32_t pst_adj_en;        // 52
  uint32_t pst_adj_thr;      // 56
  int32_t rsv_60;
  int32_t* pst_adj_y;        // 64: TMO_PST_ADJ_POINTS gains (/4096)
  int32_t rsv_72[3];
  int32_t range_mode;        // 84
};
TMO_ASSERT_OFFSET(sbtm_host_param, highlight_th, 4, 4);
TMO_ASSERT_OFFSET(sbtm_host_param, pq_eotf_lut, 16, 16);
TMO_ASSERT_OFFSET(sbtm_host_param, pbpct, 20, 24);
TMO_ASSERT_OFFSET(sbtm_host_param, pbnits, 24, 32);
TMO_ASSERT_OFFSET(sbtm_host_param, numpb, 28, 40);
TMO_ASSERT_OFFSET(sbtm_host_param, frmpblimit, 32, 44);
TMO_ASSERT_OFFSET(sbtm_host_param, range_flag, 36, 48);
TMO_ASSERT_OFFSET(sbtm_host_param, pst_adj_en, 40, 52);
TMO_ASSERT_OFFSET(sbtm_host_param, pst_adj_thr, 44, 56);
TMO_ASSERT_OFFSET(sbtm_host_param, pst_adj_y, 52, 64);
TMO_ASSERT_OFFSET(sbtm_host_param, range_mode, 68, 84);
static_assert(sizeof(sbtm_host_param) == (sizeof(void*) == 4 ? 72 : 88));

// The two texts of a debug write: parameter name and value, already split by the host.
struct tmo_dbg_param {
  const char* name;
  const char* value;
};

typedef void (*tmo_frame_fn)(struct tmo_gain_luts* out, struct tmo_host_param* param,
                             struct sbtm_host_param* sbtm, uint32_t* hdr_hist, uint16_t* vpp_hist,
                             uint32_t proc_type);
// 0, or -1 when the value does not parse.
typedef int (*tmo_dbg_store_fn)(struct tmo_dbg_param* arg);
// Writes into the host's text buffer; returns the number of characters written.
typedef int (*tmo_dbg_show_fn)(char* buf);

// The host record of the tone-mapping side. The module touches only the register-field
// buffer and the three callback slots.
struct tmo_fw_host {
  uint8_t rsv_0[408];
  void* rsv_ptr_408[8];
  uint32_t* hw_regs_buf;            // TMO_HW_REGS_BUF_SIZE bytes
  void* rsv_ptr_slot;
  uint32_t rsv_words[4];
  tmo_frame_fn tmo_frame_cb;
  tmo_dbg_store_fn tmo_dbg_store_cb;
  tmo_dbg_show_fn tmo_dbg_show_cb;
};
TMO_ASSERT_OFFSET(tmo_fw_host, hw_regs_buf, 0x1b8, 0x1d8);
TMO_ASSERT_OFFSET(tmo_fw_host, tmo_frame_cb, 0x1d0, 0x1f8);
TMO_ASSERT_OFFSET(tmo_fw_host, tmo_dbg_store_cb, 0x1d4, 0x200);
TMO_ASSERT_OFFSET(tmo_fw_host, tmo_dbg_show_cb, 0x1d8, 0x208);
static_assert(sizeof(tmo_fw_host) == (sizeof(void*) == 4 ? 0x1dc : 0x210));
#undef TMO_ASSERT_OFFSET

extern "C" {
// The host record; the same one on every call, or null when the host has none.
struct tmo_fw_host* tmo_fw_param_get(void);
}
