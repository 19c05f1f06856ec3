// The host media driver's deinterlace interface: the callback table a deinterlace and
// noise-reduction control module registers, the register-operation table passed with every
// site call, the statistics buffer descriptors and the two site records (analysis, DAE, and
// output, DPE).
//
// Every record is the little-endian byte layout shared with the host, for 32-bit and 64-bit
// builds; bytes named rsv_* are the host's own and a module neither reads nor writes them.
#pragma once
#include <cstddef>
#include <cstdint>

// Statistics buffer sizes in bytes, as the hardware writes them.
#define DI_DAE_RO_BYTES 2320u
#define DI_ME_RO_BYTES 640u
#define DI_INP_RO_BYTES 20u
#define DI_DPE_RO_BYTES 1840u
#define DI_DBLK_H_RO_BYTES 15360u   // 3840 columns, one word each
#define DI_DBLK_V_RO_BYTES 138240u  // 2160 rows of 16 words
#define DI_DBLK_H_WORDS 3840u
#define DI_DBLK_V_ROWS 2160u
#define DI_DBLK_V_ROW_WORDS 16u

// Buffer slots that can be in flight between the two sites, and deinterlacing paths.
#define DI_BUF_SLOTS 8u
#define DI_INSTANCES 2u

// The host's register access, passed with every site call.
struct reg_ops {
  void (*reg_write)(uint32_t reg, uint32_t value);
  uint32_t (*reg_read)(uint32_t reg);
  // count bits of value land at bit start; the other bits keep their value.
  void (*reg_write_bits)(uint32_t reg, uint32_t value, uint32_t start, uint32_t count);
};

// One statistics buffer the hardware filled for the frame of slot buf_idx.
struct ro_buffer_desc {
  uint32_t buf_idx;
  void* data;
};

// The analysis site's record.
struct dae_fw_ctx {
  uint32_t instance_id;           // 0x00
  uint32_t rsv_04[2];
  uint32_t format_flags;          // 0x0c
  uint16_t nr_xsize;              // 0x10
  uint16_t nr_ysize;              // 0x12
  uint16_t me_xsize;              // 0x14
  uint16_t me_ysize;              // 0x16
  uint32_t rsv_18[2];
  struct ro_buffer_desc* dae_ro_buf;  // 0x20
  void* rsv_ptr_a[3];
  struct ro_buffer_desc* me_ro_buf;   // 0x30 / 0x40
  struct ro_buffer_desc* inp_ro_buf;  // 0x34 / 0x48
  void* rsv_ptr_b[5];
  uint32_t rsv_word_b[4];
  uint32_t v_sig_fmt;             // 0x5c / 0x88
  uint32_t rsv_60;
  void* rsv_ptr_c;
  uint32_t rsv_68;
  uint32_t hdr_flag;              // 0x6c / 0x9c
  uint32_t rsv_70;
  uint32_t hw_reset_req;          // 0x74 / 0xa4
  uint32_t rsv_78[3];
  uint32_t ro_copy_done;          // 0x84 / 0xb4
};

// The output site's record.
struct dpe_fw_ctx {
  uint32_t instance_id;           // 0x00
  uint32_t rsv_04[2];
  uint32_t format_flags;          // 0x0c
  uint32_t rsv_10[5];
  struct ro_buffer_desc* dpe_ro_buf;     // 0x24 / 0x28
  struct ro_buffer_desc* dblk_h_ro_buf;  // 0x28 / 0x30
  struct ro_buffer_desc* dblk_v_ro_buf;  // 0x2c / 0x38
  void* rsv_ptr_a[2];
  struct ro_buffer_desc* dae_ro_buf;     // 0x38 / 0x50
  void* rsv_ptr_b[4];
  uint32_t rsv_word_b[4];
  uint32_t v_sig_fmt;             // 0x5c / 0x88
  uint32_t rsv_60;
  void* rsv_ptr_c;
  uint32_t rsv_68;
  uint32_t hdr_flag;              // 0x6c / 0x9c
  uint32_t dbdr_flag;             // 0x70 / 0xa0
  uint32_t rsv_74[5];
  uint32_t ro_copy_done;          // 0x88 / 0xb8
};

// The twelve callbacks, in slot order.
struct di_func_table {
  int (*create_instance)(void);                                        // 0
  int (*destroy_instance)(void);                                       // 1
  int (*dae_hw_init)(struct dae_fw_ctx* ctx, struct reg_ops* ops);     // 2
  int (*dae_read)(struct dae_fw_ctx* ctx, struct reg_ops* ops);        // 3
  int (*dae_write)(struct dae_fw_ctx* ctx, struct reg_ops* ops);       // 4
  int (*dae_calc)(struct dae_fw_ctx* ctx, struct reg_ops* ops);        // 5
  int (*dpe_hw_init)(void);                                            // 6
  int (*dpe_read)(struct dpe_fw_ctx* ctx, struct reg_ops* ops);        // 7
  int (*dpe_write)(struct dpe_fw_ctx* ctx, struct reg_ops* ops);       // 8
  int (*dpe_calc)(struct dpe_fw_ctx* ctx);                             // 9
  int (*param_show)(int type, char* buf);                              // 10
  int (*param_store)(int type, const char* buf, int count);            // 11
};

#define DI_PTR_OFFSET(off32, off64) (sizeof(void*) == 4 ? (off32) : (off64))
static_assert(offsetof(reg_ops, reg_write) == 0);
static_assert(offsetof(reg_ops, reg_read) == DI_PTR_OFFSET(0x4, 0x8));
static_assert(offsetof(reg_ops, reg_write_bits) == DI_PTR_OFFSET(0x8, 0x10));
static_assert(sizeof(reg_ops) == DI_PTR_OFFSET(12, 24));

static_assert(offsetof(ro_buffer_desc, buf_idx) == 0);
static_assert(offsetof(ro_buffer_desc, data) == DI_PTR_OFFSET(0x4, 0x8));
static_assert(sizeof(ro_buffer_desc) == DI_PTR_OFFSET(8, 16));

#define DAE_ASSERT_OFFSET(field, off32, off64) \
  static_assert(offsetof(dae_fw_ctx, field) == DI_PTR_OFFSET(off32, off64), #field)
DAE_ASSERT_OFFSET(instance_id, 0x00, 0x00);
DAE_ASSERT_OFFSET(format_flags, 0x0c, 0x0c);
DAE_ASSERT_OFFSET(nr_xsize, 0x10, 0x10);
DAE_ASSERT_OFFSET(nr_ysize, 0x12, 0x12);
DAE_ASSERT_OFFSET(me_xsize, 0x14, 0x14);
DAE_ASSERT_OFFSET(me_ysize, 0x16, 0x16);
DAE_ASSERT_OFFSET(dae_ro_buf, 0x20, 0x20);
DAE_ASSERT_OFFSET(me_ro_buf, 0x30, 0x40);
DAE_ASSERT_OFFSET(inp_ro_buf, 0x34, 0x48);
DAE_ASSERT_OFFSET(v_sig_fmt, 0x5c, 0x88);
DAE_ASSERT_OFFSET(hdr_flag, 0x6c, 0x9c);
DAE_ASSERT_OFFSET(hw_reset_req, 0x74, 0xa4);
DAE_ASSERT_OFFSET(ro_copy_done, 0x84, 0xb4);
static_assert(sizeof(dae_fw_ctx) == DI_PTR_OFFSET(0x88, 0xb8));
#undef DAE_ASSERT_OFFSET

#define DPE_ASSERT_OFFSET(field, off32, off64) \
  static_assert(offsetof(dpe_fw_ctx, field) == DI_PTR_OFFSET(off32, off64), #field)
DPE_ASSERT_OFFSET(instance_id, 0x00, 0x00);
DPE_ASSERT_OFFSET(format_flags, 0x0c, 0x0c);
DPE_ASSERT_OFFSET(dpe_ro_buf, 0x24, 0x28);
DPE_ASSERT_OFFSET(dblk_h_ro_buf, 0x28, 0x30);
DPE_ASSERT_OFFSET(dblk_v_ro_buf, 0x2c, 0x38);
DPE_ASSERT_OFFSET(dae_ro_buf, 0x38, 0x50);
DPE_ASSERT_OFFSET(v_sig_fmt, 0x5c, 0x88);
DPE_ASSERT_OFFSET(hdr_flag, 0x6c, 0x9c);
DPE_ASSERT_OFFSET(dbdr_flag, 0x70, 0xa0);
DPE_ASSERT_OFFSET(ro_copy_done, 0x88, 0xb8);
// 64-bit: the record ends in four bytes of alignment padding.
static_assert(sizeof(dpe_fw_ctx) == DI_PTR_OFFSET(0x8c, 0xc0));
#undef DPE_ASSERT_OFFSET

static_assert(sizeof(di_func_table) == 12 * sizeof(void*));
#undef DI_PTR_OFFSET

extern "C" {
// Hands the table and the version text to the host, which keeps both pointers until
// UnRegisterDI_Function; 0 or a negative error number.
int RegisterDI_Function(const struct di_func_table* table, const char* version);
int UnRegisterDI_Function(const struct di_func_table* table);
}
