// Bad-edit handling and the scene-change carry from the input stage to the ME stage.
#pragma once
#include <cstdint>

#include "dbg_field.h"
#include "frc_alg_data.h"

extern "C" {
// Input stage: is the current input frame a new picture, judged from the global motion alone.
// The result lands in film_state.badedit_glb_flag and is also returned.
int frc_badedit_glb_diff_check(struct frc_alg_data* ctx, uint32_t mode);
// Input stage: final new-frame flag from the check, the cadence flag and the recent history;
// writes film_new_frame_flag, flag_cnt and set_sum, and returns the flag.
int frc_film_badedit_input_ctrl(struct frc_alg_data* ctx, uint32_t mode, int flag);
// Both of the above in order, as the film driver runs them; returns the final flag.
int frc_film_badedit_ctrl(struct frc_alg_data* ctx, uint32_t mode, int flag);
// Output step base from a count of new frames a over b input frames.
void frc_film_badedit_output_ctrl(struct frc_alg_data* ctx, int32_t unused, int32_t a, int32_t b);

// ME stage, right after the output step: follows the scene-change input frame by its buffer id.
void frc_scene_change_flag_set(struct frc_alg_data* ctx, int32_t glb_change_flag, int32_t sc_inp_id);

// Load values of block 14.
void frc_bad_edit_param_init(struct frc_alg_data* ctx);
// The film-state fields of bad-edit handling as the film resets leave them.
void frc_bad_edit_state_init(struct frc_alg_data* ctx);
}

// Debug field table of block 14.
extern const struct frc_dbg_table frc_dbg_table_bad_edit_ctrl;
