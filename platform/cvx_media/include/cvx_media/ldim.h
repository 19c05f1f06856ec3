// The host media driver's local-dimming interface: the host record handed to the backlight
// control module with its configuration, panel, reserved-memory, statistics and boost records,
// the register functions of the dimming block, and the motion and video-enable queries.
//
// Every record is the little-endian byte layout shared with the host, for 32-bit and 64-bit
// builds; bytes named rsv_* are padding or the host's own.
#pragma once
#include <cstddef>
#include <cstdint>

#define LDC_FW_PARA_VER 5
#define LDC_ALG_VER_LEN 20
#define LDC_GLB_HIST_BINS 64
#define LDC_MOTION_WORDS 20
// fw_ctrl bits the host sets
#define LDC_CTRL_OWN_MIN_LIMIT (1u << 8)
#define LDC_CTRL_PRINT_EN (1u << 9)
#define LDC_CTRL_EXT_HIST (1u << 10)
#define LDC_CTRL_RESUME (1u << 27)
#define LDC_CTRL_SKIP_DUTY (1u << 28)
#define LDC_CTRL_SKIP_ALG (1u << 29)
#define LDC_CTRL_HIST_EVERY_FRAME (1u << 30)
#define LDC_CTRL_PQ_FREEZE (1u << 31)
// fw_state bits the module reports
#define LDC_STATE_BLACK_BAR (1u << 0)
#define LDC_STATE_BOOST (1u << 1)
#define LDC_STATE_REMAP_EN (1u << 30)
#define LDC_STATE_FUNC_EN (1u << 31)
// cmd_cb: switch local dimming off and wait until the hardware has stopped
#define LDC_CMD_DISABLE_WAIT 0x80000000u

// One zone's statistics, each a 12-bit level.
struct ldc_zone_stat {
  uint32_t avg;
  uint32_t max95;
  uint32_t max;
  uint32_t min;
};
static_assert(sizeof(ldc_zone_stat) == 16);

struct ext_hist {
  uint32_t* glb_hist;  // 64 bins, allocated by the module
  uint32_t rd_5dc3;    // register readings of the extended histogram block
  uint32_t rd_5dc4;
  uint32_t rd_5dc2;
};

struct ldc_fw_stats {
  uint32_t* glb_hist;            // 64 bins, allocated by the module
  uint32_t apl_sum;              // register reading: luma sum
  uint32_t apl_cnt;              // register reading: pixel count
  uint32_t glb_apl;              // global APL (12-bit)
  struct ldc_zone_stat* seg_hist;  // one per zone, allocated by the module
  struct ext_hist* ext_hist;     // chip type 4 only; may be null
};

struct ldc_panel_info {
  uint8_t row;
  uint8_t col;
  uint16_t width;
  uint16_t height;
  uint8_t func_en;
  uint8_t remap_en;
};
static_assert(sizeof(ldc_panel_info) == 8);

// The host's reserved memory for the dimming hardware.
struct ldc_rmem_info {
  uint8_t flag;
  uint8_t rsv_1[3];
  void* vaddr;
  uint32_t paddr;
  uint32_t size;
};

struct ext_boost {
  uint32_t boost_en;
  uint32_t boost_mode;
  uint32_t i_l100;
  uint32_t i_l32;
  uint32_t i_l100_val;
  uint32_t i_l32_val;
  uint32_t kp_l100;
  uint32_t kp_l32;
  uint32_t kp_cur;
  uint32_t i_cur_val;
  uint32_t apl;
  uint32_t rsv_2c;
  uint32_t* iset;  // one current setting per zone, host-owned
};

struct ldc_fw_conf {
  uint8_t rsv_0[8];
  uint32_t pq_header;        // bits 0..7 blob format version, bits 8..15 level count
  uint32_t pq_len;           // blob length in bytes
  const uint8_t* pq_blob;    // parameter blob, host-owned
  uint8_t fw_sel;            // 1: the module computes the zone levels; 0: the hardware does
  uint8_t hw_reinit;         // request to rewrite the hardware defaults
  uint8_t rsv_16;
  uint8_t level_idx;         // selected parameter level; 0 is the level without dimming
  uint32_t litgain;
  struct ldc_panel_info* panel;
  struct ldc_rmem_info* rmem;
  struct ldc_fw_stats* stats;
  struct ext_boost* boost;
};

struct ldc_fw_record;

typedef void (*ldc_record_fn)(struct ldc_fw_record* fw);
typedef void (*ldc_pq_set_fn)(const uint8_t* level_record);
typedef void (*ldc_profile_set_fn)(const uint8_t* blob, uint32_t len);
typedef void (*ldc_duty_set_fn)(const uint32_t* levels);
typedef int (*ldc_debug_show_fn)(struct ldc_fw_record* fw, int type, char* buf);
typedef int (*ldc_debug_store_fn)(struct ldc_fw_record* fw, int type, const char* buf, int count);
typedef long (*ldc_cmd_fn)(struct ldc_fw_record* fw, uint32_t cmd);

struct ldc_fw_record {
  uint32_t para_ver;
  uint32_t para_size;              // sizeof(ldc_fw_record) of the host's build
  char ldim_alg_ver[LDC_ALG_VER_LEN];
  uint8_t ready;                   // set by the host once conf is valid
  uint8_t installed;               // set by the module once the callbacks are in place
  uint8_t chip_type;               // 0..4; 255: no local-dimming hardware
  uint8_t rsv_1f;
  uint32_t fw_ctrl;
  uint32_t fw_state;
  struct ldc_fw_conf* conf;
  uint32_t* bl_matrix;             // one 12-bit level per zone, allocated by the module
  ldc_record_fn vsync_cb;
  ldc_record_fn para_print_cb;
  ldc_record_fn initial_cb;
  ldc_record_fn info_update_cb;
  ldc_pq_set_fn pq_set_cb;
  ldc_profile_set_fn profile_set_cb;
  ldc_record_fn duty_get_cb;
  ldc_duty_set_fn duty_set_cb;
  ldc_debug_show_fn debug_show_cb;
  ldc_debug_store_fn debug_store_cb;
  ldc_cmd_fn cmd_cb;
};

#define LDC_P(off32, off64) (sizeof(void*) == 4 ? (off32) : (off64))
#define LDC_ASSERT_OFFSET(type, field, off32, off64) \
  static_assert(offsetof(type, field) == LDC_P(off32, off64), #type "." #field)

LDC_ASSERT_OFFSET(ldc_fw_record, para_ver, 0x00, 0x00);
LDC_ASSERT_OFFSET(ldc_fw_record, para_size, 0x04, 0x04);
LDC_ASSERT_OFFSET(ldc_fw_record, ldim_alg_ver, 0x08, 0x08);
LDC_ASSERT_OFFSET(ldc_fw_record, ready, 0x1c, 0x1c);
LDC_ASSERT_OFFSET(ldc_fw_record, installed, 0x1d, 0x1d);
LDC_ASSERT_OFFSET(ldc_fw_record, chip_type, 0x1e, 0x1e);
LDC_ASSERT_OFFSET(ldc_fw_record, fw_ctrl, 0x20, 0x20);
LDC_ASSERT_OFFSET(ldc_fw_record, fw_state, 0x24, 0x24);
LDC_ASSERT_OFFSET(ldc_fw_record, conf, 0x28, 0x28);
LDC_ASSERT_OFFSET(ldc_fw_record, bl_matrix, 0x2c, 0x30);
LDC_ASSERT_OFFSET(ldc_fw_record, vsync_cb, 0x30, 0x38);
LDC_ASSERT_OFFSET(ldc_fw_record, para_print_cb, 0x34, 0x40);
LDC_ASSERT_OFFSET(ldc_fw_record, initial_cb, 0x38, 0x48);
LDC_ASSERT_OFFSET(ldc_fw_record, info_update_cb, 0x3c, 0x50);
LDC_ASSERT_OFFSET(ldc_fw_record, pq_set_cb, 0x40, 0x58);
LDC_ASSERT_OFFSET(ldc_fw_record, profile_set_cb, 0x44, 0x60);
LDC_ASSERT_OFFSET(ldc_fw_record, duty_get_cb, 0x48, 0x68);
LDC_ASSERT_OFFSET(ldc_fw_record, duty_set_cb, 0x4c, 0x70);
LDC_ASSERT_OFFSET(ldc_fw_record, debug_show_cb, 0x50, 0x78);
LDC_ASSERT_OFFSET(ldc_fw_record, debug_store_cb, 0x54, 0x80);
LDC_ASSERT_OFFSET(ldc_fw_record, cmd_cb, 0x58, 0x88);
static_assert(sizeof(ldc_fw_record) == LDC_P(92, 144));

LDC_ASSERT_OFFSET(ldc_fw_conf, pq_header, 0x08, 0x08);
LDC_ASSERT_OFFSET(ldc_fw_conf, pq_len, 0x0c, 0x0c);
LDC_ASSERT_OFFSET(ldc_fw_conf, pq_blob, 0x10, 0x10);
LDC_ASSERT_OFFSET(ldc_fw_conf, fw_sel, 0x14, 0x18);
LDC_ASSERT_OFFSET(ldc_fw_conf, hw_reinit, 0x15, 0x19);
LDC_ASSERT_OFFSET(ldc_fw_conf, level_idx, 0x17, 0x1b);
LDC_ASSERT_OFFSET(ldc_fw_conf, litgain, 0x18, 0x1c);
LDC_ASSERT_OFFSET(ldc_fw_conf, panel, 0x1c, 0x20);
LDC_ASSERT_OFFSET(ldc_fw_conf, rmem, 0x20, 0x28);
LDC_ASSERT_OFFSET(ldc_fw_conf, stats, 0x24, 0x30);
LDC_ASSERT_OFFSET(ldc_fw_conf, boost, 0x28, 0x38);
static_assert(sizeof(ldc_fw_conf) == LDC_P(0x2c, 0x40));

LDC_ASSERT_OFFSET(ldc_panel_info, row, 0x00, 0x00);
LDC_ASSERT_OFFSET(ldc_panel_info, col, 0x01, 0x01);
LDC_ASSERT_OFFSET(ldc_panel_info, width, 0x02, 0x02);
LDC_ASSERT_OFFSET(ldc_panel_info, height, 0x04, 0x04);
LDC_ASSERT_OFFSET(ldc_panel_info, func_en, 0x06, 0x06);
LDC_ASSERT_OFFSET(ldc_panel_info, remap_en, 0x07, 0x07);

LDC_ASSERT_OFFSET(ldc_rmem_info, flag, 0x00, 0x00);
LDC_ASSERT_OFFSET(ldc_rmem_info, vaddr, 0x04, 0x08);
LDC_ASSERT_OFFSET(ldc_rmem_info, paddr, 0x08, 0x10);
LDC_ASSERT_OFFSET(ldc_rmem_info, size, 0x0c, 0x14);
static_assert(sizeof(ldc_rmem_info) == LDC_P(0x10, 0x18));

LDC_ASSERT_OFFSET(ldc_fw_stats, glb_hist, 0x00, 0x00);
LDC_ASSERT_OFFSET(ldc_fw_stats, apl_sum, 0x04, 0x08);
LDC_ASSERT_OFFSET(ldc_fw_stats, apl_cnt, 0x08, 0x0c);
LDC_ASSERT_OFFSET(ldc_fw_stats, glb_apl, 0x0c, 0x10);
LDC_ASSERT_OFFSET(ldc_fw_stats, seg_hist, 0x10, 0x18);
LDC_ASSERT_OFFSET(ldc_fw_stats, ext_hist, 0x14, 0x20);
static_assert(sizeof(ldc_fw_stats) == LDC_P(0x18, 0x28));

LDC_ASSERT_OFFSET(ext_hist, glb_hist, 0x00, 0x00);
LDC_ASSERT_OFFSET(ext_hist, rd_5dc3, 0x04, 0x08);
LDC_ASSERT_OFFSET(ext_hist, rd_5dc4, 0x08, 0x0c);
LDC_ASSERT_OFFSET(ext_hist, rd_5dc2, 0x0c, 0x10);
static_assert(sizeof(ext_hist) == LDC_P(0x10, 0x18));

LDC_ASSERT_OFFSET(ext_boost, boost_en, 0x00, 0x00);
LDC_ASSERT_OFFSET(ext_boost, kp_cur, 0x20, 0x20);
LDC_ASSERT_OFFSET(ext_boost, apl, 0x28, 0x28);
LDC_ASSERT_OFFSET(ext_boost, iset, 0x30, 0x30);
static_assert(sizeof(ext_boost) == LDC_P(0x34, 0x38));

#undef LDC_ASSERT_OFFSET
#undef LDC_P

extern "C" {
// The host record; the same one on every call, or null when the host has no local dimming.
struct ldc_fw_record* cvx_ldim_get_fw(void);

// Status and control fields of the pixel pipeline (whole register or a field of len bits
// at start; values unshifted).
uint32_t ldim_rd_pixreg(uint32_t reg);
uint32_t ldim_rd_pixreg_bits(uint32_t reg, uint32_t start, uint32_t len);
void ldim_wr_pixreg(uint32_t reg, uint32_t value);
void ldim_wr_pixreg_bits(uint32_t reg, uint32_t value, uint32_t start, uint32_t len);
// Registers of the dimming block itself.
void ldim_wr_reg(uint32_t reg, uint32_t value);
void ldim_wr_reg_bits(uint32_t reg, uint32_t value, uint32_t start, uint32_t len);

// Fills LDC_MOTION_WORDS words of the host's motion statistics.
void kiln_get_motion(uint32_t* words);
// Whether video layer index shows video (1) or not (0).
uint8_t get_video_enabled(uint32_t index);
}
