// The host's side of the deinterlace interface: register operations and their log, the
// frame buffers and descriptors, and the record bytes at their interface offsets.
#include <gtest/gtest.h>

#include <cstring>

#include <cvx_media_host/di_host.h>

namespace {

// Checks the simulated host itself: register writes are carried out and logged, a frame ties its
// buffers to the descriptors of both sites, and the context records have the expected byte layout.
// Offsets depend on the pointer size, so is32 picks between the 32-bit and the 64-bit value.
constexpr bool is32 = sizeof(void*) == 4;

class DiHost : public ::testing::Test {
 protected:
  // Registers and logs outlive a single test; without the reset, the exact log sizes checked below
  // could include earlier writes.
  void SetUp() override { cvx_host::di_host_reset(); }
};

TEST_F(DiHost, WriteBitsKeepsOtherBitsAndIsLogged) {
  reg_ops& ops = cvx_host::di_reg_ops();
  cvx_host::di_reg_preset(0xd526, 0xffffffffu);
  ops.reg_write_bits(0xd526, 0xba, 16, 8);
  // Bits 16 to 23 take 0xba, and the log keeps this merged result beside the request. Neither the
  // preset nor this query is logged, hence two writes and one read below.
  EXPECT_EQ(cvx_host::di_reg_value(0xd526), 0xffbaffffu);
  ops.reg_write(0xa201, 0x10);
  EXPECT_EQ(ops.reg_read(0xa201), 0x10u);
  ASSERT_EQ(cvx_host::di_reg_write_log().size(), 2u);
  EXPECT_EQ(cvx_host::di_format_write(cvx_host::di_reg_write_log()[0]), "BITS 0xd526[16+8] = 0xba -> 0xffbaffff");
  EXPECT_EQ(cvx_host::di_format_write(cvx_host::di_reg_write_log()[1]), "WR 0xa201 = 0x00000010");
  ASSERT_EQ(cvx_host::di_reg_read_log().size(), 1u);
  EXPECT_EQ(cvx_host::di_reg_read_log()[0], 0xa201u);
}

TEST_F(DiHost, FrameLinksDescriptorsOfBothSites) {
  cvx_host::di_frame f(1, 6);
  EXPECT_EQ(f.dae.instance_id, 1u);
  EXPECT_EQ(f.dpe.instance_id, 1u);
  EXPECT_EQ(f.dae.dae_ro_buf, f.dpe.dae_ro_buf);  // the DAE buffer is handed to both sites
  EXPECT_EQ(f.dae.dae_ro_buf->buf_idx, 6u);
  EXPECT_EQ(f.dpe.dblk_v_ro_buf->buf_idx, 6u);
  EXPECT_EQ(f.words(cvx_host::di_buffer::dblk_v).size() * 4, 138240u);
  EXPECT_EQ(f.words(cvx_host::di_buffer::inp).size() * 4, 20u);
  // 0x90c is 2316, the last whole word of the 2320 bytes. An offset that is not a multiple of 4,
  // such as 0x2, is refused as well.
  EXPECT_TRUE(f.set_word(cvx_host::di_buffer::dae, 0x90c, 7));
  EXPECT_FALSE(f.set_word(cvx_host::di_buffer::dae, 0x910, 7));  // past the 2320 bytes
  EXPECT_FALSE(f.set_word(cvx_host::di_buffer::dae, 0x2, 7));
  EXPECT_EQ(static_cast<uint32_t*>(f.dae.dae_ro_buf->data)[0x90c / 4], 7u);
}

// Record fields land at the interface's byte offsets (little-endian).
TEST_F(DiHost, RecordBytesAtInterfaceOffsets) {
  dae_fw_ctx dae{};
  dae.hw_reset_req = 0x11223344u;
  dae.hdr_flag = 0x55u;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&dae);
  // The four bytes of the value differ, so position and byte order are both checked. With 8-byte
  // pointers these fields lie 0x30 bytes further on.
  EXPECT_EQ(b[is32 ? 0x74 : 0xa4], 0x44);
  EXPECT_EQ(b[(is32 ? 0x74 : 0xa4) + 3], 0x11);
  EXPECT_EQ(b[is32 ? 0x6c : 0x9c], 0x55);
  dpe_fw_ctx dpe{};
  dpe.dbdr_flag = 0xa5u;
  dpe.ro_copy_done = 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&dpe);
  EXPECT_EQ(p[is32 ? 0x70 : 0xa0], 0xa5);
  EXPECT_EQ(p[is32 ? 0x88 : 0xb8], 1);
  ro_buffer_desc d{};
  int x = 0;
  d.data = &x;
  void* stored = nullptr;
  std::memcpy(&stored, reinterpret_cast<const unsigned char*>(&d) + (is32 ? 4 : 8), sizeof stored);
  EXPECT_EQ(stored, &x);
}

TEST_F(DiHost, BufferNames) {
  cvx_host::di_buffer b{};
  ASSERT_TRUE(cvx_host::di_buffer_from_name("dblk_h", &b));
  EXPECT_EQ(b, cvx_host::di_buffer::dblk_h);
  EXPECT_EQ(cvx_host::di_buffer_bytes(b), 15360u);
  // A name must match in full; the common start of dblk_h and dblk_v is not enough.
  EXPECT_FALSE(cvx_host::di_buffer_from_name("dblk", &b));
}

}  // namespace
