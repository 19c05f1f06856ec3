// Global control: stream-wide rates, sizes, custom presets and the global outputs.
#pragma once
#include "frc_alg_data.h"

extern "C" {
void velmoc_global_init(struct frc_alg_data* ctx);
// MC stage, last step.
void velmoc_global_ctrl(void);
// MC fallback registers; also from the MC vsync callback while mc_w_reg_vsync is 1.
void mc_fallback_write_regs(struct frc_alg_data* ctx);
}
