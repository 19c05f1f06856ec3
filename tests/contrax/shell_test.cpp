// Load, unload, the host record bindings, the exported entry points and the module parameters.
#include <algorithm>

#include "contrax_fixture.h"

namespace {

// Whole load and unload cycles are run here, and the tests check what the module leaves in the
// host's records, its own variables and the log. Loading puts addresses inside the module into the
// record slots, and unloading must empty them again so that the host keeps no pointer into
// unloaded code. A record that could not be found at load must not be touched at unload either.
// The parameter tests also run frames, because a frame overwrites some parameters and can clear
// the debug mask.
typedef int (*init_fn)(void);

TEST_F(ContraxTest, LoadBindsAllThreeRecords) {
  load();
  // The log check compares whole lines, so the text must match exactly, without the level marker
  // and final newline that printk strips.
  EXPECT_TRUE(kernel_host::log_contains("cvx_tonix_alg_init insmod ok. version = v2026.01.27.1"));

  const tonix_drv_param& t = rec();
  // Equal addresses show that the host works on the module's own tables and not on copies.
  EXPECT_EQ(static_cast<void*>(t.tonix_output), sym<void>("tonix_alg_output"));
  EXPECT_EQ(static_cast<void*>(t.tonix_input), sym<void>("tonix_alg_input"));
  EXPECT_EQ(static_cast<void*>(t.tonix_dbg_rw), sym<void>("tonix_dbg_rw"));
  EXPECT_EQ(static_cast<void*>(t.tonix_dbg_ro), sym<void>("tonix_dbg_ro"));
  EXPECT_EQ(static_cast<void*>(t.param_for_tonix), sym<void>("param_for_tonix"));
  EXPECT_EQ(static_cast<void*>(t.ble_whe_par), sym<void>("ble_whe_par"));
  // The debug mask is reached through two pointers.
  ASSERT_NE(t.tonix_dbg_print, nullptr);
  EXPECT_EQ(static_cast<void*>(*t.tonix_dbg_print), sym<void>("tonix_printk"));
  EXPECT_EQ(t.tonix_enable_ptr, &cvx_host::tonix_enable());
  EXPECT_NE(t.tonix_main_cb, nullptr);
  EXPECT_NE(t.tonix_refresh_cb, nullptr);

  EXPECT_NE(cvx_host::lc_record().lc_nodes_patch_cb, nullptr);
  EXPECT_NE(cvx_host::lc_record().lc_curve_iir_cb, nullptr);
  EXPECT_NE(cvx_host::fmeter_record().fmeter_score_cb, nullptr);
}

TEST_F(ContraxTest, TablesStartWithTheirDefaults) {
  load();
  // Each pair is a word index and its expected value; the words are a sample, not the whole table.
  const int32_t expect_words[][2] = {{0, 0},   {2, 2},    {5, 5},    {7, 255},  {9, 32},   {13, 1},
                                     {30, 59}, {43, 4},   {46, 8},   {55, 240}, {59, 10},  {60, 48},
                                     {65, 614}, {69, 144}, {78, 128}, {80, 50}};
  for (const auto& w : expect_words) EXPECT_EQ(P()[w[0]], w[1]) << "word " << w[0];
  const int32_t ble_defaults[6] = {0, 300, 128, 0, 800, 128};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ble()[i], ble_defaults[i]) << i;
  EXPECT_EQ(in().rbase, 32);

  const tonix_dbg_rw_param& rw = *rec().tonix_dbg_rw;
  EXPECT_EQ(rw.tonix_scurv_low[1], 14);
  EXPECT_EQ(rw.tonix_scurv_hgh2[64], 1024);
  EXPECT_EQ(rw.gain_var_lut49[48], 96);
  // The points sit where the slope changes: 16 steps of 8 lead from 256 at index 7 to 128 at index
  // 23, and 24 steps of 4 lead on to 32 at index 47.
  EXPECT_EQ(rw.wext_gain[7], 256);
  EXPECT_EQ(rw.wext_gain[8], 248);
  EXPECT_EQ(rw.wext_gain[23], 128);
  EXPECT_EQ(rw.wext_gain[24], 124);
  EXPECT_EQ(rw.wext_gain[47], 32);
  EXPECT_EQ(rw.adp_thrd[32], 4);
  EXPECT_EQ(rw.reg_blk_boost_12[4], 48);
  EXPECT_EQ(rw.reg_adp_ofset_20[10], 8);
  EXPECT_EQ(rw.reg_mono_protect[5], 560);
  EXPECT_EQ(rw.reg_trend_wht_expand_lut8[3], 6);
  // The gain tables are the module parameters themselves.
  EXPECT_EQ(static_cast<void*>(rw.s_hist_gain), sym<void>("s_hist_gain"));
  EXPECT_EQ(static_cast<void*>(rw.c_hist_gain), sym<void>("c_hist_gain"));
}

TEST_F(ContraxTest, UnloadClearsEverythingThatPointsIntoTheModule) {
  load();
  unload();
  EXPECT_TRUE(kernel_host::log_contains("cvx_tonix_alg_exit ok."));
  const tonix_drv_param& t = rec();
  // The host starts with 1 here, so the 0 must have been written by the unload, through the host's
  // own pointer.
  EXPECT_EQ(cvx_host::tonix_enable(), 0);
  EXPECT_EQ(t.tonix_enable_ptr, &cvx_host::tonix_enable());  // the host's pointer stays
  EXPECT_EQ(t.tonix_output, nullptr);
  EXPECT_EQ(t.tonix_input, nullptr);
  EXPECT_EQ(t.tonix_dbg_rw, nullptr);
  EXPECT_EQ(t.tonix_dbg_ro, nullptr);
  EXPECT_EQ(t.param_for_tonix, nullptr);
  EXPECT_EQ(t.ble_whe_par, nullptr);
  EXPECT_EQ(t.tonix_dbg_print, nullptr);
  EXPECT_EQ(t.tonix_main_cb, nullptr);
  EXPECT_EQ(t.tonix_refresh_cb, nullptr);
  EXPECT_EQ(cvx_host::lc_record().lc_nodes_patch_cb, nullptr);
  EXPECT_EQ(cvx_host::lc_record().lc_curve_iir_cb, nullptr);
  EXPECT_EQ(cvx_host::fmeter_record().fmeter_score_cb, nullptr);
}

TEST_F(ContraxTest, UnloadWithoutAnEnablePointerWritesNothing) {
  load();
  // With no pointer to write through, the exit path must skip its store of 0, so the host's value
  // stays 1, yet it must still clear the callbacks.
  rec().tonix_enable_ptr = nullptr;
  unload();
  EXPECT_EQ(cvx_host::tonix_enable(), 1);
  EXPECT_EQ(rec().tonix_main_cb, nullptr);
}

TEST_F(ContraxTest, MissingRecordsStillLoadWithoutCallbacks) {
  cvx_host::tonix_record_set_missing(true);
  cvx_host::lc_record_set_missing(true);
  cvx_host::fmeter_record_set_missing(true);
  // load itself demands a result of 0, so this also shows that missing records do not make the
  // module fail to load.
  load();
  EXPECT_TRUE(kernel_host::log_contains("tonix_alg_init: init failed"));
  EXPECT_TRUE(kernel_host::log_contains("lc_alg_init: init failed"));
  EXPECT_TRUE(kernel_host::log_contains("fmeter_alg_init: init failed"));
  // The host accessor still reaches the record while the getter returns null, so these checks can
  // see that nothing was written to it.
  EXPECT_EQ(rec().tonix_main_cb, nullptr);
  EXPECT_EQ(rec().param_for_tonix, nullptr);
  EXPECT_EQ(cvx_host::lc_record().lc_curve_iir_cb, nullptr);
  EXPECT_EQ(cvx_host::fmeter_record().fmeter_score_cb, nullptr);
}

TEST_F(ContraxTest, UnloadAfterAFailedBindingTouchesNoRecord) {
  cvx_host::lc_record_set_missing(true);
  cvx_host::fmeter_record_set_missing(true);
  load();
  // The records come back, with slots the host filled itself.
  cvx_host::lc_record_set_missing(false);
  cvx_host::fmeter_record_set_missing(false);
  // Lambdas without captures convert to plain function pointers, which gives the slots
  // recognisable values that the module did not put there.
  lc_curve_iir_fn marker_lc = [](uint32_t*, int32_t*, int32_t, int32_t, int32_t) {};
  fmeter_score_fn marker_fm = [](uint32_t, uint32_t) {};
  cvx_host::lc_record().lc_curve_iir_cb = marker_lc;
  cvx_host::fmeter_record().fmeter_score_cb = marker_fm;
  // Unload must go by what was bound at load, not by whether the getter finds a record now;
  // otherwise it would wipe the host's markers.
  unload();
  EXPECT_EQ(cvx_host::lc_record().lc_curve_iir_cb, marker_lc);
  EXPECT_EQ(cvx_host::fmeter_record().fmeter_score_cb, marker_fm);
}

TEST_F(ContraxTest, ExportedEntryPointsReportTheirGetter) {
  load();
  struct entry {
    const char* name;
    void (*set_missing)(bool);
  };
  const entry inits[] = {{"tonix_alg_init", cvx_host::tonix_record_set_missing},
                         {"lc_alg_init", cvx_host::lc_record_set_missing},
                         {"fmeter_alg_init", cvx_host::fmeter_record_set_missing}};
  for (const entry& e : inits) {
    // The export lookup returns a const void pointer, so the const has to be cast away before it
    // can become a function pointer.
    auto fn = reinterpret_cast<init_fn>(const_cast<void*>(kernel_host::module_export(mod_, e.name)));
    ASSERT_NE(fn, nullptr) << e.name;
    // Loading has already run the bindings, so this also checks that a repeated init succeeds.
    EXPECT_EQ(fn(), 0) << e.name;
    e.set_missing(true);
    EXPECT_EQ(fn(), -1) << e.name;
    // Put back so that the exit calls below start with all three records present.
    e.set_missing(false);
  }
  for (const char* name : {"tonix_alg_exit", "lc_alg_exit", "fmeter_alg_exit"}) {
    auto fn = reinterpret_cast<init_fn>(const_cast<void*>(kernel_host::module_export(mod_, name)));
    ASSERT_NE(fn, nullptr) << name;
    EXPECT_EQ(fn(), 0) << name;
  }
  // The last init call for this record failed, but after the exit call the callback slot must be
  // empty all the same.
  EXPECT_EQ(rec().tonix_main_cb, nullptr);
}

TEST_F(ContraxTest, ThirtyModuleParametersWithTheirDefaults) {
  load();
  std::vector<std::string> names = kernel_host::module_param_names(mod_);
  EXPECT_EQ(names.size(), 30u);
  // These 28 scalars and the two gain arrays checked below make up the 30 names. Boolean
  // parameters read back as Y or N.
  const std::pair<const char*, const char*> defaults[] = {
      {"s_hist_gain_base", "128"}, {"c_hist_gain_base", "128"}, {"tonix_printk", "0"},
      {"ve_tonix_ponce", "1"}, {"ve_tonix_no_cross_start_bin", "1"}, {"ve_tonix_lgst_dst", "30"},
      {"ve_tonix_lgst_ratio", "100"}, {"ve_tonix_adpalpha_hrate", "32"}, {"ve_tonix_adpalpha_lrate", "32"},
      {"ve_tonix_almst_wht", "63"}, {"ve_tonix_slow_end", "2"}, {"force_tonix_alg_en", "0"},
      {"clahe_method", "1"}, {"tonix_final_mvreflsh", "5"}, {"FBASE", "32"},
      {"ve_hist_cur_gain_precise", "8"}, {"ve_hist_cur_gain", "8"}, {"NORM", "10"}, {"scn_chg_th", "48"},
      {"step_Th", "1"}, {"IIR_step_mux", "1"}, {"BLE_en", "Y"}, {"print_en_3", "N"}, {"print_en_2", "N"},
      {"print_en", "N"}, {"menu_chg_en", "N"}, {"single_bin_method", "1"}, {"single_bin_bw", "2"}};
  for (const auto& d : defaults) {
    EXPECT_NE(std::find(names.begin(), names.end(), d.first), names.end()) << d.first;
    EXPECT_EQ(param(d.first), d.second) << d.first;
  }
  std::string all128;
  // Before any write, an array parameter reads back all its 65 elements.
  for (int i = 0; i < 65; ++i) all128 += (i ? ",128" : "128");
  EXPECT_EQ(param("s_hist_gain"), all128);
  EXPECT_EQ(param("c_hist_gain"), all128);
}

TEST_F(ContraxTest, ArrayParametersTakeUpToSixtyFiveValues) {
  load();
  // Points at the parameter's own storage, so a write by name shows up here without running a
  // frame.
  int32_t* gains = rec().tonix_dbg_rw->s_hist_gain;
  // Negative and hexadecimal numbers and a trailing newline are accepted. Reading back gives
  // decimal, and only as many values as were last written: three here, not 65.
  EXPECT_EQ(set_param("s_hist_gain", "1,-2,0x10\n"), 0);
  EXPECT_EQ(param("s_hist_gain"), "1,-2,16");
  EXPECT_EQ(gains[0], 1);
  EXPECT_EQ(gains[1], -2);
  EXPECT_EQ(gains[2], 16);
  EXPECT_EQ(gains[3], 128);  // untouched beyond the given values

  std::string too_many;
  for (int i = 0; i < 66; ++i) too_many += (i ? ",7" : "7");
  // In order: empty text, an empty element, a non-number, a trailing comma and one value more than
  // the array holds.
  const char* bad[] = {"", "1,,2", "1,x", "5,", too_many.c_str()};
  for (const char* text : bad) {
    EXPECT_LT(set_param("s_hist_gain", text), 0) << text;
    // A refused write must leave both the values and their count alone; "5," may not leave a 5 in
    // the first element.
    EXPECT_EQ(param("s_hist_gain"), "1,-2,16") << text;
  }
  std::string full;
  // Each element gets its own index, so a shifted or dropped value would show; 65 values are
  // exactly the limit.
  for (int i = 0; i < 65; ++i) full += (i ? "," : "") + std::to_string(i);
  EXPECT_EQ(set_param("c_hist_gain", full), 0);
  EXPECT_EQ(param("c_hist_gain"), full);
  EXPECT_EQ(rec().tonix_dbg_rw->c_hist_gain[64], 64);
}

TEST_F(ContraxTest, MirroredParametersAreOverwrittenByTheNextFrame) {
  load();
  // Word 0 switches the algorithm on; its default is 0.
  P()[0] = 1;
  EXPECT_EQ(set_param("NORM", "3"), 0);
  EXPECT_EQ(set_param("clahe_method", "9"), 0);
  // Differs from the default of 48, so reading 40 later proves that the word was copied.
  P()[60] = 40;  // scn_chg_th
  P()[61] = 3;   // step
  // 64 bins of 16384 make 2^20 pixels, and 2^29 / 2^20 = 512 gives a frame average of (512 + 4) >>
  // 3 = 64, so the frame is valid and runs to its end.
  frame(bins(0, 63, 16384), 1u << 29);
  EXPECT_EQ(param("NORM"), "10");
  EXPECT_EQ(param("clahe_method"), "1");
  EXPECT_EQ(param("scn_chg_th"), "40");
  // Not a plain copy: word 61 holds 3 and the parameter reads 48, which is 16 times as much.
  EXPECT_EQ(param("step_Th"), "48");
}

TEST_F(ContraxTest, DebugMaskClearsAfterOneCompleteFrame) {
  load();
  P()[0] = 1;
  EXPECT_EQ(set_param("tonix_printk", "1"), 0);
  frame(bins(0, 63, 16384), 1u << 29);
  EXPECT_TRUE(kernel_host::log_contains("tonix_en = 1,  force_tonix_alg_en = 0"));
  EXPECT_TRUE(kernel_host::log_contains("#Dbg:[iRgnBgn < luma_avg(luma_avg4) < iRgnEnd] "));
  // The completed frame has put the mask back to 0, so the messages appear for one frame only.
  EXPECT_EQ(param("tonix_printk"), "0");

  // With this parameter at 0 the mask survives a complete frame. It has to be set again first,
  // because the frame before cleared it.
  EXPECT_EQ(set_param("ve_tonix_ponce", "0"), 0);
  EXPECT_EQ(set_param("tonix_printk", "1"), 0);
  frame(bins(0, 63, 16384), 1u << 29);
  EXPECT_EQ(param("tonix_printk"), "1");
}

}  // namespace
