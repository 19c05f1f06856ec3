// Default register lists written at hardware initialisation.
#pragma once
#include <cstdint>

// Declares the three register and value tables that the site code writes front to back; the length
// macros bound those loops and the tables alike.
#define DI_INIT_LIST_LEN 60
#define DI_DAE_LIST_LEN 143
#define DI_DPE_LIST_LEN 234

struct di_reg_pair {
  uint32_t reg;
  uint32_t value;
};

extern "C" {
extern const struct di_reg_pair kiln_update_init_list[DI_INIT_LIST_LEN];
extern const struct di_reg_pair kiln_update_dae_list[DI_DAE_LIST_LEN];
extern const struct di_reg_pair kiln_update_dpe_list[DI_DPE_LIST_LEN];
}
