// The built-in heliox scenario against the shipping module, and the tone-mapping host commands.
// Expected values are worked by hand from the scenario's inputs: a 3840x2160 picture
// (8294400 pixels) whose histogram is bins 16..39 at 60000, 40..79 at 120000, 80..99 at 90000
// and 100..109 at 25440, then a darker cut to bins 10..29 at 200000, 30..69 at 100000 and
// 70..89 at 14720; host defaults otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_scenarios.h"
#include "sim_test_support.h"

namespace {

using tvpq_test::has_line;
using tvpq_test::run_output;
using tvpq_test::run_text;

const run_output& builtin_run() {
  static const run_output r = run_text(tvpq::find_builtin("heliox")->text, TVPQ_MODULE_DIR);
  return r;
}

run_output run_heliox(const std::string& text) { return run_text(text, TVPQ_MODULE_DIR); }

// Index of the n-th line (from 1) equal to line, or lines.size().
std::size_t find_line(const run_output& r, const std::string& line, int n = 1) {
  for (std::size_t i = 0; i < r.lines.size(); ++i)
    if (r.lines[i] == line && --n == 0) return i;
  return r.lines.size();
}

// The four lines "print tmo-gains 118 148" prints when every node there holds g.
std::vector<std::string> flat_gains_118_148(unsigned g) {
  std::vector<std::string> lines;
  for (int first = 118; first <= 148; first += 10) {
    std::string l = "ogain " + std::to_string(first) + ":";
    for (int k = first; k <= std::min(first + 9, 148); ++k) l += " " + std::to_string(g);
    lines.push_back(l);
  }
  return lines;
}

// True when the lines after the n-th "== title ==" line contain the block in order, contiguous.
bool block_after(const run_output& r, const std::string& marker, int n, const std::vector<std::string>& block) {
  const std::size_t at = find_line(r, marker, n);
  if (at >= r.lines.size()) return false;
  for (std::size_t i = at + 1; i + block.size() <= r.lines.size(); ++i)
    if (std::equal(block.begin(), block.end(), r.lines.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  return false;
}

TEST(HelioxScenario, RunsToTheEnd) {
  const run_output& r = builtin_run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "slot tmo_dbg_show_cb: null");
  EXPECT_TRUE(has_line(r, "frame 5"));
  EXPECT_FALSE(has_line(r, "frame 6"));
}

TEST(HelioxScenario, LoadAndUnloadLogTheirLinesAndSetTheSlots) {
  const run_output& r = builtin_run();
  EXPECT_TRUE(has_line(r, "log: heliox: heliox_driver_init insmod ok. v2.30_2026-04-27-2 14:19"));
  EXPECT_TRUE(has_line(r, "log: heliox: heliox_driver_exit ok"));
  for (const char* slot : {"tmo_frame_cb", "tmo_dbg_store_cb", "tmo_dbg_show_cb"}) {
    EXPECT_LT(find_line(r, std::string("slot ") + slot + ": installed"), find_line(r, "log: heliox: heliox_driver_exit ok"));
    EXPECT_GT(find_line(r, std::string("slot ") + slot + ": null"), find_line(r, "log: heliox: heliox_driver_exit ok"));
  }
}

TEST(HelioxScenario, RegisterMirrorTakesTheDefaultsAtLoadAndADebugWriteWithTheNextFrame) {
  const run_output& r = builtin_run();
  // Words 0..7 at load: hw_ctl_enable 1, force_reg_update 1, cgain_oft2 512, cgain_oft1 512,
  // coef0 2376, coef1 920, sel_opt 1, maxrgb 1023; words 40..47 likewise.
  EXPECT_EQ(r.lines[find_line(r, "slot tmo_dbg_show_cb: installed") + 1], "hw_regs 0: 1 1 512 512 2376 920 1 1023");
  EXPECT_TRUE(has_line(r, "hw_regs 40: 0 85900 85900 85900 510025 472965 467019 152108"));
  // cgain_oft2 600 was written before frame 1; the frame copies the fields to the host.
  EXPECT_LT(find_line(r, "frame 1"), find_line(r, "hw_regs 0: 1 1 600 512 2376 920 1 1023"));
  EXPECT_LT(find_line(r, "hw_regs 0: 1 1 600 512 2376 920 1 1023"), r.lines.size());
}

TEST(HelioxScenario, DebugWritesEchoWhileDbgFlagBitZeroIsSet) {
  const run_output& r = builtin_run();
  EXPECT_TRUE(has_line(r, "param heliox dbg_flag = 1"));
  EXPECT_TRUE(has_line(r, "log: tmo_highlight_comp_en = 0"));
  EXPECT_TRUE(has_line(r, "tmo-store tmo_highlight_comp_en -> 0"));
  EXPECT_TRUE(has_line(r, "log: reg_cgain_oft2 = 600"));
  EXPECT_TRUE(has_line(r, "tmo-store cgain_oft2 -> 0"));
}

TEST(HelioxScenario, FrameStatisticsOfBothPictures) {
  const run_output& r = builtin_run();
  // First picture. Share limit (8294400 * 164) >> 14 = 83025: walking down, bins 127..110 are
  // empty (maxl 880), bins 109..106 bring 101760 >= limit after 22 steps: hl 1020 - 176 = 844.
  // Luma 4136256000 over 8294400 pixels: avg 498. adp share (20 * 8294400) >> 10 = 162000 is
  // reached at bin 103 from the top and bin 18 from the bottom. Highest 120000 at bin 40 (ties
  // keep the earlier), second at 41; (120000 + 120000) * 10000 < 6000 * 8294400: no pattern.
  EXPECT_TRUE(has_line(r, "tmo stats: max_gain 4096 max_lum 880 avg_lum 498 high_light_num 844 maxmin_pos 0 "
                          "special_pattern_status 0 peak_idx 40 second_idx 41 singlebin_ratio 0 "
                          "adp_maxmin_pos 103 adp_minmax_pos 18 hist_sum 8294400"));
  // Darker cut: bins 127..90 empty (maxl 720), bins 89..84 reach the limit: hl 1020 - 352 =
  // 668. Luma 2428416000: avg 292. adp: 12 bins of 14720 from the top (bin 78), bin 10 from
  // the bottom; peak bins 10 and 11.
  EXPECT_TRUE(has_line(r, "tmo stats: max_gain 4096 max_lum 720 avg_lum 292 high_light_num 668 maxmin_pos 0 "
                          "special_pattern_status 0 peak_idx 10 second_idx 11 singlebin_ratio 0 "
                          "adp_maxmin_pos 78 adp_minmax_pos 10 hist_sum 8294400"));
}

TEST(HelioxScenario, FirstFrameTableThenTemporalFilterAndSceneCutHold) {
  const run_output& r = builtin_run();
  // The request is served and cleared; a zero gain shift becomes 6.
  EXPECT_TRUE(block_after(r, "== first frame: the host asks for the start table ==", 1,
                          {"frame 1", "tmo_fcurv_low_th = 0", "ogain_shift = 6"}));
  // Display code 720 (594..770) takes the 1000 cd/m² start table, 650 from node 118 on; the
  // accumulator starts at 16 * 650 = 10400. Highlight compensation is off, so the filter pulls
  // toward 0 with weight 224: acc = (224 * acc + 128) >> 8 and gain = (acc + 8) >> 4.
  //   frame 1: acc 9100, gain 569; frame 2: 7963, 498; frame 3: 6968, 436.
  // The first frame is no scene cut: max_lum moved by 880 > 200.
  EXPECT_TRUE(block_after(r, "== first frame: the host asks for the start table ==", 1, flat_gains_118_148(569)));
  EXPECT_TRUE(block_after(r, "== two more frames of the same picture ==", 1, flat_gains_118_148(436)));
  // The cut: SAD 7120000 of 8294400 pixels, (111250 * 8285 + 8192) >> 20 = 879 > 300, max_lum
  // moved by 160 <= 200 and the previous average 498 is above 100: a hold of 10 frames starts
  // and this frame already uses weight 64: acc (64 * 6968 + 128) >> 8 = 1742, gain 109.
  EXPECT_TRUE(block_after(r, "== cut to a darker scene ==", 1, {"tmo scene-change hold: 9"}));
  EXPECT_TRUE(block_after(r, "== cut to a darker scene ==", 1, flat_gains_118_148(109)));
}

TEST(HelioxScenario, DebugShowListsEveryShownWordAndItsLength) {
  const run_output& r = builtin_run();
  const std::size_t at = find_line(r, "== debug text ==");
  ASSERT_LT(at + 1, r.lines.size());
  const std::string head = r.lines[at + 1];
  ASSERT_EQ(head.rfind("tmo-show -> ", 0), 0u) << head;
  // 57 register fields and 43 tuning words, one line each.
  ASSERT_LT(at + 102, r.lines.size());
  std::size_t length = 0;
  for (std::size_t i = at + 2; i < at + 102; ++i) length += r.lines[i].size() + 1;
  EXPECT_EQ(head, "tmo-show -> " + std::to_string(length));
  EXPECT_EQ(r.lines[at + 2], "hw_ctl_enable=1");
  EXPECT_EQ(r.lines[at + 101], "resvd=0");
  EXPECT_EQ(r.lines[at + 102], "== the host asks for the reset table as its forced table ==");
  const std::vector<std::string> show(r.lines.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                      r.lines.begin() + static_cast<std::ptrdiff_t>(at + 102));
  for (const char* line : {"cgain_oft2=600", "maxrgb_sel=0", "hdr2_gm_comp_en=0", "tmo_highlight_comp_en=0",
                           "tmo_y_hl_adj_avg_th=-150", "tmo_y_max_th3=-200"})
    EXPECT_NE(std::find(show.begin(), show.end(), line), show.end()) << line;
  for (const char* name : {"tmo_max_gain_avg_th0=", "tmo_max_gain_avg_th1=", "tmo_fw_spare="})
    EXPECT_EQ(std::find_if(show.begin(), show.end(), [&](const std::string& l) { return l.rfind(name, 0) == 0; }),
              show.end())
        << name;
}

TEST(HelioxScenario, GainTablesAsCsv) {
  const run_output& r = builtin_run();
  const std::size_t at = find_line(r, "node,ogain_lut,cgain_lut,force_lut");
  ASSERT_LT(at + 149, r.lines.size());
  // Frame 5 is the second frame of the hold: acc (64 * 1742 + 128) >> 8 = 436, gain 27. The
  // forced table is the reset table: 1748 at node 0, 1270 at node 148.
  EXPECT_EQ(r.lines[at + 1].rfind("0,", 0), 0u);
  EXPECT_EQ(r.lines[at + 1].substr(r.lines[at + 1].rfind(',')), ",1748");
  EXPECT_EQ(r.lines[at + 149], "148,27,,1270");
  for (int k = 118; k <= 148; ++k) {
    const std::string& row = r.lines[at + 1 + static_cast<std::size_t>(k)];
    EXPECT_EQ(row.rfind(std::to_string(k) + ",27,,", 0), 0u) << row;
  }
  // The chroma column ends after its 65 nodes.
  EXPECT_EQ(r.lines[at + 65].rfind("64,", 0), 0u);
  EXPECT_EQ(r.lines[at + 65].find(",,"), std::string::npos) << r.lines[at + 65];
  EXPECT_EQ(r.lines[at + 66].rfind("65,", 0), 0u);
  EXPECT_NE(r.lines[at + 66].find(",,"), std::string::npos) << r.lines[at + 66];
  EXPECT_EQ(r.lines[at + 150], "log: heliox: heliox_driver_exit ok");
}

TEST(HelioxCommands, CsvIntoAFile) {
  const std::string path = ::testing::TempDir() + "heliox_gains.csv";
  const run_output r = run_heliox("load heliox\ntmo-force-lut 1 777\ntmo-hist 40 60 1000\nframes 1\nprint tmo-csv " +
                                  path + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r, "csv: " + path + " (149 nodes)"));
  std::ifstream in(path);
  std::vector<std::string> rows;
  for (std::string l; std::getline(in, l);) rows.push_back(l);
  ASSERT_EQ(rows.size(), 150u);
  EXPECT_EQ(rows[0], "node,ogain_lut,cgain_lut,force_lut");
  // The host's single forced value fills every entry.
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k].substr(rows[k].rfind(',')), ",777") << rows[k];
}

TEST(HelioxCommands, MissingHostRecordSkipsTheHdr10Frame) {
  const run_output r = run_heliox("load heliox\ntmo-hist 40 60 1000\ntmo-null record on\nframes 1\n"
                                  "print tmo-param ogain_shift\ntmo-null record off\nframes 1\n"
                                  "print tmo-param ogain_shift\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Nothing is written while the getter answers null: the shift keeps the host's 0.
  EXPECT_TRUE(block_after(r, "frame 1", 1, {"log: heliox: insmod failed", "ogain_shift = 0"}));
  EXPECT_TRUE(block_after(r, "frame 2", 1, {"ogain_shift = 6"}));
}

TEST(HelioxCommands, OnlyHdr10FramesTouchTheHdr10Record) {
  // Process types 24 and 25 (also with high bits) and unknown types do not run the HDR10 path.
  for (const char* type : {"sdr2hdr", "hdr2hdr", "0x10018", "1", "23", "26"}) {
    const run_output r = run_heliox(std::string("load heliox\ntmo-hist 40 60 1000\ntmo-type ") + type +
                                    "\nframes 1\nprint tmo-param ogain_shift\ntmo-type hdr10\nframes 1\n"
                                    "print tmo-param ogain_shift\n");
    ASSERT_EQ(r.status, 0) << type << ": " << r.err;
    EXPECT_TRUE(block_after(r, "frame 1", 1, {"ogain_shift = 0"})) << type;
    EXPECT_TRUE(block_after(r, "frame 2", 1, {"ogain_shift = 6"})) << type;
  }
}

TEST(HelioxCommands, ModuleParametersByName) {
  const run_output r = run_heliox("load heliox\nparam heliox hdr2hdr_sbtm_knee_val\nparam heliox sdr2hdr_cgain_gain\n"
                                  "param heliox hdr10_tmo_debug 3\nparam heliox hdr10_tmo_debug\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r, "param heliox hdr2hdr_sbtm_knee_val = 500"));
  EXPECT_TRUE(has_line(r, "param heliox sdr2hdr_cgain_gain = 298"));
  EXPECT_TRUE(has_line(r, "param heliox hdr10_tmo_debug = 3"));
}

TEST(HelioxCommands, RecordFieldsByName) {
  const run_output r = run_heliox("tmo-param tmo_sc_alpha -5\nprint tmo-param tmo_sc_alpha\n"
                                  "tmo-param ogain_shift 4294967295\nprint tmo-param ogain_shift\n"
                                  "tmo-sbtm numpb 3\nprint tmo-sbtm numpb\nprint tmo-param reg_display_e\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r, "tmo_sc_alpha = -5"));
  EXPECT_TRUE(has_line(r, "ogain_shift = 4294967295"));
  EXPECT_TRUE(has_line(r, "numpb = 3"));
  EXPECT_TRUE(has_line(r, "reg_display_e = 720"));
}

struct bad_case {
  const char* text;
  const char* error;
};

TEST(HelioxCommands, BadLinesFailWithTheirLineNumber) {
  const bad_case cases[] = {
      {"tmo-param tmo_en 0x80000000\n", "t:1: value 0x80000000 is out of range -2147483648..2147483647"},
      {"echo ok\ntmo-param no_such_field 1\n", "t:2: unknown tmo_host_param field 'no_such_field'"},
      {"# comment\n\ntmo-param ogain_shift -1\n", "t:3: value -1 is out of range 0..4294967295"},
      {"tmo-sbtm pbpct 1\n", "t:1: unknown sbtm_host_param field 'pbpct'"},
      {"tmo-hist 10 5 1\n", "t:1: value 5 is out of range 10..127"},
      {"tmo-hist 0 128 1\n", "t:1: value 128 is out of range 0..127"},
      {"tmo-vpp-hist 0 63 65536\n", "t:1: value 65536 is out of range 0..65535"},
      {"tmo-type hdr11\n", "t:1: unknown process type 'hdr11' (hdr10 sdr2hdr hdr2hdr or a number)"},
      {"tmo-null histogram on\n", "t:1: unknown input 'histogram' (record out param sbtm hdr_hist vpp_hist)"},
      {"tmo-null out yes\n", "t:1: expected on or off, not 'yes'"},
      {"tmo-store tmo_en 1\n", "t:1: no debug store callback is installed (load heliox)"},
      {"tmo-show\n", "t:1: no debug show callback is installed (load heliox)"},
      {"echo a\necho b\nprint tmo-stats\n", "t:3: heliox is not loaded (no tmo_obj)"},
      {"load heliox\nprint tmo-gains 149\n", "t:2: value 149 is out of range 0..148"},
      {"load heliox\ntmo-param tmo_en\n", "t:2: usage: tmo-param FIELD VALUE"},
  };
  for (const bad_case& c : cases) {
    const run_output r = run_heliox(c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.err, std::string(c.error) + "\n") << c.text;
  }
}

}  // namespace
