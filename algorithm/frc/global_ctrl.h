// Global control: stream-wide rates, sizes, custom presets and the global outputs.
#pragma once
#include "frc_alg_data.h"

#include <cvx_media/frc.h>

extern "C" {
void velmoc_global_init(struct frc_alg_data* ctx);
// MC stage, last step.
void velmoc_global_ctrl(void);
// MC fallback registers; also from the MC vsync callback while mc_w_reg_vsync is 1.
void mc_fallback_write_regs(struct frc_alg_data* ctx);

// The steps of velmoc_global_ctrl.
void global_param_refresh(struct frc_alg_data* ctx);
void frc_custom_param_init(struct frc_alg_data* ctx);
void custom_mode_ctrl(struct frc_alg_data* ctx);
void phase_fb_ctrl(struct frc_alg_data* ctx);
void global_debug_ctrl(struct frc_alg_data* ctx);
void global_write_regs(struct frc_alg_data* ctx);
// Blanks the overlay and switches every block's overlay off.
void global_add_7_seg(struct frc_alg_data* ctx);
void output_calc_ctrl(void);
}
