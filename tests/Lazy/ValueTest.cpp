#include "Lazy/Value.hpp"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "Testing/Depth.hpp"
#include "Testing/Failure.hpp"
#include "Testing/HeapCount.hpp"

namespace {

// A one-pointer type: the address of one of a few numbers.
struct Word {
  const int* number;
};

constexpr std::array<int, 3> numbers = {10, 20, 30};

}  // namespace

template <>
inline constexpr bool Lazy::onePointer<Word> = true;

namespace {

using Count = Lazy::Value<int>;

// Each value one more than the one it was made from, computed when forced.
Count chain(int length) {
  Count top(0);
  for (int i = 0; i < length; ++i) top = Count::delay([below = top] { return below.force() + 1; });
  return top;
}

TEST(LazyValue, ComputationsForceOneAnotherToAnyDepth) {
  const Count forced = chain(Testing::depth);
  EXPECT_EQ(forced.force(), Testing::depth);
  EXPECT_TRUE(forced.evaluated());
  // Unforced, each computation owns the next: released one level at a time to any depth.
  EXPECT_FALSE(chain(Testing::depth).evaluated());
}

// A one-pointer type's values take one word, evaluated or deferred, and behave as any other's:
// computed once when forced, shared by copies, computed again after a failure, their computations
// freed with the last copy.
// g++ 12 cannot fold the low bit of a known array's address, so it follows the deferred branch
// with a value that points into `numbers` and reports that branch's reads out of its bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
TEST(LazyValue, OneWordValuesAreComputedOnceAndShared) {
  using W = Lazy::Value<Word>;
  static_assert(sizeof(W) == sizeof(void*));
  const std::ptrdiff_t before = Testing::liveHeapBlocks();
  {
    int runs = 0;
    const W plain(Word{&numbers[0]});
    EXPECT_TRUE(plain.evaluated());
    EXPECT_EQ(plain.force().number, &numbers[0]);

    W failing = W::delay([&runs]() -> Word {
      if (++runs == 1) Support::fatal("not yet");
      return Word{&numbers[1]};
    });
    const W copy = failing;
    Testing::expectFailure("not yet", [&] { (void)failing.force(); });
    EXPECT_FALSE(copy.evaluated());
    EXPECT_EQ(copy.force().number, &numbers[1]);
    EXPECT_TRUE(failing.evaluated());
    EXPECT_EQ(failing.force().number, &numbers[1]);
    EXPECT_EQ(runs, 2);

    // Moves and assignments between the two forms, and onto themselves.
    W moved = std::move(failing);
    EXPECT_EQ(moved.force().number, &numbers[1]);
    W other = W::delay([] { return Word{&numbers[2]}; });
    other = plain;
    EXPECT_EQ(other.force().number, &numbers[0]);
    other = std::move(moved);
    EXPECT_EQ(other.force().number, &numbers[1]);
    W& same = other;
    other = same;
    other = std::move(same);
    EXPECT_EQ(other.force().number, &numbers[1]);
    failing = W::delay([] { return Word{&numbers[2]}; });
    moved = failing;
    EXPECT_EQ(moved.force().number, &numbers[2]);
    EXPECT_TRUE(failing.evaluated());
  }
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}
#pragma GCC diagnostic pop

}  // namespace
