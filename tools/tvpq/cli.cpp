// tvpq list | tvpq commands | tvpq run (--builtin NAME | FILE) [--modules DIR] [--quiet-log]
#include "cli.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "builtin_scenarios.h"
#include "scenario.h"

namespace tvpq {

namespace {

const char usage_text[] =
    "usage: tvpq list\n"
    "       tvpq commands\n"
    "       tvpq run --builtin NAME [--modules DIR] [--quiet-log]\n"
    "       tvpq run FILE [--modules DIR] [--quiet-log]\n";

// Every command-line mistake ends here with exit code 2, while an unreadable scenario file gives
// 1. An empty reason prints the usage text alone.
int usage(std::ostream& err, const std::string& why) {
  if (!why.empty()) err << "tvpq: " << why << "\n";
  err << usage_text;
  return 2;
}

int list(std::ostream& out) {
  for (const builtin_scenario& b : builtin_scenarios()) {
    char line[256];
    // Names are padded to 12 columns to line up the descriptions; a line over 255 characters is
    // cut off.
    std::snprintf(line, sizeof line, "%-12s %s", b.name, b.description);
    out << line << "\n";
  }
  return 0;
}

// Every scenario command with its arguments, the simulator's own first, then each host's.
int commands(std::ostream& out) {
  for (const command& c : core_commands()) out << c.usage << "\n";
  for (const host_interface* hi : host_interfaces())
    for (const command& c : hi->commands) out << c.usage << "\n";
  return 0;
}

int run(const std::vector<std::string>& args, const std::string& default_modules_dir, std::ostream& out,
        std::ostream& err) {
  options opts;
  opts.modules_dir = default_modules_dir;
  std::string builtin;
  std::string file;
  // Starts at 1 because args[0] is the word "run" itself.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--builtin" || a == "--modules") {
      // The value is taken as it stands, even if it begins with a dash, and the increment keeps
      // the loop from reading it again as an option or file.
      if (i + 1 >= args.size()) return usage(err, a + " needs a value");
      (a == "--builtin" ? builtin : opts.modules_dir) = args[++i];
    } else if (a == "--quiet-log") {
      opts.quiet_log = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not come here, because of the length test; it is taken as a file name.
      return usage(err, "unknown option " + a);
    } else if (file.empty()) {
      file = a;
    } else {
      return usage(err, "more than one scenario file");
    }
  }
  // The two are equal when both or neither are given, and both cases are refused. An empty value
  // counts as not given.
  if (builtin.empty() == file.empty()) return usage(err, "run needs either --builtin NAME or a FILE");

  if (!builtin.empty()) {
    const builtin_scenario* b = find_builtin(builtin);
    if (b == nullptr) return usage(err, "no built-in scenario " + builtin + " (tvpq list shows them)");
    return run_scenario(b->text, "builtin:" + builtin, opts, out, err);
  }
  // Binary mode passes the bytes on without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "tvpq: cannot read " << file << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return run_scenario(text.str(), file, opts, out, err);
}

}  // namespace

// args leaves out the program name, so args[0] is the command. Apart from the codes set here, run
// returns whatever run_scenario reports.
int cli_main(const std::vector<std::string>& args, const std::string& default_modules_dir, std::ostream& out,
             std::ostream& err) {
  if (args.empty()) return usage(err, "");
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    out << usage_text;
    return 0;
  }
  if (args[0] == "list") return args.size() == 1 ? list(out) : usage(err, "list takes no arguments");
  if (args[0] == "commands") return args.size() == 1 ? commands(out) : usage(err, "commands takes no arguments");
  if (args[0] == "run") return run(args, default_modules_dir, out, err);
  return usage(err, "unknown command " + args[0]);
}

}  // namespace tvpq
