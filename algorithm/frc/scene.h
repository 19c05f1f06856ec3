// Scene statistics shared by every detector: the hardware's per-frame measurements read once
// per stage, normalised by the resolution class, and the values derived from them.
#pragma once
#include <cstdint>

#include "frc_alg_data.h"

// Scale factors of one resolution class: counts to the 1920 x 1080 area (A), horizontal and
// vertical motion (X, Y), sums (S, applied after A) and the 3840 x 2160 factor K.
struct frc_res_scale {
  uint32_t a1, a2;
  uint32_t x1, x2;
  uint32_t y1, y2;
  uint32_t s1, s2;
  uint32_t k;
};

extern "C" {
void frc_scene_param_init(struct frc_alg_data* ctx);
struct frc_res_scale frc_scene_res_scale(uint8_t in_resolution);

// Input stage: the readout before film detection, then latching and counters after it.
void frc_scene_detect_input_ro(struct frc_alg_data* ctx);
void frc_scene_detect_input(struct frc_alg_data* ctx, uint8_t new_frame_flag);
void frc_scene_detect_input_cal(void);

// ME stage.
void frc_scene_detect_dae(struct frc_alg_data* ctx);
void frc_scene_detect_dae_ro(struct frc_alg_data* ctx);
void frc_scene_detect_dae_calc(struct frc_alg_data* ctx);
void frc_scene_detect_dae_dump(struct frc_alg_data* ctx);

// MC stage: logo counts, and the black-bar spatial statistics (which give the MC window area
// the logo ratios use, so they run first).
void frc_scene_detect_dpe(struct frc_alg_data* ctx);
void frc_scene_detect_dpe_ro(struct frc_alg_data* ctx);
void frc_scene_detect_dpe_calc(struct frc_alg_data* ctx);
void frc_scene_detect_bbd_spatial(struct frc_alg_data* ctx);
void frc_scene_detect_bbd_spatial_ro(struct frc_alg_data* ctx);
void frc_scene_detect_bbd_spatial_calc(struct frc_alg_data* ctx);
void frc_scene_detect_bbd_spatial_dump(struct frc_alg_data* ctx);
}
