// The scenario engine of the host simulator: a scenario is a text of one command per line,
// replayed against the kernel and host stand-ins with modules loaded into them. Commands come
// from tables, one table per host interface, so each host interface keeps its commands in its
// own source file.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kernel_host {
struct module;
}

namespace tvpq {

struct options {
  std::string modules_dir;  // where MODULE.so files are found
  bool quiet_log = false;   // do not echo module log lines as they happen
};

class session;

// The arguments of one command line: the words after the command name and, for commands that
// take a text, the rest of the line as written (inner blanks kept, escapes resolved).
struct command_args {
  std::vector<std::string> words;
  std::string text;
};

// Runs one command; false with *error set makes the line a bad line and stops the run.
using command_fn = bool (*)(session& s, const command_args& args, std::string* error);

struct command {
  const char* name;    // one or more words: "load", "print writes"
  int min_words;       // argument words after the name
  int max_words;       // -1: no upper bound
  bool takes_text;     // after max_words words, the rest of the line is one text argument
  const char* usage;   // "load MODULE", shown for a wrong argument count
  command_fn run;
};

// One host interface of the media driver stand-in: its commands, how its host state returns to
// start-up before a run, and its per-frame callbacks for the `frames` command.
struct host_interface {
  const char* name;
  std::span<const command> commands;
  void (*reset)();
  // True while the module side has installed any per-frame callback of this host.
  bool (*frame_active)();
  // Runs this host's per-frame callbacks for one frame, in pipeline order.
  bool (*run_frame)(session& s, std::string* error);
};

// Every host interface the simulator knows, in the order their frame callbacks run
// (host_interfaces.cpp lists them).
std::span<const host_interface* const> host_interfaces();

// The frame-rate-conversion host (frc_commands.cpp).
extern const host_interface frc_host_interface;

// Commands of the simulator itself (modules, parameters, log, frames, text).
std::span<const command> core_commands();

class session {
 public:
  session(std::ostream& out, options opts);
  ~session();
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  // Replays a scenario. On a bad line returns false with *error = "SOURCE:LINE: what".
  bool run(std::string_view text, const std::string& source, std::string* error);

  std::ostream& out() { return out_; }
  const options& opts() const { return opts_; }

  // Modules loaded by this session, in load order.
  kernel_host::module* find_module(const std::string& name) const;
  void add_module(const std::string& name, kernel_host::module* m);
  void remove_module(const std::string& name);

  // Frame numbers count from 1 across the whole run.
  unsigned long next_frame() { return ++frames_run_; }

  // Log lines since the last expect-log (or the start), and since the last `print log`.
  std::vector<std::string>& expect_window() { return expect_window_; }
  std::vector<std::string>& print_window() { return print_window_; }

 private:
  void on_log(std::string_view line);
  void unload_all();

  std::ostream& out_;
  options opts_;
  std::vector<std::pair<std::string, kernel_host::module*>> modules_;
  unsigned long frames_run_ = 0;
  std::vector<std::string> expect_window_;
  std::vector<std::string> print_window_;
};

// Replays text in a fresh session: 0 on success, 1 on a bad line or a failed load (the message
// goes to err).
int run_scenario(std::string_view text, const std::string& source, const options& opts, std::ostream& out,
                 std::ostream& err);

// ---- helpers for command handlers -----------------------------------------------------------

// Decimal or 0x hexadecimal, with an optional sign.
bool parse_integer(std::string_view word, int64_t* value);
// parse_integer within lo..hi; *error names the word and the range otherwise.
bool parse_in_range(std::string_view word, int64_t lo, int64_t hi, int64_t* value, std::string* error);
// "on" or "off".
bool parse_on_off(std::string_view word, bool* value, std::string* error);

// "0x0000021b"
std::string hex32(uint32_t value);

}  // namespace tvpq
