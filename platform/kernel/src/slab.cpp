// Kernel heap stand-in: counts every allocation request, tracks live blocks and can be told to
// fail, so tests can prove a path does not allocate and that failures are handled.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <kernel/printk.h>
#include <kernel/slab.h>
#include <kernel_host/kernel_host.h>

namespace {

enum class heap_kind { k, v };

struct heap_state {
  std::mutex lock;
  std::size_t count = 0;
  long fail_after = -1;
  std::unordered_map<const void*, heap_kind> live;
};

heap_state& heap() {
  static heap_state h;
  return h;
}

// Every request counts, also one that is made to fail.
void* allocate(std::size_t size, bool zero, heap_kind kind) {
  heap_state& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  ++h.count;
  if (h.fail_after == 0) return nullptr;
  if (h.fail_after > 0) --h.fail_after;
  // A zero-sized request still hands out a distinct block that kfree accepts.
  std::size_t n = size == 0 ? 1 : size;
  void* p = zero ? std::calloc(1, n) : std::malloc(n);
  if (p != nullptr) h.live.emplace(p, kind);
  return p;
}

void release(const void* p, heap_kind kind, const char* who) {
  if (p == nullptr) return;
  bool known;
  {
    heap_state& h = heap();
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.live.find(p);
    known = it != h.live.end() && it->second == kind;
    if (known) h.live.erase(it);
  }
  if (!known) {
    printk(KERN_ERR "%s: block was not allocated by this heap", who);
    return;
  }
  std::free(const_cast<void*>(p));
}

}  // namespace

extern "C" {

void* kmalloc(size_t size, unsigned int) { return allocate(size, false, heap_kind::k); }
void* kzalloc(size_t size, unsigned int) { return allocate(size, true, heap_kind::k); }

void* kcalloc(size_t n, size_t size, unsigned int) {
  if (size != 0 && n > SIZE_MAX / size) {
    std::lock_guard<std::mutex> guard(heap().lock);
    ++heap().count;
    return nullptr;
  }
  return allocate(n * size, true, heap_kind::k);
}

void kfree(const void* p) { release(p, heap_kind::k, "kfree"); }

void* vmalloc(unsigned long size) { return allocate(size, false, heap_kind::v); }
void* vzalloc(unsigned long size) { return allocate(size, true, heap_kind::v); }
void vfree(const void* p) { release(p, heap_kind::v, "vfree"); }

}  // extern "C"

namespace kernel_host {

std::size_t alloc_count() {
  std::lock_guard<std::mutex> guard(heap().lock);
  return heap().count;
}

std::size_t alloc_live() {
  std::lock_guard<std::mutex> guard(heap().lock);
  return heap().live.size();
}

void alloc_fail_after(long n) {
  std::lock_guard<std::mutex> guard(heap().lock);
  heap().fail_after = n < 0 ? -1 : n;
}

}  // namespace kernel_host
