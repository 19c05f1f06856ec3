// Seven-segment overlay: a 4 by 8 grid of hexadecimal digits the hardware draws over the
// output picture, shared by every block to show its state live.
#pragma once
#include <cstdint>

#define FRC_SEG7_ROWS 4
#define FRC_SEG7_COLS 8
#define FRC_SEG7_WORDS 11
#define FRC_SEG7_REG_BASE 0xE629u

extern "C" {
// Sets the cell at row 1..4, column 1..8 (other positions change no cell) and rewrites the
// whole overlay register set. Cell byte: bit 7 show, bits 6-4 attribute, bits 3-0 digit.
void update_seg_7_show(uint32_t show, uint32_t row, uint32_t col, uint32_t attr, uint32_t digit);
// The module's shadow of the overlay registers 0xE629 to 0xE633.
const uint32_t* frc_seg7_shadow(void);
}
