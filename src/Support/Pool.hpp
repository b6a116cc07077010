#pragma once
// Memory for the small nodes that music and lazy lists are made of. A tree of a million notes is a
// million nodes made one by one and freed one by one; taking them from the general heap cost more
// than building them, most of it first touches of fresh pages. The pool hands out blocks in size
// classes of 16 bytes, up to `largest`, from slabs mapped for it (from 2 MiB on, as huge pages
// where the system allows), and keeps freed blocks for the next request of their class. Each class
// takes its fresh blocks from runs of its own, cut from slabs all threads share and growing to
// 256 KiB, so that nodes of one kind made together lie together whatever else is made between
// them: a walk over a list reads its cells and its elements as two long streams.
//
// Each thread allocates from its own free lists, without locks; a block may be freed by any thread,
// and joins that thread's lists. A thread's list of a class holds at most a batch (32 KiB of
// blocks), and one more full batch is kept aside; beyond that, full batches go to the pool's shared
// lists, under a lock, and a thread whose list runs empty takes a batch from there before it cuts
// fresh memory. A thread that ends (but the main one, whose lists serve the process's last
// destructors) hands its lists and the unused rests of its runs to the shared lists, and so does
// every block freed after that by its last destructors. So memory freed by any thread serves all
// of them: threads that end while others run, or one thread letting go of values another built,
// leave nothing the others cannot reuse. The pool holds what was live at the peak,
// plus, for each thread and class in use, up to two batches and a run's rest. Memory once in the
// pool stays in it: it is reused for blocks of its class, not returned. The pool's lock is held
// across every fork, so that a child forked while other threads use the pool may use it too.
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

enum Stage : std::uint8_t {
  unwatched,  // a thread that has not allocated or freed yet
  watched,    // its lists are handed on when the thread ends
  ended,      // they were: every block goes to and comes from the shared lists
};

// One thread's state; zero is a thread that has not allocated yet.
struct Local {
  void* free[classes];   // each block's first word links the next
  void* spare[classes];  // a full batch kept aside, or none
  // Blocks the free list takes before it is a full batch; zero for a full list, and for a class
  // this thread has not used (an empty list), so that the first free of a class goes the slow way.
  std::int32_t room[classes];
  char* runAt[classes];  // the unused rest of each class's current run
  char* runEnd[classes];
  std::uint8_t runs[classes];  // cut for each class so far, for the next one's size
  std::ptrdiff_t live;         // blocks allocated minus blocks freed by this thread
  std::int64_t allocations;    // blocks allocated by this thread
  Stage stage;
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

// A block of class c when the free list of c is empty: from the spare batch, a shared batch, the
// class's run or a new one.
void* refill(std::size_t c);
// Takes back a block of class c when the free list of c has no room: the list is a full batch (it
// becomes the spare, the spare goes to the shared lists) or the class's first.
void spill(void* block, std::size_t c) noexcept;

}  // namespace Detail

// `bytes` of memory aligned for any type of alignment up to `granule`; throws std::bad_alloc.
inline void* allocate(std::size_t bytes) {
  if (!Detail::enabled || bytes > largest) return ::operator new(bytes);
  Detail::Local& local = Detail::local;
  const std::size_t c = bytes == 0 ? 1 : (bytes + granule - 1) / granule;
  void* block = local.free[c];
  if (block) {
    local.free[c] = *static_cast<void**>(block);
    ++local.room[c];
  } else {
    block = Detail::refill(c);
  }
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
  --local.live;
  if (local.room[c] == 0) return Detail::spill(block, c);
  *static_cast<void**>(block) = local.free[c];
  local.free[c] = block;
  --local.room[c];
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
// The bytes the pool has mapped from the system, for all threads; zero in builds where it forwards
// to `operator new`.
std::size_t mappedBytes();

// Instances (and those of derived classes, at their own sizes) are allocated from the pool.
struct Pooled {
  static void* operator new(std::size_t bytes) { return allocate(bytes); }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void* operator new(std::size_t, std::align_val_t) = delete;  // slabs align to `granule`
  static void operator delete(void* block, std::size_t bytes) noexcept { deallocate(block, bytes); }
};

}  // namespace Support::Pool
