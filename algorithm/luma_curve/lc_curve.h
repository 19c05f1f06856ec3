// The local-contrast curve filter: callbacks the host calls with the per-block curve nodes.
#pragma once
#include <cstdint>

#include <cvx_media/pq.h>

extern "C" {
extern struct lc_drv_param* p_lc_drv_param;
void lc_fw_curve_iir(uint32_t* hist, int32_t* curves, int32_t rows, int32_t cols, int32_t chip);
void lc_tune_nodes_patch(int32_t* node, int32_t* bins, int32_t row, int32_t col);
}
