// The tone-mapping host records: layout, fields by name and the host's PQ table.
#include <cstddef>

#include "heliox_fixture.h"

namespace heliox_test {
namespace {

// These tests check the host records that feed the module, without loading it, so they use plain
// TEST and call tmo_host_reset themselves wherever they touch the records. They set and read
// fields by name, compare the record's pointers with the storage behind them, and sample the PQ
// table at known codes. The math tests take their PQ table and its code positions from the same
// host functions.
TEST(HelioxHostRecord, FieldsByNameReadAndWriteTheRecord) {
  cvx_host::tmo_host_reset();
  int64_t v = 0;
  ASSERT_TRUE(cvx_host::tmo_param_set("tmo_sc_alpha", -5));
  EXPECT_EQ(cvx_host::tmo_param().tmo_sc_alpha, -5);
  ASSERT_TRUE(cvx_host::tmo_param_get("tmo_sc_alpha", &v));
  EXPECT_EQ(v, -5);
  ASSERT_TRUE(cvx_host::tmo_param_set("ogain_shift", -1));  // unsigned: the low 32 bits land
  ASSERT_TRUE(cvx_host::tmo_param_get("ogain_shift", &v));
  // The value comes back through an int64_t, so an unsigned field reads as 2^32 - 1, while the
  // signed field above keeps its -5.
  EXPECT_EQ(v, 4294967295);
  EXPECT_FALSE(cvx_host::tmo_param_get("no_such_field", &v));
  ASSERT_TRUE(cvx_host::tmo_sbtm_set("numpb", 4));
  EXPECT_EQ(cvx_host::tmo_sbtm().numpb, 4u);
  // Every named field is a 4-byte word of the record, none overlapping a pointer.
  for (const auto& f : cvx_host::tmo_param_fields()) {
    EXPECT_LE(f.offset + 4, sizeof(tmo_host_param)) << f.name;
    EXPECT_NE(f.offset, offsetof(tmo_host_param, force_lut_sel)) << f.name;
  }
  // Adding or removing a named field means changing this count too.
  EXPECT_EQ(cvx_host::tmo_param_fields().size(), 89u);
}

TEST(HelioxHostRecord, ResetPointsEveryPointerAtHostStorage) {
  cvx_host::tmo_host_reset();
  const tmo_host_param& p = cvx_host::tmo_param();
  // Addresses are compared, not contents: a write through the host accessor must be visible
  // through the record's pointer.
  EXPECT_EQ(p.force_lut_sel, &cvx_host::tmo_force_lut_sel());
  EXPECT_EQ(p.force_lut_val, &cvx_host::tmo_force_lut_val());
  EXPECT_EQ(p.pq_eotf_lut, cvx_host::tmo_pq_eotf_lut().data());
  EXPECT_EQ(p.base_curve, cvx_host::tmo_base_curve().data());
  EXPECT_EQ(p.tmo_hl_clip, &cvx_host::tmo_hl_clip_rec());
  EXPECT_EQ(cvx_host::tmo_record().hw_regs_buf, cvx_host::tmo_hw_regs().data());
  EXPECT_EQ(cvx_host::tmo_sbtm().pbnits, cvx_host::tmo_sbtm_pbnits().data());
  EXPECT_EQ(tmo_fw_param_get(), &cvx_host::tmo_record());
  // The getter returns null while the record is marked missing, and only the reset below restores
  // it; without that reset the state would carry over to whatever runs next.
  cvx_host::tmo_record_set_missing(true);
  EXPECT_EQ(tmo_fw_param_get(), nullptr);
  cvx_host::tmo_host_reset();
  EXPECT_EQ(tmo_fw_param_get(), &cvx_host::tmo_record());
}

TEST(HelioxHostRecord, PqTableSamplesTheCurve) {
  const auto t = cvx_host::tmo_make_pq_eotf_lut();
  EXPECT_EQ(t[0], 0u);
  // Table values are scaled so that 2^28 stands for 10000 cd/m².
  EXPECT_EQ(t[142], 268435456u);  // code 1.0 is 10000 cd/m²
  EXPECT_EQ(cvx_host::tmo_pq_eotf_code(16), 4096u);
  // From entry 16 on, entry n sits at code (n - 14) * 2048: entry 17 at 6144, entry 78 at 131072
  // and entry 142 at 262144.
  EXPECT_EQ(cvx_host::tmo_pq_eotf_code(17), 6144u);
  EXPECT_EQ(cvx_host::tmo_pq_eotf_code(142), 262144u);
  // Code 0.5 (131072) is about 92.2 cd/m².
  EXPECT_NEAR(t[78] / 268435456.0 * 10000.0, 92.2457, 0.01);
  // Strictly rising entries mean no segment is flat, so interpolating between neighbours keeps the
  // order of codes.
  for (unsigned n = 1; n < 143; ++n) EXPECT_GT(t[n], t[n - 1]) << n;
}

}  // namespace
}  // namespace heliox_test
