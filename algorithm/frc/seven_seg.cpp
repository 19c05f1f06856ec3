// Seven-segment overlay writer. The overlay registers hold packed cell bytes plus position and
// digit-size fields; the module keeps a shadow of all eleven words and rewrites them together
// so a cell change never leaves the hardware with a half-updated grid.
#include "seven_seg.h"

#include <cvx_media/frc.h>

#include "frc_alg_data.h"

namespace {

uint32_t regdata_seven_seg[FRC_SEG7_WORDS];

// Word holding columns 1-2, 3-6 and 7-8 of each row.
constexpr uint8_t row_words[FRC_SEG7_ROWS][3] = {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}, {8, 9, 10}};

// Digit size (word 10 bits 0-5 and 8-13) so that digits look the same at every input size.
uint32_t digit_size(uint8_t in_resolution) {
  switch (in_resolution) {
    case 1:
    case 2: return 0x2A0A;
    case 4: return 0x1204;
    case 5: return 0x0C03;
    case 6: return 0x0802;
    default: return 0x1505;
  }
}

void merge(uint32_t* word, uint32_t value, uint32_t mask) { frc_config_reg_value(value, mask, word); }

void set_cell_byte(uint32_t row, uint32_t col, uint32_t cell) {
  const uint8_t* w = row_words[row - 1];
  uint32_t word = 0;
  uint32_t shift = 0;
  if (col <= 2) {
    word = w[0];
    shift = col == 1 ? 8u : 0u;
  } else if (col <= 6) {
    word = w[1];
    shift = 8u * (6u - col);
  } else {
    word = w[2];
    shift = col == 7 ? 24u : 16u;
  }
  merge(&regdata_seven_seg[word], cell << shift, 0xFFu << shift);
}

}  // namespace

extern "C" {

const uint32_t* frc_seg7_shadow(void) { return regdata_seven_seg; }

void update_seg_7_show(uint32_t show, uint32_t row, uint32_t col, uint32_t attr, uint32_t digit) {
  const struct frc_alg_data* ctx = frc_get_alg_data();
  const uint32_t g = ctx->g_stfrcglb_para.force_7_flag_move & 0xFu;

  // Position fields of the three anchor words, then the digit size; the hardware values read
  // here are not needed, the shadow is the reference.
  (void)KILN_READ_FRC_REG(FRC_SEG7_REG_BASE + 0);
  merge(&regdata_seven_seg[0], (g << 28) | (g << 24) | (g << 20) | (((g + 1u) & 0xFu) << 16), 0xFFFF0000u);
  (void)KILN_READ_FRC_REG(FRC_SEG7_REG_BASE + 5);
  merge(&regdata_seven_seg[5], (g << 28) | (((g + 2u) & 0xFu) << 24), 0xFF000000u);
  (void)KILN_READ_FRC_REG(FRC_SEG7_REG_BASE + 8);
  merge(&regdata_seven_seg[8], (g << 28) | (((g + 3u) & 0xFu) << 24), 0xFF000000u);
  (void)KILN_READ_FRC_REG(FRC_SEG7_REG_BASE + 10);
  merge(&regdata_seven_seg[10], digit_size(ctx->glb_state.in_resolution), 0x3F3Fu);

  if (row >= 1 && row <= FRC_SEG7_ROWS && col >= 1 && col <= FRC_SEG7_COLS) {
    const uint32_t cell = ((show & 1u) << 7) | ((attr << 4) & 0x70u) | (digit & 0xFu);
    set_cell_byte(row, col, cell);
  }

  for (uint32_t k = 0; k < FRC_SEG7_WORDS; ++k) KILN_WRITE_FRC_REG(FRC_SEG7_REG_BASE + k, regdata_seven_seg[k]);
}

}  // extern "C"
