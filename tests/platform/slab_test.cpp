/*
 * These tests exercise the host versions of the kernel allocators: zeroed memory, counters,
 * injected failures, size overflow and mismatched release. The counters and the failure limit are
 * shared by the kmalloc and vmalloc families and by the whole process. Tests therefore compare
 * counts with a value read at their start, and the fixture switches failure injection off before
 * and after each one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <kernel/slab.h>
#include <kernel_host/kernel_host.h>

namespace {

class SlabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_host::alloc_fail_after(-1);
    kernel_host::log_clear();
  }
  // A test that stops early could otherwise leave a limit behind that makes allocations in later
  // tests fail.
  void TearDown() override { kernel_host::alloc_fail_after(-1); }
};

bool all_zero(const void* p, std::size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

TEST_F(SlabTest, ZeroingAllocatorsHandBackZeroes) {
  void* k = kzalloc(4096, GFP_KERNEL);
  void* c = kcalloc(100, 12, GFP_KERNEL);
  void* v = vzalloc(1 << 20);
  ASSERT_NE(k, nullptr);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(all_zero(k, 4096));
  // 100 elements of 12 bytes make 1200 bytes.
  EXPECT_TRUE(all_zero(c, 1200));
  EXPECT_TRUE(all_zero(v, 1 << 20));
  kfree(k);
  kfree(c);
  vfree(v);
}

// alloc_count is a running total of requests and does not fall on release, while alloc_live does.
// Releasing null changes neither.
TEST_F(SlabTest, CountsRequestsAndLiveBlocks) {
  const std::size_t count = kernel_host::alloc_count();
  const std::size_t live = kernel_host::alloc_live();
  void* a = kmalloc(16, GFP_KERNEL);
  void* b = vmalloc(32);
  void* z = kzalloc(0, GFP_KERNEL);  // a zero-sized block is still a block
  EXPECT_NE(z, nullptr);
  EXPECT_EQ(kernel_host::alloc_count(), count + 3);
  EXPECT_EQ(kernel_host::alloc_live(), live + 3);
  kfree(a);
  vfree(b);
  kfree(z);
  kfree(nullptr);
  vfree(nullptr);
  EXPECT_EQ(kernel_host::alloc_count(), count + 3);
  EXPECT_EQ(kernel_host::alloc_live(), live);
}

// A limit of 2 lets a and b through and refuses c and d. The mix of calls shows that both families
// draw on the same limit, and refused requests do not count as live.
TEST_F(SlabTest, FailureInjectionLetsExactlyNSucceed) {
  const std::size_t live = kernel_host::alloc_live();
  kernel_host::alloc_fail_after(2);
  void* a = kmalloc(8, GFP_KERNEL);
  void* b = vzalloc(8);
  void* c = kzalloc(8, GFP_KERNEL);
  void* d = vmalloc(8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(kernel_host::alloc_live(), live + 2);
  kernel_host::alloc_fail_after(-1);
  void* e = kmalloc(8, GFP_KERNEL);
  EXPECT_NE(e, nullptr);
  kfree(a);
  vfree(b);
  kfree(e);
  EXPECT_EQ(kernel_host::alloc_live(), live);
}

// SIZE_MAX / 2 + 1 times 2 wraps to 0, and SIZE_MAX times SIZE_MAX wraps to 1. Without an overflow
// check, both calls would hand back a tiny block instead of null.
TEST_F(SlabTest, KcallocRefusesAnOverflowingSize) {
  const std::size_t live = kernel_host::alloc_live();
  EXPECT_EQ(kcalloc(SIZE_MAX / 2 + 1, 2, GFP_KERNEL), nullptr);
  EXPECT_EQ(kcalloc(SIZE_MAX, SIZE_MAX, GFP_KERNEL), nullptr);
  EXPECT_EQ(kernel_host::alloc_live(), live);
}

// Memory from vmalloc given to kfree is logged and left allocated, so the matching vfree must
// still work and add no second message.
TEST_F(SlabTest, FreeingWithTheWrongReleaseIsReportedNotDone) {
  void* v = vmalloc(64);
  ASSERT_NE(v, nullptr);
  kfree(v);
  EXPECT_EQ(kernel_host::log_lines(), (std::vector<std::string>{"kfree: block was not allocated by this heap"}));
  vfree(v);  // still live, so this frees it
  EXPECT_EQ(kernel_host::log_lines().size(), 1u);
}

}  // namespace
