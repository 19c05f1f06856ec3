// Module shell: binds to the host record at load, writes the hardware's start-up settings,
// installs the host callbacks, and programs the size-dependent registers whenever the host
// reports a new input format.
#include "velmoc.h"

#include <kernel/minmax.h>
#include <kernel/module.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "bbd.h"
#include "debug_param.h"
#include "film_detect.h"
#include "global_ctrl.h"
#include "logo.h"
#include "mc_ctrl.h"
#include "me_ctrl.h"
#include "queue.h"
#include "scene.h"
#include "stage_driver.h"
#include "vp_ctrl.h"

namespace {

// The only context instance, reached elsewhere through frc_get_alg_data. Static storage makes it
// all zero until the parameter initialisers run.
struct frc_alg_data alg_data;

// Forward-path registers that must not carry stale sign, phase or field state into a new
// input format.
constexpr uint32_t FRC_REG_FWD_PHS = 0x8150;
constexpr uint32_t FRC_REG_FWD_FID = 0x8151;
constexpr uint32_t FRC_REG_FWD_FID_POSI = 0x8152;
constexpr uint32_t FRC_REG_FWD_SIGN_RO = 0x8178;

// Level 0 still prints the start-up lines, while the forward-path traces of fwd_log_on need level
// 1 or 2. Anything above 2 silences both.
bool startup_log_on() { return frc_dbg_en <= 2; }
bool fwd_log_on() { return frc_dbg_en == 1 || frc_dbg_en == 2; }

// Plain writes in table order, not merges, so a row replaces the whole register, including fields
// that a merge set earlier. Both callers therefore run this before velmoc_input_cfg, which lays
// the size-dependent values on top.
void write_regs_table() {
  for (const frc_reg_row& row : fw_alg_regs_table) KILN_WRITE_FRC_REG_BY_CPU(row.reg, row.value);
}

// Read, replace the masked bits, write back.
void merge_reg(uint32_t reg, uint32_t value, uint32_t mask) {
  uint32_t image = KILN_READ_FRC_REG(reg);
  frc_config_reg_value(value, mask, &image);
  KILN_WRITE_FRC_REG_BY_CPU(reg, image);
}

// Both fields go into one image and out in one write, so the hardware never sees one new field
// beside an old one.
void merge_reg2(uint32_t reg, uint32_t v0, uint32_t m0, uint32_t v1, uint32_t m1) {
  uint32_t image = KILN_READ_FRC_REG(reg);
  frc_config_reg_value(v0, m0, &image);
  frc_config_reg_value(v1, m1, &image);
  KILN_WRITE_FRC_REG_BY_CPU(reg, image);
}

// Works only for a power of two in a, because the mask is built from a - 1. With a = 16, 1080
// becomes 1088; with a = 8 it stays 1080, and 0 stays 0.
uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1u) & ~(a - 1u); }

// Signed shift of a window size as the hardware counts it: a zero size gives -1, which
// lands as all ones in an unsigned register field.
int32_t size_shr(int32_t v, uint32_t s) { return v >> (s & 31u); }

// Each register is read first and written only if it holds something to clear, so a register
// already in order gets no write. The sign and phase registers lose single bits and keep the rest;
// the two field registers are zeroed whole.
void fix_forward_path() {
  static const char fn[] = "velmoc_param_init";
  uint32_t v = KILN_READ_FRC_REG(FRC_REG_FWD_SIGN_RO);
  // The mask covers bits 28 and 29. A value of 0x30000005 is written back as 0x00000005.
  if ((v & 0x30000000u) != 0) {
    if (fwd_log_on()) printk(KERN_INFO "frc: %s  read FRC_REG_FWD_SIGN_RO_16e: %8x", fn, v);
    v &= ~0x30000000u;
    KILN_WRITE_FRC_REG_BY_CPU(FRC_REG_FWD_SIGN_RO, v);
    if (fwd_log_on()) printk(KERN_INFO "frc: set FRC_REG_FWD_SIGN_RO %8x", v);
  }
  v = KILN_READ_FRC_REG(FRC_REG_FWD_PHS);
  if ((v & 0x20000000u) != 0) {
    if (fwd_log_on()) printk(KERN_INFO "frc: %s  read FRC_REG_FWD_PHS_146: %8x", fn, v);
    v &= ~0x20000000u;
    KILN_WRITE_FRC_REG_BY_CPU(FRC_REG_FWD_PHS, v);
    if (fwd_log_on()) printk(KERN_INFO "frc: set FRC_REG_FWD_PHS %8x", v);
  }
  v = KILN_READ_FRC_REG(FRC_REG_FWD_FID);
  if (v != 0) {
    if (fwd_log_on()) printk(KERN_INFO "frc: %s  read FRC_REG_FWD_FID_147: %8x", fn, v);
    v = 0;
    KILN_WRITE_FRC_REG_BY_CPU(FRC_REG_FWD_FID, v);
    if (fwd_log_on()) printk(KERN_INFO "frc: set FRC_REG_FWD_FID %8x", v);
  }
  v = KILN_READ_FRC_REG(FRC_REG_FWD_FID_POSI);
  if (v != 0) {
    if (fwd_log_on()) printk(KERN_INFO "frc: %s  read FRC_REG_FWD_FID_POSI_148: %8x", fn, v);
    v = 0;
    KILN_WRITE_FRC_REG_BY_CPU(FRC_REG_FWD_FID_POSI, v);
    if (fwd_log_on()) printk(KERN_INFO "frc: set FRC_REG_FWD_FID_POSI %8x", v);
  }
}

// Classes by the aligned size less one; 3 takes 1920 x 1080 and every size outside the rest.
uint8_t resolution_class(int32_t W, int32_t H) {
  // The arguments are last indexes, so 3840 x 2160 arrives as 3839, 2159 and gives 1, 3840 x 1080
  // gives 2, and 1280 x 720 (1279, 719) gives 5. The ranges do not overlap, so the order of the
  // tests does not matter.
  if (W >= 1921 && W <= 3840 && H >= 1081 && H <= 2160) return 1;
  if (W >= 1921 && W <= 3840 && H >= 721 && H <= 1080) return 2;
  if (W >= 1281 && W <= 1440 && H >= 721 && H <= 960) return 4;
  if (W >= 721 && W <= 1280 && H >= 481 && H <= 720) return 5;
  if (W >= 500 && W <= 720 && H >= 300 && H <= 480) return 6;
  return 3;
}

// Runs the same eight initialisers as param_inits_at_reinit in a different order, with the global
// and ME ones first in both. A block added to one list has to go into the other as well.
void param_inits_at_load(struct frc_alg_data* ctx) {
  velmoc_global_init(ctx);
  frc_me_param_init(ctx);
  frc_bbd_param_init(ctx);
  frc_film_param_init(ctx);
  frc_vp_param_init(ctx);
  frc_mc_param_init(ctx);
  frc_logo_param_init(ctx);
  frc_scene_param_init(ctx);
}

void param_inits_at_reinit(struct frc_alg_data* ctx) {
  velmoc_global_init(ctx);
  frc_me_param_init(ctx);
  frc_vp_param_init(ctx);
  frc_mc_param_init(ctx);
  frc_bbd_param_init(ctx);
  frc_logo_param_init(ctx);
  frc_film_param_init(ctx);
  frc_scene_param_init(ctx);
}

}  // namespace

extern "C" {

const char frc_alg_ver[] = "frcalg_ver:kiln_frc_alg_20260616_5613_mirel";

// These four have external linkage and are reset together by velmoc_clear_state, at load and at
// re-initialisation.
int32_t glb_mot_seq[60];
int32_t dae_buffer_id[16];
int32_t force_idx_empty;
int32_t fw_sw_inp_ctrl_cnt;

// Returns the address of a static object, so the result is never null and the callers here do not
// test it.
struct frc_alg_data* frc_get_alg_data(void) { return &alg_data; }

void frc_reg_init(void) {}

void velmoc_clear_state(void) {
  // sizeof gives the full byte size only while these are true arrays; turned into pointers, they
  // would be cleared only in part.
  memset(glb_mot_seq, 0, sizeof glb_mot_seq);
  memset(dae_buffer_id, 0, sizeof dae_buffer_id);
  force_idx_empty = 0;
  fw_sw_inp_ctrl_cnt = 0;
  reset_queue();
}

// Takes the aligned sizes themselves, not the last indexes. The order matters: the shift fields of
// 0x812D are written first and read back further down to derive the ME windows.
void velmoc_param_init(uint32_t w, uint32_t h, int32_t mode) {
  // ME downscale: vertical shift v, horizontal shift s.
  const uint32_t v = mode == 1 ? 2u : 1u;
  // Mode 0 shifts both directions by 1, mode 1 both by 2, and any other mode shifts the height by
  // 1 and the width by 2.
  const uint32_t s = mode == 0 ? 1u : 2u;
  // Unsigned on purpose: a zero size wraps to all ones instead of being undefined.
  const uint32_t wm1 = w - 1u;
  const uint32_t hm1 = h - 1u;
  const int32_t wi = static_cast<int32_t>(w);
  const int32_t hi = static_cast<int32_t>(h);

  // Bits 4-5 take the vertical shift and bits 6-7 the horizontal one: 0x50 is 1 and 1, 0xA0 is 2
  // and 2, 0x90 is 1 vertical and 2 horizontal.
  merge_reg(0x812D, mode == 0 ? 0x50u : (mode == 1 ? 0xA0u : 0x90u), 0xF0u);
  {
    // The same pair of shifts goes in twice, from bit 2 and from bit 18, vertical below
    // horizontal. Bits 14-15 become 1 in every mode. All three merges share one read and one
    // write.
    uint32_t image = KILN_READ_FRC_REG(0x812C);
    frc_config_reg_value(mode == 0 ? 0x14u : (mode == 1 ? 0x28u : 0x24u), 0x3Cu, &image);
    frc_config_reg_value(mode == 0 ? 0x140000u : (mode == 1 ? 0x280000u : 0x240000u), 0x3C0000u, &image);
    frc_config_reg_value(0x4000u, 0xC000u, &image);
    KILN_WRITE_FRC_REG_BY_CPU(0x812C, image);
  }
  merge_reg(0x812B, 0, 0x03000000u);

  const uint32_t o = KILN_READ_FRC_REG(0xA100);
  // Two bits plus 2 give 2 to 5, which fits the three-bit fields at bit 0 and bit 4, so neither
  // sum carries into its neighbour.
  merge_reg2(0xA602, (o & 3u) + 2u, 0x7u, (o & 0x30u) + 0x20u, 0x70u);
  const uint32_t d = (o & 3u) + 2u;
  // A whole-register write. With the low two bits of o at 0, d is 2 and the value comes to
  // 0xD8400.
  KILN_WRITE_FRC_REG_BY_CPU(0xA608, ((d << 14) & 0x8C000u) | (d << 17) | 0x90000u | 0x400u);

  // The fields hold each shift plus 2: 3 for a shift of 1, 4 for a shift of 2.
  merge_reg2(0xE81B, v == 2 ? 0x40u : 0x30u, 0x70u, s == 2 ? 0x400u : 0x300u, 0x700u);
  merge_reg2(0xE400, v == 2 ? 2u : 1u, 0xFu, s == 2 ? 0x200u : 0x100u, 0xF00u);
  // The low byte is 8 * s and the field at bit 8 is 4 * s + 1, so s = 2 gives 16 and 9, and s = 1
  // gives 8 and 5.
  merge_reg2(0xE401, s == 2 ? 0x10u : 8u, 0xFFu, s == 2 ? 0x900u : 0x500u, 0x3F00u);
  KILN_WRITE_FRC_REG_BY_CPU(0xE48E, 0x20204040u);

  KILN_WRITE_FRC_REG_BY_CPU(0xE302, hm1);
  KILN_WRITE_FRC_REG_BY_CPU(0xE303, wm1);
  // Last index after the downscale: in mode 0 a height of 1080 gives 539 and a width of 1920 gives
  // 959.
  KILN_WRITE_FRC_REG_BY_CPU(0x8C04, static_cast<uint32_t>(size_shr(hi, v) - 1));
  KILN_WRITE_FRC_REG_BY_CPU(0x8C05, static_cast<uint32_t>(size_shr(wi, s) - 1));
  KILN_WRITE_FRC_REG_BY_CPU(0x8134, hm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8136, hm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8138, hm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x813A, hm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8135, wm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8137, wm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8139, wm1);
  KILN_WRITE_FRC_REG_BY_CPU(0x813B, wm1);
  KILN_WRITE_FRC_REG_BY_CPU(0xE819, wm1 << 16);
  KILN_WRITE_FRC_REG_BY_CPU(0xE81A, hm1 << 16);

  // Window end: x in the upper half, y in the lower.
  const uint32_t end = (wm1 << 16) | hm1;
  // Windows are written as a zero start followed by this end. For 1920 x 1080 the end is
  // 0x077F0437, that is 1919 and 1079.
  KILN_WRITE_FRC_REG_BY_CPU(0x811B, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0x811C, end);
  (void)KILN_READ_FRC_REG(0xE600);
  KILN_WRITE_FRC_REG_BY_CPU(0x8129, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0x812A, end);
  KILN_WRITE_FRC_REG_BY_CPU(0xE405, 0);

  // Has to follow the merge into 0x812D above; read earlier, it would give the shifts of the
  // previous format.
  const uint32_t r812d = KILN_READ_FRC_REG(0x812D);
  const uint32_t px = (r812d >> 6) & 3u;
  const uint32_t py = (r812d >> 4) & 3u;
  const uint32_t me_h = static_cast<uint32_t>(size_shr(hi, py) - 1);
  const uint32_t me_w = static_cast<uint32_t>(size_shr(wi, px) - 1);
  KILN_WRITE_FRC_REG_BY_CPU(0xE406, me_h | (me_w << 16));
  KILN_WRITE_FRC_REG_BY_CPU(0xE407, 0);

  // A second shift on top of the ME one, bits 16-18 for the height and 19-21 for the width. The
  // merge above cleared only bits 24-25, so these fields hold whatever was set before. With py = 1
  // and a = 2, a height of 1080 gives 135 - 1 = 134.
  const uint32_t r812b = KILN_READ_FRC_REG(0x812B);
  const uint32_t a = (r812b >> 16) & 7u;
  const uint32_t b = (r812b >> 19) & 7u;
  const uint32_t rg_h = static_cast<uint32_t>(size_shr(size_shr(hi, py), a) - 1);
  const uint32_t rg_w = static_cast<uint32_t>(size_shr(size_shr(wi, px), b) - 1);
  KILN_WRITE_FRC_REG_BY_CPU(0xE408, rg_h | (rg_w << 16));

  KILN_WRITE_FRC_REG_BY_CPU(0xE316, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xE317, end);
  KILN_WRITE_FRC_REG_BY_CPU(0xE314, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xE315, end);
  KILN_WRITE_FRC_REG_BY_CPU(0xE307, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xE308, end);

  KILN_WRITE_FRC_REG_BY_CPU(0x8C06, 0);
  // The two terms agree when the size is a multiple of the downscale step, as 1080 with py = 1
  // gives 539 both ways. Otherwise the second is smaller and leaves out the partial last row: 1081
  // gives 540 and 539.
  const int32_t lim_h = min(size_shr(hi - 1, py), size_shr(hi, py) - 1);
  const int32_t lim_w = min(size_shr(wi - 1, px), size_shr(wi, px) - 1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8C07, static_cast<uint32_t>(lim_h) | (static_cast<uint32_t>(lim_w) << 16));

  fix_forward_path();
}

// Run by the host through input_cfg_cb and also from load and re-initialisation. The queue is
// reset even when the record is null, and the result is 0 in either case.
int velmoc_input_cfg(struct frc_host_data* rec) {
  queue_ini();
  if (rec == nullptr) return 0;
  struct frc_alg_data* ctx = frc_get_alg_data();

  const int32_t mode = rec->align_mode;
  // The alignment follows the mode's downscale, so the aligned sizes divide evenly by the ME step.
  // In mode 1, 1920 x 1080 becomes 1920 x 1088, giving W = 1919 and H = 1087, because W and H hold
  // the last index.
  const uint32_t wa = mode == 0 ? 8u : 16u;
  const uint32_t ha = mode == 0 || mode == 2 ? 8u : 16u;
  const int32_t W = static_cast<int32_t>(align_up(rec->in_hsize, wa)) - 1;
  const int32_t H = static_cast<int32_t>(align_up(rec->in_vsize, ha)) - 1;

  ctx->glb_state.in_resolution = resolution_class(W, H);
  velmoc_param_init(static_cast<uint32_t>(W + 1), static_cast<uint32_t>(H + 1), mode);

  struct frc_bbd_ctrl_para* bbd = &ctx->g_stbbdctrl_para;
  const uint16_t w16 = static_cast<uint16_t>(W);
  const uint16_t h16 = static_cast<uint16_t>(H);
  bbd->bbd_win_w = w16;
  // Entries 2 and 3 of the four position arrays get the last column and the last row, so a new
  // format starts with the full picture as the lower right corner. Entries 0 and 1 are not written
  // here.
  bbd->motion_posi_mem[2] = w16;
  bbd->last_final_posi[2] = w16;
  bbd->last_cand_posi[2] = w16;
  bbd->force_final_posi[2] = w16;
  bbd->bbd_win_h = h16;
  bbd->motion_posi_mem[3] = h16;
  bbd->last_final_posi[3] = h16;
  bbd->last_cand_posi[3] = h16;
  bbd->force_final_posi[3] = h16;
  // The logo block gets the size itself, hence the + 1, unlike the window fields above.
  ctx->logo_state_2.logo_hsize = static_cast<uint16_t>(W + 1);
  ctx->logo_state_2.logo_vsize = static_cast<uint16_t>(H + 1);

  // Copies the opposite way to frc_memc_level. A level that the host changed in the record without
  // calling memc_level_cb is overwritten here by the context's value.
  rec->memc_level = ctx->g_stfrcglb_para.ctm_dejudder_level;
  rec->dejudder_level_1 = ctx->g_stfrcglb_para.ctm_dejudder_level_1;
  rec->deblur_level = ctx->g_stfrcglb_para.ctm_deblur_level;

  frc_bbd_init_xyxy();
  frc_off_film_init(ctx, rec);

  if (startup_log_on())
    printk(KERN_INFO "frc: %s: input_hsize = %d, input_vsize = %d", "velmoc_input_cfg", W, H);
  return 0;
}

void frc_memc_level(struct frc_host_data* rec) {
  if (rec == nullptr) return;
  const uint8_t level = rec->memc_level;
  if (level <= 4)
    printk(KERN_INFO "frc_data_alg: level_low");
  else if (level <= 7)
    printk(KERN_INFO "frc_data_alg: level_mid");
  else if (level <= 10)
    printk(KERN_INFO "frc_data_alg: level_high");
  // Levels are stored as given, also those above 10, which only skip the log line.
  struct frc_glb_ctrl_para* glb = &frc_get_alg_data()->g_stfrcglb_para;
  glb->ctm_dejudder_level = rec->memc_level;
  glb->ctm_dejudder_level_1 = rec->dejudder_level_1;
  glb->ctm_deblur_level = rec->deblur_level;
}

void velmoc_alg_reinit(struct frc_host_data* rec) {
  if (rec == nullptr) {
    printk(KERN_INFO "frc_data_alg: init failed");
    return;
  }
  struct frc_alg_data* ctx = frc_get_alg_data();
  printk(KERN_INFO "velmoc_alg: %s : %.64s [chip:%4d] ok", "velmoc_alg_reinit", rec->version, rec->chip_id);
  // The order builds up in layers: table values, cleared state, parameter defaults, then the input
  // format. velmoc_input_cfg comes last so that its registers and window positions are not
  // overwritten by the earlier steps.
  write_regs_table();
  velmoc_clear_state();
  param_inits_at_reinit(ctx);
  rec->base_TC_level = ctx->g_stFbCtrl_Para.base_TC_level;
  velmoc_input_cfg(rec);
}

int velmoc_alg_driver_init(void) {
  struct frc_host_data* rec = kiln_get_fw_data();
  // Fails before any register or callback has been touched, so nothing needs undoing.
  if (rec == nullptr) {
    printk(KERN_INFO "velmoc: init failed");
    return -1;
  }
  struct frc_alg_data* ctx = frc_get_alg_data();

  memset(rec->version, 0, sizeof rec->version);
  // The field is zeroed first, so a shorter string ends in zeros. A string that fills the field
  // has no terminator, which is why the prints limit it with %.64s.
  memcpy(rec->version, frc_alg_ver, min(strlen(frc_alg_ver), sizeof rec->version));
  printk(KERN_INFO "velmoc: %s : %.64s [chip:%4d] ok", "velmoc_alg_driver_init", rec->version, rec->chip_id);

  write_regs_table();
  if (startup_log_on()) printk(KERN_INFO "frc: fw_regs_table[%d] init done", FRC_ALG_REGS_NUM);

  velmoc_clear_state();
  velmoc_input_cfg(rec);
  param_inits_at_load(ctx);
  rec->base_TC_level = ctx->g_stFbCtrl_Para.base_TC_level;

  // Callbacks are installed last, once the registers, the state and the defaults are in place,
  // because the host may call them as soon as they are set.
  rec->input_cfg_cb = velmoc_input_cfg;
  rec->memc_level_cb = frc_memc_level;
  rec->dbg_show_cb = frc_alg_dbg_show;
  rec->dbg_store_cb = frc_alg_dbg_stor;
  rec->reinit_cb = velmoc_alg_reinit;
  rec->inp_frame_cb = frc_sw_inp;
  rec->dae_frame_cb = frc_sw_dae;
  rec->mc_frame_cb = frc_sw_mc;
  rec->mc_vsync_cb = frc_sw_mc_vsync;
  return 0;
}

void velmoc_alg_driver_exit(void) {
  struct frc_host_data* rec = kiln_get_fw_data();
  if (rec == nullptr) {
    printk(KERN_INFO "frc_data_alg: init failed");
    return;
  }
  // Mirrors the list in velmoc_alg_driver_init. A callback added there must be cleared here too,
  // or the host would keep a pointer into unloaded code.
  rec->input_cfg_cb = nullptr;
  rec->memc_level_cb = nullptr;
  rec->dbg_show_cb = nullptr;
  rec->dbg_store_cb = nullptr;
  rec->reinit_cb = nullptr;
  rec->inp_frame_cb = nullptr;
  rec->dae_frame_cb = nullptr;
  rec->mc_frame_cb = nullptr;
  rec->mc_vsync_cb = nullptr;
  printk(KERN_INFO "velmoc_alg: %s: %.64s ...... ok", "velmoc_alg_driver_exit", rec->version);
}

}  // extern "C"

module_init(velmoc_alg_driver_init);
module_exit(velmoc_alg_driver_exit);
MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("velmoc: frame-rate-conversion control");
// Asks modprobe to load cvx_media first. This is only a load-order hint, not a symbol dependency.
MODULE_SOFTDEP("pre: cvx_media");
