// Binding to the host's local-dimming record: load checks, the polling work that waits for
// the host to become ready, the per-chip constants, the carve-up of the reserved memory and
// the working buffers, and unload from any state.
#include "binding.h"

#include "lumora.h"

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("LDIM Algorithm FW for LCD Backlight");
// A soft dependency asks the module loader to bring in cvx_media first, but does not by itself
// make this module fail when that one is absent.
MODULE_SOFTDEP("pre: cvx_media");

extern "C" {
int seg_row = 1;
int seg_col = 1;
int zone_num = 1;
// Index into chip_layouts once bound, or -1 when the host reports no local-dimming hardware. Check
// the sign before using it as an index.
int8_t ldc_chip_type;
uint32_t ldc_reg_base;
uint16_t ldc_max_hist_val = 4032;
ldc_gain_lut_writer ldc_gain_lut_set;
struct ldc_rmem_map fw_rmem;
// These entries only borrow memory. ldc_bufs owns every buffer, so free through free_bufs and
// never through these pointers.
uint32_t* fw_data[LDC_FW_DATA_NUM];
uint32_t* glb_hist_pre;
uint8_t* bb_buf;
char* pr_buf;
uint32_t ldc_fw_probe;
uint32_t fw_valid_counter;
struct delayed_work ldc_fw_load_work;
uint8_t ldc_fw_pq_update;
uint8_t ldc_fw_profile_update = 255;
struct mutex lumora_dbg_mutex;
}

namespace {

// Re-polls while the host is not ready, every LDC_POLL_DELAY jiffies.
constexpr uint32_t LDC_POLL_MAX = 12000;
// The unit is jiffies, so the real waiting time depends on the kernel tick rate: 12000 polls of 3
// jiffies take about 36 s at 1000 ticks per second and 360 s at 100.
constexpr unsigned long LDC_POLL_DELAY = 3;

// Rows are indexed by chip type and regions follow enum ldc_rmem_region. In each row the zone
// statistics region holds two stat_buf areas and the duty region four duty_buf areas, for example
// 0x4800 = 2 * 0x2400 and 0x2800 = 4 * 0xa00 on type 0. Change these values together.
const ldc_chip_layout chip_layouts[LDC_CHIP_TYPE_NUM] = {
    // type 0
    {0x1400, 4032, ldc_gain_lut_set_zubo,
     {{0, 0xc0000}, {0xc0000, 0x100}, {0xc0100, 0x4800}, {0xc4900, 0x2800}, {0, 0}, {0, 0}},
     288, 0x2400, 80, 0xa00, 0},
    // type 1
    {0x1400, 4032, ldc_gain_lut_set_kavo,
     {{0, 0xc0000}, {0xc0000, 0x100}, {0xc0100, 0x4800}, {0xc4900, 0x2800}, {0, 0}, {0, 0}},
     288, 0x2400, 80, 0xa00, 0},
    // type 2
    {0x5f00, 4032, ldc_gain_lut_set_kavo,
     {{0, 0x300000}, {0x300000, 0x1000}, {0x301000, 0x18000}, {0x319000, 0x10000}, {0, 0}, {0, 0}},
     576, 0xc000, 256, 0x4000, 0},
    // type 3
    {0x5c00, 4032, ldc_gain_lut_set_kavo,
     {{0, 0x16b000}, {0x16b000, 0x1000}, {0x16c000, 0x3000}, {0x16f000, 0x8000}, {0, 0}, {0, 0}},
     192, 0x1800, 256, 0x2000, 0},
    // type 4: absolute register numbers, no histogram region (bins come from registers)
    {0, 4092, ldc_gain_lut_set_mirel,
     {{0, 0x5ac000}, {0, 0}, {0x5ac000, 0x18000}, {0x5c4000, 0x10000}, {0x5d4000, 0x4000}, {0x5d8000, 0xa000}},
     768, 0xc000, 256, 0x4000, 96},
};

// Buffers made at binding, in allocation order; freed in reverse.
enum ldc_buf_slot {
  BUF_PR = 0,
  BUF_FW_DATA0,  // fw_data[0..6]
  // The seven slots after BUF_FW_DATA0 have no names of their own, so the jump by 7 keeps them
  // free for the loops that add an index to BUF_FW_DATA0.
  BUF_GLB_HIST_PRE = BUF_FW_DATA0 + 7,
  BUF_BB,
  BUF_HOST_GLB_HIST,
  BUF_HOST_SEG_HIST,
  BUF_BL_MATRIX,
  BUF_FW_DATA7,
  BUF_FW_DATA8,
  BUF_FW_DATA9,
  BUF_FW_DATA10,
  BUF_FW_DATA11,
  BUF_EXT_HIST,
  BUF_FW_DATA12,
  BUF_NUM,
};

// What binding allocated, also what it handed to the host, so unload frees exactly that.
void* ldc_bufs[BUF_NUM];

void clear_region_vaddrs() {
  fw_rmem.region[RMEM_PROFILE].vaddr = nullptr;
  fw_rmem.region[RMEM_GLB_HIST].vaddr = nullptr;
  fw_rmem.region[RMEM_SEG_HIST].vaddr = nullptr;
  fw_rmem.region[RMEM_DUTY].vaddr = nullptr;
}

// Clears every pointer the module stored (its own and the host's) and frees the buffers.
void free_bufs(struct ldc_fw_record* fw) {
  // Tolerates a missing record, conf or stats; the host pointers that cannot be reached are then
  // left untouched and only the module's own memory is released.
  struct ldc_fw_stats* stats = (fw != nullptr && fw->conf != nullptr) ? fw->conf->stats : nullptr;
  // A host pointer is cleared only while it still equals the buffer handed out, so one the host
  // has since replaced survives. These comparisons need the slot values, which is why ldc_bufs is
  // emptied last.
  if (fw != nullptr && fw->bl_matrix == ldc_bufs[BUF_BL_MATRIX]) fw->bl_matrix = nullptr;
  if (stats != nullptr) {
    if (stats->glb_hist == ldc_bufs[BUF_HOST_GLB_HIST]) stats->glb_hist = nullptr;
    if (stats->seg_hist == ldc_bufs[BUF_HOST_SEG_HIST]) stats->seg_hist = nullptr;
    if (stats->ext_hist != nullptr && stats->ext_hist->glb_hist == ldc_bufs[BUF_EXT_HIST])
      stats->ext_hist->glb_hist = nullptr;
  }
  for (int i = 0; i < LDC_FW_DATA_NUM; ++i) fw_data[i] = nullptr;
  glb_hist_pre = nullptr;
  bb_buf = nullptr;
  pr_buf = nullptr;
  // kfree accepts null, so slots that were skipped or not yet reached need no test. Nulling each
  // slot makes a second call harmless.
  for (int i = BUF_NUM - 1; i >= 0; --i) {
    kfree(ldc_bufs[i]);
    ldc_bufs[i] = nullptr;
  }
}

// Works in two passes: allocate every slot first, then publish the pointers to the globals and the
// host. A failure halfway therefore leaves no pointer to a freed buffer. Returns 0 or -ENOMEM.
int ldc_fw_mem_alloc(struct ldc_fw_record* fw, struct ldc_fw_stats* stats) {
  // The cast relies on ldc_grid_fits having already rejected negative rows and columns; a negative
  // count would turn into a huge size.
  const size_t zn = static_cast<size_t>(zone_num);
  size_t sizes[BUF_NUM] = {};
  sizes[BUF_PR] = LDC_PR_BUF_SIZE;
  for (int i = 0; i < 7; ++i) sizes[BUF_FW_DATA0 + i] = zn * sizeof(uint32_t);
  sizes[BUF_GLB_HIST_PRE] = LDC_GLB_HIST_BINS * sizeof(uint32_t);
  sizes[BUF_BB] = zn;
  sizes[BUF_HOST_GLB_HIST] = LDC_GLB_HIST_BINS * sizeof(uint32_t);
  sizes[BUF_HOST_SEG_HIST] = zn * sizeof(struct ldc_zone_stat);
  sizes[BUF_BL_MATRIX] = zn * sizeof(uint32_t);
  // Four words per zone, so a grid of 32 x 48 = 1536 zones takes 24576 bytes here.
  sizes[BUF_FW_DATA7] = 4 * zn * sizeof(uint32_t);
  sizes[BUF_FW_DATA8] = zn * sizeof(uint32_t);
  sizes[BUF_FW_DATA9] = zn * 4 * sizeof(uint32_t);
  sizes[BUF_FW_DATA10] = zn * sizeof(uint32_t);
  sizes[BUF_FW_DATA11] = zn * sizeof(uint32_t);
  sizes[BUF_EXT_HIST] = LDC_GLB_HIST_BINS * sizeof(uint32_t);
  sizes[BUF_FW_DATA12] = LDC_MOTION_WORDS * sizeof(uint32_t);

  for (int i = 0; i < BUF_NUM; ++i) {
    // The extended histogram is optional. Its slot stays null, and the publishing step repeats the
    // same test before it touches ext_hist.
    if (i == BUF_EXT_HIST && stats->ext_hist == nullptr) continue;
    ldc_bufs[i] = kzalloc(sizes[i], GFP_KERNEL);
    if (ldc_bufs[i] == nullptr) {
      // Null is enough here because no host pointer has been written yet.
      free_bufs(nullptr);
      clear_region_vaddrs();
      LDIMERR("%s", "ldc_fw_mem_alloc");
      return -ENOMEM;
    }
  }

  pr_buf = static_cast<char*>(ldc_bufs[BUF_PR]);
  for (int i = 0; i < 7; ++i) fw_data[i] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA0 + i]);
  glb_hist_pre = static_cast<uint32_t*>(ldc_bufs[BUF_GLB_HIST_PRE]);
  bb_buf = static_cast<uint8_t*>(ldc_bufs[BUF_BB]);
  stats->glb_hist = static_cast<uint32_t*>(ldc_bufs[BUF_HOST_GLB_HIST]);
  stats->seg_hist = static_cast<struct ldc_zone_stat*>(ldc_bufs[BUF_HOST_SEG_HIST]);
  fw->bl_matrix = static_cast<uint32_t*>(ldc_bufs[BUF_BL_MATRIX]);
  fw_data[FW_DELAY_RING] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA7]);
  fw_data[FW_SC_DIFF] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA8]);
  fw_data[FW_STAT_PRE] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA9]);
  fw_data[FW_GLB_GAIN] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA10]);
  fw_data[FW_POWER_DUTY] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA11]);
  if (stats->ext_hist != nullptr) stats->ext_hist->glb_hist = static_cast<uint32_t*>(ldc_bufs[BUF_EXT_HIST]);
  fw_data[FW_MOTION] = static_cast<uint32_t*>(ldc_bufs[BUF_FW_DATA12]);
  return 0;
}

// LDC_PX_ARG supplies two arguments, the field width and the address, to match the star in LDC_PX.
void print_region(const char* name, const struct ldc_mem_region& r) {
  LDIMPR("%s: 0x%lx, vaddr: 0x" LDC_PX ", size: 0x%x", name, static_cast<unsigned long>(r.paddr),
         LDC_PX_ARG(r.vaddr), r.size);
}

// Carves the reserved memory and checks that the panel grid fits the chip's buffers.
// 0, or -EINVAL with an error line.
int ldc_rmem_carve(const ldc_chip_layout& lay) {
  // Only computes addresses; the size and grid are checked afterwards, and a failed check takes
  // the virtual pointers away again. On type 0 the duty region lands at base + 0xc4900.
  for (int i = 0; i < RMEM_REGION_NUM; ++i) {
    struct ldc_mem_region& r = fw_rmem.region[i];
    const ldc_region_desc& d = lay.regions[i];
    // An absent region is written as all zero, since its offset of 0 would otherwise make it point
    // at the start of the reserved memory, where the profile lies.
    if (d.size == 0) {
      r = {nullptr, 0, 0};
      continue;
    }
    r.paddr = fw_rmem.base.paddr + d.offset;
    r.size = d.size;
    // Without a mapping every region stays unmapped; the hardware addresses still hold.
    r.vaddr = fw_rmem.base.vaddr != nullptr ? fw_rmem.base.vaddr + d.offset : nullptr;
  }
  if (ldc_chip_type == 4) {
    LDIMPR("ldc_mem_reserved:linux,ldc_mem: paddr: 0x%lx, vaddr: 0x" LDC_PX ", size: 0x%x",
           static_cast<unsigned long>(fw_rmem.base.paddr), LDC_PX_ARG(fw_rmem.base.vaddr), fw_rmem.base.size);
    print_region("profile_mem_paddr", fw_rmem.region[RMEM_PROFILE]);
    print_region("global_hist_paddr", fw_rmem.region[RMEM_GLB_HIST]);
    print_region("seg_hist_paddr", fw_rmem.region[RMEM_SEG_HIST]);
    print_region("duty_paddr", fw_rmem.region[RMEM_DUTY]);
    print_region("rgb_gain_paddr", fw_rmem.region[RMEM_RGB_GAIN]);
    print_region("power_paddr", fw_rmem.region[RMEM_POWER]);
  }

  // For type 0 this is 0xc4900 + 0x2800 = 0xc7100 bytes, for type 4 it is 0x5d8000 + 0xa000 =
  // 0x5e2000. The comparison applies only when the memory is mapped.
  const uint32_t need = ldc_rmem_end(lay);
  if (fw_rmem.base.vaddr != nullptr && fw_rmem.base.size < need) {
    LDIMERR("%s: rmem size 0x%x below 0x%x, exit", "lumora_para_init", fw_rmem.base.size, need);
    for (auto& r : fw_rmem.region) r.vaddr = nullptr;
    return -EINVAL;
  }
  // Must pass before ldc_fw_mem_alloc runs, as the buffer sizes there come from the same grid.
  if (!ldc_grid_fits(lay, seg_row, seg_col)) {
    LDIMERR("%s: panel %d x %d exceeds chip type %d buffers, exit", "lumora_para_init", seg_col, seg_row,
            ldc_chip_type);
    for (auto& r : fw_rmem.region) r.vaddr = nullptr;
    return -EINVAL;
  }
  return 0;
}

// Runs as the last binding step, after the regions are carved and the buffers exist, because the
// callbacks it hands to the host work on that state.
void ldc_install(struct ldc_fw_record* fw) {
  snprintf(fw->ldim_alg_ver, sizeof fw->ldim_alg_ver, "V%s", LDC_ALG_VERSION);
  fw->vsync_cb = ldc_fw_vsync_isr;
  // Tells lumora_exit that there are callbacks and buffers to take back.
  ldc_fw_probe = 1;
  fw->installed = 1;
  ldc_fw_pq_update = 0;
  ldc_fw_profile_update = 255;
  fw->para_print_cb = ldc_fw_alg_para_print;
  fw->initial_cb = ldc_fw_initial;
  fw->info_update_cb = ldc_fw_info_update;
  fw->pq_set_cb = ldc_fw_pq_set;
  fw->profile_set_cb = ldc_fw_profile_set;
  fw->duty_get_cb = ldc_fw_rmem_duty_get;
  fw->duty_set_cb = ldc_fw_rmem_duty_set;
  fw->debug_show_cb = ldc_fw_debug_show;
  fw->debug_store_cb = ldc_fw_debug_store;
  fw->cmd_cb = ldc_fw_cmd;
  set_default_remap_off();
  LDIMPR("load ok, version: %s", fw->ldim_alg_ver);
}

// Every early return leaves ldc_fw_probe at 0 and no callback installed, so lumora_exit has
// nothing to undo. The order matters: the grid and chip type select the layout, the layout drives
// the carve, and installing comes last.
void lumora_para_init(struct ldc_fw_record* fw) {
  struct ldc_fw_conf* conf = fw->conf;
  // Binding runs before the first vsync; it follows the host's print enable as it stands.
  fw_print_en = (fw->fw_ctrl & LDC_CTRL_PRINT_EN) ? 1 : 0;
  if (conf == nullptr || conf->panel == nullptr) {
    LDIMPR("fw->param or conf is null");
    return;
  }
  fw->installed = 0;
  seg_col = conf->panel->col;
  seg_row = conf->panel->row;
  zone_num = seg_row * seg_col;
  LDIMPR("seg_col:%d, seg_row:%d, zone_num:%d", seg_col, seg_row, zone_num);

  // Tested before the fallback for unknown chips, because 255 is also outside the table and would
  // otherwise be driven as type 0.
  if (fw->chip_type == LDC_CHIP_TYPE_NONE) {
    ldc_chip_type = -1;  // no local-dimming hardware
    return;
  }
  // An unknown chip is driven as type 0 rather than indexing past the tables.
  ldc_chip_type = fw->chip_type < LDC_CHIP_TYPE_NUM ? static_cast<int8_t>(fw->chip_type) : 0;
  const ldc_chip_layout& lay = chip_layouts[ldc_chip_type];
  ldc_reg_base = lay.reg_base;
  ldc_max_hist_val = lay.max_hist_val;
  ldc_gain_lut_set = lay.gain_lut_set;
  LDIMPR("chip_type: %d, reg_base: 0x%x", ldc_chip_type, ldc_reg_base);

  if (conf->rmem == nullptr) {
    LDIMERR("%s: rmem is NULL, exit", "lumora_para_init");
    return;
  }
  // The host's description is copied field by field, so a later change to conf->rmem does not
  // reach fw_rmem.
  fw_rmem.flag = conf->rmem->flag;
  fw_rmem.base.size = conf->rmem->size;
  fw_rmem.base.paddr = conf->rmem->paddr;
  fw_rmem.base.vaddr = static_cast<uint8_t*>(conf->rmem->vaddr);
  LDIMPR("ldc resv mem paddr: 0x%lx, vaddr: 0x" LDC_PX ", size: 0x%x", static_cast<unsigned long>(fw_rmem.base.paddr),
         LDC_PX_ARG(fw_rmem.base.vaddr), fw_rmem.base.size);

  // ldc_fw_mem_alloc stores the histogram buffers in this structure and dereferences it without a
  // test of its own.
  if (conf->stats == nullptr) {
    LDIMERR("%s: exit", "lumora_para_init");
    return;
  }
  if (ldc_rmem_carve(lay) != 0) return;
  if (ldc_fw_mem_alloc(fw, conf->stats) != 0) {
    LDIMERR("%s: exit", "lumora_para_init");
    return;
  }
  ldc_install(fw);
}

}  // namespace

// Takes the largest end rather than that of the final entry, since the table may close with empty
// regions, as types 0 to 3 do.
uint32_t ldc_rmem_end(const ldc_chip_layout& lay) {
  uint32_t end = 0;
  for (const ldc_region_desc& d : lay.regions)
    if (d.size != 0 && d.offset + d.size > end) end = d.offset + d.size;
  return end;
}

// Bytes one row of duties takes: pairs of 3 bytes, one padding byte after every 5 pairs.
static uint32_t duty_row_bytes(int cols) {
  // Without this guard zero columns would give zero pairs, and pairs - 1 would wrap to a huge
  // unsigned number.
  if (cols <= 0) return 0;
  const uint32_t pairs = (static_cast<uint32_t>(cols) + 1) / 2;
  // The last pair is counted apart so that no padding is charged after it. 10 columns are 5 pairs
  // and take 12 + 0 + 3 = 15 bytes; 12 columns are 6 pairs and take 15 + 1 + 3 = 19.
  return 3 * (pairs - 1) + (pairs - 1) / 5 + 3;
}

// Each row is charged its full stride, whatever it really uses. On type 0 the limit is 48 columns
// (48 * 6 = 288) by 32 rows (32 * 288 = 0x2400); a 49th column needs 294 bytes and is refused.
bool ldc_grid_fits(const ldc_chip_layout& lay, int rows, int cols) {
  if (rows < 0 || cols < 0) return false;
  const uint32_t r = static_cast<uint32_t>(rows);
  const uint32_t c = static_cast<uint32_t>(cols);
  // Zone statistics: 6 bytes per zone, or pairs in 16 bytes on the chip with padded pairs.
  const uint32_t stat_row = lay.power_stride != 0 ? (c + 1) / 2 * 16 : c * 6;
  if (stat_row > lay.stat_stride || r * lay.stat_stride > lay.stat_buf) return false;
  // For 48 columns on type 0 the row takes 69 + 4 + 3 = 76 of its 80 bytes, so there the
  // statistics stride is the tighter limit.
  if (duty_row_bytes(cols) > lay.duty_stride || r * lay.duty_stride > lay.duty_buf) return false;
  if (lay.power_stride != 0) {
    // At 96 words per row this allows 106 rows, looser than the 64 that stat_buf already imposes
    // on type 4.
    constexpr uint32_t power_buf_words = 10240;
    if (c > lay.power_stride || r * lay.power_stride > power_buf_words) return false;
  }
  return true;
}

// Gives null for anything outside the table, including the -1 that stands for no hardware.
const ldc_chip_layout* ldc_chip_layout_of(int chip_type) {
  return chip_type >= 0 && chip_type < LDC_CHIP_TYPE_NUM ? &chip_layouts[chip_type] : nullptr;
}

extern "C" {

// Each run either binds, re-arms itself once or stops, so at most one poll is pending.
void lumora_probe_work(struct work_struct*) {
  struct ldc_fw_record* fw = cvx_ldim_get_fw();
  if (fw == nullptr) return;
  if (fw->ready == 0) {
    // The counter is compared before it is raised, so 12000 runs re-arm and the next one that
    // still finds the host not ready ends the polling without a message.
    if (fw_valid_counter++ >= LDC_POLL_MAX) return;
    schedule_delayed_work(&ldc_fw_load_work, LDC_POLL_DELAY);
    return;
  }
  lumora_para_init(fw);
}

int lumora_init(void) {
  ldc_pq_load_defaults();
  struct ldc_fw_record* fw = cvx_ldim_get_fw();
  ldc_fw_probe = 0;
  if (fw == nullptr) return 0;
  // Version and size are compared before anything is scheduled, since all later accesses depend on
  // both sides agreeing on the record's layout. A mismatch fails the module load.
  if (fw->para_ver != LDC_FW_PARA_VER) {
    LDIMERR("%s: alg para_ver(%d) not match driver(%d), exit", "lumora_init", LDC_FW_PARA_VER,
            static_cast<int>(fw->para_ver));
    return -1;
  }
  // The host's record size depends on its pointer width; compare with this build's.
  if (fw->para_size != sizeof(struct ldc_fw_record)) {
    LDIMERR("%s: para_size not match, exit", "lumora_init");
    return -1;
  }
  // The mutex, completion and counter are set up before scheduling, because the work may start at
  // once on another CPU.
  mutex_init(&lumora_dbg_mutex);
  init_completion(&ldc_en_step_done);
  fw_valid_counter = 0;
  INIT_DELAYED_WORK(&ldc_fw_load_work, lumora_probe_work);
  // Even the first check goes through the work queue, so loading returns without waiting for the
  // host.
  schedule_delayed_work(&ldc_fw_load_work, 0);
  return 0;
}

void lumora_exit(void) {
  // Comes first: it waits for a running poll and stops it from re-arming. Otherwise a late poll
  // could bind again after the teardown below.
  cancel_delayed_work_sync(&ldc_fw_load_work);
  struct ldc_fw_record* fw = cvx_ldim_get_fw();
  // Binding never completed. A failed allocation has already released its own buffers.
  if (ldc_fw_probe == 0) return;
  if (fw == nullptr) {
    // The host record is gone; the module's own buffers still go back.
    free_bufs(nullptr);
    ldc_fw_probe = 0;
    clear_region_vaddrs();
    return;
  }
  fw_print_en = (fw->fw_ctrl & LDC_CTRL_PRINT_EN) ? 1 : 0;
  // The callbacks are withdrawn before free_bufs; the reverse order would leave the host holding
  // entry points whose buffers are gone.
  fw->installed = 0;
  fw->vsync_cb = nullptr;
  fw->para_print_cb = nullptr;
  fw->initial_cb = nullptr;
  fw->info_update_cb = nullptr;
  fw->pq_set_cb = nullptr;
  fw->profile_set_cb = nullptr;
  fw->duty_get_cb = nullptr;
  fw->duty_set_cb = nullptr;
  fw->debug_show_cb = nullptr;
  fw->debug_store_cb = nullptr;
  fw->cmd_cb = nullptr;
  snprintf(fw->ldim_alg_ver, sizeof fw->ldim_alg_ver, "%s", "not installed");
  ldc_fw_probe = 0;
  // Needs the record to clear the buffer pointers lent to the host, which would otherwise dangle
  // after unload.
  free_bufs(fw);
  clear_region_vaddrs();
  LDIMPR("%s ok", "lumora_exit");
}

}  // extern "C"

module_init(lumora_init);
module_exit(lumora_exit);
