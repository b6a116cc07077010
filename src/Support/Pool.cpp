#include "Support/Pool.hpp"

#include <sys/mman.h>

#include <algorithm>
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

// The free lists of threads that have ended, taken by the others once their slabs run out.
struct Leftovers {
  std::mutex mutex;
  void* free[classes] = {};
  void* last[classes] = {};
  std::atomic<bool> any{false};
};
constinit Leftovers leftovers;

// Hands this thread's free lists on when it ends. What is freed afterwards (by destructors of
// thread-local or static objects) goes to the lists again, and stays there.
struct Watcher {
  ~Watcher() {
    const std::lock_guard lock(leftovers.mutex);
    for (std::size_t c = 1; c < classes; ++c) {
      if (!local.free[c]) continue;
      *static_cast<void**>(local.last[c]) = leftovers.free[c];
      if (!leftovers.free[c]) leftovers.last[c] = local.last[c];
      leftovers.free[c] = std::exchange(local.free[c], nullptr);
    }
    leftovers.any.store(true, std::memory_order_relaxed);
  }
};

// Memory for slabs straight from the system, each from 2 MiB on aligned to 2 MiB and marked for
// huge pages: first touches of fresh pages were most of the cost of building large trees.
char* map(std::size_t bytes) {
  const std::size_t slack = bytes >= hugePage ? hugePage : 0;
  void* p =
      mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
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

}  // namespace

void watch() {
  thread_local Watcher watcher;
  (void)watcher;
  local.watched = true;
}

namespace {

// A new run for class c, of at least `bytes`, from the slab or a new one. What is left of the
// current slab when it is too small stays unused.
void cutRun(std::size_t c, std::size_t bytes) {
  const std::size_t run = std::max(firstRun << local.runs[c], bytes);
  if (local.runs[c] < largestRunShift) ++local.runs[c];
  if (static_cast<std::size_t>(local.end - local.cursor) < run) {
    const std::size_t size =
        std::max(run, std::min(firstSlab << std::min<std::size_t>(local.slabs, 16), largestSlab));
    local.cursor = map(size);
    local.end = local.cursor + size;
    ++local.slabs;
  }
  local.runAt[c] = local.cursor;
  local.runEnd[c] = local.cursor + run;
  local.cursor += run;
}

}  // namespace

void* refill(std::size_t c) {
  if (!local.watched) watch();
  const std::size_t bytes = c * granule;
  if (static_cast<std::size_t>(local.runEnd[c] - local.runAt[c]) < bytes) {
    if (leftovers.any.load(std::memory_order_relaxed)) {
      const std::lock_guard lock(leftovers.mutex);
      if (void* block = leftovers.free[c]) {
        local.free[c] = *static_cast<void**>(block);
        local.last[c] = leftovers.last[c];
        leftovers.free[c] = nullptr;
        return block;
      }
    }
    // What is left of the run is too small for a block, and stays unused.
    cutRun(c, bytes);
  }
  void* block = local.runAt[c];
  local.runAt[c] += bytes;
  return block;
}

}  // namespace Support::Pool::Detail
