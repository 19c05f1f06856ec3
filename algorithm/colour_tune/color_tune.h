// Colour tune of an RGB lattice by hue sector: each colour's channels are pulled toward (or
// pushed away from) a luminance weighted to its maximum, by the gains of its hue sector.
#pragma once
#include <cstdint>

#include <cvx_media/pq.h>

// Largest lattice edge the host builds; a larger N is refused.
#define CT_GRID_MAX_N 256
#define CT_SECTOR_RED 1
#define CT_SECTOR_GREEN 4
#define CT_SECTOR_BLUE 7
#define CT_SECTOR_CYAN 10
#define CT_SECTOR_MAGENTA 13
#define CT_SECTOR_YELLOW 16

extern "C" {
// param: CT_PARAM_WORDS words; in, out: n*n*n colours of three words each.
void color_tune(const int32_t* param, const int32_t* in, int32_t* out, int32_t n);
// rgb: {R, G, B}, 10-bit; hsv: {hue in degrees, saturation, value}.
void rgb2hsv(const int32_t* rgb, int32_t* hsv);
// rgb in, out: the adjusted channels (not yet limited to 10 bits); gains: the sector's R, G, B.
void cmadj(const int32_t* rgb, int32_t* out, int32_t weight, const int32_t* gains);
// Weight of a hue at distance d from its sector centre, 1024 at the centre.
int32_t ct_hue_weight(int32_t d);
}
