// Fixed-point luminance arithmetic of the tone mapper: the 149-node linear grid of the gain
// tables, PQ encode/decode, the gain of a 13-point curve, log2/exp2, blend and Bezier helpers.
// All pure integer functions; a division by zero yields 0.
#pragma once
#include <cstdint>

#define TMO_NODES 149
#define TMO_CURVE_POINTS 13
#define TMO_EXP2_ENTRIES 33
#define TMO_QSIN_ENTRIES 101
// Full PQ scale as an 18-bit code, and the largest 12-bit code.
#define TMO_PQ18_MAX 262144
#define TMO_PQ12_MAX 4096
// Widest fractional part a gain may carry.
#define TMO_GAIN_SHIFT_MAX 16u

extern "C" {

// Linear grid (2^32 = 10000 cd/m²) and its PQ encoding (2^32 = code 1.0).
extern const int64_t ox_o[TMO_NODES];
extern const int64_t ox_e[TMO_NODES];
// 65536 * 2^(i/32), i = 0..32.
extern const uint32_t tmo_exp2_lut[TMO_EXP2_ENTRIES];
// 4096 * sin(i*pi/200), i = 0..100.
extern const int32_t tmo_qsin_lut[TMO_QSIN_ENTRIES];

// Grid node i (0..148; outside that range the nearest end).
int64_t ox_val(int32_t i);
// 18-bit PQ code to linear (2^28 = 10000 cd/m²) through the host's 143-entry table.
int64_t pqeotf(int64_t code, const uint32_t* table);
// Linear value (2^32 scale) to a 12-bit PQ code.
int64_t pqoetf(int64_t x);
// y/x of the 13-point curve (xs ascending) at x, with shift fractional bits, rounded.
uint32_t oo_gain(const int64_t* xs, const int64_t* ys, int64_t x, uint32_t shift);
// log2 x with s fractional bits after n squaring steps, rounded.
int32_t fixed_log2(uint32_t x, int32_t n, int32_t s);
// 2^(v / 2^b) with c fractional bits.
uint32_t fixed_exp2_16(uint32_t v, uint32_t b, uint32_t c);
// a below th0, b above th1, linear in between (weight in 1/256).
int32_t adaptive_blending(int32_t v, int32_t a, int32_t b, int32_t th0, int32_t th1);
// Cubic Bezier at t (Q16, 0..65536) of control values given in Q16.
int64_t bezier_cubic_fixed(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t t);
int64_t fixed_mul(int64_t a, int64_t b);
// count points of the Bezier of four integer control values, evenly spaced in t.
void generate_bezier_points_int(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t* values,
                                int32_t count);

}
