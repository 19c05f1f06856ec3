// Debug access of the tone mapper (register fields and tuning words by name) and its module
// parameters.
#pragma once
#include <cstdint>

#include <cvx_media/tmo.h>

// X(name, default, description) in the order the parameters are listed.
#define TMO_MODULE_PARAM_LIST(X)                    \
  X(dbg_flag, 0, "dbg_flag")                        \
  X(hdr10_tmo_debug, 0, "hdr10_tmo_debug")          \
  X(sdr2hdr_tmo_debug, 0, "hdr10_tmo_debug")        \
  X(sdr2hdr_tmo_blend_avg_th0, 48, "sdr2hdr_tmo_blend_avg_th0")\
  X(sdr2hdr_tmo_blend_avg_th1, 128, "sdr2hdr_tmo_blend_avg_th1")\
  X(sdr2hdr_tmo_blend_avg_th2, 60, "sdr2hdr_tmo_blend_avg_th2")\
  X(sdr2hdr_tmo_highlight_ratio, 10, "sdr2hdr_tmo_highlight_ratio")\
  X(sdr2hdr_tmo_lowlight_ratio, 10, "sdr2hdr_tmo_lowlight_ratio")\
  X(sdr2hdr_cgain_en, 1, "sdr2hdr_cgain_en")        \
  X(sdr2hdr_cgain_gain, 298, "sdr2hdr_cgain_gain")  \
  X(hdr2hdr_tmo_debug, 0, "hdr2hdr_tmo_debug")      \
  X(hdr2hdr_tmo_mode, 1, "hdr2hdr_tmo_mode")        \
  X(hdr2hdr_sbtm_highlight_2_ratio, 145, "hdr2hdr_sbtm_highlight_2_ratio")\
  X(hdr2hdr_sbtm_knee_val, 500, "hdr2hdr_sbtm_knee_val")\
  X(hdr2hdr_sbtm_pst_adj_thr, 500, "hdr2hdr_sbtm_pst_adj_thr")\
  X(hdr2hdr2_sbtm_adj_point_y_1, 4096, "hdr2hdr2_sbtm_adj_point_y_1")\
  X(hdr2hdr2_sbtm_adj_point_y_2, 4096, "hdr2hdr2_sbtm_adj_point_y_2")\
  X(hdr2hdr2_sbtm_adj_point_y_3, 4096, "hdr2hdr2_sbtm_adj_point_y_3")\
  X(hdr2hdr2_sbtm_adj_point_y_4, 4096, "hdr2hdr2_sbtm_adj_point_y_4")\
  X(hdr2hdr2_sbtm_adj_point_y_5, 4096, "hdr2hdr2_sbtm_adj_point_y_5")\
  X(hdr2hdr2_sbtm_adj_point_y_6, 4096, "hdr2hdr2_sbtm_adj_point_y_6")\
  X(hdr2hdr2_sbtm_adj_point_y_7, 4096, "hdr2hdr2_sbtm_adj_point_y_7")\
  X(hdr2hdr2_sbtm_adj_point_y_8, 4096, "hdr2hdr2_sbtm_adj_point_y_8")\
  X(hdr2hdr2_sbtm_adj_point_y_9, 4096, "hdr2hdr2_sbtm_adj_point_y_9")\
  X(hdr2hdr2_sbtm_adj_point_y_10, 4096, "hdr2hdr2_sbtm_adj_point_y_10")\
  X(hdr2hdr2_sbtm_adj_point_y_11, 4096, "hdr2hdr2_sbtm_adj_point_y_11")\
  X(hdr2hdr2_sbtm_adj_point_y_12, 4096, "hdr2hdr2_sbtm_adj_point_y_12")

extern "C" {
// Only the name column is used here. The default and description columns are dropped, so
// X(sdr2hdr_cgain_gain, 298, ...) becomes "extern unsigned int sdr2hdr_cgain_gain;" and the 298
// has to be applied where the variable is defined.
#define TMO_PARAM_DECL(name, def, desc) extern unsigned int name;
// One declaration comes out per list row, so a new parameter needs only a new row to be visible
// here, plus exactly one definition of type unsigned int with C linkage. HDR10_TRACE below reads
// hdr10_tmo_debug through this expansion, so removing or renaming that row breaks each use of the
// macro.
TMO_MODULE_PARAM_LIST(TMO_PARAM_DECL)
#undef TMO_PARAM_DECL

int hdr_fw_tmo_dbg(struct tmo_dbg_param* arg);
// No length is passed with buf, so the caller has to provide room for whatever the call writes.
// The output grows with the lists it is served from, so adding rows there raises the space needed.
int hdr_fw_dbg_show(char* buf);
}

// HDR10 trace: prints only while frames are left to dump.
#define HDR10_TRACE(fmt, ...)                      \
  do {                                             \
    if (hdr10_tmo_debug != 0) printk(fmt, ##__VA_ARGS__); \
  } while (0)
