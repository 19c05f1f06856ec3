// SDR-to-HDR mapping: gain tables for SDR content shown on the HDR path.
// Not built yet: the tables are left as they are.
#include "tmo_mappings.h"

extern "C" {

void hdr_sdr2hdr_tmo(struct tmo_gain_luts*, struct tmo_host_param*, const uint32_t*) {}

}
