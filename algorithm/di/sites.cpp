// The two processing sites of every frame. The analysis site (DAE) copies and unpacks its
// statistics, runs the DAE algorithms and writes their registers; the output site (DPE) of the
// same frame finds that frame's records again by buffer slot, so up to eight frames can be
// between the two sites. Hardware initialisation writes the default register lists once and
// after a reset request.
#include <kernel/printk.h>
#include <kernel/string.h>

#include "reg_lists.h"
#include "seg7.h"
#include "sites.h"
#include "stats.h"

namespace {

// Set by a complete output-site read of a slot, cleared when the slot's read fails or a new
// frame enters the slot at the analysis site: the output calc and write never run on a
// previous frame's statistics.
uint8_t dpe_ready[DI_INSTANCES][DI_BUF_SLOTS];

// Guards the [instance][slot] arrays and has to run before any of them is indexed. Both arguments
// are unsigned, so the upper bounds are enough; step only names the caller in the log.
bool slot_valid(uint32_t instance, uint32_t slot, const char* step) {
  if (instance < DI_INSTANCES && slot < DI_BUF_SLOTS) return true;
  pr_info("KILN: info: err index %s, instance=%u, buffer=%u\n", step, static_cast<unsigned>(instance),
          static_cast<unsigned>(slot));
  return false;
}

bool desc_has_data(const ro_buffer_desc* d) { return d != nullptr && d->data != nullptr; }

void write_list(const di_reg_pair* list, uint32_t n, const reg_ops* ops) {
  for (uint32_t i = 0; i < n; ++i) ops->reg_write(list[i].reg, list[i].value);
}

// Logs the live register value, not the list's default, in the same pair layout as the list, so
// the two can be compared entry by entry.
void dump_list(const di_reg_pair* list, uint32_t n, const reg_ops* ops) {
  for (uint32_t i = 0; i < n; ++i)
    pr_info("REG_DUMP: {0x%4x,0x%08x}\n", static_cast<unsigned>(list[i].reg),
            static_cast<unsigned>(ops->reg_read(list[i].reg)));
}

// Parameter initialisations of one instance, then the per-frame refreshes of its slots.
void init_instance(uint32_t inst, const dae_fw_ctx* ctx, int sizes_only) {
  // The film parameters take the ME size, the DI and DCT ones the NR size, and the NR ones both.
  di_film_param_init(&di_alg_fw[inst].film, ctx->me_xsize, ctx->me_ysize, sizes_only);
  di_core_param_init(&di_alg_fw[inst], ctx->nr_xsize, ctx->nr_ysize, sizes_only);
  nr_core_param_init(&nr_alg_fw[inst], ctx->nr_xsize, ctx->nr_ysize, ctx->me_xsize, ctx->me_ysize, sizes_only);
  ne_core_param_init(&ne_alg_fw[inst], sizes_only);
  deblock_core_param_init(&deblock_alg_fw[inst], sizes_only);
  tnr1_core_param_init(&tnr1_alg_fw[inst], sizes_only);
  dct_core_param_init(&dct_alg_fw[inst], ctx->nr_xsize, ctx->nr_ysize, sizes_only);
  // Runs on the sizes-only path too, so slots of this instance that are between the two sites are
  // refreshed as well.
  for (uint32_t s = 0; s < DI_BUF_SLOTS; ++s) {
    di_film_param_refresh(&di_alg_data[inst][s]);
    di_core_param_refresh(&di_alg_data[inst][s]);
    nr_core_param_refresh(&nr_alg_data[inst][s]);
  }
}

}  // namespace

extern "C" {

int create_instance(void) { return 0; }
int destroy_instance(void) { return 0; }
int di_dpe_hw_initial(void) { return 0; }

// Has two paths: a full one that writes all three lists and initialises every instance, and a
// sizes-only one that touches just the calling instance and needs no register access.
int di_dae_hw_initial(struct dae_fw_ctx* ctx, struct reg_ops* ops) {
  // Slot 0 is a placeholder that lets slot_valid check the instance alone. The null test must come
  // first, as the second operand reads ctx.
  if (ctx == nullptr || !slot_valid(ctx->instance_id, 0, "di_dae_hw_initial")) {
    pr_info("KILN: info: err null di_dae_hw_initial\n");
    return -1;
  }
  // Decided before the request is cleared below, so that the register check still sees a pending
  // reset.
  const bool full = ctx->hw_reset_req != 0 || update_reg_update == 0;
  // A full initialisation cannot run without register access; nothing changes then.
  if (full && !reg_ops_valid(ops)) {
    pr_info("KILN: info: err null di_dae_hw_initial\n");
    return -1;
  }
  if (ctx->hw_reset_req != 0) {
    // The request is consumed here so the next call does not repeat the full path; zeroing
    // update_reg_update sends this call into it.
    ctx->hw_reset_req = 0;
    update_reg_update = 0;
    pr_info("KILN: info: di_dae_hw_initial reset\n");
  }
  if (update_reg_update == 0) {
    write_list(kiln_update_init_list, DI_INIT_LIST_LEN, ops);
    write_list(kiln_update_dae_list, DI_DAE_LIST_LEN, ops);
    write_list(kiln_update_dpe_list, DI_DPE_LIST_LEN, ops);
    // Both paths start from the calling path's sizes.
    for (uint32_t inst = 0; inst < DI_INSTANCES; ++inst) init_instance(inst, ctx, 0);
  } else {
    // The other instance keeps its sizes and parameters.
    init_instance(ctx->instance_id, ctx, 1);
  }
  update_reg_update = 1;
  return 0;
}

// Rewrites only the analysis list and leaves the parameters alone. di_dae_fwalg_read calls it
// while update_reg_dae_store is set; clearing that flag makes one request cause one rewrite.
int di_dae_hw_initial_write(struct dae_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || !reg_ops_valid(ops)) {
    pr_info("KILN: info: di_dae_hw_initial err\n");
    return -1;
  }
  write_list(kiln_update_dae_list, DI_DAE_LIST_LEN, ops);
  update_reg_dae_store = 0;
  return 0;
}

int di_dpe_hw_initial_write(struct dpe_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || !reg_ops_valid(ops)) {
    pr_info("KILN: info: di_dpe_hw_initial err\n");
    return -1;
  }
  // Written out instead of calling write_list because each write is also counted: one call adds
  // 234 to update_reg_count.
  for (uint32_t i = 0; i < DI_DPE_LIST_LEN; ++i) {
    ops->reg_write(kiln_update_dpe_list[i].reg, kiln_update_dpe_list[i].value);
    ++update_reg_count;
  }
  update_reg_dpe_store = 0;
  return 0;
}

// Reads and logs 60 + 143 + 234 = 437 registers. It does not check ops, so the caller must pass
// valid access functions. Clearing update_reg_show limits a request to one dump.
void di_reg_read(const struct reg_ops* ops) {
  pr_info("REG_DUMP: di_reg_read\n");
  dump_list(kiln_update_init_list, DI_INIT_LIST_LEN, ops);
  dump_list(kiln_update_dae_list, DI_DAE_LIST_LEN, ops);
  dump_list(kiln_update_dpe_list, DI_DPE_LIST_LEN, ops);
  update_reg_show = 0;
}

int di_dae_fwalg_read(struct dae_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || !desc_has_data(ctx->dae_ro_buf) || !desc_has_data(ctx->me_ro_buf) ||
      !desc_has_data(ctx->inp_ro_buf) || !reg_ops_valid(ops)) {
    pr_info("KILN: info: err null di_dae_fwalg_read\n");
    return -1;
  }
  const uint32_t inst = ctx->instance_id;
  // The analysis descriptor alone names the slot; the ME and input data are filed under the same
  // index.
  const uint32_t slot = ctx->dae_ro_buf->buf_idx;
  if (!slot_valid(inst, slot, "di_dae_fwalg_read")) return -1;
  PQ_DBG(100, "dae_read, buffer=%d\n", static_cast<int>(slot));
  dpe_ready[inst][slot] = 0;

  // The flag is 0 while the source buffers are being copied and 1 once they are no longer needed,
  // as unpacking uses the module copies. Each memcpy takes the size of its destination, so every
  // source buffer must hold at least that much.
  ctx->ro_copy_done = 0;
  memcpy(ro_dae_data, ctx->dae_ro_buf->data, sizeof ro_dae_data);
  memcpy(ro_me_data, ctx->me_ro_buf->data, sizeof ro_me_data);
  memcpy(ro_inp_data, ctx->inp_ro_buf->data, sizeof ro_inp_data);
  ctx->ro_copy_done = 1;

  dae_ro_load(&di_alg_data[inst][slot], ro_dae_data);
  me_ro_load(&nr_alg_data[inst][slot], ro_me_data);
  inp_ro_load(&nr_alg_data[inst][slot], ro_inp_data);
  // These values come from registers rather than from a copied buffer, so they reflect the moment
  // of this call.
  nr_core_ro_read_dae(&nr_alg_data[inst][slot], ops);

  // The dump comes before the rewrite, so the log shows the registers as they were found.
  if (update_reg_show) di_reg_read(ops);
  if (update_reg_dae_store) di_dae_hw_initial_write(ctx, ops);
  return 0;
}

// Needs di_dae_fwalg_read to have filled the slot first. It returns 0 on bad input too, so the
// caller cannot tell a skipped calc from a finished one.
int di_dae_fwalg_wrap(struct dae_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || ctx->dae_ro_buf == nullptr || !reg_ops_valid(ops)) {
    pr_info("KILN: info: err null di_dae_fwalg_wrap\n");
    return 0;
  }
  const uint32_t inst = ctx->instance_id;
  const uint32_t slot = ctx->dae_ro_buf->buf_idx;
  if (!slot_valid(inst, slot, "di_dae_fwalg_wrap")) return 0;
  PQ_DBG(100, "dae_calc, buffer=%d\n", static_cast<int>(slot));

  di_frame_state* di = &di_alg_data[inst][slot];
  nr_frame_state* nr = &nr_alg_data[inst][slot];
  // Must precede the calc, or digits drawn during it would be hidden again.
  refresh_7_flag(ops);
  di_film_param_refresh(di);
  di_core_param_refresh(di);
  nr_core_param_refresh(nr);
  // The DI core comes first because the NR core takes the DI record as input. The NR record passed
  // here has this frame's statistics but not yet its NR results.
  di_firmware_core_dae(di, nr, &di_alg_fw[inst], ctx);
  nr_firmware_core_dae(nr, di, &nr_alg_fw[inst], &tnr1_alg_fw[inst], ctx);
  return 0;
}

int di_dae_fwalg_write(struct dae_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || ctx->dae_ro_buf == nullptr || !reg_ops_valid(ops)) {
    pr_info("KILN: info: err null di_dae_fwalg_write\n");
    return -1;
  }
  const uint32_t inst = ctx->instance_id;
  const uint32_t slot = ctx->dae_ro_buf->buf_idx;
  if (!slot_valid(inst, slot, "di_dae_fwalg_write")) return -1;
  PQ_DBG(100, "dae_write, buffer=%d\n", static_cast<int>(slot));
  // Writes the results left in the slot by the calc step, so it has to follow di_dae_fwalg_wrap
  // for the same buffer.
  di_core_register_write_dae(&di_alg_data[inst][slot], &di_alg_fw[inst], ops);
  nr_core_register_write_dae(ctx->hdr_flag, &nr_alg_data[inst][slot], &nr_alg_fw[inst], ops);
  return 0;
}

int di_dpe_fwalg_read(struct dpe_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || ctx->dpe_ro_buf == nullptr || ctx->dblk_h_ro_buf == nullptr || !reg_ops_valid(ops)) {
    pr_info("KILN: info: err null di_dpe_fwalg_read\n");
    return -1;
  }
  const uint32_t inst = ctx->instance_id;
  const uint32_t slot = ctx->dpe_ro_buf->buf_idx;
  if (!slot_valid(inst, slot, "di_dpe_fwalg_read")) return -1;
  // Cleared before the data checks, so an early return below keeps the calc and write steps off
  // this slot.
  dpe_ready[inst][slot] = 0;
  if (ctx->dpe_ro_buf->data == nullptr || ctx->dblk_h_ro_buf->data == nullptr || !desc_has_data(ctx->dblk_v_ro_buf) ||
      !desc_has_data(ctx->dae_ro_buf)) {
    pr_info("KILN: info: err null di_dpe_fwalg_read 0\n");
    return -1;
  }
  PQ_DBG(100, "dpe_read, buffer=%d\n", static_cast<int>(slot));

  // Valid words per vertical deblock histogram row.
  const uint32_t row_words = (ops->reg_read(0xd605) >> 16) & 0x7u;

  ctx->ro_copy_done = 0;
  memcpy(ro_dpe_data, ctx->dpe_ro_buf->data, sizeof ro_dpe_data);
  memcpy(ro_dblk_h_data, ctx->dblk_h_ro_buf->data, sizeof ro_dblk_h_data);
  memcpy(ro_dblk_v_data, ctx->dblk_v_ro_buf->data, sizeof ro_dblk_v_data);
  // The analysis buffer is copied again for the output site's fuller unpacking. ro_dae_data is the
  // same array the analysis read uses, so the two read steps must not overlap.
  memcpy(ro_dae_data, ctx->dae_ro_buf->data, sizeof ro_dae_data);
  ctx->ro_copy_done = 1;

  di_frame_state* di = &di_alg_data[inst][slot];
  nr_frame_state* nr = &nr_alg_data[inst][slot];
  // Fills fields separate from the _dae ones that dae_ro_load wrote for this slot.
  dpe_dae_ro_load(di, nr, ro_dae_data);
  dpe_ro_load(di, nr, ro_dpe_data);
  dpe_dblk_h_ro_load(nr, ro_dblk_h_data, &deblock_alg_fw[inst]);
  dpe_dblk_v_ro_load(nr, ro_dblk_v_data, row_words, &deblock_alg_fw[inst]);
  dct_core_ro_read(&dct_alg_data[inst][slot], ops);

  if (update_reg_dpe_store) di_dpe_hw_initial_write(ctx, ops);
  // Set last, once everything for the slot is unpacked.
  dpe_ready[inst][slot] = 1;
  return 0;
}

// Takes no register access: results stay in the slot records until di_dpe_fwalg_write. It returns
// 0 for skipped frames as well.
int di_dpe_fwalg_wrap(struct dpe_fw_ctx* ctx) {
  if (ctx == nullptr || ctx->dpe_ro_buf == nullptr) {
    pr_info("KILN: info: err null di_dpe_fwalg_wrap\n");
    return 0;
  }
  const uint32_t inst = ctx->instance_id;
  const uint32_t slot = ctx->dpe_ro_buf->buf_idx;
  if (!slot_valid(inst, slot, "di_dpe_fwalg_wrap")) return 0;
  if (!dpe_ready[inst][slot]) {
    pr_info("KILN: info: skip di_dpe_fwalg_wrap, buffer=%u\n", static_cast<unsigned>(slot));
    return 0;
  }
  PQ_DBG(100, "dpe_calc, buffer=%d\n", static_cast<int>(slot));
  // DI runs before NR, which receives the DI record. The DCT step gets the instance's scene-change
  // record, which the analysis site also updates.
  di_firmware_core_dpe(&di_alg_data[inst][slot], &di_alg_fw[inst], ctx);
  nr_firmware_core_dpe(&nr_alg_data[inst][slot], &di_alg_data[inst][slot], inst, ctx);
  dct_firmware_core(&dct_alg_data[inst][slot], &dct_alg_fw[inst], &tnr1_alg_fw[inst]);
  return 0;
}

// Returns 0 on errors and skips, unlike di_dae_fwalg_write, which returns -1. The ready mark is
// left set, so the slot stays usable until a new read clears it.
int di_dpe_fwalg_write(struct dpe_fw_ctx* ctx, struct reg_ops* ops) {
  if (ctx == nullptr || ctx->dpe_ro_buf == nullptr || !reg_ops_valid(ops)) {
    pr_info("KILN: info: err null di_dpe_fwalg_write\n");
    return 0;
  }
  const uint32_t inst = ctx->instance_id;
  const uint32_t slot = ctx->dpe_ro_buf->buf_idx;
  if (!slot_valid(inst, slot, "di_dpe_fwalg_write")) return 0;
  if (!dpe_ready[inst][slot]) {
    pr_info("KILN: info: skip di_dpe_fwalg_write, buffer=%u\n", static_cast<unsigned>(slot));
    return 0;
  }
  PQ_DBG(100, "dpe_write, buffer=%d\n", static_cast<int>(slot));
  di_frame_state* di = &di_alg_data[inst][slot];
  di_core_register_write_dpe(di, &di_alg_fw[inst], ops);
  di_film_register_write_dpe(di, &di_alg_fw[inst], ops);
  nr_core_register_write_dpe(&nr_alg_data[inst][slot], di, inst, ops);
  dct_core_reg_write(&dct_alg_data[inst][slot], &dct_alg_fw[inst], ops);
  return 0;
}

}  // extern "C"
