// The per-vsync frame scheduler of the backlight control and the host's control callbacks:
// start-up countdown, resume after suspend, pending parameter and profile pushes, the LDC
// enable stepper (four vsyncs to stop the chip type 4 hardware cleanly), panel enable and
// remap tracking, the statistics read, the zone computation or read-back, and the
// memory-interface check.
#include "lumora.h"

extern "C" {
// Counts only vsyncs that reach the end of ldc_fw_vsync_isr, from 0 to 4095. Start-up and early
// resume steps return before the increment, so the periodic tests see the same count again during
// them.
uint32_t frm_cnt;
// At 1500, frm_print is set at counts 0, 1500 and 3000 and again after the wrap at 4096, so the
// last gap is 1096 frames. Zero or a negative value keeps frm_print at 0.
int frm_print_frequent = 1500;
int frm_print;
uint8_t fw_print_en;
// Start-up steps still to run, one per vsync. While it is not 0, no frame is processed and
// ldc_fw_info_update does nothing.
uint8_t ldc_fw_init_flag = 4;
// The fw_sel value last acted on; 255 differs from an ordinary selector, so the first full frame
// calls ldim_config_update_zubo.
uint8_t ldc_fw_sel = 255;
// Keeps its last value while get_hist_freq is 0 or 0xffff, because the scheduler then skips the
// assignment.
uint8_t get_hist_flag;
// Signalled by ldc_en_check when a disable has finished, and awaited by ldc_fw_cmd.
struct completion ldc_en_step_done;
uint32_t dbg_lvl;
}

namespace {

constexpr uint32_t FRM_CNT_WRAP = 4096;
// In jiffies, so the real time depends on the kernel tick rate: 130 ms at 100 Hz, 52 ms at 250 Hz.
constexpr unsigned long EN_STEP_TIMEOUT = 13;
// On chip type 4, count 4 parks the memory interface, 3 and 2 only let a vsync pass, and 1 stops
// the block.
constexpr uint8_t EN_STEPS_DISABLE = 4;

// Chip type 4 registers.
constexpr uint32_t REG_LDC_EN = 0x5c00;
constexpr uint32_t LDC_EN_BIT_T4 = 24;
constexpr uint32_t REG_REMAP_T4 = 0x5d15;
constexpr uint32_t REG_PROFILE_T4 = 0x5ccd;
constexpr uint32_t REG_CURSOR_T4 = 0x5d9e;

// Memory-interface fields the disable sequence parks at 2 and releases to 0.
struct mif_field {
  uint32_t reg;
  uint32_t start;
};
const mif_field mif_fields[] = {
    {0x5d85, 12}, {0x5d87, 12}, {0x5d89, 12}, {0x5d8b, 2},
    {0x5d8d, 2},  {0x5d8f, 2},  {0x5d91, 2},  {0x5d93, 2},
};

bool force_cmp() { return extra_para[EX_DBG_FORCE_CMP_EN] != 0; }

// Each field is two bits wide, so a start of 12 covers bits 12 and 13.
void mif_fields_set(uint32_t value) {
  for (const mif_field& f : mif_fields) ldim_wr_reg_bits(f.reg, value, f.start, 2);
}

// Applies to ldc_reg_base on chip types other than 4; type 4 has its enable bit in REG_LDC_EN.
uint32_t ldc_en_bit() { return (ldc_chip_type == 2 || ldc_chip_type == 3) ? 22 : 20; }

// The remap enable field of the chip: register and bit.
void remap_field(uint32_t* reg, uint32_t* bit) {
  if (ldc_chip_type == 3) {
    *reg = ldc_reg(0x3f);
    *bit = 2;
  } else if (ldc_chip_type == 4) {
    *reg = REG_REMAP_T4;
    *bit = 16;
  } else {
    *reg = ldc_reg(0x7a);
    *bit = 14;
  }
}

// Both values share one register: profile_k in bits 8 to 23, profile_bits in bits 0 to 7. A
// profile_k of 0x100 with profile_bits of 5 gives 0x10005 in the low 24 bits.
void ldc_profile_regs_set() {
  const uint32_t reg = ldc_chip_type == 4 ? REG_PROFILE_T4 : ldc_reg(0x37);
  ldim_wr_reg_bits(reg, fw_sta.profile_k, 8, 16);
  ldim_wr_reg_bits(reg, fw_sta.profile_bits, 0, 8);
}

void ldc_initial_work(struct ldc_fw_record* fw) {
  ldc_fw_init_all_para();
  ldc_fw_sync_common_pq_para(fw);
  ldc_init_hw_reg(fw);
  ldc_dither_lut_set();
  ldc_fw_pq_update = 1;
}

void ldc_en_done_print() { LDIMPR("ldc en =%d, step=%d", fw_sta.ldc_en, fw_sta.ldc_en_step); }

// The flag drops before the switch, so the initial 4 runs case 3 first and case 0 is the last
// step. The vsync after that is the first full frame.
void ldc_fw_init_step(struct ldc_fw_record* fw) {
  --ldc_fw_init_flag;
  LDIMPR("ldc_fw_init_flag = %d", ldc_fw_init_flag);
  switch (ldc_fw_init_flag) {
    case 3:
      reinit_completion(&ldc_en_step_done);
      break;
    case 2:
      LDIMPR("ldc_fw_initial");
      ldc_initial_work(fw);
      break;
    case 1:
      ldc_fw_all_pq_update(fw);
      break;
    case 0:
      if (!force_cmp()) ldc_remap_ctrl(fw_sta.remap_en);
      // This only queues the enable. The start-up vsync returns early, so ldc_en_check writes the
      // register on the next one.
      fw_sta.ldc_en_step = 1;
      fw_sta.ldc_en = 1;
      ldc_en_done_print();
      LDIMPR("ldc_fw_initial done");
      break;
    default:
      break;
  }
}

// One resume step; true when the vsync continues with the frame.
bool ldc_resume_step(struct ldc_fw_record* fw) {
  LDIMPR("resume_step = %d", fw_sta.resume_step);
  switch (fw_sta.resume_step) {
    case 0: {
      const uint32_t en = ldc_en_get();
      LDIMPR("resume:ldc_en_get = %d", en);
      // With the block off, the hardware must be set up again: steps 1, 2 and 3 follow on the next
      // three vsyncs.
      if (en == 0) {
        fw_sta.ldc_en_step = 0;
        fw_sta.resume_step = 1;
        return false;
      }
      // Still enabled; a disable sequence cut off by the suspend left its fields parked.
      if (ldim_rd_pixreg_bits(0x5d93, 2, 2) == 2) {
        LDIMPR("resume sw_rst register!");
        if (!force_cmp()) ldc_remap_ctrl(fw_sta.remap_en);
        mif_fields_set(0);
      }
      // Drops any step count left from before the suspend, so ldc_en_check does not carry on with
      // an old enable or disable.
      fw_sta.ldc_en_step = 0;
      fw->fw_ctrl &= ~LDC_CTRL_RESUME;
      return false;
    }
    case 1:
      ldc_fw_resume(fw);
      ldc_fw_pq_update = 1;
      // The request can be cleared here because the scheduler also tests resume_step, which stays
      // non-zero until step 3 has run.
      fw->fw_ctrl &= ~LDC_CTRL_RESUME;
      fw_sta.resume_step = 2;
      return false;
    case 2:
      ldc_fw_pq_set(fw_sta.cur_pq);
      fw_sta.resume_step = 3;
      return true;
    case 3:
    default:
      if (!force_cmp()) ldc_remap_ctrl(fw_sta.remap_en);
      // Step 3 lets the frame go on, so ldc_en_check writes the enable in this same vsync, unlike
      // at start-up.
      fw_sta.ldc_en_step = 1;
      fw_sta.ldc_en = 1;
      ldc_en_done_print();
      fw_sta.resume_step = 0;
      return true;
  }
}

// Copies the panel's two enables into fw_sta and fw_state, and touches the remap register only
// when one of them has changed.
void ldc_panel_track(struct ldc_fw_record* fw) {
  const struct ldc_panel_info* panel = fw->conf->panel;
  if (panel == nullptr) return;
  const bool func_changed = panel->func_en != fw_sta.func_en;
  // A remap request is ignored until a profile is loaded. Otherwise a panel asking for 1 would
  // differ from the forced 0 on every vsync and be handled again each time.
  const bool remap_changed = panel->remap_en != fw_sta.remap_en && fw_sta.profile_loaded;
  if (!func_changed && !remap_changed) return;
  fw_sta.func_en = panel->func_en;
  // Without a light profile the remap stage has nothing to work from.
  fw_sta.remap_en = fw_sta.profile_loaded ? panel->remap_en : 0;
  if (fw_sta.func_en) fw->fw_state |= LDC_STATE_FUNC_EN;
  else fw->fw_state &= ~LDC_STATE_FUNC_EN;
  if (fw_sta.remap_en) fw->fw_state |= LDC_STATE_REMAP_EN;
  else fw->fw_state &= ~LDC_STATE_REMAP_EN;
  if (!force_cmp()) ldc_remap_ctrl(fw_sta.func_en && fw_sta.remap_en);
  LDIMPR("%s func_en = %d, remap_en = %d : %d", "ldc_fw_vsync_isr", fw_sta.func_en, fw_sta.remap_en,
         panel->remap_en);
}

// Picks one source of zone levels: the test pattern first, then the hardware read-back when fw_sel
// is 0, else the software algorithm.
void ldc_zone_levels(struct ldc_fw_record* fw) {
  if (fw_sta.test_mode) {
    ldc_test_pattern(fw);
  } else if (fw->conf->fw_sel == 0) {
    if (ldc_chip_type == 4) {
      ldc_fw_power_duty_get(fw);
      if (fw->bl_matrix != nullptr && fw_data[FW_POWER_DUTY] != nullptr)
        memcpy(fw->bl_matrix, fw_data[FW_POWER_DUTY], static_cast<size_t>(zone_num) * sizeof(uint32_t));
    } else {
      ldc_fw_rmem_duty_get(fw);
    }
    extern_boost_handle(fw);
  } else {
    // The two skip bits are independent: with only LDC_CTRL_SKIP_ALG set, the duty table is still
    // handed on without a new computation.
    if (!(fw->fw_ctrl & LDC_CTRL_SKIP_ALG)) ldc_fw_alg_frm(fw);
    if (!(fw->fw_ctrl & LDC_CTRL_SKIP_DUTY)) ldc_fw_rmem_duty_set(fw_data[FW_DUTY]);
  }
}

}  // namespace

extern "C" {

// Reads the hardware bit, which can differ from fw_sta.ldc_en while a step is pending.
uint32_t ldc_en_get(void) {
  if (ldc_chip_type == 4) return ldim_rd_pixreg_bits(REG_LDC_EN, LDC_EN_BIT_T4, 1);
  return ldim_rd_pixreg_bits(ldc_reg_base, ldc_en_bit(), 1);
}

// Records the request only; later vsyncs write the registers through ldc_en_check. Chip types
// other than 4 finish on the first of them, whatever the count.
void ldc_en_set(uint8_t en) {
  fw_sta.ldc_en = en;
  fw_sta.ldc_en_step = en ? 1 : EN_STEPS_DISABLE;
  LDIMPR("ldc en =%d, step=%d", fw_sta.ldc_en, fw_sta.ldc_en_step);
}

// Advances a pending enable or disable by one vsync. The step count belongs to the direction in
// fw_sta.ldc_en, so the two must be set together.
void ldc_en_check(void) {
  if (fw_sta.ldc_en_step == 0) return;
  LDIMPR("check:ldc en =%d, ldc_en_step=%d", fw_sta.ldc_en, fw_sta.ldc_en_step);
  if (ldc_chip_type != 4) {
    ldim_wr_reg_bits(ldc_reg_base, fw_sta.ldc_en, ldc_en_bit(), 1);
    fw_sta.ldc_en_step = 0;
    // Only a finished disable wakes the waiter; an enable has none.
    if (fw_sta.ldc_en == 0) complete(&ldc_en_step_done);
    return;
  }
  if (fw_sta.ldc_en) {
    ldim_wr_reg_bits(REG_LDC_EN, 1, LDC_EN_BIT_T4, 1);
  } else if (fw_sta.ldc_en_step == 4) {
    // Park the memory interface before the block stops, so no transfer is cut in half.
    if (!force_cmp()) {
      ldc_remap_ctrl(0);
      mif_fields_set(2);
    }
  } else if (fw_sta.ldc_en_step == 1) {
    // The block is stopped before the remap setting is restored and the parked fields are
    // released, the reverse of the order in step 4.
    ldim_wr_reg_bits(REG_LDC_EN, 0, LDC_EN_BIT_T4, 1);
    if (!force_cmp()) {
      ldc_remap_ctrl(fw_sta.remap_en);
      mif_fields_set(0);
    }
    complete(&ldc_en_step_done);
  }
  --fw_sta.ldc_en_step;
  // Arms check_mif_error for the next four vsyncs, once the sequence is complete.
  if (fw_sta.ldc_en_step == 0) fw_sta.check_mif_cnt = 4;
}

void ldc_remap_ctrl(uint8_t on) {
  if (force_cmp()) return;
  uint32_t reg, bit;
  remap_field(&reg, &bit);
  ldim_wr_reg_bits(reg, on ? 1 : 0, bit, 1);
}

// Clears the remap field even when force_cmp is on, where ldc_remap_ctrl would leave it alone.
void set_default_remap_off(void) {
  uint32_t reg, bit;
  remap_field(&reg, &bit);
  ldim_wr_pixreg_bits(reg, 0, bit, 1);
  LDIMPR("set_default_remap_off");
}

// Reports an error if either low bit of 0x5d8c, 0x5d8e, 0x5d90 or 0x5d92 is set, or any of the low
// 16 bits of 0x5d94. A value of 0x2 in 0x5d8e reports, 0x4 does not. The other registers are
// printed as context only.
void check_mif_error(void) {
  if (ldc_chip_type != 4 || fw_sta.check_mif_cnt == 0) return;
  --fw_sta.check_mif_cnt;
  const uint32_t r8c = ldim_rd_pixreg(0x5d8c);
  const uint32_t r8e = ldim_rd_pixreg(0x5d8e);
  const uint32_t r90 = ldim_rd_pixreg(0x5d90);
  const uint32_t r92 = ldim_rd_pixreg(0x5d92);
  const uint32_t r94 = ldim_rd_pixreg(0x5d94);
  const uint32_t r99 = ldim_rd_pixreg(0x5d99);
  const uint32_t r9c = ldim_rd_pixreg(0x5d9c);
  const uint32_t r27b8 = ldim_rd_pixreg(0x27b8);
  const uint32_t en = ldc_en_get();
  if (((r8c | r8e | r90 | r92) & 0x3) != 0 || (r94 & 0xffff) != 0)
    pr_err("lumora mif err:reg8c=0x%x,  reg8e=0x%x, reg90=0x%x,\nreg92=0x%x, reg94=0x%x, reg99=0x%x, "
           "reg9c=0x%x, reg27b8=0x%x, ld_en=%d",
           r8c, r8e, r90, r92, r94, r99, r9c, r27b8, en);
}

void ldc_update_item_registers(struct ldc_fw_record*) {
  if (ldc_chip_type == 4) check_mif_error();
  if (fw_sta.cursor_en && frm_print) {
    uint32_t r, g, b;
    if (ldc_chip_type == 4) {
      // Three 10-bit values packed in one word: 0x00301002 gives r=2, g=4, b=3.
      const uint32_t v = ldim_rd_pixreg(REG_CURSOR_T4);
      r = v & 0x3ff;
      g = (v >> 10) & 0x3ff;
      b = (v >> 20) & 0x3ff;
    } else {
      // Here the values are 12 bits wide; r and g share one register and b sits in the next.
      const uint32_t v = ldim_rd_pixreg(ldc_reg(0x83));
      r = v & 0xfff;
      g = (v >> 12) & 0xfff;
      b = ldim_rd_pixreg(ldc_reg(0x84)) & 0xfff;
    }
    LDIMPR("dot val: r=%d, g=%d, b=%d", r, g, b);
  }
  const uint8_t vd = get_video_enabled(0);
  if (vd != fw_sta.vd_en) {
    fw_sta.vd_en = vd;
    LDIMPR("vd_en=%d", vd);
  }
}

// Order matters: pending parameters and the enable step go first, then the panel state, then the
// statistics that the zone computation uses.
void ldc_fw_vsync_isr(struct ldc_fw_record* fw) {
  if (fw == nullptr || fw->conf == nullptr) return;
  struct ldc_fw_conf* conf = fw->conf;

  frm_print = (frm_print_frequent > 0 && frm_cnt % static_cast<uint32_t>(frm_print_frequent) == 0) ? 1 : 0;
  fw_print_en = (fw->fw_ctrl & LDC_CTRL_PRINT_EN) ? 1 : 0;
  if (fw_sta.get_hist_freq != 0 && fw_sta.get_hist_freq != 0xffff)
    get_hist_flag = (frm_cnt % fw_sta.get_hist_freq == 0) ? 1 : 0;

  ldc_update_item_registers(fw);

  if (conf->pq_blob != nullptr && ldc_fw_init_flag == 0 && conf->level_idx != fw_sta.pq_level)
    ldc_fw_pq_level_handle(fw);

  if (ldc_fw_init_flag != 0) {
    ldc_fw_init_step(fw);
    return;
  }

  if ((fw->fw_ctrl & LDC_CTRL_RESUME) || fw_sta.resume_step != 0) {
    if (!ldc_resume_step(fw)) return;
  }

  if (ldc_fw_pq_update) ldc_fw_all_pq_update(fw);
  if (ldc_fw_profile_update) ldc_set_profile(fw);
  if (fw_sta.ldc_en_step) ldc_en_check();

  ldc_panel_track(fw);

  if (ldc_chip_type == 4 && (fw->fw_ctrl & LDC_CTRL_EXT_HIST)) ldc_fw_ext_glb_hist_get(fw);
  // The software algorithm needs a histogram every frame; in read-back mode it is fetched only on
  // request or at the get_hist_freq interval.
  if ((fw->fw_ctrl & LDC_CTRL_HIST_EVERY_FRAME) || conf->fw_sel != 0 || get_hist_flag) ldc_fw_hist_get(fw);
  ldc_fw_glb_apl_update(fw);
  ldc_get_kiln_motion(fw);
  ldc_pattern_detect(fw);

  ldc_zone_levels(fw);

  if (conf->fw_sel != ldc_fw_sel) {
    ldim_config_update_zubo(fw);
    ldc_fw_sel = conf->fw_sel;
  }

  ++frm_cnt;
  if (frm_cnt >= FRM_CNT_WRAP) frm_cnt = 0;
}

// Does the set-up in one call but leaves ldc_fw_init_flag alone, so a start-up countdown still in
// progress runs its own steps as well.
void ldc_fw_initial(struct ldc_fw_record* fw) {
  if (fw == nullptr) return;
  LDIMPR("ldc_fw_initial");
  ldc_initial_work(fw);
}

void ldc_fw_info_update(struct ldc_fw_record* fw) {
  if (fw == nullptr || ldc_fw_init_flag != 0) return;
  if (fw->conf != nullptr && fw->conf->hw_reinit) {
    ldc_init_hw_reg(fw);
    fw_sta.check_mif_cnt = 4;
  }
  LDIMPR("ldc_fw_info_update");
}

void ldc_fw_resume(struct ldc_fw_record* fw) {
  if (fw == nullptr) return;
  ldc_init_hw_reg(fw);
  ldc_dither_lut_set();
  ldc_profile_regs_set();
  ldc_fw_pq_update = 1;
  LDIMPR("ldc_fw_resume");
}

// Returns -1 without a record, 0 for other commands or on timeout, else the jiffies left. It
// sleeps, and the vsync handler is what completes it, so it must not be called from that handler.
long ldc_fw_cmd(struct ldc_fw_record* fw, uint32_t cmd) {
  if (fw == nullptr) return -1;
  if (cmd != LDC_CMD_DISABLE_WAIT) return 0;
  // A disable through ldc_en_set also signals the completion with nobody waiting; without this
  // reset, that old signal would end the wait at once.
  reinit_completion(&ldc_en_step_done);
  fw_sta.ldc_en_step = EN_STEPS_DISABLE;
  fw_sta.ldc_en = 0;
  LDIMPR("ldc en =%d, step=%d", 0, EN_STEPS_DISABLE);
  const unsigned long left = wait_for_completion_timeout(&ldc_en_step_done, EN_STEP_TIMEOUT);
  if (left == 0) {
    LDIMPR("wait ldc_en_step_done timeout!");
    return 0;
  }
  return static_cast<long>(left);
}

}  // extern "C"
