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
const uint8_t mot_dtl_th_sd[8] = {24, 36, 24, 36, 20, 32, 16, 24};
const uint8_t mot_lvl_th_sd[16] = {4, 12, 20, 28, 36, 56, 70, 96, 4, 12, 20, 28, 32, 48, 56, 63};
// MCDI SAD table for video content.
const uint8_t mcdi_sad_video[64] = {
    32, 36, 48, 48, 56, 60, 63, 63, 16, 32, 36, 48, 56, 56, 56, 63, 0, 8, 16, 32, 36, 48,
    56, 56, 0,  0,  8,  16, 32, 48, 56, 56, 0,  0,  0,  12, 32, 48, 48, 56, 0, 0, 0,  0,
    8,  16, 32, 48, 0,  0,  0,  0,  0,  8,  16, 32, 0,  0,  0,  0,  0,  0,  8, 24};
const int32_t post_nr_str_refresh[6] = {32, 64, 128, 32, 64, 128};

}  // namespace

extern "C" {

void di_core_param_init(struct di_core_param* param, int width, int height, int sizes_only) {
  if (param == nullptr) return;
  di_param& di = param->di;
  if (!sizes_only) {
    memset(&di, 0, sizeof di);
    di_dbg_set_defaults(DI_DBG_DI, &di);
    di_dbg_set_defaults(DI_DBG_POST_NR, &param->post_nr);
    di.glb_mot_move_th = 380;
    di.glb_mot_still_th = 220;
    di.glb_mot_move_cnt_th = 5;
    di.glb_mot_still_cnt_th = 5;
    di.spare_word[0] = 300;
    di.spare_word[1] = 256;
  }
  di.nr_width = width;
  di.me_width = width;
  di.nr_height = height;
  di.me_height = height;
  memset(di.fw_mot_state, 0, sizeof di.fw_mot_state);
}

void di_core_param_refresh(struct di_frame_state* slot) {
  if (slot == nullptr) return;
  memset(slot->fd_wnd, 0, sizeof slot->fd_wnd);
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
  memset(slot->mcdi_gain, 8, sizeof slot->mcdi_gain);
  memcpy(slot->mcdi_sad_tbl, mcdi_sad_video, sizeof slot->mcdi_sad_tbl);
  slot->set_flag = 0;
  slot->cue_flag_a = 0;
  slot->cue_flag_b = 0;
  slot->cue_flag_c = 0;
  slot->cfr_flag = 0;
  slot->post_nr_lo = 24;
  slot->post_nr_hi = 24;
  memcpy(slot->post_nr_str, post_nr_str_refresh, sizeof slot->post_nr_str);
}

void di_firmware_core_dae(struct di_frame_state* slot, struct nr_frame_state*, struct di_core_param* param,
                          const struct dae_fw_ctx* ctx) {
  di_param& di = param->di;
  di_film_param& film = param->film;
  di.nr_width = ctx->nr_xsize;
  di.nr_height = ctx->nr_ysize;
  di.me_width = ctx->me_xsize;
  di.me_height = ctx->me_ysize;
  film.me_width = ctx->me_xsize;
  film.me_height = ctx->me_ysize;
  film.film_scene_change = static_cast<int32_t>((2LL * ctx->me_xsize * ctx->me_ysize) / 3);

  // Film detection looks at four horizontal bands of the ME picture, two rows in from the top.
  const int32_t a = (di.me_height - 4) / 5;
  for (int k = 0; k < 4; ++k) {
    slot->fd_wnd[k][0] = 2 + k * a;
    slot->fd_wnd[k][1] = 2 + (k + 1) * a;
    slot->fd_wnd[4 + k][0] = 0;
    slot->fd_wnd[4 + k][1] = di.me_width - 1;
    film.film_wnd_y[k][0] = 2 + k * a;
    film.film_wnd_y[k][1] = min(di.me_height - 5, 2 + (k + 1) * a);
  }
  PQ_DBG(101, "fd_y:[0]=%4d,[1]=%4d,[2]=%4d,[3]=%4d", film.film_wnd_y[0][1], film.film_wnd_y[1][1],
         film.film_wnd_y[2][1], film.film_wnd_y[3][1]);
}

void di_firmware_core_dpe(struct di_frame_state*, struct di_core_param*, const struct dpe_fw_ctx*) {}

void di_core_register_write_dae(struct di_frame_state*, struct di_core_param*, const struct reg_ops*) {}

void di_core_register_write_dpe(struct di_frame_state*, struct di_core_param* param, const struct reg_ops* ops) {
  motion_add_7_seg(&param->di, ops);
}

}  // extern "C"
