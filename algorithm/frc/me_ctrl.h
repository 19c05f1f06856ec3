// Motion-estimation control: per-frame ME settings and fallback levels, and the ME register
// images with their writer.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

#include "frc_alg_data.h"

extern "C" {
// Defaults of the ME-side tunable blocks, register capture and state reset.
void frc_me_param_init(struct frc_alg_data* ctx);
// ME stage, after the ME statistics.
void frc_me_ctrl(struct frc_host_data* rec);
// ME-stage view of the input stage's record; the result (latched global motion low, its IIR
// high) is not used by the stage driver.
uint64_t inp2dae_info_calc(struct frc_alg_data* ctx, int32_t inp_id, int32_t new_frame_flag, int32_t glb_mot,
                           int32_t glb_mot_latch, const int32_t* region_mot, const int32_t* region_mot_latch);

// Steps of frc_me_ctrl.
void me_param_refresh(struct frc_alg_data* ctx);
void region_readback_control(struct frc_alg_data* ctx);
void me_debug_ctrl(struct frc_alg_data* ctx);
void me_add_7_seg(struct frc_alg_data* ctx);
// Low-delay variant of the two-frame step; nothing calls it.
void me_low_delay_ctrl(struct frc_alg_data* ctx);

// ---- register images and writer ----
// Reads every captured register into its image, then writes the region bit images.
void me_capture_regs(struct frc_alg_data* ctx);
// Candidate vectors from this frame's ME readout.
void me_candidate_vectors(struct frc_alg_data* ctx);
// Null-guarded entry to the candidate-vector step; nothing calls it.
void set_me_gmv(struct frc_alg_data* ctx);
// Region size of the ME grid and the MC region grid and scale images.
void set_region_fb_size(struct frc_alg_data* ctx);
// Recomputes the region bit images from the per-region flags.
void me_region_bits_update(struct frc_alg_data* ctx);
// Writes me_output and the images under me_w_regs_bits_ctrl1.
void me_write_regs(struct frc_alg_data* ctx);
// Random-update strengths of every enabled slot of the three instances.
void me_set_update_strength(int32_t level, uint32_t clip);
// Game mode: the ME settings that add latency off.
void update_game_mode_reg(void);
}
