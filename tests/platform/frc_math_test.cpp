/*
 * Checks the integer helpers floor_rs, ceil_rx and negative_convert against worked tables, and the
 * two shifts also against floating-point division. Floor and ceiling differ only when the division
 * leaves a remainder: -7 / 2 gives -4 and -3, while -8 / 4 gives -2 for both.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <cvx_media/frc.h>

namespace {

struct shift_case {
  int value;
  int shift;
  int floor;
  int ceil;
};

TEST(FrcMathTest, FloorAndCeilingOfAPowerOfTwoDivision) {
  // INT_MAX / 2^31 lies just below 1, hence 0 and 1; a ceiling formed by first adding 2^31 - 1
  // would overflow int here.
  const shift_case cases[] = {
      {7, 1, 3, 4},      {-7, 1, -4, -3},  {8, 2, 2, 2},     {9, 2, 2, 3},
      {-8, 2, -2, -2},   {-9, 2, -3, -2},  {0, 5, 0, 0},     {5, 0, 5, 5},
      {-1, 4, -1, 0},    {1, 4, 0, 1},     {1, 31, 0, 1},    {-1, 31, -1, 0},
      {INT_MAX, 31, 0, 1}, {INT_MIN, 31, -1, -1}, {INT_MAX, 1, 1073741823, 1073741824},
      {INT_MIN, 0, INT_MIN, INT_MIN},
      // shift counts outside 0..31 are clamped
      {-7, -3, -7, -7},  {INT_MIN, 40, -1, -1}, {INT_MAX, 99, 0, 1},
  };
  for (const shift_case& c : cases) {
    EXPECT_EQ(floor_rs(c.value, c.shift), c.floor) << c.value << " >> " << c.shift;
    EXPECT_EQ(ceil_rx(c.value, c.shift), c.ceil) << c.value << " >> " << c.shift;
  }
}

TEST(FrcMathTest, AgreesWithRealDivisionOverARange) {
  for (int shift = 0; shift <= 6; ++shift) {
    // Dividing these small integers by a power of two is exact in a double, so std::floor and
    // std::ceil give an exact reference.
    const double d = std::ldexp(1.0, shift);
    for (int v = -300; v <= 300; ++v) {
      ASSERT_EQ(floor_rs(v, shift), static_cast<int>(std::floor(v / d))) << v << " " << shift;
      ASSERT_EQ(ceil_rx(v, shift), static_cast<int>(std::ceil(v / d))) << v << " " << shift;
    }
  }
}

TEST(FrcMathTest, NegativeConvertSignExtendsTheField) {
  struct field_case {
    int field;
    int bits;
    int value;
  };
  // Bits above the field are dropped before the sign is extended: 0x12f0 in 8 bits is 0xf0, and
  // 240 - 256 = -16.
  const field_case cases[] = {
      {0x1ff, 9, -1},     {0x0ff, 9, 255},      {0x100, 9, -256},  {0x080, 8, -128},
      {0x07f, 8, 127},    {0x1, 1, -1},         {0x0, 1, 0},       {0x1234, 8, 0x34},
      {0x12f0, 8, -16},   {0x7ff, 11, -1},      {0x400, 11, -1024}, {0x3ff, 11, 1023},
      {-1, 32, -1},       {INT_MIN, 32, INT_MIN}, {INT_MAX, 32, INT_MAX}, {-5, 16, -5},
      {0x8000, 16, -32768},
      // widths outside 1..32 are clamped
      {0x1, 0, -1},       {0x2, -4, 0},         {-2, 40, -2},
  };
  for (const field_case& c : cases)
    EXPECT_EQ(negative_convert(c.field, c.bits), c.value) << std::hex << c.field << " bits " << std::dec << c.bits;
}

}  // namespace
