// Film cadence detection: the cadence table, the tunable block and the per-frame detector.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

#include "dbg_field.h"
#include "frc_alg_data.h"

// One cadence: its period, how long the pattern must hold before it is trusted, which input
// frames of the cycle carry a new picture and how many mismatches it forgives.
struct film_cadence_entry {
  uint32_t code;          // field-repeat pattern as a decimal number
  uint8_t period;         // input frames per cycle
  uint8_t enter_th;       // frames of matching pattern before entry
  uint32_t new_frame_mask;  // bit (period - 1 - phase): the frame at that phase is new
  uint32_t rsv_a;
  uint8_t rsv_b;
  uint8_t badedit_win;
  uint8_t quit_th;        // mismatches forgiven while locked
  uint32_t full_mask;     // (1 << period) - 1
  uint32_t rsv_c;
  uint8_t rsv_d;
  uint8_t ref_refresh;    // frames after which the motion references refresh anyway
  uint8_t rsv_e;
  uint8_t rsv_f;
  uint8_t priority;
  uint8_t restricted;     // may be entered only at the end of its cycle
  uint8_t rsv_g;
};

extern "C" {
extern const struct film_cadence_entry g_stfilmtable[FRC_FILM_ROWS];

void frc_film_param_init(struct frc_alg_data* ctx);
void frc_off_film_init(struct frc_alg_data* ctx, struct frc_host_data* rec);
// Input stage: the film new-frame flag of the current input frame.
int frc_film_detect_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec);

// Rotation of a width-bit pattern by k places to the left.
uint32_t frc_cycshift(uint32_t x, uint32_t width, uint32_t mask, uint32_t k);
// Flag history (oldest first) of len entries to a bit mask, newest in bit 0.
uint32_t frc_get_min_max_idx(const uint8_t* flags, uint32_t len);

// Bad-edit handling replaces the cadence's new-frame flag; returns the flag to use.
int frc_film_badedit_ctrl(struct frc_alg_data* ctx, uint32_t mode, int flag);
}

// Debug field table of block 12, in show order.
extern const struct frc_dbg_table frc_dbg_table_film_ctrl;
