// The scenario engine: line splitting, command lookup over the command tables, the session
// that owns loaded modules and the log echo, and the simulator's own commands.
#include "scenario.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ostream>
#include <sstream>

#include <kernel_host/kernel_host.h>

namespace tvpq {

namespace {

// Runs a scenario text line by line: each line loses its comment, is split into words, is matched
// to the command with the longest fitting name and has its argument count checked before its
// escapes are resolved and the handler runs. Failure travels upwards as false plus a message; the
// first failing line ends the run and gets its source and line number. The session resets the
// process-wide kernel and host state when it starts, collects log lines through a sink and owns
// the loaded modules until its destructor unloads them. Handlers rely on the table's word counts
// and on parse_in_range for their bounds.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The part of a line before its comment; a backslash keeps the next character literal.
std::string_view strip_comment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      // Skips the escaped character, so \# does not start a comment, while in \\# the backslash is
      // the escaped one and the # does start it. Escapes stay in the text here and are resolved
      // later by unescape.
      ++i;
    } else if (line[i] == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

// Resolves \n \t \\ \# in a word or text.
bool unescape(std::string_view raw, std::string* result, std::string* error) {
  result->clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      result->push_back(raw[i]);
      continue;
    }
    // Words are split at blanks before escapes are resolved, so an argument with a backslash just
    // before a blank ends up here too.
    if (i + 1 >= raw.size()) {
      *error = "a backslash ends the line";
      return false;
    }
    const char c = raw[++i];
    switch (c) {
      case 'n': result->push_back('\n'); break;
      case 't': result->push_back('\t'); break;
      case '\\': result->push_back('\\'); break;
      case '#': result->push_back('#'); break;
      // An unknown escape is an error, so a typing mistake does not silently end up in an argument
      // or in expected log text.
      default:
        *error = std::string("bad escape '\\") + c + "'";
        return false;
    }
  }
  return true;
}

// Half-open offsets into the line. They are kept in addition to the words so that run_line can
// recover a text argument with its original spacing.
struct word_span {
  std::size_t begin;
  std::size_t end;
};

// Runs of blanks count as one separator, and a blank line gives no words. An escaped \t is still
// two ordinary characters at this point and does not split a word.
std::vector<word_span> split_words(std::string_view line) {
  std::vector<word_span> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t begin = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    words.push_back({begin, i});
  }
  return words;
}

// A table name such as "print log" is two words, each compared with a word of the line.
std::vector<std::string> name_words(const char* name) {
  std::vector<std::string> words;
  std::istringstream in(name);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A null cmd means no match. The length counts words, not characters, and is also the index of the
// first argument.
struct match {
  const command* cmd = nullptr;
  std::size_t name_len = 0;
};

// The command whose name matches the most leading words of the line.
match find_command(const std::vector<std::string>& words) {
  match best;
  auto consider = [&](std::span<const command> table) {
    for (const command& c : table) {
      const std::vector<std::string> name = name_words(c.name);
      // Only a strictly longer name replaces the best one so far, so between equal names the first
      // wins, with the simulator's own commands ahead of the hosts'. For "print ldim-levels sf"
      // the match has length 2 and leaves one argument.
      if (name.empty() || name.size() > words.size() || name.size() <= best.name_len) continue;
      bool equal = true;
      for (std::size_t i = 0; i < name.size() && equal; ++i) equal = name[i] == words[i];
      if (equal) best = {&c, name.size()};
    }
  };
  consider(core_commands());
  for (const host_interface* hi : host_interfaces()) consider(hi->commands);
  return best;
}

// True when some command name has more than one word and starts with this one ("print").
bool is_command_prefix(const std::string& word) {
  // Used only to word the error for an unknown command; it plays no part in the lookup.
  auto prefix_in = [&](std::span<const command> table) {
    for (const command& c : table) {
      const std::vector<std::string> name = name_words(c.name);
      if (name.size() > 1 && name[0] == word) return true;
    }
    return false;
  };
  if (prefix_in(core_commands())) return true;
  for (const host_interface* hi : host_interfaces())
    if (prefix_in(hi->commands)) return true;
  return false;
}

bool run_line(session& s, std::string_view raw_line, std::string* error) {
  std::string_view line = strip_comment(raw_line);
  const std::vector<word_span> spans = split_words(line);
  // A blank line or one with only a comment succeeds without doing anything.
  if (spans.empty()) return true;

  std::vector<std::string> words;
  for (const word_span& w : spans) words.emplace_back(line.substr(w.begin, w.end - w.begin));

  const match m = find_command(words);
  if (m.cmd == nullptr) {
    std::string shown = words[0];
    // For a line such as "print foo", naming only "print" would not help, so the second word is
    // shown too.
    if (words.size() > 1 && is_command_prefix(words[0])) shown += " " + words[1];
    *error = "unknown command '" + shown + "'";
    return false;
  }
  const command& c = *m.cmd;
  const std::size_t given = spans.size() - m.name_len;
  const std::size_t min = static_cast<std::size_t>(c.min_words);
  const bool unbounded = c.max_words < 0;
  // A negative maximum in the table means no upper limit.
  const std::size_t max = unbounded ? SIZE_MAX : static_cast<std::size_t>(c.max_words);
  // Extra words are an error only for commands without text; otherwise they become the text.
  if (given < min || (!c.takes_text && given > max)) {
    *error = std::string("usage: ") + c.usage;
    return false;
  }

  command_args args;
  // Commands with text take up to max words as arguments, and the rest is text. For echo the
  // maximum is 0, so the whole remainder is text.
  const std::size_t word_count = c.takes_text ? (given < max ? given : max) : given;
  for (std::size_t i = 0; i < word_count; ++i) {
    std::string w;
    if (!unescape(words[m.name_len + i], &w, error)) return false;
    args.words.push_back(std::move(w));
  }
  if (c.takes_text) {
    const std::size_t last = m.name_len + word_count;  // first span of the text, if any
    if (last < spans.size()) {
      // The text is cut from the line itself, not joined from words, so the spacing inside it
      // survives: "echo a   b" keeps its three blanks.
      std::string_view text = line.substr(spans[last].begin);
      while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
      // Trailing blanks are trimmed before this step, so an escaped \t at the end of the text is
      // kept.
      if (!unescape(text, &args.text, error)) return false;
    }
  }
  return c.run(s, args, error);
}

// ---- the simulator's own commands -----------------------------------------------------------

bool cmd_load(session& s, const command_args& a, std::string* error) {
  const std::string& name = a.words[0];
  // Modules are found and removed by name, so a name may be loaded only once at a time.
  if (s.find_module(name) != nullptr) {
    *error = "module " + name + " is already loaded";
    return false;
  }
  int init_result = 0;
  std::string why;
  kernel_host::module* m = kernel_host::module_load(s.opts().modules_dir + "/" + name + ".so", &init_result, &why);
  if (m == nullptr) {
    // A nonzero init result means the module's own init refused; otherwise the reason is in why.
    if (init_result != 0)
      *error = "load " + name + ": init failed with " + std::to_string(init_result);
    else
      *error = "load " + name + ": " + why;
    return false;
  }
  // Recorded only after a successful load, so the session never tries to unload a module that
  // failed.
  s.add_module(name, m);
  return true;
}

// Returns null with the message already set, so callers only have to return false.
kernel_host::module* loaded_module(session& s, const std::string& name, std::string* error) {
  kernel_host::module* m = s.find_module(name);
  if (m == nullptr) *error = "module " + name + " is not loaded";
  return m;
}

bool cmd_unload(session& s, const command_args& a, std::string* error) {
  kernel_host::module* m = loaded_module(s, a.words[0], error);
  if (m == nullptr) return false;
  // Leaves the session's list before the module goes away, so the unloading at the end of the
  // session cannot reach it a second time.
  s.remove_module(a.words[0]);
  kernel_host::module_unload(m);
  return true;
}

bool cmd_param(session& s, const command_args& a, std::string* error) {
  const std::string& mod = a.words[0];
  const std::string& name = a.words[1];
  kernel_host::module* m = loaded_module(s, mod, error);
  if (m == nullptr) return false;
  // Two words read the parameter and three set it; the table allows nothing else.
  if (a.words.size() == 2) {
    std::string value;
    if (kernel_host::module_param_get(m, name, &value) != 0) {
      *error = "module " + mod + " has no parameter " + name;
      return false;
    }
    s.out() << "param " << mod << " " << name << " = " << value << "\n";
    return true;
  }
  // The two expected refusals, unknown and read-only, get their own wording; any other nonzero
  // code is shown as a number.
  const int rv = kernel_host::module_param_set(m, name, a.words[2]);
  if (rv == -ENOENT) {
    *error = "module " + mod + " has no parameter " + name;
  } else if (rv == -EPERM) {
    *error = "parameter " + name + " of " + mod + " is read-only";
  } else if (rv != 0) {
    *error = "param " + mod + " " + name + ": set failed with " + std::to_string(rv);
  }
  return rv == 0;
}

bool cmd_echo(session& s, const command_args& a, std::string*) {
  s.out() << a.text << "\n";
  return true;
}

// The line must match exactly. A match empties the whole window, including lines logged after the
// matching one, so the next expect-log sees only what is logged from then on. When several lines
// come from one step, expect the last one. The window for print log is separate and is not
// affected.
bool cmd_expect_log(session& s, const command_args& a, std::string* error) {
  std::vector<std::string>& window = s.expect_window();
  for (const std::string& line : window) {
    if (line == a.text) {
      window.clear();
      return true;
    }
  }
  *error = "expected log line not seen: " + a.text;
  return false;
}

// Shows the lines logged since the previous print log and leaves the window of expect-log alone.
bool cmd_print_log(session& s, const command_args&, std::string*) {
  for (const std::string& line : s.print_window()) s.out() << "log: " << line << "\n";
  s.print_window().clear();
  return true;
}

bool cmd_frames(session& s, const command_args& a, std::string* error) {
  int64_t n = 0;
  if (!parse_in_range(a.words[0], 0, 1000000, &n, error)) return false;
  for (int64_t i = 0; i < n; ++i) {
    // Checked again before each frame, since the set of installed callbacks is not assumed to stay
    // the same. With N = 0 the loop never runs and the command succeeds even without callbacks.
    bool any = false;
    for (const host_interface* hi : host_interfaces()) any = any || hi->frame_active();
    if (!any) {
      *error = "no frame callbacks are installed";
      return false;
    }
    s.out() << "frame " << s.next_frame() << "\n";
    // Inactive hosts are skipped, because their run_frame calls pointers without testing them. The
    // first host that fails ends the command.
    for (const host_interface* hi : host_interfaces())
      if (hi->frame_active() && !hi->run_frame(s, error)) return false;
  }
  return true;
}

bool cmd_jiffies(session&, const command_args& a, std::string* error) {
  int64_t n = 0;
  // The upper limit also fits an unsigned long of 32 bits, so the cast below loses nothing.
  if (!parse_in_range(a.words[0], 0, 100000000, &n, error)) return false;
  kernel_host::jiffies_advance(static_cast<unsigned long>(n));
  return true;
}

// For echo and expect-log the counts are 0 and 0 with text allowed, which sends everything after
// the name to the text field.
const command core_table[] = {
    {"load", 1, 1, false, "load MODULE", cmd_load},
    {"unload", 1, 1, false, "unload MODULE", cmd_unload},
    {"param", 2, 3, false, "param MODULE NAME [VALUE]", cmd_param},
    {"echo", 0, 0, true, "echo TEXT...", cmd_echo},
    {"expect-log", 0, 0, true, "expect-log TEXT...", cmd_expect_log},
    {"print log", 0, 0, false, "print log", cmd_print_log},
    {"frames", 1, 1, false, "frames N", cmd_frames},
    {"jiffies", 1, 1, false, "jiffies N", cmd_jiffies},
};

}  // namespace

// Gives the lookup functions above access to a table that is defined after them.
std::span<const command> core_commands() { return core_table; }

// ---- session --------------------------------------------------------------------------------

session::session(std::ostream& out, options opts) : out_(out), opts_(std::move(opts)) {
  // The log, the clock and the allocation failure setting belong to the process, not to the
  // session, so they are put back here; otherwise a scenario would start with what the previous
  // one left.
  kernel_host::log_clear();
  kernel_host::jiffies_set(0);
  kernel_host::alloc_fail_after(-1);
  for (const host_interface* hi : host_interfaces()) hi->reset();
  // Installed after the resets, so lines logged by them do not enter this session's windows. The
  // sink captures this and must be removed before the session is gone.
  kernel_host::log_set_sink([this](std::string_view line) { on_log(line); });
}

// Modules are unloaded while the sink is still installed, so their exit messages are echoed; then
// the sink is removed, because it points to this object.
session::~session() {
  unload_all();
  kernel_host::log_set_sink(nullptr);
}

// Copies the line into both windows, since the view need not outlive the call. The quiet option
// stops only the echo; expect-log and print log work as before.
void session::on_log(std::string_view line) {
  expect_window_.emplace_back(line);
  print_window_.emplace_back(line);
  if (!opts_.quiet_log) out_ << "log: " << line << "\n";
}

// A run that ends with modules still loaded unloads them, newest first, as a shutdown would.
void session::unload_all() {
  while (!modules_.empty()) {
    // Takes a copy of the entry, because pop_back destroys the original while the name and the
    // module are still needed.
    auto [name, m] = modules_.back();
    modules_.pop_back();
    out_ << "end: unload " << name << "\n";
    kernel_host::module_unload(m);
  }
}

// Null means the name is not loaded; callers use this as the test for it.
kernel_host::module* session::find_module(const std::string& name) const {
  for (const auto& [n, m] : modules_)
    if (n == name) return m;
  return nullptr;
}

// Appending keeps the list in load order, which unload_all needs to go newest first.
void session::add_module(const std::string& name, kernel_host::module* m) { modules_.emplace_back(name, m); }

// A name that is not in the list is ignored, and erasing keeps the order of the others.
void session::remove_module(const std::string& name) {
  for (auto it = modules_.begin(); it != modules_.end(); ++it) {
    if (it->first == name) {
      modules_.erase(it);
      return;
    }
  }
}

bool session::run(std::string_view text, const std::string& source, std::string* error) {
  std::size_t line_no = 0;
  std::size_t pos = 0;
  // With <= a text that ends in a newline, or an empty one, still runs one last empty line, which
  // does nothing. The break below ends the loop once the end of the text is reached.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++line_no;
    std::string why;
    // Stops at the first failure; the prefix makes it read like "name:12: reason", with lines
    // counted from 1.
    if (!run_line(*this, text.substr(pos, end - pos), &why)) {
      *error = source + ":" + std::to_string(line_no) + ": " + why;
      return false;
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  return true;
}

int run_scenario(std::string_view text, const std::string& source, const options& opts, std::ostream& out,
                 std::ostream& err) {
  std::string error;
  bool ok = false;
  {
    // The inner scope destroys the session first, so the unload messages of leftover modules are
    // in out before it is flushed and the error is written.
    session s(out, opts);
    ok = s.run(text, source, &error);
  }
  out.flush();
  if (!ok) err << error << "\n";
  return ok ? 0 : 1;
}

// ---- helpers --------------------------------------------------------------------------------

bool parse_integer(std::string_view word, int64_t* value) {
  // The sign comes before the base prefix, so -0x10 is -16. A leading zero alone does not mean
  // octal: 010 is ten.
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  unsigned base = 10;
  // Needs a character after the prefix; a bare 0x stays decimal and fails at the x.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return false;
  uint64_t magnitude = 0;
  for (char c : word) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    // Tested before multiplying, so the magnitude cannot wrap. In decimal, 1844674407370955161 may
    // be followed by 5, which gives UINT64_MAX, but not by 6.
    if (magnitude > (UINT64_MAX - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  // Negative numbers reach one further, to 2^63, so INT64_MIN parses. The negation below is done
  // in unsigned arithmetic, because that magnitude has no positive int64_t. Hex is a magnitude as
  // well: sixteen f digits are out of range, not -1.
  const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
  if (magnitude > limit) return false;
  *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// Both bounds are inclusive, and the target is written only on success. If hi is below lo, every
// number is rejected.
bool parse_in_range(std::string_view word, int64_t lo, int64_t hi, int64_t* value, std::string* error) {
  int64_t v = 0;
  if (!parse_integer(word, &v)) {
    *error = "bad number '" + std::string(word) + "'";
    return false;
  }
  if (v < lo || v > hi) {
    *error = "value " + std::string(word) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
  }
  *value = v;
  return true;
}

// Only the exact lower-case words are accepted; the target is left alone on an error.
bool parse_on_off(std::string_view word, bool* value, std::string* error) {
  if (word == "on" || word == "off") {
    *value = word == "on";
    return true;
  }
  *error = "expected on or off, not '" + std::string(word) + "'";
  return false;
}

// Pads to eight digits, so 0x100 prints as 0x00000100; with the terminator that takes 11 of the 16
// bytes.
std::string hex32(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(value));
  return buf;
}

}  // namespace tvpq
