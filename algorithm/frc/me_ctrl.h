// Motion-estimation control.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

#include "frc_alg_data.h"

extern "C" {
void frc_me_param_init(struct frc_alg_data* ctx);
// ME stage, after the ME statistics.
void frc_me_ctrl(struct frc_host_data* rec);
// ME-stage view of the input stage's record; the result (latched global motion low, its IIR
// high) is not used by the stage driver.
uint64_t inp2dae_info_calc(struct frc_alg_data* ctx, int32_t inp_id, int32_t new_frame_flag, int32_t glb_mot,
                           int32_t glb_mot_latch, const int32_t* region_mot, const int32_t* region_mot_latch);
}
