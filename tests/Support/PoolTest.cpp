#include "Support/Pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

TEST(Pool, TheListsOfEndedThreadsServeTheOthers) {
  SKIP_WITHOUT_POOL();
  constexpr std::size_t bytes = 4000;  // a class no other test uses
  // Two threads free their blocks, then end one after the other: the second one's lists are joined
  // to the first one's.
  std::set<void*> freedThere;
  std::mutex mutex;
  std::latch freed(2), endFirst(1), endSecond(1);
  const auto work = [&](std::latch& end) {
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(Pool::allocate(bytes));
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
  // This thread's slab runs out within a largest slab's worth of blocks; the ended threads' blocks
  // come next, each once.
  std::vector<void*> taken;
  std::set<void*> back;
  while (back.size() < freedThere.size() && taken.size() < 3 * (std::size_t{8} << 20) / bytes) {
    taken.push_back(Pool::allocate(bytes));
    if (freedThere.count(taken.back()) > 0) {
      EXPECT_TRUE(back.insert(taken.back()).second);
    }
  }
  EXPECT_EQ(back, freedThere);
  for (void* p : taken) Pool::deallocate(p, bytes);
}

}  // namespace
