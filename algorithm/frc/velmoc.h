// Module shell of the frame-rate-conversion control: load, unload, re-initialisation, input
// configuration, MEMC level and the start-up register settings.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

#include "frc_alg_data.h"

#define FRC_ALG_REGS_NUM 1195
#define FRC_VERSION_LEN 64

struct frc_reg_row {
  uint32_t reg;
  uint32_t value;
};

extern "C" {
extern const char frc_alg_ver[];
extern const struct frc_reg_row fw_alg_regs_table[FRC_ALG_REGS_NUM];

// Statics of the stage drivers reset by velmoc_clear_state.
extern int32_t glb_mot_seq[60];
extern int32_t dae_buffer_id[16];
extern int32_t force_idx_empty;
extern int32_t fw_sw_inp_ctrl_cnt;

int velmoc_alg_driver_init(void);
void velmoc_alg_driver_exit(void);
void velmoc_alg_reinit(struct frc_host_data* rec);
int velmoc_input_cfg(struct frc_host_data* rec);
void frc_memc_level(struct frc_host_data* rec);
// Size-dependent registers for the aligned input size w x h and the host's alignment mode.
void velmoc_param_init(uint32_t w, uint32_t h, int32_t mode);
void velmoc_clear_state(void);
void frc_reg_init(void);
}
