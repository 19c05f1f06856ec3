// Bad-edit handling and the scene-change carry from the input stage to the ME stage.
#pragma once
#include <cstdint>

#include "frc_alg_data.h"

extern "C" {
// ME stage, right after the output step: follows the scene-change input frame by its buffer id.
void frc_scene_change_flag_set(struct frc_alg_data* ctx, int32_t glb_change_flag, int32_t sc_inp_id);
}
