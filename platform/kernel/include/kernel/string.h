// String and formatting helpers as the kernel provides them. The declarations match the C
// library's, so a test that also includes <cstring> or <cstdio> sees one function each.
#pragma once
#include <cstdarg>
#include <cstddef>

extern "C" {
void* memcpy(void* dst, const void* src, size_t n) noexcept;
void* memmove(void* dst, const void* src, size_t n) noexcept;
void* memset(void* dst, int c, size_t n) noexcept;
int memcmp(const void* a, const void* b, size_t n) noexcept;
size_t strlen(const char* s) noexcept;
size_t strnlen(const char* s, size_t maxlen) noexcept;
int strcmp(const char* a, const char* b) noexcept;
int strncmp(const char* a, const char* b, size_t n) noexcept;
char* strsep(char** stringp, const char* delim) noexcept;
int sprintf(char* buf, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));
int snprintf(char* buf, size_t size, const char* fmt, ...) noexcept __attribute__((format(printf, 3, 4)));
int vsnprintf(char* buf, size_t size, const char* fmt, va_list args) noexcept __attribute__((format(printf, 3, 0)));

// Like snprintf, but returns the number of characters actually written (never more than
// size - 1, 0 when size is 0).
int scnprintf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// A heap copy of s (released with kfree); null when s is null or the allocation fails.
char* kstrdup(const char* s, unsigned int gfp);
}
