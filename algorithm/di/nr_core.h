// Noise reduction and noise estimation records: per-instance enables, sizes and saved
// registers, the clear-video-buffer tunables and state, the noise-estimation tunables and
// histories, and one frame's NR, noise and deblock statistics and results.
#pragma once
#include <cstdint>

// Holds the per-instance tunables and state that outlive a frame, and the per-slot record that
// carries one frame from analysis to output. The analysis site fills the ME, input and register
// readings, runs its calc and writes registers. Later the output site finds the same slot again,
// adds the histograms and deblock sums, and runs the second calc. The instance records are shared
// by the frames in flight, so they can already reflect newer frames when an older frame reaches
// the output site.
#define NR_HW_STAT_BINS 48
#define NE_REGIONS 8
#define NE_HIST_BINS 16
#define NE_BANDS 8
#define NE_LUT_ROWS 60
#define NE_FEATURES 155
// Seven words of four bytes make up the 28-byte record stride that me_ro_load steps by.
#define ME_STAT_WORDS 7
#define ME_STAT_RECORDS 3
#define DBLK_H_SAMPLES 3840
#define DBLK_V_SAMPLES 2160
#define DBLK_H_FLAG_WORDS 128
// At 32 flags per word, 2160 rows need 67.5 words, rounded up to 68; 3840 columns need 120, so the
// 128 words above leave eight over.
#define DBLK_V_FLAG_WORDS 68
#define NR_SAD_REGIONS 12

struct nr_core_param {
  uint8_t fw_nr_hw_pq_set_enable;
  uint8_t fw_me_clr_vbuf_write_en;
  uint8_t fw_me_clr_meta_write_en;
  uint8_t fw_nr_sc_flag_write_en;
  uint8_t fw_nr_mot_sc_clr_vbuf_en;
  uint8_t fw_dct_sc_clr_vbuf_en;
  uint8_t fw_nr_still_clr_vbuf_en;
  uint8_t fw_nr_apl_sc_clr_vbuf_en;
  uint8_t fw_nr_ne_ctrl_en;
  uint8_t fw_tnr_meta2alpha_write_en;
  uint8_t fw_nr_dblk_ctrl_en;
  // Picks the overlay page in nr_add_7_seg: 1 frame difference and flags, 2 NR levels, 3 ME
  // levels, 4 first band plus gain. Other values draw nothing.
  uint8_t fw_nr_7_flag_mode;
  uint16_t nr_width;
  uint16_t nr_height;
  uint16_t me_width;
  uint16_t me_height;
  uint16_t spare_half;
  uint8_t spare_byte;
  uint8_t nr_frm_cnt;  // output-site frames, wraps 255 to 0
  // Input enables of the previous frame.
  uint8_t snr_pre;
  uint8_t mnr_pre;
  uint8_t tnr_pre;
  // Noise-reducer registers kept while a reducer is switched off.
  uint32_t saved_d237;
  uint32_t saved_d235;
  uint32_t saved_d256;
  uint32_t saved_d227;
};

// Clear-video-buffer core: scene change, still picture and APL jump.
struct tnr1_core_param {
  uint8_t fw_nr_sc_diff_ratio;
  int32_t fw_nr_sc_diff_th;
  uint8_t fw_nr_sc_keep_frm_num;
  uint8_t fw_nr_sc_stat_frm_num;
  int32_t fw_nr_still_diff_th;
  uint8_t fw_nr_still_keep_frm_num;
  uint8_t fw_nr_still_stat_frm_num;
  int32_t fw_nr_apl_change_small_th;
  int32_t fw_nr_apl_change_big_th;
  int32_t fw_nr_apl_zsad_th;
  uint8_t fw_nr_apl_zsad_psad_ratio;
  uint8_t fw_nr_apl_no_change_th;
  uint8_t fw_nr_apl_change_cnt_th;
  int32_t fw_nr_pre_apl_diff_th;
  uint8_t fw_nr_apl_diff_keep_frm_num;
  uint8_t fw_nr_apl_diff_stat_frm_num;
  uint8_t glb_apl8;
  uint32_t apl_pre;
  // Sixteen entries bound the history: a window of frames taken from it must not reach past entry
  // 15.
  uint64_t dif02_hist[16];  // entry 0 newest
  uint8_t apl_change_cnt;
  uint8_t apl_no_change_cnt;
  uint8_t apl_dir;  // 1 up, 2 down, 0 none
  uint8_t sc_hold;
  uint8_t still_hold;
  uint8_t apl_hold;
  uint8_t sc_frm;
  uint8_t still_frm;
  // Sits in the instance record that both nr_firmware_core_dae and, at the output site,
  // dct_firmware_core receive, so it is not tied to one buffer slot.
  uint32_t dct_sc_flag;
};

struct ne_core_param {
  uint8_t fw_ne_ai_en;
  uint8_t fw_ne_noise_level_init;
  int32_t fw_ne_large_noise_cnt_thd;
  uint8_t fw_ne_hist_cnt_cut_ratio;
  uint8_t fw_ne_hist_cnt_max_ratio;
  uint8_t fw_ne_hist_sum3_cnt_ratio;
  uint8_t fw_ne_hist_cnt_plus_cut_ratio;
  uint8_t fw_ne_hist_cnt_minus_cut_ratio;
  uint8_t fw_ne_hist_cut_bin_thd;
  uint8_t fw_ne_hist_noise_level_valid_thd;
  uint8_t fw_ne_hist_cut_noise_level[16];
  uint8_t fw_ne_iir_frm_num;
  uint8_t fw_ne_noise_level_pp_mode;
  uint8_t fw_ne_noise_level_pp_ofst;
  uint8_t fw_tnr_glb_gain_map_en;
  uint8_t fw_tnr_glb_gain_map_th_0;
  uint8_t fw_tnr_glb_gain_map_th_1;
  uint8_t fw_ne_noise_level_force_mode;
  // The literal 8 matches NE_BANDS and has to change with it.
  uint8_t fw_ne_noise_level_force_value_band[8];
  uint8_t fw_ne_noise_level_force_value;
  uint8_t fw_me_noise_level_force_value;
  uint8_t fw_tnr_glb_gain_force_en;
  uint8_t fw_tnr_glb_gain_force_value;
  uint8_t fw_ai_ne_noise_level_min;
  uint8_t fw_ai_ne_noise_level_max;
  uint8_t fw_ai_me_noise_level_min;
  uint8_t fw_ai_me_noise_level_max;
  uint8_t fw_ai_tnr_glb_gain_min;
  uint8_t fw_ai_tnr_glb_gain_max;
  uint8_t fw_me_noise_level_final_gain;
  // Signed, so a small level can end up below zero, as 5 with -10 gives -5. The result must be
  // limited before it goes into a uint8_t level.
  int8_t fw_me_noise_level_final_ofst;
  uint8_t fw_ne_noise_level_final_gain;
  int8_t fw_ne_noise_level_final_ofst;
  uint64_t fw_special_diff0_thd;
  uint8_t fw_special_diff0_force_me_value;
  uint8_t fw_special_diff0_force_nr_value;
  uint8_t fw_image_frm_num_max;
  uint8_t fw_image_frm_num_th;
  uint8_t pp_frames;
  int32_t hw_lut[NE_LUT_ROWS][NE_BANDS];
  int32_t ai_nr_lut[NE_LUT_ROWS][NE_BANDS];
  int32_t ai_me_lut[NE_LUT_ROWS][NE_BANDS];
  int32_t ai_band_in[NE_BANDS];
  // Signed to keep -1 apart from a real level of 0. Test for the mark before narrowing, because -1
  // becomes 255 in a uint8_t.
  int32_t band_level[NE_BANDS];  // -1 marks an invalid band
  int64_t features[NE_FEATURES];
  int32_t gain_lut[NE_LUT_ROWS];
  int32_t aine_nr;
  int32_t aine_me;
  int32_t ainr_str;
  // The overlay shows zero for values that are not positive.
  int32_t ai_tnr_glb_gain_pp;
  int32_t image_frm_num;
};

// One frame's NR record.
struct nr_frame_state {
  // Unpacked statistics.
  uint32_t nr_hw_stat[NR_HW_STAT_BINS];
  uint32_t ne_hist[NE_REGIONS][NE_HIST_BINS];
  // Indexed region first, while the hardware buffer groups the words by value; dpe_ro_load does
  // the swap.
  uint32_t ne_region_stat[NE_REGIONS][3];
  uint32_t dpe_head_stat[32];
  uint32_t nr_glb_luma_diff_sum;
  // Indexed word first, then record, the reverse of the buffer's order.
  uint32_t me_stat[ME_STAT_WORDS][ME_STAT_RECORDS];
  uint32_t h_hist_sum[DBLK_H_SAMPLES];
  uint32_t h_hist_cnt[DBLK_H_SAMPLES];
  uint32_t v_hist_sum[DBLK_V_SAMPLES];
  uint32_t v_hist_cnt[DBLK_V_SAMPLES];
  uint32_t inp_word0;
  // inp_ro_load writes this only when inp_flag is 1; otherwise the slot's earlier value stays.
  uint32_t inp_word0_latched;
  uint8_t inp_flag;
  uint8_t inp_word2;  // spatial NR enable
  uint8_t inp_word3;  // temporal NR enable
  uint8_t inp_word4;  // mosquito NR enable

  // Analysis-site register readings.
  uint32_t me_dtl_tot_cnt;
  uint32_t me_detail_large_cnt;
  uint32_t zmv_cnt;
  uint32_t small_mv_cnt;
  uint32_t consis_sum;
  uint32_t zsad[NR_SAD_REGIONS];
  uint32_t psad[NR_SAD_REGIONS];
  // 64 bits wide, since adding up twelve 32-bit region values can exceed 32 bits.
  uint64_t zsad_sum;
  uint64_t psad_sum;
  uint8_t nr_top_bit;
  uint8_t nr_ctrl_a;
  uint8_t nr_ctrl_b;

  // Decisions and results.
  uint8_t sc_flag;
  uint8_t still_flag;
  uint8_t apl_flag;
  uint8_t sc_flag_int;
  uint8_t me_noise_level[NE_BANDS];
  uint8_t pp_out[NE_BANDS];
  uint8_t nr_noise_level[NE_BANDS];
  uint8_t tnr_alpha_lut[64];
  uint8_t tnr_glb_en;
  uint8_t blk_hsize;
  uint8_t blk_vsize;
  uint32_t blk_h_bnd_flag[DBLK_H_FLAG_WORDS];
  uint32_t blk_v_bnd_flag[DBLK_V_FLAG_WORDS];
};

// Only pointers to these types are used here, so incomplete types are enough.
struct di_frame_state;
struct reg_ops;
struct dae_fw_ctx;
struct dpe_fw_ctx;

extern "C" {
void nr_core_param_init(struct nr_core_param* nr, int nr_width, int nr_height, int me_width, int me_height,
                        int sizes_only);
void ne_core_param_init(struct ne_core_param* ne, int sizes_only);
void tnr1_core_param_init(struct tnr1_core_param* tnr1, int sizes_only);
// The analysis calc calls this after the slot's statistics were unpacked, so it must not reset
// anything the calc still has to read.
void nr_core_param_refresh(struct nr_frame_state* slot);
void nr_core_ro_read_dae(struct nr_frame_state* slot, const struct reg_ops* ops);
// Runs after di_firmware_core_dae on the same slot, so di_slot already holds this frame's DI
// results.
void nr_firmware_core_dae(struct nr_frame_state* slot, struct di_frame_state* di_slot, struct nr_core_param* nr,
                          struct tnr1_core_param* tnr1, const struct dae_fw_ctx* ctx);
void nr_firmware_core_dpe(struct nr_frame_state* slot, struct di_frame_state* di_slot, unsigned int instance,
                          const struct dpe_fw_ctx* ctx);
void nr_core_register_write_dae(uint32_t hdr_flag, struct nr_frame_state* slot, struct nr_core_param* nr,
                                const struct reg_ops* ops);
void nr_core_register_write_dpe(struct nr_frame_state* slot, struct di_frame_state* di_slot, unsigned int instance,
                                const struct reg_ops* ops);
}
