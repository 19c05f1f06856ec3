// The command line in-process: listing, usage errors, scenario files and their bad lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "builtin_scenarios.h"
#include "cli.h"

namespace {

// What one in-process run leaves behind. Status 0 is a completed command, 1 a scenario that failed
// or could not be read, and 2 a command line that was refused. The two streams stay apart because
// most tests compare the exact text of one or both.
struct cli_result {
  int status;
  std::string out;
  std::string err;
};

// The stub directory goes in as the default module directory, so a scenario can load stub without
// --modules; a test that passes the option overrides it.
cli_result cli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = tvpq::cli_main(args, TVPQ_STUB_MODULE_DIR, out, err);
  return {status, out.str(), err.str()};
}

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is handed to the command. Binary mode keeps each \n as one byte on any
  // platform.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Cli, ListNamesTheBuiltins) {
  const cli_result r = cli({"list"});
  EXPECT_EQ(r.status, 0);
  // One line per built-in: the name padded to 12 columns, a blank, the description.
  std::istringstream lines(r.out);
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    // Checked before indexing: a surplus output line ends the test here instead of reading past
    // the table.
    ASSERT_LT(n, tvpq::builtin_scenarios().size());
    const tvpq::builtin_scenario& b = tvpq::builtin_scenarios()[n];
    std::string name = b.name;
    // The max keeps a name longer than 12 from being cut. For velmoc, 6 characters plus 6 of
    // padding plus the separator give the 7 blanks expected below.
    name.resize(std::max<std::size_t>(name.size(), 12), ' ');
    EXPECT_EQ(line, name + " " + b.description);
  }
  // Catches a listing that stops short, which the loop alone would accept.
  EXPECT_EQ(n, tvpq::builtin_scenarios().size());
  EXPECT_EQ(r.out.rfind("velmoc       frame-rate conversion: ", 0), 0u) << r.out;
}

TEST(Cli, CommandsListsEveryTableEntry) {
  const cli_result r = cli({"commands"});
  EXPECT_EQ(r.status, 0);
  // The newline in each string ties the match to the end of a usage line; order and neighbouring
  // text are left open.
  for (const char* usage : {"load MODULE\n", "frames N\n", "record FIELD[INDEX] VALUE\n", "call SLOT\n",
                            "print writes-summary\n", "store TYPE TEXT...\n"})
    EXPECT_NE(r.out.find(usage), std::string::npos) << usage;
}

struct usage_case {
  std::vector<std::string> args;
  const char* first_err_line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// usage_case. A failing case then shows its command line.
void PrintTo(const usage_case& c, std::ostream* os) {
  *os << "tvpq";
  for (const std::string& a : c.args) *os << " " << a;
}

class CliUsage : public ::testing::TestWithParam<usage_case> {};

TEST_P(CliUsage, ExitTwoWithAReason) {
  const cli_result r = cli(GetParam().args);
  EXPECT_EQ(r.status, 2);
  // Compares just the first line, so more help text may follow it. Without a newline, find gives
  // npos and the whole text is compared.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().first_err_line);
  EXPECT_EQ(r.out, "");
}

// No test creates a.tvpq or b.tvpq: expecting 2, not the 1 of an unreadable file, requires the
// arguments to be judged before a file is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(usage_case{{}, "usage: tvpq list"},
                      usage_case{{"frobnicate"}, "tvpq: unknown command frobnicate"},
                      usage_case{{"list", "x"}, "tvpq: list takes no arguments"},
                      usage_case{{"run"}, "tvpq: run needs either --builtin NAME or a FILE"},
                      usage_case{{"run", "a.tvpq", "--builtin", "velmoc"},
                                 "tvpq: run needs either --builtin NAME or a FILE"},
                      usage_case{{"run", "a.tvpq", "b.tvpq"}, "tvpq: more than one scenario file"},
                      usage_case{{"run", "--builtin"}, "tvpq: --builtin needs a value"},
                      usage_case{{"run", "--modules"}, "tvpq: --modules needs a value"},
                      usage_case{{"run", "--loud", "a.tvpq"}, "tvpq: unknown option --loud"},
                      usage_case{{"run", "--builtin", "nosuch"},
                                 "tvpq: no built-in scenario nosuch (tvpq list shows them)"}));

TEST(Cli, ScenarioFileBadLineNamesFileAndLine) {
  const std::string path = write_file("cli_bad.tvpq", "# header\n\necho fine\nload stub\nframes 1\nframes x\necho no\n");
  const cli_result r = cli({"run", path, "--quiet-log"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, path + ":6: bad number 'x'\n");
  EXPECT_EQ(r.out, "fine\nframe 1\ninp_frame -> 1\nend: unload stub\n");
}

TEST(Cli, ScenarioFileRunsWithModulesDirOption) {
  const std::string path = write_file("cli_good.tvpq", "load stub\nunload stub\n");
  // The option stands after the file here and before it in the second run; both orders must work.
  const cli_result wrong_dir = cli({"run", path, "--modules", "/nonexistent"});
  EXPECT_EQ(wrong_dir.status, 1);
  // A prefix test, since the rest of the load error is not fixed here.
  EXPECT_EQ(wrong_dir.err.rfind(path + ":1: load stub: ", 0), 0u) << wrong_dir.err;
  const cli_result r = cli({"run", "--modules", TVPQ_STUB_MODULE_DIR, path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "log: stub: loaded on chip 0\nlog: stub: unloaded after 0 frames\n");
}

TEST(Cli, UnreadableFileIsAnError) {
  // Status 1, not 2: the arguments are well formed, and the message carries no line number because
  // no line was read.
  const cli_result r = cli({"run", "/nonexistent/x.tvpq"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tvpq: cannot read /nonexistent/x.tvpq\n");
}

TEST(Cli, FailedLoadInAFileIsReported) {
  const std::string path = write_file("cli_missing.tvpq", "record-missing on\nload stub\n");
  const cli_result r = cli({"run", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, path + ":2: load stub: init failed with -1\n");
}

}  // namespace
