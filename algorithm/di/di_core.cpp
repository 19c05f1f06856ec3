// Deinterlace motion and MCDI control: tunables, frame geometry, the per-slot register images
// of the motion detector and MCDI, and the film detection windows.
#include <kernel/minmax.h>
#include <kernel/string.h>

#include "debug_param.h"
#include "seg7.h"
#include "weavix.h"

namespace {

// Motion detector fields for ordinary video.
const uint16_t mot_img_refresh[30] = {12, 30, 10, 1, 4, 64, 7, 4, 2, 13, 13, 10, 2, 26, 38,
                                      3,  2,  2,  6, 6, 3, 6,  3, 1, 0, 4,  64, 2, 10, 4};
// Same numbers as th_sd in di_motion.cpp, so a refreshed slot already holds the SD thresholds
// until load_th replaces them. Keep the two tables in step.
const uint8_t mot_dtl_th_sd[8] = {24, 36, 24, 36, 20, 32, 16, 24};
const uint8_t mot_lvl_th_sd[16] = {4, 12, 20, 28, 36, 56, 70, 96, 4, 12, 20, 28, 32, 48, 56, 63};
// MCDI SAD table for video content.
const uint8_t mcdi_sad_video[64] = {
    32, 36, 48, 48, 56, 60, 63, 63, 16, 32, 36, 48, 56, 56, 56, 63, 0, 8, 16, 32, 36, 48,
    56, 56, 0,  0,  8,  16, 32, 48, 56, 56, 0,  0,  0,  12, 32, 48, 48, 56, 0, 0, 0,  0,
    8,  16, 32, 48, 0,  0,  0,  0,  0,  8,  16, 32, 0,  0,  0,  0,  0,  0,  8, 24};
// Two sets of three, equal to what di_post_nr_ctrl writes when film_mode is 0.
const int32_t post_nr_str_refresh[6] = {32, 64, 128, 32, 64, 128};

// Where each motion detector field sits.
struct field_pos {
  // Register address, handed to reg_write_bits unchanged.
  uint16_t reg;
  // Lowest bit of the field.
  uint8_t start;
  // Width in bits. {0xaa01, 16, 8} therefore covers bits 16 to 23.
  uint8_t count;
};
// Indexed like mot_img: entry 22 puts mot_img[22] into bits 24 to 27 of 0xaa06. The fields of one
// register do not overlap, so each can be written by itself.
const field_pos mot_img_fields[30] = {
    {0xaa01, 16, 8}, {0xaa01, 8, 8},  {0xaa01, 0, 8},  {0xaa02, 24, 8}, {0xaa02, 16, 8}, {0xaa02, 8, 8},
    {0xaa02, 4, 4},  {0xaa02, 0, 4},  {0xaa00, 0, 2},  {0xaa03, 24, 8}, {0xaa03, 16, 8}, {0xaa03, 8, 8},
    {0xaa03, 0, 8},  {0xaa04, 16, 8}, {0xaa04, 8, 8},  {0xaa04, 0, 8},  {0xaa05, 4, 4},  {0xaa05, 0, 4},
    {0xaa05, 12, 4}, {0xaa05, 8, 4},  {0xaa06, 28, 4}, {0xaa06, 16, 5}, {0xaa06, 24, 4}, {0xaa06, 1, 1},
    {0xaa06, 0, 1},  {0xaa06, 8, 5},  {0xaa07, 16, 8}, {0xaa07, 24, 2}, {0xaa07, 8, 8},  {0xaa07, 0, 8},
};
// A permutation of 0 to 29 that takes the fields of each register from the high bits down. The
// table above is not sorted that way for 0xaa05 to 0xaa07, hence 18, 19 before 16, 17. An index
// left out here would never reach the hardware.
const uint8_t mot_img_write_order[30] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                         15, 18, 19, 16, 17, 20, 22, 21, 25, 23, 24, 27, 26, 28, 29};

// Four bytes of a register image, the first in bits 0..7.
uint32_t pack_bytes(const uint8_t* b) {
  // The casts come before the shifts because a byte promotes to signed int, and 128 or more
  // shifted by 24 would not fit. The bytes 24, 36, 24, 36 give 0x24182418.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

// Four 6-bit fields, one per byte.
uint32_t pack_6bit(const uint8_t* b) {
  // Bits 6 and 7 of each input byte are dropped, so a value above 63 would wrap instead of
  // saturating. 32, 36, 48, 48 gives 0x30302420.
  uint32_t v = 0;
  for (uint32_t k = 0; k < 4; ++k) v |= (static_cast<uint32_t>(b[k]) & 0x3fu) << (8 * k);
  return v;
}

// The output-site statistics the still-picture check and film detection start from.
void dpe_stat_trace(const di_frame_state* slot) {
  // The trace below spells out nine elements by hand; a different comb length must stop the build
  // here.
  static_assert(FILM_COMB_VALUES == 9, "one comb line of nine values");
  const uint32_t* c = slot->comb;
  PQ_DBG(260, "comb=%d,%d,%d,%d,%d,%d,%d,%d,%d\n", static_cast<int>(c[0]), static_cast<int>(c[1]),
         static_cast<int>(c[2]), static_cast<int>(c[3]), static_cast<int>(c[4]), static_cast<int>(c[5]),
         static_cast<int>(c[6]), static_cast<int>(c[7]), static_cast<int>(c[8]));
  PQ_DBG(261, "grad: p_sum=%u, n_sum=%u, p_cnt=%u, n_cnt=%u\n", static_cast<unsigned>(slot->grad_p_sum),
         static_cast<unsigned>(slot->grad_n_sum), static_cast<unsigned>(slot->grad_p_cnt),
         static_cast<unsigned>(slot->grad_n_cnt));
  // The five windows use trace numbers 262 to 266, which is why di_firmware_core_dpe tests for 260
  // to 266 before calling. More windows would need that range widened.
  for (int w = 0; w < DI_GRAD_WINDOWS; ++w)
    PQ_DBG(262 + w, "wnd[%d]: dif02=%u, new_dif01=%u, grad_p_sum=%u, grad_n_sum=%u\n", w,
           static_cast<unsigned>(slot->dif02[w]), static_cast<unsigned>(slot->new_dif01[w]),
           static_cast<unsigned>(slot->grad_wnd_p_sum[w]), static_cast<unsigned>(slot->grad_wnd_n_sum[w]));
}

}  // namespace

extern "C" {

// With sizes_only set, the tunables and thresholds survive and only the geometry and the motion
// state are renewed. The film part of param is left alone in both cases, and a null param is
// ignored.
void di_core_param_init(struct di_core_param* param, int width, int height, int sizes_only) {
  if (param == nullptr) return;
  di_param& di = param->di;
  if (!sizes_only) {
    // Has to come before the defaults, which it would otherwise wipe.
    memset(&di, 0, sizeof di);
    di_dbg_set_defaults(DI_DBG_DI, &di);
    di_dbg_set_defaults(DI_DBG_POST_NR, &param->post_nr);
    // The gap between 220 and 380 gives di_mot_base_glb_mot its neutral zone: 300 counts as
    // neither moving nor still. A count threshold of 5 means the sixth frame in a row switches the
    // setting.
    di.glb_mot_move_th = 380;
    di.glb_mot_still_th = 220;
    di.glb_mot_move_cnt_th = 5;
    di.glb_mot_still_cnt_th = 5;
    di.spare_word[0] = 300;
    di.spare_word[1] = 256;
  }
  // ME and NR sizes start out equal; di_firmware_core_dae replaces all four from its context.
  di.nr_width = width;
  di.me_width = width;
  di.nr_height = height;
  di.me_height = height;
  // Cleared for a size change too, so a flicker flag from the former picture does not carry over.
  // The counters in di_mot_cnt keep running.
  memset(di.fw_mot_state, 0, sizeof di.fw_mot_state);
}

// Gives every register image a starting value. The later steps write just the fields they decide
// on, so whatever a disabled or undecided step leaves alone keeps the value from here. Statistics
// and film outputs are not touched.
void di_core_param_refresh(struct di_frame_state* slot) {
  if (slot == nullptr) return;
  memset(slot->fd_wnd, 0, sizeof slot->fd_wnd);
  // Equal to motion preset 3 of di_motion.cpp except in fields 11, 12 and 23.
  memcpy(slot->mot_img, mot_img_refresh, sizeof slot->mot_img);
  slot->glb_mot_ctrl = 0;
  slot->glb_mot_reg = 0;
  memcpy(slot->mot_dtl_th, mot_dtl_th_sd, sizeof slot->mot_dtl_th);
  slot->mot_mode = 4;
  memcpy(slot->mot_lvl_th, mot_lvl_th_sd, sizeof slot->mot_lvl_th);
  slot->mcdi_spare = 2;
  slot->mcdi_ctrl_bit = 0;
  slot->mcdi_lvl = 0;
  slot->mcdi_ywin_start = 0;
  slot->mcdi_ywin_end = 0;
  // A byte fill works because the gains are single bytes; 8 in gain 0 is also the value mcdi_on
  // restores.
  memset(slot->mcdi_gain, 8, sizeof slot->mcdi_gain);
  memcpy(slot->mcdi_sad_tbl, mcdi_sad_video, sizeof slot->mcdi_sad_tbl);
  slot->set_flag = 0;
  // di_firmware_core_dpe only ever raises the cue flags and cfr_flag, so this reset is what takes
  // them down again.
  slot->cue_flag_a = 0;
  slot->cue_flag_b = 0;
  slot->cue_flag_c = 0;
  slot->cfr_flag = 0;
  slot->post_nr_lo = 24;
  slot->post_nr_hi = 24;
  memcpy(slot->post_nr_str, post_nr_str_refresh, sizeof slot->post_nr_str);
}

// Takes the sizes first, because the windows and the per-pixel scaling are derived from them, then
// computes st once for both decision steps. The pointers are used without a null check.
void di_firmware_core_dae(struct di_frame_state* slot, struct nr_frame_state* nr_slot, struct di_core_param* param,
                          const struct dae_fw_ctx* ctx) {
  di_param& di = param->di;
  di_film_param& film = param->film;
  di.nr_width = ctx->nr_xsize;
  di.nr_height = ctx->nr_ysize;
  di.me_width = ctx->me_xsize;
  di.me_height = ctx->me_ysize;
  film.me_width = ctx->me_xsize;
  film.me_height = ctx->me_ysize;
  // Two thirds of the ME pixel count, for example 138240 for 720x288. The 64-bit factor keeps the
  // product from overflowing before the division.
  film.film_scene_change = static_cast<int32_t>((2LL * ctx->me_xsize * ctx->me_ysize) / 3);

  film_wind_set(slot, param);
  di_mot_stat st;
  di_mot_stat_calc(slot, &di, &st);
  if (di.fw_di_mcdi_check_en == 1) di_mcdi_check_ctrl(slot, nr_slot, param, &st);
  if (di.fw_di_mot_dae_ctrl_en == 1) di_mot_dae_reg_up(slot, param, ctx->format_flags, ctx->v_sig_fmt, &st);
}

void di_firmware_core_dpe(struct di_frame_state* slot, struct di_core_param* param, const struct dpe_fw_ctx* ctx) {
  di_param& di = param->di;
  di_mot_counters& c = di_mot_cnt;
  const uint32_t format = di_input_format(ctx->format_flags);

  if (debug_level >= 260 && debug_level <= 266) dpe_stat_trace(slot);
  if (di.fw_di_static_patch_en == 1) di_motion_static_ctrl(slot, param);
  if (di.fw_di_film_detect_en == 1) di_film_detect_ctrl(slot, param, ctx);

  // A run of still interlaced frames: cue the deinterlacer to hold the weave.
  if (di.fw_cue_ctrl == 1 && format == 0) {
    // A difference above 1299 in the last history entry ends the run at once.
    if (param->film.hist_dif02[FILM_HIST_LEN - 1] > 1299) {
      c.diff02_zeros_cnt = 0;
    } else {
      // The test uses the count before it is capped at 10, so the flags rise on the seventh still
      // frame and stay up on later ones: a stored 10 gives n = 11. The counter sits in di_mot_cnt,
      // which all instances share.
      const uint32_t n = c.diff02_zeros_cnt + 1u;
      c.diff02_zeros_cnt = static_cast<uint8_t>(min<uint32_t>(n, 10));
      if (n > 6) {
        slot->cue_flag_a = 1;
        slot->cue_flag_b = 1;
        slot->cue_flag_c = 1;
      }
    }
    PQ_DBG(111, "cue: film_diff02=%d, zeros_cnt=%d, flag=%d\n", static_cast<int>(param->film.hist_dif02[FILM_HIST_LEN - 1]),
           static_cast<int>(c.diff02_zeros_cnt), static_cast<int>(slot->cue_flag_a));
  }

  // The host's per-frame phase, delayed by up to three frames for a constant-frame-rate source.
  for (int i = 3; i > 0; --i) c.cfr_phase_list[i] = c.cfr_phase_list[i - 1];
  // The list advances even while the control is off, so the delayed entries are already filled
  // when it is switched on.
  c.cfr_phase_list[0] = static_cast<uint8_t>(ctx->dbdr_flag);
  // Otherwise cfr_flag and set_flag keep their refreshed zeros. A shift of 0 takes this frame's
  // phase and 3 the oldest one; 5 acts like 1.
  if (di.fw_cfr_ctrl == 1 && ctx->v_sig_fmt == 1) {
    slot->cfr_flag = 1;
    // The list holds four frames; a larger shift wraps.
    slot->set_flag = c.cfr_phase_list[di.fw_cfr_phase_shift & 3u];
  }
  PQ_DBG(110, "cfr: list=%d,%d,%d,%d, shift=%d, cfr_flag=%d, set_flag=%d\n", static_cast<int>(c.cfr_phase_list[0]),
         static_cast<int>(c.cfr_phase_list[1]), static_cast<int>(c.cfr_phase_list[2]),
         static_cast<int>(c.cfr_phase_list[3]), static_cast<int>(di.fw_cfr_phase_shift), static_cast<int>(slot->cfr_flag),
         static_cast<int>(slot->set_flag));
}

// Fills the sixteen registers 0xa2a6 to 0xa2b5. The last one takes elements 60 to 63, which for
// the video table are 0, 0, 8, 24 and pack to 0x18080000.
void mcdi_sad_reg_up(const struct di_frame_state* slot, const struct reg_ops* ops) {
  // Row r: elements 0 to 3 in 0xa2a6 + 2r, 4 to 7 in the next register, 6 bits per byte.
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t half = 0; half < 2; ++half)
      ops->reg_write(0xa2a6 + 2 * r + half, pack_6bit(&slot->mcdi_sad_tbl[8 * r + 4 * half]));
}

void di_core_register_write_dae(struct di_frame_state* slot, struct di_core_param* param, const struct reg_ops* ops) {
  const di_param& di = param->di;
  if (di.fw_di_fd_wind_set_en) {
    for (uint32_t k = 0; k < 8; ++k) {
      // Window 0 goes to 0xaa27 and window 7 to 0xaa20, counting down. Start lands in bits 12 to
      // 23 and end in bits 0 to 11, so neither may exceed 4095.
      ops->reg_write_bits(0xaa27 - k, static_cast<uint32_t>(slot->fd_wnd[k][0]), 12, 12);
      ops->reg_write_bits(0xaa27 - k, static_cast<uint32_t>(slot->fd_wnd[k][1]), 0, 12);
    }
  }
  // 0xaa05 and 0xaa06 also hold mot_img fields 16 to 25. When the next group is enabled too, its
  // later writes replace the global-motion setting in those fields.
  if (di.fw_di_mot_detail_ctrl_en) {
    ops->reg_write_bits(0xaa01, slot->mot_mode, 24, 4);
    ops->reg_write_bits(0xaa05, slot->glb_mot_ctrl, 0, 16);
    ops->reg_write(0xaa06, slot->glb_mot_reg);
  }
  if (di.fw_di_mot_register_set_en == 1) {
    for (uint8_t e : mot_img_write_order) {
      const field_pos& f = mot_img_fields[e];
      ops->reg_write_bits(f.reg, slot->mot_img[e], f.start, f.count);
    }
    // Repeated because this group can be enabled without the one above.
    ops->reg_write_bits(0xaa01, slot->mot_mode, 24, 4);
  }
  if (di.fw_di_mcdi_sad_ctrl_en) mcdi_sad_reg_up(slot, ops);
}

void di_core_register_write_dpe(struct di_frame_state* slot, struct di_core_param* param, const struct reg_ops* ops) {
  const di_param& di = param->di;
  motion_add_7_seg(&di, ops);
  if (di.fw_di_mot_dae_ctrl_en) {
    // Eight detail bytes fill 0xd41b and 0xd41c; the sixteen level bytes fill 0xd41e to 0xd421,
    // leaving 0xd41d out.
    for (uint32_t i = 0; i < 2; ++i) ops->reg_write(0xd41b + i, pack_bytes(&slot->mot_dtl_th[4 * i]));
    for (uint32_t i = 0; i < 4; ++i) ops->reg_write(0xd41e + i, pack_bytes(&slot->mot_lvl_th[4 * i]));
  }
  if (di.fw_di_mcdi_check_en) {
    // Both rows have 10 bits; the 540 that mcdi_off sets fits.
    ops->reg_write_bits(0xd404, static_cast<uint32_t>(slot->mcdi_ywin_end), 16, 10);
    ops->reg_write_bits(0xd404, static_cast<uint32_t>(slot->mcdi_ywin_start), 0, 10);
    // Gains 0 to 3 share one register and the fifth has its own. After mcdi_off the first register
    // becomes 0x08080800, provided the other gains still hold 8.
    ops->reg_write(0xd401, pack_6bit(slot->mcdi_gain));
    ops->reg_write_bits(0xd402, slot->mcdi_gain[4], 24, 6);
    ops->reg_write_bits(0xd400, slot->mcdi_ctrl_bit, 1, 1);
    ops->reg_write_bits(0xd40a, slot->mcdi_lvl, 0, 6);
  }
  // From here to 0xd296 the writes have no switch, so flags that fell back to zero are also
  // cleared in the hardware.
  ops->reg_write_bits(0xd281, 1, 1, 1);
  ops->reg_write_bits(0xd281, slot->set_flag, 0, 1);
  ops->reg_write_bits(0xd023, slot->cfr_flag, 10, 1);
  ops->reg_write_bits(0xd296, slot->cue_flag_c, 0, 1);
  ops->reg_write_bits(0xd296, slot->cue_flag_a, 4, 1);
  if (param->post_nr.fw_di_post_nr_register_set_en == 1) {
    ops->reg_write(0xd505, slot->post_nr_lo & 0x3fu);
    ops->reg_write(0xd506, slot->post_nr_hi & 0x3fu);
    // Ten bits per strength; the largest value di_post_nr_ctrl sets, 512, fits.
    for (uint32_t i = 0; i < 6; ++i)
      ops->reg_write_bits(0xd511 + i, static_cast<uint32_t>(slot->post_nr_str[i]), 12, 10);
  }
}

// When the mode is off or a pointer is null, the slot keeps the strengths it had.
void di_post_nr_ctrl(struct di_frame_state* slot, const struct di_core_param* param) {
  if (slot == nullptr || param == nullptr || param->post_nr.fw_di_post_nr_mode_en != 1) return;
  // Film content takes the stronger set.
  const bool film = param->film.film_mode != 0;
  const uint8_t base = film ? 48 : 24;
  const int32_t str[3] = {film ? 128 : 32, film ? 256 : 64, film ? 512 : 128};
  slot->post_nr_lo = base;
  slot->post_nr_hi = base;
  // Index modulo 3 writes the triple twice: film gives 128, 256, 512, 128, 256, 512.
  for (uint32_t i = 0; i < 6; ++i) slot->post_nr_str[i] = str[i % 3];
}

// Overwrites window 3 alone; the other windows keep their values. The two counts are cut to 24
// bits, the sums use the full register.
void di_core_ro_read_dpe(struct di_frame_state* slot, const struct reg_ops* ops) {
  slot->grad_wnd_p_sum[3] = ops->reg_read(0xd429);
  slot->grad_wnd_n_sum[3] = ops->reg_read(0xd42a);
  slot->grad_wnd_p_cnt[3] = ops->reg_read(0xd42b) & 0xffffffu;
  slot->grad_wnd_n_cnt[3] = ops->reg_read(0xd42c) & 0xffffffu;
}

}  // extern "C"
