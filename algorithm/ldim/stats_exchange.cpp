// Statistics and duty exchange with the hardware through registers and reserved memory:
// global APL, global and zone histograms, extended histogram, motion words, all-black
// detection, duty read-back and duty write. Not built yet: the statistics record keeps what
// the host put there, and no duty reaches the reserved memory.
#include "lumora.h"

extern "C" {
void ldc_fw_glb_apl_update(struct ldc_fw_record*) {}
void ldc_fw_hist_get(struct ldc_fw_record*) {}
void ldc_fw_ext_glb_hist_get(struct ldc_fw_record*) {}
void ldc_get_kiln_motion(struct ldc_fw_record*) {}
void ldc_pattern_detect(struct ldc_fw_record*) {}
void ldc_fw_rmem_duty_get(struct ldc_fw_record*) {}
void ldc_fw_rmem_duty_set(const uint32_t*) {}
void ldc_fw_power_duty_get(struct ldc_fw_record*) {}
}
