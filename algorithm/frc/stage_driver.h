// The four per-frame stage callbacks: input, motion estimation, motion compensation and MC vsync.
#pragma once
#include <cvx_media/frc.h>

extern "C" {
int frc_sw_inp(struct frc_host_data* rec);
void frc_sw_dae(struct frc_host_data* rec);
void frc_sw_mc(struct frc_host_data* rec);
void frc_sw_mc_vsync(struct frc_host_data* rec);
}
