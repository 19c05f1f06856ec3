// Logo protection.
#pragma once
#include "frc_alg_data.h"

extern "C" {
void frc_logo_param_init(struct frc_alg_data* ctx);
// ME stage, after dehalo: input-logo writer, then the ME-logo decision and writer.
void frc_iplogo_ctrl(void);
void frc_melogo_ctrl(void);
}
