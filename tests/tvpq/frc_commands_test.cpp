// The frame-rate-conversion host commands, driven against the stub module whose callbacks
// each leave a known trace: a log line, a register write, or a record field.
#include <gtest/gtest.h>

#include <fstream>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>
#include <kernel_host/kernel_host.h>

#include "sim_test_support.h"

namespace {

using tvpq_test::has_line;
using tvpq_test::run_quiet;
using tvpq_test::run_text;

TEST(FrcCommands, LoadEchoesTheModuleLog) {
  // The field is set before the load because the stub reports the chip while it initialises; a
  // later record line would leave chip 0 in the log.
  const auto r = run_text("record chip_id 7\nload stub\nunload stub\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "log: stub: loaded on chip 7\nlog: stub: unloaded after 0 frames\n");
}

TEST(FrcCommands, QuietLogStillKeepsLinesForPrintLog) {
  // The quiet option stops the automatic echo, not the collecting, so print log can still show the
  // load line, with the same "log: " prefix.
  const auto r = run_quiet("load stub\nprint log\nprint log\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The second print has nothing new; the end-of-run unload is reported, its log is quiet.
  EXPECT_EQ(r.out, "log: stub: loaded on chip 0\nend: unload stub\n");
}

TEST(FrcCommands, ModulesLeftLoadedAreUnloadedAtTheEnd) {
  const auto r = run_text("load stub\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "log: stub: loaded on chip 0\nend: unload stub\nlog: stub: unloaded after 0 frames\n");
  // The host record outlives the run and can be inspected afterwards. A null slot shows that the
  // automatic unload removed the callback and left no pointer into the unloaded module.
  EXPECT_EQ(cvx_host::frc_record().inp_frame_cb, nullptr);
}

TEST(FrcCommands, FailedInitIsReportedWithItsResult) {
  const auto r = run_text("record-missing on\nload stub\necho not reached\n");
  // The run stops at the failed load, and the output has no "end: unload stub" since a module
  // whose init failed does not count as loaded. Its log line is still echoed.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t:2: load stub: init failed with -1\n");
  EXPECT_EQ(r.out, "log: stub: no host record\n");
}

TEST(FrcCommands, MissingImageIsReported) {
  const auto r = run_quiet("load nosuch\n");
  EXPECT_EQ(r.status, 1);
  // Only the file, line and module prefix is compared; the reason after it is left open.
  EXPECT_EQ(r.err.rfind("t:1: load nosuch: ", 0), 0u) << r.err;
}

TEST(FrcCommands, LoadingTwiceIsABadLine) {
  const auto r = run_quiet("load stub\nload stub\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t:2: module stub is already loaded\n");
}

TEST(FrcCommands, SlotsFollowLoadAndUnload) {
  const auto r = run_quiet("load stub\nprint slots\nunload stub\nprint slots\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const char* names[] = {"input_cfg", "memc_level", "dbg_show", "dbg_store", "reinit",
                         "inp_frame", "dae_frame",  "mc_frame", "mc_vsync"};
  // Two prints of 11 slots each: the nine named ones followed by the two reserved ones. The
  // explicit unload means no end line is added.
  ASSERT_EQ(r.lines.size(), 22u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(r.lines[i], std::string("slot ") + names[i] + ": installed");
    EXPECT_EQ(r.lines[11 + i], std::string("slot ") + names[i] + ": null");
  }
  EXPECT_EQ(r.lines[9], "slot rsv_slot5: null");
  EXPECT_EQ(r.lines[10], "slot rsv_slot8: null");
}

// Frames call the four stage slots in order; frame numbers run on across frames commands.
TEST(FrcCommands, FramesCountAcrossTheRun) {
  // Clearing drops the three writes the stub makes while loading, leaving two per frame, 6 in all.
  // The stub writes the frame number n to 0x300 and again shifted up by 4 to 0x301, so frame 3
  // gives 0x30. It returns 1 on odd frames and 0 on even ones, and leaves -n in glb_mv_x.
  const auto r = run_quiet("load stub\nclear writes\nframes 2\nframes 1\nprint writes\nprint record glb_mv_x\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "frame 1", "inp_frame -> 1", "frame 2", "inp_frame -> 0", "frame 3", "inp_frame -> 1",
      "writes: 6",
      "REG 0x300 = 0x00000001", "BITS 0x301[4+4] = 0x1 -> 0x00000010",
      "REG 0x300 = 0x00000002", "BITS 0x301[4+4] = 0x2 -> 0x00000020",
      "REG 0x300 = 0x00000003", "BITS 0x301[4+4] = 0x3 -> 0x00000030",
      "glb_mv_x = -3",
      "end: unload stub"};
  EXPECT_EQ(r.lines, expected);
}

TEST(FrcCommands, FallbackReportNeedsTheFrameRateConversionModule) {
  // The stub is not velmoc: there is no context record to read the levels from.
  const auto r = run_quiet("load stub\nfb-report on\nframes 1\necho not reached\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t:3: fb-report: velmoc is not loaded\n");
  // Off again, frames run as before.
  const auto r2 = run_quiet("load stub\nfb-report on\nfb-report off\nframes 1\n");
  EXPECT_EQ(r2.status, 0) << r2.err;
  // A word other than on or off is refused, even with no module loaded.
  const auto r3 = run_quiet("fb-report maybe\n");
  EXPECT_EQ(r3.status, 1);
}

TEST(FrcCommands, FramesInterleaveTheLogInStageOrder) {
  // Log lines are echoed as the stage runs, so they fall between the frame header and the result
  // line. The unload line likewise follows its "end:" line.
  const auto r = run_text("load stub\nframes 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "log: stub: loaded on chip 0",
      "frame 1", "log: stub: inp_frame 1", "inp_frame -> 1",
      "frame 2", "log: stub: inp_frame 2", "inp_frame -> 0",
      "end: unload stub", "log: stub: unloaded after 2 frames"};
  EXPECT_EQ(r.lines, expected);
}

TEST(FrcCommands, WritesSummaryCountsKindsAndShowsEnds) {
  // Three writes at load plus two for each of three frames make 9: one BY_CPU, 1 + 3 REG and 1 + 3
  // BITS. The last three begin with the second write of frame 2. The summary also empties the
  // write log, hence "writes: 0" from the print after it.
  const auto r = run_quiet("load stub\nframes 3\nprint writes-summary\nprint writes\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "frame 1", "inp_frame -> 1", "frame 2", "inp_frame -> 0", "frame 3", "inp_frame -> 1",
      "writes: 9 (BY_CPU 1, REG 4, BITS 4)",
      "first: BY_CPU 0x100 = 0x00000001",
      "first: REG 0x101 = 0x00000002",
      "first: BITS 0x102[4+2] = 0x3 -> 0x00000030",
      "last: BITS 0x301[4+4] = 0x2 -> 0x00000020",
      "last: REG 0x300 = 0x00000003",
      "last: BITS 0x301[4+4] = 0x3 -> 0x00000030",
      "writes: 0",
      "end: unload stub"};
  EXPECT_EQ(r.lines, expected);
}

TEST(FrcCommands, ShortWriteSummaryShowsEachWriteOnce) {
  // The three load writes all fit under "first:", so no "last:" lines repeat them.
  const auto r = run_quiet("load stub\nprint writes-summary\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "writes: 3 (BY_CPU 1, REG 1, BITS 1)",
      "first: BY_CPU 0x100 = 0x00000001",
      "first: REG 0x101 = 0x00000002",
      "first: BITS 0x102[4+2] = 0x3 -> 0x00000030",
      "end: unload stub"};
  EXPECT_EQ(r.lines, expected);
}

TEST(FrcCommands, CallPrintsResultsOfSlotsThatReturnOne) {
  // Only input_cfg and inp_frame get a result line; the other five calls print nothing of their
  // own. The values trace back to the record: 1920 + 1080 = 3000 is returned, and 0x77f is 1919,
  // the width less one. The stub logs level 3 at reinit although the record's memc_level is 6.
  const auto r = run_quiet(
      "record in_hsize 1920\nrecord in_vsize 1080\nrecord memc_level 6\nload stub\n"
      "call input_cfg\ncall memc_level\ncall reinit\ncall inp_frame\ncall dae_frame\ncall mc_frame\n"
      "call mc_vsync\nprint reg 0x200 0x300\nprint log\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "input_cfg -> 3000",
      "inp_frame -> 1",
      "reg 0x200 = 0x0000077f",
      "reg 0x300 = 0x00000001",
      "log: stub: loaded on chip 0",
      "log: stub: input_cfg 1920x1080",
      "log: stub: memc_level 6",
      "log: stub: reinit level 3",
      "log: stub: inp_frame 1",
      "end: unload stub"};
  EXPECT_EQ(r.lines, expected);
}

TEST(FrcCommands, DebugSlotsAreReachedThroughShowAndStore) {
  // The slot is installed, but call has no text buffer to offer it, so the line is refused with a
  // pointer to the right command.
  const auto r = run_quiet("load stub\ncall dbg_show\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t:2: slot dbg_show takes debug text: use show\n");
}

TEST(FrcCommands, ShowPrintsTheBufferText) {
  // The number after the arrow is the length of the text. The second show is longer by one digit
  // in the level and one sign in the type: 16 + 9 + 8 = 33. It also proves that the parameter
  // write reached the module between the two calls.
  const auto r = run_quiet("load stub\nshow 5\nparam stub level 12\nshow -1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // "stub_para info:\n" is 16 characters, "level=3\n" 8, "type=5\n" 7.
  const std::vector<std::string> expected = {
      "show 5 -> 31", "stub_para info:", "level=3", "type=5",
      "show -1 -> 33", "stub_para info:", "level=12", "type=-1",
      "end: unload stub"};
  EXPECT_EQ(r.lines, expected);
}

TEST(FrcCommands, ShowPastTheHostBufferIsCaught) {
  // Type 98 makes the stub write more than the host buffer holds. The host must turn that into an
  // error on the line rather than print the text.
  const auto r = run_quiet("load stub\nshow 98\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t:2: show 98 wrote past the 8192-byte buffer\n");
}

// The module sees the text as written after the type, inner blanks and escapes resolved, with
// its length as the count.
TEST(FrcCommands, StorePassesTheTextAndCount) {
  // The stub returns 1000 plus the count. "frm_delay_mode  3" is 14 + 2 + 1 = 17 characters once
  // the blanks around it and the trailing comment are gone. A bare type passes empty text with
  // count 0. In the last store the escape becomes one newline, so the count is 3 and the logged
  // line splits in two.
  const auto r = run_quiet("load stub\nstore 7   frm_delay_mode  3   # tail\nstore 2\nstore 3 a\\nb\nprint log\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      "store 7 -> 1017", "store 2 -> 1000", "store 3 -> 1003",
      "log: stub: loaded on chip 0",
      "log: stub: store 7 [frm_delay_mode  3] 17",
      "log: stub: store 2 [] 0",
      "log: stub: store 3 [a", "b] 3",
      "end: unload stub"};
  EXPECT_EQ(r.lines, expected);
}

// The status decides what out_or_err is compared with: standard output for 0, the error text
// otherwise. Both are given without the parts the test adds itself.
struct param_case {
  const char* text;
  int status;
  const char* out_or_err;
};

void PrintTo(const param_case& c, std::ostream* os) { *os << c.text; }

class ParamCommands : public ::testing::TestWithParam<param_case> {};

TEST_P(ParamCommands, GetSetAndErrors) {
  const param_case& c = GetParam();
  const auto r = run_quiet(std::string("load stub\n") + c.text + "\n");
  EXPECT_EQ(r.status, c.status);
  if (c.status == 0)
    EXPECT_EQ(r.out, std::string(c.out_or_err) + "end: unload stub\n");
  else
    EXPECT_EQ(r.err, std::string(c.out_or_err) + "\n");
}

// Setting a value prints nothing, so the second case reads it back; 0x10 returns as decimal 16. An
// unknown name gives the same message for reading and writing, while a value the module refuses is
// reported with the setter's result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamCommands,
    ::testing::Values(param_case{"param stub level", 0, "param stub level = 3\n"},
                      param_case{"param stub level 0x10\nparam stub level", 0, "param stub level = 16\n"},
                      param_case{"param stub locked", 0, "param stub locked = 9\n"},
                      param_case{"param stub locked 1", 1, "t:2: parameter locked of stub is read-only"},
                      param_case{"param stub nosuch", 1, "t:2: module stub has no parameter nosuch"},
                      param_case{"param stub nosuch 1", 1, "t:2: module stub has no parameter nosuch"},
                      param_case{"param stub level abc", 1, "t:2: param stub level: set failed with -22"}));

TEST(FrcCommands, ExpectLogLooksOnlySinceTheLastExpectation) {
  // A match moves the starting point past the line it found. The second expectation here succeeds
  // because frames 1 has logged a new line in between.
  const auto ok = run_quiet("load stub\nexpect-log stub: loaded on chip 0\nframes 1\nexpect-log stub: inp_frame 1\n");
  EXPECT_EQ(ok.status, 0) << ok.err;
  const auto twice = run_quiet("load stub\nexpect-log stub: loaded on chip 0\nexpect-log stub: loaded on chip 0\n");
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, "t:3: expected log line not seen: stub: loaded on chip 0\n");
}

TEST(FrcCommands, RegistersPresetPokeAndExpect) {
  // Addresses may be hex or decimal: 17 is printed as 0x11 and reads 0 because nothing set it. The
  // first expect-reg matches silently; the last is wrong on purpose to show the error text.
  const auto r = run_quiet(
      "reg-preset 0x10 5\nprint reg 0x10\nreg 0x10 0x7\nprint reg 0x10 17\nexpect-reg 0x10 7\nexpect-reg 0x10 8\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "reg 0x10 = 0x00000005\nreg 0x10 = 0x00000007\nreg 0x11 = 0x00000000\n");
  EXPECT_EQ(r.err, "t:6: reg 0x10 = 0x00000007, expected 0x00000008\n");
  // Neither a preset nor a poke is a write of the module.
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

TEST(FrcCommands, RecordPrintAndExpect) {
  const auto r = run_quiet(
      "record glb_mv_x -5\nrecord version[0] 0x41\nrecord version[1] 0x22\nrecord version[2] 10\n"
      "record motion_report[3] 0xffffffff\nprint record glb_mv_x\nprint record motion_report[3]\n"
      "print record version\nexpect-record glb_mv_x -5\nexpect-record glb_mv_x 5\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "glb_mv_x = -5\nmotion_report[3] = 4294967295\nversion = \"A\\\"\\x0a\"\n");
  EXPECT_EQ(r.err, "t:10: record glb_mv_x = -5, expected 5\n");
}

TEST(FrcCommands, PrintRecordListsEveryField) {
  // 0x10002 is 65536 + 2, printed as 65538. The empty version and zero motion_report below also
  // require a run to start from a fresh record, since the previous test fills both when it runs in
  // the same process.
  const auto r = run_quiet("record n2m 0x10002\nprint record\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto& fields = cvx_host::frc_record_fields();
  // One line per field, arrays included. No module is loaded, so no end line disturbs the count.
  ASSERT_EQ(r.lines.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(r.lines[i].rfind(std::string(fields[i].name) + " =", 0), 0u) << r.lines[i];
  EXPECT_TRUE(has_line(r, "n2m = 65538"));
  EXPECT_TRUE(has_line(r, "version = \"\""));
  EXPECT_TRUE(has_line(r, "motion_report = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
}

TEST(FrcCommands, DebugVariables) {
  const auto r = run_quiet("dbg frc_dbg_en 2\ndbg frc_module_log_level 0x1\ndbg frc_module_name memc\nprint dbg\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "frc_dbg_en = 2\nfrc_module_log_level = 1\nfrc_module_name = memc\n");
  // Read straight from the host's variables, to show that dbg sets what module code would see and
  // not just what print dbg reports.
  EXPECT_EQ(frc_dbg_en, 2u);
  EXPECT_EQ(frc_module_log_level, 1u);
  EXPECT_STREQ(frc_module_name, "memc");
}

TEST(FrcCommands, StubScenarioFileRuns) {
  tvpq::options opts;
  opts.modules_dir = TVPQ_STUB_MODULE_DIR;
  std::ostringstream out;
  std::ostringstream err;
  // The file's own expect lines carry the checks.
  std::ifstream in(TVPQ_SCENARIO_DIR "/stub_frames.tvpq");
  std::stringstream text;
  text << in.rdbuf();
  // The name passed here is the label for error messages; the text was already read above.
  // Printing err on failure shows which line of the scenario did not hold.
  EXPECT_EQ(tvpq::run_scenario(text.str(), "stub_frames.tvpq", opts, out, err), 0) << err.str();
}

}  // namespace
