// The two tunable word sets of the tone mapper, each listed once: the HDR core's register
// fields mirrored to the host (`_hw_regs`) and the HDR10 tuning set (`tmo_fw_regs`). Defaults,
// debug show and debug write are all served from these lists.
#pragma once
#include <cstdint>

// X(show name, write name, default) in word order.
#define TMO_HW_REG_LIST(X)                                   \
  X(hw_ctl_enable, hw_ctl_enable, 1)                         \
  X(force_reg_update, force_reg_update, 1)                   \
  X(cgain_oft2, cgain_oft2, 512)                             \
  X(cgain_oft1, cgain_oft1, 512)                             \
  X(coef0, coef0, 2376)                                      \
  X(coef1, coef1, 920)                                       \
  X(sel_opt, sel_opt, 1)                                     \
  X(maxrgb, maxrgb, 1023)                                    \
  X(c_gain_lim_coef_2, c_gain_lim_coef_2, 208)               \
  X(adpscl1_sft, adpscl1_sft, 12)                            \
  X(ogain_blend_mode, ogain_blend_mode, 0)                   \
  X(adpscl_sel_opt, adpscl_sel_opt, 1)                       \
  X(adpscl_max, adpscl_max, 32)                              \
  X(adpscl_clip_en, adpscl_clip_en, 1)                       \
  X(adpscl_bypass2, adpscl_bypass2, 0)                       \
  X(adpscl_bypass1, adpscl_bypass1, 0)                       \
  X(adpscl_bypass0, adpscl_bypass0, 0)                       \
  X(adpscl1_mode, adpscl1_mode, 1)                           \
  X(adpscl_mode, adpscl_mode, 1)                             \
  X(adpscl_alpha1, adpscl_alpha1, 1024)                      \
  X(adpscl_alpha0, adpscl_alpha0, 1024)                      \
  X(adpscl_shift0, adpscl_shift0, 10)                        \
  X(adpscl_shift1, adpscl_shift1, 6)                         \
  X(adpscl_shift2, adpscl_shift2, 10)                        \
  X(adpscl_alpha2, adpscl_alpha2, 1024)                      \
  X(adpscl_beta0, adpscl_beta0, 0)                           \
  X(adpscl_beta1, adpscl_beta1, 0)                           \
  X(adpscl_beta2, adpscl_beta2, 0)                           \
  X(adpscl_ys_coef1, adpscl_ys_coef1, 1024)                  \
  X(adpscl_ys_coef0, adpscl_ys_coef0, 1024)                  \
  X(adpscl_ys_coef2, adpscl_ys_coef2, 1024)                  \
  X(new_mode, new_mode, 1)                                   \
  X(gmut_shift, gmut_shift, 8)                               \
  X(hist_enable, hist_enable, 1)                             \
  X(maxrgb_rshift, maxrgb_rshift, 0)                         \
  X(maxrgb_sel, maxrgb_sel, 0)                               \
  X(omax_sync_gain_sft, omax_sync_gain_sft, 0)               \
  X(omax_sync_gain, omax_sync_gain, 0)                       \
  X(cgain_pos, cgain_pos, 0)                                 \
  X(ogain_inser, ogain_inser, 0)                             \
  X(hdr2_gm_comp_en, gm_comp_en, 0)                          \
  X(hdr_comp_ofst_r, comp_ofst_r, 85900)                     \
  X(hdr_comp_ofst_g, comp_ofst_g, 85900)                     \
  X(hdr_comp_ofst_b, comp_ofst_b, 85900)                     \
  X(hdr_comp_min_r, comp_min_r, 510025)                      \
  X(hdr_comp_min_g, comp_min_g, 472965)                      \
  X(hdr_comp_min_b, comp_min_b, 467019)                      \
  X(hdr_comp_rat_r, comp_rat_r, 152108)                      \
  X(hdr_comp_rat_g, comp_rat_g, 472965)                      \
  X(hdr_comp_rat_b, comp_rat_b, 467019)                      \
  X(adpscl_ys_coef1_1, adpscl_ys_coef1_1, 0)                 \
  X(adpscl_ys_coef1_0, adpscl_ys_coef1_0, 0)                 \
  X(bypass_ootf2_gain, bypass_ootf2_gain, 0)                 \
  X(adpscl_ys_coef1_2, adpscl_ys_coef1_2, 0)                 \
  X(adpscl_mode_gm, adpscl_mode_gm, 0)                       \
  X(rgb_gm_mode, rgb_gm_mode, 0)                             \
  X(rgb_gm_en, rgb_gm_en, 0)

// How the debug interface reaches a tuning word.
enum tmo_fw_access : uint8_t {
  // The access kind selects how text is parsed, not the type of the stored word, which is int32_t
  // throughout. tmo_y_hl_adj_avg_th has this kind yet defaults to -150; since the low 32 bits are
  // kept, writing 4294967146 stores that same value.
  TMO_FW_UNSIGNED,  // shown; written from an unsigned decimal (low 32 bits kept)
  // Used for the tmo_y_hl_adj_thold and tmo_y_max_th words, whose thresholds may lie on either
  // side of zero, so a minus sign can be entered directly.
  TMO_FW_SIGNED,    // shown; written from a signed decimal
  // Words of this kind still occupy their place in the word order. tmo_max_gain_avg_th0,
  // tmo_max_gain_avg_th1 and tmo_fw_spare hold indexes 20, 21 and 23, so code walking the list
  // must skip them by access kind and still advance the index.
  TMO_FW_INTERNAL,  // neither shown nor written
};

// X(name, default, access) in word order.
#define TMO_FW_REG_LIST(X)                                    \
  X(tmo_highlight_comp_en, 1, TMO_FW_UNSIGNED)                \
  X(tmo_force_lut_mode, 9, TMO_FW_UNSIGNED)                   \
  X(tmo_sgl_bin_ratio_th, 68, TMO_FW_UNSIGNED)                \
  X(tmo_blend_boost_idx0, 98, TMO_FW_UNSIGNED)                \
  X(tmo_blend_boost_idx1, 158, TMO_FW_UNSIGNED)               \
  X(tmo_blend_boost_mid_pos, 80, TMO_FW_UNSIGNED)             \
  X(tmo_blend_boost_end_pos, 148, TMO_FW_UNSIGNED)            \
  X(tmo_singlebin_clip_th, 6000, TMO_FW_UNSIGNED)             \
  X(tmo_blend_mp_idx_th, 158, TMO_FW_UNSIGNED)                \
  X(tmo_adp_lowlight_ratio, 30, TMO_FW_UNSIGNED)              \
  X(tmo_adp_highlight_ratio, 20, TMO_FW_UNSIGNED)             \
  X(tmo_sp_adp_th, 128, TMO_FW_UNSIGNED)                      \
  X(tmo_clip_blend_th0, 450, TMO_FW_UNSIGNED)                 \
  X(tmo_clip_blend_th1, 550, TMO_FW_UNSIGNED)                 \
  X(tmo_clip_highlight_diff_thd, 0, TMO_FW_UNSIGNED)          \
  X(tmo_special_pattern_mode, 0, TMO_FW_UNSIGNED)             \
  X(tmo_highlight_clip_dist_th0, 80, TMO_FW_UNSIGNED)         \
  X(tmo_highlight_clip_dist_th1, 150, TMO_FW_UNSIGNED)        \
  X(tmo_clip_max_luma_th, 900, TMO_FW_UNSIGNED)               \
  X(tmo_clip_avg_luma_th, 500, TMO_FW_UNSIGNED)               \
  X(tmo_max_gain_avg_th0, 250, TMO_FW_INTERNAL)               \
  X(tmo_max_gain_avg_th1, 500, TMO_FW_INTERNAL)               \
  X(tmo_force_mode_adp_hl_en, 1, TMO_FW_UNSIGNED)             \
  X(tmo_fw_spare, 0, TMO_FW_INTERNAL)                         \
  X(tmo_y_hl_adj_avg_th, -150, TMO_FW_UNSIGNED)               \
  X(tmo_y_hl_adj_highlight_th1, 80, TMO_FW_UNSIGNED)          \
  X(tmo_y_hl_adj_highlight_th2, 80, TMO_FW_UNSIGNED)          \
  X(tmo_y_hl_adj_gain_00, 8, TMO_FW_UNSIGNED)                 \
  X(tmo_y_hl_adj_gain_01, 2, TMO_FW_UNSIGNED)                 \
  X(tmo_y_hl_adj_gain_1, 32, TMO_FW_UNSIGNED)                 \
  X(tmo_y_hl_adj_gain_2, 32, TMO_FW_UNSIGNED)                 \
  X(tmo_y_hl_adj_gain_3, 32, TMO_FW_UNSIGNED)                 \
  X(tmo_y_hl_adj_gain_4, 2, TMO_FW_UNSIGNED)                  \
  X(tmo_y_hl_adj_gain_5, 2, TMO_FW_UNSIGNED)                  \
  X(tmo_y_hl_adj_thold1, 150, TMO_FW_SIGNED)                  \
  X(tmo_y_hl_adj_thold2, 80, TMO_FW_SIGNED)                   \
  X(tmo_y_hl_adj_thold3, -50, TMO_FW_SIGNED)                  \
  X(tmo_y_hl_adj_thold4, 210, TMO_FW_SIGNED)                  \
  X(tmo_y_clip_lut_gain, 256, TMO_FW_UNSIGNED)                \
  X(tmo_y_clip_lut_minmax_th, 100, TMO_FW_UNSIGNED)           \
  X(tmo_y_max_th1, 0, TMO_FW_SIGNED)                          \
  X(tmo_y_max_th2, -30, TMO_FW_SIGNED)                        \
  X(tmo_y_max_th3, -200, TMO_FW_SIGNED)                       \
  X(tmo_y_pnum_th, 80, TMO_FW_UNSIGNED)                       \
  X(ro_tmo_y_adj_status, 0, TMO_FW_UNSIGNED)                  \
  X(resvd, 0, TMO_FW_UNSIGNED)

// The enumerator is built from the show name. Where a row has two different names, as with
// hdr2_gm_comp_en and gm_comp_en, the index is TMO_HW_hdr2_gm_comp_en, and the write name never
// appears in code. The trailing comma lets the count follow the last row.
#define TMO_HW_INDEX(show, write, def) TMO_HW_##show,
// Enumerators count up from 0 in list order, which makes each one the index of its word in
// _hw_regs and the final one the array length. Take an index from its enumerator and not from the
// digit in a name: adpscl_bypass2 is word 14 while adpscl_bypass0 is word 16, and adpscl_ys_coef1
// comes before adpscl_ys_coef0.
enum tmo_hw_reg_index { TMO_HW_REG_LIST(TMO_HW_INDEX) TMO_HW_REG_COUNT };
#undef TMO_HW_INDEX

// Default and access are ignored here. The TMO_FW_ prefix is shared with the access kinds above,
// so a word named UNSIGNED, SIGNED, INTERNAL or REG_COUNT would clash with an existing enumerator.
// Most words carry their own tmo_ prefix too, hence names such as TMO_FW_tmo_force_lut_mode.
#define TMO_FW_INDEX(name, def, access) TMO_FW_##name,
// Indexes tmo_fw_regs in the same way, with TMO_FW_REG_COUNT as its length. Inserting a row in the
// middle shifts each later index by one, so code that uses literal word numbers would silently
// read a neighbour, while code that uses the enumerators follows after a rebuild.
enum tmo_fw_reg_index { TMO_FW_REG_LIST(TMO_FW_INDEX) TMO_FW_REG_COUNT };
#undef TMO_FW_INDEX

// _hw_regs is copied to the host's buffer, so its length is part of a layout shared outside this
// code. Adding or removing a row stops the build here until the number is changed on purpose.
static_assert(TMO_HW_REG_COUNT == 57);
// The 46 includes the three internal words, so it is larger than the 43 words the debug interface
// can reach.
static_assert(TMO_FW_REG_COUNT == 46);
// The count alone would miss a row added in one place and removed in another. Pinning a word in
// the middle catches such a shift when it crosses index 35, but swapping two rows on the same side
// of it still passes.
static_assert(TMO_HW_maxrgb_sel == 35);
// Fixes both ends of the stretch that holds the internal words. Between them lie
// tmo_max_gain_avg_th1 at 21 and tmo_force_mode_adp_hl_en at 22, the latter being reachable from
// the debug interface.
static_assert(TMO_FW_tmo_max_gain_avg_th0 == 20 && TMO_FW_tmo_fw_spare == 23);
// Pins the last two words, so a new tuning word cannot be appended or inserted without touching
// these checks. Together with the count they also guarantee that resvd is the final element of
// tmo_fw_regs.
static_assert(TMO_FW_ro_tmo_y_adj_status == 44 && TMO_FW_resvd == 45);

extern "C" {
// The HDR core's register fields, copied to the host's buffer when update_parm is set.
extern uint32_t _hw_regs[TMO_HW_REG_COUNT];
// The HDR10 tuning set.
extern int32_t tmo_fw_regs[TMO_FW_REG_COUNT];
// Set by debug writes and the HDR10 path: the next HDR10 frame mirrors _hw_regs to the host.
extern int32_t update_parm;
}
