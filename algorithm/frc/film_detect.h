// Film cadence detection.
#pragma once
#include <cvx_media/frc.h>

#include "frc_alg_data.h"

extern "C" {
void frc_film_param_init(struct frc_alg_data* ctx);
void frc_off_film_init(struct frc_alg_data* ctx, struct frc_host_data* rec);
// Input stage: the film new-frame flag of the current input frame.
int frc_film_detect_ctrl(struct frc_alg_data* ctx, struct frc_host_data* rec);
}
