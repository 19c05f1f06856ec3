// Debug text stores into weavix, the way a user's write reaches the module: byte 0 of an input
// picks the block type (every block 1..24 and types outside), the rest is the written text.
// The text is handed over unterminated, in a heap block of exactly its length, so any read past
// count is caught. Each store is followed by a show of the same block into a page of the
// host's size.
//
// Every input starts from the same module state (the tunables after a full hardware
// initialisation), so a failing input reproduces on its own.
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

#include <cvx_media_host/di_host.h>
#include <kernel_host/kernel_host.h>

#include "debug_param.h"
#include "weavix.h"

namespace {

kernel_host::module* weavix = nullptr;
const di_func_table* table = nullptr;

// Module data a store may change, with its bytes at the start state.
struct saved_state {
  const char* name;
  std::size_t bytes;
  unsigned char* at = nullptr;
  std::vector<unsigned char> start{};
};

std::vector<saved_state> state = {
    {"di_alg_fw", sizeof di_alg_fw},
    {"nr_alg_fw", sizeof nr_alg_fw},
    {"ne_alg_fw", sizeof ne_alg_fw},
    {"deblock_alg_fw", sizeof deblock_alg_fw},
    {"tnr1_alg_fw", sizeof tnr1_alg_fw},
    {"dct_alg_fw", sizeof dct_alg_fw},
    {"debug_level", sizeof debug_level},
    {"update_reg_update", sizeof update_reg_update},
    {"update_reg_dae_store", sizeof update_reg_dae_store},
    {"update_reg_dpe_store", sizeof update_reg_dpe_store},
    {"update_reg_show", sizeof update_reg_show},
    {"update_reg_count", sizeof update_reg_count},
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "weavix_debug_store_fuzz: %s\n", why.c_str());
  std::abort();
}

bool state_unchanged() {
  for (const saved_state& s : state)
    if (std::memcmp(s.at, s.start.data(), s.bytes) != 0) return false;
  return true;
}

void state_restore() {
  for (saved_state& s : state) std::memcpy(s.at, s.start.data(), s.bytes);
}

// Byte 0: most values cycle through 0..25 (every block and one type on each side); the top
// of the range picks types far outside.
int block_type(uint8_t b) {
  static const int far[] = {-1, -24, -25, 26, 100, 255, 256, INT_MAX, INT_MIN, INT_MIN + 1};
  constexpr int cycle = 26 * 9;  // 234
  if (b < cycle) return b % 26;
  return far[static_cast<std::size_t>(b - cycle) % (sizeof far / sizeof far[0])];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kernel_host::log_set_sink(nullptr);
  cvx_host::di_host_reset();
  int result = 0;
  std::string error;
  weavix = kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/weavix.so", &result, &error);
  if (weavix == nullptr) fail("cannot load weavix: " + error);
  table = cvx_host::di_table();
  if (table == nullptr || table->param_store == nullptr || table->param_show == nullptr)
    fail("weavix registered no debug entries");

  // A full initialisation puts every tunable at its default, as on a running set.
  cvx_host::di_frame frame(0, 0);
  frame.dae.nr_xsize = 1920;
  frame.dae.nr_ysize = 540;
  frame.dae.me_xsize = 960;
  frame.dae.me_ysize = 540;
  frame.dae.format_flags = 0x8080;
  frame.dae.v_sig_fmt = 3;
  if (table->dae_hw_init(&frame.dae, &cvx_host::di_reg_ops()) != 0) fail("hardware initialisation failed");
  cvx_host::di_reg_logs_clear();
  kernel_host::log_clear();

  for (saved_state& s : state) {
    s.at = static_cast<unsigned char*>(kernel_host::module_symbol(weavix, s.name));
    if (s.at == nullptr) fail(std::string("no symbol ") + s.name);
    s.start.assign(s.at, s.at + s.bytes);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > static_cast<std::size_t>(INT_MAX)) return 0;
  const int type = block_type(data[0]);
  const bool known = type >= 1 && type <= DI_DBG_BLOCKS;
  const int count = static_cast<int>(size - 1);

  std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(count)]);
  if (count > 0) std::memcpy(text.get(), data + 1, static_cast<std::size_t>(count));

  const std::size_t live = kernel_host::alloc_live();
  const int stored = table->param_store(type, text.get(), count);
  if (kernel_host::alloc_live() != live) fail("store kept a heap block");
  if (!known && stored != 0) fail("store into type " + std::to_string(type) + " returned " + std::to_string(stored));
  if (known && stored != count && stored != -EINVAL)
    fail("store into block " + std::to_string(type) + " returned " + std::to_string(stored));
  if ((!known || stored == -EINVAL) && !state_unchanged())
    fail("a rejected store into type " + std::to_string(type) + " changed module state");

  std::unique_ptr<char[]> page(new char[DI_DBG_SHOW_BYTES]);
  std::memset(page.get(), 0x7f, DI_DBG_SHOW_BYTES);
  const int shown = table->param_show(type, page.get());
  if (!known) {
    if (shown != 0) fail("show of type " + std::to_string(type) + " returned " + std::to_string(shown));
  } else {
    if (shown <= 0 || shown >= static_cast<int>(DI_DBG_SHOW_BYTES))
      fail("show of block " + std::to_string(type) + " returned " + std::to_string(shown));
    const void* end = std::memchr(page.get(), '\0', DI_DBG_SHOW_BYTES);
    if (end != page.get() + shown) fail("show of block " + std::to_string(type) + " is not terminated at its length");
  }

  state_restore();
  kernel_host::log_clear();
  return 0;
}
