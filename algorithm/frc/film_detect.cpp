// Film cadence detection: recognises pull-down cadences in the input and whether each input
// frame is a new picture or a repeat, which drives the output phase step.
#include "film_detect.h"

#include <kernel/string.h>

#include "stage_driver.h"

namespace {

// Cadence state and the stage drivers' per-frame bookkeeping restart from nothing; the MC
// delay lines, the game-mode film list and the previous buffer id live on.
void film_state_clear(struct frc_film_state* f) {
  const struct frc_stage_hold hold = f->stage_sync.hold;
  memset(f, 0, sizeof *f);
  f->stage_sync.hold = hold;
}

// Plain n:m step: n / m input frames per output frame, in 1/2^19 of an input frame.
uint32_t ratio_step(uint32_t n, uint32_t m) {
  if (m == 0) return 0;
  return ((n * 128u) / m) << 12;
}

}  // namespace

extern "C" {

void frc_film_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  p->film_ctrl_en = 1;
  p->film_7_flag_en = 0;
  p->reset_drop_cnt = 0;
  struct frc_film_state* f = &ctx->film_state;
  film_state_clear(f);
  f->stage_sync.frm.frc_n = 1;
  f->stage_sync.frm.frc_m = 1;
  f->step_base = ratio_step(1, 1);
}

void frc_off_film_init(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  if (ctx == nullptr) return;
  struct frc_film_state* f = &ctx->film_state;
  film_state_clear(f);
  if (rec == nullptr) return;
  f->stage_sync.frm.frc_n = rec->frc_n;
  f->stage_sync.frm.frc_m = rec->frc_m;
  f->step_base = ratio_step(rec->frc_n, rec->frc_m);
}

// Until the cadence detector runs, the film decision follows the hardware's own cadence
// tracker (0x8117: mode in bits 8-15, phase in bits 0-7).
int frc_film_detect_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec) {
  (void)rec;
  if (ctx == nullptr) return 1;
  const uint32_t r8117 = KILN_READ_FRC_REG(0x8117);
  if (ctx->g_stfilm_ctrl_para.film_ctrl_en == 0) return 1;
  struct frc_film_state* f = &ctx->film_state;
  f->film_mode = static_cast<uint8_t>((r8117 >> 8) & 0xFFu);
  f->film_phase = static_cast<uint8_t>(r8117 & 0xFFu);
  f->film_new_frame_flag = static_cast<uint8_t>(hw_set_inp_loop_tab_switch(f->film_mode, f->film_phase));
  return f->film_new_frame_flag;
}

}  // extern "C"
