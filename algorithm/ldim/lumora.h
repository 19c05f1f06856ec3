// Local-dimming backlight control: module-wide state shared by the blocks (grid, chip
// constants, reserved-memory map, working buffers, scheduler flags) and the log helpers.
#pragma once
#include <cstdint>

#include <cvx_media/ldim.h>
#include <kernel/kernel.h>

#include "pq_para.h"

#define LDC_ALG_VERSION "20260716"
#define LDC_FW_DATA_NUM 13
#define LDC_PR_BUF_SIZE 4096
#define LDC_LEVEL_MAX 4095
#define LDC_CHIP_TYPE_NONE 255

// fw_data buffers, by stage.
enum ldc_fw_data_index {
  FW_INIT_BL = 0,
  FW_DIM_CURVE = 1,
  FW_SF = 2,
  FW_BOOST = 3,
  FW_TF = 4,
  FW_POST_CURVE = 5,
  FW_DUTY = 6,
  FW_DELAY_RING = 7,
  FW_SC_DIFF = 8,
  FW_STAT_PRE = 9,
  FW_GLB_GAIN = 10,
  FW_POWER_DUTY = 11,
  FW_MOTION = 12,
};

// Reserved-memory regions, in map order.
enum ldc_rmem_region {
  RMEM_PROFILE = 0,
  RMEM_GLB_HIST = 1,
  RMEM_SEG_HIST = 2,
  RMEM_DUTY = 3,
  RMEM_RGB_GAIN = 4,
  RMEM_POWER = 5,
  RMEM_REGION_NUM = 6,
};

struct ldc_mem_region {
  uint8_t* vaddr;
  uint32_t paddr;
  uint32_t size;
};

struct ldc_rmem_map {
  uint8_t flag;
  uint32_t hist_fid_last;
  uint32_t duty_idx;
  uint32_t power_idx;
  struct ldc_mem_region base;
  struct ldc_mem_region region[RMEM_REGION_NUM];
};

typedef void (*ldc_gain_lut_writer)(void);

extern "C" {
extern int seg_row;
extern int seg_col;
extern int zone_num;
extern int8_t ldc_chip_type;
extern uint32_t ldc_reg_base;
extern uint16_t ldc_max_hist_val;
extern ldc_gain_lut_writer ldc_gain_lut_set;
extern struct ldc_rmem_map fw_rmem;
extern uint32_t* fw_data[LDC_FW_DATA_NUM];
extern uint32_t* glb_hist_pre;
extern uint8_t* bb_buf;
extern char* pr_buf;
extern uint32_t ldc_fw_probe;
extern uint32_t fw_valid_counter;
extern struct delayed_work ldc_fw_load_work;
extern uint8_t ldc_fw_pq_update;
extern uint8_t ldc_fw_profile_update;

// Scheduler (vsync callback) state.
extern uint32_t frm_cnt;
extern int frm_print_frequent;
extern int frm_print;
extern uint8_t fw_print_en;
extern uint8_t ldc_fw_init_flag;
extern uint8_t ldc_fw_sel;
extern uint8_t get_hist_flag;
extern struct completion ldc_en_step_done;
extern struct mutex lumora_dbg_mutex;
extern uint32_t dbg_lvl;
extern uint32_t bl_matrix_dbg;
extern uint32_t glb_apl_pre;

// Entry points and callbacks.
int lumora_init(void);
void lumora_exit(void);
void lumora_probe_work(struct work_struct* work);
void ldc_fw_vsync_isr(struct ldc_fw_record* fw);
void ldc_fw_alg_para_print(struct ldc_fw_record* fw);
void ldc_fw_initial(struct ldc_fw_record* fw);
void ldc_fw_info_update(struct ldc_fw_record* fw);
long ldc_fw_cmd(struct ldc_fw_record* fw, uint32_t cmd);
void ldc_fw_resume(struct ldc_fw_record* fw);
void ldc_en_set(uint8_t en);
void ldc_en_check(void);
uint32_t ldc_en_get(void);
void ldc_remap_ctrl(uint8_t on);
void set_default_remap_off(void);
void check_mif_error(void);
void ldc_update_item_registers(struct ldc_fw_record* fw);

// Zone algorithm.
void ldc_fw_alg_frm(struct ldc_fw_record* fw);
void ldc_fw_alg_frm_tail(struct ldc_fw_record* fw);
void ldc_print_window(const uint32_t* matrix);

// Statistics and duty exchange.
void ldc_fw_glb_apl_update(struct ldc_fw_record* fw);
void ldc_fw_hist_get(struct ldc_fw_record* fw);
void ldc_fw_ext_glb_hist_get(struct ldc_fw_record* fw);
void ldc_get_kiln_motion(struct ldc_fw_record* fw);
void ldc_pattern_detect(struct ldc_fw_record* fw);
void ldc_fw_rmem_duty_get(struct ldc_fw_record* fw);
void ldc_fw_rmem_duty_set(const uint32_t* levels);
void ldc_fw_power_duty_get(struct ldc_fw_record* fw);

// Current boost and compensation table.
void extern_boost_handle(struct ldc_fw_record* fw);
void cmptb_handle(struct ldc_fw_record* fw);

// Light profile.
void ldc_fw_profile_set(const uint8_t* blob, uint32_t len);
void ldc_set_profile(struct ldc_fw_record* fw);

// Hardware programming.
void ldc_init_hw_reg(struct ldc_fw_record* fw);
void ldc_dither_lut_set(void);
void ldc_min_gain_lut_set(void);
void ldc_gain_lut_set_zubo(void);
void ldc_gain_lut_set_kavo(void);
void ldc_gain_lut_set_mirel(void);
void ldim_config_update_zubo(struct ldc_fw_record* fw);
void ldc_hw_pq_update(struct ldc_fw_record* fw);

// Debug nodes and test patterns.
int ldc_fw_debug_show(struct ldc_fw_record* fw, int type, char* buf);
int ldc_fw_debug_store(struct ldc_fw_record* fw, int type, const char* buf, int count);
void ldc_test_pattern(struct ldc_fw_record* fw);
}

// Event messages follow the host's print enable; errors always print.
#define LDIMPR(fmt, ...)                                   \
  do {                                                     \
    if (fw_print_en) pr_info("lumora: " fmt, ##__VA_ARGS__); \
  } while (0)
#define LDIMERR(fmt, ...) pr_err("lumora: error: " fmt, ##__VA_ARGS__)

// A virtual address in the kernel's %px form: hex digits of the full pointer width, zero
// padded. Use as "0x" LDC_PX with LDC_PX_ARG(p).
#define LDC_PX "%0*lx"
#define LDC_PX_ARG(p) static_cast<int>(2 * sizeof(void*)), reinterpret_cast<unsigned long>(p)

// Periodic trace of one algorithm block: its dbg_lvl bit (or bit 15) on a print frame.
#define LDC_TRACE_ON(bit) (frm_print && (dbg_lvl & ((1u << (bit)) | (1u << 15))) != 0)

// Register numbers below 0x100 of chip types 0 to 3 are offsets from the block base.
static inline uint32_t ldc_reg(uint32_t offset) { return ldc_reg_base + offset; }

static inline int32_t ldc_clamp_level(int64_t v) {
  return v < 0 ? 0 : (v > LDC_LEVEL_MAX ? LDC_LEVEL_MAX : static_cast<int32_t>(v));
}
