// Per-chip constants and the reserved-memory layout of each chip type.
#pragma once
#include <cstdint>

#include "lumora.h"

#define LDC_CHIP_TYPE_NUM 5

struct ldc_region_desc {
  uint32_t offset;
  uint32_t size;  // 0: the chip has no such region
};

struct ldc_chip_layout {
  uint32_t reg_base;
  uint16_t max_hist_val;
  ldc_gain_lut_writer gain_lut_set;
  ldc_region_desc regions[RMEM_REGION_NUM];
  uint32_t stat_stride;   // bytes per row of zone statistics
  uint32_t stat_buf;      // bytes from the first statistics buffer to the second
  uint32_t duty_stride;   // bytes per row of duties
  uint32_t duty_buf;      // bytes from one duty buffer to the next
  uint32_t power_stride;  // power duty words per row; 0: no power duties
};

const ldc_chip_layout* ldc_chip_layout_of(int chip_type);
// End of the last region: the least reserved memory the chip needs.
uint32_t ldc_rmem_end(const ldc_chip_layout& lay);
// Whether a grid of rows x cols fits every per-row and per-buffer layout of the chip.
bool ldc_grid_fits(const ldc_chip_layout& lay, int rows, int cols);
