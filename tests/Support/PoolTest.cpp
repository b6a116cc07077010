#include "Support/Pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "Testing/HeapCount.hpp"

namespace {

namespace Pool = Support::Pool;

#define SKIP_WITHOUT_POOL() \
  if (!Pool::Detail::enabled) GTEST_SKIP() << "the pool forwards to operator new in this build"

TEST(Pool, AFreedBlockServesTheNextRequestOfItsClassOnly) {
  SKIP_WITHOUT_POOL();
  void* a = Pool::allocate(40);
  Pool::deallocate(a, 40);
  void* other = Pool::allocate(24);  // another class
  EXPECT_NE(other, a);
  void* b = Pool::allocate(33);  // 33 to 48 bytes share a's class
  EXPECT_EQ(b, a);
  Pool::deallocate(b, 33);
  Pool::deallocate(other, 24);
}

// Blocks of every class, over many slabs (huge ones included), each filled with its own pattern:
// a block handed out twice or a class size counted wrong overwrites a neighbour's pattern.
TEST(Pool, BlocksOfMixedSizesAreAlignedAndApart) {
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  std::size_t total = 0;
  for (std::size_t i = 0; total < (std::size_t{40} << 20); ++i) {
    const std::size_t bytes = i * 37 % Pool::largest + 1;
    auto* p = static_cast<unsigned char*>(Pool::allocate(bytes));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % Pool::granule, 0u);
    std::memset(p, static_cast<int>(i % 251), bytes);
    blocks.emplace_back(p, bytes);
    total += bytes;
    if (i % 3 == 0) {  // free some on the way, to be reused
      auto [q, n] = blocks[i / 2];
      if (q) Pool::deallocate(q, n);
      blocks[i / 2].first = nullptr;
    }
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    auto [p, bytes] = blocks[i];
    if (!p) continue;
    ASSERT_TRUE(std::all_of(p, p + bytes, [i](unsigned char b) { return b == i % 251; })) << i;
    Pool::deallocate(p, bytes);
  }
}

// Blocks of one class made between blocks of another follow one another in memory, but at the
// ends of runs: a walk over them reads one stream. Made in a new thread, whose own lists are empty.
TEST(Pool, BlocksOfOneClassMadeBetweenOthersLieTogether) {
  SKIP_WITHOUT_POOL();
  constexpr std::size_t small = 1008, large = 2000;  // classes the other tests do not use
  constexpr int pairs = 500;
  int adjacent = 0;
  std::thread([&] {
    std::vector<std::pair<char*, char*>> made;
    for (int i = 0; i < pairs; ++i)
      made.emplace_back(static_cast<char*>(Pool::allocate(small)),
                        static_cast<char*>(Pool::allocate(large)));
    // In address order: blocks ended threads left come first, in the order they were freed.
    std::vector<char*> smalls;
    for (auto [a, b] : made) smalls.push_back(a);
    std::sort(smalls.begin(), smalls.end());
    for (int i = 1; i < pairs; ++i)
      if (smalls[i] == smalls[i - 1] + small) ++adjacent;
    for (auto [a, b] : made) {
      Pool::deallocate(a, small);
      Pool::deallocate(b, large);
    }
  }).join();
  EXPECT_GE(adjacent, pairs - 20);
}

TEST(Pool, CountsItsLiveBlocksAndLeavesLargerOnesToTheHeap) {
  std::vector<void*> small;
  small.reserve(100);
  const std::ptrdiff_t before = Testing::liveHeapBlocks(), pooled = Pool::liveBlocks();
  for (int i = 0; i < 100; ++i) small.push_back(Pool::allocate(64));
  void* large = Pool::allocate(Pool::largest + 1);
  EXPECT_EQ(Testing::liveHeapBlocks(), before + 101);
  if (Pool::Detail::enabled) {
    EXPECT_EQ(Pool::liveBlocks(), pooled + 100);
  }
  for (void* p : small) Pool::deallocate(p, 64);
  Pool::deallocate(large, Pool::largest + 1);
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}

// A thread whose lists are empty takes the blocks the others let go of before fresh memory: those
// of threads that ended, and those freed by a thread's last destructors, after its lists were
// handed on. Whether a new thread gets each of `freed` once among its first blocks of `bytes` (the
// other tests' blocks of the class, a few batches, may come between).
bool allComeBack(const std::set<void*>& freed, std::size_t bytes) {
  bool all = false;
  std::thread([&] {
    std::vector<void*> blocks;
    std::set<void*> back;
    while (back.size() < freed.size() && blocks.size() < freed.size() + 1000) {
      blocks.push_back(Pool::allocate(bytes));
      if (freed.count(blocks.back()) > 0) {
        EXPECT_TRUE(back.insert(blocks.back()).second);
      }
    }
    all = back.size() == freed.size();
    for (void* p : blocks) Pool::deallocate(p, bytes);
  }).join();
  return all;
}

TEST(Pool, TheBlocksOfEndedThreadsServeTheOthers) {
  SKIP_WITHOUT_POOL();
  constexpr std::size_t bytes = 4000;
  // Two threads take their blocks, free them, then end one after the other.
  std::set<void*> freedThere;
  std::mutex mutex;
  std::latch allTaken(2), freed(2), endFirst(1), endSecond(1);
  const auto work = [&](std::latch& end) {
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(Pool::allocate(bytes));
    allTaken.arrive_and_wait();  // the blocks one frees would serve the other
    for (void* p : blocks) {
      const std::lock_guard lock(mutex);
      freedThere.insert(p);
      Pool::deallocate(p, bytes);
    }
    freed.count_down();
    end.wait();
  };
  std::thread first(work, std::ref(endFirst)), second(work, std::ref(endSecond));
  freed.wait();
  endFirst.count_down();
  first.join();
  endSecond.count_down();
  second.join();
  ASSERT_EQ(freedThere.size(), 200u);
  EXPECT_TRUE(allComeBack(freedThere, bytes));
}

TEST(Pool, BlocksFreedByAThreadsLastDestructorsServeTheOthers) {
  SKIP_WITHOUT_POOL();
  constexpr std::size_t bytes = 3000;
  static std::set<void*> freedLate;
  std::thread([] {
    struct FreesAtTheEnd {
      std::vector<void*> blocks;
      ~FreesAtTheEnd() {
        for (void* p : blocks) Pool::deallocate(p, bytes);
        Pool::deallocate(Pool::allocate(bytes), bytes);  // and takes one, as a destructor may
      }
    };
    // Made before the thread's first block, so destroyed after its lists were handed on.
    thread_local FreesAtTheEnd last;
    for (int i = 0; i < 20; ++i) last.blocks.push_back(Pool::allocate(bytes));
    freedLate.insert(last.blocks.begin(), last.blocks.end());
  }).join();
  EXPECT_TRUE(allComeBack(freedLate, bytes));
}

// A mix of node sizes (176 KiB), held together and then let go of.
class Held {
 public:
  Held() {
    held_.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) held_.push_back(Pool::allocate(sizes[i % 3]));
  }
  Held(Held&& other) noexcept : held_(std::move(other.held_)) { other.held_.clear(); }
  Held& operator=(Held&&) = delete;
  ~Held() {
    for (std::size_t i = 0; i < held_.size(); ++i) Pool::deallocate(held_[i], sizes[i % 3]);
  }

 private:
  static constexpr std::size_t blocks = 3000;
  static constexpr std::size_t sizes[] = {32, 48, 96};
  std::vector<void*> held_;
};

// The pool maps nothing more once it holds what was live at the peak (up to a slab of slack, the
// unit it maps in): a pool that kept memory for threads that ended, or for the thread that built
// blocks another freed, grew by most of a wave's or value's blocks each time.
constexpr std::size_t slack = std::size_t{8} << 20;

TEST(Pool, ThreadsThatEndWhileOthersRunLeaveNothingUnused) {
  SKIP_WITHOUT_POOL();
  constexpr int wave = 8, waves = 150, settling = 20;
  // Each wave's threads take their blocks and hold them until the next wave holds its own, then
  // let go of them and end: two waves hold blocks at the peak.
  std::deque<std::latch> holding;
  for (int w = 0; w <= waves; ++w) holding.emplace_back(wave);
  std::vector<std::thread> running;
  std::size_t settled = 0;
  for (int w = 0; w < waves; ++w) {
    for (int i = 0; i < wave; ++i)
      running.emplace_back([&holding, w] {
        const Held held;
        holding[w].count_down();
        holding[w + 1].wait();
      });
    holding[w].wait();
    if (w > 0)
      for (int i = 0; i < wave; ++i) running[(w - 1) * wave + i].join();
    if (w == settling) settled = Pool::mappedBytes();
  }
  holding[waves].count_down(wave);
  for (int i = 0; i < wave; ++i) running[(waves - 1) * wave + i].join();
  EXPECT_LE(Pool::mappedBytes(), settled + slack);
}

TEST(Pool, BlocksOneThreadMakesAndAnotherThreadFreesServeTheFirstAgain) {
  SKIP_WITHOUT_POOL();
  constexpr int values = 1000, settling = 100;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Held> queue;
  std::size_t settled = 0;
  std::thread freeing([&] {
    for (int done = 0; done < values; ++done) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return !queue.empty(); });
      Held next = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      changed.notify_all();
      if (done == settling) settled = Pool::mappedBytes();
    }
  });
  for (int i = 0; i < values; ++i) {
    Held next;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queue.size() < 4; });
    queue.push_back(std::move(next));
    lock.unlock();
    changed.notify_all();
  }
  freeing.join();
  EXPECT_LE(Pool::mappedBytes(), settled + slack);
}

}  // namespace
