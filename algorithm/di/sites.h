// The two processing sites: hardware initialisation, and the read, calc and write steps of
// the analysis (DAE) and output (DPE) sites.
#pragma once
#include "weavix.h"

extern "C" {
int create_instance(void);
int destroy_instance(void);
int di_dae_hw_initial(struct dae_fw_ctx* ctx, struct reg_ops* ops);
int di_dae_hw_initial_write(struct dae_fw_ctx* ctx, struct reg_ops* ops);
int di_dae_fwalg_read(struct dae_fw_ctx* ctx, struct reg_ops* ops);
int di_dae_fwalg_write(struct dae_fw_ctx* ctx, struct reg_ops* ops);
int di_dae_fwalg_wrap(struct dae_fw_ctx* ctx, struct reg_ops* ops);
int di_dpe_hw_initial(void);
int di_dpe_hw_initial_write(struct dpe_fw_ctx* ctx, struct reg_ops* ops);
int di_dpe_fwalg_read(struct dpe_fw_ctx* ctx, struct reg_ops* ops);
int di_dpe_fwalg_write(struct dpe_fw_ctx* ctx, struct reg_ops* ops);
int di_dpe_fwalg_wrap(struct dpe_fw_ctx* ctx);
// Logs every default-list register with its current value.
void di_reg_read(const struct reg_ops* ops);
}
