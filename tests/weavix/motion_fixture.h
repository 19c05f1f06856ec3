// Frame sequences for the deinterlace motion tests: a scene is given by the per-pixel values
// the algorithms work on, and turned into the raw statistics words and registers the hardware
// would report for them at the scene's sizes.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "weavix_fixture.h"

namespace weavix_test {

// Statistics words (byte offsets) and registers behind the motion decisions.
namespace at {
constexpr uint32_t fd_luma(uint32_t w) { return 0x774 + 16 * w + 12; }
constexpr uint32_t dif02(uint32_t w) { return 0x7d4 + 20 * w; }
constexpr uint32_t new_dif01(uint32_t w) { return 0x7d4 + 20 * w + 8; }
constexpr uint32_t grad_p = 0x714;
constexpr uint32_t grad_n = 0x718;
constexpr uint32_t detail_h = 0x2f4;  // output buffer
constexpr uint32_t detail_v = 0x2f0;
constexpr uint32_t mv_hist_reg = 0xa228;  // two 16-bit bins per register
constexpr uint32_t dtl_tot_reg = 0xa226;
constexpr uint32_t zmv_reg = 0xa227;
}  // namespace at

// The scalings of the motion statistics, as the analysis site applies them.
inline int64_t div0(int64_t n, int64_t d) { return d == 0 ? 0 : n / d; }
inline int64_t per_pixel_of(int64_t x, int64_t w, int64_t h) { return div0(div0(x * 16, w) * 16, h); }
inline int64_t detail_of(int64_t x, int64_t w, int64_t h) { return div0(div0(x, w) * 64, h); }
inline int64_t glb_mot_of(int64_t x, int64_t w, int64_t h) { return div0(div0(x, w) * 256, h); }

// The smallest raw value whose scaled value is v: q steps of w from an estimate below it.
template <typename F>
int64_t raw_for(int64_t v, int64_t w, int64_t q, F scaled) {
  if (w <= 0) return 0;  // a zero size scales everything to 0
  int64_t x = q > 0 ? q * w : 0;
  while (scaled(x) < v) x += w;
  if (scaled(x) != v) ADD_FAILURE() << "no raw value scales to " << v;
  return x;
}
// Per pixel: x = ceil(ceil(v h / 16) w / 16) is exact for sizes above 15; sign-symmetric.
inline int64_t raw_per_pixel(int64_t v, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return 0;
  if (v < 0) return -raw_per_pixel(-v, w, h);
  const int64_t t = (v * h + 15) / 16;
  const int64_t x = (t * w + 15) / 16;
  if (per_pixel_of(x, w, h) != v) ADD_FAILURE() << "no raw value scales to " << v;
  return x;
}
inline int64_t raw_detail(int64_t v, int64_t w, int64_t h) {
  if (h <= 0) return 0;
  return raw_for(v, w, v * h / 64 - 1, [&](int64_t r) { return detail_of(r, w, h); });
}
inline int64_t raw_glb_mot(int64_t v, int64_t w, int64_t h) {
  if (h <= 0) return 0;
  return raw_for(v, w, v * h / 256 - 1, [&](int64_t r) { return glb_mot_of(r, w, h); });
}

struct scene {
  uint16_t nr_w = 720, nr_h = 240, me_w = 720, me_h = 240;
  uint32_t format_flags = 0x8080;
  uint32_t v_sig_fmt = 0;
  int64_t detail_h = 0, detail_v = 0;  // scaled detail
  int64_t diff02 = 0;                  // per pixel; also sets the global motion
  int64_t dif02_raw = -1;              // the raw frame difference instead, when >= 0
  int64_t diff01 = 0, grad = 0;
  int64_t apl = 0;  // per pixel: the picture luma, seen as APL and as the flicker luma
  // Raw output-site values of the still-picture check, when >= 0.
  int64_t luma_raw = -1;   // whole-picture luma sum
  int64_t luma4_raw = 0;   // window 4
  int64_t grad_raw = INT64_MIN;  // positive minus negative gradient sum
  int64_t win_dif02_raw = 0;     // frame difference of each of the five windows
  uint32_t mv_bins[48] = {};
  uint32_t tot_cnt = 0, zmv_cnt = 0;
  uint32_t dbdr_flag = 0;
  uint32_t dpe_v_sig_fmt = 0;
  uint32_t dpe_format_flags = 0x8080;
};

class Motion : public Weavix {
 protected:
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
    // Forget the default-list values: the statistics registers read what each scene presets.
    cvx_host::di_regs_reset();
  }

  di_core_param& param() { return di_param_of(0); }
  di_frame_state& slot() { return di_slot(0, 0); }
  tnr1_core_param& tnr1_of(unsigned inst) { return sym<tnr1_core_param>("tnr1_alg_fw")[inst]; }
  dct_core_param& dct_of(unsigned inst) { return sym<dct_core_param>("dct_alg_fw")[inst]; }
  di_mot_counters& counters() { return *sym<di_mot_counters>("di_mot_cnt"); }
  uint8_t flicker() { return param().di.fw_mot_state[DI_MOT_FLICKER]; }

  // The scene's words into both sites' buffers and the analysis registers.
  void load(const scene& s) {
    f_.dae.nr_xsize = s.nr_w;
    f_.dae.nr_ysize = s.nr_h;
    f_.dae.me_xsize = s.me_w;
    f_.dae.me_ysize = s.me_h;
    f_.dae.format_flags = s.format_flags;
    f_.dae.v_sig_fmt = s.v_sig_fmt;
    f_.dpe.format_flags = s.dpe_format_flags;
    f_.dpe.v_sig_fmt = s.dpe_v_sig_fmt;
    f_.dpe.dbdr_flag = s.dbdr_flag;
    const int64_t w = s.me_w, h = s.me_h;
    const int64_t d02 = s.dif02_raw >= 0 ? s.dif02_raw : raw_per_pixel(s.diff02, w, h);
    word(cvx_host::di_buffer::dae, at::dif02(5), d02);
    word(cvx_host::di_buffer::dae, at::new_dif01(5), raw_per_pixel(s.diff01, w, h));
    word(cvx_host::di_buffer::dae, at::fd_luma(5), raw_per_pixel(s.apl, w, h));
    if (s.luma_raw >= 0) word(cvx_host::di_buffer::dae, at::fd_luma(5), s.luma_raw);
    word(cvx_host::di_buffer::dae, at::fd_luma(4), s.luma4_raw);
    for (uint32_t k = 0; k < 5; ++k) word(cvx_host::di_buffer::dae, at::dif02(k), s.win_dif02_raw);
    const int64_t g = s.grad_raw != INT64_MIN ? s.grad_raw : raw_per_pixel(s.grad, w, h);
    word(cvx_host::di_buffer::dae, at::grad_p, g > 0 ? g : 0);
    word(cvx_host::di_buffer::dae, at::grad_n, g < 0 ? -g : 0);
    word(cvx_host::di_buffer::dpe, at::detail_h, raw_detail(s.detail_h, s.nr_w, s.nr_h));
    word(cvx_host::di_buffer::dpe, at::detail_v, raw_detail(s.detail_v, s.nr_w, s.nr_h));
    for (uint32_t i = 0; i < 24; ++i) {
      const uint32_t v = (s.mv_bins[2 * i] & 0xffff) | (s.mv_bins[2 * i + 1] << 16);
      cvx_host::di_reg_preset(at::mv_hist_reg + i, v);
      f_.set_word(cvx_host::di_buffer::dae, 0x5ec + 4 * i, v);
    }
    cvx_host::di_reg_preset(at::dtl_tot_reg, s.tot_cnt & 0xffff);
    cvx_host::di_reg_preset(at::zmv_reg, s.zmv_cnt & 0xffff);
  }
  void word(cvx_host::di_buffer b, uint32_t off, int64_t v) { f_.set_word(b, off, static_cast<uint32_t>(v)); }

  // One frame whose analysis site sees this frame's output-buffer statistics: the output read
  // runs first, as for a slot whose previous frame carried the same picture.
  void frame(const scene& s) {
    load(s);
    ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
    run_dae(f_);
    run_dpe(f_);
  }
  void frames(const scene& s, int n) {
    for (int i = 0; i < n; ++i) frame(s);
  }
  // The analysis site only (the flicker flag is read before the output site edits it).
  void dae_only(const scene& s) {
    load(s);
    ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
    run_dae(f_);
  }

  // The register as the writes so far left it.
  static uint32_t reg(uint32_t r) { return cvx_host::di_reg_value(r); }
  static uint32_t field(uint32_t r, uint32_t start, uint32_t count) {
    return (cvx_host::di_reg_value(r) >> start) & ((count >= 32) ? 0xffffffffu : ((1u << count) - 1u));
  }
  std::vector<cvx_host::di_reg_write> writes_to(uint32_t r) const {
    std::vector<cvx_host::di_reg_write> v;
    for (const auto& w : writes())
      if (w.reg == r) v.push_back(w);
    return v;
  }

  cvx_host::di_frame f_{0, 0};
};

// The motion detector presets as 30 fields and the motion mode.
struct preset_image {
  uint16_t img[30];
  uint8_t mode;
};
inline const preset_image& preset(int n) {
  static const preset_image p[5] = {
      {{10, 26, 1, 1, 2, 32, 3, 2, 2, 4, 10, 4, 1, 10, 10, 1, 8, 8, 8, 8, 2, 3, 2, 0, 0, 2, 96, 2, 10, 8}, 1},
      {{12, 30, 1, 1, 3, 32, 4, 3, 2, 4, 10, 4, 1, 10, 10, 1, 4, 4, 6, 6, 2, 3, 2, 0, 0, 2, 64, 2, 10, 4}, 2},
      {{12, 30, 10, 1, 4, 64, 7, 4, 2, 13, 13, 4, 1, 26, 38, 3, 2, 2, 6, 6, 3, 6, 3, 0, 0, 4, 64, 2, 10, 4}, 4},
      {{16, 48, 10, 1, 4, 64, 7, 4, 2, 4, 10, 4, 1, 10, 10, 1, 2, 2, 2, 2, 6, 9, 7, 0, 0, 8, 64, 2, 10, 4}, 4},
      {{26, 58, 10, 1, 4, 64, 7, 4, 2, 13, 13, 10, 2, 26, 38, 3, 1, 1, 1, 1, 6, 9, 7, 1, 0, 8, 64, 2, 10, 4}, 4},
  };
  return p[n - 1];
}
// The fields every analysis calc starts from.
inline const uint16_t* refresh_image() {
  static const uint16_t r[30] = {12, 30, 10, 1, 4, 64, 7, 4, 2, 13, 13, 10, 2, 26, 38,
                                 3,  2,  2,  6, 6, 3, 6,  3, 1, 0, 4,  64, 2, 10, 4};
  return r;
}

inline std::string image_text(const uint16_t* img) {
  std::string s;
  for (int i = 0; i < 30; ++i) s += (i ? " " : "") + std::to_string(img[i]);
  return s;
}

}  // namespace weavix_test
