// Tunable blocks through the host's debug callbacks, and the text their show prints: the block
// suites write their expected field lists from the tables they check and compare whole texts.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <cvx_media_host/frc_host.h>

namespace velmoc_test {

// The page the host hands to a show.
inline constexpr std::size_t host_page = 8192;

// Show of block type into page, which is first filled with a marker so that anything written
// past the text shows; the text up to the result.
inline std::string show_block(int type, std::vector<char>& page, int* result = nullptr) {
  frc_host_data& r = cvx_host::frc_record();
  page.assign(host_page, '\x7f');
  const int n = r.dbg_show_cb(&r, type, page.data());
  if (result != nullptr) *result = n;
  return n > 0 ? std::string(page.data(), static_cast<std::size_t>(n)) : std::string();
}

// Store of text handed over unterminated, as the host's write buffer may be, with a byte
// behind it that must never be read.
inline int store_block(int type, const std::string& text) {
  frc_host_data& r = cvx_host::frc_record();
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('9');
  return r.dbg_store_cb(&r, type, buf.data(), static_cast<int>(text.size()));
}

// Field types of the block tables.
enum width { u8, u16, s16, u32 };

struct block_field {
  const char* name;
  width type;
  long long value;  // default
};

// What a field keeps of a stored value, as show prints it (a 32-bit pattern as signed).
inline long long kept(width type, long long stored) {
  const unsigned long long bits = static_cast<unsigned long long>(stored);
  switch (type) {
    case u8:
      return static_cast<long long>(bits % 256u);
    case u16:
      return static_cast<long long>(bits % 65536u);
    case s16: {
      const long long v = static_cast<long long>(bits % 65536u);
      return v >= 32768 ? v - 65536 : v;
    }
    case u32:
    default: {
      const long long v = static_cast<long long>(bits % 4294967296ull);
      return v >= 2147483648ll ? v - 4294967296ll : v;
    }
  }
}

// One stored value per type, outside the type's range so that truncation shows.
inline long long probe(width type) {
  switch (type) {
    case u8:
      return 300;  // keeps 44
    case u16:
      return 65536 + 1234;
    case s16:
      return 40000;  // keeps 0x9C40, shown as -25536
    case u32:
    default:
      return 4294967296ll + 123456;
  }
}

// The show text of a block whose fields (anything with a name) hold values, in table order.
template <typename F, std::size_t N>
std::string show_text(const char* record, const F (&fields)[N], const std::vector<long long>& values) {
  std::string s = std::string(record) + " info:\n";
  for (std::size_t i = 0; i < values.size() && i < N; ++i)
    s += std::string(fields[i].name) + "=" + std::to_string(values[i]) + "\n";
  return s;
}

// The defaults a table lists, in its order.
template <typename F, std::size_t N>
std::vector<long long> default_values(const F (&fields)[N], long long F::*value) {
  std::vector<long long> v;
  for (const F& f : fields) v.push_back(f.*value);
  return v;
}

}  // namespace velmoc_test
