// HDR-to-HDR source-based mapping: fits a brighter HDR source to the panel.
// Not built yet: the tables are left as they are.
#include "tmo_mappings.h"

extern "C" {

int hdr_hdr2hdr_sr_tmo(struct tmo_gain_luts*, struct sbtm_host_param*, const uint32_t*) { return 0; }

}
