// Fuzzing the debug store of all 24 blocks with generated text: real field names, numbers at
// and past every width, separators and arbitrary bytes. Every store must return the count, 0 or
// -EINVAL, release its copy, and leave every block showable inside the host's buffer.
#include "weavix_fixture.h"

#include <kernel/errno.h>

#include <random>
#include <sstream>

namespace weavix_test {
namespace {

class StoreFuzz : public Weavix {
 protected:
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
    for (int type = 1; type <= 24; ++type) {
      std::istringstream in(show(type));
      for (std::string l; std::getline(in, l);)
        if (l.find('=') != std::string::npos) names_.push_back(l.substr(0, l.find('=')));
    }
    names_.insert(names_.end(), {"get_version", "reg_update", "debug_level", ""});
  }

  // One input: a block type (some outside 1..24) and text.
  void one(std::mt19937& rng) {
    static const char* const numbers[] = {"0", "1", "-1", "2", "127", "128", "255", "256", "-129", "32767",
                                          "65535", "65536", "2147483647", "-2147483648", "2147483648",
                                          "4294967296", "+5", "-", "+", "12ab", "0x10", "007", "99999999999"};
    static const char seps[] = {' ', '\n', ' ', '\t', '\0', '='};
    std::uniform_int_distribution<int> pick(0, 99);
    const int type = pick(rng) < 90 ? 1 + pick(rng) % 24 : pick(rng) - 50;
    std::string text;
    const int words = pick(rng) % 5;
    for (int w = 0; w < words; ++w) {
      const int k = pick(rng);
      if (k < 45) {
        const std::string& n = names_[static_cast<size_t>(pick(rng)) % names_.size()];
        text += n;
      } else if (k < 85) {
        text += numbers[static_cast<size_t>(pick(rng)) % (sizeof numbers / sizeof numbers[0])];
      } else {
        const int len = pick(rng) % 12;
        for (int i = 0; i < len; ++i) text += static_cast<char>(rng() & 0xff);
      }
      const int nsep = 1 + pick(rng) % 3;
      for (int i = 0; i < nsep; ++i) text += seps[static_cast<size_t>(pick(rng)) % sizeof seps];
    }
    // Sometimes a count shorter than the text, or a level that prints.
    int count = static_cast<int>(text.size());
    if (pick(rng) < 10 && count > 0) count = pick(rng) % count;
    const int r = table_->param_store(type, text.data(), count);
    if (type < 1 || type > 24)
      ASSERT_EQ(r, 0);
    else
      ASSERT_TRUE(r == count || r == -EINVAL) << type << " [" << text << "] -> " << r;
  }

  std::vector<std::string> names_;
};

TEST_F(StoreFuzz, AllBlocksSurviveGeneratedText) {
  std::mt19937 rng(20260616);
  const size_t live = kernel_host::alloc_live();
  kernel_host::log_set_sink(nullptr);
  for (int i = 0; i < 20000; ++i) {
    one(rng);
    if (HasFatalFailure()) return;
    if (debug_level_var() != 1 && i % 7 == 0) debug_level_var() = 1;  // keep the log small
    if (i % 1000 == 0) kernel_host::log_clear();
  }
  EXPECT_EQ(kernel_host::alloc_live(), live);
  for (int type = 1; type <= 24; ++type) {
    const std::string text = show(type);
    EXPECT_LT(text.size(), 4096u);
  }
  // The module still runs frames afterwards.
  debug_level_var() = 1;
  *sym<uint8_t>("update_reg_show") = 0;
  cvx_host::di_frame f(1, 5);
  set_sizes(f);
  run_dae(f);
  run_dpe(f);
}

}  // namespace
}  // namespace weavix_test
