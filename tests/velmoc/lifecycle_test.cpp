// Load, unload, reload, failed load and re-initialisation of the module shell.
#include <cstring>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Two distinct non-null patterns for the reserved slots. They are only compared, never called or
// dereferenced, so a load or unload that wrote either slot would show up as a changed pattern.
void* const slot_marker5 = reinterpret_cast<void*>(uintptr_t{0x5a5a5a50});
void* const slot_marker8 = reinterpret_cast<void*>(uintptr_t{0xa5a5a5a0});

// The nine slots load installs, as raw pointers.
std::vector<const void*> installed_slots(const frc_host_data& r) {
  // The order here must match the names array in LoadInstallsNineSlotsAndUnloadClearsThem, which
  // compares slot i with the module symbol called names[i]. A slot added or moved in one list
  // needs the same change in the other.
  return {reinterpret_cast<const void*>(r.input_cfg_cb), reinterpret_cast<const void*>(r.memc_level_cb),
          reinterpret_cast<const void*>(r.dbg_show_cb),  reinterpret_cast<const void*>(r.dbg_store_cb),
          reinterpret_cast<const void*>(r.reinit_cb),    reinterpret_cast<const void*>(r.inp_frame_cb),
          reinterpret_cast<const void*>(r.dae_frame_cb), reinterpret_cast<const void*>(r.mc_frame_cb),
          reinterpret_cast<const void*>(r.mc_vsync_cb)};
}

TEST_F(VelmocHost, LoadInstallsNineSlotsAndUnloadClearsThem) {
  // The markers go in before the load, so the same two values test both the load and the unload.
  rec().rsv_slot5 = slot_marker5;
  rec().rsv_slot8 = slot_marker8;
  // Starts at a value that load is not expected to report, so the 0 below must have been written
  // by the call.
  int rv = 7;
  ASSERT_NE(load(&rv), nullptr);
  EXPECT_EQ(rv, 0);
  const char* names[] = {"velmoc_input_cfg", "frc_memc_level", "frc_alg_dbg_show", "frc_alg_dbg_stor",
                         "velmoc_alg_reinit", "frc_sw_inp", "frc_sw_dae", "frc_sw_mc", "frc_sw_mc_vsync"};
  std::vector<const void*> slots = installed_slots(rec());
  for (std::size_t i = 0; i < slots.size(); ++i)
    EXPECT_EQ(slots[i], kernel_host::module_symbol(module_, names[i])) << names[i];
  EXPECT_EQ(rec().rsv_slot5, slot_marker5);
  EXPECT_EQ(rec().rsv_slot8, slot_marker8);

  unload();
  for (const void* s : installed_slots(rec())) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(rec().rsv_slot5, slot_marker5);
  EXPECT_EQ(rec().rsv_slot8, slot_marker8);
  // The version text stays.
  EXPECT_STREQ(rec().version, version_text);
  EXPECT_EQ(log().back(), std::string("velmoc_alg: velmoc_alg_driver_exit: ") + version_text + " ...... ok");
}

TEST_F(VelmocHost, UntouchedSlotsSitAtTheirHostOffsets) {
  // Both layouts put the two slots three pointers apart: 628 - 616 = 12 with 4-byte pointers and
  // 664 - 640 = 24 with 8-byte ones. A field inserted before or between them in frc_host_data
  // moves these offsets.
  const std::size_t p = sizeof(void*);
  EXPECT_EQ(offsetof(frc_host_data, rsv_slot5), p == 4 ? 616u : 640u);
  EXPECT_EQ(offsetof(frc_host_data, rsv_slot8), p == 4 ? 628u : 664u);
}

TEST_F(VelmocHost, VersionTextFillsByteZeroAndTheRestIsCleared) {
  // Filling the text with a non-zero byte first means that the zeros checked below were written by
  // the load and were not simply there before.
  std::memset(rec().version, 'X', sizeof rec().version);
  rec().chip_id = 42;
  ASSERT_NE(load(), nullptr);
  const std::size_t n = std::strlen(version_text);
  // Fatal, because the loop below starts at this length: with 43 characters it checks bytes 43 to
  // 63, terminator included.
  ASSERT_EQ(n, 43u);
  EXPECT_EQ(std::memcmp(rec().version, version_text, n), 0);
  for (std::size_t i = n; i < 64; ++i) EXPECT_EQ(rec().version[i], 0) << "byte " << i;
  ASSERT_GE(log().size(), 2u);
  // The chip id is padded to four places, so 42 follows two spaces here, while the 7 used in other
  // tests follows three.
  EXPECT_EQ(log()[0], std::string("velmoc: velmoc_alg_driver_init : ") + version_text + " [chip:  42] ok");
  EXPECT_EQ(log()[1], "frc: fw_regs_table[1195] init done");
}

TEST_F(VelmocHost, LoadConfiguresTheHostsInputRightAfterTheTable) {
  // The size has to be in the record before the load, because the load itself runs the input
  // configuration and reads it from there.
  rec().in_hsize = 1920;
  rec().in_vsize = 1080;
  rec().align_mode = 0;
  rec().chip_id = 7;
  ASSERT_NE(load(), nullptr);
  // The 1195 table rows come first; the size setup's first write follows them.
  const auto& w = cvx_host::reg_write_log();
  // Strictly greater, since w[table_rows] is indexed next and must exist.
  ASSERT_GT(w.size(), table_rows);
  EXPECT_EQ(w[table_rows].reg, 0x812Du);
  EXPECT_EQ(w[table_rows - 1].reg, 0x4308u);  // the table's last row
  uint32_t v = 0;
  // The registers hold the last index and not the count: 1920 gives 1919 and 1080 gives 1079.
  ASSERT_TRUE(last_write(0xE303, &v, table_rows));
  EXPECT_EQ(v, 1919u);
  ASSERT_TRUE(last_write(0xE302, &v, table_rows));
  EXPECT_EQ(v, 1079u);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       std::string("velmoc: velmoc_alg_driver_init : ") + version_text + " [chip:   7] ok",
                       "frc: fw_regs_table[1195] init done",
                       "frc: velmoc_input_cfg: input_hsize = 1919, input_vsize = 1079",
                   }));
  EXPECT_EQ(ctx()->glb_state.in_resolution, 3);
}

TEST_F(VelmocHost, StartUpMessagesFollowTheDebugSelector) {
  struct row {
    unsigned dbg;
    bool printed;
  };
  // The rows pin the limit between 2 and 3: selectors 0 and 2 print, 3 and 250 keep quiet. Host
  // and log are reset for each row, otherwise log_contains could find the line printed by the row
  // before.
  for (row r : {row{0, true}, row{2, true}, row{3, false}, row{250, false}}) {
    cvx_host::frc_host_reset();
    kernel_host::log_clear();
    // Set before the load, as both messages are printed while it runs.
    frc_dbg_en = r.dbg;
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(kernel_host::log_contains("frc: fw_regs_table[1195] init done"), r.printed) << r.dbg;
    // With no size set, the last index comes out as 0 - 1 = -1 in both directions.
    EXPECT_EQ(kernel_host::log_contains("frc: velmoc_input_cfg: input_hsize = -1, input_vsize = -1"), r.printed)
        << r.dbg;
    unload();
  }
  // The last row left 250 in this variable, which would silence the messages that other tests
  // compare.
  frc_dbg_en = 0;
}

TEST_F(VelmocHost, MissingHostRecordFailsTheLoadAndTouchesNothing) {
  // Gives the snapshot a known non-zero slot, so a failed load that cleared the record would
  // differ from it.
  rec().rsv_slot5 = slot_marker5;
  std::vector<unsigned char> before(sizeof(frc_host_data));
  std::memcpy(before.data(), &rec(), before.size());
  // Set after the snapshot. The test can still reach the storage through rec(), and only the
  // module's own lookup fails.
  cvx_host::frc_record_set_missing(true);
  int rv = 0;
  EXPECT_EQ(load(&rv), nullptr);
  EXPECT_EQ(rv, -1);
  // Comparing the whole log also shows that neither the version line nor the table line was
  // printed before the failure.
  EXPECT_EQ(log(), (std::vector<std::string>{"velmoc: init failed"}));
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_EQ(std::memcmp(before.data(), &rec(), before.size()), 0);
  for (const void* s : installed_slots(rec())) EXPECT_EQ(s, nullptr);

  // The host gets its record: the next load binds.
  cvx_host::frc_record_set_missing(false);
  // rv still holds -1 from the failed load, so the 0 expected next shows that this load reported
  // its own result.
  ASSERT_NE(load(&rv), nullptr);
  EXPECT_EQ(rv, 0);
  EXPECT_NE(rec().inp_frame_cb, nullptr);
}

TEST_F(VelmocHost, ReloadStartsFromAZeroContextRecord) {
  ASSERT_NE(load(), nullptr);
  // Two fields from separate parts of the context get non-zero values. After the reload they can
  // read 0 only if the context did not carry over.
  ctx()->bbd_state.bbd_frame_id = 77;
  ctx()->film_state.stage_sync.hold.mode_list[3] = 9;
  unload();
  kernel_host::log_clear();
  ASSERT_NE(load(), nullptr);
  EXPECT_EQ(ctx()->bbd_state.bbd_frame_id, 0u);
  EXPECT_EQ(ctx()->film_state.stage_sync.hold.mode_list[3], 0);
  for (const void* s : installed_slots(rec())) EXPECT_NE(s, nullptr);
}

TEST_F(VelmocHost, UnloadWithoutHostRecordOnlyLogs) {
  ASSERT_NE(load(), nullptr);
  kernel_host::log_clear();
  cvx_host::frc_record_set_missing(true);
  // Without the record the module cannot reach its slots to clear them, so they keep their
  // addresses after this call.
  unload();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc_data_alg: init failed"}));
  // The module is gone; the host must not call what it left behind.
  EXPECT_NE(rec().inp_frame_cb, nullptr);
  // The record is made available again and reset, since its slots still hold addresses of code
  // that is no longer loaded.
  cvx_host::frc_record_set_missing(false);
  cvx_host::frc_record_reset();
}

TEST_F(VelmocTest, LoadLeavesLevelsZeroAndReportsTheBaseTcLevel) {
  // The input configuration runs before the global defaults, so the levels it writes back
  // are those of the zeroed context record.
  EXPECT_EQ(rec().memc_level, 0);
  // The record's levels stay 0 while the context's matching defaults are 10. That difference shows
  // the order of the two steps; after a re-initialisation the two sides agree.
  EXPECT_EQ(rec().dejudder_level_1, 0);
  EXPECT_EQ(rec().deblur_level, 0);
  EXPECT_EQ(rec().base_TC_level, 16);
  EXPECT_EQ(ctx()->g_stfrcglb_para.ctm_dejudder_level, 10);
  EXPECT_EQ(ctx()->g_stfrcglb_para.ctm_deblur_level, 10);
}

TEST_F(VelmocTest, GlobalDefaultsAfterLoad) {
  const frc_glb_ctrl_para& g = ctx()->g_stfrcglb_para;
  EXPECT_EQ(g.frc_input_n, 1);
  EXPECT_EQ(g.frc_output_m, 1);
  EXPECT_EQ(g.cur_vendor, 255);
  EXPECT_EQ(g.ctm_dejudder_level_1, 0);
  EXPECT_EQ(g.frm_delay_mode, 2);
  EXPECT_EQ(g.use_rpt_frm_num, 1);
  EXPECT_EQ(g.bad_use_rpt_frm_num, 1);
  EXPECT_EQ(g.phase_fb_half_level, 10);
  EXPECT_EQ(g.fw_glb_en, 1);
  EXPECT_EQ(g.glb_w_regs_en, 1);
  EXPECT_EQ(g.glb_w_regs_bits_ctrl, 0x7fffffffu);
  EXPECT_EQ(g.mc_w_reg_vsync, 1);
  EXPECT_EQ(g.force_ctm_vendor, 0);
  const frc_glb_state& s = ctx()->glb_state;
  EXPECT_EQ(s.aa_pps_words[0], 0x3030u);
  EXPECT_EQ(s.aa_pps_words[1], 0x1818u);
  EXPECT_EQ(s.aa_pps_words[2], 0x0C0Cu);
  EXPECT_EQ(s.aa_pps_words[3], 0x0404u);
  EXPECT_EQ(s.off_flag, 0);
  EXPECT_EQ(s.cinema_sft, 0);
  // A zero-size input is of the catch-all class.
  EXPECT_EQ(s.in_resolution, 3);
}

TEST_F(VelmocTest, ReinitRunsTableThenInitsThenInputConfigurationLast) {
  rec().in_hsize = 1920;
  rec().in_vsize = 1080;
  rec().chip_id = 7;
  // The module's levels become 3, 2, 9; the host then writes other values.
  rec().memc_level = 3;
  rec().dejudder_level_1 = 2;
  rec().deblur_level = 9;
  // The callback copies the record's levels into the module. From here three sources can be told
  // apart: 3, 2, 9 are the module's old levels, 1, 1, 1 the host's later values, and 10, 0, 10 the
  // restored defaults.
  rec().memc_level_cb(&rec());
  rec().memc_level = 1;
  rec().dejudder_level_1 = 1;
  rec().deblur_level = 1;
  rec().base_TC_level = 0;
  // Cleared right before the call, so that w[0] below is the first write of the re-initialisation,
  // the table's first row.
  cvx_host::reg_write_log_clear();
  kernel_host::log_clear();

  rec().reinit_cb(&rec());

  // Re-initialisation restores the global defaults before the input configuration writes
  // the module's levels back.
  EXPECT_EQ(rec().memc_level, ctx()->g_stfrcglb_para.ctm_dejudder_level);
  EXPECT_EQ(rec().dejudder_level_1, ctx()->g_stfrcglb_para.ctm_dejudder_level_1);
  EXPECT_EQ(rec().deblur_level, ctx()->g_stfrcglb_para.ctm_deblur_level);
  EXPECT_EQ(rec().memc_level, 10);
  EXPECT_EQ(rec().dejudder_level_1, 0);
  EXPECT_EQ(rec().deblur_level, 10);
  EXPECT_EQ(rec().base_TC_level, 16);

  const auto& w = cvx_host::reg_write_log();
  ASSERT_GT(w.size(), table_rows);
  EXPECT_EQ(w[0].reg, 0x8C00u);
  EXPECT_EQ(w[table_rows - 1].reg, 0x4308u);
  // The size registers come after the table, and the input configuration's full-frame
  // windows end the sequence.
  uint32_t v = 0;
  // Exactly one write after the table: the size setup runs once per re-initialisation.
  EXPECT_EQ(writes_to(0xE302, table_rows), 1u);
  ASSERT_TRUE(last_write(0xE302, &v, table_rows));
  EXPECT_EQ(v, 1079u);
  EXPECT_EQ(w.back().reg, 0x8126u);
  // The window word packs the full size, not the last index: 0x0780 = 1920 in the high half and
  // 0x0438 = 1080 in the low half.
  EXPECT_EQ(w.back().value, 0x07800438u);

  // Only two lines: unlike a load, a re-initialisation rewrites the table without logging the
  // table line.
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0], std::string("velmoc_alg: velmoc_alg_reinit : ") + version_text + " [chip:   7] ok");
  EXPECT_EQ(log()[1], "frc: velmoc_input_cfg: input_hsize = 1919, input_vsize = 1079");
}

TEST_F(VelmocTest, ReinitRestoresTunableDefaults) {
  frc_alg_data* c = ctx();
  // Each value written here differs from its default, so every matching check below needs a real
  // restore.
  c->g_stfrcglb_para.fw_glb_en = 0;
  c->g_stfrcglb_para.glb_w_regs_bits_ctrl = 5;
  c->g_stfrcglb_para.cur_vendor = 3;
  c->g_stFbCtrl_Para.base_TC_level = 30;
  c->g_stFbCtrl_Para.glb_fb_cnt_add_4 = 7;
  c->g_stFbCtrl_Para.base_TC_th_l = 1;
  c->g_stbbdctrl_para.fw_bbd_en = 0;
  c->g_stbbdctrl_para.final_iir_sel_rst_num = 1;
  c->g_stbbdctrl_para.force_final_each_posi_en[2] = 0;
  c->bbd_state.bbd_ver_th1 = 5;
  c->glb_state.off_flag = 1;
  c->glb_state.aa_pps_words[2] = 0;

  rec().reinit_cb(&rec());

  EXPECT_EQ(c->g_stfrcglb_para.fw_glb_en, 1);
  EXPECT_EQ(c->g_stfrcglb_para.glb_w_regs_bits_ctrl, 0x7fffffffu);
  EXPECT_EQ(c->g_stfrcglb_para.cur_vendor, 255);
  EXPECT_EQ(c->g_stFbCtrl_Para.base_TC_level, 16);
  EXPECT_EQ(c->g_stFbCtrl_Para.glb_fb_cnt_add_4, -1);
  EXPECT_EQ(c->g_stFbCtrl_Para.base_TC_th_l, 470000u);
  EXPECT_EQ(c->g_stbbdctrl_para.fw_bbd_en, 1);
  EXPECT_EQ(c->g_stbbdctrl_para.final_iir_sel_rst_num, 9);
  EXPECT_EQ(c->g_stbbdctrl_para.force_final_each_posi_en[2], 1);
  EXPECT_EQ(c->bbd_state.bbd_ver_th1, 200);
  // This threshold was not changed above; it is checked to hold its default next to the one that
  // was.
  EXPECT_EQ(c->bbd_state.bbd_hor_th1, 112);
  EXPECT_EQ(c->glb_state.off_flag, 0);
  EXPECT_EQ(c->glb_state.aa_pps_words[2], 0x0C0Cu);
  EXPECT_EQ(rec().base_TC_level, 16);
}

TEST_F(VelmocTest, ReinitBoundsTheVersionTextItPrints) {
  // A host that overwrote the whole text without a terminator.
  std::memset(rec().version, 'A', sizeof rec().version);
  // Both low bytes are 'A' as well, so a read past the text would lengthen the run of 64 expected
  // below.
  rec().in_hsize = 0x4141;  // bytes after the text that an unbounded read would print
  kernel_host::log_clear();
  rec().reinit_cb(&rec());
  ASSERT_FALSE(log().empty());
  EXPECT_EQ(log()[0], "velmoc_alg: velmoc_alg_reinit : " + std::string(64, 'A') + " [chip:   0] ok");
  // The text is not rewritten by re-initialisation.
  EXPECT_EQ(rec().version[0], 'A');
}

TEST_F(VelmocTest, ReinitWithoutRecordOnlyLogs) {
  cvx_host::reg_write_log_clear();
  kernel_host::log_clear();
  // The record itself exists here. The callback works on the handle it is given, so a null handle
  // alone is enough to stop it.
  rec().reinit_cb(nullptr);
  EXPECT_EQ(log(), (std::vector<std::string>{"frc_data_alg: init failed"}));
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

TEST_F(VelmocTest, StageCallbacksWithoutRecordLogAndReturn) {
  cvx_host::reg_write_log_clear();
  kernel_host::log_clear();
  EXPECT_EQ(rec().inp_frame_cb(nullptr), 0);
  rec().dae_frame_cb(nullptr);
  rec().mc_frame_cb(nullptr);
  rec().mc_vsync_cb(nullptr);
  // One line per callback, four in all, so none of them returns silently.
  EXPECT_EQ(log(), std::vector<std::string>(4, "frc_data_alg: init failed"));
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

TEST_F(VelmocTest, DebugCallbacksRefuseUnknownBlocksAndNoHandle) {
  char buf[256] = {};
  // A refusal is a return of 0; an accepted store returns the length of its text, as the block 8
  // tests check. The 11 is the length of "fw_glb_en 0".
  for (int type : {0, 17, -1}) {
    EXPECT_EQ(rec().dbg_show_cb(&rec(), type, buf), 0) << type;
    EXPECT_EQ(rec().dbg_store_cb(&rec(), type, "fw_glb_en 0", 11), 0) << type;
  }
  // The same calls with a null handle and a type outside the list above, so that the result
  // depends on the handle.
  EXPECT_EQ(rec().dbg_show_cb(nullptr, 13, buf), 0);
  EXPECT_EQ(rec().dbg_store_cb(nullptr, 13, "fw_glb_en 0", 11), 0);
}

}  // namespace
}  // namespace velmoc_test
