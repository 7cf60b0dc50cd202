// Replaces malloc and friends (and so operator new, which calls malloc) with
// counting forwarders to glibc's own allocator.
#include "alloc_counter.h"

#include <cerrno>
#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
thread_local uint64_t t_allocations = 0;
}

namespace bench {
uint64_t thread_allocations() { return t_allocations; }
}  // namespace bench

extern "C" {

void* malloc(size_t size) {
  ++t_allocations;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  ++t_allocations;
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  ++t_allocations;
  return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
  ++t_allocations;
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  ++t_allocations;
  return __libc_memalign(alignment, size);
}

// Callers test the returned error, not errno, and may rely on *result being
// left alone when it is not 0.
int posix_memalign(void** result, size_t alignment, size_t size) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0) {
    return EINVAL;
  }
  ++t_allocations;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *result = p;
  return 0;
}

void free(void* pointer) { __libc_free(pointer); }

}  // extern "C"

// operator new goes through malloc in libstdc++, but say so explicitly so a
// different standard library cannot slip past the count.
void* operator new(size_t size) {
  void* p = malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* pointer) noexcept { free(pointer); }
void operator delete[](void* pointer) noexcept { free(pointer); }
void operator delete(void* pointer, size_t) noexcept { free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { free(pointer); }
