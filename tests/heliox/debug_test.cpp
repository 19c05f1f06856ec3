// Debug show and store by name, and the module parameters.
#include "heliox_fixture.h"

namespace heliox_test {
namespace {

// The show right after load, line by line: the 57 register fields, then the 43 shown tuning
// words.
const char* const show_after_load[] = {
    "hw_ctl_enable=1", "force_reg_update=1", "cgain_oft2=512", "cgain_oft1=512", "coef0=2376",
    "coef1=920", "sel_opt=1", "maxrgb=1023", "c_gain_lim_coef_2=208", "adpscl1_sft=12",
    "ogain_blend_mode=0", "adpscl_sel_opt=1", "adpscl_max=32", "adpscl_clip_en=1", "adpscl_bypass2=0",
    "adpscl_bypass1=0", "adpscl_bypass0=0", "adpscl1_mode=1", "adpscl_mode=1", "adpscl_alpha1=1024",
    "adpscl_alpha0=1024", "adpscl_shift0=10", "adpscl_shift1=6", "adpscl_shift2=10", "adpscl_alpha2=1024",
    "adpscl_beta0=0", "adpscl_beta1=0", "adpscl_beta2=0", "adpscl_ys_coef1=1024", "adpscl_ys_coef0=1024",
    "adpscl_ys_coef2=1024", "new_mode=1", "gmut_shift=8", "hist_enable=1", "maxrgb_rshift=0",
    "maxrgb_sel=0", "omax_sync_gain_sft=0", "omax_sync_gain=0", "cgain_pos=0", "ogain_inser=0",
    "hdr2_gm_comp_en=0", "hdr_comp_ofst_r=85900", "hdr_comp_ofst_g=85900", "hdr_comp_ofst_b=85900",
    "hdr_comp_min_r=510025", "hdr_comp_min_g=472965", "hdr_comp_min_b=467019", "hdr_comp_rat_r=152108",
    "hdr_comp_rat_g=472965", "hdr_comp_rat_b=467019", "adpscl_ys_coef1_1=0", "adpscl_ys_coef1_0=0",
    "bypass_ootf2_gain=0", "adpscl_ys_coef1_2=0", "adpscl_mode_gm=0", "rgb_gm_mode=0", "rgb_gm_en=0",
    "tmo_highlight_comp_en=1", "tmo_force_lut_mode=9", "tmo_sgl_bin_ratio_th=68", "tmo_blend_boost_idx0=98",
    "tmo_blend_boost_idx1=158", "tmo_blend_boost_mid_pos=80", "tmo_blend_boost_end_pos=148",
    "tmo_singlebin_clip_th=6000", "tmo_blend_mp_idx_th=158", "tmo_adp_lowlight_ratio=30",
    "tmo_adp_highlight_ratio=20", "tmo_sp_adp_th=128", "tmo_clip_blend_th0=450", "tmo_clip_blend_th1=550",
    "tmo_clip_highlight_diff_thd=0", "tmo_special_pattern_mode=0", "tmo_highlight_clip_dist_th0=80",
    "tmo_highlight_clip_dist_th1=150", "tmo_clip_max_luma_th=900", "tmo_clip_avg_luma_th=500",
    "tmo_force_mode_adp_hl_en=1", "tmo_y_hl_adj_avg_th=-150", "tmo_y_hl_adj_highlight_th1=80",
    "tmo_y_hl_adj_highlight_th2=80", "tmo_y_hl_adj_gain_00=8", "tmo_y_hl_adj_gain_01=2",
    "tmo_y_hl_adj_gain_1=32", "tmo_y_hl_adj_gain_2=32", "tmo_y_hl_adj_gain_3=32", "tmo_y_hl_adj_gain_4=2",
    "tmo_y_hl_adj_gain_5=2", "tmo_y_hl_adj_thold1=150", "tmo_y_hl_adj_thold2=80", "tmo_y_hl_adj_thold3=-50",
    "tmo_y_hl_adj_thold4=210", "tmo_y_clip_lut_gain=256", "tmo_y_clip_lut_minmax_th=100", "tmo_y_max_th1=0",
    "tmo_y_max_th2=-30", "tmo_y_max_th3=-200", "tmo_y_pnum_th=80", "ro_tmo_y_adj_status=0", "resvd=0",
};

// Every line gets its newline, the last one too, so the expected text ends in a line break and its
// length counts 100 of them.
std::string joined(std::vector<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(HelioxTest, ShowAfterLoadByteForByte) {
  std::vector<std::string> lines(std::begin(show_after_load), std::end(show_after_load));
  // Guards the table itself: 57 register fields plus 43 tuning words. Other tests patch this list
  // by index, so an added or dropped entry has to fail here first.
  ASSERT_EQ(lines.size(), 100u);
  const std::string expect = joined(lines);
  std::string text;
  // Starts at a value the show cannot return on success, so the length check below needs a real
  // result.
  int r = -1;
  ASSERT_TRUE(cvx_host::tmo_dbg_show(&text, &r));
  EXPECT_EQ(text, expect);
  // The result is the number of bytes written, without a terminator.
  EXPECT_EQ(r, static_cast<int>(expect.size()));
  // These three tuning words exist in memory but are left out of the text. They are words 20, 21
  // and 23, which is why 46 words give only 43 lines.
  for (const char* hidden : {"tmo_max_gain_avg_th0", "tmo_max_gain_avg_th1", "tmo_fw_spare"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

TEST_F(HelioxTest, ShowReflectsWrittenValues) {
  // The store name differs from the shown one: gm_comp_en is written, hdr2_gm_comp_en is printed.
  // The shown spelling is not a store name.
  ASSERT_EQ(store("gm_comp_en", "5"), 0);
  // Registers are printed as signed 32-bit numbers, so 4294967295 (all bits set) must come back as
  // -1.
  ASSERT_EQ(store("coef1", "4294967295"), 0);
  ASSERT_EQ(store("resvd", "9"), 0);
  std::vector<std::string> lines(std::begin(show_after_load), std::end(show_after_load));
  // For register fields the list index equals the register word. Tuning words follow from index
  // 57, less the hidden words before them: resvd is word 45, so 57 + 45 - 3 = 99.
  lines[40] = "hdr2_gm_comp_en=5";
  lines[5] = "coef1=-1";
  lines[99] = "resvd=9";
  EXPECT_EQ(show(), joined(lines));
}

// Accepted writes: where the value lands and the echo while bit 0 of dbg_flag is set.
struct store_case {
  // Name as the store expects it, which can differ from the name in the show and in the echo.
  const char* name;
  const char* value;
  bool hw;
  // Index into the register words if hw is true, otherwise into the tuning words. Hidden tuning
  // words count here, so this is not the position in the show.
  int word;
  // Expected word read as signed 32 bits, for both kinds of target.
  int32_t stored;
  // Text that must appear in the log. Most register echoes carry a reg_ prefix, but hw_ctl_enable,
  // force_reg_update and sel_opt do not, and tuning words use their plain name.
  const char* echo;
};

class HelioxStoreTest : public HelioxTest, public ::testing::WithParamInterface<store_case> {};

TEST_P(HelioxStoreTest, StoresAndEchoes) {
  const store_case& c = GetParam();
  set_param("dbg_flag", "1");
  // Cleared after the flag is set, so a matching line can only come from the store below.
  kernel_host::log_clear();
  EXPECT_EQ(store(c.name, c.value), 0);
  // Register words are unsigned and tuning words signed; going through uint32_t gives both the
  // same bit pattern for the signed comparison.
  const uint32_t got = c.hw ? hw_regs()[c.word] : static_cast<uint32_t>(fw_regs()[c.word]);
  EXPECT_EQ(static_cast<int32_t>(got), c.stored);
  EXPECT_TRUE(kernel_host::log_contains(c.echo)) << c.echo;
  EXPECT_EQ(*sym<int32_t>("update_parm"), 1);
}

// Values are parsed wider than 32 bits and then cut to the low word: 4294967297 is 2^32 + 1 and
// stores 1, while 4294967146 is 2^32 - 150 and stores -150. Some tuning words take a minus sign
// directly, as with -30 and -7. A trailing newline, as a shell echo sends it, is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelioxStoreTest,
    ::testing::Values(store_case{"hw_ctl_enable", "0", true, 0, 0, "hw_ctl_enable = 0"},
                      store_case{"force_reg_update", "3", true, 1, 3, "force_reg_update = 3"},
                      store_case{"sel_opt", "2", true, 6, 2, "sel_opt = 2"},
                      store_case{"cgain_oft2", "100", true, 2, 100, "reg_cgain_oft2 = 100"},
                      store_case{"gm_comp_en", "1", true, 40, 1, "reg_hdr2_gm_comp_en = 1"},
                      store_case{"comp_ofst_r", "12", true, 41, 12, "reg_hdr_comp_ofst_r = 12"},
                      store_case{"comp_rat_b", "7", true, 49, 7, "reg_hdr_comp_rat_b = 7"},
                      store_case{"rgb_gm_en", "1", true, 56, 1, "reg_rgb_gm_en = 1"},
                      store_case{"tmo_highlight_comp_en", "0", false, 0, 0, "tmo_highlight_comp_en = 0"},
                      store_case{"tmo_y_max_th2", "-30", false, 41, -30, "tmo_y_max_th2 = -30"},
                      store_case{"tmo_y_hl_adj_thold3", "-7", false, 36, -7, "tmo_y_hl_adj_thold3 = -7"},
                      store_case{"tmo_y_hl_adj_avg_th", "4294967146", false, 24, -150, "tmo_y_hl_adj_avg_th = -150"},
                      store_case{"coef0", "4294967297", true, 4, 1, "reg_coef0 = 1"},
                      store_case{"tmo_force_mode_adp_hl_en", "0\n", false, 22, 0, "tmo_force_mode_adp_hl_en = 0"},
                      store_case{"ro_tmo_y_adj_status", "1", false, 44, 1, "ro_tmo_y_adj_status = 1"},
                      store_case{"resvd", "3", false, 45, 3, "resvd = 3"}));

TEST_F(HelioxTest, StoreWithoutEchoFlagIsQuiet) {
  EXPECT_EQ(store("coef0", "5"), 0);
  // The load value is 2376, so reading 5 proves that the write happened although nothing was
  // logged.
  EXPECT_EQ(hw_regs()[4], 5u);
  EXPECT_FALSE(kernel_host::log_contains("reg_coef0 = 5"));
}

TEST_F(HelioxTest, ParseErrorsChangeNothing) {
  struct c { const char* name; const char* value; };
  // Whether a minus sign is legal depends on the name: tmo_y_hl_adj_avg_th refuses -150, yet
  // tmo_y_max_th2 takes -30. The numeric limits are 64-bit ones: -9223372036854775809 is one below
  // the smallest signed value. The long run of zeros is refused for its length, since its value is
  // just 1.
  for (const c& e : {c{"tmo_y_hl_adj_avg_th", "-150"}, c{"coef0", "abc"}, c{"coef0", ""},
                     c{"coef0", "0x10"}, c{"coef0", "99999999999999999999"}, c{"tmo_y_max_th1", "1.5"},
                     c{"tmo_y_max_th1", "-9223372036854775809"}, c{"coef0", nullptr},
                     c{"coef0", "00000000000000000000000000000000000000001"}}) {
    *sym<int32_t>("update_parm") = 0;
    EXPECT_EQ(store(e.name, e.value), -1) << e.name << " " << (e.value ? e.value : "(null)");
    // A refused value must not raise the update flag, which was cleared before the call.
    EXPECT_EQ(*sym<int32_t>("update_parm"), 0);
  }
  EXPECT_EQ(fw_regs()[24], -150);
  EXPECT_EQ(hw_regs()[4], 2376u);
  EXPECT_EQ(fw_regs()[40], 0);
}

TEST_F(HelioxTest, UnknownAndSpecialNames) {
  const std::string before = show();
  for (const char* name : {"hdr2_gm_comp_en", "hdr_comp_ofst_r", "tmo_max_gain_avg_th0", "tmo_fw_spare",
                           "nonsense", "", "coef0 "}) {
    *sym<int32_t>("update_parm") = 0;
    // An unknown name with a valid number still succeeds and raises the update flag, but changes
    // no word. Names must match exactly: "coef0 " with its trailing space is unknown.
    EXPECT_EQ(store(name, "123"), 0) << name;
    EXPECT_EQ(*sym<int32_t>("update_parm"), 1) << name;
  }
  const std::string long_name(200, 'x');
  EXPECT_EQ(store(long_name.c_str(), "1"), 0);
  EXPECT_EQ(show(), before);
  // Hidden words never reach the show text, so comparing it with the snapshot cannot cover them
  // and they are read directly.
  EXPECT_EQ(fw_regs()[20], 250);
  EXPECT_EQ(fw_regs()[23], 0);
  kernel_host::log_clear();
  // This name is a command: its value is not parsed as a number, and the tuning words are logged
  // even with dbg_flag at 0.
  EXPECT_EQ(store("rd_fwreg", "anything"), 0);
  EXPECT_TRUE(kernel_host::log_contains("resvd = 0"));
  int r = 0;
  // The bool comes from the host wrapper and the driver's own result arrives in r, so a null name
  // gives true together with -1.
  EXPECT_TRUE(cvx_host::tmo_dbg_store(nullptr, "1", &r));
  EXPECT_EQ(r, -1);
}

// ---- module parameters ----------------------------------------------------------------------

TEST_F(HelioxTest, ModuleParametersByName) {
  struct c { const char* name; const char* def; };
  const c params[] = {
      {"dbg_flag", "0"}, {"hdr10_tmo_debug", "0"}, {"sdr2hdr_tmo_debug", "0"},
      {"sdr2hdr_tmo_blend_avg_th0", "48"}, {"sdr2hdr_tmo_blend_avg_th1", "128"},
      {"sdr2hdr_tmo_blend_avg_th2", "60"}, {"sdr2hdr_tmo_highlight_ratio", "10"},
      {"sdr2hdr_tmo_lowlight_ratio", "10"}, {"sdr2hdr_cgain_en", "1"}, {"sdr2hdr_cgain_gain", "298"},
      {"hdr2hdr_tmo_debug", "0"}, {"hdr2hdr_tmo_mode", "1"}, {"hdr2hdr_sbtm_highlight_2_ratio", "145"},
      {"hdr2hdr_sbtm_knee_val", "500"}, {"hdr2hdr_sbtm_pst_adj_thr", "500"},
      {"hdr2hdr2_sbtm_adj_point_y_1", "4096"}, {"hdr2hdr2_sbtm_adj_point_y_2", "4096"},
      {"hdr2hdr2_sbtm_adj_point_y_3", "4096"}, {"hdr2hdr2_sbtm_adj_point_y_4", "4096"},
      {"hdr2hdr2_sbtm_adj_point_y_5", "4096"}, {"hdr2hdr2_sbtm_adj_point_y_6", "4096"},
      {"hdr2hdr2_sbtm_adj_point_y_7", "4096"}, {"hdr2hdr2_sbtm_adj_point_y_8", "4096"},
      {"hdr2hdr2_sbtm_adj_point_y_9", "4096"}, {"hdr2hdr2_sbtm_adj_point_y_10", "4096"},
      {"hdr2hdr2_sbtm_adj_point_y_11", "4096"}, {"hdr2hdr2_sbtm_adj_point_y_12", "4096"},
  };
  std::vector<std::string> names = kernel_host::module_param_names(mod_);
  // The exact count makes an added parameter fail until it is listed above with its default.
  EXPECT_EQ(names.size(), 27u);
  for (const c& e : params) {
    EXPECT_NE(std::find(names.begin(), names.end(), e.name), names.end()) << e.name;
    EXPECT_EQ(param(e.name), e.def) << e.name;
    // 4000000000 lies above the signed 32-bit maximum of 2147483647, so reading it back unchanged
    // shows that the parameter is unsigned.
    set_param(e.name, "4000000000");
    EXPECT_EQ(param(e.name), "4000000000") << e.name;
  }
  EXPECT_EQ(kernel_host::module_param_set(mod_, "dbg_flag", "-1"), -EINVAL);
  // Reads the driver's variable itself, still holding the loop's last write to it, to show that
  // the named parameter is bound to that symbol.
  EXPECT_EQ(*sym<unsigned>("sdr2hdr_cgain_gain"), 4000000000u);
}

}  // namespace
}  // namespace heliox_test
