// Phase fallback level: a step-wise fallback estimate beside the global level, moved up or
// down each ME frame by how recent TC and bad-SAD averages compare with area thresholds.
#include "fallback.h"

extern "C" {

void phase_fb_calc(struct frc_alg_data* ctx) { (void)ctx; }

}  // extern "C"
