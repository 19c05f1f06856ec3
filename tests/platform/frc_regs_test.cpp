/*
 * Checks the register model of the test host. The KILN_ macros are the module's way in, while the
 * cvx_host functions preset or poke values and expose the write log. Both sides work on one shared
 * store, which the fixture clears around each test. A macro write changes the register and adds a
 * log record with the resulting value; a preset or poke changes the register alone.
 * frc_config_reg_value stands apart: it merges bits in the caller's variable and logs nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

namespace {

using cvx_host::write_kind;

class FrcRegsTest : public ::testing::Test {
 protected:
  void SetUp() override { cvx_host::regs_reset(); }
  void TearDown() override { cvx_host::regs_reset(); }
};

TEST_F(FrcRegsTest, ReadsPresetUntilWrittenAndZeroOtherwise) {
  EXPECT_EQ(KILN_READ_FRC_REG(0x80a3), 0u);
  cvx_host::reg_preset(0x80a3, 0x5);
  EXPECT_EQ(KILN_READ_FRC_REG(0x80a3), 0x5u);
  KILN_WRITE_FRC_REG(0x80a3, 0x9);
  EXPECT_EQ(KILN_READ_FRC_REG(0x80a3), 0x9u);
  cvx_host::reg_poke(0x80d0, 0x80000100u);
  EXPECT_EQ(KILN_READ_FRC_REG(0x80d0), 0x80000100u);
  EXPECT_EQ(cvx_host::reg_value(0x80d0), 0x80000100u);
  EXPECT_EQ(cvx_host::reg_write_log().size(), 1u);  // a poke is the hardware, not a write
  cvx_host::regs_reset();
  EXPECT_EQ(KILN_READ_FRC_REG(0x80a3), 0u);
  EXPECT_EQ(KILN_READ_FRC_REG(0x80d0), 0u);
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

TEST_F(FrcRegsTest, EveryWriteIsLoggedInOrderWithItsKind) {
  // The two writes to 0x8c04 must stay separate log records although the second replaces the value
  // of the first.
  KILN_WRITE_FRC_REG_BY_CPU(0x8c04, 0x21b);
  KILN_WRITE_FRC_REG(0x8c04, 0x21c);
  KILN_WRITE_FRC_BITS(0x80af, 1, 0, 1);
  const std::vector<cvx_host::reg_write>& log = cvx_host::reg_write_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, write_kind::by_cpu);
  EXPECT_EQ(log[1].kind, write_kind::reg);
  EXPECT_EQ(log[2].kind, write_kind::bits);
  EXPECT_EQ(log[1].reg, 0x8c04u);
  EXPECT_EQ(log[1].value, 0x21cu);
  EXPECT_EQ(log[1].result, 0x21cu);
  EXPECT_EQ(log[2].lsb, 0u);
  EXPECT_EQ(log[2].width, 1u);
  // Whole-register writes print the value in eight digits. A bits write prints the field as
  // [lsb+width], the value as the caller passed it, then the register after the write.
  EXPECT_EQ(cvx_host::format_write(log[0]), "BY_CPU 0x8c04 = 0x0000021b");
  EXPECT_EQ(cvx_host::format_write(log[1]), "REG 0x8c04 = 0x0000021c");
  EXPECT_EQ(cvx_host::format_write(log[2]), "BITS 0x80af[0+1] = 0x1 -> 0x00000001");
  EXPECT_STREQ(cvx_host::write_kind_name(write_kind::reg), "REG");
  EXPECT_STREQ(cvx_host::write_kind_name(write_kind::by_cpu), "BY_CPU");
  EXPECT_STREQ(cvx_host::write_kind_name(write_kind::bits), "BITS");
  // Drops the history only; regs_reset is the call that clears values as well.
  cvx_host::reg_write_log_clear();
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  EXPECT_EQ(KILN_READ_FRC_REG(0x8c04), 0x21cu);  // values stay
}

TEST_F(FrcRegsTest, BitsWriteReplacesOnlyTheField) {
  struct bits_case {
    uint32_t before;
    uint32_t value;
    uint32_t lsb;
    uint32_t width;
    uint32_t after;
    const char* text;
  };
  // The value is cut to the width, so 0x1ff in 8 bits writes 0xff. In the first row the field mask
  // is 0xff << 4 = 0xff0, and clearing it leaves 0xfffff00f. Width 32 and lsb 32 matter because a
  // plain C shift of a 32-bit value by 32 is undefined. Width 0 and lsb 32 change nothing but are
  // still logged.
  const bits_case cases[] = {
      {0xffffffffu, 0x0, 4, 8, 0xfffff00fu, "BITS 0x1234[4+8] = 0x0 -> 0xfffff00f"},
      {0x00000000u, 0x1ff, 0, 8, 0x000000ffu, "BITS 0x1234[0+8] = 0x1ff -> 0x000000ff"},
      {0xa5a5a5a5u, 0x12345678, 0, 32, 0x12345678u, "BITS 0x1234[0+32] = 0x12345678 -> 0x12345678"},
      {0x00000000u, 0x1, 31, 1, 0x80000000u, "BITS 0x1234[31+1] = 0x1 -> 0x80000000"},
      {0x7fffffffu, 0x0, 31, 1, 0x7fffffffu, "BITS 0x1234[31+1] = 0x0 -> 0x7fffffff"},
      {0x00000000u, 0xf, 30, 4, 0xc0000000u, "BITS 0x1234[30+4] = 0xf -> 0xc0000000"},  // no bits past 31
      {0x0000abcdu, 0xffff, 8, 0, 0x0000abcdu, "BITS 0x1234[8+0] = 0xffff -> 0x0000abcd"},
      {0x0000abcdu, 0xffff, 32, 4, 0x0000abcdu, "BITS 0x1234[32+4] = 0xffff -> 0x0000abcd"},
      {0x12345678u, 0x9, 12, 4, 0x12349678u, "BITS 0x1234[12+4] = 0x9 -> 0x12349678"},
  };
  for (const bits_case& c : cases) {
    // Also empties the log, so that record 0 below belongs to this case.
    cvx_host::regs_reset();
    cvx_host::reg_preset(0x1234, c.before);
    KILN_WRITE_FRC_BITS(0x1234, c.value, c.lsb, c.width);
    EXPECT_EQ(KILN_READ_FRC_REG(0x1234), c.after) << c.text;
    ASSERT_EQ(cvx_host::reg_write_log().size(), 1u) << c.text;
    EXPECT_EQ(cvx_host::reg_write_log()[0].result, c.after) << c.text;
    EXPECT_EQ(cvx_host::format_write(cvx_host::reg_write_log()[0]), c.text);
  }
}

TEST_F(FrcRegsTest, ConfigRegValueMergesUnderTheMask) {
  struct merge_case {
    uint32_t value;
    uint32_t mask;
    uint32_t image;
    uint32_t result;
  };
  // The expected result is (image & ~mask) | (value & mask). In the first row 0x12345678 loses its
  // 0x600 to become 0x12345078, then gains 0xa00. Value bits outside the mask are ignored, as the
  // second row shows.
  const merge_case cases[] = {
      {0x00000a00u, 0x00000f00u, 0x12345678u, 0x12345a78u},
      {0xffffffffu, 0x000000f0u, 0x00000000u, 0x000000f0u},
      {0xffffffffu, 0x00000000u, 0x12345678u, 0x12345678u},
      {0x87654321u, 0xffffffffu, 0x12345678u, 0x87654321u},
      {0x00000000u, 0x80000001u, 0xffffffffu, 0x7ffffffeu},
  };
  for (const merge_case& c : cases) {
    uint32_t image = c.image;
    frc_config_reg_value(c.value, c.mask, &image);
    EXPECT_EQ(image, c.result) << std::hex << c.value << " " << c.mask << " " << c.image;
  }
  frc_config_reg_value(1, 1, nullptr);  // no image, nothing to do
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
}

}  // namespace
