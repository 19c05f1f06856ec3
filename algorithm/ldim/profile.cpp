// Light profile: how each zone's light spreads over the panel, loaded into the reserved
// memory for the hardware's remap stage. Not built yet.
#include "lumora.h"

extern "C" {
void ldc_fw_profile_set(const uint8_t*, uint32_t) {}
void ldc_set_profile(struct ldc_fw_record*) {
  // Until the profile steps exist, a pending step count would never run down.
  if (ldc_fw_profile_update != 255 && ldc_fw_profile_update != 0) --ldc_fw_profile_update;
}
}
