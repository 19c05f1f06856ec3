// The local-contrast curve filter. In this build both callbacks pass the host's nodes through
// unchanged: the hardware then uses the raw per-block curves of the frame.
#include <kernel/kernel.h>

#include "lc_curve.h"

extern "C" {

struct lc_drv_param* p_lc_drv_param;

void lc_fw_curve_iir(uint32_t*, int32_t*, int32_t, int32_t, int32_t) {}

void lc_tune_nodes_patch(int32_t*, int32_t*, int32_t, int32_t) {}

}
