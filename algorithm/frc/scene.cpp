// Scene statistics: the hardware's per-frame measurements read once per stage and the values
// derived from them, shared by every detector. Counts are normalised to a 1920 x 1080 picture
// (or to 3840 x 2160 at the MC stage) so that one set of thresholds holds for every input
// size. Scaled values are worked in 64 bits and held at the top of their field, so a large
// count never wraps into a small one.
#include "scene.h"

#include <climits>

#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include <cvx_media/frc.h>

#include "frc_trace.h"
#include "seven_seg.h"

namespace {

// The event and frame counters in frc_scene_detect_input stop once they reach this value, so a
// long run leaves them large and never wraps them back to zero.
constexpr uint32_t input_cnt_max = 0x0fffffff;

uint32_t rd(uint32_t reg) { return KILN_READ_FRC_REG(reg); }
// A width of 32 takes the first branch because shifting a 32-bit one by 32 is undefined in C++.
// Otherwise the mask keeps width bits: field(0x00345000, 12, 12) gives 0x345.
uint32_t field(uint32_t v, uint32_t lsb, uint32_t width) {
  return width >= 32 ? v >> lsb : (v >> lsb) & ((1u << width) - 1u);
}
// Hardware counts are 18 bits wide unless a register says otherwise.
uint32_t cnt18(uint32_t reg) { return rd(reg) & 0x3FFFFu; }

uint32_t sat_u32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }
int32_t sat_i32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v)); }
uint16_t sat_u16(uint64_t v) { return v > 0xFFFFu ? 0xFFFFu : static_cast<uint16_t>(v); }
uint8_t sat_u8(uint64_t v) { return v > 0xFFu ? 0xFFu : static_cast<uint8_t>(v); }
// The operands are 64-bit so that unsigned 32-bit counts and signed vector components can both be
// passed without a sign mix-up: absdiff(5, 9) is 4, not a wrapped value. A gap too large for 32
// bits is held at UINT32_MAX.
uint32_t absdiff(int64_t a, int64_t b) { return sat_u32(static_cast<uint64_t>(a > b ? a - b : b - a)); }
// The negation is done in unsigned arithmetic because -INT32_MIN does not fit a signed int; here
// it yields 0x80000000.
uint32_t abs32(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// v * mul / div, 0 when div is 0.
uint32_t ratio(uint64_t v, uint64_t mul, uint64_t div) { return div == 0 ? 0 : sat_u32(v * mul / div); }

// Applies one resolution's factors to raw measurements. Each method multiplies before it divides,
// so the fraction is lost once at the end: a factor of 3/2 turns 5 into 7, while dividing first
// would give 6. The divisors are not checked, so the table in frc_scene_res_scale must never hold
// a zero divisor.
struct scaler {
  frc_res_scale f;
  uint32_t a(uint32_t v) const { return sat_u32(static_cast<uint64_t>(v) * f.a1 / f.a2); }
  // Takes the area-scaled value, already truncated, and applies a second factor to it. Saturation
  // comes after both steps, so a large intermediate is not clipped early.
  uint32_t s(uint32_t v) const { return sat_u32((static_cast<uint64_t>(v) * f.a1 / f.a2) * f.s1 / f.s2); }
  uint32_t k(uint32_t v) const { return sat_u32(static_cast<uint64_t>(v) * f.k); }
  int32_t x(int32_t v) const { return sat_i32(static_cast<int64_t>(v) * f.x1 / f.x2); }
  int32_t y(int32_t v) const { return sat_i32(static_cast<int64_t>(v) * f.y1 / f.y2); }
  // ra and rs keep the low 18 bits of the register before scaling. A wider or packed count must be
  // read through rd or field and then passed to a or s, or its upper bits are lost.
  uint32_t ra(uint32_t reg) const { return a(cnt18(reg)); }
  uint32_t rs(uint32_t reg) const { return s(cnt18(reg)); }
};

// The factors are looked up again on each call, so a stage that takes one scaler at its start uses
// the same resolution throughout, and a changed in_resolution takes effect on the next pass.
scaler scaler_of(const struct frc_alg_data* ctx) { return {frc_scene_res_scale(ctx->glb_state.in_resolution)}; }

// Motion vector word: x in bits 16-28, y in bits 0-11, both two's complement.
struct frc_mv mv_scaled(const scaler& sc, uint32_t v) {
  // Sign extension must come before scaling, since the raw field of a negative component is a
  // large positive number: a y field of 0xFFE means -2. Bit 12 lies between the two components and
  // is ignored here; callers that need it as a flag extract it themselves.
  struct frc_mv m;
  m.x = sc.x(negative_convert(static_cast<int>(field(v, 16, 13)), 13));
  m.y = sc.y(negative_convert(static_cast<int>(field(v, 0, 12)), 12));
  return m;
}

// Fixed-length histories, oldest first: the newest value goes last.
void hist_push(uint32_t* h, uint32_t len, uint32_t v) {
  // A zero length would make the last line write to h[UINT32_MAX]. The length can come from a
  // tuning parameter, so zero simply switches the history off.
  if (len == 0) return;
  // Copying upward from index 0 moves each value before it is overwritten: pushing 4 onto {1, 2,
  // 3} leaves {2, 3, 4}.
  for (uint32_t i = 0; i + 1 < len; ++i) h[i] = h[i + 1];
  h[len - 1] = v;
}

// Histories that fill first, then shift out the oldest.
void hist_fill(uint32_t* h, uint8_t* num, uint32_t len, uint32_t v) {
  // While the array has room the count marks the next free slot; once it equals len it stays there
  // and the oldest entry is dropped. Readers must look at the first *num entries, as the rest are
  // not filled yet.
  if (*num < len) {
    h[(*num)++] = v;
  } else {
    hist_push(h, len, v);
  }
}

// Keeps the last three values and the distance of the newest from both others. The shifts must run
// oldest first, or one value would be copied into all slots. With cur 10 and pre 7, pushing 12
// gives pre2 7, pre 10, diff1 2 and diff2 5.
void gen3_push(struct frc_gen3* g, int64_t v) {
  g->pre2 = g->pre;
  g->pre = g->cur;
  g->cur = v;
  g->diff1 = absdiff(g->cur, g->pre);
  g->diff2 = absdiff(g->cur, g->pre2);
}

// Integer IIR filters toward the new value v.
uint32_t iir_16(uint32_t f, uint32_t v) { return static_cast<uint32_t>((static_cast<uint64_t>(v) + 15u * static_cast<uint64_t>(f)) >> 4); }
// The shift truncates, so a rising filter settles up to 7 below a steady input: with f at 93 and v
// at 100 the result is 751 >> 3, again 93. A falling one reaches the input exactly. The same
// happens up to 15 below in iir_16 and up to 3 below in iir_4.
uint32_t iir_8(uint32_t f, uint32_t v) { return static_cast<uint32_t>((static_cast<uint64_t>(v) + 7u * static_cast<uint64_t>(f)) >> 3); }
uint32_t iir_4(uint32_t f, uint32_t v) { return static_cast<uint32_t>((static_cast<uint64_t>(v) + 3u * static_cast<uint64_t>(f)) >> 2); }
// 3/16 of the new value and 13/16 of the old, in 16.16.
int32_t iir_blend(int32_t f, int32_t v) {
  // The weights 0x3000 and 0xD000 add up to 0x10000, so a steady state is not amplified. The shift
  // rounds toward minus infinity: from 0, an input of 100 gives 18 and an input of -100 gives -19.
  return sat_i32((static_cast<int64_t>(0x3000) * v + static_cast<int64_t>(0xD000) * f) >> 16);
}
// Steps 3/16 of the way toward v, rounding up when rising.
int32_t iir_step(int32_t f, int32_t v) {
  const int64_t d = static_cast<int64_t>(v) - f;
  // The added 15 lets a rising value close the last gap: a distance of 1 gives 18 >> 4, which is
  // 1, instead of 3 >> 4, which is 0. Falling needs no help, because -3 >> 4 is already -1. A
  // distance of 0 gives 15 >> 4, so a settled value stays put.
  return sat_i32(f + ((3 * d + (v >= f ? 15 : 0)) >> 4));
}

// Window area from start and end fields; an end before its start is an empty window.
uint32_t span(uint32_t start, uint32_t end) { return end >= start ? end - start + 1u : 0u; }

// Writes the digits from left to right, starting at the power of ten for the first of them.
// Leading zeros are shown, and digits above the field are dropped by the modulo: 1234 in three
// digits appears as 234, and 7 as 007.
void show_digits(uint32_t row, uint32_t first_col, uint32_t ndigits, uint32_t attr, uint32_t value) {
  uint32_t div = 1;
  for (uint32_t i = 1; i < ndigits; ++i) div *= 10u;
  for (uint32_t i = 0; i < ndigits; ++i, div /= 10u) update_seg_7_show(1, row, first_col + i, attr, (value / div) % 10u);
}

// Turns a negative frame counter into 0 before the unsigned subtractions below, which would
// otherwise see it as a huge number.
uint32_t sat_cnt(int32_t v) { return v < 0 ? 0u : static_cast<uint32_t>(v); }

// The ME statistics cluster sizes the hardware assumes for each resolution class.
void write_me_cluster_regs(uint8_t in_resolution) {
  uint32_t a = 0x00C00050;
  uint32_t b = 0x00100010;
  // Classes without a case, 1 and 2 among them, use the two values above. The registers are
  // rewritten on every pass of frc_scene_detect_dae_ro, so a change of resolution is picked up
  // there without separate setup.
  switch (in_resolution) {
    case 4: a = 0x00900047; b = 0x000C000E; break;
    case 5: a = 0x00800035; b = 0x000B000B; break;
    case 6: a = 0x00480024; b = 0x00060007; break;
    default: break;
  }
  KILN_WRITE_FRC_REG(0xA60D, a);
  KILN_WRITE_FRC_REG(0xA60E, b);
}

}  // namespace

extern "C" {

// In the rows for 4, 5, 6 and the default, the last number is four times the ratio of the first
// two, for example 9/4 and 9, or 6/1 and 24, because 3840 x 2160 has four times the pixels of 1920
// x 1080. Keep the two in step when changing a row. An unknown class falls to the default and is
// treated as 1920 x 1080.
struct frc_res_scale frc_scene_res_scale(uint8_t in_resolution) {
  switch (in_resolution) {
    case 1: return {1, 1, 1, 1, 1, 1, 1, 1, 1};
    case 2: return {1, 1, 1, 1, 1, 1, 1, 1, 2};
    case 4: return {3, 2, 4, 3, 9, 8, 5, 4, 6};
    case 5: return {9, 4, 3, 2, 3, 2, 3, 2, 9};
    case 6: return {6, 1, 8, 3, 9, 4, 5, 2, 24};
    default: return {1, 1, 1, 1, 1, 1, 1, 1, 4};
  }
}

// Clears the derived values along with their histories, fill counts and filters. Filters therefore
// climb from zero and the first differences after this call are measured against zero. The
// register copies in the other scene structures, with the latched motion and the activity
// histories, are left as they were.
void frc_scene_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  memset(&ctx->scene_calc, 0, sizeof ctx->scene_calc);
}

void frc_scene_detect_input_cal(void) {}

// ---- input stage ---------------------------------------------------------------------------

void frc_scene_detect_input_ro(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_scene_input_ro* in = &ctx->scene_input_ro;
  in->fwd_fid = static_cast<uint8_t>(field(rd(0x8151), 24, 4));
  in->glb_motion = rd(0x8D1E);
  in->glb_motion_20 = field(rd(0x8D1F), 0, 20);
  in->glb_8a1b = rd(0x8A1B);
  in->glb_8d5f = rd(0x8D5F);
  in->glb_8d21 = rd(0x8D21);
  // The windows are register pairs, so the stride is 2; the sixth pair ends at 0x8D2D, directly
  // before the region block. Input-stage values are stored as read, without resolution scaling.
  for (uint32_t k = 0; k < 6; ++k) {
    in->win_diff[k] = rd(0x8D22 + 2 * k);
    in->win_diff_20[k] = field(rd(0x8D23 + 2 * k), 0, 20);
  }
  // Each region owns four consecutive registers, hence the stride of 4 for all of these reads.
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    in->region_8d2e[k] = rd(0x8D2E + 4 * k);
    in->region_8d2f_20[k] = field(rd(0x8D2F + 4 * k), 0, 20);
    in->region_mot[k] = rd(0x8D30 + 4 * k);
    in->region_8d31_20[k] = field(rd(0x8D31 + 4 * k), 0, 20);
  }
}

// Works on the values that frc_scene_detect_input_ro stored, so that read has to come first. Call
// it once per input interval: each call adds one frame to the total and one entry to both motion
// histories.
void frc_scene_detect_input(struct frc_alg_data* ctx, uint8_t new_frame_flag) {
  if (ctx == nullptr) return;
  struct frc_scene_input_ro* in = &ctx->scene_input_ro;
  struct frc_scene_calc* c = &ctx->scene_calc;
  const struct frc_film_state* film = &ctx->film_state;

  // The latch keeps the motion of the latest new frame while the input repeats. If a new frame
  // reads 900 and its repeat reads 0, glb_arry receives 900, 0 while glb_motion_film receives 900,
  // 900.
  if (new_frame_flag == 1) {
    in->glb_motion_latch = in->glb_motion;
    memcpy(in->region_mot_latch, in->region_mot, sizeof in->region_mot_latch);
  }

  // Counts the change of the quit flag from 0 to 1, not the time it stays set; the film-mode
  // counter below likewise counts the change from a nonzero mode to 0. Both need the previous
  // values, which is why those are updated after the tests.
  if (c->film_quit_flag_pre == 0 && film->film_quit_flag == 1 && c->no_match_cadence_cnt < input_cnt_max)
    c->no_match_cadence_cnt++;
  if (c->film_mode_pre != 0 && film->film_mode == 0 && c->quit_film_cnt < input_cnt_max) c->quit_film_cnt++;
  if (c->total_frame_cnt < input_cnt_max) c->total_frame_cnt++;
  c->film_quit_flag_pre = film->film_quit_flag;
  c->film_mode_pre = film->film_mode;
  // The reset follows the counting, so events of this very call are discarded too. The previous
  // flags are kept, so the reset cannot create a false change on the next call.
  if (ctx->g_stfilm_ctrl_para.reset_drop_cnt == 1) {
    c->no_match_cadence_cnt = 0;
    c->quit_film_cnt = 0;
    c->total_frame_cnt = 0;
  }

  // Both histories share one fill count. The first push advances this copy and the second advances
  // the real field, so both write to the same index. Passing the field twice would advance it by
  // two per call and leave gaps in both arrays.
  uint8_t num = c->glb_hist_num;
  hist_fill(c->glb_arry, &num, FRC_GLB_HIST_LEN, in->glb_motion);
  hist_fill(c->glb_motion_film, &c->glb_hist_num, FRC_GLB_HIST_LEN, in->glb_motion_latch);

  if (FRC_TRACE_ON(600)) {
    const struct frc_stage_frame* s = &film->stage_sync.frm;
    const uint32_t inp = sat_cnt(s->inp_sat_cnt);
    const uint32_t mc = sat_cnt(s->mc_sat_cnt);
    printk(KERN_INFO
           "frc: in_frame_cnt=%7d[vlk:%1d], dae_frame_cnt=%7d, dpe_frame_cnt=%7d, in_mc_diff_cnt = %6d,glb_all=%10d, "
           "glb_all_film=%10d, film_mod=%2d\n",
           s->inp_sat_cnt, new_frame_flag, s->me_sat_cnt, s->mc_sat_cnt, inp > mc ? inp - mc : mc - inp,
           static_cast<int32_t>(in->glb_motion), static_cast<int32_t>(in->glb_motion_latch), film->film_mode);
  }
  FRC_TRACE(623, "frc: total_frame_cnt=%9d, no_match_cadence_cnt=%9d, quit_film_cnt=%9d\n", c->total_frame_cnt,
            c->no_match_cadence_cnt, c->quit_film_cnt);
  FRC_TRACE(679, "frc: glb_all=%10d  glb_motion_film=%10d\n", static_cast<int32_t>(in->glb_motion),
            static_cast<int32_t>(in->glb_motion_latch));

  if (ctx->g_stfrcglb_para.dump_glb_motion_all == 1)
    printk(KERN_INFO "frc: glb_motion_all=%10d\n", static_cast<int32_t>(in->glb_motion));

  if (ctx->g_stfilm_ctrl_para.film_7_flag_en == 1) {
    const struct frc_stage_frame* s = &film->stage_sync.frm;
    const uint32_t inp = sat_cnt(s->inp_sat_cnt);
    const uint32_t mc = sat_cnt(s->mc_sat_cnt);
    show_digits(3, 1, 3, 3, inp);
    show_digits(3, 5, 3, 0, sat_cnt(s->me_sat_cnt));
    show_digits(4, 1, 3, 4, mc);
    show_digits(4, 5, 4, 1, inp > mc ? inp - mc : mc - inp);
  }
}

// ---- ME stage ------------------------------------------------------------------------------

void frc_scene_detect_dae_ro(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const scaler sc = scaler_of(ctx);
  struct frc_scene_dae_ro_1* g = &ctx->scene_dae_ro;
  struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;

  const uint32_t flags = rd(0xAE60);
  // Here entry i takes bit i, lowest bit first. The other flag words in this file are unpacked
  // highest bit first, so the loops are not interchangeable.
  for (uint32_t i = 0; i < 5; ++i) g->me_flags[i] = static_cast<uint8_t>((flags >> i) & 1u);
  const uint32_t a790 = rd(0xA790);
  g->gmv = mv_scaled(sc, a790);
  g->gmv_valid = static_cast<uint8_t>(field(a790, 12, 1));
  g->gmv_2nd = mv_scaled(sc, rd(0xA792));
  const uint32_t a791 = rd(0xA791);
  g->gmv_edge = mv_scaled(sc, a791);
  g->gmv_edge_flag = static_cast<uint8_t>(field(a791, 12, 1));
  g->mv_a782 = mv_scaled(sc, rd(0xA782));
  g->mv_a783 = mv_scaled(sc, rd(0xA783));

  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    // Regions are four registers apart but three vectors are read for each. The calculation step
    // uses vector 0 of this set.
    for (uint32_t v = 0; v < 3; ++v) r->region_mv[v][k] = mv_scaled(sc, rd(0xA800 + 4 * k + v));
    const uint32_t cnt = rd(0xA87D + k);
    // The two counts share one word, 16 bits each, so they are masked here instead of going
    // through ra, which would take 18 bits and mix in part of the upper count.
    r->region_cnt_hi[k] = sc.a(field(cnt, 16, 16));
    r->region_cnt_lo[k] = sc.a(field(cnt, 0, 16));
    // Each region has a block of nine registers; offsets 6 and 7 are not used here. The three
    // 31-bit sums can exceed 32 bits once scaled, for example by 6 for class 6, and are then held
    // at the maximum by the scaler.
    const uint32_t base = 0xA700 + 9 * k;
    r->region_t_consis[k] = sc.rs(base);
    r->region_sum2[k] = sc.rs(base + 1);
    r->region_dtl_sum[k] = sc.a(field(rd(base + 2), 0, 31));
    r->region_a703[k] = sc.ra(base + 3);
    r->region_sad_sum[k] = sc.a(field(rd(base + 4), 0, 31));
    r->region_bad_sad_cnt[k] = sc.ra(base + 5);
    r->region_luma_sum[k] = sc.a(field(rd(base + 8), 0, 31));
  }

  r->cnt_a794 = sc.ra(0xA794);
  r->gmv_dtl_cnt = sc.ra(0xA796);
  r->cnt_a863 = sc.ra(0xA863);
  r->gmv_n_cnt = sc.ra(0xA793);
  r->cnt_a784 = sc.ra(0xA784);
  r->cnt_a864 = sc.ra(0xA864);
  r->zmv_cnt = sc.ra(0xA797);
  r->cnt_a785 = sc.ra(0xA785);
  for (uint32_t i = 0; i < 9; ++i) {
    r->cnt_a787[i] = sc.ra(0xA787 + i);
    r->cnt_a798[i] = sc.ra(0xA798 + i);
  }
  r->cnt_a830 = sc.ra(0xA830);
  r->mv_glb_unstable_cnt = sc.ra(0xA781);
  r->pos_x_cnt = sc.ra(0xA8A1);
  r->neg_x_cnt = sc.ra(0xA8A2);
  r->mv_bigchg_cnt = sc.ra(0xA8A3);
  const uint32_t a836 = rd(0xA836);
  // This word packs two signed 12-bit values back to back, so the upper one starts at bit 12 and
  // not at bit 16 as in the vector words. Both are vertical components and take the y factor.
  r->pos_max_mvy = sc.y(negative_convert(static_cast<int>(field(a836, 12, 12)), 12));
  r->neg_min_mvy = sc.y(negative_convert(static_cast<int>(field(a836, 0, 12)), 12));

  for (uint32_t j = 0; j < 3; ++j) {
    const uint32_t base = 0xA76C + 7 * j;
    struct frc_me_blk_group* b = &r->blk[j];
    b->sum_b = sc.rs(base + 1);
    b->sum_a = sc.rs(base);
    b->cnt_e = sc.a(field(rd(base + 2), 0, 24));
    b->cnt_f = sc.a(rd(base + 3));
    b->sad_sum = sc.a(rd(base + 4));
    b->bad_sad = sc.ra(base + 5);
    b->blk_cnt = sc.ra(base + 6);
  }
  // The picture-wide figures are copies of group 0, so this has to follow the loop that fills the
  // groups.
  r->glb_t_consis = r->blk[0].sum_b;
  r->glb_sad_sum = r->blk[0].sad_sum;
  r->glb_bad_sad_cnt = r->blk[0].bad_sad;

  for (uint32_t i = 0; i < 6; ++i)
    for (uint32_t n = 0; n < 8; ++n) r->cnt_a889[i][n] = sc.a(rd(0xA889 + 6 * i + n));

  r->glb_act_hi_x_cnt = sc.ra(0xA831);
  r->glb_act_hi_y_cnt = sc.ra(0xA833);
  r->glb_act_lo_x_cnt = sc.ra(0xA832);
  r->glb_act_lo_y_cnt = sc.ra(0xA834);
  // The configured length is capped at the array size. The newest entry sits at act_len - 1, not
  // at the end of the array, so readers have to use the same length, and changing it at run time
  // moves the newest slot.
  const uint32_t act_len = min(static_cast<uint32_t>(ctx->g_stscnchgdet_para.glb_act_hi_cnt),
                               static_cast<uint32_t>(FRC_ACT_HIST_MAX));
  hist_push(r->glb_act_hi_x_hist, act_len, r->glb_act_hi_x_cnt);
  hist_push(r->glb_act_hi_y_hist, act_len, r->glb_act_hi_y_cnt);
  hist_push(r->glb_act_lo_x_hist, act_len, r->glb_act_lo_x_cnt);
  hist_push(r->glb_act_lo_y_hist, act_len, r->glb_act_lo_y_cnt);

  for (uint32_t i = 0; i < 22; ++i) {
    // The two sets alternate in the register map: even offsets from 0xA837 go to the first array
    // and odd ones to the second, 22 pairs that end at 0xA862.
    r->cnt_a837[i] = sc.ra(0xA837 + 2 * i);
    r->cnt_a838[i] = sc.ra(0xA838 + 2 * i);
  }

  r->glb_cover_cnt = sc.ra(0xAF5C);
  r->glb_uncov_cnt = sc.ra(0xAF5D);
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    r->region_cover_cnt[k] = sc.ra(0xAF5E + 2 * k);
    r->region_uncov_cnt[k] = sc.ra(0xAF5F + 2 * k);
  }
  r->oct_gmv.x = sc.x(static_cast<int32_t>(rd(0xAF90)));
  r->oct_gmv.y = sc.y(static_cast<int32_t>(rd(0xAF91)));
  r->oct_gmv_diff = sc.a(rd(0xAF92));

  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t v = rd(0x8C0F + i);
    r->me_bb_8c0f[2 * i] = static_cast<uint16_t>(v >> 16);
    r->me_bb_8c0f[2 * i + 1] = static_cast<uint16_t>(v);
  }
  const uint32_t f8c11 = rd(0x8C11);
  // Entry 0 takes bit 11 and entry 11 takes bit 0.
  for (uint32_t i = 0; i < 12; ++i) r->me_bb_flags[i] = static_cast<uint8_t>((f8c11 >> (11 - i)) & 1u);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t v = rd(0x8C12 + i);
    r->me_bb_8c12[2 * i] = static_cast<uint16_t>(field(v, 16, 12));
    r->me_bb_8c12[2 * i + 1] = static_cast<uint16_t>(field(v, 0, 12));
  }
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t v = rd(0x8C14 + i);
    r->me_bb_8c14[2 * i] = static_cast<uint16_t>(v >> 16);
    r->me_bb_8c14[2 * i + 1] = static_cast<uint16_t>(v);
  }
  const uint32_t b8c18 = rd(0x8C18);
  // Entry 0 takes the top byte of the word and entry 3 the lowest, the same high-part-first order
  // as the 16-bit pairs around it.
  for (uint32_t i = 0; i < 4; ++i) r->me_bb_8c18[i] = static_cast<uint8_t>(b8c18 >> (24 - 8 * i));
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t v = rd(0x8C19 + i);
    r->me_bb_8c19[2 * i] = static_cast<uint16_t>(v >> 16);
    r->me_bb_8c19[2 * i + 1] = static_cast<uint16_t>(v);
  }

  uint64_t sum2 = 0;
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    r->iplogo_pxl_rgncnt[k] = sc.a(field(rd(0x8B91 + 2 * k), 0, 20));
    r->iplogo_pxl_rgncnt2[k] = sc.a(field(rd(0x8B92 + 2 * k), 0, 20));
    sum2 += r->iplogo_pxl_rgncnt2[k];
  }
  r->iplogo_pxl_rgncnt2_sum = sat_u32(sum2);
  r->iplogo_pxl_8b90 = sc.a(field(rd(0x8B90), 0, 20));

  write_me_cluster_regs(ctx->glb_state.in_resolution);
}

// Derives ratios, differences and filtered values from what frc_scene_detect_dae_ro has just
// stored, so it must run after that read and once per frame. A second run on the same data would
// push the histories and step the filters again.
void frc_scene_detect_dae_calc(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const scaler sc = scaler_of(ctx);
  const struct frc_scene_dae_ro_1* g = &ctx->scene_dae_ro;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  struct frc_scene_calc* c = &ctx->scene_calc;

  // ME window from its column and row bounds.
  const uint32_t cols = span(field(rd(0xA10C), 0, 10), field(rd(0xA10E), 0, 10));
  const uint32_t rows = span(field(rd(0xA10F), 16, 10), field(rd(0xA110), 0, 10));
  c->me_area = cols * rows;
  // Integer division drops the remainder, so the regions together can cover slightly less than
  // me_area.
  c->me_rgn_area = c->me_area / FRC_RGN_CNT;
  c->me_area_norm = sc.a(c->me_area);
  c->me_rgn_area_norm = sc.a(c->me_rgn_area);

  const uint32_t a189 = rd(0xA189);
  c->img_ratio_pre = c->img_ratio;
  // ME area as a percentage of the product of two 12-bit fields; a zero in either field gives 0
  // instead of a division fault.
  c->img_ratio = ratio(c->me_area, 100, static_cast<uint64_t>(field(a189, 12, 12)) * field(a189, 0, 12));
  // A move of more than 5 points sets the flag: 100 to 94 does, 100 to 95 does not. After
  // frc_scene_param_init the previous ratio is 0, so the first pass normally reports a change.
  c->img_ratio_chg = absdiff(c->img_ratio, c->img_ratio_pre) > 5 ? 1 : 0;

  c->gmv_ratio_pre = c->gmv_ratio;
  c->gmv_ratio = ratio(r->gmv_n_cnt, 100, r->gmv_dtl_cnt);
  c->zmv_ratio = ratio(r->zmv_cnt, 100, r->gmv_dtl_cnt);
  // Computed from the summed counts and not from the two ratios, so the fraction is lost once:
  // counts of 3 and 3 out of 8 give 75, while 37 + 37 would give 74.
  c->total_ratio = ratio(static_cast<uint64_t>(r->gmv_n_cnt) + r->zmv_cnt, 100, r->gmv_dtl_cnt);
  c->gmv_valid_ratio = ratio(r->gmv_n_cnt, 100, r->cnt_a863);

  // The counts below were scaled when they were read, so they must be divided by the scaled area.
  // Using me_area would make the percentages depend on the input size.
  const uint32_t area = c->me_area_norm;
  c->dtl_blk_ratio = ratio(r->gmv_dtl_cnt, 100, area);
  c->hi_act_x_ratio = ratio(r->glb_act_hi_x_cnt, 100, area);
  c->hi_act_y_ratio = ratio(r->glb_act_hi_y_cnt, 100, area);
  c->lo_act_x_ratio = ratio(r->glb_act_lo_x_cnt, 100, area);
  c->lo_act_y_ratio = ratio(r->glb_act_lo_y_cnt, 100, area);
  c->pos_x_ratio = ratio(r->pos_x_cnt, 100, area);
  c->neg_x_ratio = ratio(r->neg_x_cnt, 100, area);

  // Vectors in ME pixels: undo the ME downscale.
  const uint32_t e81b = rd(0xE81B);
  // The two fields are 2 bits wide, so the shifts are 0 to 3. A right shift of a negative
  // component rounds down: -5 >> 1 is -3, while 5 >> 1 is 2.
  const uint32_t sx = field(e81b, 16, 2);
  const uint32_t sy = field(e81b, 12, 2);
  c->gmvx = g->gmv.x >> sx;
  c->gmvy = g->gmv.y >> sy;
  // The larger component stands for the size of the motion: (-12, 5) gives 12. It is not the
  // vector's length.
  c->gmv_max = max(abs32(c->gmvx), abs32(c->gmvy));
  c->gmvx_2nd = g->gmv_2nd.x >> sx;
  c->gmvy_2nd = g->gmv_2nd.y >> sy;

  // Kept before the loop overwrites it; the history further down stores how far this value moved
  // since the last pass.
  const uint8_t q0_pre = c->blk_q[0];
  // Average of cnt_e per block, held at 255 so that it fits its byte in the register written next.
  // A group without blocks gives 0.
  for (uint32_t j = 0; j < 3; ++j) c->blk_q[j] = sat_u8(ratio(r->blk[j].cnt_e, 1, r->blk[j].blk_cnt));
  KILN_WRITE_FRC_REG(0xA56C, (static_cast<uint32_t>(c->blk_q[0]) << 24) | (static_cast<uint32_t>(c->blk_q[1]) << 16) |
                                 (static_cast<uint32_t>(c->blk_q[2]) << 8));
  // Output below 90 frames per second uses a history of 15 entries, faster output the full array.
  // The newest entry is at q_len - 1, so code reading this history must choose its length by the
  // same rule.
  const uint32_t q_len = ctx->g_stfrcglb_para.frc_output_frame_rate < 90 ? 15u : static_cast<uint32_t>(FRC_Q0_HIST_MAX);
  hist_push(c->q0_diff_hist, q_len, absdiff(c->blk_q[0], q0_pre));

  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    const int32_t x = r->region_mv[0][k].x >> sx;
    const int32_t y = r->region_mv[0][k].y >> sy;
    c->region_mvx[k] = x;
    c->region_mvy[k] = y;
    c->region_gmv_max[k] = max(abs32(x), abs32(y));
    // Luma sum and region area carry the same scale factor, so it cancels out and the result is
    // the average level of the region, apart from rounding.
    c->region_me_apl[k] = ratio(r->region_luma_sum[k], 1, c->me_rgn_area_norm);
    c->region_occl_cnt[k] = sat_u32(static_cast<uint64_t>(r->region_cover_cnt[k]) + r->region_uncov_cnt[k]);
    // The generation pushes come after the new values are computed, and the two differences at the
    // end of the loop are taken from diff1 after its push, so they compare this frame with the one
    // before.
    gen3_push(&c->region_gmv_max_gen[k], c->region_gmv_max[k]);
    gen3_push(&c->region_me_apl_gen[k], c->region_me_apl[k]);
    gen3_push(&c->region_dtl_sum_gen[k], r->region_dtl_sum[k]);
    gen3_push(&c->region_occl_gen[k], c->region_occl_cnt[k]);
    gen3_push(&c->region_mvx_gen[k], x);
    gen3_push(&c->region_mvy_gen[k], y);
    c->region_me_apl_diff[k] = c->region_me_apl_gen[k].diff1;
    c->region_dtl_sum_diff[k] = c->region_dtl_sum_gen[k].diff1;
  }
  c->glb_occl_cnt = sat_u32(static_cast<uint64_t>(r->glb_cover_cnt) + r->glb_uncov_cnt);
  gen3_push(&c->glb_occl_gen, c->glb_occl_cnt);

  // The filters differ in speed: 1/16 of the new value for these two ratios, 1/8 for most others
  // and 1/4 for the detail count. They run last because they take in the values computed above.
  c->iir_gmv_ratio = iir_16(c->iir_gmv_ratio, c->gmv_ratio);
  c->iir_zmv_ratio = iir_16(c->iir_zmv_ratio, c->zmv_ratio);
  c->iir_hix_rto = iir_8(c->iir_hix_rto, c->hi_act_x_ratio);
  c->iir_hiy_rto = iir_8(c->iir_hiy_rto, c->hi_act_y_ratio);
  c->iir_lox_rto = iir_8(c->iir_lox_rto, c->lo_act_x_ratio);
  c->iir_loy_rto = iir_8(c->iir_loy_rto, c->lo_act_y_ratio);
  c->iir_tc = iir_8(c->iir_tc, r->glb_t_consis);
  c->iir_glb_sad_sum = iir_8(c->iir_glb_sad_sum, r->glb_sad_sum);
  c->iir_glb_bad_sad = iir_8(c->iir_glb_bad_sad, r->glb_bad_sad_cnt);
  c->iir_glb_occl_cnt = iir_8(c->iir_glb_occl_cnt, c->glb_occl_cnt);
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    // The filter works in 32 bits, and the result is limited to 16 bits before it is stored.
    c->iir_region_gmv_max[k] = sat_u16(iir_8(c->iir_region_gmv_max[k], c->region_gmv_max[k]));
    c->iir_region_occl_cnt[k] = iir_8(c->iir_region_occl_cnt[k], c->region_occl_cnt[k]);
  }
  c->iir_oct_gmv_diff = iir_8(c->iir_oct_gmv_diff, r->oct_gmv_diff);
  c->iir_gmv_dtl_cnt = iir_4(c->iir_gmv_dtl_cnt, r->gmv_dtl_cnt);
  c->iir_gmvx = iir_blend(c->iir_gmvx, c->gmvx);
  c->iir_gmvy = iir_blend(c->iir_gmvy, c->gmvy);
  // Taken from the filtered components, not by filtering gmv_max. A vector that swings between 20
  // and -20 therefore averages out to a small value here, while gmv_max stays at 20.
  c->iir_gmv_max = max(abs32(c->iir_gmvx), abs32(c->iir_gmvy));
  c->iir_pos_max_mvy = iir_step(c->iir_pos_max_mvy, r->pos_max_mvy);
  c->iir_neg_min_mvy = iir_step(c->iir_neg_min_mvy, r->neg_min_mvy);
}

void frc_scene_detect_dae_dump(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_scene_calc* c = &ctx->scene_calc;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  switch (frc_dbg_en) {
    case 601:
      printk(KERN_INFO "frc: gmv=[%d,%d], gmv_max=%d, gmv_ratio=%d, zmv_ratio=%d, total_ratio=%d\n", c->gmvx, c->gmvy,
             c->gmv_max, c->gmv_ratio, c->zmv_ratio, c->total_ratio);
      break;
    case 602:
      printk(KERN_INFO "frc: glb_t_consis=%d, glb_sad_sum=%d, glb_bad_sad_cnt=%d, iir_tc=%d\n", r->glb_t_consis,
             r->glb_sad_sum, r->glb_bad_sad_cnt, c->iir_tc);
      break;
    default: break;
  }
}

// The order matters: read the registers, derive from them, then print. Each step checks ctx
// itself, so a null pointer passes through without effect.
void frc_scene_detect_dae(struct frc_alg_data* ctx) {
  frc_scene_detect_dae_ro(ctx);
  frc_scene_detect_dae_calc(ctx);
  frc_scene_detect_dae_dump(ctx);
}

// ---- MC stage ------------------------------------------------------------------------------

void frc_scene_detect_dpe_ro(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const scaler sc = scaler_of(ctx);
  struct frc_scene_dpe_ro* d = &ctx->scene_dpe_ro;
  for (uint32_t i = 0; i < FRC_LOGO_CNT_NUM; ++i) {
    d->logo_pxl_cnt[i] = rd(0xE638 + i);
    // The raw count is kept beside the scaled one because the ratios in frc_scene_detect_dpe_calc
    // compare it with an unscaled area.
    d->logo_pxl_cnt_4k[i] = sc.k(d->logo_pxl_cnt[i]);
  }
  d->mclogo_pxl_cnt_norm_4k = d->logo_pxl_cnt_4k[FRC_LOGO_MC];
  const uint32_t flags = rd(0xE499);
  for (uint32_t i = 0; i < 8; ++i) d->flags_e499[i] = static_cast<uint8_t>((flags >> (7 - i)) & 1u);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t a = rd(0xE490 + 2 * i);
    const uint32_t b = rd(0xE491 + 2 * i);
    d->logo_box[i][0] = static_cast<uint16_t>(field(a, 16, 9));
    d->logo_box[i][1] = static_cast<uint16_t>(field(a, 0, 9));
    // The third value sits in the top nine bits of the second word, bits 23 to 31; the lower bits
    // of that word are not used here.
    d->logo_box[i][2] = static_cast<uint16_t>(field(b, 23, 9));
  }
}

// Depends on mc_area, which frc_scene_detect_bbd_spatial_calc sets. The ratios use the area from
// its latest run, and they are 0 as long as it has not run since the initialisation.
void frc_scene_detect_dpe_calc(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_scene_dpe_ro* d = &ctx->scene_dpe_ro;
  struct frc_scene_calc* c = &ctx->scene_calc;
  const uint32_t area = c->mc_area;
  // Ratios are in 1/256 of the picture: in a 1920 x 1080 area of 2073600 pixels, 8100 logo pixels
  // give 1. Smaller counts round down to 0.
  c->mclogo_pxl_ratio = ratio(d->logo_pxl_cnt[FRC_LOGO_MC], 256, area);
  c->iplogo_pxl_ratio = ratio(d->logo_pxl_cnt[FRC_LOGO_IP], 256, area);
  c->melogo_pxl_ratio = ratio(d->logo_pxl_cnt[FRC_LOGO_ME], 256, area);
  c->pre_mclogo_pxl_ratio = ratio(d->logo_pxl_cnt[FRC_LOGO_MC_PRE], 256, area);
  c->pre_iplogo_pxl_ratio = ratio(d->logo_pxl_cnt[FRC_LOGO_IP_PRE], 256, area);
  c->pre_melogo_pxl_ratio = ratio(d->logo_pxl_cnt[FRC_LOGO_ME_PRE], 256, area);
}

void frc_scene_detect_dpe(struct frc_alg_data* ctx) {
  // This check is needed although both steps have their own, because the trace below reads through
  // ctx.
  if (ctx == nullptr) return;
  frc_scene_detect_dpe_ro(ctx);
  frc_scene_detect_dpe_calc(ctx);
  if (FRC_TRACE_ON(630)) {
    const struct frc_scene_dpe_ro* d = &ctx->scene_dpe_ro;
    const struct frc_scene_calc* c = &ctx->scene_calc;
    printk(KERN_INFO
           "frc: mclogo_pxl_cnt=%7d,r=%3d,iplogo_pxl_cnt=%7d,r=%3d,melogo_pxl_cnt=%7d,r=%3d,pre_mclogo_r=%3d,"
           "pre_iplogo_r=%3d,pre_melogo_r=%3d\n",
           d->logo_pxl_cnt[FRC_LOGO_MC], c->mclogo_pxl_ratio, d->logo_pxl_cnt[FRC_LOGO_IP], c->iplogo_pxl_ratio,
           d->logo_pxl_cnt[FRC_LOGO_ME], c->melogo_pxl_ratio, c->pre_mclogo_pxl_ratio, c->pre_iplogo_pxl_ratio,
           c->pre_melogo_pxl_ratio);
  }
}

void frc_scene_detect_bbd_spatial_ro(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const scaler sc = scaler_of(ctx);
  struct frc_scene_bbd_spatial_ro* b = &ctx->scene_bbd_spatial_ro;
  const uint32_t f318 = rd(0xE318);
  for (uint32_t i = 0; i < 8; ++i) b->flags_e318[i] = static_cast<uint8_t>((f318 >> (7 - i)) & 1u);
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t v = rd(0xE319 + i);
    b->lines_e319[2 * i] = static_cast<uint16_t>(v >> 16);
    b->lines_e319[2 * i + 1] = static_cast<uint16_t>(v);
  }
  for (uint32_t i = 0; i < 4; ++i) b->words_e321[i] = rd(0xE321 + i);
  b->mc_bb_apl_sum = rd(0xE36A);
  b->mc_bb_apl_sum_norm_4k = sc.k(b->mc_bb_apl_sum);
  for (uint32_t i = 0; i < 19; ++i) b->words_e325[i] = rd(0xE325 + i);
  // The index is written as a register address minus the start of the array, here 16. The 19 words
  // end at 0xE337, so 0xE338 lies just past them and is read separately.
  b->h_detail_glb_val = b->words_e325[0xE335 - 0xE325];
  b->v_detail_glb_val = b->words_e325[0xE336 - 0xE325];
  b->word_e338 = rd(0xE338);
  b->h_detail_glb_val_4k = sc.k(b->h_detail_glb_val);
  b->v_detail_glb_val_4k = sc.k(b->v_detail_glb_val);
  b->h_detail_cnt_4k = sc.k(b->words_e325[0xE337 - 0xE325]);
  b->v_detail_cnt_4k = sc.k(b->word_e338);
  const uint32_t f339 = rd(0xE339);
  for (uint32_t i = 0; i < 12; ++i) b->flags_e339[i] = static_cast<uint8_t>((f339 >> (11 - i)) & 1u);
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t v = rd(0xE33A + i);
    b->lines_e33a[2 * i] = static_cast<uint16_t>(v >> 16);
    b->lines_e33a[2 * i + 1] = static_cast<uint16_t>(v);
  }
  for (uint32_t i = 0; i < 7; ++i) b->words_e346[i] = rd(0xE346 + i);
  for (uint32_t i = 0; i < 25; ++i) b->words_e34d[i] = rd(0xE34D + i);
  const uint32_t e366 = rd(0xE366);
  b->max1_hist_idx = static_cast<uint8_t>(field(e366, 16, 8));
  b->max2_hist_idx = static_cast<uint8_t>(field(e366, 8, 8));
  b->hist_e366_lo = static_cast<uint8_t>(field(e366, 0, 8));
  // The previous counts must be saved before the registers are read again. They stay raw, so
  // compare them with max1_cnt and max2_cnt and not with the scaled versions.
  b->max1_cnt_pre = b->max1_cnt;
  b->max2_cnt_pre = b->max2_cnt;
  b->max1_cnt = rd(0xE367);
  b->max2_cnt = rd(0xE368);
  b->word_e369 = rd(0xE369);
  b->word_e369_norm_4k = sc.k(b->word_e369);
  b->max1_cnt_norm_4k = sc.k(b->max1_cnt);
  b->max2_cnt_norm_4k = sc.k(b->max2_cnt);
}

// Has to follow frc_scene_detect_bbd_spatial_ro, whose counts it uses. The MC area it computes
// also serves the logo ratios of the MC stage.
void frc_scene_detect_bbd_spatial_calc(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_scene_bbd_spatial_ro* b = &ctx->scene_bbd_spatial_ro;
  struct frc_scene_calc* c = &ctx->scene_calc;
  const uint32_t x = rd(0xE819);
  const uint32_t y = rd(0xE81A);
  // The low half of each word is the start and the high half the end, both inclusive: 0x077F0000
  // and 0x04370000 give 1920 x 1080. The product is formed in 64 bits, since each side can reach
  // 65536 and the result would wrap to 0 in 32.
  c->mc_area = sat_u32(static_cast<uint64_t>(span(field(x, 0, 16), field(x, 16, 16))) *
                       span(field(y, 0, 16), field(y, 16, 16)));
  c->mc_rgn_area = c->mc_area / FRC_RGN_CNT;
  // Saved before the ratio is overwritten, so the difference below compares two successive passes
  // in percentage points.
  const uint32_t max1_pre = c->max1_hist_ratio;
  c->max1_hist_ratio = ratio(b->max1_cnt, 100, c->mc_area);
  c->max2_hist_ratio = ratio(b->max2_cnt, 100, c->mc_area);
  c->max1_hist_ratio_diff = absdiff(c->max1_hist_ratio, max1_pre);

  c->mc_bb_apl_pre = c->mc_bb_apl;
  c->mc_bb_apl = b->mc_bb_apl;
  c->mc_bb_apl_diff = absdiff(c->mc_bb_apl, c->mc_bb_apl_pre);

  // A black-bar box that changes size by more than 20/4096 marks active bars.
  if (c->bb_size_pre == 0) {
    // Without an earlier size there is nothing to compare, so the first pass after initialisation
    // reports no change.
    c->bb_size_chg = 0;
  } else {
    c->bb_size_chg = ratio(absdiff(b->bb_size, c->bb_size_pre), 4096, c->bb_size_pre);
  }
  // With a previous size of 1000, a new size of 1005 gives 5 * 4096 / 1000 = 20 and leaves the
  // flag clear; 1006 gives 24 and sets it. Growth and shrinkage count alike. The flag is
  // recomputed on each pass, so it drops as soon as the size holds still.
  c->mc_active_bb_flag = c->bb_size_chg > 20 ? 1 : 0;
  c->bb_size_pre = b->bb_size;
}

void frc_scene_detect_bbd_spatial_dump(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_scene_bbd_spatial_ro* b = &ctx->scene_bbd_spatial_ro;
  const struct frc_scene_calc* c = &ctx->scene_calc;
  FRC_TRACE(631, "frc: mc_area=%d, max1_hist_idx=%d, max1_cnt=%d, max1_hist_ratio=%d, max2_hist_idx=%d, "
                     "max2_cnt=%d, max2_hist_ratio=%d\n",
           c->mc_area, b->max1_hist_idx, b->max1_cnt, c->max1_hist_ratio, b->max2_hist_idx, b->max2_cnt,
           c->max2_hist_ratio);
}

void frc_scene_detect_bbd_spatial(struct frc_alg_data* ctx) {
  frc_scene_detect_bbd_spatial_ro(ctx);
  frc_scene_detect_bbd_spatial_calc(ctx);
  frc_scene_detect_bbd_spatial_dump(ctx);
}

}  // extern "C"
