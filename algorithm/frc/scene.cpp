// Scene statistics: the hardware's per-frame measurements read once per stage and the values
// derived from them, shared by every detector.
#include "scene.h"

#include <kernel/string.h>

extern "C" {

void frc_scene_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  memset(&ctx->scene_calc, 0, sizeof ctx->scene_calc);
}

}  // extern "C"
