// min, max and clamp as the kernel has them, typed so that no argument is silently converted.
#pragma once

template <typename T>
constexpr T min(T a, T b) { return a < b ? a : b; }
template <typename T>
constexpr T max(T a, T b) { return a > b ? a : b; }
template <typename T>
constexpr T clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

#define min_t(type, a, b) min<type>((type)(a), (type)(b))
#define max_t(type, a, b) max<type>((type)(a), (type)(b))
#define clamp_t(type, v, lo, hi) clamp<type>((type)(v), (type)(lo), (type)(hi))
#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
