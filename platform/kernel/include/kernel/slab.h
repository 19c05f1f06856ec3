// Kernel heap. kzalloc and vzalloc hand back zeroed memory; every allocation may fail (null).
#pragma once
#include <cstddef>

#define GFP_KERNEL 0x0cc0u
#define GFP_ATOMIC 0x0820u

extern "C" {
void* kmalloc(size_t size, unsigned int gfp);
void* kzalloc(size_t size, unsigned int gfp);
void* kcalloc(size_t n, size_t size, unsigned int gfp);
void kfree(const void* p);
void* vmalloc(unsigned long size);
void* vzalloc(unsigned long size);
void vfree(const void* p);
}
