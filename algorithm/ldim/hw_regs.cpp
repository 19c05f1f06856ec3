// Programming of the local-dimming hardware: geometry and memory set-up, parameter
// registers, configuration bits that follow fw_sel, and the minimum-gain, dither and gain
// tables with their per-chip writers. Not built yet.
#include "lumora.h"

extern "C" {
void ldc_init_hw_reg(struct ldc_fw_record*) {}
void ldc_dither_lut_set(void) {}
void ldc_min_gain_lut_set(void) {}
void ldc_gain_lut_set_zubo(void) {}
void ldc_gain_lut_set_kavo(void) {}
void ldc_gain_lut_set_mirel(void) {}
void ldim_config_update_zubo(struct ldc_fw_record*) {}
void ldc_hw_pq_update(struct ldc_fw_record*) {}
}
