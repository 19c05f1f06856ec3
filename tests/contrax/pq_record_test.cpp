// The host side of the picture-quality records: getters, missing records, start-up state and
// the byte layout the module and host share.
#include <gtest/gtest.h>

#include <cstring>

#include <cvx_media/pq.h>
#include <cvx_media_host/pq_host.h>

namespace {

// No module is loaded here: the tests look only at what the host sets up and at where members lie
// in memory. The reset before and after each test keeps missing flags and hand-written values from
// reaching the next one. The getters are the module's way to a record and can return null, while
// the host accessors still give a reference to it.
class PqRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { cvx_host::pq_host_reset(); }
  void TearDown() override { cvx_host::pq_host_reset(); }
};

TEST_F(PqRecordTest, GettersHandOutTheRecordsOrNull) {
  EXPECT_EQ(tonix_drv_param_get(), &cvx_host::tonix_record());
  EXPECT_EQ(lc_drv_param_get(), &cvx_host::lc_record());
  EXPECT_EQ(fmeter_drv_param_get(), &cvx_host::fmeter_record());
  EXPECT_EQ(get_ct_func(), &cvx_host::ct_table());
  cvx_host::tonix_record_set_missing(true);
  cvx_host::lc_record_set_missing(true);
  cvx_host::fmeter_record_set_missing(true);
  cvx_host::ct_table_set_missing(true);
  EXPECT_EQ(tonix_drv_param_get(), nullptr);
  EXPECT_EQ(lc_drv_param_get(), nullptr);
  EXPECT_EQ(fmeter_drv_param_get(), nullptr);
  EXPECT_EQ(get_ct_func(), nullptr);
  // A reset must also lift the missing flags, or later tests would get null from the getters.
  cvx_host::pq_host_reset();
  EXPECT_NE(tonix_drv_param_get(), nullptr);
  EXPECT_NE(get_ct_func(), nullptr);
}

TEST_F(PqRecordTest, StartUpState) {
  const tonix_drv_param& t = cvx_host::tonix_record();
  EXPECT_EQ(t.tonix_enable_ptr, &cvx_host::tonix_enable());
  EXPECT_EQ(cvx_host::tonix_enable(), 1);
  // The callback stays null until a module binds it; the host fills only the pointers to its own
  // variables.
  EXPECT_EQ(t.tonix_main_cb, nullptr);

  const lc_drv_param& lc = cvx_host::lc_record();
  cvx_host::lc_host_vars& v = cvx_host::lc_vars();
  // These compare addresses, not contents: the record must point at the host's own storage.
  EXPECT_EQ(lc.lc_curve_buf, v.curve);
  EXPECT_EQ(lc.lc_prev_curve_buf, v.prev_curve);
  EXPECT_EQ(lc.lc_iir_shift, &v.iir_shift);
  EXPECT_EQ(lc.lc_dbg_row, &v.dbg_row);
  EXPECT_EQ(lc.lc_enable_ptr, &v.enable);
  EXPECT_EQ(lc.lc_iir_acc, v.iir_acc);
  EXPECT_EQ(lc.lc_tune, v.tune);
  EXPECT_EQ(lc.rsv_slot19, nullptr);

  const fmeter_drv_param& fm = cvx_host::fmeter_record();
  EXPECT_EQ(fm.fmeter_cnt, cvx_host::fmeter_counters());
  EXPECT_EQ(fm.fmeter_dbg_level, &cvx_host::fmeter_dbg_level());
}

// The byte positions a 32-bit and a 64-bit host see, read back through raw bytes.
TEST_F(PqRecordTest, ScalarMembersLandAtTheirBytes) {
  fmeter_drv_param& fm = cvx_host::fmeter_record();
  fm.fmeter_units = 0x11;
  fm.fmeter_tens = 0x22;
  fm.fmeter_hundreds = 0x33;
  fm.fmeter_score_div10 = 0x01020304;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&fm);
  // Offsets are counted in pointer sizes because the record starts with pointers. With 8-byte
  // pointers the digits sit at 24, 25 and 26 and the tenth at 28; with 4-byte pointers they sit at
  // 16, 17, 18 and 20. The byte after the third digit is padding that aligns the 32-bit value.
  const std::size_t p = sizeof(void*);
  EXPECT_EQ(b[2 * p + 8], 0x11);
  EXPECT_EQ(b[2 * p + 9], 0x22);
  EXPECT_EQ(b[2 * p + 10], 0x33);
  int32_t div10 = 0;
  // Copying the four bytes avoids an unaligned or mistyped read and gives the same answer in
  // either byte order.
  std::memcpy(&div10, b + 2 * p + 12, 4);
  EXPECT_EQ(div10, 0x01020304);

  tonix_alg_input_param in{};
  in.menu_chg_en = 1;
  in.rbase = 32;
  const unsigned char* ib = reinterpret_cast<const unsigned char*>(&in);
  // These offsets are the same for both pointer sizes: rbase is at 528, and the flag follows its
  // four bytes at 532.
  EXPECT_EQ(ib[532], 1);
  int32_t rbase = 0;
  std::memcpy(&rbase, ib + 528, 4);
  EXPECT_EQ(rbase, 32);
}

}  // namespace
