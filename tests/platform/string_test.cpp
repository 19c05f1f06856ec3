/*
 * These tests cover the kernel string helpers: splitting with strsep, bounded printing with
 * scnprintf and duplication with kstrdup. The last one allocates from the counted host heap, so it
 * also checks for leaks and for an injected failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <kernel/slab.h>
#include <kernel/string.h>
#include <kernel_host/kernel_host.h>

namespace {

TEST(StringTest, StrsepSplitsAndReportsEmptyFields) {
  // A writable array is needed because strsep overwrites each delimiter with a terminator. The
  // newline and two spaces after "1" are three separate delimiters, so they enclose two empty
  // fields.
  char text[] = "show 1\n  12";
  char* rest = text;
  std::vector<std::string> words;
  while (char* w = strsep(&rest, " \n")) words.emplace_back(w);
  EXPECT_EQ(words, (std::vector<std::string>{"show", "1", "", "", "12"}));
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(strsep(&rest, " "), nullptr);
}

// The result is the number of characters stored without the terminator, not the length the full
// text would have had: 8 bytes hold 7 of the 10 digits. With size 0 not even a terminator is
// written, so the 'x' survives.
TEST(StringTest, ScnprintfReturnsWhatWasWritten) {
  char buf[8];
  EXPECT_EQ(scnprintf(buf, sizeof buf, "%d", 1234), 4);
  EXPECT_STREQ(buf, "1234");
  EXPECT_EQ(scnprintf(buf, sizeof buf, "%s", "0123456789"), 7);
  EXPECT_STREQ(buf, "0123456");
  EXPECT_EQ(scnprintf(buf, 1, "%s", "abc"), 0);
  EXPECT_STREQ(buf, "");
  buf[0] = 'x';
  EXPECT_EQ(scnprintf(buf, 0, "%s", "abc"), 0);
  EXPECT_EQ(buf[0], 'x');
}

// The copy is one block that the caller releases with kfree. A null source or a failed allocation
// returns null and leaves no live block.
TEST(StringTest, KstrdupCopiesAndCanFail) {
  kernel_host::alloc_fail_after(-1);
  const std::size_t live = kernel_host::alloc_live();
  const std::size_t count = kernel_host::alloc_count();
  const char text[] = "name=value";
  char* copy = kstrdup(text, GFP_KERNEL);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  EXPECT_EQ(kernel_host::alloc_count(), count + 1);
  EXPECT_EQ(kernel_host::alloc_live(), live + 1);
  kfree(copy);
  EXPECT_EQ(kernel_host::alloc_live(), live);

  EXPECT_EQ(kstrdup(nullptr, GFP_KERNEL), nullptr);
  kernel_host::alloc_fail_after(0);
  EXPECT_EQ(kstrdup(text, GFP_KERNEL), nullptr);
  kernel_host::alloc_fail_after(-1);
  EXPECT_EQ(kernel_host::alloc_live(), live);
}

}  // namespace
