#include "Support/Pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

TEST(Pool, CountsItsLiveBlocksAndLeavesLargerOnesToTheHeap) {
  std::vector<void*> small;
  small.reserve(100);
  const std::ptrdiff_t before = Testing::liveHeapBlocks(), pooled = Pool::liveBlocks();
  for (int i = 0; i < 100; ++i) small.push_back(Pool::allocate(64));
  void* large = Pool::allocate(Pool::largest + 1);
  EXPECT_EQ(Testing::liveHeapBlocks(), before + 101);
  if (Pool::Detail::enabled) EXPECT_EQ(Pool::liveBlocks(), pooled + 100);
  for (void* p : small) Pool::deallocate(p, 64);
  Pool::deallocate(large, Pool::largest + 1);
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}

TEST(Pool, TheListsOfAnEndedThreadServeTheOthers) {
  SKIP_WITHOUT_POOL();
  constexpr std::size_t bytes = 4000;  // a class no other test uses
  std::set<void*> freedThere;
  std::thread([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(Pool::allocate(bytes));
    for (void* p : blocks) {
      freedThere.insert(p);
      Pool::deallocate(p, bytes);
    }
  }).join();
  // This thread's slab runs out within a largest slab's worth of blocks; the ended thread's blocks
  // come next.
  std::vector<void*> taken;
  bool reused = false;
  while (!reused && taken.size() < 3 * (std::size_t{8} << 20) / bytes) {
    taken.push_back(Pool::allocate(bytes));
    reused = freedThere.count(taken.back()) > 0;
  }
  EXPECT_TRUE(reused);
  for (void* p : taken) Pool::deallocate(p, bytes);
}

}  // namespace
