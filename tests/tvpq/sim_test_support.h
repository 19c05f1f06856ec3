// Runs scenarios in-process and keeps what they printed.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace tvpq_test {

// Wraps tvpq::run_scenario for tests: run_text fills the options, captures both streams in strings
// and returns them with the status. run_quiet does the same with the stub modules and quiet_log
// set, and the line helpers search the split output.
struct run_output {
  int status = 0;
  std::string out;
  std::string err;
  std::vector<std::string> lines;  // out, split at newlines
};

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // The final newline adds no empty entry, but blank lines inside stay: "a\n\nb\n" gives three
  // lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline run_output run_text(const std::string& text, const std::string& modules_dir = TVPQ_STUB_MODULE_DIR,
                           bool quiet_log = false) {
  tvpq::options opts;
  opts.modules_dir = modules_dir;
  opts.quiet_log = quiet_log;
  std::ostringstream out;
  std::ostringstream err;
  run_output r;
  // "t" is the scenario name that error messages start with, as in "t:2:".
  r.status = tvpq::run_scenario(text, "t", opts, out, err);
  r.out = out.str();
  r.err = err.str();
  r.lines = split_lines(r.out);
  return r;
}

inline run_output run_quiet(const std::string& text) { return run_text(text, TVPQ_STUB_MODULE_DIR, true); }

inline bool has_line(const run_output& r, const std::string& line) {
  for (const std::string& l : r.lines)
    if (l == line) return true;
  return false;
}

inline std::size_t count_lines_starting(const run_output& r, const std::string& prefix) {
  std::size_t n = 0;
  // A line shorter than the prefix compares unequal rather than throwing.
  for (const std::string& l : r.lines)
    if (l.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

}  // namespace tvpq_test
