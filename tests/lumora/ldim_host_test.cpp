// The local-dimming host stand-in: record layout, register file, reserved memory, vsync clock.
#include <gtest/gtest.h>

#include <cstddef>

#include <cvx_media/ldim.h>
#include <cvx_media_host/ldim_host.h>
#include <kernel_host/kernel_host.h>

namespace {

using cvx_host::ldim_write_kind;

// Each offset is pinned so the struct matches the host's layout. Where pointers come earlier in
// the struct, the offset depends on their size: vsync_cb sits at 0x30 with 4-byte pointers and at
// 0x38 with 8-byte ones.
TEST(LumoraLdimHost, RecordLayoutIsTheHostsForThisPointerWidth) {
  const bool p32 = sizeof(void*) == 4;
  EXPECT_EQ(offsetof(ldc_fw_record, chip_type), 0x1eu);
  EXPECT_EQ(offsetof(ldc_fw_record, conf), 0x28u);
  EXPECT_EQ(offsetof(ldc_fw_record, vsync_cb), p32 ? 0x30u : 0x38u);
  EXPECT_EQ(offsetof(ldc_fw_record, cmd_cb), p32 ? 0x58u : 0x88u);
  EXPECT_EQ(offsetof(ldc_fw_conf, level_idx), p32 ? 0x17u : 0x1bu);
  EXPECT_EQ(offsetof(ldc_fw_conf, boost), p32 ? 0x28u : 0x38u);
  EXPECT_EQ(offsetof(ldc_fw_stats, glb_apl), p32 ? 0x0cu : 0x10u);
  EXPECT_EQ(offsetof(ldc_fw_stats, ext_hist), p32 ? 0x14u : 0x20u);
  EXPECT_EQ(offsetof(ext_boost, iset), 0x30u);
}

TEST(LumoraLdimHost, ResetBuildsAReadyToBindHost) {
  cvx_host::ldim_host_reset(4, 8, 12);
  ldc_fw_record* fw = cvx_ldim_get_fw();
  ASSERT_EQ(fw, &cvx_host::ldim_record());
  EXPECT_EQ(fw->para_ver, 5u);
  EXPECT_EQ(fw->para_size, sizeof(ldc_fw_record));
  EXPECT_EQ(fw->ready, 0);
  EXPECT_EQ(fw->chip_type, 4);
  ASSERT_NE(fw->conf, nullptr);
  EXPECT_EQ(fw->conf->panel->row, 8);
  EXPECT_EQ(fw->conf->panel->col, 12);
  EXPECT_EQ(fw->conf->rmem->size, 0x5e2000u);
  EXPECT_EQ(fw->conf->rmem->vaddr, cvx_host::ldim_rmem_bytes().data());
  // The extended histogram is wired up for chip type 4; the chip type 0 reset below leaves the
  // pointer null.
  EXPECT_EQ(fw->conf->stats->ext_hist, &cvx_host::ldim_ext_hist());
  cvx_host::ldim_host_reset(0, 2, 2);
  EXPECT_EQ(cvx_ldim_get_fw()->conf->stats->ext_hist, nullptr);
  EXPECT_EQ(cvx_host::ldim_rmem_size(0), 0xc7100u);
  EXPECT_EQ(cvx_host::ldim_rmem_size(2), 0x329000u);
  EXPECT_EQ(cvx_host::ldim_rmem_size(3), 0x177000u);
  // The missing flag makes the lookup return null, and the next reset has to clear it again.
  cvx_host::ldim_record_set_missing(true);
  EXPECT_EQ(cvx_ldim_get_fw(), nullptr);
  cvx_host::ldim_host_reset();
  EXPECT_NE(cvx_ldim_get_fw(), nullptr);
}

TEST(LumoraLdimHost, RegisterFileLogsEveryWriteWithItsKind) {
  cvx_host::ldim_regs_reset();
  // A preset changes the register without a log entry, so the four writes below are the whole log.
  // Bits 8 to 11 of 0xf00 read back as 0xf.
  cvx_host::ldim_reg_preset(0x5c00, 0x00000f00);
  EXPECT_EQ(ldim_rd_pixreg_bits(0x5c00, 8, 4), 0xfu);
  // The arguments are value, start bit and length. Setting bit 24 keeps the preset bits, hence
  // 0x01000f00 in the log.
  ldim_wr_reg_bits(0x5c00, 1, 24, 1);
  ldim_wr_pixreg_bits(0x147a, 3, 14, 1);  // only the field's bit lands
  ldim_wr_reg(0x1472, 0x12345678);
  ldim_wr_pixreg(0x1473, 7);
  const auto& log = cvx_host::ldim_reg_write_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(cvx_host::ldim_format_write(log[0]), "REG_BITS 0x5c00[24+1] = 0x1 -> 0x01000f00");
  EXPECT_EQ(cvx_host::ldim_format_write(log[1]), "PIX_BITS 0x147a[14+1] = 0x3 -> 0x00004000");
  EXPECT_EQ(cvx_host::ldim_format_write(log[2]), "REG 0x1472 = 0x12345678");
  EXPECT_EQ(cvx_host::ldim_format_write(log[3]), "PIX 0x1473 = 0x00000007");
  EXPECT_EQ(ldim_rd_pixreg(0x5c00), 0x01000f00u);
  // A poke also stays out of the log: 0x8 has bits 2 and 3 equal to binary 10, which reads as 2,
  // and the log still holds four entries.
  cvx_host::ldim_reg_poke(0x5d93, 0x8);
  EXPECT_EQ(ldim_rd_pixreg_bits(0x5d93, 2, 2), 2u);
  EXPECT_EQ(log.size(), 4u);
  cvx_host::ldim_regs_reset();
  EXPECT_EQ(ldim_rd_pixreg(0x5c00), 0u);
}

// A plain function pointer carries no state, so the count lives here and the test must zero it
// first.
int ticks_seen;
void count_vsync(ldc_fw_record*) { ++ticks_seen; }

TEST(LumoraLdimHost, VsyncClockRunsFromTheKernelClock) {
  cvx_host::ldim_host_reset();
  kernel_host::jiffies_set(0);
  ticks_seen = 0;
  cvx_host::ldim_record().vsync_cb = count_vsync;
  cvx_host::ldim_vsync_clock(3);
  // With a period of 3, ten jiffies hold vsyncs at 3, 6 and 9, so the callback runs three times.
  kernel_host::jiffies_advance(10);
  EXPECT_EQ(ticks_seen, 3);
  // Vsyncs fired by hand go through the same callback and counter as the clocked ones: 3 + 2 = 5.
  cvx_host::ldim_vsync(2);
  EXPECT_EQ(ticks_seen, 5);
  EXPECT_EQ(cvx_host::ldim_vsync_count(), 5u);
  // Period 0 stops the clock, so the next ten jiffies add nothing.
  cvx_host::ldim_vsync_clock(0);
  kernel_host::jiffies_advance(10);
  EXPECT_EQ(ticks_seen, 5);
  cvx_host::ldim_host_reset();
}

TEST(LumoraLdimHost, MotionAndVideoEnableAnswers) {
  cvx_host::ldim_host_reset();
  // Only three words are supplied; the rest of the caller's array must be filled with zeros, as
  // word 19 shows.
  cvx_host::ldim_set_motion({1, 2, 3});
  cvx_host::ldim_set_video_enabled(1);
  uint32_t words[LDC_MOTION_WORDS];
  kiln_get_motion(words);
  EXPECT_EQ(words[2], 3u);
  EXPECT_EQ(words[19], 0u);
  EXPECT_EQ(get_video_enabled(0), 1);
  EXPECT_EQ(cvx_host::ldim_motion_calls(), 1u);
}

}  // namespace
