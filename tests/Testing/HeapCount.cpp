/*
 * Replaces the global operator new and delete with wrappers around malloc and free that keep a
 * process-wide count of live blocks; liveHeapBlocks adds Support::Pool's own count to it.
 */
#include "Testing/HeapCount.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include "Support/Pool.hpp"

namespace {
std::atomic<std::ptrdiff_t> live{0};

void* allocate(std::size_t size) {
  // Asks for at least one byte, since malloc(0) may return null and would then look like a failed
  // allocation.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  live.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void release(void* p) noexcept {
  // Deleting null must not lower the count.
  if (!p) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

std::ptrdiff_t Testing::liveHeapBlocks() {
  return live.load(std::memory_order_relaxed) + Support::Pool::liveBlocks();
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
