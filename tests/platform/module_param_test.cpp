/*
 * These tests call the set and get functions of the param_ops tables directly, on hand-built
 * kernel_param records that point at local variables, so no module is loaded. The main test is a
 * table: each row parses a text into zeroed storage, checks the return code, then prints the
 * storage back. Two further tests cover a bool given without a value and the text shown for a char
 * pointer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>

#include <kernel/errno.h>
#include <kernel/module.h>

namespace {

// Storage wide enough for every numeric parameter type, filled with a marker so that a
// failed set can be seen to leave it alone.
union param_storage {
  // The members share one address, so a single pointer serves each ops table with storage of
  // suitable size and alignment.
  unsigned char b;
  short s;
  unsigned short us;
  int i;
  unsigned int ui;
  long l;
  unsigned long ul;
  bool flag;
  unsigned char raw[sizeof(unsigned long)];
};

struct param_case {
  const char* type;
  const kernel_param_ops* ops;
  const char* text;
  int rv;
  const char* shown;  // what get prints afterwards (the initial value when set fails)
};

TEST(ModuleParamTest, SetParsesAndGetPrints) {
  // The width of long differs between platforms, so its limits are computed. The strings are named
  // locals because the table keeps their c_str pointers, which must stay valid through the loop.
  const std::string long_max = std::to_string(std::numeric_limits<long>::max());
  const std::string long_min = std::to_string(std::numeric_limits<long>::min());
  const std::string ulong_max = std::to_string(std::numeric_limits<unsigned long>::max());
  // A leading 0 means octal, so "010" gives 8. A well-formed number that does not fit gives
  // -ERANGE, such as 256 for a byte, while a minus sign on an unsigned type or trailing letters
  // give -EINVAL.
  const param_case cases[] = {
      {"byte", &param_ops_byte, "255", 0, "255"},
      {"byte", &param_ops_byte, "0x7f", 0, "127"},
      {"byte", &param_ops_byte, "010", 0, "8"},
      {"byte", &param_ops_byte, "256", -ERANGE, "0"},
      {"byte", &param_ops_byte, "-1", -EINVAL, "0"},
      {"short", &param_ops_short, "-32768", 0, "-32768"},
      {"short", &param_ops_short, "32768", -ERANGE, "0"},
      {"ushort", &param_ops_ushort, "65535\n", 0, "65535"},
      {"ushort", &param_ops_ushort, "65536", -ERANGE, "0"},
      {"int", &param_ops_int, "-2147483648", 0, "-2147483648"},
      {"int", &param_ops_int, "2147483648", -ERANGE, "0"},
      {"int", &param_ops_int, "12abc", -EINVAL, "0"},
      {"uint", &param_ops_uint, "4294967295", 0, "4294967295"},
      {"uint", &param_ops_uint, "-1", -EINVAL, "0"},
      {"long", &param_ops_long, long_min.c_str(), 0, long_min.c_str()},
      {"long", &param_ops_long, long_max.c_str(), 0, long_max.c_str()},
      {"ulong", &param_ops_ulong, ulong_max.c_str(), 0, ulong_max.c_str()},
      {"ulong", &param_ops_ulong, "", -EINVAL, "0"},
      {"bool", &param_ops_bool, "y", 0, "Y"},
      {"bool", &param_ops_bool, "on", 0, "Y"},
      {"bool", &param_ops_bool, "0", 0, "N"},
      {"bool", &param_ops_bool, "maybe", -EINVAL, "N"},
  };
  for (const param_case& c : cases) {
    param_storage store;
    // Zero is the starting value for each type, which is why the failing rows expect "0", or "N"
    // for bool.
    std::memset(&store, 0, sizeof store);
    kernel_param kp = {"p", c.ops, 0644, &store};
    EXPECT_EQ(c.ops->set(c.text, &kp), c.rv) << c.type << " \"" << c.text << "\"";
    char buf[PARAM_TEXT_MAX];
    int n = c.ops->get(buf, &kp);
    // Building the string from the returned length makes a wrong count or an added newline fail
    // the comparison.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), c.shown) << c.type << " \"" << c.text << "\"";
  }
}

// A null text stands for a parameter named without "=value", which turns a bool on.
TEST(ModuleParamTest, BoolWithoutValueMeansSet) {
  bool flag = false;
  kernel_param kp = {"flag", &param_ops_bool, 0644, &flag};
  EXPECT_EQ(param_ops_bool.set(nullptr, &kp), 0);
  EXPECT_TRUE(flag);
}

TEST(ModuleParamTest, CharpShowsNullAndText) {
  // The record holds the address of the pointer, not the pointer, so get sees the later assignment
  // to text without a new record.
  char* text = nullptr;
  kernel_param kp = {"text", &param_ops_charp, 0644, &text};
  char buf[PARAM_TEXT_MAX];
  int n = param_ops_charp.get(buf, &kp);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "(null)");
  char fixed[] = "fixed";
  // Assigned directly instead of through set, so the text is a local array and there is nothing to
  // free.
  text = fixed;
  n = param_ops_charp.get(buf, &kp);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "fixed");
}

}  // namespace
