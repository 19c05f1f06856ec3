// The kernel's string helpers that the C library does not have. Everything else declared in
// <kernel/string.h> is the C library's own function.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <kernel/slab.h>
#include <kernel/string.h>

extern "C" int scnprintf(char* buf, size_t size, const char* fmt, ...) {
  if (size == 0) return 0;
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buf, size, fmt, args);
  va_end(args);
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  if (static_cast<size_t>(n) >= size) return static_cast<int>(size - 1);
  return n;
}

extern "C" char* kstrdup(const char* s, unsigned int gfp) {
  if (s == nullptr) return nullptr;
  size_t len = std::strlen(s) + 1;
  char* copy = static_cast<char*>(kmalloc(len, gfp));
  if (copy != nullptr) std::memcpy(copy, s, len);
  return copy;
}
