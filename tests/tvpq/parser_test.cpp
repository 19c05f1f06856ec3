// The scenario text: comments, blank lines, words and texts, numbers, and bad lines reported
// with their line numbers (the run stops at the first one).
#include <gtest/gtest.h>

#include <cvx_media_host/frc_host.h>

#include "sim_test_support.h"

namespace {

using tvpq_test::run_quiet;

// Runs short scenario texts through run_quiet and checks the exit status, the printed output and
// the error text. Two tables drive the parameterized suites: one reads the parsed number back from
// the host record once the run has returned, the other compares the whole error string. Rewording
// an error message, or changing what a blank or escape turns into, therefore means changing the
// expected text here too.
TEST(ScenarioText, CommentsAndBlankLinesAreSkipped) {
  const auto r = run_quiet(
      "# a whole-line comment\n"
      "\n"
      "   \t \n"
      "echo one   # a trailing comment\n"
      "   # an indented comment\n"
      "echo   two   words  \n"
      "echo \\# is kept when escaped\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Blanks around the text are dropped but the run of three inside "two   words" stays, so an echo
  // argument is not split into words.
  EXPECT_EQ(r.out, "one\ntwo   words\n# is kept when escaped\n");
}

TEST(ScenarioText, EmptyScenarioDoesNothing) {
  const auto r = run_quiet("\n\n# nothing\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(ScenarioText, TextEscapesAndLineEndings) {
  // After C++ unescaping, the scenario holds a backslash followed by t, then a doubled backslash.
  // The parser turns these into a tab and one backslash. The carriage return before each newline
  // must not reach the output, and the \n escape makes one echo print two lines.
  const auto r = run_quiet("echo a\\tb\\\\c\r\necho x\\ny\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a\tb\\c\nx\ny\n");
}

// One accepted line, with the label that picks the accessor in the test body and the value
// expected there. The label is not parsed from the line, so both must name the same element.
struct number_case {
  const char* line;
  const char* field;
  // Wide enough to hold both 4294967295 and -32768 without wrapping.
  int64_t expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario line for a failing
// case instead of raw bytes.
void PrintTo(const number_case& c, std::ostream* os) { *os << c.line; }

class RecordNumbers : public ::testing::TestWithParam<number_case> {};

// Values land in the host record as the field's own type holds them.
TEST_P(RecordNumbers, ParsedIntoTheField) {
  const number_case& c = GetParam();
  const auto r = run_quiet(c.line);
  // Stops here on a failed run, since the record would then not hold the value under test.
  ASSERT_EQ(r.status, 0) << r.err;
  const frc_host_data& rec = cvx_host::frc_record();
  const std::string f = c.field;
  int64_t got = 0;
  // The index in the text runs flat over the pairs of motion_report: 25 = 2 x 12 + 1 is the value
  // of pair 12, and 2 = 2 x 1 + 0 is the index of pair 1. A table row with a new label needs a
  // branch here or it ends in FAIL.
  if (f == "in_hsize") got = rec.in_hsize;
  else if (f == "n2m") got = rec.n2m;
  else if (f == "glb_mv_y") got = rec.glb_mv_y;
  else if (f == "align_mode") got = rec.align_mode;
  else if (f == "chip_id") got = rec.chip_id;
  else if (f == "motion_report[25]") got = rec.motion_report[12].value;
  else if (f == "motion_report[2]") got = rec.motion_report[1].index;
  else if (f == "version[0]") got = static_cast<unsigned char>(rec.version[0]);
  else FAIL() << "no accessor for " << f;
  EXPECT_EQ(got, c.expected);
}

// Hex works with either case of the prefix (0x780 = 7 x 256 + 8 x 16 = 1920), and a leading zero
// does not mean octal: 010 is 10, not 8. The rows 65535, 4294967295 and -32768 sit on the limits
// of their fields.
INSTANTIATE_TEST_SUITE_P(Cases, RecordNumbers,
                         ::testing::Values(number_case{"record in_hsize 1920", "in_hsize", 1920},
                                           number_case{"record in_hsize 0x780", "in_hsize", 1920},
                                           number_case{"record in_hsize 0X780", "in_hsize", 1920},
                                           number_case{"record in_hsize 65535", "in_hsize", 65535},
                                           number_case{"record n2m 4294967295", "n2m", 4294967295},
                                           number_case{"record glb_mv_y -32768", "glb_mv_y", -32768},
                                           number_case{"record align_mode -1", "align_mode", -1},
                                           number_case{"record chip_id +5", "chip_id", 5},
                                           number_case{"record chip_id 010", "chip_id", 10},
                                           number_case{"record motion_report[25] 0x7", "motion_report[25]", 7},
                                           number_case{"record motion_report[2] 11", "motion_report[2]", 11},
                                           number_case{"record version[0] 0x41", "version[0]", 0x41}));

// The error is given without its final newline, which the test adds.
struct bad_case {
  const char* text;
  const char* error;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.error; }

class BadLines : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadLines, ReportedWithLineNumberAndExitOne) {
  const bad_case& c = GetParam();
  const auto r = run_quiet(c.text);
  EXPECT_EQ(r.status, 1);
  // An exact match, so a second message after the first would fail the case.
  EXPECT_EQ(r.err, std::string(c.error) + "\n");
}

// Comments and blank lines still count: load on the fourth line is reported as t:4. Range rows sit
// just past a limit, such as 256 for chip_id or index 26 of 26 elements. The rows about slots,
// callbacks and velmoc load no module first, so they rely on a fresh host in each run.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLines,
    ::testing::Values(
        bad_case{"echo one\nbogus 1\n", "t:2: unknown command 'bogus'"},
        bad_case{"# comment\n\n   \nload\n", "t:4: usage: load MODULE"},
        bad_case{"frames 2 3", "t:1: usage: frames N"},
        bad_case{"print reg", "t:1: usage: print reg ADDR..."},
        bad_case{"record in_hsize", "t:1: usage: record FIELD[INDEX] VALUE"},
        bad_case{"print bogus", "t:1: unknown command 'print bogus'"},
        bad_case{"record in_hsize 12x", "t:1: bad number '12x'"},
        bad_case{"record in_hsize 0x", "t:1: bad number '0x'"},
        bad_case{"record in_hsize 1.5", "t:1: bad number '1.5'"},
        bad_case{"frames -", "t:1: bad number '-'"},
        bad_case{"record nosuch 1", "t:1: unknown record field 'nosuch'"},
        bad_case{"print record nosuch[1]", "t:1: unknown record field 'nosuch'"},
        bad_case{"record chip_id 256", "t:1: value 256 is out of range for chip_id (0..255)"},
        bad_case{"record in_hsize -1", "t:1: value -1 is out of range for in_hsize (0..65535)"},
        bad_case{"record glb_mv_x -32769", "t:1: value -32769 is out of range for glb_mv_x (-32768..32767)"},
        bad_case{"record align_mode 128", "t:1: value 128 is out of range for align_mode (-128..127)"},
        bad_case{"record motion_report[26] 1", "t:1: index 26 is out of range for motion_report (26 elements)"},
        bad_case{"record in_hsize[1] 1", "t:1: index 1 is out of range for in_hsize (1 element)"},
        bad_case{"record motion_report[x] 1", "t:1: bad index in 'motion_report[x]'"},
        bad_case{"reg 0x100000000 1", "t:1: value 0x100000000 is out of range 0..4294967295"},
        bad_case{"call nosuch", "t:1: unknown slot 'nosuch'"},
        bad_case{"call inp_frame", "t:1: slot inp_frame is not installed"},
        bad_case{"show 13", "t:1: slot dbg_show is not installed"},
        bad_case{"frames 1", "t:1: no frame callbacks are installed"},
        bad_case{"unload velmoc", "t:1: module velmoc is not loaded"},
        bad_case{"param velmoc x", "t:1: module velmoc is not loaded"},
        bad_case{"expect-log never seen", "t:1: expected log line not seen: never seen"},
        bad_case{"record-missing maybe", "t:1: expected on or off, not 'maybe'"},
        bad_case{"dbg nosuch 1", "t:1: unknown debug variable 'nosuch'"},
        bad_case{"echo a\\q", "t:1: bad escape '\\q'"},
        bad_case{"echo a\\", "t:1: a backslash ends the line"},
        bad_case{"echo ok\r\nbogus\r\n", "t:2: unknown command 'bogus'"}));

TEST(ScenarioText, RunStopsAtTheBadLine) {
  const auto r = run_quiet("echo before\nbogus\necho after\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\n");
}

// Each run starts from the host's start-up state, whatever the previous run left.
TEST(ScenarioText, EachRunStartsFromAFreshHost) {
  // Changes a record field, a register and a debug variable, so that the second run can show each
  // one back at its start value.
  ASSERT_EQ(run_quiet("record chip_id 9\nreg 0x10 5\ndbg frc_dbg_en 2").status, 0);
  const auto r = run_quiet("print record chip_id\nprint reg 0x10\nprint dbg");
  EXPECT_EQ(r.out,
            "chip_id = 0\n"
            "reg 0x10 = 0x00000000\n"
            "frc_dbg_en = 0\n"
            "frc_module_log_level = 0\n"
            "frc_module_name = frc\n");
}

}  // namespace
