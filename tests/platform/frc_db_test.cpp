/*
 * Checks the start-up contents and byte layout of the two override tables, di_db_dm and di_db_dct,
 * and the resets that restore them and the debug variables. The tables and variables are globals
 * shared between tests, so each test either resets before it looks or changes them first and
 * checks what the reset leaves. expect_start_up_table is the common check for a freshly reset
 * table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

namespace {

// Compares everything after entry 0 byte by byte, up to FRC_DB_ENTRY_MAX entries, so padding has
// to be zero as well as the named members.
void expect_start_up_table(const db_override_entry* table, const char* which) {
  EXPECT_EQ(table[0].reg, 0xffffu) << which;
  EXPECT_EQ(table[0].lsb, 0u) << which;
  EXPECT_EQ(table[0].msb, 0u) << which;
  EXPECT_EQ(table[0].value, 1u) << which;  // the module's own values win
  const unsigned char* rest = reinterpret_cast<const unsigned char*>(&table[1]);
  for (std::size_t i = 0; i < sizeof(db_override_entry) * (FRC_DB_ENTRY_MAX - 1); ++i)
    ASSERT_EQ(rest[i], 0) << which << " byte " << i;
}

TEST(FrcDbTest, TablesStartWithOnlyADisablingEndEntry) {
  cvx_host::frc_db_reset();
  expect_start_up_table(di_db_dm, "di_db_dm");
  expect_start_up_table(di_db_dct, "di_db_dct");
}

TEST(FrcDbTest, EntryLayoutIsTheHostFormat) {
  cvx_host::frc_db_reset();
  // One entry takes 12 bytes in little-endian order: 5c d2 00 00 for the register, 24 and 29, two
  // padding bytes, then 2a 00 00 00. Two entries fill the 24 expected bytes.
  di_db_dm[0] = {0xd25c, 24, 29, {0, 0}, 0x2a};
  di_db_dm[1] = {FRC_DB_END_REG, 0, 0, {0, 0}, 0};
  const unsigned char* b = reinterpret_cast<const unsigned char*>(di_db_dm);
  const unsigned char expected[24] = {0x5c, 0xd2, 0, 0, 24, 29, 0, 0, 0x2a, 0, 0, 0,
                                      0xff, 0xff, 0, 0, 0,  0,  0, 0, 0,    0, 0, 0};
  EXPECT_EQ(std::memcmp(b, expected, sizeof expected), 0);
  cvx_host::frc_db_reset();
  expect_start_up_table(di_db_dm, "di_db_dm");
}

TEST(FrcDbTest, DebugVariablesResetToStartUp) {
  frc_dbg_en = 1499;
  frc_module_log_level = 3;
  frc_module_name = "other";
  cvx_host::frc_debug_reset();
  EXPECT_EQ(frc_dbg_en, 0u);
  EXPECT_EQ(frc_module_log_level, 0u);
  EXPECT_EQ(std::string(frc_module_name), "frc");
}

TEST(FrcDbTest, HostResetRestoresEverything) {
  cvx_host::frc_record().in_hsize = 3840;
  // Left set on purpose: the host reset must also make kiln_get_fw_data return the record again.
  cvx_host::frc_record_set_missing(true);
  cvx_host::reg_preset(0x10, 1);
  KILN_WRITE_FRC_REG(0x20, 2);
  di_db_dct[0].reg = 0xa2d0;
  di_db_dct[5].value = 9;
  frc_dbg_en = 2;
  frc_module_name = "x";
  cvx_host::frc_host_reset();
  EXPECT_EQ(kiln_get_fw_data(), &cvx_host::frc_record());
  EXPECT_EQ(cvx_host::frc_record().in_hsize, 0u);
  EXPECT_EQ(KILN_READ_FRC_REG(0x10), 0u);
  EXPECT_EQ(KILN_READ_FRC_REG(0x20), 0u);
  EXPECT_TRUE(cvx_host::reg_write_log().empty());
  expect_start_up_table(di_db_dct, "di_db_dct");
  EXPECT_EQ(frc_dbg_en, 0u);
  EXPECT_EQ(std::string(frc_module_name), "frc");
}

}  // namespace
