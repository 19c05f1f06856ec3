// Active-window propagation: every processing block works in its own downscaled domain and
// needs the black-bar box in its own window registers. At input configuration they all get
// the full frame.
#include <kernel/printk.h>

#include <cvx_media/frc.h>

#include "bbd.h"

namespace {

// Divides by 2^s, rounding up, so a partial block at the edge still counts: 1921 with s = 3 gives
// 240 + 1 = 241. The mask keeps the shift below 32, where it is defined.
uint32_t ceil_shr(uint32_t v, uint32_t s) {
  s &= 31u;
  return (v >> s) + ((v & ((1u << s) - 1u)) != 0 ? 1u : 0u);
}

// a must be a power of two, because the mask is built from a - 1.
uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1u) & ~(a - 1u); }

}  // namespace

extern "C" {

// Without a host record it returns before the first register write, so the windows keep their
// previous contents.
void frc_bbd_init_xyxy(void) {
  struct frc_host_data* rec = kiln_get_fw_data();
  if (rec == nullptr) {
    printk(KERN_INFO "frc_data_alg: init failed\n");
    return;
  }
  // Every window below derives from the padded size: 1080 lines stay 1080 at 8 but become 1088 at
  // 16.
  const uint32_t a = rec->align_mode == 0 ? 8u : 16u;
  const uint32_t W = align_up(rec->in_hsize, a);
  const uint32_t H = align_up(rec->in_vsize, a);

  const uint32_t r812d = KILN_READ_FRC_REG(0x812D);
  const uint32_t r812b = KILN_READ_FRC_REG(0x812B);
  const uint32_t hs = (r812d >> 6) & 3u;
  const uint32_t vs = (r812d >> 4) & 3u;
  const uint32_t hr = (r812b >> 19) & 7u;
  const uint32_t vr = (r812b >> 16) & 7u;

  // ME domain, then the region domain below it. Unsigned: a zero size wraps to all ones.
  const uint32_t Wm = ceil_shr(W, hs);
  // With H = 1088, vs = 2 and vr = 3, Hm is 272 and Hr is 34.
  const uint32_t Hm = ceil_shr(H, vs);
  const uint32_t Wr = ceil_shr(Wm, hr);
  const uint32_t Hr = ceil_shr(Hm, vr);

  // Ends are inclusive, hence size less one, with the horizontal value in the upper half.
  KILN_WRITE_FRC_REG_BY_CPU(0xA109, (Hm - 1u) | ((Wm - 1u) << 16));
  KILN_WRITE_FRC_REG_BY_CPU(0xA10B, (Hr - 1u) | ((Wr - 1u) << 16));
  uint32_t image = KILN_READ_FRC_REG(0xA10C);
  frc_config_reg_value(0, 0x3FFu, &image);
  KILN_WRITE_FRC_REG_BY_CPU(0xA10C, image);
  // Column bounds multiply before dividing to keep the remainder: Wr = 62 gives 15, 31 and 46,
  // where 3 * (62 / 4) would give 45.
  KILN_WRITE_FRC_REG_BY_CPU(0xA10D, ((2u * Wr) / 4u) | ((Wr / 4u) << 16));
  KILN_WRITE_FRC_REG_BY_CPU(0xA10E, (Wr - 1u) | (((3u * Wr) / 4u) << 16));
  KILN_WRITE_FRC_REG_BY_CPU(0xA10F, Hr / 3u);
  KILN_WRITE_FRC_REG_BY_CPU(0xA110, (Hr - 1u) | (((2u * Hr) / 3u) << 16));

  // Horizontal sits in the low half here, the reverse of rg_end below, so the two words are not
  // interchangeable.
  const uint32_t vp_end = (Wr - 1u) | ((Hr - 1u) << 16);
  KILN_WRITE_FRC_REG_BY_CPU(0xAF03, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xAF04, vp_end);
  KILN_WRITE_FRC_REG_BY_CPU(0xAF05, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xAF06, vp_end);
  KILN_WRITE_FRC_REG_BY_CPU(0xAF58, ((Wr / 4u) << 8) | (((2u * Wr) / 4u) << 20));
  KILN_WRITE_FRC_REG_BY_CPU(0xAF59, ((3u * Wr) / 4u) | ((Wr - 1u) << 12));
  // Fields are not masked, so Hr / 3 must stay below 256 or it runs into the field at bit 8.
  KILN_WRITE_FRC_REG_BY_CPU(0xAF5A, (Hr / 3u) | (((2u * Hr) / 3u) << 8) | ((Hr - 1u) << 20));

  const uint32_t rg_end = (Hr - 1u) | ((Wr - 1u) << 16);
  const uint32_t col12 = (Wr / 4u) | (((2u * Wr) / 4u) << 16);
  const uint32_t col3e = ((3u * Wr) / 4u) | ((Wr - 1u) << 16);
  const uint32_t row1 = (Hr / 3u) << 16;
  const uint32_t row2e = ((2u * Hr) / 3u) | ((Hr - 1u) << 16);
  KILN_WRITE_FRC_REG_BY_CPU(0xE40A, rg_end);
  KILN_WRITE_FRC_REG_BY_CPU(0xB002, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xB003, rg_end);
  KILN_WRITE_FRC_REG_BY_CPU(0xB013, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0xB012, col12);
  KILN_WRITE_FRC_REG_BY_CPU(0xB011, col3e);
  KILN_WRITE_FRC_REG_BY_CPU(0xB015, row1);
  KILN_WRITE_FRC_REG_BY_CPU(0xB014, row2e);
  KILN_WRITE_FRC_REG_BY_CPU(0x8B01, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0x8B02, (Hm - 1u) | ((Wm - 1u) << 16));
  KILN_WRITE_FRC_REG_BY_CPU(0x8B88, 0);
  KILN_WRITE_FRC_REG_BY_CPU(0x8B87, col12);
  KILN_WRITE_FRC_REG_BY_CPU(0x8B86, col3e);
  KILN_WRITE_FRC_REG_BY_CPU(0x8B8A, row1);
  KILN_WRITE_FRC_REG_BY_CPU(0x8B89, row2e);
  // Takes the full padded size, not the last coordinate.
  KILN_WRITE_FRC_REG_BY_CPU(0x8126, H | (W << 16));
}

// Per-frame window updates follow the detected box; they come with bar detection.
void frc_bbd_inp_window_ctrl(void) {}
void frc_bbd_dae_window_ctrl(void) {}
void frc_bbd_mc_window_ctrl(void) {}

}  // extern "C"
