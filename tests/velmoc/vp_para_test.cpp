// Dehalo tunables (block 2): defaults, show text, store with width truncation, record layout
// and the vendor-preset rewrites.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "block_text.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Every field of the block in show order, with its type and default.
const block_field vp_fields[] = {
    {"fw_vp_en", u8, 1},
    {"vp_rule_en", u8, 1},
    {"vp_patch_en", u8, 1},
    {"vp_patches_bits_en", u32, 2},
    {"vp_w_regs_en", u8, 1},
    {"vp_w_regs_bits_ctrl1", u32, 2147483647},
    {"vpr0_others_ctrl_vp_en", u8, 1},
    {"vpr1_glb_occl_ctrl_en", u8, 1},
    {"vpr1_glb_oct_cnt_th", u32, 30},
    {"vpr2_region_occl_ctrl_en", u8, 1},
    {"vpr2_region_oct_cnt_th", u32, 5},
    {"vpr3_glb_dtl_ctrl_en", u8, 1},
    {"vpr3_glb_dtl_cnt_th", u32, 2000},
    {"vpr4_mv_activity_ctrl_en", u8, 1},
    {"vpr4_gmvx_th", u16, 500},
    {"vpr4_gmvy_th", u16, 140},
    {"vpr6_region_tc_ctrl_en", u8, 0},
    {"region_t_consis_frm_num", u8, 5},
    {"region_t_consis_th", u32, 28672},
    {"vpr6_hold_cnt_max", u8, 10},
    {"vpr7_occl_exist_most_ctrl_en", u8, 1},
    {"vpr7_oct_th", u32, 10},
    {"vpr7_oct_exist_most_th", u8, 8},
    {"vpr7_gmv_ratio_th", u8, 50},
    {"vpr7_glb_tc_th", u32, 100000},
    {"vpr7_glb_act_hi_th", u32, 18000},
    {"vpr8_scn_chg_ctrl_en", u8, 1},
    {"vpr8_scn_chg_vpoff_count_max", u32, 8},
    {"vpr9_fallback_ctrl_en", u8, 1},
    {"vpr9_vpoff_fb_th", u8, 2},
    {"vpr9_fb_vpoff_count_max", u16, 15},
    {"vpr10_occl_mv_diff_ctrl_en", u8, 1},
    {"vpr10_occl_mv_diff_th", u32, 600},
    {"vpr10_gmvx_th", u32, 10},
    {"vpr10_gmvy_th", u32, 10},
    {"vpr10_gmv_ratio_th", u32, 20},
    {"vpr10_occl_mv_diff_low_th", u32, 100},
    {"vpr11_rgn2_glb_motion_ctrl_en", u8, 0},
    {"vp_region2_motion_frm_num", u8, 8},
    {"vp_region2_motion_gain", u8, 20},
    {"vp_region2_motion_count_max", u8, 5},
    {"vpr12_region_fb_ctrl_en", u8, 1},
    {"vpr12_region_fb_th", u8, 1},
    {"vpr12_hold_count_max", u8, 5},
    {"vpr13_hist_ratio_ctrl_en", u8, 1},
    {"vpr13_hist_ratio1_th", u8, 60},
    {"vpr13_hist_ratio12_th", u8, 70},
    {"vpr13_hist_ratio_vpoff_count_max", u16, 10},
    {"vpr14_slow_static_ctrl_en", u8, 1},
    {"vpr14_glb_mo_th", u32, 700000},
    {"vpr14_gmvx_th", u8, 13},
    {"vpr14_gmvy_th", u8, 11},
    {"vpr14_lomvx_ratio_th", u8, 65},
    {"vpr14_lomvy_ratio_th", u8, 65},
    {"vpr14_vpoff_count_max", u8, 30},
    {"vpr14_rgn_glb_mo_th", u32, 50000},
    {"vpr15_big_tc_ctrl_en", u8, 1},
    {"vpr15_tc_th", u32, 60000},
    {"vpr15_gmv_ratio_th", u8, 40},
    {"vpr15_vpoff_cnt_max", u8, 10},
    {"vpr16_glb_moving_fast_en", u8, 1},
    {"vpr16_tc_th", u32, 60000},
    {"vpr16_hold_cnt_max", u8, 10},
    {"vpr17_region_fb_ctrl_en", u8, 1},
    {"vpr17_region_fb_th", u8, 1},
    {"vpr17_hold_cnt_max", u8, 10},
    {"vpr18_region_fb_ctrl_en", u8, 0},
    {"vpr18_vpoff_region_fb_th", u8, 1},
    {"vpr18_vpoff_region_cnt_th", u8, 10},
    {"vpr18_hold_cnt_max", u8, 5},
    {"vpr19_region_tc_ctrl_en", u8, 1},
    {"vpr19_and_or_flag", u8, 1},
    {"vpr19_glb_tc_th", u32, 15000},
    {"vpr19_apl_diff_th", u8, 7},
    {"vpr19_hold_cnt_max", u8, 15},
    {"vpr20_region_catchin_en", u8, 0},
    {"vpr20_rgn_gmv_dif_th", u16, 10},
    {"vpr20_rgn_occl_dif_th", u32, 15},
    {"vpr20_glb_occl_dif_th", u32, 55},
    {"vpr20_hold_cnt_max", u8, 20},
    {"vpr21_bad_scene_en", u8, 1},
    {"vpr21_rgn_apl_diff_th", u8, 4},
    {"vpr21_rgn_tc_th", u32, 3000},
    {"vpr21_rgn_sad_th", u32, 35000},
    {"vpr21_rgn_gmv_th", u16, 80},
    {"vpr21_rgn_gmv_ratio_th", u8, 60},
    {"vpr21_vpoff_count_max", u8, 20},
    {"vpr22_apl_rng_diff_en", u8, 1},
    {"vpr22_apl_rgn_diff_th", u8, 3},
    {"vpr22_apl_rgn_diff_cnt_th", u8, 5},
    {"vpr22_lo_x_ratio_th", u8, 70},
    {"vpr22_lo_y_ratio_th", u8, 80},
    {"vpr22_bad_cnt_th", u32, 100},
    {"vpr22_apl_th", u8, 50},
    {"vpr22_hold_cnt_max", u8, 40},
    {"vpr23_rgn_hmove_en", u8, 1},
    {"vpr23_rgn2_glb_mot_hdiff_th", u32, 131072},
    {"vpr23_rgn2_glb_mot_h_th", u32, 655360},
    {"vpr23_rgn2_glb_mot_l_th", u32, 262144},
    {"vpr23_rgn2_glb_mot_hdiff_cnt_th", u8, 5},
    {"vpr23_rgn2_glb_mot_h_cnt_th", u8, 3},
    {"vpr23_rgn2_glb_mot_l_cnt_th", u8, 7},
    {"vpr23_hold_cnt_max", u8, 28},
    {"vpr24_occl_lpf_off_en", u8, 1},
    {"vpr25_hw_gmv_diff_en", u8, 1},
    {"vpr25_more_dehalo_off_en", u8, 0},
    {"vpr26_one_fast_en", u8, 1},
    {"vpp1_iplogocnt_th", u16, 2000},
    {"vpp1_dtl_blk_ratio_th_s", u8, 10},
    {"vpp1_dtl_blk_ratio_th_l", u8, 25},
    {"vpp1_gmvx_th", u8, 20},
    {"vpp1_gmvy_th", u8, 15},
    {"vpp1_gmv_ratio_th", u8, 40},
    {"vpp2_gmvx_th", u8, 20},
    {"vpp2_hix_cnt_th", u32, 200},
    {"vpp2_tc_th", u32, 10000},
    {"vpp2_hold_cnt_max", u8, 30},
    {"force_glb_vp", u8, 0},
    {"force_region_vp", u16, 0},
    {"vp_add_7_flag_mode", u8, 0},
};

constexpr const char* record = "g_stvpctrl_para";
constexpr int block = 2;

// The index found here also addresses a vector from default_values(), since both follow the table
// order. An unknown name records a non-fatal failure and yields 0, so the caller's write stays in
// range but lands on the expected value of fw_vp_en.
std::size_t index_of(const char* name) {
  for (std::size_t i = 0; i < std::size(vp_fields); ++i)
    if (std::strcmp(vp_fields[i].name, name) == 0) return i;
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// Builds the expected text from one value per table entry, in table order. The qualified call is
// needed because this overload hides the three-argument one of the enclosing namespace.
std::string show_text(const std::vector<long long>& values) {
  return velmoc_test::show_text(record, vp_fields, values);
}
// Gives a fresh vector on each call, so a test can overwrite single entries to describe the state
// it expects.
std::vector<long long> default_values() { return velmoc_test::default_values(vp_fields, &block_field::value); }

class VpPara : public VelmocTest {
 protected:
  // Leaves the raw page in page_, so a test can also look at the bytes behind the text; result,
  // when given, receives the length that the show call reported.
  std::string show(int* result = nullptr) { return show_block(block, page_, result); }
  int store(const std::string& text) { return store_block(block, text); }
  std::vector<char> page_;
};

TEST_F(VpPara, ShowsEveryFieldInOrderWithItsDefault) {
  // Pins the table size: a field added to the block needs a row in vp_fields at its show position
  // and a new count here.
  ASSERT_EQ(std::size(vp_fields), 120u);
  const std::string want = show_text(default_values());
  int n = 0;
  EXPECT_EQ(show(&n), want);
  EXPECT_EQ(n, static_cast<int>(want.size()));
  // The reported length leaves out the terminator, which must sit directly behind the last line.
  EXPECT_EQ(page_[want.size()], '\0');
  // Bytes after the terminator must still hold the 0x7f filler, so a show that cleared or overran
  // the rest of the page would fail here.
  for (std::size_t i = want.size() + 1; i < host_page; ++i) ASSERT_EQ(page_[i], '\x7f') << i;

  using show_fn = int (*)(struct frc_host_data*, char*);
  // Calls the block's show function directly, without the block number, and expects the same text
  // and length as through show_block.
  auto own = symbol<show_fn>("frc_alg_vp_ctrl_param_show");
  ASSERT_NE(own, nullptr);
  std::vector<char> page(host_page, '\0');
  EXPECT_EQ(own(&rec(), page.data()), static_cast<int>(want.size()));
  EXPECT_EQ(std::string(page.data()), want);
}

TEST_F(VpPara, DefaultsAsTheRulesReadThem) {
  // Reads the live record instead of the show text, so the checks use the unsigned masks and bits
  // that the code itself would test.
  const frc_vp_ctrl_para& vp = ctx()->g_stvpctrl_para;
  // Patch 1 on, patch 2 off.
  EXPECT_EQ(vp.vp_patches_bits_en & (1u << 1), 1u << 1);
  // The default of 2 is binary 10: bit 1 is set and bit 2 is clear. Patch n is therefore tested
  // with 1 << n, and bit 0 belongs to neither of these two patches.
  EXPECT_EQ(vp.vp_patches_bits_en & (1u << 2), 0u);
  // Region register and both filter registers written.
  EXPECT_EQ(vp.vp_w_regs_bits_ctrl1, 0x7FFFFFFFu);
  // The default 2147483647 is 0x7FFFFFFF, so bits 0 to 30 are set, the low three among them, and
  // bit 31 is clear.
  EXPECT_EQ(vp.vp_w_regs_bits_ctrl1 & 7u, 7u);
  EXPECT_EQ(vp.force_glb_vp, 0);
  EXPECT_EQ(vp.force_region_vp, 0);
}

// Stores are not undone between rounds. After round i the fields up to i hold their probe values
// and the later ones their defaults, and the whole text is compared each time, so a store that
// spills into a neighbour shows up in that round.
TEST_F(VpPara, StoreSetsOnlyTheNamedFieldTruncatedToItsWidth) {
  std::vector<long long> values = default_values();
  for (std::size_t i = 0; i < std::size(vp_fields); ++i) {
    const block_field& f = vp_fields[i];
    const std::string text = std::string(f.name) + " " + std::to_string(probe(f.type));
    // The expected return value is the full text length, as if the whole input had been consumed.
    ASSERT_EQ(store(text), static_cast<int>(text.size())) << f.name;
    // The expected entry is the probe value as the field's type keeps it, not the number that was
    // sent.
    values[i] = kept(f.type, probe(f.type));
    // Guards the test itself: if the truncated probe equalled the default, a store that did
    // nothing would pass unnoticed.
    ASSERT_NE(values[i], f.value) << f.name;  // the store must be visible
    ASSERT_EQ(show(), show_text(values)) << f.name;
  }
}

TEST_F(VpPara, WidthEdgeCases) {
  struct edge {
    const char* text;
    const char* line;
  };
  // Narrow fields keep the low bits: 256 in 8 bits is 0, -1 becomes 255, and 65537 in 16 bits is
  // 65537 - 65536 = 1. A 32-bit field is printed signed, so 4294967295 appears as -1. The last
  // three values fit their fields and come back unchanged; 129 shows that an 8-bit field is
  // printed unsigned.
  const edge cases[] = {
      {"fw_vp_en 256", "fw_vp_en=0"},
      {"vpr9_vpoff_fb_th -1", "vpr9_vpoff_fb_th=255"},
      {"vpr9_fb_vpoff_count_max 65537", "vpr9_fb_vpoff_count_max=1"},
      {"vp_w_regs_bits_ctrl1 4294967295", "vp_w_regs_bits_ctrl1=-1"},
      {"vpr15_tc_th 70000", "vpr15_tc_th=70000"},
      {"force_region_vp 8191", "force_region_vp=8191"},
      {"force_glb_vp 129", "force_glb_vp=129"},
  };
  for (const edge& c : cases) {
    ASSERT_EQ(store(c.text), static_cast<int>(std::strlen(c.text))) << c.text;
    const std::string text = show();
    // The newlines on both sides force a match of the whole line, so neither a longer field name
    // ending the same way nor a longer number can satisfy it. This works for fw_vp_en, the first
    // field, because the text has a line ahead of it.
    EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << c.text;
  }
  // A reference to the live record, so the store further down is visible through it without
  // fetching it again.
  const frc_vp_ctrl_para& vp = ctx()->g_stvpctrl_para;
  EXPECT_EQ(vp.fw_vp_en, 0);
  // The same bits that the show text prints as -1; the sign exists only in the printed form.
  EXPECT_EQ(vp.vp_w_regs_bits_ctrl1, 0xFFFFFFFFu);
  // All twelve region flags and the valid bit fit the 16-bit override.
  EXPECT_EQ(vp.force_region_vp, 0x1FFFu);
  // 20 is the length of the text: 15 for the name, 1 for the space and 4 for the digits. The value
  // 4096 is bit 12 alone, and the following check proves that a store replaces the earlier 0x1FFF
  // instead of merging with it.
  ASSERT_EQ(store("force_region_vp 4096"), 20);
  EXPECT_EQ(vp.force_region_vp, 0x1000u);
}

// Matching is exact: the inputs include other letter case, an added underscore, shortened names
// such as fw_vp for fw_vp_en, and the record's own name. Each still returns its full length, so
// the return value does not tell whether a field was found.
TEST_F(VpPara, UnknownNameChangesNothing) {
  const std::string before = show();
  std::vector<unsigned char> bytes(sizeof(frc_vp_ctrl_para));
  // A byte copy of the record is compared as well, because the show text could not reveal a write
  // to padding or to a member that it does not print.
  std::memcpy(bytes.data(), &ctx()->g_stvpctrl_para, bytes.size());
  for (const char* t : {"vpr5_hold_cnt_max 3", "FW_VP_EN 0", "fw_vp_en_ 0", "fw_vp 0", "vpr9_vpoff 7",
                        "g_stvpctrl_para 0", "rule1_en 0"}) {
    EXPECT_EQ(store(t), static_cast<int>(std::strlen(t))) << t;
    EXPECT_EQ(show(), before) << t;
    EXPECT_EQ(std::memcmp(bytes.data(), &ctx()->g_stvpctrl_para, bytes.size()), 0) << t;
  }
}

// Changes fields of 8, 16 and 32 bits, from the first line of the block to the last, before asking
// for the defaults.
TEST_F(VpPara, ReinitialisationRestoresTheDefaults) {
  for (const char* t : {"fw_vp_en 0", "vp_w_regs_bits_ctrl1 5", "region_t_consis_frm_num 30", "force_region_vp 4096",
                        "vp_add_7_flag_mode 2", "vpp2_hold_cnt_max 1"})
    ASSERT_GT(store(t), 0) << t;
  // Proves that the stores took effect. Their return values cannot, since an unknown name returns
  // its length too, and without a change the final comparison would hold even if the callback did
  // nothing.
  ASSERT_NE(show(), show_text(default_values()));
  rec().reinit_cb(&rec());
  EXPECT_EQ(show(), show_text(default_values()));
}

// The presets of vendor sets 7 and 3 rewrite four fields; the show text carries them.
TEST_F(VpPara, VendorPresetsRewriteTheirFieldsOnly) {
  auto glb_ctrl = symbol<void (*)(void)>("velmoc_global_ctrl");
  ASSERT_NE(glb_ctrl, nullptr);
  // changed lists the fields expected after the preset, with their values; an empty list means
  // that the block must stay at its defaults.
  struct preset {
    uint8_t vendor;
    std::vector<std::pair<const char*, long long>> changed;
  };
  // The upper four bits of the vendor byte pick the set: 112 to 127 is 0x70 to 0x7F and 48 to 63
  // is 0x30 to 0x3F, so both ends of each range are tried. 64 and 128 lie just above the ranges
  // and change nothing. For set 7, 60000 is also the default of vpr15_tc_th, so that entry pins a
  // value and not a difference.
  const preset cases[] = {
      {112, {{"vpr9_fb_vpoff_count_max", 20}, {"vpr15_tc_th", 60000}, {"vpr15_vpoff_cnt_max", 30}}},
      {127, {{"vpr9_fb_vpoff_count_max", 20}, {"vpr15_tc_th", 60000}, {"vpr15_vpoff_cnt_max", 30}}},
      {48, {{"vpr9_vpoff_fb_th", 1}}},
      {63, {{"vpr9_vpoff_fb_th", 1}}},
      {64, {}},
      {128, {}},
  };
  for (const preset& c : cases) {
    // From vendor byte 0 (a set that leaves the block alone) and fresh defaults.
    rec().vendor = 0;
    glb_ctrl();
    // Has to follow the call with vendor 0: that call leaves this block alone, so values from the
    // previous case, such as 20 and 30 of set 7, go away only through this callback.
    rec().reinit_cb(&rec());
    ASSERT_EQ(show(), show_text(default_values()));
    rec().vendor = c.vendor;
    glb_ctrl();
    std::vector<long long> want = default_values();
    // Starts from the defaults and replaces just the listed fields, so the comparison of the whole
    // text also fails when a preset touches a field that is not listed.
    for (const auto& [name, value] : c.changed) want[index_of(name)] = value;
    EXPECT_EQ(show(), show_text(want)) << int(c.vendor);
  }
}

// The record keeps the show order except for the groups listed here, which lie as listed.
TEST(VpRecord, RecordOrderOfTheReorderedGroups) {
// Shortens the offset tables below and is undefined right after the last one.
#define AT(f) offsetof(frc_vp_ctrl_para, f)
  // This group follows the show order. Its last member opens the next table, which ties the two
  // together.
  const std::size_t head[] = {AT(fw_vp_en),           AT(vp_rule_en),           AT(vp_patch_en),
                              AT(vp_patches_bits_en), AT(vp_w_regs_en),         AT(vp_w_regs_bits_ctrl1),
                              AT(vpr0_others_ctrl_vp_en)};
  // In rules 1 and 3 the threshold lies ahead of the enable, while the show text prints the enable
  // first; rule 2 has the same order in both.
  const std::size_t rules13[] = {AT(vpr0_others_ctrl_vp_en), AT(vpr1_glb_oct_cnt_th),   AT(vpr1_glb_occl_ctrl_en),
                                 AT(vpr2_region_occl_ctrl_en), AT(vpr2_region_oct_cnt_th), AT(vpr3_glb_dtl_cnt_th),
                                 AT(vpr3_glb_dtl_ctrl_en),   AT(vpr4_mv_activity_ctrl_en)};
  // Rules 11, 12 and 10 lie between rules 6 and 7 here, although the show text counts upwards. In
  // rule 10 the main threshold also precedes the enable, and the frame number of the region check
  // precedes the enable of rule 6.
  const std::size_t middle[] = {AT(vpr4_gmvy_th),
                                AT(region_t_consis_frm_num),
                                AT(vpr6_region_tc_ctrl_en),
                                AT(vpr6_hold_cnt_max),
                                AT(region_t_consis_th),
                                AT(vpr11_rgn2_glb_motion_ctrl_en),
                                AT(vp_region2_motion_frm_num),
                                AT(vp_region2_motion_gain),
                                AT(vp_region2_motion_count_max),
                                AT(vpr12_region_fb_ctrl_en),
                                AT(vpr12_region_fb_th),
                                AT(vpr12_hold_count_max),
                                AT(vpr10_occl_mv_diff_th),
                                AT(vpr10_occl_mv_diff_ctrl_en),
                                AT(vpr10_gmvx_th),
                                AT(vpr10_gmvy_th),
                                AT(vpr10_gmv_ratio_th),
                                AT(vpr10_occl_mv_diff_low_th),
                                AT(vpr7_occl_exist_most_ctrl_en),
                                AT(vpr7_glb_act_hi_th),
                                AT(vpr8_scn_chg_ctrl_en)};
  // vp_add_7_flag_mode is the last line of the show text but lies between rules 9 and 13 in the
  // record.
  const std::size_t rule9[] = {AT(vpr8_scn_chg_vpoff_count_max), AT(vpr9_fallback_ctrl_en), AT(vpr9_vpoff_fb_th),
                               AT(vpr9_fb_vpoff_count_max),      AT(vp_add_7_flag_mode),     AT(vpr13_hist_ratio_ctrl_en)};
  const std::size_t tail[] = {AT(vpr13_hist_ratio_vpoff_count_max), AT(vpr26_one_fast_en), AT(vpp2_hold_cnt_max),
                              AT(force_glb_vp), AT(force_region_vp)};
#undef AT
  // Comparing neighbours is enough to order a whole table, and equal offsets fail too. Gaps are
  // not checked, so a member inserted between two listed ones still passes.
  auto increasing = [](const std::size_t* v, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i)
      if (v[i] <= v[i - 1]) return false;
    return true;
  };
  EXPECT_TRUE(increasing(head, std::size(head)));
  EXPECT_TRUE(increasing(rules13, std::size(rules13)));
  EXPECT_TRUE(increasing(middle, std::size(middle)));
  EXPECT_TRUE(increasing(rule9, std::size(rule9)));
  EXPECT_TRUE(increasing(tail, std::size(tail)));
  // Two bytes are needed for the 13 override bits, 0x1FFF; a one-byte member would lose the upper
  // five.
  EXPECT_EQ(sizeof(frc_vp_ctrl_para::force_region_vp), 2u);
  EXPECT_EQ(sizeof(frc_vp_ctrl_para::vp_w_regs_bits_ctrl1), 4u);
}

}  // namespace
}  // namespace velmoc_test
