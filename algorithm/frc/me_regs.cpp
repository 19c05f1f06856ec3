// ME register images: captured at initialisation, edited per frame and written under the
// write masks. Each register's fields are listed once, in the tables below, with the write-mask
// bit that lets them through; one routine edits and writes every group.
#include <cstddef>
#include <type_traits>

#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "me_ctrl.h"

namespace {

// The value lies outside the 0 to 31 range of real mask bits, and group_write compares against it
// before shifting, since a shift by 255 would be undefined.
constexpr uint8_t kAlways = 0xFF;  // a group written back every frame, whatever the mask

// One field of a register: bits lsb .. lsb + width - 1 take a field of me_output or a
// constant, while bit mask_bit of me_w_regs_bits_ctrl1 is set.
struct reg_field {
  // Checked for each field separately, so a group written back every frame can still leave some of
  // its fields unedited.
  uint8_t mask_bit;
  uint8_t lsb;
  uint8_t width;
  uint8_t from_out;  // 1: value of the me_output field at off
  // Byte offset into frc_me_output, read together with bytes and is_signed. All three stay zero
  // for a constant.
  uint16_t off;
  uint8_t bytes;
  // Matters when the field is wider than its source: a one-byte -1 fills a 10-bit field as 0x3FF
  // when signed, where an unsigned 0xFF would give 0x0FF.
  uint8_t is_signed;
  uint32_t value;  // the constant otherwise
};

#define OUT_T(f) std::remove_cv_t<std::remove_reference_t<decltype(frc_me_output::f)>>
// Offset, size and signedness come from the member itself, so a type change in frc_me_output
// carries into the tables. The reference is stripped because decltype of an array element such as
// obmesize_mode[0] yields a reference type.
#define OUT(bit, f, lsb, w)                                                                            \
  reg_field {                                                                                          \
    bit, lsb, w, 1, static_cast<uint16_t>(offsetof(frc_me_output, f)), static_cast<uint8_t>(sizeof(OUT_T(f))), \
        static_cast<uint8_t>(std::is_signed_v<OUT_T(f)>), 0                                            \
  }
#define CONST(bit, v, lsb, w) \
  reg_field { bit, lsb, w, 0, 0, 0, 0, v }

// The kind decides what happens to bits that no field covers: kImage keeps them from the stored
// image, kRead keeps whatever the register holds now, and kZero writes them as 0.
enum group_kind : uint8_t {
  kImage,  // edits the image kept in me_state
  kRead,   // reads the register, edits and writes it back
  kZero,   // builds the word from 0
};

// One register, or one per ME instance at reg + step x n.
struct reg_group {
  uint32_t reg;
  // Address distance between instances; single registers use 0 and are written with n = 0.
  uint8_t step;
  uint8_t kind;
  // Tested before anything else: when this bit is clear the register is neither read nor written.
  uint8_t write_bit;   // mask bit of the whole group, or kAlways
  // Must point at a uint32_t member, or at an array with one entry per instance, because image_at
  // casts the address and group_write adds n. It is 0 and ignored for the other kinds.
  uint16_t image_off;  // kImage: offset of the image (array) in frc_me_state
  const reg_field* fields;
  uint8_t count;
};

#define GROUP(reg, step, kind, bit, img, arr) \
  reg_group { reg, step, kind, bit, img, arr, static_cast<uint8_t>(sizeof(arr) / sizeof((arr)[0])) }
#define IMG(f) static_cast<uint16_t>(offsetof(frc_me_state, f))

// ---- per-instance groups, mask bits 0 to 7 ----
const reg_field f_a117[] = {OUT(0, penalty_zmv, 24, 8), OUT(0, me_out_a117_0, 0, 1)};
// Constants share the mask bit of their neighbours, so bit 25 is forced to 1 only in frames that
// also pass the two periodic fields.
const reg_field f_a533[] = {OUT(1, periodic_en, 27, 1), CONST(1, 1, 25, 1), OUT(1, periodic_use_small_en, 24, 1)};
const reg_field f_a53e[] = {OUT(2, me_out_a53e_22, 22, 1), OUT(2, me_out_a53e_21, 21, 1)};
const reg_field f_a500[] = {OUT(3, obmesize_mode[0], 4, 3), OUT(3, obmesize_mode[1], 8, 3),
                            OUT(3, me_out_a500_0, 0, 3), CONST(3, 1, 12, 1), CONST(3, 1, 13, 1)};
const reg_field f_a52c[] = {OUT(4, me_out_a52c_31, 31, 1)};
const reg_field f_a507[] = {OUT(5, me_out_a507_20, 20, 10), OUT(5, me_out_a507_10, 10, 10)};
const reg_field f_a506[] = {OUT(6, me_out_a506_16, 16, 14)};
const reg_field f_a505[] = {OUT(7, ac1_dc0_en[0], 29, 1), OUT(7, ac1_dc0_en[1], 28, 1), OUT(7, me_out_a505_0, 0, 14)};

// With a step of 8 the groups at 0xA500, 0xA505, 0xA506 and 0xA507 interleave: instance 1 uses
// 0xA508, 0xA50D, 0xA50E and 0xA50F. A wrong step would therefore hit another instance's register.
const reg_group inst_groups[] = {
    GROUP(0xA117, 1, kImage, 0, IMG(reg_a117), f_a117), GROUP(0xA533, 1, kImage, 1, IMG(reg_a533), f_a533),
    GROUP(0xA53E, 3, kImage, 2, IMG(reg_a53e), f_a53e), GROUP(0xA500, 8, kImage, 3, IMG(reg_a500), f_a500),
    GROUP(0xA52C, 1, kImage, 4, IMG(reg_a52c), f_a52c), GROUP(0xA507, 8, kImage, 5, IMG(reg_a507), f_a507),
    GROUP(0xA506, 8, kImage, 6, IMG(reg_a506), f_a506), GROUP(0xA505, 8, kImage, 7, IMG(reg_a505), f_a505),
};

// ---- single registers, in write order ----
const reg_field f_a538[] = {OUT(8, smob_en, 31, 1)};
// Kept apart from mid_groups because me_write_regs sends the random-update strengths between the
// two.
const reg_group smob_group = GROUP(0xA538, 0, kImage, 8, IMG(reg_a538), f_a538);

// Written back every frame; each field under its own bit.
const reg_field f_a11a[] = {OUT(10, me_out_a11a_30, 30, 1), OUT(11, clvbuf_en, 16, 1), OUT(12, me_out_a11a_0, 0, 1),
                            OUT(13, me_out_a11a_18, 18, 1)};
const reg_field f_a121[] = {OUT(14, me_out_a121_24, 24, 8), OUT(15, me_out_a121_18, 18, 6)};
// Mask bit 19 gates three fields at once, so bit 12 and the two 6-bit values below it change
// together.
const reg_field f_a13c[] = {OUT(16, clvbuf2_en, 15, 1),     OUT(17, me_out_a13c_14, 14, 1),
                            OUT(18, me_out_a13c_13, 13, 1), OUT(19, me_out_a13c_12, 12, 1),
                            OUT(19, me_out_a13c_6, 6, 6),   OUT(19, me_out_a13c_0, 0, 6)};
const reg_field f_a184[] = {OUT(20, me_out_a184_17, 17, 1)};
const reg_field f_a138[] = {OUT(22, add_prj_en, 18, 1)};
// One setting drives both bit 31 and bit 30, so the two can't differ after this edit.
const reg_field f_a136[] = {OUT(23, add_fs_en, 31, 1), OUT(23, add_fs_en, 30, 1)};
const reg_field f_a51c[] = {OUT(24, me_out_a51c_4, 4, 4), OUT(24, me_out_a51c_0, 0, 4)};
const reg_field f_a51d[] = {OUT(24, me_out_a51d_28, 28, 4), OUT(24, me_out_a51d_0, 0, 4), OUT(24, me_out_a51d_16, 16, 10),
                            OUT(24, me_out_a51d_4, 4, 4)};

// The first four registers are read and written back even if none of their field bits is set, in
// which case the value goes back unchanged. The rest are skipped when their own mask bit is clear.
const reg_group mid_groups[] = {
    GROUP(0xA11A, 0, kRead, kAlways, 0, f_a11a),       GROUP(0xA121, 0, kRead, kAlways, 0, f_a121),
    GROUP(0xA13C, 0, kRead, kAlways, 0, f_a13c),       GROUP(0xA184, 0, kRead, kAlways, 0, f_a184),
    GROUP(0xA138, 0, kImage, 22, IMG(reg_a138), f_a138), GROUP(0xA136, 0, kImage, 23, IMG(reg_a136), f_a136),
    GROUP(0xA51C, 0, kRead, 24, 0, f_a51c),            GROUP(0xA51D, 0, kRead, 24, 0, f_a51d),
};

const reg_field f_a100[] = {OUT(25, me_lpf_en, 30, 1)};
// Four 8-bit coefficients fill all 32 bits, which is why this group and the next can be built from
// 0 without reading the register.
const reg_field f_a106[] = {OUT(25, me_lpf_coef[0], 24, 8), OUT(25, me_lpf_coef[1], 16, 8), OUT(25, me_lpf_coef[2], 8, 8),
                            OUT(25, me_lpf_coef[3], 0, 8)};
const reg_field f_a107[] = {OUT(25, me_lpf_coef[4], 24, 8), OUT(25, me_lpf_coef[5], 16, 8), OUT(25, me_lpf_coef[6], 8, 8),
                            OUT(25, me_lpf_coef[7], 0, 8)};
const reg_field f_a522[] = {OUT(26, zmv_patch_en, 29, 1), CONST(26, 1, 28, 1)};
const reg_field f_a301[] = {OUT(27, me_out_a301_16, 16, 1)};
const reg_field f_a51e[] = {CONST(27, 1, 14, 1), CONST(27, 0, 12, 2), OUT(27, me_out_a51e_4, 4, 4),
                            OUT(27, me_out_a51e_0, 0, 4)};
const reg_field f_a51f[] = {OUT(27, me_out_a51f_16, 16, 13), OUT(27, me_out_a51f_8, 8, 4), OUT(27, me_out_a51f_4, 4, 4),
                            OUT(27, me_out_a51f_0, 0, 4)};
const reg_field f_a32c[] = {CONST(27, 0x2C, 8, 8)};
const reg_field f_a32d[] = {CONST(27, 0x2A, 8, 8)};
const reg_field f_a32e[] = {CONST(27, 0x2C, 0, 8)};
const reg_field f_a32f[] = {CONST(27, 0x2C, 8, 8)};
const reg_field f_a332[] = {CONST(27, 0x3C, 16, 8)};
const reg_field f_a128[] = {CONST(27, 1, 31, 1), CONST(27, 1, 30, 1)};
const reg_field f_a575[] = {CONST(27, 0, 0, 3)};
// A constant of 0 still has an effect: bit 26 enters the edit mask and is cleared.
const reg_field f_a580[] = {CONST(28, 0, 26, 1), OUT(28, acdc_puresad_en, 29, 1)};

// The smoothing enable and its eight coefficients share mask bit 25, so they are updated in the
// same pass or not at all.
const reg_group tail_groups[] = {
    GROUP(0xA100, 0, kRead, 25, 0, f_a100), GROUP(0xA106, 0, kZero, 25, 0, f_a106),
    GROUP(0xA107, 0, kZero, 25, 0, f_a107), GROUP(0xA522, 0, kRead, 26, 0, f_a522),
    GROUP(0xA301, 0, kRead, 27, 0, f_a301), GROUP(0xA51E, 0, kRead, 27, 0, f_a51e),
    GROUP(0xA51F, 0, kRead, 27, 0, f_a51f), GROUP(0xA32C, 0, kRead, 27, 0, f_a32c),
    GROUP(0xA32D, 0, kRead, 27, 0, f_a32d), GROUP(0xA32E, 0, kRead, 27, 0, f_a32e),
    GROUP(0xA32F, 0, kRead, 27, 0, f_a32f), GROUP(0xA332, 0, kRead, 27, 0, f_a332),
    GROUP(0xA128, 0, kRead, 27, 0, f_a128), GROUP(0xA575, 0, kRead, 27, 0, f_a575),
    GROUP(0xA580, 0, kRead, 28, 0, f_a580),
};

#undef GROUP
#undef CONST
#undef OUT
#undef OUT_T

// A width of 32 is handled apart because shifting a 32-bit value by 32 is undefined. A width of 8
// gives 0xFF.
uint32_t field_mask(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }

// The field's bits, two's complement for signed fields.
uint32_t field_value(const frc_me_output* out, const reg_field& f) {
  if (f.from_out == 0) return f.value;
  // The member is reached by byte offset and copied with memcpy, which avoids reading it through a
  // pointer of the wrong type.
  const unsigned char* at = reinterpret_cast<const unsigned char*>(out) + f.off;
  switch (f.bytes) {
    case 1: {
      uint8_t v;
      memcpy(&v, at, 1);
      // Sign extension goes through int32_t first: 0xFE becomes -2 and then 0xFFFFFFFE, which the
      // caller cuts to the field width.
      return f.is_signed ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))) : v;
    }
    case 2: {
      uint16_t v;
      memcpy(&v, at, 2);
      return f.is_signed ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))) : v;
    }
    // Takes every size other than 1 and 2 as four bytes, so a table entry must not name a wider or
    // odd-sized member.
    default: {
      uint32_t v;
      memcpy(&v, at, 4);
      return v;
    }
  }
}

void set_bits(uint32_t* word, uint32_t value, uint32_t lsb, uint32_t width) {
  // The value is cut to width before the shift, so an oversized or negative number can't spill
  // into neighbouring fields; only its low bits are kept.
  const uint32_t m = field_mask(width);
  frc_config_reg_value((value & m) << lsb, m << lsb, word);
}

uint32_t* image_at(struct frc_me_state* st, uint16_t off) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(st) + off);
}

// Edits and writes instance n of group g under the write mask m.
void group_write(struct frc_me_state* st, const reg_group& g, uint32_t n, uint32_t m) {
  if (g.write_bit != kAlways && ((m >> g.write_bit) & 1u) == 0) return;
  // For example, 0xA53E with step 3 gives 0xA53E, 0xA541 and 0xA544 for n = 0, 1 and 2.
  const uint32_t reg = g.reg + g.step * n;
  uint32_t word = 0;
  uint32_t* img = &word;
  // For kImage the edit lands in me_state itself, so it carries over to later frames. The other
  // kinds work on the local word, which is dropped after the write.
  if (g.kind == kImage)
    img = image_at(st, g.image_off) + n;
  else if (g.kind == kRead)
    word = KILN_READ_FRC_REG(reg);
  // The fields that the mask lets through, merged into one edit of the word.
  uint32_t value = 0, mask = 0;
  for (uint32_t i = 0; i < g.count; ++i) {
    const reg_field& f = g.fields[i];
    // A masked-out field adds nothing to value or mask, so its bits keep what the starting word
    // holds.
    if (((m >> f.mask_bit) & 1u) == 0) continue;
    const uint32_t fm = field_mask(f.width);
    value |= (field_value(&st->me_output, f) & fm) << f.lsb;
    mask |= fm << f.lsb;
  }
  if (mask != 0) frc_config_reg_value(value, mask, img);
  // Reached even when no field was edited, which is how the groups marked kAlways write back what
  // they read.
  KILN_WRITE_FRC_REG(reg, *img);
}

// ---- capture ----
struct capture_row {
  uint32_t reg;
  uint8_t step;
  uint8_t count;
  // Counted from the start of frc_alg_data, not from me_state as in reg_group, since the images
  // are spread over several state blocks.
  uint32_t off;  // of the first image in frc_alg_data
};

// Adds the block's offset in frc_alg_data to the field's offset inside that block.
#define CAP(reg, step, count, blk, f) \
  capture_row { reg, step, count, static_cast<uint32_t>(offsetof(frc_alg_data, blk) + offsetof(decltype(frc_alg_data::blk), f)) }
// Capturing the whole register lets later edits touch only their own fields and still write back
// the other bits as found. The 0xA554 and 0xA555 rows step by 2 because the two candidates of each
// region sit side by side.
const capture_row capture_rows[] = {
    CAP(0xA117, 1, FRC_ME_INST, me_state, reg_a117),
    CAP(0xA533, 1, FRC_ME_INST, me_state, reg_a533),
    CAP(0xA53E, 3, FRC_ME_INST, me_state, reg_a53e),
    CAP(0xA500, 8, FRC_ME_INST, me_state, reg_a500),
    CAP(0xA52C, 1, FRC_ME_INST, me_state, reg_a52c),
    CAP(0xA507, 8, FRC_ME_INST, me_state, reg_a507),
    CAP(0xA506, 8, FRC_ME_INST, me_state, reg_a506),
    CAP(0xA505, 8, FRC_ME_INST, me_state, reg_a505),
    CAP(0xA538, 0, 1, me_state, reg_a538),
    CAP(0xA548, 0, 1, me_state, reg_a548),
    CAP(0xA549, 0, 1, me_state, reg_a549),
    CAP(0xA54A, 0, 1, me_state, reg_a54a),
    CAP(0xA554, 2, FRC_RGN_CNT, me_state, reg_a554),
    CAP(0xA555, 2, FRC_RGN_CNT, me_state, reg_a555),
    CAP(0xA111, 0, 1, region_fb_state, reg_a111),
    CAP(0xE628, 0, 1, region_fb_state, reg_e628),
    CAP(0xE60F, 0, 1, region_fb_state, reg_e60f),
    CAP(0xE60A, 0, 1, fb_state, reg_e60a),
    CAP(0xE60E, 0, 1, me_state, reg_e60e),
    CAP(0xA138, 0, 1, me_state, reg_a138),
    CAP(0xA136, 0, 1, me_state, reg_a136),
};
#undef CAP

// First of a run of registers, one per region row, with one bit per region column.
constexpr uint32_t kRgnBitsReg = 0xA56D;

// Region rows in use, bounded by the images kept.
uint32_t bit_rows(const struct frc_alg_data* ctx) {
  // Keeps loops over reg_a56d and rgn_bit_flag inside their arrays if the configured grid is
  // larger. A count of 0 makes those loops do nothing.
  return min(static_cast<uint32_t>(ctx->region_fb_state.region_rows), static_cast<uint32_t>(FRC_ME_RGN_ROWS));
}
uint32_t bit_cols(const struct frc_alg_data* ctx) {
  return min(static_cast<uint32_t>(ctx->region_fb_state.region_cols), static_cast<uint32_t>(FRC_ME_RGN_COLS));
}

// Vector x in bits 16-28, y in bits 0-11, and optionally the valid flag in bit 15.
void set_candidate(uint32_t* img, const struct frc_mv& v, bool with_flag = false, uint32_t flag = 0) {
  // Negative components are stored in two's complement, cut to 13 and 12 bits: x = -3, y = 5 gives
  // 0x1FFD0005.
  uint32_t value = ((static_cast<uint32_t>(v.x) & 0x1FFFu) << 16) | (static_cast<uint32_t>(v.y) & 0xFFFu);
  uint32_t mask = (0x1FFFu << 16) | 0xFFFu;
  // Without the flag, bit 15 stays out of the mask, so the image keeps the value it already has
  // there.
  if (with_flag) {
    value |= (flag & 1u) << 15;
    mask |= 1u << 15;
  }
  frc_config_reg_value(value, mask, img);
}

// Random-update strength base per nibble (index 0: bits 0-3) and slot.
const uint8_t update_base[8][4] = {
    {2, 8, 2, 2}, {3, 8, 2, 2}, {1, 4, 1, 1}, {1, 5, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
};

// Game mode: single-bit writes, in order.
struct bit_write {
  uint16_t reg;
  uint8_t lsb;
  uint8_t value;
};
// These go straight to the registers and leave the images in me_state as they were. A later
// me_write_regs with the matching mask bits set writes the image values over them, so the order of
// the two calls matters.
const bit_write game_mode_bits[] = {
    {0xA128, 31, 0}, {0xA128, 30, 0}, {0xA136, 31, 0}, {0xA136, 30, 0}, {0xA138, 18, 0}, {0xA538, 31, 0},
    {0xA100, 30, 1}, {0xA500, 13, 0}, {0xA500, 12, 1}, {0xA508, 13, 0}, {0xA508, 12, 0}, {0xA510, 13, 0},
    {0xA510, 12, 0}, {0xA505, 28, 0}, {0xA50D, 28, 0}, {0xA515, 28, 0}, {0xA522, 29, 0}, {0xA522, 28, 0},
    {0xA533, 25, 0}, {0xA534, 25, 0}, {0xA535, 25, 0}, {0xA575, 0, 0},  {0xA575, 1, 0},  {0xA575, 2, 0},
    {0xA180, 29, 1},
};

}  // namespace

extern "C" {

// Has to run before the per-frame steps: the image edits in me_candidate_vectors,
// set_region_fb_size and group_write all start from the values stored here.
void me_capture_regs(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  unsigned char* base = reinterpret_cast<unsigned char*>(ctx);
  for (const capture_row& r : capture_rows) {
    uint32_t* img = reinterpret_cast<uint32_t*>(base + r.off);
    for (uint32_t n = 0; n < r.count; ++n) img[n] = KILN_READ_FRC_REG(r.reg + r.step * n);
  }
  // The region bit images start empty and reach the hardware at once.
  struct frc_me_state* st = &ctx->me_state;
  memset(st->reg_a56d, 0, sizeof st->reg_a56d);
  memset(st->rgn_bit_flag, 0, sizeof st->rgn_bit_flag);
  // At least one row is written, so the first register is cleared even if the region grid has no
  // rows yet.
  const uint32_t rows = max(bit_rows(ctx), 1u);
  for (uint32_t i = 0; i < rows; ++i) KILN_WRITE_FRC_REG_BY_CPU(kRgnBitsReg + i, st->reg_a56d[i]);
}

// Edits images only; nothing reaches the hardware until me_write_regs sends them.
void me_candidate_vectors(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_me_state* st = &ctx->me_state;
  const struct frc_scene_dae_ro_1* g = &ctx->scene_dae_ro;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  const uint32_t valid = g->gmv_valid & 1u;

  set_candidate(&st->reg_a548, g->gmv, true, valid);

  // Where the global vector covers fewer blocks than the detail count, offer a zero vector
  // instead, still flagged valid when it covers more than half of the detailed blocks.
  if (r->cnt_a830 <= r->cnt_a794) {
    // Equal counts also land here, so the zero vector needs cnt_a830 to be strictly larger.
    set_candidate(&st->reg_a54a, g->gmv, true, valid);
  } else {
    // With gmv_dtl_cnt = 100, a cnt_a830 of 51 keeps the flag and 50 drops it. An invalid global
    // vector is never replaced by a valid zero vector.
    const uint32_t zero_valid = (valid == 1 && r->cnt_a830 > (r->gmv_dtl_cnt >> 1)) ? 1u : 0u;
    set_candidate(&st->reg_a54a, frc_mv{0, 0}, true, zero_valid);
  }

  // Passed without a flag, as are the region vectors below, so bit 15 of these images is not
  // touched.
  set_candidate(&st->reg_a549, g->gmv_2nd);
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    set_candidate(&st->reg_a554[k], r->region_mv[0][k]);
    set_candidate(&st->reg_a555[k], r->region_mv[1][k]);
  }
}

void set_me_gmv(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  me_candidate_vectors(ctx);
}

void set_region_fb_size(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_region_fb_state* rg = &ctx->region_fb_state;
  const int32_t c = rg->region_cols;
  const int32_t r = rg->region_rows;

  const uint32_t a = KILN_READ_FRC_REG(0xA10A);
  const uint32_t b = KILN_READ_FRC_REG(0xA10B);
  const int32_t ax = static_cast<int32_t>((a >> 16) & 0x3FFu);
  const int32_t ay = static_cast<int32_t>(a & 0x3FFu);
  const int32_t bx = static_cast<int32_t>((b >> 16) & 0x3FFu);
  const int32_t by = static_cast<int32_t>(b & 0x3FFu);
  // Rounds up so the columns cover the whole width: from 0 to 100 with 8 columns gives 107 / 8 =
  // 13. A grid without columns yields 0 instead of a division by zero.
  const int32_t rgn_w = c != 0 ? (bx + c - 1 - ax) / c : 0;
  const int32_t rgn_h = r != 0 ? (by + r - 1 - ay) / r : 0;
  set_bits(&rg->reg_a111, static_cast<uint32_t>(rgn_w), 8, 8);
  set_bits(&rg->reg_a111, static_cast<uint32_t>(rgn_h), 0, 8);

  // The MC grid has twice the ME rows and columns.
  const uint32_t e819 = KILN_READ_FRC_REG(0xE819);
  const uint32_t e81a = KILN_READ_FRC_REG(0xE81A);
  // The high half is the inclusive end and the low half the start, hence the + 1: 0 to 1919 spans
  // 1920.
  const int32_t span_w = static_cast<int32_t>(e819 >> 16) - static_cast<int32_t>(e819 & 0xFFFFu) + 1;
  const int32_t span_h = static_cast<int32_t>(e81a >> 16) - static_cast<int32_t>(e81a & 0xFFFFu) + 1;
  // Rounds down, unlike the ME size above: a span of 1920 with c = 4 gives 8 cells of 240.
  const int32_t w = c != 0 ? span_w / (2 * c) : 0;
  const int32_t h = r != 0 ? span_h / (2 * r) : 0;
  set_bits(&rg->reg_e628, static_cast<uint32_t>(2 * c), 28, 4);
  set_bits(&rg->reg_e628, static_cast<uint32_t>(2 * r), 12, 4);
  set_bits(&rg->reg_e628, static_cast<uint32_t>(w), 16, 12);
  set_bits(&rg->reg_e628, static_cast<uint32_t>(h), 0, 12);

  // Per-cell interpolation steps: the largest base whose step still fits the cell size.
  uint32_t shift = 13;
  int32_t base = 8192;
  // Both axes share one shift, so both must pass a threshold. The limits keep each step within its
  // 8-bit field: at w = 259 the step is 65536 / 258 = 254. Cells of 240 by 135 select shift 15,
  // with steps 32768 / 239 = 137 and 32768 / 134 = 244.
  if (w > 258 && h > 258) {
    shift = 16;
    base = 65536;
  } else if (w > 129 && h > 129) {
    shift = 15;
    base = 32768;
  } else if (w > 65 && h > 65) {
    shift = 14;
    base = 16384;
  }
  // The step divides by the distance between first and last pixel, so a one-pixel cell is caught
  // here. An empty cell gives 8192 / -1, whose low 8 bits are 0.
  const int32_t step_w = w - 1 != 0 ? base / (w - 1) : 0;
  const int32_t step_h = h - 1 != 0 ? base / (h - 1) : 0;
  set_bits(&rg->reg_e60f, shift, 24, 5);
  set_bits(&rg->reg_e60f, static_cast<uint32_t>(step_w), 16, 8);
  set_bits(&rg->reg_e60f, static_cast<uint32_t>(step_h), 8, 8);
}

void me_region_bits_update(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_me_state* st = &ctx->me_state;
  const uint32_t rows = bit_rows(ctx);
  const uint32_t cols = bit_cols(ctx);
  // No step raises a region flag yet; they are cleared for this frame.
  memset(st->rgn_bit_flag, 0, sizeof st->rgn_bit_flag);
  uint32_t flagged = 0;
  for (uint32_t i = 0; i < rows; ++i)
    for (uint32_t j = 0; j < cols; ++j) flagged += st->rgn_bit_flag[i][j] != 0 ? 1u : 0u;
  // Without a flag every neighbourhood holds none: every used bit clears.
  if (flagged == 0) {
    // Clears only the low cols bits, for example 0xFF for 8 columns; higher bits of the word are
    // kept.
    for (uint32_t i = 0; i < rows; ++i) st->reg_a56d[i] &= ~((1u << cols) - 1u);
    return;
  }
  // A region's bit follows its neighbourhood: isolated flags clear it, a crowd sets it.
  for (uint32_t i = 0; i < rows; ++i) {
    for (uint32_t j = 0; j < cols; ++j) {
      uint32_t n = 0;
      // The 3 x 3 window is cut at the grid border. The subtraction can't wrap, since the loop
      // body runs only when rows is at least 1.
      const uint32_t i0 = i > 0 ? i - 1 : 0, i1 = min(i + 1, rows - 1);
      const uint32_t j0 = j > 0 ? j - 1 : 0, j1 = min(j + 1, cols - 1);
      for (uint32_t y = i0; y <= i1; ++y)
        for (uint32_t x = j0; x <= j1; ++x) n += st->rgn_bit_flag[y][x] != 0 ? 1u : 0u;
      const uint32_t bit = 1u << j;
      // n counts the region's own flag too. Between 2 and 4 flags, or with 5 or more around a
      // region that is itself flagged, the bit keeps its previous value. A corner window has at
      // most 4 regions, so a corner bit can be cleared here but not set.
      if (n <= 1)
        st->reg_a56d[i] &= ~bit;
      else if (n >= 5 && st->rgn_bit_flag[i][j] == 0)
        st->reg_a56d[i] |= bit;
    }
  }
}

void me_set_update_strength(int32_t level, uint32_t clip) {
  // The upper limit stays within 1 to 15: a clip of 0 becomes 1, so the clamp below has a valid
  // range and the result fits a nibble.
  const int64_t c = clamp(static_cast<int64_t>(min(clip, 15u)), static_cast<int64_t>(1), static_cast<int64_t>(15));
  for (uint32_t n = 0; n < FRC_ME_INST; ++n) {
    const uint32_t en = KILN_READ_FRC_REG(0xA30D + 18 * n);
    for (uint32_t s = 0; s < 4; ++s) {
      // Enable bits run opposite to the slots: bit 3 is slot 0 and bit 0 is slot 3. Disabled slots
      // keep their register value.
      if (((en >> (3 - s)) & 1u) == 0) continue;
      const uint32_t reg = 0xA310 + 18 * n + s;
      uint32_t v = KILN_READ_FRC_REG(reg);
      for (uint32_t nib = 8; nib-- > 0;) {
        // The sum is made in 64 bits so an extreme level can't overflow. For slot 1, level 0 and
        // clip 15 give the word 0x11115488; level 3 with clip 10 turns a base of 8 into 10, and a
        // negative sum ends at 1.
        const int64_t x = clamp(static_cast<int64_t>(level) + update_base[nib][s], static_cast<int64_t>(1), c);
        set_bits(&v, static_cast<uint32_t>(x), 4 * nib, 4);
      }
      KILN_WRITE_FRC_REG(reg, v);
    }
  }
}

void me_write_regs(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  // Fetched before the first write, so a missing record leaves every register as it was rather
  // than partly updated.
  const struct frc_host_data* rec = kiln_get_fw_data();
  if (rec == nullptr) {
    printk(KERN_INFO "frc_data_alg: init failed\n");
    return;
  }
  struct frc_me_state* st = &ctx->me_state;
  struct frc_me_output* out = &st->me_output;

  // Candidates, region size and region bits go out every frame.
  KILN_WRITE_FRC_REG(0xA548, st->reg_a548);
  KILN_WRITE_FRC_REG(0xA54A, st->reg_a54a);
  KILN_WRITE_FRC_REG(0xA549, st->reg_a549);
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    KILN_WRITE_FRC_REG(0xA554 + 2 * k, st->reg_a554[k]);
    KILN_WRITE_FRC_REG(0xA555 + 2 * k, st->reg_a555[k]);
  }
  KILN_WRITE_FRC_REG(0xA111, ctx->region_fb_state.reg_a111);
  // Same bound as in me_region_bits_update, so the rows sent are the rows that step maintains.
  const uint32_t rows = bit_rows(ctx);
  for (uint32_t i = 0; i < rows; ++i) KILN_WRITE_FRC_REG(kRgnBitsReg + i, st->reg_a56d[i]);

  const uint32_t m = ctx->g_stMeCtrl_Para.me_w_regs_bits_ctrl1;
  // All groups of one instance go out before the next instance starts.
  for (uint32_t n = 0; n < FRC_ME_INST; ++n)
    for (const reg_group& g : inst_groups) group_write(st, g, n, m);
  group_write(st, smob_group, 0, m);
  if (m & (1u << 9)) me_set_update_strength(out->random_level, out->random_max_clip);
  for (const reg_group& g : mid_groups) group_write(st, g, 0, m);
  // Game mode keeps the vector smoothing on.
  if (rec->game_mode & 0xC0u) out->me_lpf_en = 1;
  // Has to follow the game-mode override, because the 0xA100 group reads me_lpf_en here. The
  // override still reaches the register only when mask bit 25 is set.
  for (const reg_group& g : tail_groups) group_write(st, g, 0, m);
}

void update_game_mode_reg(void) {
  // Each entry is its own one-bit write, so several entries for one register, such as 0xA575, take
  // effect one after another in table order.
  for (const bit_write& b : game_mode_bits) KILN_WRITE_FRC_BITS(b.reg, b.value, b.lsb, 1);
}

}  // extern "C"
