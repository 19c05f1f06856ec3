// Later steps of the ME control pass, each owned by its own file.
#pragma once
#include <cvx_media/frc.h>

#include "frc_alg_data.h"

extern "C" {
// ME scene change: defaults and state at initialisation; detection, then the flags.
void scene_change_param_init(struct frc_alg_data* ctx);
void scene_change_detect(struct frc_alg_data* ctx);
void scene_change_flag(struct frc_alg_data* ctx);
// Region fallback: defaults of its block, its work arrays cleared, the per-frame levels.
void region_fb_para_default(struct frc_alg_data* ctx);
void region_fb_state_reset(struct frc_alg_data* ctx);
void region_fb_ctrl(struct frc_alg_data* ctx);
// ME rules and scene patches.
void me_rule_para_default(struct frc_me_rule_para* p);
void me_rule_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec);
void me_patch_ctrl(struct frc_alg_data* ctx);
// Register-patch families.
void dm_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec);
void dct_ctrl(struct frc_alg_data* ctx);
}
