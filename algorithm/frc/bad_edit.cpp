// Bad-edit handling and scene-change carry: a scene change found at the input must take effect
// when that frame reaches motion estimation, several frames later.
#include "bad_edit.h"

#include "film_detect.h"

extern "C" {

// The carry comes with bad-edit handling; sc_state stays 0 (normal) until then.
void frc_scene_change_flag_set(struct frc_alg_data* ctx, int32_t glb_change_flag, int32_t sc_inp_id) {
  (void)ctx;
  (void)glb_change_flag;
  (void)sc_inp_id;
}

// Until bad-edit handling lands, the cadence's own flag stands.
int frc_film_badedit_ctrl(struct frc_alg_data* ctx, uint32_t mode, int flag) {
  (void)ctx;
  (void)mode;
  return flag;
}

}  // extern "C"
