// Kernel log stand-in: every printk call becomes one kept line, optionally mirrored to a sink.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <kernel/printk.h>
#include <kernel_host/kernel_host.h>

namespace {

constexpr std::size_t line_max = 1024;  // longer text is cut, as the kernel's record buffer does

struct log_state {
  std::mutex lock;
  std::vector<std::string> lines;
  std::function<void(std::string_view)> sink;
};

log_state& state() {
  static log_state s;
  return s;
}

}  // namespace

extern "C" int printk(const char* fmt, ...) {
  char buf[line_max];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  if (n < 0) return 0;
  std::size_t len = static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1;
  const char* text = buf;
  // A level marker is SOH and one level character.
  if (len >= 1 && text[0] == KERN_SOH[0]) {
    std::size_t skip = len >= 2 ? 2 : 1;
    text += skip;
    len -= skip;
  }
  if (len > 0 && text[len - 1] == '\n') --len;

  std::string line(text, len);
  std::function<void(std::string_view)> sink;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    state().lines.push_back(line);
    sink = state().sink;
  }
  if (sink) sink(line);
  return static_cast<int>(len);
}

namespace kernel_host {

void log_set_sink(std::function<void(std::string_view line)> sink) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().sink = std::move(sink);
}

const std::vector<std::string>& log_lines() { return state().lines; }

void log_clear() {
  std::lock_guard<std::mutex> guard(state().lock);
  state().lines.clear();
}

bool log_contains(std::string_view text) {
  std::lock_guard<std::mutex> guard(state().lock);
  for (const std::string& l : state().lines)
    if (l == text) return true;
  return false;
}

}  // namespace kernel_host
