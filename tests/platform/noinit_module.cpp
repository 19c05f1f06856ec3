// A shared object without a module entry point. It uses the C library, so a lookup that
// strayed into the image's dependencies would find the library's init_module instead.
#include <kernel/kernel.h>

extern "C" size_t noinit_length(const char* s) { return strlen(s); }
