#include "Lazy/List.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <memory>
#include <numeric>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

#include "Lazy/Show.hpp"
#include "Testing/Depth.hpp"
#include "Testing/Failure.hpp"
#include "Testing/HeapCount.hpp"
#include "Testing/Poisoned.hpp"

namespace {

using Lazy::List;
using Testing::expectFailure;
using Ints = Lazy::List<int>;

// 0, 1, 2, ... without end, counting evaluated cells.
List<int> naturalsFrom(int n, std::shared_ptr<int> evaluations) {
  return List<int>::delay([n, evaluations] {
    ++*evaluations;
    return List<int>::cons(n, naturalsFrom(n + 1, evaluations));
  });
}

TEST(LazyList, EndlessListsAreReadOnDemandAndEachCellOnce) {
  auto evaluations = std::make_shared<int>(0);
  const List<int> naturals = naturalsFrom(0, evaluations);
  EXPECT_EQ(Lazy::toVector(Lazy::take(3, naturals)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(*evaluations, 3);
  EXPECT_EQ(Lazy::toVector(Lazy::take(4, naturals)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(*evaluations, 4);
}

TEST(LazyList, HeadsAreLazy) {
  const auto mapped = Lazy::map<int>(
      [](int x) {
        if (x == 2) Support::fatal("head read");
        return x * 10;
      },
      List<int>::fromVector({1, 2, 3}));
  EXPECT_EQ(Lazy::length(mapped), 3u);  // counting reads no head
  EXPECT_EQ(mapped.tail().tail().head(), 30);
  expectFailure("head read", [&] { (void)mapped.tail().head(); });
}

TEST(LazyList, AppendReadsTheRightOperandOnlyPastTheLeft) {
  const auto xs =
      Lazy::append(List<int>::fromVector({1, 2}), Testing::poisoned<int>("poisoned cell read"));
  EXPECT_EQ(xs.head(), 1);
  EXPECT_EQ(xs.tail().head(), 2);
  expectFailure("poisoned cell read", [&] { (void)xs.tail().tail().isEmpty(); });
}

TEST(LazyList, AFailingCellStaysUnevaluatedAndFailsAgain) {
  int attempts = 0;
  const auto xs = List<int>::delay([&attempts]() -> List<int> {
    ++attempts;
    Support::fatal("not yet");
  });
  expectFailure("not yet", [&] { (void)xs.isEmpty(); });
  EXPECT_FALSE(xs.evaluated());
  expectFailure("not yet", [&] { (void)xs.isEmpty(); });
  EXPECT_EQ(attempts, 2);
}

TEST(LazyList, ForwardingCellsAreFollowedWithoutRecursionAndSharedOnce) {
  // A million cells that each forward to the next before the first value.
  constexpr int skipped = 1'000'000;
  std::function<List<int>(int)> skip = [&skip](int n) -> List<int> {
    if (n == 0) return List<int>::cons(42, List<int>());
    return List<int>::delay([n, &skip] { return skip(n - 1); });
  };
  EXPECT_EQ(skip(skipped).head(), 42);

  int evaluations = 0;
  const auto shared = List<int>::delay([&evaluations] {
    ++evaluations;
    return List<int>::cons(7, List<int>());
  });
  const auto forward = List<int>::delay([shared] { return shared; });
  EXPECT_EQ(forward.head(), 7);
  EXPECT_EQ(shared.head(), 7);
  EXPECT_EQ(evaluations, 1);
}

TEST(LazyList, TenMillionEvaluatedCellsAreDestroyedWithoutStackOverflow) {
  List<int> xs;
  for (int i = 0; i < 10'000'000; ++i) xs = List<int>::cons(i, std::move(xs));
  EXPECT_EQ(xs.head(), 9'999'999);
  xs = List<int>();  // destroys the chain
  EXPECT_TRUE(xs.isEmpty());
}

// A list made from a range keeps its cells in shared blocks: a tail taken inside one outlives the
// list it came from, and every block is freed once nothing holds any of its cells.
TEST(LazyList, ListsFromRangesTakeFewBlocksAndFreeThemWhenUnheld) {
  std::vector<int> items(1000);
  std::iota(items.begin(), items.end(), 0);
  Ints xs;  // the shared empty node is made before counting
  const std::ptrdiff_t before = Testing::liveHeapBlocks();
  xs = Ints::fromVector(items);
  EXPECT_LE(Testing::liveHeapBlocks() - before, 16);
  Ints rest = xs;
  for (int i = 0; i < 100; ++i) rest = rest.tail();
  xs = Ints();
  EXPECT_EQ(rest.head(), 100);
  EXPECT_EQ(Lazy::length(rest), 900u);
  EXPECT_EQ(Lazy::toVector(Ints::fromRange(items)), items);
  rest = Ints();
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}

// Ranges whose items are made as they are read (views) give those items, whether they can be
// indexed or only walked; the string makes each item a block of its own, for the sanitizer.
TEST(LazyList, ListsFromRangesOfMadeItemsHoldThoseItems) {
  const auto text = [](int i) { return std::string(20, static_cast<char>('a' + i % 26)); };
  std::vector<std::string> expected;
  for (int i = 0; i < 150; ++i) expected.push_back(text(i));
  const auto indexed = std::views::iota(0, 150) | std::views::transform(text);
  EXPECT_EQ(Lazy::toVector(List<std::string>::fromRange(indexed)), expected);
  const std::list<int> walked(indexed.begin().base(), indexed.end().base());
  EXPECT_EQ(Lazy::toVector(List<std::string>::fromRange(walked | std::views::transform(text))),
            expected);
  // An input range may hand out a reference to a value it holds only until its next step.
  std::istringstream in("1 2 3 4 5");
  const std::ranges::subrange read{std::istream_iterator<int>(in), std::istream_iterator<int>()};
  EXPECT_EQ(Lazy::toVector(Ints::fromRange(read)), (std::vector<int>{1, 2, 3, 4, 5}));
}

// The items of a range are made in its order, chunk after chunk, so that what they allocate lies
// in the list's order.
TEST(LazyList, ListsFromRangesMakeTheirItemsInOrder) {
  std::vector<int> made;
  const auto item = [&made](int i) {
    made.push_back(i);
    return i;
  };
  std::vector<int> expected(150);
  std::iota(expected.begin(), expected.end(), 0);
  const auto xs = Ints::fromRange(std::views::iota(0, 150) | std::views::transform(item));
  EXPECT_EQ(made, expected);
  EXPECT_EQ(Lazy::toVector(xs), expected);
}

// An element that cannot be copied fails the whole list, and nothing made before it stays.
TEST(LazyList, AFailedCopyFromARangeLeavesNothingBehind) {
  struct Fragile {
    explicit Fragile(int n) : n(n) {}
    Fragile(const Fragile& other) : n(other.n) {
      if (n == 70) Support::fatal("copy failed");
    }
    int n;
  };
  std::vector<Fragile> items;
  items.reserve(200);
  for (int i = 0; i < 200; ++i) items.emplace_back(i);
  const List<Fragile> none;  // the shared empty node is made before counting
  const std::ptrdiff_t before = Testing::liveHeapBlocks();
  expectFailure("copy failed", [&] { (void)List<Fragile>::fromRange(items); });
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}

TEST(LazyList, CycleIsEndlessWithoutReferenceCycles) {
  std::weak_ptr<int> watch;
  {
    auto token = std::make_shared<int>(5);
    watch = token;
    const auto endless = Lazy::cycle(List<std::shared_ptr<int>>::fromVector({token, token}));
    token.reset();
    int count = 0;
    for (auto it = endless.begin(); count < 1000; ++it, ++count) EXPECT_EQ(**it, 5);
  }
  EXPECT_TRUE(watch.expired());  // nothing keeps the cells alive once the list is dropped
  EXPECT_TRUE(Lazy::cycle(List<int>()).isEmpty());
}

TEST(LazyList, ComparesLexicographicallyWithAProperBeginningFirst) {
  const auto l = [](std::vector<int> v) { return List<int>::fromVector(std::move(v)); };
  EXPECT_EQ(l({1, 2}), l({1, 2}));
  EXPECT_NE(l({1, 2}), l({1}));
  EXPECT_LT(l({1}), l({1, 2}));
  EXPECT_LT(l({1, 2}), l({1, 3}));
  EXPECT_GT(l({2}), l({1, 5}));
  EXPECT_LT(l({}), l({0}));
}

TEST(LazyList, ShowsAsListAndEndlessListsToALimit) {
  EXPECT_EQ(Text::show(List<int>::fromVector({1, -2, 3})), "[1,-2,3]");
  EXPECT_EQ(Text::show(List<int>()), "[]");
  EXPECT_EQ(Text::showPrefix(naturalsFrom(0, std::make_shared<int>(0)), 12), "[0,1,2,3,4,5");
  // A limit reached right after an element reads no further cell.
  EXPECT_EQ(Text::showPrefix(List<int>::cons(1, Testing::poisoned<int>("poisoned cell read")), 2),
            "[1");
}

Ints range(int from, int to) {
  std::vector<int> items;
  for (int i = from; i < to; ++i) items.push_back(i);
  return Ints::fromVector(items);
}

TEST(LazyAppend, ReadsTheBackOnlyAfterTheFront) {
  const Ints joined = Lazy::append(Lazy::cycle(range(0, 2)), Testing::poisoned<int>());
  EXPECT_EQ(Lazy::toVector(Lazy::take(5, joined)), (std::vector<int>{0, 1, 0, 1, 0}));
  const Ints finite = Lazy::append(range(0, 2), Testing::poisoned<int>());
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

// A map over a map over a map ...: reading a cell computes the cell below, to any depth; unread,
// each computation owns the list below and is released one level at a time.
TEST(LazyList, MapsNestedToAnyDepth) {
  const auto nested = [] {
    Ints xs = Ints::fromVector({0, 0});
    for (int i = 0; i < Testing::depth; ++i) xs = Lazy::map([](int x) { return x + 1; }, xs);
    return xs;
  };
  EXPECT_EQ(Lazy::toVector(nested()), (std::vector<int>{Testing::depth, Testing::depth}));
  EXPECT_FALSE(nested().evaluated());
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
