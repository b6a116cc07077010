#include "Support/Pool.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace Support::Pool::Detail {

constinit thread_local Local local{};

namespace {

constexpr std::size_t firstSlab = std::size_t{64} << 10;
constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t largestSlab = std::size_t{8} << 20;
// A class's first run is a page, so that a program that makes a few nodes of many kinds touches few
// pages; its runs double up to the largest.
constexpr std::size_t firstRun = std::size_t{4} << 10;
constexpr std::size_t largestRunShift = 6;  // 256 KiB
// A lock taken once a batch costs a few nanoseconds a block at most; the larger the batch, the more
// memory each thread holds for each class.
constexpr std::size_t batchBytes = std::size_t{32} << 10;

constexpr auto batches = [] {
  std::array<std::int32_t, classes> blocks{};
  for (std::size_t c = 1; c < classes; ++c)
    blocks[c] = static_cast<std::int32_t>(batchBytes / (c * granule));
  return blocks;
}();

std::int32_t batch(std::size_t c) {
  return batches[c];
}

void*& next(void* block) {
  return *static_cast<void**>(block);
}
// A batch in a shared list links the next one through its first block's second word.
void*& nextBatch(void* block) {
  return static_cast<void**>(block)[1];
}

// What all threads share, under the lock: full batches and one partial list of each class, the
// unused rests of ended threads' runs, and the slab runs are cut from.
struct Shared {
  std::mutex mutex;
  void* full[classes] = {};
  void* loose[classes] = {};  // fewer blocks than a batch
  std::int32_t looseCount[classes] = {};
  void* rests[classes] = {};  // a rest's first block holds the next rest and the rest's end
  // Whether a class has full or loose blocks, read without the lock before fresh memory is cut.
  std::atomic<bool> stocked[classes] = {};
  char* cursor = nullptr;  // the unused rest of the current slab
  char* end = nullptr;
  std::size_t slabs = 0;  // mapped so far, for the next one's size
  std::atomic<std::size_t> mapped{0};
};
constinit Shared shared;

// A child of fork has only the thread that forked, and a lock another thread held at that moment
// would stay held in it for ever. The lock is taken before every fork, so that no other thread is
// inside it, and let go of on both sides: the child may allocate, free and end as the general heap
// lets it, while the lists of the parent's other threads stay unused in it.
void lockBeforeFork() {
  shared.mutex.lock();
}
void unlockAfterFork() {
  shared.mutex.unlock();
}
[[maybe_unused]] const int forkHandlers =
    pthread_atfork(lockBeforeFork, unlockAfterFork, unlockAfterFork);

void restock(std::size_t c) {
  shared.stocked[c].store(shared.full[c] || shared.loose[c], std::memory_order_relaxed);
}

void giveFull(std::size_t c, void* list) {
  nextBatch(list) = shared.full[c];
  shared.full[c] = list;
}

void giveLoose(std::size_t c, void* block) {
  next(block) = shared.loose[c];
  shared.loose[c] = block;
  if (++shared.looseCount[c] < batch(c)) return;
  giveFull(c, shared.loose[c]);
  shared.loose[c] = nullptr;
  shared.looseCount[c] = 0;
}

// A list of `count` blocks of class c: a full batch joins the others whole, a partial one is walked
// into the loose list.
void giveList(std::size_t c, void* list, std::int32_t count) {
  if (count == batch(c)) return giveFull(c, list);
  while (list) giveLoose(c, std::exchange(list, next(list)));
}

// A full batch, or else the loose list, of class c and its count; none when both are empty.
std::pair<void*, std::int32_t> take(std::size_t c) {
  if (void* list = shared.full[c]) {
    shared.full[c] = nextBatch(list);
    return {list, batch(c)};
  }
  return {std::exchange(shared.loose[c], nullptr), std::exchange(shared.looseCount[c], 0)};
}

// Memory for slabs straight from the system, each from 2 MiB on aligned to 2 MiB and marked for
// huge pages: first touches of fresh pages were most of the cost of building large trees.
char* map(std::size_t bytes) {
  const std::size_t slack = bytes >= hugePage ? hugePage : 0;
  void* p =
      mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  shared.mapped.fetch_add(bytes, std::memory_order_relaxed);
  char* start = static_cast<char*>(p);
  if (slack == 0) return start;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  char* aligned = start + ((hugePage - address % hugePage) % hugePage);
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  char* tail = aligned + bytes;
  if (tail < start + bytes + slack)
    munmap(tail, static_cast<std::size_t>(start + bytes + slack - tail));
  madvise(aligned, bytes, MADV_HUGEPAGE);  // only a hint: without huge pages, plain pages serve
  return aligned;
}

// `bytes` from the slab, or from a new one. What is left of the current slab when it is too small
// stays unused.
char* cut(std::size_t bytes) {
  if (static_cast<std::size_t>(shared.end - shared.cursor) < bytes) {
    const std::size_t size = std::max(
        bytes, std::min(firstSlab << std::min<std::size_t>(shared.slabs, 16), largestSlab));
    shared.cursor = map(size);
    shared.end = shared.cursor + size;
    ++shared.slabs;
  }
  return std::exchange(shared.cursor, shared.cursor + bytes);
}

// A run for class c of at least `bytes`: an ended thread's rest, or a new one. What is left of the
// thread's run is too small for a block, and stays unused.
void newRun(std::size_t c, std::size_t bytes) {
  local.room[c] = batch(c);  // the class's first run, or its list empty since
  const std::lock_guard lock(shared.mutex);
  if (void* rest = shared.rests[c]) {
    shared.rests[c] = next(rest);
    local.runAt[c] = static_cast<char*>(rest);
    local.runEnd[c] = static_cast<char*>(nextBatch(rest));
    return;
  }
  const std::size_t run = std::max(firstRun << local.runs[c], bytes);
  if (local.runs[c] < largestRunShift) ++local.runs[c];
  local.runAt[c] = cut(run);
  local.runEnd[c] = local.runAt[c] + run;
}

// Hands this thread's lists and the rests of its runs to the shared lists when it ends. Blocks
// freed and taken afterwards, by destructors of thread-local or static objects that run later, go
// to and come from the shared lists one by one.
struct Watcher {
  ~Watcher() {
    const std::lock_guard lock(shared.mutex);
    for (std::size_t c = 1; c < classes; ++c) {
      if (void* list = std::exchange(local.free[c], nullptr))
        giveList(c, list, batch(c) - local.room[c]);
      if (void* spare = std::exchange(local.spare[c], nullptr)) giveFull(c, spare);
      local.room[c] = 0;
      char* rest = std::exchange(local.runAt[c], nullptr);
      char* end = std::exchange(local.runEnd[c], nullptr);
      if (static_cast<std::size_t>(end - rest) >= c * granule) {
        next(rest) = shared.rests[c];
        nextBatch(rest) = end;
        shared.rests[c] = rest;
      }
      restock(c);
    }
    local.stage = ended;
  }
};

// The main thread's lists stay where they are: its thread-local objects end only as the process
// exits, when handing them on would serve nobody, and the statics destroyed after them free into
// its lists without a lock. (A main thread that ends early, by pthread_exit, leaves its lists to
// nobody: one thread's, once.)
void watch() {
  local.stage = watched;
  if (::getpid() == ::gettid()) return;
  thread_local Watcher watcher;
  (void)watcher;
}

// A block of class c for a thread that has ended: a loose one, or the first of a full batch whose
// rest becomes the loose list (empty until then), so that no batch is walked under the lock.
void* takeAfterTheEnd(std::size_t c) {
  const std::lock_guard lock(shared.mutex);
  void* block = shared.loose[c];
  if (block) {
    shared.loose[c] = next(block);
    --shared.looseCount[c];
  } else if ((block = shared.full[c])) {
    shared.full[c] = nextBatch(block);
    shared.loose[c] = next(block);
    shared.looseCount[c] = batch(c) - 1;
  } else {
    return cut(c * granule);
  }
  restock(c);
  return block;
}

// The list of `count` blocks taken for class c, less its first, which is returned.
void* takeFrom(std::size_t c, void* list, std::int32_t count) {
  local.free[c] = next(list);
  local.room[c] = batch(c) - count + 1;
  return list;
}

}  // namespace

void* refill(std::size_t c) {
  if (local.stage != watched) [[unlikely]] {
    if (local.stage == ended) return takeAfterTheEnd(c);
    watch();
  }
  if (void* spare = local.spare[c]) {
    local.spare[c] = nullptr;
    return takeFrom(c, spare, batch(c));
  }
  if (shared.stocked[c].load(std::memory_order_relaxed)) {
    const std::lock_guard lock(shared.mutex);
    const auto [list, count] = take(c);
    restock(c);
    if (list) return takeFrom(c, list, count);
  }
  const std::size_t bytes = c * granule;
  if (static_cast<std::size_t>(local.runEnd[c] - local.runAt[c]) < bytes) newRun(c, bytes);
  return std::exchange(local.runAt[c], local.runAt[c] + bytes);
}

void spill(void* block, std::size_t c) noexcept {
  if (local.stage != watched) [[unlikely]] {
    if (local.stage == ended) {
      const std::lock_guard lock(shared.mutex);
      giveLoose(c, block);
      restock(c);
      return;
    }
    watch();
  }
  if (void* full = std::exchange(local.free[c], nullptr)) {
    if (void* spare = std::exchange(local.spare[c], full)) {
      const std::lock_guard lock(shared.mutex);
      giveFull(c, spare);
      restock(c);
    }
  }
  next(block) = nullptr;
  local.free[c] = block;
  local.room[c] = batch(c) - 1;
}

}  // namespace Support::Pool::Detail

namespace Support::Pool {

std::size_t mappedBytes() {
  return Detail::shared.mapped.load(std::memory_order_relaxed);
}

}  // namespace Support::Pool
