// The host media driver's frame-rate-conversion interface: the host record handed to the
// motion-estimation/compensation control module, the register functions, arithmetic helpers,
// scalar queues, register-override tables and debug variables.
#pragma once
#include <cstddef>
#include <cstdint>

#define FRC_QUEUE_LEN 60
#define FRC_QUEUE_2D_WIDTH 100
#define FRC_DB_ENTRY_MAX 100
#define FRC_DB_END_REG 0xffffu

struct frc_queue {
  int32_t buf[FRC_QUEUE_LEN];
  int32_t rd_idx;
  int32_t wr_idx;
};

struct frc_queue_2d {
  int32_t buf[FRC_QUEUE_LEN][FRC_QUEUE_2D_WIDTH];
  int32_t rd_idx;
  int32_t wr_idx;
};

// One register override of the host tables di_db_dm and di_db_dct.
struct db_override_entry {
  uint32_t reg;      // 0xffff ends the table
  uint8_t lsb;       // first bit of the field
  uint8_t msb;       // last bit of the field, inclusive
  uint8_t rsv[2];
  uint32_t value;    // unshifted; in the end entry, the low byte is the disable flag
};
static_assert(sizeof(db_override_entry) == 12);
static_assert(offsetof(db_override_entry, lsb) == 4);
static_assert(offsetof(db_override_entry, msb) == 5);
static_assert(offsetof(db_override_entry, value) == 8);

struct frc_motion_entry {
  uint32_t index;
  uint32_t value;
};

struct frc_host_data;

typedef int (*frc_input_cfg_fn)(struct frc_host_data* rec);
typedef void (*frc_record_fn)(struct frc_host_data* rec);
typedef int (*frc_dbg_show_fn)(struct frc_host_data* rec, int type, char* buf);
typedef int (*frc_dbg_store_fn)(struct frc_host_data* rec, int type, const char* buf, int count);
typedef int (*frc_inp_frame_fn)(struct frc_host_data* rec);

// Little-endian byte layout shared with the host. Bytes named rsv_* are the host's own.
struct frc_host_data {
  char version[64];            // 0
  uint16_t in_hsize;           // 64
  uint16_t in_vsize;           // 66
  uint8_t rsv_68[4];
  uint16_t bbd_vcut_ofst;      // 72
  uint16_t bbd_hcut_ofst;      // 74
  uint8_t rsv_76[20];
  int8_t align_mode;           // 96
  uint8_t rsv_97[4];
  uint8_t chip_id;             // 101
  uint8_t rsv_102[3];
  uint8_t me_patch_in;         // 105
  uint8_t mix_req;             // 106
  uint8_t mix_cnt;             // 107
  uint8_t rsv_108[8];
  uint32_t n2m;                // 116
  uint8_t frc_n;               // 120
  uint8_t frc_m;               // 121
  uint8_t rsv_122[2];
  uint32_t out_hsize;          // 124
  uint32_t out_vsize;          // 128
  uint8_t memc_level;          // 132
  uint8_t dejudder_level_1;    // 133
  uint8_t rsv_134;
  uint8_t dr_out;              // 135
  uint8_t dr_in;               // 136
  uint8_t rsv_137[3];
  uint8_t deblur_level;        // 140
  uint8_t dm_patch_cond;       // 141
  uint8_t rsv_142[5];
  uint8_t me_patch_in2;        // 147
  uint8_t game_mode;           // 148
  uint8_t rsv_149[23];
  uint8_t vendor;              // 172
  uint8_t base_TC_level;       // 173
  uint8_t rsv_174[6];
  int16_t glb_mv_x;            // 180
  int16_t glb_mv_y;            // 182
  uint8_t rsv_184[12];
  struct frc_motion_entry motion_report[13];  // 196
  uint8_t rsv_300[296];
  // Callback slots, pointer-sized and pointer-aligned.
  frc_input_cfg_fn input_cfg_cb;
  frc_record_fn memc_level_cb;
  frc_dbg_show_fn dbg_show_cb;
  frc_dbg_store_fn dbg_store_cb;
  frc_record_fn reinit_cb;
  void* rsv_slot5;
  frc_inp_frame_fn inp_frame_cb;
  frc_record_fn dae_frame_cb;
  void* rsv_slot8;
  frc_record_fn mc_frame_cb;
  frc_record_fn mc_vsync_cb;
};

#define FRC_ASSERT_OFFSET(field, off32, off64) \
  static_assert(offsetof(frc_host_data, field) == (sizeof(void*) == 4 ? (off32) : (off64)), #field)
FRC_ASSERT_OFFSET(version, 0, 0);
FRC_ASSERT_OFFSET(in_hsize, 64, 64);
FRC_ASSERT_OFFSET(in_vsize, 66, 66);
FRC_ASSERT_OFFSET(bbd_vcut_ofst, 72, 72);
FRC_ASSERT_OFFSET(bbd_hcut_ofst, 74, 74);
FRC_ASSERT_OFFSET(align_mode, 96, 96);
FRC_ASSERT_OFFSET(chip_id, 101, 101);
FRC_ASSERT_OFFSET(me_patch_in, 105, 105);
FRC_ASSERT_OFFSET(mix_req, 106, 106);
FRC_ASSERT_OFFSET(mix_cnt, 107, 107);
FRC_ASSERT_OFFSET(n2m, 116, 116);
FRC_ASSERT_OFFSET(frc_n, 120, 120);
FRC_ASSERT_OFFSET(frc_m, 121, 121);
FRC_ASSERT_OFFSET(out_hsize, 124, 124);
FRC_ASSERT_OFFSET(out_vsize, 128, 128);
FRC_ASSERT_OFFSET(memc_level, 132, 132);
FRC_ASSERT_OFFSET(dejudder_level_1, 133, 133);
FRC_ASSERT_OFFSET(dr_out, 135, 135);
FRC_ASSERT_OFFSET(dr_in, 136, 136);
FRC_ASSERT_OFFSET(deblur_level, 140, 140);
FRC_ASSERT_OFFSET(dm_patch_cond, 141, 141);
FRC_ASSERT_OFFSET(me_patch_in2, 147, 147);
FRC_ASSERT_OFFSET(game_mode, 148, 148);
FRC_ASSERT_OFFSET(vendor, 172, 172);
FRC_ASSERT_OFFSET(base_TC_level, 173, 173);
FRC_ASSERT_OFFSET(glb_mv_x, 180, 180);
FRC_ASSERT_OFFSET(glb_mv_y, 182, 182);
FRC_ASSERT_OFFSET(motion_report, 196, 196);
FRC_ASSERT_OFFSET(input_cfg_cb, 596, 600);
FRC_ASSERT_OFFSET(memc_level_cb, 600, 608);
FRC_ASSERT_OFFSET(dbg_show_cb, 604, 616);
FRC_ASSERT_OFFSET(dbg_store_cb, 608, 624);
FRC_ASSERT_OFFSET(reinit_cb, 612, 632);
FRC_ASSERT_OFFSET(rsv_slot5, 616, 640);
FRC_ASSERT_OFFSET(inp_frame_cb, 620, 648);
FRC_ASSERT_OFFSET(dae_frame_cb, 624, 656);
FRC_ASSERT_OFFSET(rsv_slot8, 628, 664);
FRC_ASSERT_OFFSET(mc_frame_cb, 632, 672);
FRC_ASSERT_OFFSET(mc_vsync_cb, 636, 680);
static_assert(sizeof(frc_host_data) == (sizeof(void*) == 4 ? 640 : 688));
#undef FRC_ASSERT_OFFSET

extern "C" {
// The host record; the same one on every call, or null when the host has none.
struct frc_host_data* kiln_get_fw_data(void);

uint32_t KILN_READ_FRC_REG(uint32_t reg);
// Whole-register write on the per-frame path.
void KILN_WRITE_FRC_REG(uint32_t reg, uint32_t value);
// Immediate whole-register write by the CPU (start-up and configuration writes).
void KILN_WRITE_FRC_REG_BY_CPU(uint32_t reg, uint32_t value);
// The low width bits of value land at lsb; the other bits keep their value.
void KILN_WRITE_FRC_BITS(uint32_t reg, uint32_t value, uint32_t lsb, uint32_t width);
// *image = (*image & ~mask) | (value & mask); value comes already shifted into place.
void frc_config_reg_value(uint32_t value, uint32_t mask, uint32_t* image);

// Floor of value / 2^shift.
int floor_rs(int value, int shift);
// Ceiling of value / 2^shift.
int ceil_rx(int value, int shift);
// The bits-wide two's-complement field as a signed value.
int negative_convert(int field, int bits);

void vpu_initqueue(struct frc_queue* q);
// 1 stored, 0 dropped because the queue is full.
int vpu_enqueue(struct frc_queue* q, int value);
int vpu_is_queue_empty(struct frc_queue* q);
// 1 and the element at the read index (aux: that index), advancing; 0 when empty.
int vpu_dequeue(struct frc_queue* q, int* value, int* aux);

extern struct db_override_entry di_db_dm[FRC_DB_ENTRY_MAX];
extern struct db_override_entry di_db_dct[FRC_DB_ENTRY_MAX];

extern unsigned int frc_dbg_en;
extern unsigned int frc_module_log_level;
extern const char* frc_module_name;
}
