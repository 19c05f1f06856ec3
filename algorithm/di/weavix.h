// weavix: deinterlace and noise-reduction control. Module-wide records, flags and the
// diagnostic trace.
#pragma once
#include <cstdint>

#include <cvx_media/di.h>
#include <kernel/printk.h>

#include "dct.h"
#include "deblock.h"
#include "di_core.h"
#include "film.h"
#include "nr_core.h"

#define WEAVIX_VERSION_LEN 512

extern "C" {
// Per-instance parameter records.
extern struct di_core_param di_alg_fw[DI_INSTANCES];
extern struct nr_core_param nr_alg_fw[DI_INSTANCES];
extern struct ne_core_param ne_alg_fw[DI_INSTANCES];
extern struct deblock_core_param deblock_alg_fw[DI_INSTANCES];
extern struct tnr1_core_param tnr1_alg_fw[DI_INSTANCES];
extern struct dct_core_param dct_alg_fw[DI_INSTANCES];

// Per-frame records, [instance][buffer slot]: the analysis site fills them and the output
// site of the same frame reads them again.
extern struct di_frame_state di_alg_data[DI_INSTANCES][DI_BUF_SLOTS];
extern struct nr_frame_state nr_alg_data[DI_INSTANCES][DI_BUF_SLOTS];
extern struct dct_frame_state dct_alg_data[DI_INSTANCES][DI_BUF_SLOTS];

// Module copies of the statistics buffers, overwritten by every read step.
extern uint32_t ro_dae_data[DI_DAE_RO_BYTES / 4];
extern uint32_t ro_me_data[DI_ME_RO_BYTES / 4];
extern uint32_t ro_inp_data[DI_INP_RO_BYTES / 4];
extern uint32_t ro_dpe_data[DI_DPE_RO_BYTES / 4];
extern uint32_t ro_dblk_h_data[DI_DBLK_H_RO_BYTES / 4];
extern uint32_t ro_dblk_v_data[DI_DBLK_V_RO_BYTES / 4];

// Hardware initialisation and debug requests.
extern uint8_t update_reg_update;
extern uint8_t update_reg_dae_store;
extern uint8_t update_reg_dpe_store;
extern uint8_t update_reg_show;
extern uint32_t update_reg_count;

// Each diagnostic line prints only while debug_level equals that line's own value.
extern int debug_level;

extern char ko_version_str[WEAVIX_VERSION_LEN];
extern char di_version_str[WEAVIX_VERSION_LEN];
const char* get_version_info(void);
}

#define PQ_DBG(level, fmt, ...)                                        \
  do {                                                                 \
    if (debug_level == (level)) printk(KERN_INFO "PQ_debug: " fmt, ##__VA_ARGS__); \
  } while (0)

// Brackets of an unpacker or register step at the bracket level.
#define PQ_DBG_LEVEL_BRACKET 300
#define PQ_DBG_START(step) PQ_DBG(PQ_DBG_LEVEL_BRACKET, "========" step " start==========\n")
#define PQ_DBG_END(step) PQ_DBG(PQ_DBG_LEVEL_BRACKET, "========" step " end==========\n")

// A host register table is usable only with all three functions.
static inline bool reg_ops_valid(const struct reg_ops* ops) {
  return ops != nullptr && ops->reg_write != nullptr && ops->reg_read != nullptr && ops->reg_write_bits != nullptr;
}

// Input format of the output site: 0 interlaced, 1 and 2 two progressive kinds, 3 anything else.
static inline uint32_t di_input_format(uint32_t format_flags) {
  if (format_flags & 0x8080u) return 0;
  if (format_flags & 0x800u) return 1;
  if (format_flags & 0x4000u) return 2;
  return 3;
}
