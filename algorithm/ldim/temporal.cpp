// Zone backlight algorithm, second half: scene classifier, temporal filter, duty copy, post
// dimming curve, all-black override, duty delay, then the current boost and compensation
// table. Not built yet: the stage-5 levels stay in fw_data[10] and the output matrix keeps
// its last value.
#include "lumora.h"

extern "C" {
uint32_t glb_apl_pre;

void ldc_fw_alg_frm_tail(struct ldc_fw_record*) {}
}
