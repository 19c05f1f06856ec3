// HDR10 tone curves: the legacy curve and the model curves with soft clip and chroma roll-off.
// Not built yet: the generators leave the tables as they are, so the frame driver filters
// whatever the tables held before.
#include "tmo_mappings.h"

extern "C" {

void dynamic_tmo(struct tmo_gain_luts*, struct tmo_host_param*, const uint32_t*) {}

void dynamic_tmo_model(struct tmo_gain_luts*, struct tmo_host_param*, int32_t*, const uint32_t*,
                       const uint16_t*, struct tmo_frame_stats*) {}

}
