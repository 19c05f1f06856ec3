// Field tables of the tunable blocks: each block lists its fields once, in show order, with
// where each lives, its width, signedness and load value. Show, store, width truncation and
// the load values are served from these tables by one piece of code.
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
  int32_t dflt;       // load value as a bit pattern, cut to the field's width when written
};

struct frc_dbg_table {
  const char* record_name;  // header of the show text
  const struct frc_dbg_field* fields;
  uint32_t count;
};

// A load value must fit the field, read either signed or unsigned: a wider one would be cut
// silently. Checked while compiling: reaching the undefined function below stops the build.
void frc_dbg_default_does_not_fit();
template <typename T>
consteval int32_t frc_dbg_default(long long d) {
  constexpr long long lo = -(1LL << (sizeof(T) * 8 - 1));
  constexpr long long hi = static_cast<long long>((1ULL << (sizeof(T) * 8)) - 1);
  if (d < lo || d > hi) frc_dbg_default_does_not_fit();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(d)));
}

// One entry for field f of the block member blk of frc_alg_data, loaded with d.
#define FRC_DBG_FIELD_EX(blk, f, ro, d)                                                           \
  frc_dbg_field {                                                                                 \
    #f, static_cast<uint32_t>(offsetof(frc_alg_data, blk) + offsetof(decltype(frc_alg_data::blk), f)), \
        static_cast<uint8_t>(sizeof(decltype(frc_alg_data::blk)::f)),                             \
        static_cast<uint8_t>(std::is_signed_v<decltype(decltype(frc_alg_data::blk)::f)>), ro,    \
        frc_dbg_default<decltype(decltype(frc_alg_data::blk)::f)>(d)                              \
  }
// Fields whose block loads its values elsewhere.
#define FRC_DBG_FIELD(blk, f) FRC_DBG_FIELD_EX(blk, f, 0, 0)
#define FRC_DBG_FIELD_RO(blk, f) FRC_DBG_FIELD_EX(blk, f, 1, 0)
// Fields loaded from the table.
#define FRC_DBG_FIELD_D(blk, f, d) FRC_DBG_FIELD_EX(blk, f, 0, d)
#define FRC_DBG_FIELD_RO_D(blk, f, d) FRC_DBG_FIELD_EX(blk, f, 1, d)

#define FRC_DBG_COUNT(arr) static_cast<uint32_t>(sizeof(arr) / sizeof((arr)[0]))

// Tables of the blocks built so far; owners define them next to their defaults.
extern const struct frc_dbg_table frc_dbg_table_glb_ctrl;
extern const struct frc_dbg_table frc_dbg_table_film_ctrl;
extern const struct frc_dbg_table frc_dbg_table_bad_edit_ctrl;
extern const struct frc_dbg_table frc_dbg_table_vp_ctrl;
extern const struct frc_dbg_table frc_dbg_table_me_ctrl;
extern const struct frc_dbg_table frc_dbg_table_fb_ctrl;
extern const struct frc_dbg_table frc_dbg_table_me_rule;
extern const struct frc_dbg_table frc_dbg_table_region_fb_ctrl;
extern const struct frc_dbg_table frc_dbg_table_scene_chg_detect;

// Writes every field's load value into ctx, each with its field's width.
void frc_dbg_table_defaults(const struct frc_dbg_table* t, struct frc_alg_data* ctx);

// The context holding block member blk at p (p must be that member): block defaults take the
// block, the tables are laid out against the whole context.
#define FRC_DBG_CTX_OF(p, blk)                                                               \
  reinterpret_cast<struct frc_alg_data*>(                                                     \
      reinterpret_cast<unsigned char*>(static_cast<decltype(frc_alg_data::blk)*>(p)) -         \
      offsetof(frc_alg_data, blk))
