// Module shell of the HDR tone mapper: binding to the host record, the per-frame dispatch by
// process type, and the per-frame statistics object.
#pragma once
#include <cstdint>

#include <cvx_media/tmo.h>

// Frame statistics shared by the HDR10 blocks; luma values are 10-bit PQ codes.
struct tmo_frame_stats {
  uint32_t max_gain;
  int32_t max_lum;
  int32_t avg_lum;
  int32_t high_light_num;
  int32_t rsv_4;
  int32_t maxmin_pos;
  int32_t rsv_6;
  uint32_t special_pattern_status;  // 0 none, 1 single bin, 2 dark single bin
  uint32_t peak_idx;
  uint32_t second_idx;
  int32_t singlebin_ratio;  // 1/10000
  int32_t adp_maxmin_pos;
  int32_t adp_minmax_pos;
  uint32_t hist_sum;
};
static_assert(sizeof(tmo_frame_stats) == 56);

#define TMO_SPECIAL_NONE 0u
#define TMO_SPECIAL_SINGLE_BIN 1u
#define TMO_SPECIAL_DARK_SINGLE_BIN 2u

extern "C" {
extern struct tmo_frame_stats* tmo_obj;

int heliox_driver_init(void);
void heliox_driver_exit(void);
void hdr_tmo_alg_imp(struct tmo_gain_luts* out, struct tmo_host_param* param,
                     struct sbtm_host_param* sbtm, uint32_t* hdr_hist, uint16_t* vpp_hist,
                     uint32_t proc_type);
}
