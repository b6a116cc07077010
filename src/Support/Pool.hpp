#pragma once
// Memory for the small nodes that music and lazy lists are made of. A tree of a million notes is a
// million nodes made one by one and freed one by one; taking them from the general heap cost more
// than building them, most of it first touches of fresh pages. The pool hands out blocks in size
// classes of 16 bytes, up to `largest`, from slabs mapped for it (from 2 MiB on, as huge pages
// where the system allows), and keeps freed blocks for the next request of their class. Each class
// takes its fresh blocks from runs of its own, cut from the slab and growing to 256 KiB, so that
// nodes of one kind made together lie together whatever else is made between them: a walk over a
// list reads its cells and its elements as two long streams.
//
// Each thread allocates from its own slabs and free lists, without locks; a block may be freed by
// any thread, and joins that thread's lists. The lists of a thread that ends are kept for the
// threads that remain; the unused rests of its runs and slab, address space never touched, are
// not. Memory once in the pool stays in it: it is reused for blocks of its class,
// not returned. So a program in which one thread keeps building values that another thread frees
// keeps mapping memory for the first while the second's lists grow; values stay with the thread
// that builds them.
// Larger requests go to the global `operator new`, and so does every request in builds with
// AddressSanitizer, so that it sees each block.
//
// A class takes its instances from the pool by deriving from `Support::Pool::Pooled`.

#include <cstddef>
#include <cstdint>
#include <new>

namespace Support::Pool {

inline constexpr std::size_t granule = 16;
inline constexpr std::size_t largest = 4096;

namespace Detail {

inline constexpr std::size_t classes = largest / granule + 1;  // class c holds c * granule bytes

// One thread's state; zero is a thread that has not allocated yet.
struct Local {
  void* free[classes];   // each block's first word links the next
  void* last[classes];   // the last block of each non-empty list, so that lists are handed on whole
  char* runAt[classes];  // the unused rest of each class's current run
  char* runEnd[classes];
  std::uint8_t runs[classes];  // cut for each class so far, for the next one's size
  char* cursor;                // the unused rest of the current slab
  char* end;
  std::size_t slabs;         // mapped so far, for the next one's size
  std::ptrdiff_t live;       // blocks allocated minus blocks freed by this thread
  std::int64_t allocations;  // blocks allocated by this thread
  bool watched;              // its lists are handed on when the thread ends
};

extern constinit thread_local Local local;

// g++ announces AddressSanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool enabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool enabled = false;
#else
inline constexpr bool enabled = true;
#endif
#else
inline constexpr bool enabled = true;
#endif

// A block of class c when the free list of c is empty: from the class's run, the ended threads'
// lists or a new run.
void* refill(std::size_t c);
// Sees that this thread's lists are handed on when it ends.
void watch();

}  // namespace Detail

// `bytes` of memory aligned for any type of alignment up to `granule`; throws std::bad_alloc.
inline void* allocate(std::size_t bytes) {
  if (!Detail::enabled || bytes > largest) return ::operator new(bytes);
  Detail::Local& local = Detail::local;
  const std::size_t c = bytes == 0 ? 1 : (bytes + granule - 1) / granule;
  void* block = local.free[c];
  if (block)
    local.free[c] = *static_cast<void**>(block);
  else
    block = Detail::refill(c);
  ++local.live;
  ++local.allocations;
  return block;
}

// Gives back a block from `allocate(bytes)`, with the same `bytes`.
inline void deallocate(void* block, std::size_t bytes) noexcept {
  if (!Detail::enabled || bytes > largest) return ::operator delete(block);
  if (!block) return;
  Detail::Local& local = Detail::local;
  const std::size_t c = bytes == 0 ? 1 : (bytes + granule - 1) / granule;
  if (!local.free[c]) {
    local.last[c] = block;
    if (!local.watched) Detail::watch();
  }
  *static_cast<void**>(block) = local.free[c];
  local.free[c] = block;
  --local.live;
}

// Blocks this thread took from the pool minus those it gave back, and those it took in all: the
// measure of memory held, and of allocations made, beside the global heap's. Zero in builds where
// the pool forwards to `operator new`, whose own counts then include the blocks.
inline std::ptrdiff_t liveBlocks() {
  return Detail::local.live;
}
inline std::int64_t allocations() {
  return Detail::local.allocations;
}

// Instances (and those of derived classes, at their own sizes) are allocated from the pool.
struct Pooled {
  static void* operator new(std::size_t bytes) { return allocate(bytes); }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void* operator new(std::size_t, std::align_val_t) = delete;  // slabs align to `granule`
  static void operator delete(void* block, std::size_t bytes) noexcept { deallocate(block, bytes); }
};

}  // namespace Support::Pool
