// Window arithmetic for downscaled stages and signed register fields.
//
// Shift counts outside 0..31 are clamped to that range and field widths outside 1..32 to
// that range, so that a bad argument gives a defined, nearest-sensible answer.
#include <cvx_media/frc.h>

namespace {

int clamp_shift(int shift) { return shift < 0 ? 0 : (shift > 31 ? 31 : shift); }

}  // namespace

extern "C" {

int floor_rs(int value, int shift) {
  // Right shift of a signed value is arithmetic (rounds toward minus infinity).
  return value >> clamp_shift(shift);
}

int ceil_rx(int value, int shift) {
  const int s = clamp_shift(shift);
  const int64_t bias = (int64_t{1} << s) - 1;
  return static_cast<int>((static_cast<int64_t>(value) + bias) >> s);
}

int negative_convert(int field, int bits) {
  const int b = bits < 1 ? 1 : (bits > 32 ? 32 : bits);
  const uint64_t span = uint64_t{1} << b;
  const uint64_t raw = static_cast<uint64_t>(static_cast<uint32_t>(field)) & (span - 1);
  const int64_t signed_value = (raw & (span >> 1)) != 0 ? static_cast<int64_t>(raw) - static_cast<int64_t>(span)
                                                        : static_cast<int64_t>(raw);
  return static_cast<int>(signed_value);
}

}  // extern "C"
