// Global control: stream-wide rates, sizes, custom presets and the global outputs.
#pragma once
#include "frc_alg_data.h"

extern "C" {
void velmoc_global_init(struct frc_alg_data* ctx);
}
