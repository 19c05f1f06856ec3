// The vsync scheduler: start-up countdown, enable stepper per chip type with the disable
// command, resume, panel tracking, frame counter, and no allocation per vsync.
#include "lumora.h"
#include "lumora_fixture.h"

namespace {

using LumoraScheduler = LumoraTest;

// Turns the register log into text so that a test can compare the order, fields and resulting
// values of all writes at once.
std::vector<std::string> writes() {
  std::vector<std::string> out;
  for (const auto& w : cvx_host::ldim_reg_write_log()) out.push_back(cvx_host::ldim_format_write(w));
  return out;
}

TEST_F(LumoraScheduler, CountdownTakesFourVsyncsBeforeTheFirstFrame) {
  bind();
  EXPECT_EQ(pq()[PQ_LDC_SC_APL_DIFF_TH], 384);  // load image
  // The flag drops by one per vsync, and the vsync that brings it to 0 is still not a frame, so
  // frm_cnt stays 0 throughout.
  const uint8_t expect_flag[] = {3, 2, 1, 0};
  for (uint8_t f : expect_flag) {
    cvx_host::ldim_vsync();
    EXPECT_EQ(var<uint8_t>("ldc_fw_init_flag"), f);
    EXPECT_EQ(var<uint32_t>("frm_cnt"), 0u);
  }
  EXPECT_TRUE(logged("lumora: ldc_fw_init_flag = 3"));
  EXPECT_TRUE(logged("lumora: ldc_fw_initial"));
  EXPECT_TRUE(logged("lumora: ldc_fw_all_pq_update done"));
  EXPECT_TRUE(logged("lumora: ldc en =1, step=1"));
  EXPECT_TRUE(logged("lumora: ldc_fw_initial done"));
  // The parameter reset of the second step, and its extra settings.
  EXPECT_EQ(pq()[PQ_LDC_SC_APL_DIFF_TH], 10);
  EXPECT_EQ(extra()[EX_BB_MODE], 3);
  EXPECT_EQ(extra()[EX_INIT_BL_AVG_CURVE + 16], 0);
  EXPECT_EQ(extra()[EX_GLB_APL_GAIN_CURVE + 16], 256);
  // The row and column counts come from the host's 2 x 3 grid, not from a constant.
  EXPECT_EQ(extra()[EX_PR_ROW_CNT], 2);
  EXPECT_EQ(extra()[EX_PR_COL_CNT], 3);
  // The countdown only requests the enable; the register write waits for the next vsync, which
  // also counts the first frame.
  EXPECT_EQ(sta().ldc_en_step, 1);
  cvx_host::ldim_vsync();
  EXPECT_EQ(var<uint32_t>("frm_cnt"), 1u);
  EXPECT_EQ(sta().ldc_en_step, 0);
}

struct enable_case {
  uint8_t chip;
  const char* enable_write;
};

TEST_F(LumoraScheduler, EnableStepWritesTheChipsEnableField) {
  const enable_case cases[] = {
      {0, "REG_BITS 0x1400[20+1] = 0x1 -> 0x00100000"},
      {1, "REG_BITS 0x1400[20+1] = 0x1 -> 0x00100000"},
      {2, "REG_BITS 0x5f00[22+1] = 0x1 -> 0x00400000"},
      {3, "REG_BITS 0x5c00[22+1] = 0x1 -> 0x00400000"},
      {4, "REG_BITS 0x5c00[24+1] = 0x1 -> 0x01000000"},
  };
  // Indexed by chip type; types 0 and 1 share a register.
  const char* remap_off[] = {"REG_BITS 0x147a[14+1] = 0x0 -> 0x00000000", "REG_BITS 0x147a[14+1] = 0x0 -> 0x00000000",
                             "REG_BITS 0x5f7a[14+1] = 0x0 -> 0x00000000", "REG_BITS 0x5c3f[2+1] = 0x0 -> 0x00000000",
                             "REG_BITS 0x5d15[16+1] = 0x0 -> 0x00000000"};
  for (const enable_case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.chip));
    host(c.chip, 2, 3);
    // The logged text includes the whole register after the write, so bits left by an earlier chip
    // type would break the comparison.
    cvx_host::ldim_regs_reset();
    bind();
    // Three of the four countdown vsyncs run before the log is cleared, so that the last one's
    // write is seen alone.
    cvx_host::ldim_vsync(3);
    cvx_host::ldim_reg_write_log_clear();
    cvx_host::ldim_vsync();  // last countdown step: remap to its cache (off)
    EXPECT_EQ(writes(), std::vector<std::string>{remap_off[c.chip]});
    cvx_host::ldim_reg_write_log_clear();
    cvx_host::ldim_vsync();
    EXPECT_EQ(writes(), std::vector<std::string>{c.enable_write});
    EXPECT_EQ(sta().ldc_en_step, 0);
    // Of the chip types here, only type 4 is checked for arming the four-vsync memory-interface
    // check.
    if (c.chip == 4) {
      EXPECT_EQ(sta().check_mif_cnt, 4);
    }
    unload();
  }
}

TEST_F(LumoraScheduler, DisableOnChipType4TakesFourVsyncsAndCompletesTheCommand) {
  host(4, 2, 3);
  start();
  cvx_host::ldim_vsync();  // enable
  // The memory-interface check of the enable runs on the next four vsyncs.
  cvx_host::ldim_vsync(4);
  EXPECT_EQ(sta().check_mif_cnt, 0);
  cvx_host::ldim_reg_write_log_clear();
  kernel_host::log_clear();
  // The command waits in jiffies for the vsync steps to finish, so vsyncs must arrive while it
  // waits. Without the clock it would time out.
  cvx_host::ldim_vsync_clock(1);
  const long left = rec().cmd_cb(&rec(), LDC_CMD_DISABLE_WAIT);
  EXPECT_EQ(left, 13 - 4);  // one vsync per jiffy, four steps
  EXPECT_TRUE(logged("lumora: ldc en =0, step=4"));
  // The order matters: remap off, eight fields set to 2, enable off, then remap off again and the
  // fields back to 0. Value 2 shows as 0x2000 in fields at bit 12 and as 0x8 in those at bit 2.
  const std::vector<std::string> expect = {
      "REG_BITS 0x5d15[16+1] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d85[12+2] = 0x2 -> 0x00002000",
      "REG_BITS 0x5d87[12+2] = 0x2 -> 0x00002000",
      "REG_BITS 0x5d89[12+2] = 0x2 -> 0x00002000",
      "REG_BITS 0x5d8b[2+2] = 0x2 -> 0x00000008",
      "REG_BITS 0x5d8d[2+2] = 0x2 -> 0x00000008",
      "REG_BITS 0x5d8f[2+2] = 0x2 -> 0x00000008",
      "REG_BITS 0x5d91[2+2] = 0x2 -> 0x00000008",
      "REG_BITS 0x5d93[2+2] = 0x2 -> 0x00000008",
      "REG_BITS 0x5c00[24+1] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d15[16+1] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d85[12+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d87[12+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d89[12+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d8b[2+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d8d[2+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d8f[2+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d91[2+2] = 0x0 -> 0x00000000",
      "REG_BITS 0x5d93[2+2] = 0x0 -> 0x00000000",
  };
  EXPECT_EQ(writes(), expect);
  EXPECT_EQ(sta().ldc_en_step, 0);
  // A disable arms the interface check again, just as the enable did.
  EXPECT_EQ(sta().check_mif_cnt, 4);
}

TEST_F(LumoraScheduler, DisableWaitByVsyncPeriod) {
  struct wait_case {
    uint8_t chip;
    unsigned long period;  // 0: no vsync arrives
    long left;
  };
  // Remaining jiffies = 13 - steps x period; chips 0 to 3 stop in one step.
  const wait_case cases[] = {{4, 3, 1}, {4, 4, 0}, {4, 0, 0}, {0, 1, 12}, {2, 5, 8}, {3, 0, 0}};
  for (const wait_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.chip) << " period " << c.period);
    host(c.chip, 2, 3);
    start();
    cvx_host::ldim_vsync();
    kernel_host::log_clear();
    cvx_host::ldim_vsync_clock(c.period);
    // The starting time is kept so that the jiffies really spent can be checked against the
    // returned remainder.
    const unsigned long j0 = jiffies;
    EXPECT_EQ(rec().cmd_cb(&rec(), LDC_CMD_DISABLE_WAIT), c.left);
    // The timeout message must appear exactly when nothing is left.
    EXPECT_EQ(logged("lumora: wait ldc_en_step_done timeout!"), c.left == 0);
    EXPECT_EQ(jiffies - j0, 13ul - static_cast<unsigned long>(c.left));
    // The clock stops before the module that owns the callback is unloaded, the same order as in
    // TearDown.
    cvx_host::ldim_vsync_clock(0);
    unload();
  }
}

TEST_F(LumoraScheduler, InitialRestoresEveryExtraSetting) {
  start();
  extra()[EX_BB_MODE] = 0;
  extra()[23] = 5;  // unused entries go back to 0 too
  extra()[35] = -7;
  extra()[EX_PR_COL_CNT] = 99;
  // The callback is called directly, so the reset is checked apart from the countdown. The column
  // count goes back to the host's 3 and not to 0.
  rec().initial_cb(&rec());
  EXPECT_EQ(extra()[EX_BB_MODE], 3);
  EXPECT_EQ(extra()[23], 0);
  EXPECT_EQ(extra()[35], 0);
  EXPECT_EQ(extra()[EX_PR_COL_CNT], 3);
  EXPECT_EQ(extra()[EX_LDC_HIST_MM_ALPHA_LUT + 7], 128);
}

TEST_F(LumoraScheduler, OtherCommandsAndNullRecord) {
  start();
  // An unknown command returns 0 and a null record returns -1. Neither may start a disable, so
  // ldc_en is still 1 afterwards.
  EXPECT_EQ(rec().cmd_cb(&rec(), 1), 0);
  EXPECT_EQ(rec().cmd_cb(nullptr, LDC_CMD_DISABLE_WAIT), -1);
  EXPECT_EQ(sta().ldc_en, 1);
  rec().vsync_cb(nullptr);  // nothing happens
}

TEST_F(LumoraScheduler, ResumeWithHardwareStillEnabledEndsAtOnce) {
  start();
  cvx_host::ldim_vsync();  // enable bit 20 on
  // The resume looks at the enable bit in the hardware. The vsync above has set it, so there is
  // nothing to restore and the request is cleared in a single vsync.
  rec().fw_ctrl |= LDC_CTRL_RESUME;
  const uint32_t frames = var<uint32_t>("frm_cnt");
  cvx_host::ldim_vsync();
  EXPECT_EQ(rec().fw_ctrl & LDC_CTRL_RESUME, 0u);
  EXPECT_EQ(sta().resume_step, 0);
  EXPECT_EQ(var<uint32_t>("frm_cnt"), frames);  // the resume vsync is not a frame
  EXPECT_TRUE(logged("lumora: resume:ldc_en_get = 1"));
  EXPECT_FALSE(logged("lumora: resume sw_rst register!"));
}

TEST_F(LumoraScheduler, ResumeAfterACutOffDisableReleasesTheFields) {
  host(4, 2, 3);
  start();
  cvx_host::ldim_vsync();
  // Value 2 is what the disable sequence writes before it releases the fields, so this imitates a
  // stop halfway. The poke leaves no log entry, which keeps the count below exact.
  cvx_host::ldim_reg_poke(0x5d93, 0x8);  // bits 2..3 = 2
  cvx_host::ldim_reg_write_log_clear();
  rec().fw_ctrl |= LDC_CTRL_RESUME;
  cvx_host::ldim_vsync();
  EXPECT_TRUE(logged("lumora: resume sw_rst register!"));
  const std::vector<std::string> w = writes();
  // The release is the second half of the disable sequence: the remap switch followed by the eight
  // fields.
  ASSERT_EQ(w.size(), 9u);
  EXPECT_EQ(w[0], "REG_BITS 0x5d15[16+1] = 0x0 -> 0x00000000");
  EXPECT_EQ(w[8], "REG_BITS 0x5d93[2+2] = 0x0 -> 0x00000000");
  EXPECT_EQ(rec().fw_ctrl & LDC_CTRL_RESUME, 0u);
}

TEST_F(LumoraScheduler, ResumeFromDisabledHardwareRunsAllSteps) {
  start();
  cvx_host::ldim_vsync();
  cvx_host::ldim_reg_poke(0x1400, 0);  // the suspend switched the block off
  // The request bit only starts the resume. It is cleared in step 1, and from there resume_step
  // alone carries the sequence through steps 2 and 3.
  rec().fw_ctrl |= LDC_CTRL_RESUME;
  // Steps 0 and 1 must not count as frames, while steps 2 and 3 add one each.
  const uint32_t f0 = var<uint32_t>("frm_cnt");
  cvx_host::ldim_vsync();  // step 0: off, go to 1
  EXPECT_EQ(sta().resume_step, 1);
  cvx_host::ldim_vsync();  // step 1: re-initialise
  EXPECT_EQ(sta().resume_step, 2);
  EXPECT_EQ(rec().fw_ctrl & LDC_CTRL_RESUME, 0u);
  EXPECT_TRUE(logged("lumora: ldc_fw_resume"));
  EXPECT_EQ(var<uint32_t>("frm_cnt"), f0);
  cvx_host::ldim_vsync();  // step 2: parameters, then the frame
  EXPECT_EQ(sta().resume_step, 3);
  EXPECT_EQ(var<uint32_t>("frm_cnt"), f0 + 1);
  cvx_host::ldim_reg_write_log_clear();
  cvx_host::ldim_vsync();  // step 3: remap and enable, then the frame
  EXPECT_EQ(sta().resume_step, 0);
  EXPECT_EQ(cvx_host::ldim_reg_value(0x1400), 0x00100000u);
  EXPECT_EQ(var<uint32_t>("frm_cnt"), f0 + 2);
  // Profile registers written by the re-initialisation: k = 576 in bits 8..23, bits = 24.
  EXPECT_EQ(cvx_host::ldim_reg_value(0x1437), (576u << 8) | 24u);
}

TEST_F(LumoraScheduler, PanelTrackingKeepsTheRemapOffWithoutAProfile) {
  start();
  // The panel asks for both, but the remap needs a loaded profile as well, so only the function
  // bit may appear in fw_state.
  cvx_host::ldim_panel().func_en = 1;
  cvx_host::ldim_panel().remap_en = 1;
  cvx_host::ldim_reg_write_log_clear();
  cvx_host::ldim_vsync();
  EXPECT_NE(rec().fw_state & LDC_STATE_FUNC_EN, 0u);
  EXPECT_EQ(rec().fw_state & LDC_STATE_REMAP_EN, 0u);
  EXPECT_TRUE(logged("lumora: ldc_fw_vsync_isr func_en = 1, remap_en = 0 : 1"));
  const std::vector<std::string> w = writes();
  ASSERT_EQ(w.size(), 2u);  // enable step, then the remap switch
  EXPECT_EQ(w[1], "REG_BITS 0x147a[14+1] = 0x0 -> 0x00000000");
  // With a profile the remap follows the panel.
  sta().profile_loaded = 1;
  cvx_host::ldim_reg_write_log_clear();
  cvx_host::ldim_vsync();
  EXPECT_NE(rec().fw_state & LDC_STATE_REMAP_EN, 0u);
  EXPECT_EQ(writes(), std::vector<std::string>{"REG_BITS 0x147a[14+1] = 0x1 -> 0x00004000"});
  cvx_host::ldim_vsync();  // no change, no write
  // The log was not cleared since the last check, so a size of 1 means that this vsync wrote
  // nothing.
  EXPECT_EQ(cvx_host::ldim_reg_write_log().size(), 1u);
}

TEST_F(LumoraScheduler, ForcedCompareModeLeavesTheRemapAlone) {
  start();
  extra()[EX_DBG_FORCE_CMP_EN] = 1;
  sta().profile_loaded = 1;
  cvx_host::ldim_panel().func_en = 1;
  cvx_host::ldim_panel().remap_en = 1;
  cvx_host::ldim_reg_write_log_clear();
  cvx_host::ldim_vsync();
  // The state bit still follows the panel in this mode; only the register is left alone.
  for (const std::string& w : writes()) EXPECT_EQ(w.find("0x147a"), std::string::npos) << w;
  EXPECT_NE(rec().fw_state & LDC_STATE_REMAP_EN, 0u);
}

TEST_F(LumoraScheduler, FrameCounterWrapsAt4096) {
  start();
  // Each vsync after start-up adds one, so 4095 of them reach the highest value and the next one
  // wraps to 0.
  cvx_host::ldim_vsync(4095);
  EXPECT_EQ(var<uint32_t>("frm_cnt"), 4095u);
  cvx_host::ldim_vsync();
  EXPECT_EQ(var<uint32_t>("frm_cnt"), 0u);
  // Print frames fall on counts 0, 1500 and 3000.
  var<uint32_t>("frm_cnt") = 1500;
  // The print decision uses the count before it advances: this vsync sees 1500 and prints, the
  // next sees 1501 and does not.
  cvx_host::ldim_vsync();
  EXPECT_EQ(var<int>("frm_print"), 1);
  cvx_host::ldim_vsync();
  EXPECT_EQ(var<int>("frm_print"), 0);
  var<int>("frm_print_frequent") = 0;  // no periodic print, no division
  cvx_host::ldim_vsync();
  EXPECT_EQ(var<int>("frm_print"), 0);
}

TEST_F(LumoraScheduler, VideoEnableChangesAreTracked) {
  start();
  cvx_host::ldim_set_video_enabled(1);
  cvx_host::ldim_vsync();
  EXPECT_EQ(sta().vd_en, 1);
  EXPECT_TRUE(logged("lumora: vd_en=1"));
}

TEST_F(LumoraScheduler, MifErrorIsReportedOnChipType4) {
  host(4, 2, 3);
  start();
  cvx_host::ldim_reg_poke(0x5d94, 0x10);
  // The enable vsync arms the check without running it, so the error is reported once, by the
  // vsync after it.
  cvx_host::ldim_vsync();  // enable: the check runs from the next vsync
  cvx_host::ldim_vsync();
  EXPECT_EQ(log_count_prefix("lumora mif err:reg8c=0x0,  reg8e=0x0, reg90=0x0,\nreg92=0x0, reg94=0x10,"), 1);
}

TEST_F(LumoraScheduler, InfoUpdateRewritesOnRequestOnlyAfterStartUp) {
  bind();
  // During the countdown the request must be ignored, since the hardware has not been set up yet.
  rec().info_update_cb(&rec());
  EXPECT_FALSE(logged("lumora: ldc_fw_info_update"));
  cvx_host::ldim_vsync(4);
  // Zeroed first, so that the 4 seen below can only come from this call.
  sta().check_mif_cnt = 0;
  cvx_host::ldim_conf().hw_reinit = 1;
  rec().info_update_cb(&rec());
  EXPECT_TRUE(logged("lumora: ldc_fw_info_update"));
  EXPECT_EQ(sta().check_mif_cnt, 4);
}

TEST_F(LumoraScheduler, ParameterPrintListsVersionAndBlocks) {
  start();
  rec().fw_ctrl = 0;  // the dump prints whatever the print enable
  rec().para_print_cb(&rec());
  // The segment is printed as columns x rows, so the 2 x 3 grid appears as 3 x 2.
  EXPECT_TRUE(logged("ldim_alg_ver: V20260716, para_ver: 5:5, segment: (3 x 2) chip_type:0 level_idx:0 fw_sel:0"));
  bool found = false;
  // A block is logged as one entry with several lines, so one entry must both begin with the first
  // name and contain the second. Names are padded to 30 characters, hence 15 spaces after a
  // 15-character name.
  for (const std::string& l : kernel_host::log_lines())
    if (l.rfind("ldc_hist_mode", 0) == 0 &&
        l.find("\nldc_init_bl_max" + std::string(30 - 15, ' ') + " = 4095") != std::string::npos)
      found = true;
  EXPECT_TRUE(found);
}

TEST_F(LumoraScheduler, VsyncDoesNotAllocate) {
  host(2, 8, 12);
  start();
  cvx_host::ldim_conf().fw_sel = 1;
  var<uint32_t>("dbg_lvl") = 0xffff;  // every trace on print frames
  // The count is taken after start-up, so allocations made while loading and binding do not
  // matter.
  const std::size_t before = kernel_host::alloc_count();
  cvx_host::ldim_vsync(20);
  // Count 0 is a print frame, so the tracing code runs once more, now after twenty frames of
  // history.
  var<uint32_t>("frm_cnt") = 0;
  cvx_host::ldim_vsync(2);
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
