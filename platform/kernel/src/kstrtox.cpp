// Whole-string integer parsing with the kernel's rules (see <kernel/kstrtox.h>).
#include <climits>
#include <limits>
#include <type_traits>

#include <kernel/errno.h>
#include <kernel/kstrtox.h>

namespace {

// Base detection: base 0 takes "0x" followed by a hex digit as hex and any other leading "0"
// as octal; base 16 skips an optional "0x".
const char* fixup_radix(const char* s, unsigned int* base) {
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  auto is_xdigit = [&](char c) { return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'f'); };
  if (*base == 0) {
    if (s[0] == '0') {
      if (lower(s[1]) == 'x' && is_xdigit(s[2]))
        *base = 16;
      else
        *base = 8;
    } else {
      *base = 10;
    }
  }
  if (*base == 16 && s[0] == '0' && lower(s[1]) == 'x') s += 2;
  return s;
}

// Unsigned digits, then at most one '\n', then the end. Overflow wins over trailing garbage,
// as in the kernel (all digits are consumed before the rest is looked at).
int parse_ull(const char* s, unsigned int base, unsigned long long* res) {
  // Base 1 has no digits and letters stop at f; neither can mean anything.
  if (base == 1 || base > 16) return -EINVAL;
  s = fixup_radix(s, &base);
  unsigned long long value = 0;
  bool overflow = false;
  std::size_t digits = 0;
  for (;; ++s, ++digits) {
    char c = *s;
    unsigned int d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned int>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned int>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned int>(c - 'A' + 10);
    else
      break;
    if (d >= base) break;
    if (value > (ULLONG_MAX - d) / base) overflow = true;
    value = value * base + d;
  }
  if (overflow) return -ERANGE;
  if (digits == 0) return -EINVAL;
  if (*s == '\n') ++s;
  if (*s != '\0') return -EINVAL;
  *res = value;
  return 0;
}

int parse_unsigned(const char* s, unsigned int base, unsigned long long* res) {
  if (s == nullptr) return -EINVAL;
  if (s[0] == '+') ++s;
  return parse_ull(s, base, res);
}

int parse_signed(const char* s, unsigned int base, long long* res) {
  if (s == nullptr) return -EINVAL;
  unsigned long long magnitude;
  if (s[0] == '-') {
    int rv = parse_ull(s + 1, base, &magnitude);
    if (rv < 0) return rv;
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1ull) return -ERANGE;
    // Negating in unsigned arithmetic keeps LLONG_MIN well defined.
    *res = magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1ull
               ? LLONG_MIN
               : -static_cast<long long>(magnitude);
    return 0;
  }
  int rv = parse_unsigned(s, base, &magnitude);
  if (rv < 0) return rv;
  if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return -ERANGE;
  *res = static_cast<long long>(magnitude);
  return 0;
}

template <typename T>
int narrow(const char* s, unsigned int base, T* res) {
  if constexpr (std::is_signed_v<T>) {
    long long v;
    int rv = parse_signed(s, base, &v);
    if (rv < 0) return rv;
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
      return -ERANGE;
    *res = static_cast<T>(v);
  } else {
    unsigned long long v;
    int rv = parse_unsigned(s, base, &v);
    if (rv < 0) return rv;
    if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return -ERANGE;
    *res = static_cast<T>(v);
  }
  return 0;
}

}  // namespace

extern "C" {

int kstrtoull(const char* s, unsigned int base, unsigned long long* res) { return narrow(s, base, res); }
int kstrtoll(const char* s, unsigned int base, long long* res) { return narrow(s, base, res); }
int kstrtoul(const char* s, unsigned int base, unsigned long* res) { return narrow(s, base, res); }
int kstrtol(const char* s, unsigned int base, long* res) { return narrow(s, base, res); }
int kstrtouint(const char* s, unsigned int base, unsigned int* res) { return narrow(s, base, res); }
int kstrtoint(const char* s, unsigned int base, int* res) { return narrow(s, base, res); }
int kstrtou16(const char* s, unsigned int base, u16* res) { return narrow(s, base, res); }
int kstrtos16(const char* s, unsigned int base, s16* res) { return narrow(s, base, res); }
int kstrtou8(const char* s, unsigned int base, u8* res) { return narrow(s, base, res); }
int kstrtos8(const char* s, unsigned int base, s8* res) { return narrow(s, base, res); }

// Only the first one or two characters decide, as in the kernel: "y", "Y", "1", "n", "N",
// "0", and "o" followed by "n" or "f" in any case ("on", "off").
int kstrtobool(const char* s, bool* res) {
  if (s == nullptr) return -EINVAL;
  switch (s[0]) {
    case 'y': case 'Y': case '1':
      *res = true;
      return 0;
    case 'n': case 'N': case '0':
      *res = false;
      return 0;
    case 'o': case 'O':
      switch (s[1]) {
        case 'n': case 'N':
          *res = true;
          return 0;
        case 'f': case 'F':
          *res = false;
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return -EINVAL;
}

}  // extern "C"
