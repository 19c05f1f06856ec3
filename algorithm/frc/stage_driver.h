// The four per-frame stage callbacks: input, motion estimation, motion compensation and MC vsync.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

#define FRC_FILM_MODE_NUM 27
// Output phase step unit: one input frame per output frame.
#define FRC_STEP_ONE_FRAME 0x80000u
// The step register field is 20 bits wide.
#define FRC_STEP_MAX 0xFFFFFu

extern "C" {
int frc_sw_inp(struct frc_host_data* rec);
void frc_sw_dae(struct frc_host_data* rec);
void frc_sw_mc(struct frc_host_data* rec);
void frc_sw_mc_vsync(struct frc_host_data* rec);

// New-frame flag of the input frame at phase in the cadence of film mode (bit phase of the
// mode's pattern; phases from 32 on read bit 31).
int hw_set_inp_loop_tab_switch(uint32_t mode, uint32_t phase);
// Share of new input frames of a film mode in 1/128; modes past the table give 128.
int hw_set_step_switch(uint32_t mode);

void config_inp_ofrm_flg_fw(uint32_t value);
void config_dae_ofrm_step_at_inp_site_fw(uint32_t value);
void config_dae_ofrm_step_at_dae_site_fw(uint32_t value);
}
