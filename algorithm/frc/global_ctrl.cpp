// Global control: follows the stream's rates, sizes, game mode and vendor preset, and the
// customer's dejudder and deblur levels, and derives the stream-wide outputs every other
// block reads (dejudder off, forced fallback, cinema shift, anti-aliasing words).
#include "global_ctrl.h"

#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "dbg_field.h"
#include "frc_trace.h"
#include "region_fb.h"
#include "seven_seg.h"

namespace {

// One custom fallback parameter set, copied into the fallback block when the vendor changes.
// Its 35 fields in set order, named as in the fallback block.
#define FRC_CUSTOM_SET_FIELDS(X) \
  X(uint8_t, fb_gain_gmv_ratio_l) \
  X(uint8_t, fb_scn_chg_gain2) \
  X(uint8_t, TC_gain_buf0) \
  X(uint8_t, TC_gain_buf1) \
  X(uint8_t, TC_gain_buf2) \
  X(uint8_t, TC_gain_buf3) \
  X(uint8_t, TC_gain_buf4) \
  X(uint8_t, TC_gain_buf5) \
  X(uint8_t, TC_gain_buf6) \
  X(uint8_t, TC_gain_buf7) \
  X(uint8_t, TC_gain_buf8) \
  X(uint8_t, TC_gain_buf9) \
  X(uint8_t, region_fb_scn_chg_gain2) \
  X(uint8_t, region_TC_gain_buf0) \
  X(uint8_t, region_TC_gain_buf1) \
  X(uint8_t, region_TC_gain_buf2) \
  X(uint8_t, region_TC_gain_buf3) \
  X(uint8_t, region_TC_gain_buf4) \
  X(uint8_t, region_TC_gain_buf5) \
  X(uint8_t, region_TC_gain_buf6) \
  X(uint8_t, region_TC_gain_buf7) \
  X(uint8_t, region_TC_gain_buf8) \
  X(uint8_t, region_fallback_level_calc_max) \
  X(uint8_t, region_fb_gain_gmv_ratio_l) \
  X(uint32_t, base_region_TC_th_l) \
  X(uint8_t, gmv_ratio_sel) \
  X(uint8_t, base_TC_level) \
  X(uint8_t, base_region_TC_level) \
  X(uint8_t, glb_tc_iir_up) \
  X(uint8_t, glb_tc_iir_dn) \
  X(uint8_t, TC_th_iir_up) \
  X(uint8_t, TC_th_iir_dn) \
  X(uint8_t, fb_level_iir_up) \
  X(uint8_t, fb_level_iir_dn) \
  X(uint8_t, glb_region_fb_var_en)

// The field list is expanded twice, here as members and in frc_custom_param_init as assignments,
// so every name in it must also exist in frc_fb_ctrl_para. Its order is the order of the numbers
// in para_ctm: moving a field without moving its column shifts the values into the wrong members.
struct custom_param_set {
#define X(type, name) type name;
  FRC_CUSTOM_SET_FIELDS(X)
#undef X
};

// One set for each group of 16 vendor codes from 0 to 175, matching the division in
// global_param_refresh.
#define FRC_CTM_SETS 11
// Rows are filled by position and indexed by para_ctm_use. Vendor 53, for example, gives 53 / 16 =
// 3 and so the row marked set 3. A row with too few numbers would still compile, with its last
// fields set to zero.
const custom_param_set para_ctm[FRC_CTM_SETS] = {
    {24, 40, 16, 13, 12, 11, 11, 10, 8, 7, 6, 5, 40, 16, 10, 5, 5, 5, 5, 5, 5, 5, 10, 24, 3700, 1, 19, 16, 20, 220, 200, 220, 220, 220, 1},  // set 0
    {24, 20, 16, 14, 12, 10, 7, 7, 5, 5, 3, 2, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 1
    {24, 20, 16, 14, 12, 10, 7, 7, 5, 5, 3, 2, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 2
    {24, 40, 16, 14, 13, 12, 11, 10, 10, 9, 8, 8, 40, 16, 13, 10, 10, 8, 8, 5, 5, 5, 40, 20, 2670, 6, 24, 24, 30, 180, 232, 64, 236, 160, 0},  // set 3
    {24, 20, 16, 14, 12, 10, 7, 7, 5, 5, 3, 2, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 4
    {24, 20, 16, 14, 12, 10, 7, 7, 5, 5, 3, 2, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 5
    {24, 20, 16, 14, 12, 10, 7, 7, 5, 5, 3, 2, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 6
    {16, 40, 16, 13, 10, 10, 8, 8, 8, 8, 8, 8, 40, 16, 13, 10, 10, 8, 8, 5, 5, 5, 40, 20, 2670, 0, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 7
    {24, 20, 16, 13, 12, 11, 11, 10, 8, 7, 6, 5, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 232, 64, 236, 180, 1},  // set 8
    {24, 20, 16, 13, 12, 11, 11, 10, 8, 7, 6, 5, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 60, 24, 3700, 1, 16, 16, 20, 240, 200, 220, 220, 240, 1},  // set 9
    {24, 20, 16, 13, 12, 11, 11, 10, 8, 7, 6, 5, 20, 16, 10, 5, 5, 5, 5, 5, 5, 5, 40, 24, 3700, 1, 16, 16, 20, 240, 200, 220, 220, 240, 1},  // set 10
};

// Register codes of the MC fallback levels 0 to 10.
#define FRC_FB_LEVELS 11
// The codes are not evenly spaced: level 3 gives 4 and level 10 gives 15. Each fits the 4-bit
// fields that mc_fallback_write_regs fills, and the order is rising, so a higher level never gives
// a lower code.
const uint8_t fallback_level[FRC_FB_LEVELS] = {0, 1, 2, 4, 6, 7, 9, 10, 12, 14, 15};

#define FRC_REG_GLB_INFO_2 0xA10Bu
#define FRC_REG_MC_FB_MODE 0xE60Eu
#define FRC_REG_MC_RGN_SCALE 0xE60Fu
// The column index is added to this address and to the one for rows 4-7. Both blocks have room for
// 12 columns: 0xE610 + 12 reaches 0xE61C, and 0xE61C + 12 reaches 0xE628, which holds another
// register.
#define FRC_REG_MC_RGN_LVL_LO 0xE61Cu  // rows 0-3, one word per column
#define FRC_REG_MC_RGN_LVL_HI 0xE610u  // rows 4-7
#define FRC_REG_MC_FB 0xE60Au
#define FRC_REG_MC_RGN_GRID 0xE628u
#define FRC_REG_AA_PPS 0xCA01u

// A level from the fallback state as an index of the code table: never above the block's
// maximum, never past the table.
uint32_t fb_level_index(const struct frc_alg_data* ctx, uint32_t level) {
  // With a maximum of 7, level 9 becomes 7. With a maximum of 20, level 12 becomes 10, the last
  // entry of the table.
  return min(min(level, static_cast<uint32_t>(ctx->g_stFbCtrl_Para.fallback_level_max)),
             static_cast<uint32_t>(FRC_FB_LEVELS - 1));
}

// Both directions of shift are defined: a negative count shifts right.
uint32_t shift_signed(uint32_t v, int32_t s) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such counts return 0, as if
  // every bit had been shifted out.
  if (s >= 32 || s <= -32) return 0;
  return s >= 0 ? v << s : v >> -s;
}

// Places value at bit lsb of a register image held in memory; the caller still has to write the
// image to the hardware. For lsb 16 and width 4 the mask is 0xF0000. Callers cut value to the
// field width themselves, since only the mask is limited here.
void set_field(uint32_t* image, uint32_t value, uint32_t lsb, uint32_t width) {
  // Width 32 needs its own case because 1u << 32 is undefined.
  const uint32_t mask = ((width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1u)) << lsb;
  frc_config_reg_value(value << lsb, mask, image);
}

// Snaps a measured rate to its nominal value, so jitter of one count does not look like a new
// stream: 23 and 24 both give 24, 59 to 61 give 60. Rates between the bands, such as 27 or 75,
// pass through unchanged.
uint16_t norm_in_rate(uint32_t r) {
  struct band {
    uint16_t lo, hi, to;
  };
  // The bands must not overlap, because the first match wins. 24 and 25 are separate rates, so 24
  // closes one band and 25 belongs to none but its own neighbour's gap.
  static const band bands[] = {{7, 8, 8},       {9, 10, 10},    {11, 13, 12},   {14, 16, 15},
                               {23, 24, 24},    {25, 26, 25},   {29, 31, 30},   {49, 51, 50},
                               {59, 61, 60},    {99, 101, 100}, {119, 121, 120}};
  for (const band& b : bands)
    if (r >= b.lo && r <= b.hi) return b.to;
  return static_cast<uint16_t>(r);
}

// Fewer bands than for the input: low rates are not snapped, so 23 stays 23 here while
// norm_in_rate turns it into 24.
uint16_t norm_out_rate(uint32_t r) {
  if (r >= 49 && r <= 51) return 50;
  if (r >= 59 && r <= 61) return 60;
  if (r >= 99 && r <= 101) return 100;
  if (r >= 119 && r <= 121) return 120;
  return static_cast<uint16_t>(r);
}

// The argument is the vendor code divided by 16, so cases 2 and 3 cover vendors 32 to 63, case 9
// covers 144 to 159 and case 10 covers 160 to 175.
uint32_t vendor_cadence_mask(uint32_t v16) {
  switch (v16) {
    case 2:
    case 3:
      return 0x044EE6FFu;
    case 9:
      return 0x000E06FFu;
    case 10:
      return 0x024EE6FFu;
    default:
      return 0x000EE6FFu;
  }
}

// Expects a rate already passed through norm_in_rate, as the cases test exact values: a raw 59
// would miss the case for 60 and take the default. Rates up to 25 give 0, which leaves no cadence
// bit set whatever the vendor.
uint32_t rate_cadence_mask(uint32_t r, uint32_t v16) {
  if (r <= 25) return 0;
  if (r == 30) return 0x83u;
  if (r < 49) return 0xC3u;
  switch (r) {
    case 50:
      return 0x000E0003u;
    case 60:
      return v16 == 3 ? 0x46FFu : v16 == 2 ? 0x06FFu : 0x66FFu;
    case 100:
      return 0x04000043u;
    case 120:
      return 0x02406043u;
    case 144:
      return 0x8001u;
    default:
      return 0x000EE6FFu;
  }
}

// Only stores the four words; global_write_regs sends them to the registers. The last call in a
// pass therefore decides what the hardware gets.
void set_aa_pps(struct frc_glb_state* g, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  g->aa_pps_words[0] = a;
  g->aa_pps_words[1] = b;
  g->aa_pps_words[2] = c;
  g->aa_pps_words[3] = d;
}

}  // namespace

// The rates, sizes and glb_info words listed here are rewritten by global_param_refresh. The
// force_ entries are set in this file only at init and read on each pass, so a value placed there
// keeps its effect.
const struct frc_dbg_field glb_ctrl_fields[] = {
    FRC_DBG_FIELD(g_stfrcglb_para, clear_all_7_flag_en),
    FRC_DBG_FIELD(g_stfrcglb_para, drv_frc_in_frm_rate),
    FRC_DBG_FIELD(g_stfrcglb_para, drv_frc_out_frm_rate),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_input_frame_rate),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_output_frame_rate),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_input_hsize),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_input_vsize),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_output_hsize),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_output_vsize),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_input_n),
    FRC_DBG_FIELD(g_stfrcglb_para, frc_output_m),
    FRC_DBG_FIELD(g_stfrcglb_para, glb_info_1),
    FRC_DBG_FIELD(g_stfrcglb_para, glb_info_2),
    FRC_DBG_FIELD(g_stfrcglb_para, cur_vendor),
    FRC_DBG_FIELD(g_stfrcglb_para, ctm_dejudder_level),
    FRC_DBG_FIELD(g_stfrcglb_para, ctm_dejudder_level_1),
    FRC_DBG_FIELD(g_stfrcglb_para, ctm_deblur_level),
    FRC_DBG_FIELD(g_stfrcglb_para, two_frame_mode_en),
    FRC_DBG_FIELD(g_stfrcglb_para, frm_delay_mode),
    FRC_DBG_FIELD(g_stfrcglb_para, use_rpt_frm_num),
    FRC_DBG_FIELD(g_stfrcglb_para, bad_use_rpt_frm_num),
    FRC_DBG_FIELD(g_stfrcglb_para, phase_fb_half_en),
    FRC_DBG_FIELD(g_stfrcglb_para, phase_fb_half_level),
    FRC_DBG_FIELD(g_stfrcglb_para, force_ctm_vendor),
    FRC_DBG_FIELD(g_stfrcglb_para, force_ctm_dejudder_level),
    FRC_DBG_FIELD(g_stfrcglb_para, force_ctm_dejudder_level_1),
    FRC_DBG_FIELD(g_stfrcglb_para, force_ctm_deblur_level),
    FRC_DBG_FIELD(g_stfrcglb_para, fw_glb_en),
    FRC_DBG_FIELD(g_stfrcglb_para, dump_glb_motion_all),
    FRC_DBG_FIELD(g_stfrcglb_para, glb_w_regs_en),
    FRC_DBG_FIELD(g_stfrcglb_para, glb_w_regs_bits_ctrl),
    FRC_DBG_FIELD(g_stfrcglb_para, force_aa_pps_mode),
    FRC_DBG_FIELD(g_stfrcglb_para, force_7_flag_move),
    FRC_DBG_FIELD(g_stfrcglb_para, mc_w_reg_vsync),
};
const struct frc_dbg_table frc_dbg_table_glb_ctrl = {"g_stfrcglb_para", glb_ctrl_fields,
                                                     FRC_DBG_COUNT(glb_ctrl_fields)};

extern "C" {

// Sets the defaults and clears the derived state. As para_ctm_use becomes 0 too, a call to
// frc_custom_param_init before the first refresh loads set 0.
void velmoc_global_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_glb_ctrl_para* p = &ctx->g_stfrcglb_para;
  p->clear_all_7_flag_en = 0;
  p->drv_frc_in_frm_rate = 0;
  p->drv_frc_out_frm_rate = 0;
  p->frc_input_frame_rate = 0;
  p->frc_output_frame_rate = 0;
  p->frc_input_hsize = 0;
  p->frc_input_vsize = 0;
  p->frc_output_hsize = 0;
  p->frc_output_vsize = 0;
  p->frc_input_n = 1;
  p->frc_output_m = 1;
  p->glb_info_1 = 0;
  p->glb_info_2 = 0;
  p->cur_vendor = 255;  // no preset applied yet: the first frame applies the host's
  // Level 10 is outside both ranges that raise the fallback in custom_mode_ctrl and is not 0, so
  // by default dejudder forces nothing.
  p->ctm_dejudder_level = 10;
  p->ctm_dejudder_level_1 = 0;
  p->ctm_deblur_level = 10;
  p->two_frame_mode_en = 0;
  p->frm_delay_mode = 2;
  p->use_rpt_frm_num = 1;
  p->bad_use_rpt_frm_num = 1;
  p->phase_fb_half_en = 0;
  p->phase_fb_half_level = 10;
  p->force_ctm_vendor = 0;
  p->force_ctm_dejudder_level = 0;
  p->force_ctm_dejudder_level_1 = 0;
  p->force_ctm_deblur_level = 0;
  p->fw_glb_en = 1;
  p->dump_glb_motion_all = 0;
  p->glb_w_regs_en = 1;
  // Bit 1 of this mask gates the anti-aliasing words in global_write_regs.
  p->glb_w_regs_bits_ctrl = 0x7fffffffu;
  p->force_aa_pps_mode = 0;
  p->force_7_flag_move = 0;
  // With 1, global_write_regs leaves the MC fallback registers alone; 0 makes it write them in the
  // same pass.
  p->mc_w_reg_vsync = 1;

  // The resolution class belongs to the input configuration, which at load has already run.
  struct frc_glb_state* g = &ctx->glb_state;
  // Saved across the memset below, since global_param_refresh picks the anti-aliasing words from
  // it.
  const uint8_t in_resolution = g->in_resolution;
  memset(g, 0, sizeof *g);
  g->in_resolution = in_resolution;
  set_aa_pps(g, 0x3030, 0x1818, 0x0C0C, 0x0404);
}

// Overwrites all the listed fields of the fallback block, so values tuned there by hand are lost
// when the vendor changes. The index is limited to the last set, which keeps the read inside the
// table.
void frc_custom_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const uint32_t use = min(static_cast<uint32_t>(ctx->glb_state.para_ctm_use), static_cast<uint32_t>(FRC_CTM_SETS - 1));
  const custom_param_set* set = &para_ctm[use];
  struct frc_fb_ctrl_para* fb = &ctx->g_stFbCtrl_Para;
#define X(type, name) fb->name = set->name;
  FRC_CUSTOM_SET_FIELDS(X)
#undef X
}

// Must run first in a pass: it loads the host's values and clears the outputs that the later steps
// set only under conditions. Without a host record it returns at once and leaves all of them as
// they were.
void global_param_refresh(struct frc_alg_data* ctx) {
  struct frc_host_data* rec = kiln_get_fw_data();
  if (rec == nullptr) {
    printk(KERN_INFO "frc_data_alg: init failed\n");
    return;
  }
  struct frc_glb_ctrl_para* p = &ctx->g_stfrcglb_para;
  struct frc_glb_state* g = &ctx->glb_state;

  // For film_mode 3, badedit_all_en 0xF and chip_id 2 the word is 0x22F03000. Only the bad-edit
  // field is masked, so a film_mode wider than 8 bits would run into it.
  p->glb_info_1 = (static_cast<uint32_t>(ctx->film_state.film_mode) << 12) |
                  ((static_cast<uint32_t>(ctx->g_stfilm_ctrl_para.badedit_all_en) & 0xFu) << 20) | (1u << 25) |
                  (static_cast<uint32_t>(rec->chip_id) << 28);
  p->glb_info_2 = KILN_READ_FRC_REG(FRC_REG_GLB_INFO_2);

  // The hardware works on sizes aligned to its block grid.
  const uint32_t wa = rec->align_mode == 0 ? 8u : 16u;
  const uint32_t ha = (rec->align_mode == 0 || rec->align_mode == 2) ? 8u : 16u;
  // Rounds up to the grid and keeps the last index, not the size. A height of 1080 gives 1079 on a
  // grid of 8 and 1087 on a grid of 16. The mask works only because the grid is a power of two.
  const uint16_t W = static_cast<uint16_t>(((rec->in_hsize + wa - 1u) & ~(wa - 1u)) - 1u);
  const uint16_t H = static_cast<uint16_t>(((rec->in_vsize + ha - 1u) & ~(ha - 1u)) - 1u);

  const uint8_t vendor = rec->vendor;
  // Applied on a change only, so that later adjustments to these blocks are not overwritten on
  // every pass.
  if (vendor != p->cur_vendor) {
    p->cur_vendor = vendor;
    g->para_ctm_use = vendor > 175 ? 0 : static_cast<uint8_t>(vendor / 16);
    frc_custom_param_init(ctx);
    if (vendor >= 112 && vendor <= 127) {
      ctx->g_stvpctrl_para.vpr9_fb_vpoff_count_max = 20;
      ctx->g_stvpctrl_para.vpr15_tc_th = 60000;
      ctx->g_stvpctrl_para.vpr15_vpoff_cnt_max = 30;
    } else if (vendor >= 48 && vendor <= 63) {
      ctx->st_me_rule_para.rule21_en = 1;
      ctx->st_me_rule_para.rule23_en = 0;
      ctx->st_me_rule_para.rule24_en = 0;
      ctx->st_me_rule_para.rule25_en = 0;
      // Clears just these four patch bits and keeps the others as they are set.
      ctx->g_stMeCtrl_Para.me_patches_bits_en &= ~((1u << 7) | (1u << 8) | (1u << 9) | (1u << 31));
      ctx->g_stvpctrl_para.vpr9_vpoff_fb_th = 1;
    }
  }

  // Chosen anew on each pass, which is why the forced mode in global_debug_ctrl has to be applied
  // after this.
  if (g->in_resolution == 1)
    set_aa_pps(g, 0x2020, 0x1A1A, 0x1010, 0x0606);
  else
    set_aa_pps(g, 0x4040, 0x2020, 0, 0);

  p->frc_input_n = rec->frc_n;
  p->frc_output_m = rec->frc_m;
  p->drv_frc_in_frm_rate = rec->dr_in;
  p->drv_frc_out_frm_rate = rec->dr_out;

  const uint16_t in_rate = norm_in_rate(rec->dr_in);
  const uint16_t out_rate = norm_out_rate(rec->dr_out);
  // The mode sits in bits 6 and 7 of the host's value: 0x40 gives 1 and 0x80 gives 2.
  const uint8_t game = static_cast<uint8_t>((rec->game_mode >> 6) & 3u);
  // Compared in normalised form, so a 59 Hz stream does not recompute every frame and a
  // stored cadence mask lasts until the stream really changes.
  if (out_rate != p->frc_output_frame_rate || in_rate != p->frc_input_frame_rate || W != p->frc_input_hsize ||
      H != p->frc_input_vsize || game != g->game_mode_state) {
    p->frc_input_frame_rate = in_rate;
    p->frc_output_frame_rate = out_rate;
    p->frc_input_hsize = W;
    p->frc_input_vsize = H;
    // Unlike the input sizes, the output sizes are stored as the host gives them, neither aligned
    // nor reduced by one.
    p->frc_output_hsize = static_cast<uint16_t>(rec->out_hsize);
    p->frc_output_vsize = static_cast<uint16_t>(rec->out_vsize);
    const uint32_t v16 = vendor / 16u;
    // A cadence stays enabled only if both the rate and the vendor allow it. At rate 100 the rate
    // mask is 0x04000043: vendor group 3 keeps all of it, while a default group drops bit 26 and
    // leaves 0x43.
    ctx->g_stfilm_ctrl_para.film_cadence_switch = rate_cadence_mask(in_rate, v16) & vendor_cadence_mask(v16);
    g->game_mode_state = game;
    // Game mode trades cadence detection for latency.
    if (game == 1)
      ctx->g_stfilm_ctrl_para.film_cadence_switch = 1;
    else if (game == 2)
      ctx->g_stfilm_ctrl_para.film_cadence_switch = 3;
  }

  // Limited to 31 because a shift by the full width of a 32-bit value is undefined.
  const uint32_t dsx = min(static_cast<uint32_t>(ctx->inp2dae_info.me_scale_x), 31u);
  const uint32_t dsy = min(static_cast<uint32_t>(ctx->inp2dae_info.me_scale_y), 31u);
  rec->glb_mv_x = static_cast<int16_t>(ctx->scene_dae_ro.gmv.x >> dsx);
  rec->glb_mv_y = static_cast<int16_t>(ctx->scene_dae_ro.gmv.y >> dsy);

  FRC_TRACE(810,
            "frc: dr_in=%4d,dr_out=%4d, n2m=%1d,frc_in=%4d, frc_out=%4d, in_hsize=%4d, in_vsize=%4d,resolution=%d,"
            "game_mode=%d\n",
            rec->dr_in, rec->dr_out, static_cast<int>(rec->n2m), p->frc_input_frame_rate, p->frc_output_frame_rate,
            p->frc_input_hsize, p->frc_input_vsize, g->in_resolution, g->game_mode_state);

  // custom_mode_ctrl and phase_fb_ctrl set these only when their conditions hold. Without the
  // reset, a fallback forced in one pass would stay forced after its cause had gone.
  g->cinema_sft = 0;
  g->flag_24p = 0;
  g->phase_fb_level = 0;
  g->TC_level = 0;
  g->custom_fb_flag = 0;
  g->off_flag = 0;
  g->glb_force_fb_level = 0;
  g->glb_force_fb_en = 0;
  g->glb_force_fb_code = 0;
}

// The steps run from weakest to strongest: dejudder floor, then ctm_dejudder_level_1, then
// dejudder off. Each may replace the level and code requested before it, so their order matters.
void custom_mode_ctrl(struct frc_alg_data* ctx) {
  struct frc_glb_ctrl_para* p = &ctx->g_stfrcglb_para;
  struct frc_glb_state* g = &ctx->glb_state;
  const uint32_t fb_max = ctx->g_stFbCtrl_Para.fallback_level_max;

  // Bit 7 switches the override on and the low seven bits carry the level, so 0x85 forces 5 and
  // 0x80 forces 0. The result is stored in the live level and remains there after the override is
  // cleared, until something else writes it.
  if (p->force_ctm_dejudder_level & 0x80u) p->ctm_dejudder_level = p->force_ctm_dejudder_level & 0x7Fu;
  if (p->force_ctm_dejudder_level_1 & 0x80u) p->ctm_dejudder_level_1 = p->force_ctm_dejudder_level_1 & 0x7Fu;
  if (p->force_ctm_deblur_level & 0x80u) p->ctm_deblur_level = p->force_ctm_deblur_level & 0x7Fu;

  // Presets without their own judder handling follow the customer's dejudder level.
  if (((p->cur_vendor >> 4) & 7u) == 0 && ctx->film_state.deblur_video_flag == 0) {
    // Levels 5 to 9 ask for a fallback of at least 2, levels 2 to 4 for at least 6. Levels 1, 10
    // and above set no floor, and 0 is handled further down.
    const uint32_t level = p->ctm_dejudder_level;
    uint32_t floor = 0;
    if (level >= 5 && level <= 9)
      floor = 2;
    else if (level >= 2 && level <= 4)
      floor = 6;
    if (floor != 0) {
      g->glb_force_fb_en = 1;
      // The floor can only raise the level: with dejudder level 3, a current level of 4 becomes 6
      // but 8 stays 8.
      me_glb_rgn_fb_level(max(static_cast<uint32_t>(ctx->fb_state.glb_fb_level), floor));
      g->custom_fb_flag = 1;
      g->TC_level = 8;
    }
  }

  switch (p->ctm_dejudder_level_1) {
    case 1:
      g->glb_force_fb_en = 1;
      me_glb_rgn_fb_level(0);
      break;
    case 2:
      g->glb_force_fb_en = 1;
      me_glb_rgn_fb_level(fb_max);
      // Bit 7 marks the code as valid, and mc_fallback_write_regs takes the low four bits as the
      // MC fallback mode, here 1. Cases that force a level but leave the code at 0 keep the
      // existing mode.
      g->glb_force_fb_code = 0x81;
      g->cinema_sft = ctx->g_stfilm_ctrl_para.cinema_phase_sft;
      if (p->frc_output_frame_rate > 90) {
        me_glb_rgn_fb_level(fb_max);
        g->glb_force_fb_code = 0x82;
        g->cinema_sft = 0;
      }
      g->flag_24p = 1;
      break;
    case 3:
      g->TC_level = 8;
      break;
    default:
      break;
  }

  // Dejudder off: full fallback, unless a high output rate still needs deblur.
  if (p->ctm_dejudder_level == 0 && (p->frc_output_frame_rate < 90 || p->ctm_deblur_level == 0)) {
    // At an output rate of 60 this is reached whatever the deblur level; at 120 only if the deblur
    // level is 0 as well. The code 0x83 replaces a 0x81 or 0x82 set above.
    g->off_flag = 1;
    g->glb_force_fb_en = 1;
    me_glb_rgn_fb_level(fb_max);
    g->glb_force_fb_code = 0x83;
  }

  // Read back last, so that it reflects the final request of the steps above.
  if (g->glb_force_fb_en == 1) g->glb_force_fb_level = ctx->fb_state.glb_fb_level;
  FRC_TRACE(830, "frc: dejudder=%2d,dejudder_1=%2d,deblur=%2d,output_rate=%5d,cinema_sft=%2d,off_flag=%d,fb_lv=%d\n",
            p->ctm_dejudder_level, p->ctm_dejudder_level_1, p->ctm_deblur_level, p->frc_output_frame_rate,
            g->cinema_sft, g->off_flag, ctx->fb_state.glb_fb_level);
}

// Reduces the fallback state to one index from 0 to 10 and maps it through the tunable phase
// table. Region levels take priority over the global one; if neither kind is enabled, the index
// stays 0 and the first table entry is used.
void phase_fb_ctrl(struct frc_alg_data* ctx) {
  const struct frc_fb_ctrl_para* fb = &ctx->g_stFbCtrl_Para;
  uint32_t i = 0;
  if (ctx->st_me_rule_para.region_fb_en == 1) {
    const struct frc_region_fb_state* r = &ctx->region_fb_state;
    const uint32_t rows = min(2u * r->region_rows, static_cast<uint32_t>(FRC_FB_GRID_ROWS));
    const uint32_t cols = min(2u * r->region_cols, static_cast<uint32_t>(FRC_FB_GRID_COLS));
    // Starting lo at 10 also caps it there, so only hi and the average need a limit below. With no
    // active cells lo stays 10 and hi 0, so the selector yields 10, 0 or 5.
    uint32_t lo = 10, hi = 0;
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x) {
        const uint32_t v = r->region_fb_level[FRC_FB_GRID_COLS * y + x];
        lo = min(lo, v);
        hi = max(hi, v);
      }
    if (fb->phase_fb_sel == 0)
      i = lo;
    else if (fb->phase_fb_sel == 1)
      i = min(hi, 10u);
    else
      i = min((lo + hi) / 2u, 10u);
  } else if (ctx->st_me_rule_para.fb_en == 1) {
    i = min(static_cast<uint32_t>(ctx->fb_state.glb_fb_level), 10u);
  }
  const uint8_t table[FRC_FB_LEVELS] = {fb->phase_fb_table_0, fb->phase_fb_table_1, fb->phase_fb_table_2,
                                        fb->phase_fb_table_3, fb->phase_fb_table_4, fb->phase_fb_table_5,
                                        fb->phase_fb_table_6, fb->phase_fb_table_7, fb->phase_fb_table_8,
                                        fb->phase_fb_table_9, fb->phase_fb_table_10};
  // The table values are tunable, so the result is limited again and not just the index.
  ctx->glb_state.phase_fb_level = static_cast<uint8_t>(min(static_cast<uint32_t>(table[min(i, 10u)]), 10u));
}

void global_debug_ctrl(struct frc_alg_data* ctx) {
  struct frc_host_data* rec = kiln_get_fw_data();
  if (rec == nullptr) {
    printk(KERN_INFO "frc_data_alg: init failed\n");
    return;
  }
  const struct frc_glb_ctrl_para* p = &ctx->g_stfrcglb_para;
  // Bit 11 is the enable: 0x830 forces vendor 48. The value goes into the host record after this
  // pass has read it, so the preset changes at the next refresh, if the host has not rewritten the
  // field by then.
  if (p->force_ctm_vendor & (1u << 11)) rec->vendor = static_cast<uint8_t>(p->force_ctm_vendor & 0xFFu);
  if (p->force_aa_pps_mode & 0x80u) {
    struct frc_glb_state* g = &ctx->glb_state;
    // Modes above 3 keep the words that global_param_refresh chose from the resolution.
    switch (p->force_aa_pps_mode & 0xFu) {
      case 0:
        set_aa_pps(g, 0x7F7F, 0, 0, 0);
        break;
      case 1:
        set_aa_pps(g, 0x4040, 0x2020, 0, 0);
        break;
      case 2:
        set_aa_pps(g, 0x3030, 0x1818, 0x0C0C, 0x0404);
        break;
      case 3:
        set_aa_pps(g, 0x2020, 0x1A1A, 0x1010, 0x0606);
        break;
      default:
        break;
    }
  }
}

void global_add_7_seg(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  for (uint32_t r = 1; r <= FRC_SEG7_ROWS; ++r)
    for (uint32_t c = 1; c <= FRC_SEG7_COLS; ++c) update_seg_7_show(0, r, c, 0, 0);
  ctx->g_stfilm_ctrl_para.film_7_flag_en = 0;
  ctx->g_stMeCtrl_Para.me_add_7_flag_mode = 0;
  ctx->g_stvpctrl_para.vp_add_7_flag_mode = 0;
  ctx->st_logo_ctrl_para.logo_7_flag_en = 0;
  ctx->g_stbbdctrl_para.bbd_7_seg_en = 0;
  ctx->g_stsrch_rng_dym_para.mclbuf_7_seg_en = 0;
  // Drops the request itself, so the clearing runs once and not on every pass.
  ctx->g_stfrcglb_para.clear_all_7_flag_en = 0;
}

void output_calc_ctrl(void) {}

void global_write_regs(struct frc_alg_data* ctx) {
  const struct frc_glb_ctrl_para* p = &ctx->g_stfrcglb_para;
  if (p->mc_w_reg_vsync == 0) mc_fallback_write_regs(ctx);
  if (p->glb_w_regs_bits_ctrl & (1u << 1))
    for (uint32_t k = 0; k < 4; ++k) KILN_WRITE_FRC_REG(FRC_REG_AA_PPS + k, ctx->glb_state.aa_pps_words[k]);
}

// Runs one control pass. The refresh supplies the inputs, the customer levels come before the
// phase step that reads the fallback level, and the debug overrides come after everything they
// replace. Registers are written last, so the hardware sees only final values.
void velmoc_global_ctrl(void) {
  struct frc_alg_data* ctx = frc_get_alg_data();
  if (ctx == nullptr || ctx->g_stfrcglb_para.fw_glb_en == 0) return;
  global_param_refresh(ctx);
  custom_mode_ctrl(ctx);
  if (ctx->st_me_rule_para.mc_fb_phase_fb_en == 1) phase_fb_ctrl(ctx);
  global_debug_ctrl(ctx);
  if (ctx->g_stfrcglb_para.clear_all_7_flag_en == 1) global_add_7_seg(ctx);
  if (ctx->g_stfrcglb_para.glb_w_regs_en == 1) global_write_regs(ctx);
}

// Turns the fallback state into register values. Both me_w_regs_en and fw_me_en must be set, and
// separate control bits gate each group of registers, so a single group can be held while the
// others go on updating.
void mc_fallback_write_regs(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_me_ctrl_para* me = &ctx->g_stMeCtrl_Para;
  if (me->me_w_regs_en == 0 || me->fw_me_en == 0) return;
  struct frc_fb_state* fb = &ctx->fb_state;
  struct frc_region_fb_state* rg = &ctx->region_fb_state;
  // This image is read fresh from the hardware, so bits outside the two fields changed below keep
  // their current values. The other registers here are written from images stored in the context.
  uint32_t* e60e = &ctx->me_state.reg_e60e;

  *e60e = KILN_READ_FRC_REG(FRC_REG_MC_FB_MODE);
  // A forced code carries its own MC fallback mode.
  if (ctx->glb_state.glb_force_fb_code & 0x80u) fb->mc_fb_mode_e60e = ctx->glb_state.glb_force_fb_code & 0xFu;

  const uint32_t ctrl2 = me->me_w_regs_bits_ctrl2;
  if (ctrl2 & (1u << 0)) {
    set_field(e60e, fb->mc_fb_mode_e60e & 0xFu, 16, 4);
    KILN_WRITE_FRC_REG(FRC_REG_MC_FB_MODE, *e60e);
  }
  if (ctrl2 & (1u << 1)) {
    // Level 8 has code 12, which puts 0xC000 into the image. The mode in bits 16 to 19 shares this
    // image, so a mode set just above is written again unchanged.
    set_field(e60e, fallback_level[fb_level_index(ctx, fb->glb_fb_level)], 12, 4);
    KILN_WRITE_FRC_REG(FRC_REG_MC_FB_MODE, *e60e);
  }
  if (ctrl2 & (1u << 2)) {
    set_field(&rg->reg_e60f, rg->region_fb_hw_en & 1u, 0, 1);
    KILN_WRITE_FRC_REG(FRC_REG_MC_RGN_SCALE, rg->reg_e60f);
    // The scale field in bits 4 to 7 is centred on 4, giving shifts from -4 to 11. Code 12 is
    // written as 12 with field 4 and as 6 with field 3.
    const int32_t s = static_cast<int32_t>((rg->reg_e60f >> 4) & 0xFu) - 4;
    const uint32_t rows = min(2u * rg->region_rows, static_cast<uint32_t>(FRC_FB_GRID_ROWS));
    const uint32_t cols = min(2u * rg->region_cols, static_cast<uint32_t>(FRC_FB_GRID_COLS));
    // Zeroed so that rows outside the active grid are written as code 0.
    uint32_t lo_words[FRC_FB_GRID_COLS] = {};
    uint32_t hi_words[FRC_FB_GRID_COLS] = {};
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < cols; ++c) {
        // The stride is the full grid width, not the active number of columns, as in
        // phase_fb_ctrl.
        const uint32_t code = fallback_level[fb_level_index(ctx, rg->region_fb_level[FRC_FB_GRID_COLS * r + c])];
        const uint32_t nib = shift_signed(code, s) & 0xFFu & 0xFu;
        // Each row takes one byte of its column's word, with the code in the low four bits: code
        // 12 in row 2 adds 0xC0000 to the low word. Two words hold eight rows, so FRC_FB_GRID_ROWS
        // must not exceed 8.
        if (r < 4)
          lo_words[c] |= nib << (8u * r);
        else
          hi_words[c] |= nib << (8u * (r - 4u));
      }
    // Only active columns are written; the registers of the remaining columns keep what they held.
    for (uint32_t c = 0; c < cols; ++c) {
      KILN_WRITE_FRC_REG(FRC_REG_MC_RGN_LVL_LO + c, lo_words[c]);
      KILN_WRITE_FRC_REG(FRC_REG_MC_RGN_LVL_HI + c, hi_words[c]);
    }
  }
  // This group depends on a bit of ctrl1, not ctrl2, and has its own mode field, which a forced
  // fallback code does not change.
  if (me->me_w_regs_bits_ctrl1 & (1u << 21)) {
    set_field(&fb->reg_e60a, fb->mc_fb_mode_e60a & 0xFu, 16, 4);
    KILN_WRITE_FRC_REG(FRC_REG_MC_FB, fb->reg_e60a);
    KILN_WRITE_FRC_REG(FRC_REG_MC_RGN_GRID, rg->reg_e628);
  }
}

}  // extern "C"
