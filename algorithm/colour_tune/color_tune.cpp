// huedial: colour tune of the host's RGB lattice. The host builds a 3-D colour lookup grid
// and asks for each grid colour's adjusted colour; the gains of six hue sectors, weighted by
// the hue's distance from its sector centre, set how far each channel moves.
#include <kernel/kernel.h>

#include "color_tune.h"

#define CT_VERSION "ver: new feature, 2025-06-24"

namespace {

int32_t clamp10(int64_t v) { return static_cast<int32_t>(clamp<int64_t>(v, 0, 1023)); }

// Sector of a hue: the first word of its three gains and its centre in degrees.
void hue_sector(int32_t h, int* gains_word, int32_t* centre) {
  if (h > 30 && h <= 90) {
    *gains_word = CT_SECTOR_YELLOW;
    *centre = 60;
  } else if (h > 90 && h <= 150) {
    *gains_word = CT_SECTOR_GREEN;
    *centre = 120;
  } else if (h > 150 && h <= 210) {
    *gains_word = CT_SECTOR_CYAN;
    *centre = 180;
  } else if (h > 270 && h < 330) {
    *gains_word = CT_SECTOR_MAGENTA;
    *centre = 300;
  } else if (h > 210 && h <= 270) {
    *gains_word = CT_SECTOR_BLUE;
    *centre = 240;
  } else {
    // Red wraps around 0: hues from 330 count from -30.
    *gains_word = CT_SECTOR_RED;
    *centre = h >= 330 ? 360 : 0;
  }
}

}  // namespace

extern "C" {

void rgb2hsv(const int32_t* rgb, int32_t* hsv) {
  if (rgb == nullptr || hsv == nullptr) return;
  const int64_t r = rgb[0], g = rgb[1], b = rgb[2];
  const int64_t mx = max(r, max(g, b));
  const int64_t mn = min(r, min(g, b));
  const int64_t d = mx - mn;
  int64_t hue = 0;
  if (d != 0) {
    if (mx == r)
      hue = ((g - b) * 1024 * 60) / d;
    else if (mx == g)
      hue = ((b - r) * 1024 * 60) / d + 120 * 1024;
    else
      hue = ((r - g) * 1024 * 60) / d + 240 * 1024;
    if (hue < 0) hue += 360 * 1024;
  }
  int64_t deg = hue >> 10;
  if (deg == 360) deg = 0;
  hsv[0] = static_cast<int32_t>(deg);
  hsv[1] = mx != 0 ? static_cast<int32_t>(((d * 1024) / mx) >> 10) : 0;
  hsv[2] = static_cast<int32_t>(mx);
}

int32_t ct_hue_weight(int32_t d) {
  const int64_t ad = d < 0 ? -int64_t{d} : d;
  if (ad <= 10) return 1024;
  return static_cast<int32_t>(((2764800 - 92160 * ad) / 20 + 10240) / 100);
}

void cmadj(const int32_t* rgb, int32_t* out, int32_t weight, const int32_t* gains) {
  if (rgb == nullptr || out == nullptr || gains == nullptr) return;
  const int64_t c[3] = {rgb[0], rgb[1], rgb[2]};
  const int64_t mx = max(c[0], max(c[1], c[2]));
  // Target luminance: a fifth of the mean and four fifths of the maximum channel.
  const int64_t m = (((((c[0] + c[1] + c[2]) * 1024) / 3) + 4096 * mx) * 2 / 10) >> 10;

  const int before = c[2] >= max(c[0], c[1]) ? 2 : (c[1] == mx ? 1 : 0);

  int64_t adj[3];
  for (int i = 0; i < 3; ++i) {
    const int64_t dist = m > c[i] ? m - c[i] : c[i] - m;
    adj[i] = (c[i] * (int64_t{1} << 20) + int64_t{weight} * gains[i] * dist) >> 10;
  }

  const int after = adj[0] >= max(adj[1], adj[2]) ? 0 : (adj[1] >= adj[2] ? 1 : 2);
  // The channel that was brightest stays the brightest: when the gains would swap the order,
  // the two channels meet halfway.
  if (before != after) {
    const int64_t meet = (mx * 1024 + adj[after]) / 2;
    adj[before] = meet;
    adj[after] = meet;
  }
  for (int i = 0; i < 3; ++i) {
    const int64_t v = adj[i] >> 10;
    out[i] = static_cast<int32_t>(clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }
}

void color_tune(const int32_t* param, const int32_t* in, int32_t* out, int32_t n) {
  if (param == nullptr || in == nullptr || out == nullptr || n <= 0 || n > CT_GRID_MAX_N) return;
  const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n) * static_cast<size_t>(n);
  for (size_t idx = 0; idx < count; ++idx) {
    const int32_t rgb[3] = {clamp10(in[3 * idx]), clamp10(in[3 * idx + 1]), clamp10(in[3 * idx + 2])};
    int32_t hsv[3];
    rgb2hsv(rgb, hsv);
    int gains_word = CT_SECTOR_RED;
    int32_t centre = 0;
    hue_sector(hsv[0], &gains_word, &centre);
    const int32_t w = ct_hue_weight(hsv[0] - centre);
    int32_t adj[3];
    cmadj(rgb, adj, w, &param[gains_word]);
    for (int i = 0; i < 3; ++i) out[3 * idx + i] = clamp10(adj[i]);
  }
}

}  // extern "C"

static int color_tune_init(void) {
  ct_func_table* table = get_ct_func();
  if (table == nullptr) {
    pr_err("color tune alg init failed");
    return -1;
  }
  table->ct_cb = color_tune;
  pr_info("color tune alg initial, ver: %s", CT_VERSION);
  return 0;
}

static void color_tune_exit(void) {
  ct_func_table* table = get_ct_func();
  if (table == nullptr) return;
  table->ct_cb = nullptr;
  pr_info("color tune alg exit: ver: %s", CT_VERSION);
}

module_init(color_tune_init);
module_exit(color_tune_exit);

MODULE_DESCRIPTION("cvx color tune algorithm");
MODULE_SOFTDEP("pre: cvx_media");
MODULE_LICENSE("GPL");
