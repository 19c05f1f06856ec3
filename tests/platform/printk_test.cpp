/*
 * These tests send text through printk and its pr_ wrappers and read back the lines kept by the
 * host log. They fix how a call becomes a line: what is stripped, where it is cut and what is
 * returned. The kept lines and the optional sink are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kernel/printk.h>
#include <kernel_host/kernel_host.h>

namespace {

class PrintkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_host::log_set_sink(nullptr);
    kernel_host::log_clear();
  }
  // A sink may capture a test's locals by reference, so it must not outlive the test.
  void TearDown() override { kernel_host::log_set_sink(nullptr); }
};

// Just one leading level marker and one trailing newline are removed; those further inside stay.
// In the expected "\0016", the octal escape ends after three digits, so it is the byte 1 followed
// by the character '6'.
TEST_F(PrintkTest, OneCallMakesOneLineWithoutLevelAndNewline) {
  struct line_case {
    std::string text;
    std::string line;
  };
  const std::vector<line_case> cases = {
      {KERN_INFO "frc: load ok\n", "frc: load ok"},
      {KERN_ERR "error text", "error text"},
      {"no level\n", "no level"},
      {"two newlines\n\n", "two newlines\n"},
      {"inner\nnewline", "inner\nnewline"},
      {"keeps " KERN_INFO "inner marker", "keeps \0016inner marker"},
      {KERN_DEBUG "\n", ""},
      {"", ""},
  };
  for (const line_case& c : cases) {
    kernel_host::log_clear();
    // The level arrives through "%s", so it has to be stripped from the formatted text, not from
    // the format. The return value counts what is left: "two newlines\n\n" gives 13.
    int n = printk("%s", c.text.c_str());
    ASSERT_EQ(kernel_host::log_lines().size(), 1u) << c.text;
    EXPECT_EQ(kernel_host::log_lines()[0], c.line);
    EXPECT_EQ(n, static_cast<int>(c.line.size()));
  }
}

TEST_F(PrintkTest, FormatsArguments) {
  pr_info("frc: %s %d 0x%04x\n", "chip", -7, 0x2bu);
  EXPECT_TRUE(kernel_host::log_contains("frc: chip -7 0x002b"));
  // A prefix of the line is not enough: log_contains has to match the whole line.
  EXPECT_FALSE(kernel_host::log_contains("frc: chip -7"));
}

// The newline sits after 2000 characters and is cut off with the rest, yet the call still makes
// one complete line.
TEST_F(PrintkTest, LongTextIsCutTo1023Characters) {
  std::string long_text(2000, 'a');
  printk("%s\n", long_text.c_str());
  ASSERT_EQ(kernel_host::log_lines().size(), 1u);
  EXPECT_EQ(kernel_host::log_lines()[0], std::string(1023, 'a'));
}

TEST_F(PrintkTest, SinkSeesEveryLineAndClearForgetsKeptLines) {
  std::vector<std::string> seen;
  kernel_host::log_set_sink([&seen](std::string_view l) { seen.emplace_back(l); });
  pr_info("first\n");
  pr_err("second\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(kernel_host::log_lines(), seen);
  // Clearing empties the kept lines only; the copies collected through the sink stay, and the sink
  // remains installed until it is removed.
  kernel_host::log_clear();
  EXPECT_TRUE(kernel_host::log_lines().empty());
  EXPECT_FALSE(kernel_host::log_contains("first"));
  kernel_host::log_set_sink(nullptr);
  pr_info("third\n");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(kernel_host::log_contains("third"));
}

}  // namespace
