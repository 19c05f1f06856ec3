// Seven-segment overlay: cell placement in the overlay registers, per-frame hiding, and the
// motion, film and NR digit pages.
#include "seg7.h"

namespace {

// Each digit page ends in update_seg_7_show, which packs show bit, attribute and digit into one
// byte and writes it where the cell table points. The analysis calc first calls refresh_7_flag,
// which clears the show bits, so a page has to be drawn again in each frame to stay visible. The
// pages share one grid without reserving cells, so where two enabled pages use the same cell, the
// later write wins.
struct cell_pos {
  uint32_t reg;
  uint32_t start;
};

// [row][column]; row 2's last two cells sit in 0xd52a the other way round.
const cell_pos cells[SEG7_ROWS][SEG7_COLUMNS] = {
    {{0xd526, 16}, {0xd526, 24}, {0xd527, 0}, {0xd527, 8}, {0xd527, 16}, {0xd527, 24}, {0xd528, 16}, {0xd528, 24}},
    {{0xd528, 0}, {0xd528, 8}, {0xd529, 0}, {0xd529, 8}, {0xd529, 16}, {0xd529, 24}, {0xd52a, 24}, {0xd52a, 16}},
};

// Show bits cleared at the start of every frame, in write order.
const cell_pos show_bits[16] = {
    {0xd526, 31}, {0xd526, 23}, {0xd527, 31}, {0xd527, 23}, {0xd527, 15}, {0xd527, 7},
    {0xd528, 31}, {0xd528, 23}, {0xd528, 15}, {0xd528, 7},  {0xd529, 31}, {0xd529, 23},
    {0xd529, 15}, {0xd529, 7},  {0xd52a, 31}, {0xd52a, 23},
};

// The attribute lands in bits 4 to 6 of the cell byte, so only values 0 to 7 fit.
constexpr uint32_t attr_motion = 1;
constexpr uint32_t attr_nr = 2;
constexpr uint32_t attr_film = 3;

void show(uint32_t row, uint32_t column, uint32_t attribute, uint32_t value, const reg_ops* ops) {
  update_seg_7_show(1, row, column, attribute, value, ops);
}

// Tens and units of a level in two neighbouring cells.
void show_two_digits(uint32_t row, uint32_t column, uint32_t attribute, uint32_t value, const reg_ops* ops) {
  // A level of 47 gives 4 and 7. From 100 on, the first cell turns hexadecimal: 123 gives 12,
  // drawn as C, then 3.
  show(row, column, attribute, value / 10, ops);
  show(row, column + 1, attribute, value % 10, ops);
}

// Eight bands, four per row, two cells each.
void show_levels(const uint8_t* level, const reg_ops* ops) {
  // Band 5 goes to row 1 + 5 / 4 = 2 and column 1 + 2 * (5 % 4) = 3, with its units in column 4.
  for (uint32_t j = 0; j < 8; ++j) show_two_digits(1 + j / 4, 1 + 2 * (j % 4), attr_motion, level[j], ops);
}

}  // namespace

extern "C" {

void update_seg_7_show(uint32_t show_bit, uint32_t row, uint32_t column, uint32_t attribute, uint32_t value,
                       const struct reg_ops* ops) {
  if (!reg_ops_valid(ops)) return;
  // Row and column are unsigned and count from 1; a zero would wrap in the subtraction below and
  // index far outside the table.
  if (row < 1 || row > SEG7_ROWS || column < 1 || column > SEG7_COLUMNS) return;
  // Attribute 3 with value 5 and the show bit set gives 0x80 | 0x30 | 0x05 = 0xb5. Only the low
  // four bits of the value survive, so 20 is drawn as 4.
  const uint32_t cell = ((show_bit & 1u) << 7) | ((attribute << 4) & 0x70u) | (value & 0x0fu);
  const cell_pos& p = cells[row - 1][column - 1];
  ops->reg_write_bits(p.reg, cell, p.start, 8);
}

void refresh_7_flag(const struct reg_ops* ops) {
  if (!reg_ops_valid(ops)) return;
  // Clears just the top bit of each cell byte; attribute and digit stay in the register but are
  // not shown.
  for (const cell_pos& p : show_bits) ops->reg_write_bits(p.reg, 0, p.start, 1);
}

void motion_add_7_seg(const struct di_param* di, const struct reg_ops* ops) {
  // Only the value 1 enables this page, whereas the film page accepts any nonzero value. ops needs
  // no test here because update_seg_7_show checks it.
  if (di == nullptr || di->fw_motion_7_flag_en != 1) return;
  show(2, 1, attr_motion, di->fw_mot_state[1], ops);
  show(2, 2, attr_motion, di->fw_mot_state[DI_MOT_FLICKER], ops);
  show(2, 3, attr_motion, di->fw_mot_state[3], ops);
}

void film_add_7_seg(const struct di_frame_state* slot, const struct di_film_param* film, const struct reg_ops* ops) {
  // ops is checked here as well, because the gain cell reads a register directly before
  // update_seg_7_show gets to check anything.
  if (slot == nullptr || film == nullptr || film->film_7_flag_en == 0 || !reg_ops_valid(ops)) return;
  show(1, 1, attr_film, film->film_mode, ops);
  show(1, 3, attr_film, slot->film.weave_mode, ops);
  // This cell has two meanings: the slot's blend mode while a film mode is set, otherwise
  // sim_film22.
  show(1, 4, attr_film, film->film_mode != 0 ? slot->film.blend_mode : film->sim_film22, ops);
  show(1, 5, attr_film, film->film_me_phase, ops);
  // The MCDI gain actually in the hardware.
  show(1, 6, attr_film, ops->reg_read(0xd401) & 0x3fu, ops);
  show(1, 7, attr_film, film->film_mix, ops);
}

void nr_add_7_seg(const struct nr_frame_state* slot, const struct di_frame_state* di_slot,
                  const struct nr_core_param* nr, const struct tnr1_core_param* tnr1,
                  const struct ne_core_param* ne, const struct reg_ops* ops) {
  if (slot == nullptr || di_slot == nullptr || nr == nullptr || tnr1 == nullptr || ne == nullptr) return;
  switch (nr->fw_nr_7_flag_mode) {
    case 1: {
      // Frame difference of the whole picture as eight decimal digits.
      uint32_t v = di_slot->dif02_dae[DI_STAT_WINDOWS - 1];
      // Works from the units in column 8 leftwards, so 1234 appears as 00001234. Beyond 99999999
      // the leading digits are dropped.
      for (uint32_t col = SEG7_COLUMNS; col >= 1; --col) {
        show(1, col, attr_nr, v % 10, ops);
        v /= 10;
      }
      show(2, 1, attr_nr, slot->sc_flag_int, ops);
      show(2, 2, attr_nr, slot->still_flag, ops);
      show(2, 3, attr_nr, slot->apl_flag, ops);
      show(2, 5, attr_film, 0, ops);
      // An 8-bit value needs at most three digits: 37 appears as 0, 3, 7.
      show(2, 6, attr_film, tnr1->glb_apl8 / 100u, ops);
      show(2, 7, attr_film, (tnr1->glb_apl8 / 10u) % 10u, ops);
      show(2, 8, attr_film, tnr1->glb_apl8 % 10u, ops);
      break;
    }
    case 2:
      show_levels(slot->nr_noise_level, ops);
      break;
    case 3:
      show_levels(slot->me_noise_level, ops);
      break;
    case 4: {
      show_two_digits(1, 1, attr_motion, slot->nr_noise_level[0], ops);
      show_two_digits(1, 3, attr_motion, slot->me_noise_level[0], ops);
      // The gain is signed; a negative one is shown as 0, since a plain cast to unsigned would
      // turn it into a huge number.
      const int32_t gain = ne->ai_tnr_glb_gain_pp;
      show_two_digits(1, 5, attr_motion, gain > 0 ? static_cast<uint32_t>(gain) : 0u, ops);
      break;
    }
    default:
      break;
  }
}

}  // extern "C"
