// Whole-string integer parsing with the kernel's rules: an optional sign ('-' only for the
// signed forms), base 0 detects "0x" and "0" prefixes, base 16 also accepts "0x", one trailing
// newline is allowed. Results: 0 and *res set; -EINVAL for text that is not a number;
// -ERANGE for a number that does not fit. *res is untouched on failure.
#pragma once
#include <kernel/types.h>

extern "C" {
int kstrtoull(const char* s, unsigned int base, unsigned long long* res);
int kstrtoll(const char* s, unsigned int base, long long* res);
int kstrtoul(const char* s, unsigned int base, unsigned long* res);
int kstrtol(const char* s, unsigned int base, long* res);
int kstrtouint(const char* s, unsigned int base, unsigned int* res);
int kstrtoint(const char* s, unsigned int base, int* res);
int kstrtou16(const char* s, unsigned int base, u16* res);
int kstrtos16(const char* s, unsigned int base, s16* res);
int kstrtou8(const char* s, unsigned int base, u8* res);
int kstrtos8(const char* s, unsigned int base, s8* res);
int kstrtobool(const char* s, bool* res);
}
