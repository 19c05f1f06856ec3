// Store: word splitting, widths and signedness, bad numbers, the block-1 commands, bounded
// private copies and failure to copy.
#include "weavix_fixture.h"

#include <kernel/errno.h>

namespace weavix_test {
namespace {

// Sends short texts to the module's store entry and checks the effect by showing the field back,
// reading the module's variables or searching the log. Parameters are initialised first, so
// expected values start from the defaults. The return value tells the outcomes apart: the byte
// count when the text was taken, even if no name matched; -EINVAL for a bad number, a null text or
// a negative count; 0 for a type outside 1 to 24 or a failed allocation. The log accumulates, so
// tests that expect silence clear it first.
class Store : public Weavix {
 protected:
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
  }
};

// The text goes in exactly as written, separators included. The shown value is compared as a
// decimal string, so it must be the number after conversion to the field's type.
struct store_case {
  int type;
  const char* text;
  const char* field;
  const char* shown;
};

class StoreValue : public Store, public ::testing::WithParamInterface<store_case> {};

TEST_P(StoreValue, IsShownBackWithTheFieldsWidth) {
  const std::string text = GetParam().text;
  EXPECT_EQ(store(GetParam().type, text), static_cast<int>(text.size()));
  EXPECT_EQ(shown(GetParam().type, GetParam().field), GetParam().shown);
}

// A number is read as a signed 32-bit decimal and then converted to the field's type: -1 becomes
// 65535 in 16 unsigned bits and 2^64 - 1 in 64, and 257 keeps its low 8 bits, 1. A leading plus
// and leading zeros are accepted, spaces and newlines may surround the words, and a third word is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Fields, StoreValue,
    ::testing::Values(
        store_case{6, "fw_dblk_blk_size_iir_step1 -2", "fw_dblk_blk_size_iir_step1", "-2"},       // 8 signed
        store_case{5, "fw_ne_noise_level_final_ofst 200", "fw_ne_noise_level_final_ofst", "-56"},  // 200 - 256
        store_case{5, "fw_special_diff0_thd -1", "fw_special_diff0_thd", "18446744073709551615"},
        store_case{5, "fw_special_diff0_thd 2147483647", "fw_special_diff0_thd", "2147483647"},
        store_case{1, "fw_di_mot_detail_th 70000", "fw_di_mot_detail_th", "4464"},  // 70000 - 65536
        store_case{1, "fw_di_mot_detail_th -1", "fw_di_mot_detail_th", "65535"},
        store_case{2, "fw_nr_7_flag_mode 257", "fw_nr_7_flag_mode", "1"},
        store_case{2, "fw_nr_7_flag_mode -1", "fw_nr_7_flag_mode", "255"},
        store_case{3, "film_grad_small_th -2147483648", "film_grad_small_th", "-2147483648"},
        store_case{3, "film_mix_mode_force_wnd_sta +65535", "film_mix_mode_force_wnd_sta", "65535"},
        store_case{24, "  \n fw_bld_alpha   \n 7 \n", "fw_bld_alpha", "7"},
        store_case{24, "fw_fif_c_th 5 99", "fw_fif_c_th", "5"},
        store_case{22, "fw_di_post_nr_mode_en 0\n", "fw_di_post_nr_mode_en", "0"},
        store_case{9, "fw_nr_sc_diff_th 0000123", "fw_nr_sc_diff_th", "123"},
        store_case{6, "fw_dblk_dbg_ro_load_wind2 -7", "fw_dblk_dbg_ro_load_wind2", "-7"},
        store_case{5, "fw_ne_hist_cut_noise_level_15 9", "fw_ne_hist_cut_noise_level_15", "9"}));

struct bad_case {
  const char* value;
};

class BadNumber : public Store, public ::testing::WithParamInterface<bad_case> {};

TEST_P(BadNumber, LeavesTheFieldAndReturnsEinval) {
  EXPECT_EQ(store(24, std::string("fw_bld_alpha ") + GetParam().value), -EINVAL);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "10");
}

// The whole word must be a decimal number in the signed 32-bit range. One past either end is
// refused rather than wrapped; 4294967296 would otherwise pass as 0. A tab does not separate
// words, so it stays in front of the 3 and spoils the number.
INSTANTIATE_TEST_SUITE_P(Values, BadNumber,
                         ::testing::Values(bad_case{"12abc"}, bad_case{"4294967296"}, bad_case{"2147483648"},
                                           bad_case{"-2147483649"}, bad_case{"-"}, bad_case{"+"}, bad_case{"0x10"},
                                           bad_case{"1.5"}, bad_case{"--1"}, bad_case{"\t3"}));

TEST_F(Store, OneWordLogsAndReturnsTheCount) {
  const std::string text = "fw_nr_still_diff_th";
  EXPECT_EQ(store(9, text), static_cast<int>(text.size()));
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err input param"));
  kernel_host::log_clear();
  // Four separators without a word take the same path as a single word: the message is logged and
  // the count still comes back.
  EXPECT_EQ(store(9, " \n \n"), 4);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err input param"));
  EXPECT_EQ(shown(9, "fw_nr_still_diff_th"), "300");
}

TEST_F(Store, UnknownNameChangesNothingQuietly) {
  const std::string before = show(6);
  kernel_host::log_clear();
  EXPECT_EQ(store(6, "fw_dblk_no_such_field 3"), 23);
  EXPECT_EQ(store(6, "FW_DBLK_HIST_RANGE 4"), 20);  // names are case-sensitive
  EXPECT_EQ(store(2, "fw_bld_alpha 3"), 14);         // a field of another block
  EXPECT_EQ(show(6), before);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "10");
  EXPECT_TRUE(kernel_host::log_lines().empty());
}

TEST_F(Store, FieldlessBlocksAndOutsideTypes) {
  EXPECT_EQ(store(4, "anything 5"), 10);
  // Block 23 takes the text without a field to match, and must not reach the field of block 24.
  // Types 0 and 25 lie just outside the range and give 0 instead of the count.
  EXPECT_EQ(store(23, "fw_bld_alpha 5"), 14);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "10");
  EXPECT_EQ(store(0, "fw_bld_alpha 5"), 0);
  EXPECT_EQ(store(25, "fw_bld_alpha 5"), 0);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "10");
}

TEST_F(Store, OnlyInstanceZeroIsTuned) {
  EXPECT_EQ(store(2, "fw_nr_dblk_ctrl_en 0"), 20);
  EXPECT_EQ(nr_param_of(0).fw_nr_dblk_ctrl_en, 0);
  EXPECT_EQ(nr_param_of(1).fw_nr_dblk_ctrl_en, 1);
}

TEST_F(Store, HostTextIsNeverChanged) {
  for (int type : {1, 2, 24}) {
    char text[] = "debug_level 5\nfw_bld_alpha 3";
    const std::string copy = text;
    table_->param_store(type, text, static_cast<int>(sizeof text - 1));
    // Splitting ends each word in place, so it has to run on a private copy. Comparing the full
    // length reveals a zero written over a separator, which a C string comparison would take for
    // the end.
    EXPECT_EQ(std::string(text, sizeof text - 1), copy) << type;
  }
}

TEST_F(Store, ReadsAtMostCountBytes) {
  // Not terminated: only count bytes belong to the text.
  const char text[] = {'f', 'w', '_', 'b', 'l', 'd', '_', 'a', 'l', 'p', 'h', 'a', ' ', '4', '2', '7'};
  // With 15 of the 16 bytes the value is 42; reading one byte more would give 427.
  EXPECT_EQ(table_->param_store(24, text, 15), 15);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "42");
  EXPECT_EQ(table_->param_store(24, "fw_bld_alpha 99", 14), 14);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "9");
  EXPECT_EQ(table_->param_store(24, "fw_bld_alpha 99", 0), 0);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err input param"));
  EXPECT_EQ(table_->param_store(24, nullptr, 5), -EINVAL);
  EXPECT_EQ(table_->param_store(24, "fw_bld_alpha 1", -1), -EINVAL);
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "9");
}

TEST_F(Store, NoMemoryForTheCopyStoresNothing) {
  kernel_host::log_clear();
  // Allocations fail from here until -1 lifts the limit. The store then gives 0, not an error
  // code, and leaves both a field and a command's variable as they were.
  kernel_host::alloc_fail_after(0);
  EXPECT_EQ(store(24, "fw_bld_alpha 3"), 0);
  EXPECT_EQ(store(1, "debug_level 100"), 0);
  kernel_host::alloc_fail_after(-1);
  EXPECT_TRUE(kernel_host::log_lines().empty());
  EXPECT_EQ(shown(24, "fw_bld_alpha"), "10");
  EXPECT_EQ(debug_level_var(), 1);
}

TEST_F(Store, CopyIsReleased) {
  // The baseline is taken after set-up, since the module may hold memory of its own. The calls
  // below leave the store in different ways (type out of range, no match, a match in block 24, one
  // word, a bad number), and none may leave a copy behind.
  const size_t live = kernel_host::alloc_live();
  for (int type = 0; type <= 25; ++type) store(type, "fw_bld_alpha 3");
  store(5, "one");
  store(5, "fw_ne_ai_en x");
  EXPECT_EQ(kernel_host::alloc_live(), live);
}

TEST_F(Store, BlockOneCommands) {
  EXPECT_EQ(store(1, "get_version 1"), 13);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info:  kiln_di_alg_20260616_0412"));
  kernel_host::log_clear();
  EXPECT_EQ(store(1, "get_version 0"), 13);
  // The value 3 is accepted but sets no flag; 1 requests the register dump and 2 both list
  // re-writes. The flags stay set here because the site reads are what serve them.
  EXPECT_EQ(store(1, "reg_update 3"), 12);
  EXPECT_TRUE(kernel_host::log_lines().empty());
  EXPECT_EQ(*sym<uint8_t>("update_reg_show"), 0);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dae_store"), 0);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dpe_store"), 0);
  EXPECT_EQ(store(1, "reg_update 1"), 12);
  EXPECT_EQ(*sym<uint8_t>("update_reg_show"), 1);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dae_store"), 0);
  EXPECT_EQ(store(1, "reg_update 2"), 12);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dae_store"), 1);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dpe_store"), 1);
  EXPECT_EQ(store(1, "debug_level -300"), 16);
  EXPECT_EQ(debug_level_var(), -300);
  // Commands belong to block 1 only.
  EXPECT_EQ(store(2, "debug_level 7"), 13);
  EXPECT_EQ(debug_level_var(), -300);
}

TEST_F(Store, CommandEntryPoints) {
  auto reg_show = reinterpret_cast<void (*)(void)>(kernel_host::module_symbol(mod_, "di_reg_show"));
  auto reg_store = reinterpret_cast<void (*)(void)>(kernel_host::module_symbol(mod_, "di_reg_store"));
  auto level = reinterpret_cast<void (*)(int)>(kernel_host::module_symbol(mod_, "di_debug_level_show"));
  ASSERT_TRUE(reg_show && reg_store && level);
  reg_show();
  reg_store();
  level(305);
  EXPECT_EQ(*sym<uint8_t>("update_reg_show"), 1);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dae_store"), 1);
  EXPECT_EQ(*sym<uint8_t>("update_reg_dpe_store"), 1);
  EXPECT_EQ(debug_level_var(), 305);
}

TEST_F(Store, WordSplitting) {
  auto split = reinterpret_cast<int (*)(char*, char**)>(kernel_host::module_symbol(mod_, "di_alg_debug_parse_param"));
  ASSERT_NE(split, nullptr);
  char text[] = "\n  alpha \n\nbeta gamma\n";
  // Two slots are enough because splitting stops after the second word: gamma is neither stored
  // nor counted.
  char* words[2] = {nullptr, nullptr};
  ASSERT_EQ(split(text, words), 2);
  EXPECT_STREQ(words[0], "alpha");
  EXPECT_STREQ(words[1], "beta");
  char one[] = "  solo  ";
  EXPECT_EQ(split(one, words), 1);
  EXPECT_STREQ(words[0], "solo");
  char none[] = " \n ";
  EXPECT_EQ(split(none, words), 0);
}

// A stored value of a size-derived field lasts until the next analysis calc.
TEST_F(Store, SceneChangeThresholdIsReplacedByTheNextAnalysisCalc) {
  EXPECT_EQ(store(3, "film_scene_change 5"), 19);
  EXPECT_EQ(shown(3, "film_scene_change"), "5");
  cvx_host::di_frame f(0, 0);
  // This size differs from the 960 x 540 of initialisation, so the threshold shown below cannot be
  // the earlier 345600 left in place.
  set_sizes(f, 720, 240, 720, 240);
  run_dae(f);
  EXPECT_EQ(shown(3, "film_scene_change"), "115200");  // 2 x 720 x 240 / 3
}

TEST_F(Store, RecordAccessors) {
  auto get = [&](const char* name) {
    auto fn = reinterpret_cast<void* (*)(void)>(kernel_host::module_symbol(mod_, name));
    // A missing symbol also yields null, so this check is what tells it apart from the tnr5
    // accessor, which exists and returns null.
    EXPECT_NE(fn, nullptr) << name;
    return fn != nullptr ? fn() : nullptr;
  };
  EXPECT_EQ(get("get_di_film_alg_data"), &di_param_of(0));  // the film part opens the record
  EXPECT_EQ(get("get_di_alg_data"), &di_param_of(0).di);
  EXPECT_EQ(get("get_nr_alg_data"), &nr_param_of(0));
  EXPECT_EQ(get("get_deblock_alg_data"), &deblock_param_of(0));
  EXPECT_NE(get("get_snr_alg_data"), nullptr);
  EXPECT_EQ(get("get_snr_alg_data"), get("get_tnr4_alg_data"));
  EXPECT_EQ(get("get_tnr5_alg_data"), nullptr);
}

}  // namespace
}  // namespace weavix_test
