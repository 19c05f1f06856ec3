// HDR10 highlight compensation: adjusts the model curve by the output histogram's highlights.
// Not built yet: leaves the adjusted table at zero.
#include "tmo_mappings.h"

extern "C" {

void highlight_compensation(struct tmo_gain_luts*, struct tmo_host_param*, int32_t*, int32_t*,
                            const uint32_t*, const uint16_t*, struct tmo_frame_stats*) {}

}
