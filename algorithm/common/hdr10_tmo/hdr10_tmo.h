// HDR10 frame driver: frame statistics, special patterns, scene change, first-frame choice,
// temporal filter and gain ceiling around the curve generators.
#pragma once
#include <cstdint>

#include <cvx_media/tmo.h>

#include "heliox_imp.h"
#include "tmo_math.h"

#define TMO_SC_HOLD_FRAMES 10

extern "C" {

// Built-in gain tables, one gain per grid node.
extern const uint32_t force_ootf_lut1[TMO_NODES];
extern const uint32_t force_ootf_lut_fst_frame[TMO_NODES];
extern const uint32_t force_ootf_lut_fst_frame_1000nit[TMO_NODES];
extern const uint32_t force_ootf_lut_fst_frame_wht_clp_80[TMO_NODES];

// Frame-driver state, carried from frame to frame.
extern uint32_t blend_gain[TMO_NODES];
extern uint32_t blend_gain_iir_16x[TMO_NODES];
extern int32_t new_adj_gain[TMO_NODES];
extern int32_t tmo_en_chg;
extern int32_t frame_cnt;
extern int32_t sc_flag_cnt;
extern uint32_t pre_hist[TMO_HDR_HIST_BINS];
extern int32_t pre_frm_maxl;
extern int32_t pre_avg_lum;

int hdr10_tmo_gen(struct tmo_gain_luts* out, struct tmo_host_param* param, int32_t* fw_regs,
                  const uint32_t* hdr_hist, const uint16_t* vpp_hist, struct tmo_frame_stats* stats);
void get_avglum_frm_maxl(const struct tmo_host_param* param, const int32_t* fw_regs,
                         const uint32_t* hdr_hist, struct tmo_frame_stats* stats);
void special_pattern_detection(const struct tmo_host_param* param, const uint32_t* hdr_hist,
                               struct tmo_frame_stats* stats);
int scene_change_detect(const struct tmo_host_param* param, const uint32_t* hdr_hist,
                        const struct tmo_frame_stats* stats);
void hdr10_tmo_gain_print(const struct tmo_gain_luts* out);

}
