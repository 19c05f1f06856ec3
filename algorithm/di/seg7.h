// Seven-segment overlay: a 2 x 8 grid of hexadecimal digits the hardware draws over the
// deinterlacer's output, for tuning on a running set.
#pragma once
#include <cstdint>

#include "weavix.h"

#define SEG7_ROWS 2
#define SEG7_COLUMNS 8

extern "C" {
// One cell; rows 1 and 2, columns 1 to 8, anything else writes nothing.
void update_seg_7_show(uint32_t show, uint32_t row, uint32_t column, uint32_t attribute, uint32_t value,
                       const struct reg_ops* ops);
// Hides every cell.
void refresh_7_flag(const struct reg_ops* ops);
void motion_add_7_seg(const struct di_param* di, const struct reg_ops* ops);
void film_add_7_seg(const struct di_frame_state* slot, const struct di_film_param* film, const struct reg_ops* ops);
void nr_add_7_seg(const struct nr_frame_state* slot, const struct di_frame_state* di_slot,
                  const struct nr_core_param* nr, const struct tnr1_core_param* tnr1,
                  const struct ne_core_param* ne, const struct reg_ops* ops);
}
