#include "Lazy/List.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/Fatal.hpp"

namespace {

using Ints = Lazy::List<int>;

Ints range(int from, int to) {
  std::vector<int> items;
  for (int i = from; i < to; ++i) items.push_back(i);
  return Ints::fromVector(items);
}

Ints poisoned() {
  return Ints::delay([]() -> Ints { Support::fatal("poisoned"); });
}

TEST(LazyAppend, ReadsTheBackOnlyAfterTheFront) {
  const Ints joined = Lazy::append(Lazy::cycle(range(0, 2)), poisoned());
  EXPECT_EQ(Lazy::toVector(Lazy::take(5, joined)), (std::vector<int>{0, 1, 0, 1, 0}));
  const Ints finite = Lazy::append(range(0, 2), poisoned());
  EXPECT_EQ(finite.head(), 0);
  EXPECT_THROW(Lazy::toVector(finite), Support::Failure);
  EXPECT_THROW(Lazy::toVector(finite), Support::Failure);  // fails again the same way
}

TEST(LazyAppend, EmptyPartsAreSkippedWhateverTheNesting) {
  const Ints e;
  EXPECT_TRUE(Lazy::append(e, Lazy::append(e, e)).isEmpty());
  const Ints mixed = Lazy::append(Lazy::append(e, range(0, 1)), Lazy::append(e, range(1, 3)));
  EXPECT_EQ(Lazy::toVector(mixed), (std::vector<int>{0, 1, 2}));
}

// Appends nested to the left or to the right: read in linear time and destroyed,
// read or unread, without deep recursion.
TEST(LazyAppend, LongChainsNestedEitherWay) {
  constexpr int n = 300000;
  Ints left;
  for (int i = 0; i < n; ++i) left = Lazy::append(left, Ints::cons(i, Ints()));
  Ints right;
  for (int i = n; i-- > 0;) right = Lazy::append(Ints::cons(i, Ints()), right);
  const Ints unread = left;
  EXPECT_EQ(Lazy::length(left), static_cast<std::size_t>(n));
  EXPECT_EQ(Lazy::length(right), static_cast<std::size_t>(n));
  EXPECT_TRUE(left == right);
}

TEST(LazyList, AComputationRunsOnceThoughSharedInsideAppends) {
  int runs = 0;
  const Ints shared = Ints::delay([&runs] {
    ++runs;
    return Ints::cons(7, Ints());
  });
  const Ints twice = Lazy::append(shared, shared);
  EXPECT_EQ(Lazy::toVector(twice), (std::vector<int>{7, 7}));
  EXPECT_EQ(shared.head(), 7);
  EXPECT_EQ(runs, 1);
}

}  // namespace
