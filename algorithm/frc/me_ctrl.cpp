// Motion-estimation control: turns each frame's motion statistics into ME settings and
// fallback levels. It owns the ME tunable block, the per-frame ME decision record, the
// ME-stage view of the input stage's motion, and the parameter initialisation of the ME-side
// blocks.
#include "me_ctrl.h"

#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "dbg_field.h"
#include "fallback.h"
#include "frc_trace.h"
#include "me_steps.h"
#include "seven_seg.h"

namespace {

// Each row ties a tunable to the default that me_ctrl_para_default restores through this table, so
// a field without a row gets no default here.
#define ME_FIELD(f, d) FRC_DBG_FIELD_D(g_stMeCtrl_Para, f, d)
// The overrides that me_debug_ctrl tests with forced() default to 0. Bit 7 is then clear and the
// calculated decision stands. For an on/off override, 0x80 forces 0 and 0x81 forces 1, so being
// forced off differs from not being forced.
const struct frc_dbg_field me_ctrl_fields[] = {
    ME_FIELD(fw_me_en, 1),
    ME_FIELD(me_w_regs_en, 1),
    ME_FIELD(me_w_regs_bits_ctrl1, 0x7fffffffu),
    ME_FIELD(me_w_regs_bits_ctrl2, 0x7fffffffu),
    ME_FIELD(me_rule_ctrl_en, 1),
    ME_FIELD(me_patch_ctrl_en, 1),
    ME_FIELD(me_patches_bits_en, 0xE7F012u),
    ME_FIELD(me_patches_bits_en_1, 0),
    ME_FIELD(force_me_patches_bits_en, 0),
    ME_FIELD(force_me_patches_bits_en_1, 0),
    ME_FIELD(dm_ctrl_en, 1),
    ME_FIELD(dm_patches_bits_en, 0xFFDFu),
    ME_FIELD(force_dm_patches_mode, 999),
    ME_FIELD(dm_7_flag_mode, 999),
    ME_FIELD(dm_patches_prt_mode, 999),
    ME_FIELD(dct_ctrl_en, 1),
    ME_FIELD(dct_patches_bits_en, 0xFFFu),
    ME_FIELD(force_dct_patches_mode, 999),
    ME_FIELD(dct_7_flag_mode, 999),
    ME_FIELD(dct_patches_prt_mode, 999),
    ME_FIELD(dct_patch0_dct_en, 1),
    ME_FIELD(dct_patch0_nr_en, 1),
    ME_FIELD(dct_patch6_dct_en, 1),
    ME_FIELD(dct_patch6_nr_en, 1),
    ME_FIELD(dct_patch7_dct_en, 1),
    ME_FIELD(dct_patch7_nr_en, 1),
    ME_FIELD(dct_patch8_dct_en, 1),
    ME_FIELD(dct_patch8_nr_en, 1),
    ME_FIELD(force_fb_level, 0),
    ME_FIELD(force_all_rgn_fb_level, 0),
    ME_FIELD(force_fb_delay_num, 1),
    ME_FIELD(force_clvbuf_en, 0),
    ME_FIELD(force_clvbuf2_en, 0),
    ME_FIELD(dis_judder_en, 0),
    ME_FIELD(force_obmesize_mode, 0),
    ME_FIELD(force_random_level, 0),
    ME_FIELD(force_random_max_clip, 0),
    ME_FIELD(force_penalty_zmv, 0),
    ME_FIELD(force_add_prj_en, 0),
    ME_FIELD(force_add_fs_en, 0),
    ME_FIELD(force_ac1_dc0_en, 0),
    ME_FIELD(force_periodic_en, 0),
    ME_FIELD(force_periodic_use_small_en, 0),
    ME_FIELD(force_smob_en, 0),
    ME_FIELD(force_me_lpf_en, 0),
    ME_FIELD(force_zmv_patch_en, 0),
    ME_FIELD(force_acdc_puresad_en, 0),
    ME_FIELD(me_add_7_flag_mode, 0),
};
#undef ME_FIELD

// p must be the g_stMeCtrl_Para block inside a frc_alg_data, because the enclosing context is
// worked out from p. A standalone copy of the block would give a wrong context.
void me_ctrl_para_default(struct frc_me_ctrl_para* p) {
  if (p == nullptr) return;
  frc_dbg_table_defaults(&frc_dbg_table_me_ctrl, FRC_DBG_CTX_OF(p, g_stMeCtrl_Para));
}

// Per-frame defaults of the ME decision.
constexpr struct frc_me_output me_output_default = {
    .random_level = 0,
    .random_max_clip = 15,
    .penalty_zmv = 18,
    .periodic_en = 1,
    .periodic_use_small_en = 0,
    .me_out_a53e_22 = 1,
    .me_out_a53e_21 = 0,
    .smob_en = 1,
    .add_prj_en = 1,
    .obmesize_mode = {1, 1},
    .me_out_a500_0 = 1,
    .clvbuf_en = 1,
    .me_out_a11a_30 = 0,
    .me_out_a52c_31 = 0,
    .me_out_a11a_0 = 0,
    .me_out_a121_24 = 0,
    .me_out_a121_18 = 0,
    .me_out_a11a_18 = 0,
    .me_out_a507_20 = 0,
    .me_out_a506_16 = -5,
    .me_out_a505_0 = 0,
    .me_out_a507_10 = 384,
    .add_fs_en = 1,
    .ac1_dc0_en = {0, 1},
    .clvbuf2_en = 1,
    .me_out_a13c_14 = 0,
    .me_out_a13c_13 = 0,
    .me_out_a13c_0 = 5,
    .me_out_a13c_6 = 4,
    .me_out_a13c_12 = 0,
    .me_out_a51c_4 = 4,
    .me_out_a51c_0 = 12,
    .me_out_a51d_28 = 2,
    .me_out_a51d_0 = 0,
    .me_out_a51d_16 = 512,
    .me_out_a51d_4 = 0,
    .me_out_a184_17 = 0,
    .me_lpf_en = 1,
    .me_lpf_coef = {16, 32, 16, 0, 0, 16, 32, 16},
    .me_out_a117_0 = 1,
    .me_out_a301_16 = 1,
    .zmv_patch_en = 1,
    .acdc_puresad_en = 0,
    .me_out_a51f_16 = 4224,
    .me_out_a51f_8 = 6,
    .me_out_a51f_4 = 4,
    .me_out_a51f_0 = 9,
    .me_out_a51e_4 = 15,
    .me_out_a51e_0 = 4,
};

// A debug override byte acts while its bit 7 is set.
bool forced(uint8_t v) { return (v & 0x80u) != 0; }

// The subtraction is done in 64 bits because two int32_t values can lie up to 2^32 - 1 apart. That
// overflows int32_t but still fits the unsigned result.
uint32_t abs_diff(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - b;
  return static_cast<uint32_t>(d < 0 ? -d : d);
}

// Hold counters: count up to a maximum, or down to 0.
int32_t count_up(int32_t v, int32_t hi) { return v < hi ? v + 1 : hi; }
// Testing v < 1 rather than v == 0 also brings a negative count back to 0. In the same way,
// count_up pulls a count above a lowered maximum straight down to it.
int32_t count_down(int32_t v) { return v < 1 ? 0 : v - 1; }

// Keeps 7/8 of the old value and adds 1/8 of the new one: 800 followed by 1600 gives (5600 + 1600)
// / 8 = 900. The 64-bit product cannot overflow. The shift truncates, so with a steady input a
// rising average stops up to 7 short of it, while a falling one reaches it.
uint32_t iir_8(uint32_t iir, uint32_t v) {
  return static_cast<uint32_t>((7ull * iir + v) >> 3);
}

// Fallback grid cells in use, bounded by the grid.
uint32_t grid_rows(const struct frc_region_fb_state* r) {
  // Each statistics region covers two fallback rows and two columns, so 4 regions down give 8
  // rows. The bound keeps loops inside region_fb_level even if region_rows is set too large.
  return min(2u * r->region_rows, static_cast<uint32_t>(FRC_FB_GRID_ROWS));
}
uint32_t grid_cols(const struct frc_region_fb_state* r) {
  return min(2u * r->region_cols, static_cast<uint32_t>(FRC_FB_GRID_COLS));
}
// Bounds the loops over the per-region arrays, whose dimensions are fixed at FRC_ME_RGN_ROWS by
// FRC_ME_RGN_COLS whatever the state holds.
uint32_t me_rows(const struct frc_region_fb_state* r) {
  return min(static_cast<uint32_t>(r->region_rows), static_cast<uint32_t>(FRC_ME_RGN_ROWS));
}
uint32_t me_cols(const struct frc_region_fb_state* r) {
  return min(static_cast<uint32_t>(r->region_cols), static_cast<uint32_t>(FRC_ME_RGN_COLS));
}

void seg(uint32_t show, uint32_t row, uint32_t col, uint32_t attr, uint32_t digit) {
  update_seg_7_show(show, row, col, attr, digit);
}

// Five decimal digits of v, ten-thousands first, in row r columns 1 to 5.
void seg_decimal5(uint32_t row, uint32_t v) {
  // Only the last five digits fit: 123456 shows as 23456, because the leading 12 is reduced modulo
  // 10.
  uint32_t div = 10000;
  for (uint32_t col = 1; col <= 5; ++col, div /= 10) seg(1, row, col, 0, (v / div) % 10);
}

// Sign, then hundreds, tens and units of the magnitude.
void seg_signed3(uint32_t row, int32_t v) {
  // Negating in 64 bits keeps the most negative int32_t valid. For example, -37 gives the digits
  // 1, 0, 3, 7, where the first 1 marks the minus sign. Thousands are dropped.
  const uint32_t mag = v < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(v)) : static_cast<uint32_t>(v);
  seg(1, row, 1, 0, v < 0 ? 1 : 0);
  seg(1, row, 2, 0, (mag / 100) % 10);
  seg(1, row, 3, 0, (mag / 10) % 10);
  seg(1, row, 4, 0, mag % 10);
}

void seg_status_page(const struct frc_alg_data* ctx) {
  const struct frc_me_scene_change_state* sc = &ctx->me_scene_change_state;
  const uint8_t* f = ctx->scene_dae_ro.me_flags;
  const struct frc_fb_state* fb = &ctx->fb_state;
  const uint32_t lvl_max = ctx->g_stFbCtrl_Para.fallback_level_max;
  // fb_level_iir carries 12 fractional bits, and adding 0x800 rounds to the nearest level: 0x2800
  // becomes 3 and 0x27FF becomes 2. The 64-bit sum keeps a large value from wrapping to a small
  // level.
  const uint32_t iir_lvl = static_cast<uint32_t>((static_cast<uint64_t>(fb->fb_level_iir) + 0x800u) >> 12);
  seg(1, 1, 1, 5, sc->clvbuf_flag);
  seg(1, 1, 2, 5, sc->gbm_flag);
  seg(1, 1, 3, 5, sc->fwdet_flag);
  // The low bit of the flag is also the show argument, so a clear flag is passed with show 0. The
  // cells above are passed with show 1 whatever their value.
  seg(sc->schg_out_flag & 1u, 1, 4, 1, sc->schg_out_flag);
  seg(1, 1, 6, 1, 12);
  seg(1, 1, 7, 4, f[4]);
  seg(f[4] & 1u, 1, 8, 1, f[4]);
  seg(1, 2, 2, 2, f[2]);
  seg(1, 2, 3, 2, f[1]);
  seg(1, 2, 5, 1, 12);
  seg(1, 2, 6, 1, 2);
  seg(1, 2, 7, 4, f[0]);
  seg(f[0] & 1u, 2, 8, 1, f[0]);
  seg(1, 3, 1, 3, 11);
  seg(1, 3, 3, 1, 10);
  seg(1, 3, 4, 2, min(lvl_max, iir_lvl) & 0xFFu);
  seg(1, 3, 6, 1, 15);
  seg(1, 3, 7, 2, fb->glb_fb_level);
  seg(1, 4, 1, 5, sc->fast_flag);
}

void seg_number_page(const struct frc_alg_data* ctx) {
  const struct frc_inp2dae_info* in = &ctx->inp2dae_info;
  seg_decimal5(1, ctx->scene_dae_ro_2.cnt_a863);
  seg_decimal5(2, ctx->scene_dae_ro_2.gmv_n_cnt);
  // Vectors in ME units: the shift codes are 2 bits, so the shift stays below 6.
  seg_signed3(3, ctx->scene_dae_ro.gmv.x >> ((in->me_scale_x & 3u) + 2));
  seg_signed3(4, ctx->scene_dae_ro.gmv.y >> ((in->me_scale_y & 3u) + 2));
}

// Modes 3, 4 and 5 show the region levels held in three separate arrays. The remaining mode, 6,
// shows the levels in the fallback grid, or the global level in each cell when region fallback is
// off.
void seg_region_page(const struct frc_alg_data* ctx, uint32_t mode) {
  const struct frc_region_fb_state* r = &ctx->region_fb_state;
  const uint32_t lvl_max = ctx->g_stFbCtrl_Para.fallback_level_max;
  const uint32_t s = r->rgn_7_seg_sel;
  // Each branch also passes show 0 for cells the other branch turns on, so a change of selector
  // does not leave both sets of marks requested.
  if (s == 0) {
    seg(1, 1, 8, 1, 1);
    seg(1, 2, 7, 1, 15);
    seg(1, 2, 8, 1, 11);
    seg(0, 3, 7, 1, 0);
    seg(0, 3, 8, 1, 0);
    seg(0, 4, 7, 1, 0);
    seg(0, 4, 8, 1, 0);
  } else {
    seg(1, 3, 7, 1, 15);
    seg(1, 3, 8, 1, 15);
    seg(1, 4, 7, 1, 15);
    seg(1, 4, 8, 1, 11);
    seg(0, 1, 8, 1, 0);
    seg(0, 2, 7, 1, 0);
    seg(0, 2, 8, 1, 0);
  }
  const uint32_t rows = me_rows(r);
  const uint32_t cols = me_cols(r);
  for (uint32_t i = 0; i < rows; ++i) {
    for (uint32_t j = 0; j < cols; ++j) {
      uint32_t v = 0;
      if (mode == 3) {
        v = r->rgn_fb_level_pp[i][j];
      } else if (mode == 4) {
        v = r->rgn_fb_level_flt[i][j];
      } else if (mode == 5) {
        v = r->rgn_fb_level_fin[i][j];
      } else if (ctx->st_me_rule_para.region_fb_en == 1) {
        const uint8_t* g = r->region_fb_level;
        // a is the top-left cell of the 2x2 fallback block under region (i, j), in a flat array
        // with FRC_FB_GRID_COLS cells per row. The four levels are averaged and truncated: 3, 3,
        // 4, 4 sum to 14 and show as 3.
        const uint32_t a = FRC_FB_GRID_COLS * (2 * i) + 2 * j;
        v = (static_cast<uint32_t>(g[a]) + g[a + 1] + g[a + FRC_FB_GRID_COLS] + g[a + FRC_FB_GRID_COLS + 1]) >> 2;
      } else {
        v = ctx->fb_state.glb_fb_level;
      }
      // Clamping affects only the displayed digit; the stored level is unchanged. Overlay rows and
      // columns count from 1.
      seg(1, i + 1, j + 1, s + 2, min(v, lvl_max));
    }
  }
}

}  // namespace

// The row count is taken from the array, so adding a field needs only a new ME_FIELD row.
const struct frc_dbg_table frc_dbg_table_me_ctrl = {"g_stMeCtrl_Para", me_ctrl_fields, FRC_DBG_COUNT(me_ctrl_fields)};

extern "C" {

// Restores defaults for the ME-side blocks, then clears their running state. Calling it again
// discards tunables changed at run time. The per-frame decision record is not filled here;
// me_param_refresh does that at the start of each frame.
void frc_me_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  me_ctrl_para_default(&ctx->g_stMeCtrl_Para);
  // The ME statistics grid is 4 rows by 6 columns; the fallback grid doubles both.
  ctx->region_fb_state.region_cols = 6;
  ctx->region_fb_state.region_rows = 4;

  me_capture_regs(ctx);

  scene_change_param_init(ctx);
  fb_para_default(&ctx->g_stFbCtrl_Para);
  region_fb_para_default(ctx);
  me_rule_para_default(&ctx->st_me_rule_para);

  fb_state_reset(ctx);
  region_fb_state_reset(ctx);
  memset(&ctx->me_readback_hist, 0, sizeof ctx->me_readback_hist);
  // Clearing this record restarts the hold counters and running averages from 0. It also makes the
  // remembered picture id 0, so inp2dae_info_calc does not count a first picture with id 0 as new.
  memset(&ctx->inp2dae_info, 0, sizeof ctx->inp2dae_info);
  ctx->me_state.vp_off_req = 0;
  ctx->me_state.me_patch1_flag = 0;
}

// Must run before the frame's decision steps, because a step that is switched off leaves these
// values in force. State that spans frames, such as fb_level_iir and the hold counters, is
// deliberately left alone.
void me_param_refresh(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_inp2dae_info* in = &ctx->inp2dae_info;
  in->me_scale_x = static_cast<uint8_t>((KILN_READ_FRC_REG(0xA100) >> 4) & 3u);
  in->me_scale_y = static_cast<uint8_t>(KILN_READ_FRC_REG(0xA100) & 3u);

  // Copying the whole record drops whatever rules, patches or overrides wrote last frame, so each
  // must be applied again to stay in effect.
  ctx->me_state.me_output = me_output_default;

  struct frc_me_scene_change_state* sc = &ctx->me_scene_change_state;
  sc->clvbuf_flag = 0;
  sc->gbm_flag = 0;
  sc->fwdet_flag = 0;
  sc->schg_out_flag = 0;
  sc->fast_flag = 0;
  sc->vp_off_fwdet_flag = 0;

  struct frc_fb_state* fb = &ctx->fb_state;
  // Clearing the force flag each frame means a level forced by me_debug_ctrl ends on the next
  // frame once its override is withdrawn.
  fb->force_fb_flag = 0;
  fb->force_fb_level = 0;
  fb->glb_fb_level = 0;
  fb->fb_ai = 0;
  fb->fb_conv = 0;
  fb->fb_level_raw = 0;
  fb->mc_fb_mode_e60e = 1;
  fb->mc_fb_mode_e60a = 0;
  struct frc_region_fb_state* r = &ctx->region_fb_state;
  r->region_fb_hw_en = 0;
  const uint32_t rows = grid_rows(r);
  const uint32_t cols = grid_cols(r);
  // Cleared row by row because the used width can be smaller than the row stride. Cells outside
  // the used area are not touched.
  for (uint32_t i = 0; i < rows; ++i) memset(&r->region_fb_level[FRC_FB_GRID_COLS * i], 0, cols);

  r->rgn_7_seg_sel = 0;
  ctx->me_state.vp_off_req = 0;
  ctx->me_state.me_patch1_flag = 0;
}

// Records the input stage's motion for the ME stage and updates the static-scene counters.
// Previous values are whatever the last call stored, so calls must follow input order. The result
// packs the smoothed global motion in the upper 32 bits and the latched value in the lower 32.
// With a null pointer nothing is recorded and the upper half is 0.
uint64_t inp2dae_info_calc(struct frc_alg_data* ctx, int32_t inp_id, int32_t new_frame_flag, int32_t glb_mot,
                           int32_t glb_mot_latch, const int32_t* region_mot, const int32_t* region_mot_latch) {
  if (ctx == nullptr || region_mot == nullptr || region_mot_latch == nullptr)
    return static_cast<uint32_t>(glb_mot_latch);
  struct frc_inp2dae_info* in = &ctx->inp2dae_info;
  const struct frc_me_rule_para* p = &ctx->st_me_rule_para;

  const uint32_t a = (KILN_READ_FRC_REG(0x8A66) >> 16) & 0x1FFFu;
  const uint32_t b = KILN_READ_FRC_REG(0x8A66) & 0x1FFFu;

  const uint8_t id = static_cast<uint8_t>(inp_id);
  // Must be evaluated before inp_id is overwritten below. A flagged frame whose id repeats is not
  // new, and only the low 8 bits of the id are compared.
  in->new_frame = (new_frame_flag == 1 && id != in->inp_id) ? 1 : 0;
  in->inp_id_pre = in->inp_id;
  in->inp_id = id;
  in->film_flag_pre = in->film_flag;
  in->film_flag = static_cast<uint8_t>(new_frame_flag);

  // Motion sums grow with the picture: scale them to the 2160-line reference.
  int32_t l = 1, m = 1;
  // norm scales the global sum, while l / m holds the same ratio for the regions, so both must
  // change together. In case 5 a sum of 1000 becomes 9000 / 4 = 2250 on either path. Resolutions
  // not listed stay unscaled.
  const uint32_t x = static_cast<uint32_t>(glb_mot_latch);
  uint32_t norm = x;
  switch (ctx->glb_state.in_resolution) {
    case 4:
      l = 3, m = 2;
      norm = (3u * x) >> 1;
      break;
    case 5:
      l = 9, m = 4;
      norm = (9u * x) >> 2;
      break;
    case 6:
      // Both fields must exceed their limits to get the 3/2 ratio. With a = 366 and b = 246 a sum
      // of 1000 becomes 1500; with a = 365 it becomes 6000.
      if (a > 365 && b > 245) {
        l = 3, m = 2;
        norm = (3u * x) >> 1;
      } else {
        l = 6, m = 1;
        norm = 6u * x;
      }
      break;
    default:
      break;
  }

  // The history shifts oldest first. In the reverse order, the newer value would overwrite the
  // older one before it was saved.
  in->glb_mot_all_film_pre2 = in->glb_mot_all_film_pre;
  in->glb_mot_all_film_pre = in->glb_mot_all_film;
  in->all_film_norm_4k_pre2 = in->all_film_norm_4k_pre;
  in->all_film_norm_4k_pre = in->all_film_norm_4k;
  in->glb_mot_all_film = glb_mot_latch;
  in->glb_mot = glb_mot;
  in->all_film_norm_4k = norm;

  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    in->inp2dae_rgn_mot_film_pre[k] = in->inp2dae_rgn_mot_film[k];
    in->inp2dae_rgn_mot_film[k] = region_mot_latch[k];
    in->inp2dae_rgn_mot_film_4k_pre[k] = in->inp2dae_rgn_mot_film_4k[k];
    // Multiplying before dividing keeps the fraction of the ratio, since 9 / 4 alone would
    // truncate to 2. The 64-bit product cannot overflow.
    in->inp2dae_rgn_mot_film_4k[k] = static_cast<int32_t>(static_cast<int64_t>(region_mot_latch[k]) * l / m);
    in->inp2dae_rgn_mot_diff[k] = abs_diff(in->inp2dae_rgn_mot_film[k], in->inp2dae_rgn_mot_film_pre[k]);
    // The previous value keeps the scale of its own call, so a resolution change can show up here
    // as a difference even when the raw motion is the same.
    in->inp2dae_rgn_mot_4k_diff[k] = abs_diff(in->inp2dae_rgn_mot_film_4k[k], in->inp2dae_rgn_mot_film_4k_pre[k]);
  }

  // Cumulative classes: a value counts in its own class and every larger one.
  static constexpr uint32_t class_top[6] = {16, 512, 4096, 8192, 12288, 131072};
  uint8_t* cls = ctx->scene_calc.inp_rgn_mot_class_cnt;
  // The size is taken from the array itself, because sizeof cls would give only the size of a
  // pointer.
  memset(cls, 0, sizeof ctx->scene_calc.inp_rgn_mot_class_cnt);
  for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
    const uint32_t v = static_cast<uint32_t>(in->inp2dae_rgn_mot_film_4k[k]);
    uint32_t first = 0;
    while (first < 6 && v > class_top[first]) ++first;
    // A value of 600 exceeds 16 and 512 but not 4096, so it counts in classes 2 to 5. The limits
    // are inclusive, and a value above 131072 counts in no class.
    for (uint32_t c = first; c < 6; ++c) ++cls[c];
  }

  FRC_TRACE(638, "frc: film_flag=%d, new_frame=%d, inp_id=%d, glb_mot=%8d,glb_mot_all_film=%8d, all_film_norm_4k=%8d\n",
            new_frame_flag, in->new_frame, inp_id, glb_mot, glb_mot_latch, static_cast<int32_t>(in->all_film_norm_4k));
  FRC_TRACE(639, "frc: w1=%8d,wind1=%8d,wind1_4k=%8d\n", region_mot[1], in->inp2dae_rgn_mot_film[1],
            in->inp2dae_rgn_mot_film_4k[1]);

  // Static-scene evidence moves only on new pictures, so repeated frames do not count twice.
  if (in->new_frame == 1) {
    const uint32_t n4k = in->all_film_norm_4k;
    // One busy picture lowers the count by one instead of clearing it, so brief motion does not
    // erase a long static period. The counters below work the same way.
    in->static_hold_cnt = n4k < p->mer2_glb_motion_small_th
                              ? count_up(in->static_hold_cnt, p->mer2_static_scene_count_max1)
                              : count_down(in->static_hold_cnt);
    uint32_t small = 0, still = 0;
    for (uint32_t k = 0; k < FRC_RGN_CNT; ++k) {
      const int64_t v = in->inp2dae_rgn_mot_film_4k[k];
      small += v < static_cast<int64_t>(p->mer2_glb_motion_rgn_small_th) ? 1u : 0u;
      still += v < 500 ? 1u : 0u;
    }
    in->small_rgn_cnt = static_cast<uint8_t>(small);
    // Enough quiet regions alone do not raise this count: the global sum must also stay below
    // 200000, so strong motion confined to a few regions lowers it.
    in->static_rgn_hold_cnt = (small >= p->mer2_small_rgn_cnt_th && n4k < 200000)
                                  ? count_up(in->static_rgn_hold_cnt, p->mer2_static_scene_count_max2)
                                  : count_down(in->static_rgn_hold_cnt);
    in->rgn_update_hold_cnt = small >= p->mer2_small_rgn_cnt_update_th
                                  ? count_up(in->rgn_update_hold_cnt, p->mer2_static_scene_count_max2)
                                  : count_down(in->rgn_update_hold_cnt);
    in->pure_static_hold_cnt = n4k < p->mer4_glb_motion_eq0_th
                                   ? count_up(in->pure_static_hold_cnt, p->mer4_gmv_eq0_hold_cnt_max)
                                   : count_down(in->pure_static_hold_cnt);
    // At least 6 still regions are needed to count up, and the count saturates at 3.
    if (still <= 5)
      in->still_rgn_hold_cnt = count_down(in->still_rgn_hold_cnt);
    else
      in->still_rgn_hold_cnt = in->still_rgn_hold_cnt >= 2 ? 3 : in->still_rgn_hold_cnt + 1;
  }

  FRC_TRACE(635,
            "frc: glb_all_film=%11d, glb_all_film_4k=%11d,static_hold_cnt=%2d, small_rgn_cnt=%2d, "
            "static_rgn_hold_cnt=%2d,pure_static_hold_cnt=%d\n",
            in->glb_mot_all_film, static_cast<int32_t>(in->all_film_norm_4k), in->static_hold_cnt, in->small_rgn_cnt,
            in->static_rgn_hold_cnt, in->pure_static_hold_cnt);

  // The averages advance on each call, repeated frames included, unlike the hold counters above.
  in->glb_mot_all_film_iir = iir_8(in->glb_mot_all_film_iir, static_cast<uint32_t>(in->glb_mot_all_film));
  in->all_film_norm_4k_iir = iir_8(in->all_film_norm_4k_iir, in->all_film_norm_4k);
  return (static_cast<uint64_t>(in->glb_mot_all_film_iir) << 32) | static_cast<uint32_t>(glb_mot_latch);
}

void region_readback_control(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_me_readback_hist* h = &ctx->me_readback_hist;
  const struct frc_region_fb_state* r = &ctx->region_fb_state;
  const uint32_t rows = me_rows(r);
  const uint32_t cols = me_cols(r);
  for (uint32_t i = 0; i < rows; ++i) {
    for (uint32_t j = 0; j < cols; ++j) {
      // Histories are packed by the number of columns in use, not by FRC_ME_RGN_COLS. Readers must
      // index with the same cols, and a change of region_cols reassigns the stored histories to
      // other regions.
      uint32_t* hist = h->rgn_readback_hist[i * cols + j];
      // Index 0 holds the oldest sample and the last index the newest. The ranges overlap, which
      // memmove allows and memcpy does not.
      memmove(hist, hist + 1, (FRC_RDBK_HIST_LEN - 1) * sizeof hist[0]);
      hist[FRC_RDBK_HIST_LEN - 1] = ctx->scene_dae_ro_2.region_fb_t_consis[i][j];
    }
  }

  // An empty history (median count 0) keeps what it holds.
  const uint32_t n = min(static_cast<uint32_t>(ctx->g_stFbCtrl_Para.gmv_ratio_median_num),
                         static_cast<uint32_t>(FRC_GMV_RATIO_HIST_MAX));
  if (n >= 1) {
    // With n = 5, entries 1 to 4 move to 0 to 3 and the new ratio goes into entry 4. With n = 1
    // there is nothing to move.
    if (n > 1) memmove(h->gmv_ratio_hist, h->gmv_ratio_hist + 1, (n - 1) * sizeof h->gmv_ratio_hist[0]);
    h->gmv_ratio_hist[n - 1] = ctx->scene_calc.gmv_valid_ratio;
  }

  me_region_bits_update(ctx);
}

// Applies the debug overrides on top of the calculated decision. It has to run after the rules and
// patches, which could otherwise undo an override, and before me_write_regs.
void me_debug_ctrl(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_me_ctrl_para* p = &ctx->g_stMeCtrl_Para;
  struct frc_me_output* o = &ctx->me_state.me_output;
  struct frc_fb_state* fb = &ctx->fb_state;

  if (FRC_TRACE_ON(626))
    for (uint32_t i = 0; i < FRC_ME_RGN_ROWS; ++i)
      for (uint32_t j = 0; j < FRC_ME_RGN_COLS; ++j)
        printk(KERN_INFO "frc: region_fb_t_consis[%d][%d]=%10d\n", static_cast<int>(i), static_cast<int>(j),
               static_cast<int>(ctx->scene_dae_ro_2.region_fb_t_consis[i][j]));

  // Forced levels stay within the level table and the configured maximum.
  const uint8_t lvl_max = ctx->g_stFbCtrl_Para.fallback_level_max;
  // 0x83 forces level 3, or the configured maximum if that is lower. Both the global level and the
  // forced level take the value.
  if (forced(p->force_fb_level)) {
    const uint8_t v = min(static_cast<uint8_t>(p->force_fb_level & 0xFu), lvl_max);
    fb->glb_fb_level = v;
    fb->force_fb_level = v;
    fb->force_fb_flag = 1;
  }
  if (forced(p->force_all_rgn_fb_level)) {
    struct frc_region_fb_state* r = &ctx->region_fb_state;
    const uint8_t v = min(static_cast<uint8_t>(p->force_all_rgn_fb_level & 0xFu), lvl_max);
    const uint32_t rows = grid_rows(r);
    const uint32_t cols = grid_cols(r);
    for (uint32_t i = 0; i < rows; ++i) memset(&r->region_fb_level[FRC_FB_GRID_COLS * i], v, cols);
  }
  if (forced(p->force_clvbuf_en)) {
    const uint8_t v = p->force_clvbuf_en & 1u;
    o->clvbuf_en = v;
    o->me_out_a11a_0 = v;
    o->me_out_a121_18 = v;
    o->me_out_a121_24 = 0;
  }
  if (forced(p->force_clvbuf2_en)) {
    o->clvbuf2_en = p->force_clvbuf2_en & 1u;
    o->me_out_a13c_12 = p->force_clvbuf2_en & 1u;
  }
  // Dejudder off: no clear buffers and a forced full-MC level, the global level kept.
  if (p->dis_judder_en == 1) {
    // Coming after the overrides above, this wins over force_clvbuf_en, force_clvbuf2_en and the
    // level forced by force_fb_level.
    o->clvbuf_en = 0;
    o->clvbuf2_en = 0;
    fb->force_fb_flag = 1;
    fb->force_fb_level = 0;
  }
  if (forced(p->force_obmesize_mode)) {
    o->obmesize_mode[0] = p->force_obmesize_mode & 3u;
    o->obmesize_mode[1] = p->force_obmesize_mode & 3u;
  }
  const int32_t rl = p->force_random_level;
  const uint32_t rl_mag = static_cast<uint32_t>(rl < 0 ? -rl : rl);
  // This override is signed, so its enable bit is tested on the magnitude: 133 (0x85) gives level
  // 5 and -133 gives -5.
  if (rl_mag & 0x80u) o->random_level = rl < 0 ? -static_cast<int32_t>(rl_mag & 0xFu) : static_cast<int32_t>(rl & 0xF);
  if (forced(p->force_random_max_clip)) o->random_max_clip = p->force_random_max_clip & 0xFu;
  // The penalty uses all 8 low bits, so the enable is bit 11 instead of bit 7: 0x812 forces 18.
  if (p->force_penalty_zmv & 0x800u) o->penalty_zmv = static_cast<uint8_t>(p->force_penalty_zmv & 0xFFu);

  // Pairs an override byte with the decision field it drives. One byte may appear in several rows,
  // as force_ac1_dc0_en does to set both entries of ac1_dc0_en.
  struct bit_override {
    uint8_t force;
    uint8_t* field;
  };
  const bit_override bits[] = {
      {p->force_add_prj_en, &o->add_prj_en},
      {p->force_add_fs_en, &o->add_fs_en},
      {p->force_ac1_dc0_en, &o->ac1_dc0_en[0]},
      {p->force_ac1_dc0_en, &o->ac1_dc0_en[1]},
      {p->force_periodic_en, &o->periodic_en},
      {p->force_periodic_use_small_en, &o->periodic_use_small_en},
      {p->force_smob_en, &o->smob_en},
      {p->force_me_lpf_en, &o->me_lpf_en},
      {p->force_zmv_patch_en, &o->zmv_patch_en},
      {p->force_acdc_puresad_en, &o->acdc_puresad_en},
  };
  for (const bit_override& b : bits)
    if (forced(b.force)) *b.field = b.force & 1u;
}

// Mode 0 and modes above 6 draw nothing and leave the overlay as it was.
void me_add_7_seg(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const uint32_t mode = ctx->g_stMeCtrl_Para.me_add_7_flag_mode;
  if (mode == 1)
    seg_status_page(ctx);
  else if (mode == 2)
    seg_number_page(ctx);
  else if (mode >= 3 && mode <= 6)
    seg_region_page(ctx, mode);
}

// The cleared bits last only until me_param_refresh reloads the defaults, where both are 1, so
// this must be repeated for each frame that needs it.
void me_low_delay_ctrl(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  ctx->me_state.me_output.smob_en = 0;
  ctx->me_state.me_output.add_prj_en = 0;
}

// Runs the ME stage for one frame: reset, scene and fallback analysis, rules and patches,
// overrides, register write, overlay. Steps pass their results through the shared context, so
// their order matters. rec may be null here, which skips the game-mode update.
void frc_me_ctrl(struct frc_host_data* rec) {
  struct frc_alg_data* ctx = frc_get_alg_data();
  if (ctx == nullptr || ctx->g_stMeCtrl_Para.fw_me_en != 1) return;
  const struct frc_me_ctrl_para* p = &ctx->g_stMeCtrl_Para;
  const struct frc_me_rule_para* rule = &ctx->st_me_rule_para;

  me_param_refresh(ctx);
  me_candidate_vectors(ctx);
  set_region_fb_size(ctx);
  scene_change_detect(ctx);
  scene_change_flag(ctx);
  me_cal_iir(ctx);
  region_readback_control(ctx);
  if (rule->fb_en == 1) fb_ctrl(ctx);
  if (rule->new_phase_fb_en == 1)
    phase_fb_calc(ctx);
  else
    ctx->fb_state.phase_fb_level = 0;
  // Region levels were zeroed by me_param_refresh, so skipping this step leaves them at 0 unless a
  // later step or override sets them. phase_fb_level is not part of that refresh, which is why it
  // is zeroed explicitly above.
  if (rule->region_fb_en == 1) region_fb_ctrl(ctx);
  if (p->me_rule_ctrl_en == 1) me_rule_ctrl(ctx, rec);
  if (p->me_patch_ctrl_en == 1) me_patch_ctrl(ctx);
  if (p->dm_ctrl_en == 1) dm_ctrl(ctx, rec);
  if (p->dct_ctrl_en == 1) dct_ctrl(ctx);
  // Two-frame mode has no time for the smoothing and projection passes.
  if (ctx->g_stfrcglb_para.two_frame_mode_en == 1) {
    // Done after the rules and patches so they cannot switch the passes back on. The debug
    // overrides still can, since they come next.
    ctx->me_state.me_output.smob_en = 0;
    ctx->me_state.me_output.add_prj_en = 0;
  }
  me_debug_ctrl(ctx);
  // With register writes disabled, the decision is still calculated and shown on the overlay, so
  // it can be watched without being applied here.
  if (p->me_w_regs_en == 1) me_write_regs(ctx);
  if (rec != nullptr && (rec->game_mode & 0xC0u) != 0) update_game_mode_reg();
  // Drawn last so that the pages show the levels after the overrides.
  me_add_7_seg(ctx);
}

}  // extern "C"
