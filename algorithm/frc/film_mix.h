// Mixed film and video check: video-rate content (captions, insets) inside film material.
#pragma once
#include <cstdint>

#include "frc_alg_data.h"

extern "C" {
// On frames where the cadence expects no new picture: 1 when some window carries video.
int frc_mix_mod_check_new(struct frc_alg_data* ctx, const uint32_t (*win_hist)[FRC_FILM_HIST], uint32_t exp_flag,
                          uint32_t mode, uint32_t in_resolution);
void subtitle_detect_region1(struct frc_alg_data* ctx);
void subtitle_detect_region2(struct frc_alg_data* ctx);
int mix_mode_sub_check(struct frc_alg_data* ctx, uint32_t e, uint32_t w_e, uint32_t w_5, uint32_t flag_e,
                       uint32_t sub_mode_e, uint32_t mix_mode, uint32_t small_5, uint32_t small_g, uint32_t w_g);
}
