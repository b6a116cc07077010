#include "Allocations.hpp"

#include <gmp.h>

#include <cstdlib>
#include <new>

#include "Support/Pool.hpp"

namespace {
std::int64_t count = 0, freed = 0;  // the benchmarks run on one thread

void* allocate(std::size_t size) {
  ++count;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  ++freed;
  std::free(p);
}

// GMP's own allocations (large fractions, integers) count too. GMP has no way to report failure:
// like its default functions, these stop the program.
void* gmpAllocate(std::size_t size) {
  ++count;
  if (void* p = std::malloc(size)) return p;
  std::abort();
}
void* gmpReallocate(void* p, std::size_t, std::size_t size) {
  if (void* q = std::realloc(p, size)) return q;
  std::abort();
}
void gmpRelease(void* p, std::size_t) {
  release(p);
}

// Installed before main, ahead of any fraction the benchmarks make.
[[maybe_unused]] const bool gmpCounted =
    (mp_set_memory_functions(gmpAllocate, gmpReallocate, gmpRelease), true);
}  // namespace

std::int64_t Bench::allocations() {
  return count + Support::Pool::allocations();
}
std::int64_t Bench::liveBlocks() {
  return count - freed + Support::Pool::liveBlocks();
}

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
