// Debug text stores into velmoc, the way a user's write reaches the module: byte 0 of an input
// picks the block type (every block 1..16 and types outside), the rest is the written text.
// The text is handed over unterminated, in a heap block of exactly its length, so any read past
// count is caught. Each store is followed by a show of the same block into a buffer of the
// host's size; the module must keep to one page of it.
//
// Every input starts from the same module state (the context record after load), so a failing
// input reproduces on its own.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <kernel/errno.h>

#include <cvx_media_host/frc_host.h>
#include <kernel_host/kernel_host.h>

#include "debug_param.h"
#include "frc_alg_data.h"

namespace {

constexpr std::size_t host_page = 8192;

kernel_host::module* velmoc = nullptr;
unsigned char* state = nullptr;
std::vector<unsigned char> start;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "velmoc_debug_store_fuzz: %s\n", why.c_str());
  std::abort();
}

// Byte 0: most values cycle through 0..17 (every block and one type on each side); the top
// of the range picks types far outside.
int block_type(uint8_t b) {
  static const int far[] = {-1, -16, -17, 18, 100, 255, 256, INT_MAX, INT_MIN, INT_MIN + 1};
  constexpr int cycle = 18 * 13;  // 234
  if (b < cycle) return b % 18;
  return far[static_cast<std::size_t>(b - cycle) % (sizeof far / sizeof far[0])];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kernel_host::log_set_sink(nullptr);
  cvx_host::frc_host_reset();
  int result = 0;
  std::string error;
  velmoc = kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/velmoc.so", &result, &error);
  if (velmoc == nullptr || result != 0) fail("cannot load velmoc: " + error);
  const frc_host_data& rec = cvx_host::frc_record();
  if (rec.dbg_store_cb == nullptr || rec.dbg_show_cb == nullptr) fail("velmoc installed no debug callbacks");
  using get_fn = frc_alg_data* (*)(void);
  auto get = reinterpret_cast<get_fn>(kernel_host::module_symbol(velmoc, "frc_get_alg_data"));
  if (get == nullptr) fail("no frc_get_alg_data");
  state = reinterpret_cast<unsigned char*>(get());
  start.assign(state, state + sizeof(frc_alg_data));
  kernel_host::log_clear();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > static_cast<std::size_t>(INT_MAX)) return 0;
  frc_host_data& rec = cvx_host::frc_record();
  const int type = block_type(data[0]);
  const bool known = type >= 1 && type <= FRC_DBG_BLOCKS;
  const int count = static_cast<int>(size - 1);

  std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(count)]);
  if (count > 0) std::memcpy(text.get(), data + 1, static_cast<std::size_t>(count));
  const std::vector<char> sent(text.get(), text.get() + count);

  const std::size_t live = kernel_host::alloc_live();
  const int stored = rec.dbg_store_cb(&rec, type, text.get(), count);
  if (kernel_host::alloc_live() != live) fail("store kept a heap block");
  if (count > 0 && std::memcmp(sent.data(), text.get(), static_cast<std::size_t>(count)) != 0)
    fail("store changed the host's text");
  if (!known && stored != 0) fail("store into type " + std::to_string(type) + " returned " + std::to_string(stored));
  if (known && stored != count && stored != -EINVAL)
    fail("store into block " + std::to_string(type) + " returned " + std::to_string(stored));
  if ((!known || stored == -EINVAL) && std::memcmp(state, start.data(), start.size()) != 0)
    fail("a rejected store into type " + std::to_string(type) + " changed module state");

  std::unique_ptr<char[]> page(new char[host_page]);
  std::memset(page.get(), 0x7f, host_page);
  const int shown = rec.dbg_show_cb(&rec, type, page.get());
  if (!known) {
    if (shown != 0) fail("show of type " + std::to_string(type) + " returned " + std::to_string(shown));
  } else {
    if (shown <= 0 || shown >= FRC_DBG_SHOW_BYTES)
      fail("show of block " + std::to_string(type) + " returned " + std::to_string(shown));
    const void* end = std::memchr(page.get(), '\0', host_page);
    if (end != page.get() + shown) fail("show of block " + std::to_string(type) + " is not terminated at its length");
    for (std::size_t i = static_cast<std::size_t>(shown) + 1; i < host_page; ++i)
      if (page[i] != 0x7f) fail("show of block " + std::to_string(type) + " wrote past its text");
  }

  std::memcpy(state, start.data(), start.size());
  kernel_host::log_clear();
  return 0;
}
