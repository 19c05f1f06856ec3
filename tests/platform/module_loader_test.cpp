/*
 * These tests load real shared objects through the kernel_host loader and check what a load, a
 * failed load and an unload leave behind. The fixture keeps the handle of one loaded sample
 * module, and its helpers look up exports and parameters through that handle, so a test calls
 * load_sample first. The sample's init takes its result from a variable in this program, which
 * lets a test choose success or failure before loading. Log lines, allocation counts and the clock
 * are process-wide, so they are reset or compared with a starting value.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <kernel/errno.h>
#include <kernel_host/kernel_host.h>

// Read by the sample module's init as its result.
extern "C" {
// Default visibility and C linkage let the loaded image bind its own extern declaration to this
// very variable. A hidden symbol would leave that import unresolved.
__attribute__((visibility("default"))) int sample_init_result = 0;
}

namespace {

const std::string module_dir = PLATFORM_TEST_MODULE_DIR;
const std::string sample_path = module_dir + "/test_sample.so";

typedef int (*int_fn)(void);
typedef bool (*queue_fn)(unsigned long);

class ModuleLoaderTest : public ::testing::Test {
 protected:
  // Clears what an earlier test may have left in the process. A limit of -1 switches allocation
  // failure injection off.
  void SetUp() override {
    sample_init_result = 0;
    kernel_host::log_clear();
    kernel_host::alloc_fail_after(-1);
  }
  // A test that stops at a failed ASSERT leaves its module loaded, and the next load of the same
  // file would then be refused. Unloading here keeps one failure from spreading.
  void TearDown() override {
    if (loaded_ != nullptr) kernel_host::module_unload(loaded_);
    sample_init_result = 0;
  }
  // Returns null when the load fails, so callers assert on the result before using loaded_. The
  // result starts at 12345 so that the check for 0 also proves that the loader wrote it.
  kernel_host::module* load_sample() {
    int result = 12345;
    std::string error;
    loaded_ = kernel_host::module_load(sample_path, &result, &error);
    EXPECT_NE(loaded_, nullptr) << error;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, "");
    return loaded_;
  }
  // Clearing the handle keeps TearDown from unloading the same module a second time.
  void unload() {
    kernel_host::module_unload(loaded_);
    loaded_ = nullptr;
  }
  // Runs an exported function that takes no arguments and returns int. ASSERT macros work only in
  // void functions, so a missing export is recorded with EXPECT and -1 is returned instead of
  // calling through null.
  int call(const char* name) {
    auto fn = reinterpret_cast<int_fn>(kernel_host::module_export(loaded_, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn != nullptr ? fn() : -1;
  }
  std::string param(const char* name) {
    std::string v;
    EXPECT_EQ(kernel_host::module_param_get(loaded_, name, &v), 0) << name;
    return v;
  }
  kernel_host::module* loaded_ = nullptr;
};

// RTLD_NOLOAD yields a handle only if the image is already in the process, so asking never loads
// it. A successful dlopen still adds a reference, which dlclose must give back or the probe itself
// would keep the image mapped.
bool image_mapped(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h != nullptr) dlclose(h);
  return h != nullptr;
}

TEST_F(ModuleLoaderTest, LoadRunsInitAndUnloadRunsExit) {
  kernel_host::module* m = load_sample();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(kernel_host::module_name(m), "test_sample");
  EXPECT_EQ(kernel_host::log_lines(), (std::vector<std::string>{"sample: init 1"}));
  EXPECT_TRUE(image_mapped(sample_path));
  unload();
  EXPECT_EQ(kernel_host::log_lines(), (std::vector<std::string>{"sample: init 1", "sample: exit 1"}));
  EXPECT_FALSE(image_mapped(sample_path));
}

// A load whose init fails must pass on init's error code and also drop the image. The second half
// loads the same file again: a load count of 1, not 2, shows that no statics survived the failed
// attempt.
TEST_F(ModuleLoaderTest, FailedInitLeavesNothingLoaded) {
  sample_init_result = -EINVAL;
  int result = 0;
  std::string error;
  EXPECT_EQ(kernel_host::module_load(sample_path, &result, &error), nullptr);
  EXPECT_EQ(result, -EINVAL);
  EXPECT_NE(error, "");
  // init ran, exit did not, and the image is gone
  EXPECT_EQ(kernel_host::log_lines(), (std::vector<std::string>{"sample: init 1"}));
  EXPECT_FALSE(image_mapped(sample_path));

  sample_init_result = 0;
  kernel_host::log_clear();
  ASSERT_NE(load_sample(), nullptr);
  EXPECT_EQ(call("sample_load_count"), 1);
}

TEST_F(ModuleLoaderTest, UnresolvedImportFailsTheLoad) {
  // Starting at 7 makes the later check for 0 meaningful: the loader has to reset the result even
  // though init never ran.
  int result = 7;
  std::string error;
  EXPECT_EQ(kernel_host::module_load(module_dir + "/test_unresolved.so", &result, &error), nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_NE(error.find("tvpq_no_such_import"), std::string::npos) << error;
  EXPECT_FALSE(image_mapped(module_dir + "/test_unresolved.so"));
}

TEST_F(ModuleLoaderTest, ImageWithoutInitOrFileFailsTheLoad) {
  int result = 7;
  std::string error;
  EXPECT_EQ(kernel_host::module_load(module_dir + "/test_noinit.so", &result, &error), nullptr);
  EXPECT_EQ(result, 0);  // nothing ran
  EXPECT_NE(error.find("no init_module entry"), std::string::npos) << error;
  EXPECT_FALSE(image_mapped(module_dir + "/test_noinit.so"));
  EXPECT_EQ(kernel_host::module_load(module_dir + "/no_such_module.so", &result, &error), nullptr);
  EXPECT_NE(error.find("no_such_module.so"), std::string::npos) << error;
}

// The count stays at 1 because the refused load must not run init again on the image that is
// already mapped.
TEST_F(ModuleLoaderTest, ASecondLoadOfTheSameModuleIsRefused) {
  ASSERT_NE(load_sample(), nullptr);
  int result = 0;
  std::string error;
  EXPECT_EQ(kernel_host::module_load(sample_path, &result, &error), nullptr);
  EXPECT_NE(error, "");
  EXPECT_EQ(call("sample_load_count"), 1);
}

TEST_F(ModuleLoaderTest, ReloadStartsFromFreshStatics) {
  ASSERT_NE(load_sample(), nullptr);
  EXPECT_EQ(call("sample_load_count"), 1);
  // Changes a static inside the image so that a reload that reused the old mapping would show 99
  // instead of the initial 5.
  EXPECT_EQ(kernel_host::module_param_set(loaded_, "sample_int", "99"), 0);
  EXPECT_EQ(param("sample_int"), "99");
  unload();
  ASSERT_NE(load_sample(), nullptr);
  EXPECT_EQ(call("sample_load_count"), 1);
  EXPECT_EQ(param("sample_int"), "5");
}

TEST_F(ModuleLoaderTest, ParametersByName) {
  ASSERT_NE(load_sample(), nullptr);
  std::vector<std::string> names = kernel_host::module_param_names(loaded_);
  // Sorting keeps the order in which the loader lists parameters out of the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sample_bool", "sample_byte", "sample_int", "sample_long",
                                             "sample_ro", "sample_text", "sample_ushort"}));
  EXPECT_EQ(param("sample_int"), "5");
  EXPECT_EQ(param("sample_byte"), "7");
  EXPECT_EQ(param("sample_bool"), "N");
  EXPECT_EQ(param("sample_text"), "(null)");
  EXPECT_EQ(param("sample_ro"), "42");
  EXPECT_EQ(param("sample_long"), "-3");
  EXPECT_EQ(param("sample_ushort"), "65535");

  struct set_case {
    const char* name;
    const char* text;
    int rv;
    const char* shown;
  };
  // The cases run in order on one loaded module, so later rows see earlier changes. "0x10" stores
  // 16, then "-017" is read as octal, -(1*8 + 7) = -15, and the rejected "abc" leaves that -15 in
  // place. The read-only parameter has mode 0444, so setting it gives -EPERM and 42 stays.
  const set_case cases[] = {
      {"sample_int", "0x10", 0, "16"},
      {"sample_int", "-017\n", 0, "-15"},
      {"sample_int", "abc", -EINVAL, "-15"},
      {"sample_byte", "256", -ERANGE, "7"},
      {"sample_byte", "200", 0, "200"},
      {"sample_bool", "Y", 0, "Y"},
      {"sample_bool", "off", 0, "N"},
      {"sample_ro", "1", -EPERM, "42"},
      {"sample_ushort", "65536", -ERANGE, "65535"},
      {"sample_long", "-2147483648", 0, "-2147483648"},
  };
  for (const set_case& c : cases) {
    EXPECT_EQ(kernel_host::module_param_set(loaded_, c.name, c.text), c.rv) << c.name << " " << c.text;
    EXPECT_EQ(param(c.name), c.shown) << c.name << " " << c.text;
  }
  // An unknown name must leave the caller's string alone, which the preset text makes visible.
  std::string v = "untouched";
  EXPECT_EQ(kernel_host::module_param_get(loaded_, "no_such", &v), -ENOENT);
  EXPECT_EQ(v, "untouched");
  EXPECT_EQ(kernel_host::module_param_set(loaded_, "no_such", "1"), -ENOENT);
}

TEST_F(ModuleLoaderTest, CharpParameterOwnsOneCopyUntilUnload) {
  // Taken before the load, so the final comparison also covers anything the module's load and
  // unload allocate.
  const std::size_t live = kernel_host::alloc_live();
  ASSERT_NE(load_sample(), nullptr);
  EXPECT_EQ(kernel_host::module_param_set(loaded_, "sample_text", "hello"), 0);
  EXPECT_EQ(param("sample_text"), "hello");
  EXPECT_EQ(kernel_host::alloc_live(), live + 1);
  EXPECT_EQ(kernel_host::module_param_set(loaded_, "sample_text", "world"), 0);
  EXPECT_EQ(param("sample_text"), "world");
  // Still one block more than at the start: storing "world" has released the copy of "hello".
  EXPECT_EQ(kernel_host::alloc_live(), live + 1);
  // With no allocation allowed, the set fails and the old text must survive. The new copy
  // therefore has to be obtained before the old one is released.
  kernel_host::alloc_fail_after(0);
  EXPECT_EQ(kernel_host::module_param_set(loaded_, "sample_text", "lost"), -ENOMEM);
  kernel_host::alloc_fail_after(-1);
  EXPECT_EQ(param("sample_text"), "world");
  unload();
  EXPECT_EQ(kernel_host::alloc_live(), live);
}

// module_export finds just the names the module exported, while module_symbol also reaches
// init_module. Both give null for a name they cannot find.
TEST_F(ModuleLoaderTest, ExportsAndSymbols) {
  ASSERT_NE(load_sample(), nullptr);
  EXPECT_NE(kernel_host::module_export(loaded_, "sample_load_count"), nullptr);
  EXPECT_EQ(kernel_host::module_export(loaded_, "sample_unexported"), nullptr);
  EXPECT_EQ(kernel_host::module_export(loaded_, "init_module"), nullptr);
  EXPECT_NE(kernel_host::module_symbol(loaded_, "init_module"), nullptr);
  EXPECT_EQ(kernel_host::module_symbol(loaded_, "no_such_symbol"), nullptr);
}

// Work queued with delay 3 is not run after 2 ticks and runs on the third. The second item is
// still waiting at unload and has to leave the queue, because its callback lives in the image that
// is about to be unmapped.
TEST_F(ModuleLoaderTest, ModuleWorkRunsFromTheClockAndIsDroppedAtUnload) {
  ASSERT_NE(load_sample(), nullptr);
  auto queue = reinterpret_cast<queue_fn>(kernel_host::module_export(loaded_, "sample_queue_work"));
  ASSERT_NE(queue, nullptr);
  const std::size_t pending = kernel_host::work_pending_count();
  EXPECT_TRUE(queue(3));
  kernel_host::jiffies_advance(2);
  EXPECT_EQ(call("sample_work_runs"), 0);
  kernel_host::jiffies_advance(1);
  EXPECT_EQ(call("sample_work_runs"), 1);
  EXPECT_TRUE(queue(10));
  EXPECT_EQ(kernel_host::work_pending_count(), pending + 1);
  kernel_host::log_clear();
  unload();
  EXPECT_EQ(kernel_host::work_pending_count(), pending);
  EXPECT_TRUE(kernel_host::log_contains("test_sample: 1 delayed work item(s) still queued at unload, dropped"));
}

}  // namespace
