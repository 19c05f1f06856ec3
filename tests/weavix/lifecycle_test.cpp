// Load and unload: the registered table and version text, the exports, a failing
// registration, and the 512-byte bound of the version text.
#include "weavix_fixture.h"

namespace weavix_test {
namespace {

typedef int (*init_fn)(void);

const char* const exports[] = {
    "create_instance",   "destroy_instance",        "di_dae_hw_initial", "di_dae_hw_initial_write",
    "di_dae_fwalg_read", "di_dae_fwalg_write",      "di_dae_fwalg_wrap", "di_dpe_hw_initial",
    "di_dpe_hw_initial_write", "di_dpe_fwalg_read", "di_dpe_fwalg_write", "di_dpe_fwalg_wrap",
};

TEST_F(Weavix, RegistersTableAndVersionText) {
  EXPECT_STREQ(cvx_host::di_version(), "KO* kiln_di_alg_20260616_0412");
  const void* const* slots = reinterpret_cast<const void* const*>(table_);
  for (int i = 0; i < 12; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
  EXPECT_EQ(table_->create_instance(), 0);
  EXPECT_EQ(table_->destroy_instance(), 0);
  EXPECT_EQ(table_->dpe_hw_init(), 0);
  for (const char* name : exports) EXPECT_NE(kernel_host::module_export(mod_, name), nullptr) << name;
}

TEST_F(Weavix, UnloadUnregistersTheSameTable) {
  const int before = cvx_host::di_unregister_calls();
  kernel_host::module_unload(mod_);
  mod_ = nullptr;
  EXPECT_EQ(cvx_host::di_unregister_calls(), before + 1);
  EXPECT_EQ(cvx_host::di_table(), nullptr);  // the host accepted it as the registered table
}

TEST_F(Weavix, FailedRegistrationFailsTheLoad) {
  kernel_host::module_unload(mod_);
  mod_ = nullptr;
  cvx_host::di_set_register_result(-16);
  int result = 0;
  std::string error;
  EXPECT_EQ(kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/weavix.so", &result, &error), nullptr);
  EXPECT_EQ(result, -16);
  cvx_host::di_set_register_result(0);
}

// The version text is composed again by the load entry with another build text.
struct version_case {
  size_t build_len;  // 0: no build text
  bool appended;
};

class VersionBound : public Weavix, public ::testing::WithParamInterface<version_case> {};

TEST_P(VersionBound, AppendsOnlyBelow512Bytes) {
  char* ko = sym<char>("ko_version_str");
  char* di = sym<char>("di_version_str");
  const std::string build(GetParam().build_len, 'v');
  std::memset(ko, 0, 512);
  std::memcpy(ko, build.data(), build.size());
  std::memset(di, 0, 512);
  std::strcpy(di, "KO*");
  auto init = reinterpret_cast<init_fn>(kernel_host::module_symbol(mod_, "init_module"));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(), 0);
  const std::string expected =
      GetParam().build_len == 0 ? "KO* None Version Info" : (GetParam().appended ? "KO* " + build : "KO*");
  EXPECT_EQ(std::string(di), expected);
  EXPECT_EQ(cvx_host::di_version(), di);
}

// "KO*" (3) + blank (1) + text must stay below 512: 507 fits (511 + terminator), 508 does not.
INSTANTIATE_TEST_SUITE_P(Lengths, VersionBound,
                         ::testing::Values(version_case{0, false}, version_case{20, true}, version_case{507, true},
                                           version_case{508, false}, version_case{511, false}));

TEST_F(Weavix, AttachLogsTheRegisteredText) {
  auto attach = reinterpret_cast<void (*)(void)>(kernel_host::module_symbol(mod_, "di_attach_pq"));
  ASSERT_NE(attach, nullptr);
  attach();
  EXPECT_TRUE(kernel_host::log_contains("DIPQ: info: KO* kiln_di_alg_20260616_0412"));
}

}  // namespace
}  // namespace weavix_test
