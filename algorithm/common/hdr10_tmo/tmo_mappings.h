// Curve generators and mappings called by the frame drivers: the HDR10 legacy and model curves,
// HDR10 highlight compensation, SDR-to-HDR and HDR-to-HDR mapping.
#pragma once
#include <cstdint>

#include <cvx_media/tmo.h>

#include "heliox_imp.h"

extern "C" {
void dynamic_tmo(struct tmo_gain_luts* out, struct tmo_host_param* param, const uint32_t* hdr_hist);
void dynamic_tmo_model(struct tmo_gain_luts* out, struct tmo_host_param* param, int32_t* fw_regs,
                       const uint32_t* hdr_hist, const uint16_t* vpp_hist,
                       struct tmo_frame_stats* stats);
void highlight_compensation(struct tmo_gain_luts* out, struct tmo_host_param* param,
                            int32_t* fw_regs, int32_t* adj_gain, const uint32_t* hdr_hist,
                            const uint16_t* vpp_hist, struct tmo_frame_stats* stats);
void hdr_sdr2hdr_tmo(struct tmo_gain_luts* out, struct tmo_host_param* param,
                     const uint32_t* hdr_hist);
int hdr_hdr2hdr_sr_tmo(struct tmo_gain_luts* out, struct sbtm_host_param* sbtm,
                       const uint32_t* hdr_hist);
}
