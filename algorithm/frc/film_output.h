// Output phase step: how far the output phase advances per output frame, from the frame-rate
// ratio and the film cadence, and frame combining when the ME stage runs ahead.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

#include "frc_alg_data.h"

extern "C" {
// ME stage, after the window update; overrides the plain step the stage driver wrote.
void frc_film_output(struct frc_alg_data* ctx, struct frc_host_data* rec, int32_t flag_cnt, int32_t set_sum,
                     uint8_t frc_phs, uint8_t mode);
}

extern "C" {
// The plain cadence step of a row at n:m, in 1/2^19 of an input frame.
uint32_t set_step_switch(uint32_t mode, uint32_t n, uint32_t m);
}
