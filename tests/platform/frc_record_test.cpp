/*
 * Checks that three views of the host record agree: the C++ struct, the table of named fields and
 * the bytes in memory. frc_record_set and frc_record_get address a field by name and element
 * index, while the tests look at the same memory through bytes() and the struct members. The
 * record is one shared object that kiln_get_fw_data hands out unless it is marked missing.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

namespace {

// Resets the host on both sides of a test, so that a test neither starts from a changed record nor
// leaves its bytes or the missing mark to the next one.
class FrcRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { cvx_host::frc_host_reset(); }
  void TearDown() override { cvx_host::frc_host_reset(); }
  // Points into the live record and copies nothing, so later writes show through it. Reading as
  // unsigned char is allowed for an object of any type.
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(&cvx_host::frc_record()); }
};

// offset is written by hand and cxx_offset comes from the compiler, so a struct member that moves
// is caught even if the field table moves with it.
struct expected_field {
  const char* name;
  std::size_t offset;  // byte offset of the host's layout
  std::size_t size;
  bool is_signed;
  std::size_t count;
  std::size_t cxx_offset;  // where the record puts it
};

// The name string and the offsetof come from the same token, so a row cannot name one member and
// measure another; a member that no longer exists stops the build.
#define FIELD(name, off, size, sgn, count) {#name, off, size, sgn, count, offsetof(frc_host_data, name)}

TEST_F(FrcRecordTest, FieldTableMatchesTheHostLayout) {
  // motion_report counts as 26 values of 4 bytes, because each of its 13 entries is an index and a
  // value.
  const std::vector<expected_field> expected = {
      FIELD(version, 0, 1, false, 64),        FIELD(in_hsize, 64, 2, false, 1),
      FIELD(in_vsize, 66, 2, false, 1),       FIELD(bbd_vcut_ofst, 72, 2, false, 1),
      FIELD(bbd_hcut_ofst, 74, 2, false, 1),  FIELD(align_mode, 96, 1, true, 1),
      FIELD(chip_id, 101, 1, false, 1),       FIELD(me_patch_in, 105, 1, false, 1),
      FIELD(mix_req, 106, 1, false, 1),       FIELD(mix_cnt, 107, 1, false, 1),
      FIELD(n2m, 116, 4, false, 1),           FIELD(frc_n, 120, 1, false, 1),
      FIELD(frc_m, 121, 1, false, 1),         FIELD(out_hsize, 124, 4, false, 1),
      FIELD(out_vsize, 128, 4, false, 1),     FIELD(memc_level, 132, 1, false, 1),
      FIELD(dejudder_level_1, 133, 1, false, 1), FIELD(dr_out, 135, 1, false, 1),
      FIELD(dr_in, 136, 1, false, 1),         FIELD(deblur_level, 140, 1, false, 1),
      FIELD(dm_patch_cond, 141, 1, false, 1), FIELD(me_patch_in2, 147, 1, false, 1),
      FIELD(game_mode, 148, 1, false, 1),     FIELD(vendor, 172, 1, false, 1),
      FIELD(base_TC_level, 173, 1, false, 1), FIELD(glb_mv_x, 180, 2, true, 1),
      FIELD(glb_mv_y, 182, 2, true, 1),       FIELD(motion_report, 196, 4, false, 26),
  };
  const std::vector<cvx_host::record_field>& fields = cvx_host::frc_record_fields();
  // With equal counts and each expected name found below, the table has no room for a field that
  // is not listed here.
  ASSERT_EQ(fields.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const expected_field& e = expected[i];
    const cvx_host::record_field* f = cvx_host::frc_record_field(e.name);
    ASSERT_NE(f, nullptr) << e.name;
    EXPECT_EQ(f->offset, e.offset) << e.name;
    EXPECT_EQ(f->offset, e.cxx_offset) << e.name;
    EXPECT_EQ(f->size, e.size) << e.name;
    EXPECT_EQ(f->is_signed, e.is_signed) << e.name;
    EXPECT_EQ(f->count, e.count) << e.name;
  }
  // the data fields end where the host's own bytes start
  EXPECT_EQ(196u + 13u * 8u, 300u);
  // mc_vsync_cb is a member of the record and still has no entry in the field table. "VERSION"
  // fails because the lookup respects case.
  for (const char* not_a_field : {"rsv_68", "input_cfg_cb", "mc_vsync_cb", "rsv_slot5", "", "VERSION"})
    EXPECT_EQ(cvx_host::frc_record_field(not_a_field), nullptr) << not_a_field;
}

TEST_F(FrcRecordTest, SetWritesLittleEndianBytesOfTheFieldSize) {
  struct set_case {
    const char* name;
    std::size_t index;
    int64_t value;
    std::size_t offset;
    std::vector<unsigned char> bytes;
    int64_t read_back;
  };
  // read_back shows what the size and sign of the field make of the value: 0x80 in the signed byte
  // align_mode reads as -128, 0x1a5 in the unsigned byte chip_id keeps 0xa5, and 0xffffffff in
  // out_vsize stays positive. Index 25 of motion_report lands at 196 + 25 * 4 = 296.
  const std::vector<set_case> cases = {
      {"in_hsize", 0, 0x1234, 64, {0x34, 0x12}, 0x1234},
      {"in_vsize", 0, 0x10870, 66, {0x70, 0x08}, 0x0870},  // only the field's two bytes land
      {"n2m", 0, 0x01020304, 116, {0x04, 0x03, 0x02, 0x01}, 0x01020304},
      {"out_vsize", 0, 0xffffffff, 128, {0xff, 0xff, 0xff, 0xff}, 0xffffffff},
      {"align_mode", 0, -1, 96, {0xff}, -1},
      {"align_mode", 0, 0x80, 96, {0x80}, -128},
      {"chip_id", 0, 0x1a5, 101, {0xa5}, 0xa5},
      {"glb_mv_x", 0, -2, 180, {0xfe, 0xff}, -2},
      {"glb_mv_y", 0, 0x8000, 182, {0x00, 0x80}, -32768},
      {"motion_report", 0, 11, 196, {0x0b, 0, 0, 0}, 11},
      {"motion_report", 25, 0xdeadbeef, 296, {0xef, 0xbe, 0xad, 0xde}, 0xdeadbeef},
      {"version", 63, 'z', 63, {'z'}, 'z'},
      {"base_TC_level", 0, 9, 173, {9}, 9},
  };
  for (const set_case& c : cases) {
    // Starts each case from zero, so that the nonzero bytes counted below belong to this case
    // alone.
    cvx_host::frc_record_reset();
    ASSERT_TRUE(cvx_host::frc_record_set(c.name, c.index, c.value)) << c.name;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(bytes()[c.offset + i], c.bytes[i]) << c.name << " byte " << i;
    // nothing else changed
    std::size_t nonzero = 0;
    // The bytes of the field were compared in place above, so an equal number of nonzero bytes in
    // the whole record means that none was set elsewhere.
    for (std::size_t i = 0; i < sizeof(frc_host_data); ++i) nonzero += bytes()[i] != 0;
    std::size_t expected_nonzero = 0;
    for (unsigned char b : c.bytes) expected_nonzero += b != 0;
    EXPECT_EQ(nonzero, expected_nonzero) << c.name;
    int64_t v = 0;
    ASSERT_TRUE(cvx_host::frc_record_get(c.name, c.index, &v));
    EXPECT_EQ(v, c.read_back) << c.name;
  }
}

TEST_F(FrcRecordTest, GetReadsWhatTheModuleWrote) {
  frc_host_data& rec = cvx_host::frc_record();
  rec.motion_report[12].index = 12;
  rec.motion_report[12].value = 0x00ff00ffu;
  rec.glb_mv_x = -300;
  std::strcpy(rec.version, "v1");
  int64_t v = 0;
  // The index counts 4-byte values, not entries: entry 12 has its index at 2 * 12 = 24 and its
  // value at 25.
  ASSERT_TRUE(cvx_host::frc_record_get("motion_report", 24, &v));
  EXPECT_EQ(v, 12);
  ASSERT_TRUE(cvx_host::frc_record_get("motion_report", 25, &v));
  EXPECT_EQ(v, 0x00ff00ff);
  ASSERT_TRUE(cvx_host::frc_record_get("glb_mv_x", 0, &v));
  EXPECT_EQ(v, -300);
  ASSERT_TRUE(cvx_host::frc_record_get("version", 1, &v));
  EXPECT_EQ(v, '1');
}

TEST_F(FrcRecordTest, IndexAndNameAreBounded) {
  // A marker that a failed get must leave alone; it is compared after all the refused calls.
  int64_t v = 77;
  EXPECT_FALSE(cvx_host::frc_record_get("motion_report", 26, &v));
  EXPECT_FALSE(cvx_host::frc_record_set("motion_report", 26, 1));
  EXPECT_FALSE(cvx_host::frc_record_get("version", 64, &v));
  EXPECT_FALSE(cvx_host::frc_record_set("in_hsize", 1, 1));
  EXPECT_FALSE(cvx_host::frc_record_get("no_such_field", 0, &v));
  EXPECT_FALSE(cvx_host::frc_record_set("no_such_field", 0, 1));
  EXPECT_EQ(v, 77);
  // Index 26 would land at 196 + 26 * 4 = 300, the first byte after the data fields.
  EXPECT_EQ(bytes()[300], 0);
}

TEST_F(FrcRecordTest, RecordCanBeMissingAndResetClearsIt) {
  EXPECT_EQ(kiln_get_fw_data(), &cvx_host::frc_record());
  EXPECT_EQ(kiln_get_fw_data(), kiln_get_fw_data());
  cvx_host::frc_record_set_missing(true);
  EXPECT_EQ(kiln_get_fw_data(), nullptr);
  cvx_host::frc_record_set_missing(false);
  EXPECT_EQ(kiln_get_fw_data(), &cvx_host::frc_record());

  // Makes each byte nonzero and marks the record missing, so the reset has to undo both for the
  // checks below to pass.
  std::memset(&cvx_host::frc_record(), 0xab, sizeof(frc_host_data));
  cvx_host::frc_record_set_missing(true);
  cvx_host::frc_record_reset();
  EXPECT_EQ(kiln_get_fw_data(), &cvx_host::frc_record());
  for (std::size_t i = 0; i < sizeof(frc_host_data); ++i) ASSERT_EQ(bytes()[i], 0) << i;
  EXPECT_EQ(cvx_host::frc_record().mc_vsync_cb, nullptr);
}

}  // namespace
