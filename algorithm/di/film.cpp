// Film cadence detection: tunables, detector state and the per-slot weave, blend and
// video-on-film outputs.
#include <kernel/string.h>

#include "debug_param.h"
#include "seg7.h"
#include "weavix.h"

extern "C" {

void di_film_param_init(struct di_film_param* film, int me_width, int me_height, int sizes_only) {
  if (film == nullptr) return;
  if (!sizes_only) {
    memset(film, 0, sizeof *film);
    di_dbg_set_defaults(DI_DBG_FILM, film);
    film->quick_switch_reload = 6;
  }
  film->me_width = static_cast<uint16_t>(me_width);
  film->me_height = static_cast<uint16_t>(me_height);
  // A frame difference above two thirds of the ME pixels is a scene change.
  film->film_scene_change = static_cast<int32_t>((2LL * me_width * me_height) / 3);
}

void di_film_param_refresh(struct di_frame_state* slot) {
  if (slot == nullptr) return;
  memset(&slot->film, 0, sizeof slot->film);
  slot->film.blend_mode = 2;
}

void di_film_detect_ctrl(struct di_frame_state*, struct di_core_param*, const struct dpe_fw_ctx*) {
  // No cadence is detected yet: every frame stays video, with the refresh's weave and blend
  // modes and no similar-film flag.
}

void di_film_register_write_dpe(struct di_frame_state* slot, struct di_core_param* param,
                                const struct reg_ops* ops) {
  film_add_7_seg(slot, &param->film, ops);
}

}  // extern "C"
