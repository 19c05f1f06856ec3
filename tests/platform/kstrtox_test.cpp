/*
 * Checks the kstrto* number parsers and kstrtobool with tables of cases. check_cases runs one
 * table against a parser, comparing the return code and then either the parsed value, as decimal
 * text, or the untouched output. signed_edges and unsigned_edges build tables from the limits of a
 * type, and one_past does their arithmetic on text because a number just out of range does not fit
 * the type under test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <kernel/errno.h>
#include <kernel/kstrtox.h>

namespace {

// One parse: text, base, expected result, and the value expected on success (as text, so
// that one table serves every width).
struct parse_case {
  std::string text;
  unsigned int base;
  int rv;
  // Left empty in rows that expect an error, where it is not compared.
  std::string value;
};

// T must be the exact type the parser writes: a pointer to a function taking long* does not
// convert to one taking long long*, even where both types have the same size.
template <typename T>
void check_cases(int (*parse)(const char*, unsigned int, T*), const std::vector<parse_case>& cases,
                 const char* what) {
  for (const parse_case& c : cases) {
    // 0x5a is 90, which fits every width down to s8. Being nonzero, it also exposes a parser that
    // clears its output before failing.
    const T sentinel = static_cast<T>(0x5a);
    T out = sentinel;
    int rv = parse(c.text.c_str(), c.base, &out);
    EXPECT_EQ(rv, c.rv) << what << "(\"" << c.text << "\", " << c.base << ")";
    if (c.rv == 0) {
      // Widening with the same signedness keeps the value exact; the largest unsigned long long
      // sent through long long would print as -1.
      if constexpr (std::is_signed_v<T>)
        EXPECT_EQ(std::to_string(static_cast<long long>(out)), c.value) << what << " \"" << c.text << "\"";
      else
        EXPECT_EQ(std::to_string(static_cast<unsigned long long>(out)), c.value) << what << " \"" << c.text << "\"";
    } else {
      EXPECT_EQ(out, sentinel) << what << " \"" << c.text << "\" changed the result on failure";
    }
  }
}

// The 8-bit and 16-bit types promote to int in the call, so they print as numbers and not as
// characters.
template <typename T>
std::string text_of(T v) {
  return std::to_string(v);
}

// 2^bits written out, one past the largest unsigned value of that width.
std::string one_past(const std::string& max_text) {
  // Adds one by hand: trailing nines turn to zeros as the carry moves left, then the first other
  // digit goes up. "127" becomes "128" and "299" becomes "300".
  std::string s = max_text;
  int i = static_cast<int>(s.size()) - 1;
  while (i >= 0 && s[static_cast<std::size_t>(i)] == '9') s[static_cast<std::size_t>(i--)] = '0';
  // No digit was left to take the carry, as when "99" has become "00", so a leading 1 makes it
  // "100".
  if (i < 0)
    s.insert(s.begin(), '1');
  else
    ++s[static_cast<std::size_t>(i)];
  return s;
}

// Edges of a signed type: min, max accepted; one beyond either is out of range.
template <typename T>
std::vector<parse_case> signed_edges() {
  const std::string max = text_of(std::numeric_limits<T>::max());
  // For s8 the maximum is 127 and the magnitude of the minimum 128, so the rows are 127 and -128,
  // accepted, and 128 and -129, out of range.
  const std::string min_mag = one_past(max);  // |min| = max + 1
  return {
      {max, 10, 0, max},
      {"-" + min_mag, 10, 0, "-" + min_mag},
      {one_past(max), 10, -ERANGE, ""},
      {"-" + one_past(min_mag), 10, -ERANGE, ""},
  };
}

// Even "-0" is refused although zero would fit: the minus sign itself is the error, which is why
// these rows expect -EINVAL and not -ERANGE.
template <typename T>
std::vector<parse_case> unsigned_edges() {
  const std::string max = text_of(std::numeric_limits<T>::max());
  return {
      {max, 10, 0, max},
      {one_past(max), 10, -ERANGE, ""},
      {"0", 10, 0, "0"},
      {"-1", 10, -EINVAL, ""},
      {"-0", 10, -EINVAL, ""},
  };
}

TEST(KstrtoxTest, SyntaxAndBases) {
  // The whole text has to be used up, apart from a single newline at the end. "08" in base 0 fails
  // because the leading 0 selects octal, which has no digit 8, and "0x1f" in base 10 fails at the
  // x.
  const std::vector<parse_case> cases = {
      {"0", 0, 0, "0"},
      {"42", 10, 0, "42"},
      {"+42", 10, 0, "42"},
      {"-42", 10, 0, "-42"},
      {"42\n", 10, 0, "42"},
      {"42\n\n", 10, -EINVAL, ""},
      {"42 ", 10, -EINVAL, ""},
      {" 42", 10, -EINVAL, ""},
      {"\t42", 10, -EINVAL, ""},
      {"", 10, -EINVAL, ""},
      {"\n", 10, -EINVAL, ""},
      {"+", 10, -EINVAL, ""},
      {"-", 10, -EINVAL, ""},
      {"--1", 10, -EINVAL, ""},
      {"+-1", 10, -EINVAL, ""},
      {"-+1", 10, -EINVAL, ""},
      {"4x", 10, -EINVAL, ""},
      {"1a", 10, -EINVAL, ""},
      {"0x1f", 10, -EINVAL, ""},
      // base 0: "0x" + hex digit is hex, other leading 0 is octal, else decimal
      {"0x1f", 0, 0, "31"},
      {"0X1F", 0, 0, "31"},
      {"-0x10", 0, 0, "-16"},
      {"010", 0, 0, "8"},
      {"-010", 0, 0, "-8"},
      {"08", 0, -EINVAL, ""},
      {"0x", 0, -EINVAL, ""},
      {"0xg", 0, -EINVAL, ""},
      {"19", 0, 0, "19"},
      // base 16 with or without prefix
      {"0x1f", 16, 0, "31"},
      {"1F", 16, 0, "31"},
      {"ff\n", 16, 0, "255"},
      {"0x", 16, -EINVAL, ""},
      // base 8
      {"017", 8, 0, "15"},
      {"18", 8, -EINVAL, ""},
      // no digits in a base that has none
      {"0", 1, -EINVAL, ""},
      {"0", 17, -EINVAL, ""},
  };
  check_cases<int>(kstrtoint, cases, "kstrtoint");
}

TEST(KstrtoxTest, UnsignedFormsRejectMinusAndTakePlus) {
  // The octal text is a 3 followed by ten 7s, 2 + 30 = 32 one bits, so it equals 0xffffffff.
  const std::vector<parse_case> cases = {
      {"+7", 10, 0, "7"},
      {"-1", 10, -EINVAL, ""},
      {"-0x1", 0, -EINVAL, ""},
      {"0xffffffff", 0, 0, "4294967295"},
      {"037777777777", 0, 0, "4294967295"},
  };
  check_cases<unsigned int>(kstrtouint, cases, "kstrtouint");
}

TEST(KstrtoxTest, EveryWidthHasExactEdges) {
  // The edges come from numeric_limits, so the rows for long follow its width on the platform the
  // test is built for.
  check_cases<s8>(kstrtos8, signed_edges<s8>(), "kstrtos8");
  check_cases<s16>(kstrtos16, signed_edges<s16>(), "kstrtos16");
  check_cases<int>(kstrtoint, signed_edges<int>(), "kstrtoint");
  check_cases<long>(kstrtol, signed_edges<long>(), "kstrtol");
  check_cases<long long>(kstrtoll, signed_edges<long long>(), "kstrtoll");
  check_cases<u8>(kstrtou8, unsigned_edges<u8>(), "kstrtou8");
  check_cases<u16>(kstrtou16, unsigned_edges<u16>(), "kstrtou16");
  check_cases<unsigned int>(kstrtouint, unsigned_edges<unsigned int>(), "kstrtouint");
  check_cases<unsigned long>(kstrtoul, unsigned_edges<unsigned long>(), "kstrtoul");
  check_cases<unsigned long long>(kstrtoull, unsigned_edges<unsigned long long>(), "kstrtoull");

  // The spelled-out edges, independent of the helpers above.
  const std::vector<parse_case> u8_cases = {{"255", 10, 0, "255"}, {"256", 10, -ERANGE, ""}, {"0xff", 0, 0, "255"},
                                            {"0x100", 0, -ERANGE, ""}};
  check_cases<u8>(kstrtou8, u8_cases, "kstrtou8");
  const std::vector<parse_case> s8_cases = {{"-128", 10, 0, "-128"}, {"-129", 10, -ERANGE, ""},
                                            {"127", 10, 0, "127"}, {"128", 10, -ERANGE, ""}};
  check_cases<s8>(kstrtos8, s8_cases, "kstrtos8");
  // 0x8000000000000000 is 2^63. It would fit in 64 unsigned bits but is one past the signed
  // maximum, so it is out of range and not read as a negative number.
  const std::vector<parse_case> ll_cases = {
      {"9223372036854775807", 10, 0, "9223372036854775807"},
      {"9223372036854775808", 10, -ERANGE, ""},
      {"-9223372036854775808", 10, 0, "-9223372036854775808"},
      {"-9223372036854775809", 10, -ERANGE, ""},
      {"0x7fffffffffffffff", 0, 0, "9223372036854775807"},
      {"0x8000000000000000", 0, -ERANGE, ""},
  };
  check_cases<long long>(kstrtoll, ll_cases, "kstrtoll");
  // 18446744073709551616 and 0x10000000000000000 are both 2^64, the first value that does not fit.
  // The last row has two errors, a number too large and a stray x, and the overflow is the one
  // reported.
  const std::vector<parse_case> ull_cases = {
      {"18446744073709551615", 10, 0, "18446744073709551615"},
      {"18446744073709551616", 10, -ERANGE, ""},
      {"0xffffffffffffffff", 16, 0, "18446744073709551615"},
      {"0x10000000000000000", 16, -ERANGE, ""},
      // all digits are read before the rest of the text is judged
      {"99999999999999999999x", 10, -ERANGE, ""},
  };
  check_cases<unsigned long long>(kstrtoull, ull_cases, "kstrtoull");
  // Hex text is a value, not a bit pattern: 0xffffffff is 4294967295, above the int maximum, and
  // must not turn into -1.
  const std::vector<parse_case> int_cases = {{"0xffffffff", 0, -ERANGE, ""}, {"0x7fffffff", 0, 0, "2147483647"}};
  check_cases<int>(kstrtoint, int_cases, "kstrtoint");
}

TEST(KstrtoxTest, BoolTakesTheKernelSpellings) {
  struct bool_case {
    const char* text;
    int rv;
    bool value;
  };
  // The first character decides, and after an o the second one does. That is why "yes" and "1\n"
  // pass, while "o" and "ox" are refused. Leading space is not skipped.
  const bool_case cases[] = {
      {"y", 0, true},    {"Y", 0, true},     {"1", 0, true},   {"yes", 0, true}, {"1\n", 0, true},
      {"n", 0, false},   {"N", 0, false},    {"0", 0, false},  {"no", 0, false}, {"on", 0, true},
      {"ON", 0, true},   {"oN", 0, true},    {"off", 0, false}, {"OFF", 0, false},
      {"o", -EINVAL, false}, {"ox", -EINVAL, false}, {"", -EINVAL, false}, {"2", -EINVAL, false},
      {" y", -EINVAL, false}, {"x", -EINVAL, false},
  };
  for (const bool_case& c : cases) {
    // Tries both start values, since with only one a write on failure could go unnoticed by
    // storing what was already there.
    for (bool start : {false, true}) {
      bool out = start;
      EXPECT_EQ(kstrtobool(c.text, &out), c.rv) << c.text;
      EXPECT_EQ(out, c.rv == 0 ? c.value : start) << c.text;
    }
  }
  // A null text must be refused with -EINVAL before it is read.
  bool out = true;
  EXPECT_EQ(kstrtobool(nullptr, &out), -EINVAL);
}

}  // namespace
