// ME rule tunables (block 11): defaults, show text, store with width truncation.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "block_text.h"
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Every field of the block in show order, with its type and default.
const block_field rule_fields[] = {
    {"rule1_en", u8, 1},
    {"rule2_en", u8, 1},
    {"rule3_en", u8, 0},
    {"rule4_en", u8, 1},
    {"rule5_en", u8, 1},
    {"rule6_en", u8, 0},
    {"rule7_en", u8, 0},
    {"rule8_en", u8, 0},
    {"rule9_en", u8, 1},
    {"rule10_en", u8, 1},
    {"rule11_en", u8, 1},
    {"rule12_en", u8, 0},
    {"rule13_en", u8, 1},
    {"rule14_en", u8, 1},
    {"rule15_en", u8, 0},
    {"rule16_en", u8, 0},
    {"rule17_en", u8, 1},
    {"rule18_en", u8, 0},
    {"rule19_en", u8, 1},
    {"rule20_en", u8, 0},
    {"rule21_en", u8, 0},
    {"rule22_en", u8, 0},
    {"rule23_en", u8, 0},
    {"rule24_en", u8, 0},
    {"rule25_en", u8, 0},
    {"rule26_en", u8, 0},
    {"rule27_en", u8, 1},
    {"rule28_en", u8, 0},
    {"rule29_en", u8, 1},
    {"rule30_en", u8, 1},
    {"rule31_en", u8, 1},
    {"rule32_en", u8, 1},
    {"rule33_en", u8, 1},
    {"fb_en", u8, 1},
    {"region_fb_en", u8, 1},
    {"aifb_en", u8, 0},
    {"mc_fb_phase_fb_en", u8, 0},
    {"new_phase_fb_en", u8, 0},
    {"phase_fb_sel_mode", u8, 0},
    {"mer1_dtl_h_th", u32, 22020096},
    {"mer1_dtl_l_th", u32, 131072},
    {"mer1_apl_th", u16, 0},
    {"mer1_flash_th", u8, 170},
    {"mer1_flash_diff_th", u8, 40},
    {"mer1_film_moving_th", u32, 1000000},
    {"mer1_count_max", u8, 30},
    {"mer1_count_th1", u8, 20},
    {"mer1_count_th2", u8, 10},
    {"mer1_rand_add_value1", u8, 3},
    {"mer1_rand_add_value2", u8, 8},
    {"mer1_high_flash_count_max", u8, 15},
    {"mer2_glb_motion_small_th", u32, 3000},
    {"mer2_glb_motion_rgn_small_th", u32, 1536},
    {"mer2_small_rgn_cnt_th", u8, 9},
    {"mer2_small_rgn_cnt_update_th", u8, 12},
    {"mer2_static_scene_count_max1", u8, 3},
    {"mer2_static_scene_count_max2", u8, 3},
    {"mer2_gmv_ratio_th", u8, 70},
    {"mer4_glb_motion_eq0_th", u32, 500},
    {"mer4_gmv_eq0_hold_cnt_max", u8, 2},
    {"mer4_clv_hold_cnt", u8, 5},
    {"mer4_ac_hold_cnt_max", u8, 6},
    {"mer5_scn_chg_highf_hold_max", u8, 5},
    {"mer5_scn_chg_lowf_hold_max", u8, 5},
    {"mer5_scn_chg_clr_cnt_max", u8, 4},
    {"mer5_scn_chg_fb_cnt_max", u8, 2},
    {"mer5_scn_chg_rule_new", u8, 1},
    {"mer7_fallback_gmvx_th", u32, 120},
    {"mer7_fallback_gmvy_th", u32, 38},
    {"mer8_scn_chg_judder_count_max", u32, 2},
    {"mer6_gmv_ratio_th", u8, 96},
    {"mer6_glb_tconsis_th", u32, 3840},
    {"mer7_gmv_ratio_th", u8, 90},
    {"mer10_gmv_ratio_th", u8, 90},
    {"mer10_dtl_blk_ratio_th", u8, 70},
    {"mer10_glb_tconsis_th", u32, 3840},
    {"mer11_h_dtl_th1", u32, 469762048},
    {"mer11_v_dtl_th1", u32, 469762048},
    {"mer11_h_dtl_th2", u32, 55574528},
    {"mer11_v_dtl_th2", u32, 16777216},
    {"mer11_hist_ratio12_th", u8, 8},
    {"mer12_apl_diff_th", u8, 35},
    {"mer12_tc_th", u32, 20000},
    {"mer12_up_frm_num", u8, 5},
    {"mer12_dn_frm_num", u8, 1},
    {"mer12_frm_max", u8, 20},
    {"mer12_fb_frm_num", u8, 0},
    {"mer13_apl_diff_th", u8, 2},
    {"mer13_apl_stable_cnt_th", u8, 10},
    {"mer13_dtl_th", u32, 851968},
    {"mer13_acdc_dtl_th", u8, 16},
    {"mer13_acdc_dtl_th1", u8, 5},
    {"mer13_hist_ratio1_th", u8, 70},
    {"mer14_apl_diff_th", u8, 20},
    {"mer14_smvdiff_ofst_hold_max", u8, 50},
    {"mer14_acdc_smvdiff_ofst_th", s16, -256},
    {"mer15_rgn_glbm_th", u16, 4000},
    {"mer15_hist_ratio1_th", u8, 80},
    {"mer15_hist_ratio12_th", u8, 85},
    {"mer15_tc_th1", u32, 40000},
    {"mer15_tc_th2", u32, 30000},
    {"mer15_small_rgn_th", u8, 6},
    {"mer15_fallback_cnt_max", u16, 20},
    {"mer16_gmv_eq0_th", u32, 8000},
    {"mer16_menu_hold_cnt_max", u8, 3},
    {"mer17_rgn_glbm_th", u16, 800},
    {"mer17_rgn_glbm_cnt_th", u8, 3},
    {"mer17_rgn_dtl_cnt_th", u8, 10},
    {"mer17_max_gmv_th", u8, 30},
    {"mer19_fb_add_value", u8, 0},
    {"mer19_rgn_glbm_th", u16, 300},
    {"mer19_small_rgn_gm_cnt_th", u8, 3},
    {"mer19_gmv_ratio_th", u8, 20},
    {"mer19_fb_en", u8, 1},
    {"mer20_rgn_glbm_th", u16, 10000},
    {"mer20_small_rgn_gm_cnt_th", u8, 4},
    {"mer20_rgn_fb_th", u8, 1},
    {"mer20_rgn_fb_cnt_th", u8, 1},
    {"mer20_fb_max_th", u8, 5},
    {"mer21_gmv_th", u8, 4},
    {"mer21_gmv_ratio_th", u8, 60},
    {"mer21_glb_tc_th", u32, 60000},
    {"mer21_glb_dtl_th", u32, 1100000},
    {"mer21_hold_cnt_max", u8, 5},
    {"mer22_hold_cnt_max", u8, 5},
    {"mer23_glb_dtl_th", u32, 1800000},
    {"mer23_h_dtl_th", u32, 200000000},
    {"mer23_v_dtl_th", u32, 37000000},
    {"mer23_gmv_th", u16, 25},
    {"mer23_gmv_ratio_th", u8, 45},
    {"mer23_tc_th", u32, 4000},
    {"mer23_hold_cnt_max", u8, 30},
    {"mer23_cnt_in_th", u8, 6},
    {"mer24_gmv_ratio_th", u8, 30},
    {"mer24_bad_sad_cnt_th", u32, 300},
    {"mer24_glb_dtl_th", u32, 500000},
    {"mer24_bb_apl_th", u8, 100},
    {"mer24_hold_cnt_max", u8, 3},
    {"mer25_sc_hold_cnt_max", u8, 12},
    {"mer25_rgn_tc_l_th", u32, 3000},
    {"mer25_rgn_tc_h_th", u32, 10000},
    {"mer25_rgn_gmv_th", u8, 20},
    {"mer25_rgn_sfilm_th", u32, 65536},
    {"mer25_rgn_tc_l_cnt_th", u8, 7},
    {"mer25_rgn_tc_h_cnt_th", u8, 3},
    {"mer25_rgn_smv_cnt_th", u8, 11},
    {"mer25_rgn_sfilm_cnt_th", u8, 4},
    {"mer25_glb_dtl_th", u32, 1300000},
    {"mer25_gmv_ratio_th", u8, 60},
    {"mer25_hold_cnt_max", u8, 15},
    {"mer27_apl_diff_th", u8, 18},
    {"mer27_gmv_th", u8, 10},
    {"mer27_hold_max", u8, 20},
};

// These two constants name the same tunables in two ways: the record name goes into the expected
// text, and the block number selects what show and store act on.
constexpr const char* record = "st_me_rule_para";
constexpr int block = 11;

// What a field of the given type keeps of a stored value, as show prints it.

std::string show_text(const std::vector<long long>& values) {
  // The namespace is spelled out because the plain name would find this one-argument wrapper
  // first. The wrapper fixes the record name and field table, so a test passes only the values it
  // expects.
  return velmoc_test::show_text(record, rule_fields, values);
}
// The member pointer tells the shared helper which column of the table holds the defaults, so one
// helper serves tables with different row types.
std::vector<long long> default_values() { return velmoc_test::default_values(rule_fields, &block_field::value); }

// Each test starts from a fresh load and changes the block only through store, the reinit callback
// or nothing at all. Expected text is built from rule_fields, so a row's position, type and
// default are all part of what is checked.
class MeRulePara : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();  // the load fills the block with its defaults
  }
  // The page stays in the fixture after the call, so a test can look at bytes behind the returned
  // text. Pass a pointer to also receive the count that show returned.
  std::string show(int* result = nullptr) { return show_block(block, page_, result); }
  int store(const std::string& text) { return store_block(block, text); }
  std::vector<char> page_;
};

TEST_F(MeRulePara, ShowsEveryFieldInOrderWithItsDefault) {
  // The count is pinned separately from the text, so a field added to or removed from the table
  // has to be changed here as well.
  ASSERT_EQ(std::size(rule_fields), 153u);
  const std::string want = show_text(default_values());
  int n = 0;
  EXPECT_EQ(show(&n), want);
  EXPECT_EQ(n, static_cast<int>(want.size()));
  // The returned count leaves out the terminator, which must therefore sit exactly at index
  // want.size().
  EXPECT_EQ(page_[want.size()], '\0');
  // The bytes after the terminator must still hold the 0x7f fill, which proves that show wrote
  // nothing beyond its text. The loop asserts, so it stops at the first overwritten byte instead
  // of reporting thousands.
  for (std::size_t i = want.size() + 1; i < host_page; ++i) ASSERT_EQ(page_[i], '\x7f') << i;

  // The block's own entry prints the same text.
  using show_fn = int (*)(struct frc_host_data*, char*);
  // The entry is looked up by name and called through a hand-written signature, so show_fn has to
  // match the real parameter list. The null check must come before the call.
  auto own = symbol<show_fn>("frc_alg_me_rule_param_show");
  ASSERT_NE(own, nullptr);
  std::vector<char> page(host_page, '\0');
  EXPECT_EQ(own(&rec(), page.data()), static_cast<int>(want.size()));
  EXPECT_EQ(std::string(page.data()), want);
}

// One field goes from 0 to 1 and the other from 1 to 0, so a reinitialisation that merely cleared
// or filled the block would not pass.
TEST_F(MeRulePara, ReinitialisationRestoresTheDefaults) {
  ASSERT_GT(store("new_phase_fb_en 1"), 0);
  ASSERT_GT(store("rule1_en 0"), 0);
  // This shows that the store really changed the record. Without it the final comparison could
  // succeed although there was nothing to restore.
  ASSERT_EQ(ctx()->st_me_rule_para.new_phase_fb_en, 1);
  rec().reinit_cb(&rec());
  EXPECT_EQ(show(), show_text(default_values()));
}

TEST_F(MeRulePara, StoreSetsOnlyTheNamedFieldTruncatedToItsWidth) {
  // Earlier stores are not undone, so the expected values build up. After step i the first i + 1
  // fields hold their probe result and the rest their default, and the full text comparison
  // catches a store that spills into a neighbour on either side.
  std::vector<long long> values = default_values();
  for (std::size_t i = 0; i < std::size(rule_fields); ++i) {
    const block_field& f = rule_fields[i];
    const std::string text = std::string(f.name) + " " + std::to_string(probe(f.type));
    // A successful store returns the length of the whole command, as a sysfs-style write does when
    // it has consumed its input.
    ASSERT_EQ(store(text), static_cast<int>(text.size())) << f.name;
    values[i] = kept(f.type, probe(f.type));
    ASSERT_NE(values[i], f.value) << f.name;  // the store must be visible
    ASSERT_EQ(show(), show_text(values)) << f.name;
  }
}

TEST_F(MeRulePara, WidthEdgeCases) {
  struct edge {
    const char* text;
    const char* line;
  };
  // An 8-bit field keeps 300 - 256 = 44, and a 16-bit field turns -1 into 65535. A 32-bit field
  // prints as signed, so 4294967295 reads -1. 258 would shrink to 2 in 8 bits, which is also that
  // field's default, so only a full-width store shows it. The signed field's default is -256, so 0
  // is stored first to make the return to -256 a real change.
  const edge cases[] = {
      {"rule1_en 300", "rule1_en=44"},
      {"mer27_hold_max 300", "mer27_hold_max=44"},
      {"mer15_fallback_cnt_max -1", "mer15_fallback_cnt_max=65535"},
      {"mer1_dtl_h_th 4294967295", "mer1_dtl_h_th=-1"},
      {"mer8_scn_chg_judder_count_max 258", "mer8_scn_chg_judder_count_max=258"},
      {"mer14_acdc_smvdiff_ofst_th 0", "mer14_acdc_smvdiff_ofst_th=0"},
      {"mer14_acdc_smvdiff_ofst_th -256", "mer14_acdc_smvdiff_ofst_th=-256"},
  };
  for (const edge& c : cases) {
    ASSERT_EQ(store(c.text), static_cast<int>(std::strlen(c.text))) << c.text;
    const std::string text = show();
    // The newlines on both sides force a whole-line match, so a longer name ending the same way or
    // a value such as 440 cannot pass for 44. As rule1_en is the first field, this also requires a
    // line before it.
    EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << c.text;
  }
  // The last table row left -256 in the field, and its two bytes must be the two's complement
  // pattern 0xFF00. Keep that row last, or this check reads another value.
  uint16_t raw = 0;
  std::memcpy(&raw, &ctx()->st_me_rule_para.mer14_acdc_smvdiff_ofst_th, sizeof raw);
  EXPECT_EQ(raw, 0xFF00u);
  // The value from the first row is still there, so none of the later stores disturbed it.
  EXPECT_EQ(ctx()->st_me_rule_para.rule1_en, 44);
}

TEST_F(MeRulePara, UnknownNameChangesNothing) {
  const std::string before = show();
  // The byte copy covers the whole record, including padding and anything show does not print, so
  // it is stricter than comparing the text.
  std::vector<unsigned char> bytes(sizeof(frc_me_rule_para));
  std::memcpy(bytes.data(), &ctx()->st_me_rule_para, bytes.size());
  // The names differ from real ones by rule number, letter case, an extra character or a missing
  // ending, and the last is the record's own name. Matching must therefore be exact and
  // case-sensitive, yet the command still counts as consumed.
  for (const char* t : {"mer99_hold_max 5", "RULE1_EN 0", "rule1_en_ 0", "rule1 0", "mer14_acdc_smvdiff_ofst 3",
                        "st_me_rule_para 0"}) {
    EXPECT_EQ(store(t), static_cast<int>(std::strlen(t))) << t;
    EXPECT_EQ(show(), before) << t;
    EXPECT_EQ(std::memcmp(bytes.data(), &ctx()->st_me_rule_para, bytes.size()), 0) << t;
  }
}

// The record keeps the show order except for three groups, which lie as listed here.
TEST(MeRuleRecord, RecordOrderOfTheReorderedGroups) {
#define AT(f) offsetof(frc_me_rule_para, f)
  // Here mer1_high_flash_count_max lies before the two rand_add values, while show prints it after
  // them. The first and last entries are neighbours that tie the group to its place in the record.
  const std::size_t mer1[] = {AT(mer1_count_th2), AT(mer1_high_flash_count_max), AT(mer1_rand_add_value1),
                              AT(mer1_rand_add_value2), AT(mer2_glb_motion_small_th)};
  // In the record the mer6 pair and mer7_gmv_ratio_th come before the fallback and judder fields;
  // show prints them the other way round.
  const std::size_t mer6[] = {AT(mer5_scn_chg_rule_new),   AT(mer6_gmv_ratio_th),     AT(mer6_glb_tconsis_th),
                              AT(mer7_gmv_ratio_th),       AT(mer7_fallback_gmvx_th), AT(mer7_fallback_gmvy_th),
                              AT(mer8_scn_chg_judder_count_max), AT(mer10_gmv_ratio_th)};
  // Only mer24_bb_apl_th and mer24_glb_dtl_th change places compared with the show order.
  const std::size_t mer24[] = {AT(mer23_cnt_in_th), AT(mer24_gmv_ratio_th), AT(mer24_bad_sad_cnt_th),
                               AT(mer24_bb_apl_th), AT(mer24_glb_dtl_th),   AT(mer24_hold_cnt_max)};
  // These landmarks run from the first shown field to the last and check the coarse order of the
  // sections between the reordered groups.
  const std::size_t ends[] = {AT(rule1_en), AT(rule33_en), AT(fb_en), AT(phase_fb_sel_mode), AT(mer1_dtl_h_th),
                              AT(mer27_hold_max)};
#undef AT
  auto increasing = [](const std::size_t* v, std::size_t n) {
    // Offsets must grow strictly, so two fields at the same offset fail too. Gaps are allowed,
    // which keeps the check independent of padding.
    for (std::size_t i = 1; i < n; ++i)
      if (v[i] <= v[i - 1]) return false;
    return true;
  };
  EXPECT_TRUE(increasing(mer1, std::size(mer1)));
  EXPECT_TRUE(increasing(mer6, std::size(mer6)));
  EXPECT_TRUE(increasing(mer24, std::size(mer24)));
  EXPECT_TRUE(increasing(ends, std::size(ends)));
  EXPECT_EQ(sizeof(frc_me_rule_para::mer14_acdc_smvdiff_ofst_th), 2u);
}

}  // namespace
}  // namespace velmoc_test
