// Field tables of the tunable blocks: each block lists its fields once, in show order, with
// where each lives, its width and signedness. Show, store and width truncation are served
// from these tables by one piece of code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frc_alg_data.h"

struct frc_dbg_field {
  const char* name;
  uint32_t offset;    // byte offset inside frc_alg_data
  uint8_t bytes;      // 1, 2 or 4
  uint8_t is_signed;  // read back sign-extended
  uint8_t show_only;  // printed, but a store never matches it
};

struct frc_dbg_table {
  const char* record_name;  // header of the show text
  const struct frc_dbg_field* fields;
  uint32_t count;
};

// One entry for field f of the block member blk of frc_alg_data.
#define FRC_DBG_FIELD_EX(blk, f, ro)                                                              \
  frc_dbg_field {                                                                                 \
    #f, static_cast<uint32_t>(offsetof(frc_alg_data, blk) + offsetof(decltype(frc_alg_data::blk), f)), \
        static_cast<uint8_t>(sizeof(decltype(frc_alg_data::blk)::f)),                             \
        static_cast<uint8_t>(std::is_signed_v<decltype(decltype(frc_alg_data::blk)::f)>), ro      \
  }
#define FRC_DBG_FIELD(blk, f) FRC_DBG_FIELD_EX(blk, f, 0)
#define FRC_DBG_FIELD_RO(blk, f) FRC_DBG_FIELD_EX(blk, f, 1)

#define FRC_DBG_COUNT(arr) static_cast<uint32_t>(sizeof(arr) / sizeof((arr)[0]))

// Tables of the blocks built so far; owners define them next to their defaults.
extern const struct frc_dbg_table frc_dbg_table_glb_ctrl;
extern const struct frc_dbg_table frc_dbg_table_film_ctrl;
extern const struct frc_dbg_table frc_dbg_table_me_ctrl;
extern const struct frc_dbg_table frc_dbg_table_fb_ctrl;
extern const struct frc_dbg_table frc_dbg_table_me_rule;
