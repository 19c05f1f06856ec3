// Debug show and store of the tunable blocks through the host's two callbacks.
#include <cstring>
#include <string>
#include <vector>

#include <kernel/errno.h>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Block 13 at its defaults, in the block's show order.
const char glb_defaults[] =
    "g_stfrcglb_para info:\n"
    "clear_all_7_flag_en=0\n"
    "drv_frc_in_frm_rate=0\n"
    "drv_frc_out_frm_rate=0\n"
    "frc_input_frame_rate=0\n"
    "frc_output_frame_rate=0\n"
    "frc_input_hsize=0\n"
    "frc_input_vsize=0\n"
    "frc_output_hsize=0\n"
    "frc_output_vsize=0\n"
    "frc_input_n=1\n"
    "frc_output_m=1\n"
    "glb_info_1=0\n"
    "glb_info_2=0\n"
    "cur_vendor=255\n"
    "ctm_dejudder_level=10\n"
    "ctm_dejudder_level_1=0\n"
    "ctm_deblur_level=10\n"
    "two_frame_mode_en=0\n"
    "frm_delay_mode=2\n"
    "use_rpt_frm_num=1\n"
    "bad_use_rpt_frm_num=1\n"
    "phase_fb_half_en=0\n"
    "phase_fb_half_level=10\n"
    "force_ctm_vendor=0\n"
    "force_ctm_dejudder_level=0\n"
    "force_ctm_dejudder_level_1=0\n"
    "force_ctm_deblur_level=0\n"
    "fw_glb_en=1\n"
    "dump_glb_motion_all=0\n"
    "glb_w_regs_en=1\n"
    "glb_w_regs_bits_ctrl=2147483647\n"
    "force_aa_pps_mode=0\n"
    "force_7_flag_move=0\n"
    "mc_w_reg_vsync=1\n";

// The show callback takes only the record, the type and a buffer, no size, so every buffer passed
// to it here has to be this large.
constexpr std::size_t host_page = 8192;

// Drives the record's show and store callbacks and gives the tests block 13 as text. Most tests
// take a show before and after a store and compare whole texts, so a change to an unrelated field
// is caught as well.
class DebugParam : public VelmocTest {
 protected:
  // Show of a block into a host-sized buffer filled with a marker; the text up to the result.
  std::string show(int type, int* result = nullptr) {
    // Refilled on every call, so marker bytes left from an earlier show can't hide a write made by
    // this one.
    page_.assign(host_page, '\x7f');
    const int n = rec().dbg_show_cb(&rec(), type, page_.data());
    if (result != nullptr) *result = n;
    // A zero or negative result can't be used as a length, so it becomes an empty string; callers
    // that need the number itself pass result.
    if (n <= 0) return std::string();
    return std::string(page_.data(), static_cast<std::size_t>(n));
  }
  // Store of text handed over without a terminator, as the host's write buffer may be.
  int store(int type, const std::string& text) {
    std::vector<char> buf(text.begin(), text.end());
    // A digit is the most telling byte here: if a store of "ctm_deblur_level 7" ran one byte too
    // far, it would parse 79 instead of 7. It also keeps data() pointing at a real byte when text
    // is empty.
    buf.push_back('9');  // must never be read
    return rec().dbg_store_cb(&rec(), type, buf.data(), static_cast<int>(text.size()));
  }
  // The value line of one field of block 13, as show prints it.
  std::string line_of(const std::string& name) {
    const std::string text = show(13);
    // The leading newline and the trailing '=' make the match exact. Without the newline,
    // "ctm_deblur_level" could match inside "force_ctm_deblur_level"; without the '=',
    // "ctm_dejudder_level" could match "ctm_dejudder_level_1".
    const std::size_t at = text.find("\n" + name + "=");
    if (at == std::string::npos) return "<missing>";
    const std::size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end - at - 1);
  }
  // A member rather than a local, so a test can look at the bytes behind the text after show()
  // returns. It holds the latest show only.
  std::vector<char> page_;
};

TEST_F(DebugParam, Block13ShowsHeaderFieldsInOrderWithDefaults) {
  int n = 0;
  const std::string text = show(13, &n);
  EXPECT_EQ(text, glb_defaults);
  EXPECT_EQ(n, static_cast<int>(std::strlen(glb_defaults)));
  // Terminated at its length, nothing written after it.
  EXPECT_EQ(page_[static_cast<std::size_t>(n)], '\0');
  // Starts one past the terminator. ASSERT stops at the first overwritten byte, which keeps a
  // stray write from producing thousands of failures.
  for (std::size_t i = static_cast<std::size_t>(n) + 1; i < host_page; ++i) ASSERT_EQ(page_[i], '\x7f') << i;
}

// The position in the table is the block number: type 13 reads names[12], g_stfrcglb_para.
// Reordering the names therefore changes what is expected of each type. Only the header line is
// compared, not the fields below it.
TEST_F(DebugParam, EveryBlockShowsItsRecordName) {
  const char* names[] = {"g_stbbdctrl_para",   "g_stvpctrl_para",       "st_logo_ctrl_para", "st_iplogo_ctrl_para",
                         "g_stmelogoctrl_para", "g_stscnchgdet_para",   "g_stFbCtrl_Para",   "g_stMeCtrl_Para",
                         "g_stsrch_rng_dym_para", "g_stmcctrl_para",    "st_me_rule_para",   "g_stfilm_ctrl_para",
                         "g_stfrcglb_para",    "g_stbad_edit_para",     "g_stregion_fb_para", "g_stmepatch_para"};
  for (int type = 1; type <= 16; ++type) {
    const std::string head = std::string(names[type - 1]) + " info:\n";
    EXPECT_EQ(show(type).substr(0, head.size()), head) << type;
  }
}

// One accepted store into block 13 and the full "name=value" line that show must print for the
// field afterwards.
struct store_case {
  const char* name;
  const char* text;
  const char* field;
  const char* line;  // the field's show line afterwards
};

class DebugStore : public DebugParam, public ::testing::WithParamInterface<store_case> {};

// The result must be the whole length handed in, including blanks and ignored extra words, not the
// number of bytes the parser used. The value is read back through show, so each case covers
// parsing, truncation and printing together.
TEST_P(DebugStore, SetsTheFieldAndReturnsTheCount) {
  const store_case& c = GetParam();
  const std::string text = c.text;
  EXPECT_EQ(store(13, text), static_cast<int>(text.size()));
  EXPECT_EQ(line_of(c.field), c.line);
}

// Out-of-range values are accepted and cut to the field's width instead of being refused. For
// example, 4000000000 in a 32-bit field prints as 4000000000 - 4294967296 = -294967296, and
// 4294967301 is 2^32 + 5, so 5 remains. The round trips for 8 and 16 bits use 200 and 40000, which
// would print as negative if those fields were signed.
INSTANTIATE_TEST_SUITE_P(
    Words, DebugStore,
    ::testing::Values(
        store_case{"Plain", "ctm_deblur_level 7", "ctm_deblur_level", "ctm_deblur_level=7"},
        store_case{"TrailingNewline", "ctm_deblur_level 7\n", "ctm_deblur_level", "ctm_deblur_level=7"},
        store_case{"LeadingRepeatedTrailingBlanks", " \n  ctm_deblur_level \n\n  7  \n ", "ctm_deblur_level",
                   "ctm_deblur_level=7"},
        store_case{"NewlineBetween", "ctm_deblur_level\n7", "ctm_deblur_level", "ctm_deblur_level=7"},
        store_case{"ExtraWordsIgnored", "ctm_deblur_level 7 8 nine", "ctm_deblur_level", "ctm_deblur_level=7"},
        store_case{"PlusSign", "ctm_deblur_level +6", "ctm_deblur_level", "ctm_deblur_level=6"},
        // Width truncation keeps the low bits, two's complement for negative values.
        store_case{"Byte257", "ctm_deblur_level 257", "ctm_deblur_level", "ctm_deblur_level=1"},
        store_case{"ByteMinus1", "ctm_deblur_level -1", "ctm_deblur_level", "ctm_deblur_level=255"},
        store_case{"Half65537", "force_ctm_vendor 65537", "force_ctm_vendor", "force_ctm_vendor=1"},
        store_case{"HalfMinus2", "force_ctm_vendor -2", "force_ctm_vendor", "force_ctm_vendor=65534"},
        // 32-bit fields print as signed 32-bit values.
        store_case{"WordMinus1", "glb_info_2 -1", "glb_info_2", "glb_info_2=-1"},
        store_case{"Word4e9", "glb_info_2 4000000000", "glb_info_2", "glb_info_2=-294967296"},
        store_case{"Word2Pow32Plus5", "glb_info_2 4294967301", "glb_info_2", "glb_info_2=5"},
        // Round trip per width.
        store_case{"RoundTrip8", "cur_vendor 200", "cur_vendor", "cur_vendor=200"},
        store_case{"RoundTrip16", "frc_output_hsize 40000", "frc_output_hsize", "frc_output_hsize=40000"},
        store_case{"RoundTrip32", "glb_w_regs_bits_ctrl 305419896", "glb_w_regs_bits_ctrl",
                   "glb_w_regs_bits_ctrl=305419896"},
        store_case{"LastField", "mc_w_reg_vsync 0", "mc_w_reg_vsync", "mc_w_reg_vsync=0"}),
    case_name());

// A store of two words that must leave block 13 untouched. The -1 marker can stand for the count
// because the other rows expect -EINVAL, which is a different value.
struct reject_case {
  const char* name;
  const char* text;
  int result;  // -1: the count
};

class DebugStoreNoChange : public DebugParam, public ::testing::WithParamInterface<reject_case> {};

// Two outcomes are told apart: an unknown name is silently consumed and returns the full count,
// while a known name with a malformed number returns -EINVAL. Neither may log the message that
// belongs to input with too few words.
TEST_P(DebugStoreNoChange, LeavesEveryFieldAsItWas) {
  const reject_case& c = GetParam();
  const std::string text = c.text;
  const std::string before = show(13);
  const int expect = c.result == -1 ? static_cast<int>(text.size()) : c.result;
  EXPECT_EQ(store(13, text), expect);
  EXPECT_EQ(show(13), before);
  EXPECT_FALSE(kernel_host::log_contains("frc: err input param"));
}

// Names must match whole and in exact case, and numbers must be entirely decimal. The last row is
// about 10^20, more than 64 bits can hold, so it fails in parsing; a value that is merely too wide
// for its field is truncated and accepted instead.
INSTANTIATE_TEST_SUITE_P(
    Rejected, DebugStoreNoChange,
    ::testing::Values(reject_case{"UnknownName", "no_such_field 5", -1},
                      reject_case{"NamesAreCaseSensitive", "CTM_DEBLUR_LEVEL 5", -1},
                      reject_case{"PrefixIsNoMatch", "ctm_deblur 5", -1},
                      reject_case{"Header", "g_stfrcglb_para 5", -1},
                      reject_case{"Letters", "ctm_deblur_level abc", -EINVAL},
                      reject_case{"TrailingLetters", "ctm_deblur_level 12x", -EINVAL},
                      reject_case{"Hex", "ctm_deblur_level 0x10", -EINVAL},
                      reject_case{"SignAlone", "ctm_deblur_level -", -EINVAL},
                      reject_case{"Beyond64Bits", "ctm_deblur_level 99999999999999999999", -EINVAL}),
    case_name());

// Input with fewer than two words still returns its full count and changes nothing. The message
// appears with frc_dbg_en at 0, 1 and 2 and is absent at 3.
TEST_F(DebugParam, FewerThanTwoWordsLogsWhileTheSelectorIsLow) {
  struct row {
    const char* text;
    unsigned dbg;
    bool logged;
  };
  const std::string before = show(13);
  for (row r : {row{"ctm_deblur_level", 0, true}, row{"ctm_deblur_level\n", 2, true}, row{"  \n\n ", 0, true},
                row{"", 1, true}, row{"ctm_deblur_level", 3, false}}) {
    // Cleared for each row, otherwise a message from an earlier row would satisfy or break the
    // check of a later one.
    kernel_host::log_clear();
    frc_dbg_en = r.dbg;
    const std::string text = r.text;
    EXPECT_EQ(store(13, text), static_cast<int>(text.size())) << r.text;
    EXPECT_EQ(kernel_host::log_contains("frc: err input param"), r.logged) << r.text << " " << r.dbg;
  }
  // The selector is set directly by the loop and ends at 3, so it is put back to 0 before the
  // final show.
  frc_dbg_en = 0;
  EXPECT_EQ(show(13), before);
}

TEST_F(DebugParam, ReadsOnlyTheCountBytes) {
  // "ctm_deblur_level 7" followed by more digits that lie past the count.
  const char text[] = "ctm_deblur_level 75";
  // 18 covers the 16 letters of the name, the blank and the 7; the 5 behind it must not turn the
  // value into 75.
  EXPECT_EQ(rec().dbg_store_cb(&rec(), 13, text, 18), 18);
  EXPECT_EQ(line_of("ctm_deblur_level"), "ctm_deblur_level=7");
  // The host's text stays as it was.
  EXPECT_STREQ(text, "ctm_deblur_level 75");
}

TEST_F(DebugParam, RefusesTextItCannotCopy) {
  const std::string before = show(13);
  // 18 + 300 = 318 characters. The first 256 would still form a valid store of 5, so the unchanged
  // show proves that long text is refused whole and not cut short.
  std::string longtext = "ctm_deblur_level 5" + std::string(300, ' ');
  EXPECT_EQ(store(13, longtext), -EINVAL);
  EXPECT_EQ(rec().dbg_store_cb(&rec(), 13, nullptr, 4), -EINVAL);
  EXPECT_EQ(rec().dbg_store_cb(&rec(), 13, "a 1", -1), -EINVAL);
  EXPECT_EQ(show(13), before);
  // Text up to the copy's size is taken.
  std::string fits = "ctm_deblur_level 5" + std::string(256 - 18, ' ');
  EXPECT_EQ(store(13, fits), 256);
  EXPECT_EQ(line_of("ctm_deblur_level"), "ctm_deblur_level=5");
}

TEST_F(DebugParam, TypesOutsideOneToSixteenAndNullHandlesGiveZero) {
  const std::string before = show(13);
  for (int type : {0, 17, -1, 1000}) {
    // Starts at a value the callback is not expected to return, so the 0 has to come from the
    // call. The intact first marker byte then shows that not even a terminator was written.
    int n = -5;
    show(type, &n);
    EXPECT_EQ(n, 0) << type;
    EXPECT_EQ(page_[0], '\x7f') << type;
    EXPECT_EQ(store(type, "ctm_deblur_level 3"), 0) << type;
  }
  char buf[64] = {};
  EXPECT_EQ(rec().dbg_show_cb(nullptr, 13, buf), 0);
  EXPECT_EQ(rec().dbg_store_cb(nullptr, 13, "ctm_deblur_level 3", 18), 0);
  EXPECT_EQ(rec().dbg_show_cb(&rec(), 13, nullptr), 0);
  EXPECT_EQ(show(13), before);
}

// The per-block functions take no type argument, so each is bound to its own block. The global
// pair is exercised against the same record the callbacks use; the other names are only checked to
// resolve.
TEST_F(DebugParam, PerBlockEntriesServeOneType) {
  using show_fn = int (*)(frc_host_data*, char*);
  using store_fn = int (*)(frc_host_data*, const char*, int);
  auto glb_show = symbol<show_fn>("frc_alg_glb_ctrl_param_show");
  auto glb_store = symbol<store_fn>("frc_alg_glb_ctrl_param_store");
  ASSERT_NE(glb_show, nullptr);
  ASSERT_NE(glb_store, nullptr);
  EXPECT_EQ(glb_store(&rec(), "frm_delay_mode 4", 16), 16);
  std::vector<char> buf(host_page, '\0');
  const int n = glb_show(&rec(), buf.data());
  std::string expect = glb_defaults;
  // Old and new text are both 16 characters, so the rest of the expected block keeps its place.
  expect.replace(expect.find("frm_delay_mode=2"), 16, "frm_delay_mode=4");
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(n)), expect);
  for (const char* name : {"frc_alg_bbd_ctrl_param_show", "frc_alg_me_patch_param_store", "frc_alg_fb_ctrl_param_show",
                           "frc_alg_debug_parse_param"})
    EXPECT_NE(symbol<void*>(name), nullptr) << name;
}

TEST_F(DebugParam, ParseSplitsInPlaceIntoTwoWords) {
  using parse_fn = int (*)(char*, char**);
  auto parse = symbol<parse_fn>("frc_alg_debug_parse_param");
  ASSERT_NE(parse, nullptr);
  // A writable array, not a pointer to a literal, because the parser splits the text in place. The
  // third word is neither counted nor stored, so the result stays 2.
  char text[] = "\n one  two\nthree ";
  char* words[2] = {nullptr, nullptr};
  EXPECT_EQ(parse(text, words), 2);
  EXPECT_STREQ(words[0], "one");
  EXPECT_STREQ(words[1], "two");
  char single[] = "  only ";
  EXPECT_EQ(parse(single, words), 1);
  EXPECT_STREQ(words[0], "only");
  // words[1] still pointed at "two" from the first call, so the null shows that the parser resets
  // the slot it doesn't fill.
  EXPECT_EQ(words[1], nullptr);
}

// Takes the bytes at load, disturbs the blocks by stores and direct writes, runs reinit_cb and
// expects the same bytes again. The snapshot must come before the first store, or it would record
// changed values as the defaults.
TEST_F(DebugParam, ReinitialisationRestoresTheDefaults) {
  // Bytes of the blocks with built defaults, right after load.
  auto snapshot = [this] {
    frc_alg_data* c = ctx();
    std::vector<unsigned char> v;
    auto add = [&v](const void* p, std::size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      v.insert(v.end(), b, b + n);
    };
    add(&c->g_stfrcglb_para, sizeof c->g_stfrcglb_para);
    add(&c->g_stFbCtrl_Para, sizeof c->g_stFbCtrl_Para);
    add(&c->g_stMeCtrl_Para, sizeof c->g_stMeCtrl_Para);
    add(&c->st_me_rule_para, sizeof c->st_me_rule_para);
    add(&c->glb_state.aa_pps_words, sizeof c->glb_state.aa_pps_words);
    return v;
  };
  const auto at_load = snapshot();
  // Each value differs from its default (10, 1, 2147483647 and 0), so a field that
  // reinitialisation missed shows up in the text comparison.
  for (const char* t : {"ctm_deblur_level 3", "fw_glb_en 0", "glb_w_regs_bits_ctrl 5", "force_ctm_vendor 9"})
    ASSERT_EQ(store(13, t), static_cast<int>(std::strlen(t)));
  // Cleared (padding included), so every non-zero default must come back.
  frc_alg_data* c = ctx();
  std::memset(&c->g_stFbCtrl_Para, 0, sizeof c->g_stFbCtrl_Para);
  std::memset(&c->g_stMeCtrl_Para, 0, sizeof c->g_stMeCtrl_Para);
  std::memset(&c->st_me_rule_para, 0, sizeof c->st_me_rule_para);
  c->glb_state.aa_pps_words[0] = 1;
  ASSERT_NE(rec().reinit_cb, nullptr);
  rec().reinit_cb(&rec());
  EXPECT_EQ(show(13), glb_defaults);
  // Compared as raw bytes, so the struct padding that was zeroed above has to match its state at
  // load too.
  EXPECT_TRUE(snapshot() == at_load);
}

}  // namespace
}  // namespace velmoc_test
