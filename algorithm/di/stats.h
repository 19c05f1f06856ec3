// Statistics unpacking: the words of the hardware's statistics buffers that the algorithms
// use, taken from the module copies into one frame's records.
#pragma once
#include <cstdint>

#include "weavix.h"

extern "C" {
// Analysis site.
void dae_ro_load(struct di_frame_state* di, const uint32_t* dae);
void me_ro_load(struct nr_frame_state* nr, const uint32_t* me);
void inp_ro_load(struct nr_frame_state* nr, const uint32_t* inp);
// Output site.
void dpe_dae_ro_load(struct di_frame_state* di, struct nr_frame_state* nr, const uint32_t* dae);
void dpe_ro_load(struct di_frame_state* di, struct nr_frame_state* nr, const uint32_t* dpe);
void dpe_dblk_h_ro_load(struct nr_frame_state* nr, const uint32_t* hist, const struct deblock_core_param* db);
// row_words: valid words per histogram row (0 to 7).
void dpe_dblk_v_ro_load(struct nr_frame_state* nr, const uint32_t* hist, uint32_t row_words,
                        const struct deblock_core_param* db);
}
