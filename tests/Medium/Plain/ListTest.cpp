/*
 * Tests plain trees: splicing by the pair compositions, the two switches, durations, ordering and
 * equality, text forms, element folds, maps and traversal, and a million-level-deep tree. Each
 * table pairs a computed tree or value with the expected one.
 */
#include "Medium/Plain/List.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Medium/Fixture.hpp"
#include "Text/Show.hpp"

namespace {

using namespace MediumTest;

// serialPair splices the children of an operand that is itself a serial, one level deep, and keeps
// any other operand as one child; parallelPair does the same for parallels, so an empty serial
// stays a child of a parallel. serial and serial1 over a list splice nothing.
TEST(PlainComposition, SplicesOneLevelOfItsOwnKind) {
  const PlainInts p = pleaf(1), q = pleaf(2), r = pleaf(3);
  const struct {
    PlainInts result, expected;
  } cases[] = {
      {Medium::serialPair(pleaf(8), pleaf(9)), pser({pleaf(8), pleaf(9)})},
      {Medium::serialPair(ppar({p, q}), r), pser({ppar({p, q}), r})},
      {Medium::serialPair(pser({pser({p})}), q), pser({pser({p}), q})},
      {Medium::serialPair(pser({}), pser({})), pser({})},
      {Medium::serialPair(pser({}), r), pser({r})},
      {Medium::parallelPair(ppar({}), pser({})), ppar({pser({})})},
      {Medium::parallelPair(ppar({p}), ppar({q, r})), ppar({p, q, r})},
      {Medium::serial(list({pser({p})})), pser({pser({p})})},
      {Medium::serial1(list({pser({p})})), pser({pser({p})})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << Text::show(c.result);
  // Taking three children of the joined tree reads only the endless first operand, so serialPair
  // never touches the poisoned second one.
  const PlainInts endless = P::Serial(Lazy::cycle(list({p, q})));
  const auto joined = Medium::serialPair(endless, P::Serial(poisoned<PlainInts>()));
  EXPECT_EQ(Lazy::toVector(Lazy::take(3, P::serialToList(joined))),
            (std::vector<PlainInts>{p, q, p}));
}

// Renders switchBinary: an element, the first child and the composition of the rest for each kind,
// or empty for an empty serial; a serial of just 1 gives serial Primitive 1 | Serial [].
std::string binary(const PlainInts& m) {
  const auto pair = [](const char* kind) {
    return [kind](const PlainInts& first, const PlainInts& rest) {
      return std::string(kind) + " " + Text::show(first) + " | " + Text::show(rest);
    };
  };
  return Medium::switchBinary([](int x) { return "element " + std::to_string(x); }, pair("serial"),
                              pair("parallel"), std::string("empty"), m);
}

TEST(PlainSwitch, SwitchBinaryAndSwitchList) {
  EXPECT_EQ(binary(pleaf(7)), "element 7");
  EXPECT_EQ(binary(pser({})), "empty");
  EXPECT_EQ(binary(pser({pleaf(1)})), "serial Primitive 1 | Serial []");
  EXPECT_EQ(binary(ppar({pleaf(1), pleaf(2), pleaf(3)})),
            "parallel Primitive 1 | Parallel [Primitive 2,Primitive 3]");
  const auto count = [](const Lazy::List<PlainInts>& xs) {
    return static_cast<int>(Lazy::length(xs));
  };
  // An empty serial reaches a list handler rather than the element one, and counts zero children.
  EXPECT_EQ(Medium::switchList([](int) { return -1; }, count, count, pser({})), 0);
  EXPECT_EQ(Medium::switchList([](int x) { return x; }, count, count, pleaf(5)), 5);
}

PlainTimed span(long n, long d) {
  return P::Primitive(Span{frac(n, d)});
}

// Serials add their children's lengths and parallels take the longest, empty ones giving zero: 1/4
// + 0 + 1/8 = 3/8.
TEST(PlainDuration, SumsSerialsAndMaximisesParallels) {
  const auto ser = [](std::vector<PlainTimed> xs) { return P::Serial(list(std::move(xs))); };
  const auto par = [](std::vector<PlainTimed> xs) { return P::Parallel(list(std::move(xs))); };
  const struct {
    PlainTimed tree;
    Duration expected;
  } cases[] = {
      {ser({}), 0},
      {par({}), 0},
      {par({ser({}), span(1, 4)}), frac(1, 4)},
      {ser({span(1, 4), par({}), span(1, 8)}), frac(3, 8)},
      {par({span(1, 4), span(3, 8), span(1, 8)}), frac(3, 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(Medium::Temporal::dur(c.tree), c.expected);
  const PlainTimed silence = Medium::Temporal::none<PlainTimed>(frac(7, 32));
  EXPECT_EQ(silence, P::Primitive(Span{frac(7, 32), false}));
}

// Primitives come first, by value, then serials, then parallels; within a kind children compare
// lexicographically, so [a] < [a, b] < [b]. The loop checks every pair against the order of the
// indices.
TEST(PlainOrder, KindFirstThenContents) {
  const PlainInts a = pleaf(1), b = pleaf(2);
  const std::vector<PlainInts> ascending = {pleaf(1),     pleaf(9),  pser({}), pser({a}),
                                            pser({a, b}), pser({b}), ppar({}), ppar({a})};
  for (std::size_t i = 0; i < ascending.size(); ++i)
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(ascending[i] <=> ascending[j], i <=> j) << i << " " << j;
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
    }
  // Equality is structural: wrapping a tree in a serial of one gives a different value.
  EXPECT_NE(pser({a}), a);
  EXPECT_NE(pser({pser({a})}), pser({a}));
}

TEST(PlainText, FormsAndPrecedence) {
  EXPECT_EQ(Text::show(pser({pleaf(1), ppar({})})), "Serial [Primitive 1,Parallel []]");
  EXPECT_EQ(Text::show(pleaf(-1)), "Primitive (-1)");
  Text::Sink sink;
  Text::showsPrec(11, pser({}), sink);
  EXPECT_EQ(sink.text(), "(Serial [])");
}

TEST(PlainElements, FoldsMapsAndTraversal) {
  const PlainInts tree = pser({pleaf(1), ppar({pleaf(2), pser({})}), pleaf(3)});
  // foldr1 folds the elements 1, 2, 3 from the right, skipping the empty serial: 1 - (2 - 3) = 2.
  EXPECT_EQ(P::foldr1([](int a, int b) { return a - b; }, tree), 1 - (2 - 3));
  EXPECT_EQ(
      P::foldl([](std::string s, int x) { return s + std::to_string(x); }, std::string(), tree),
      "123");
  EXPECT_THROW(P::foldr1([](int a, int b) { return a + b; }, pser({ppar({}), pser({})})),
               Support::Failure);
  // A single element is returned without calling the combiner, which would throw here.
  EXPECT_EQ(P::foldr1([](int, int) -> int { throw 0; }, pser({pleaf(4)})), 4);
  EXPECT_EQ(P::mapElements([](int x) { return x + 1; }, tree),
            pser({pleaf(2), ppar({pleaf(3), pser({})}), pleaf(4)}));
  EXPECT_EQ(P::replaceElements(0, tree), pser({pleaf(0), ppar({pleaf(0), pser({})}), pleaf(0)}));
  std::vector<int> seen;
  // The comma operator records each element and returns its negation; seen shows the left-to-right
  // order.
  const auto traversed = P::traverse([&seen](int x) { return seen.push_back(x), -x; }, tree);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(traversed, pser({pleaf(-1), ppar({pleaf(-2), pser({})}), pleaf(-3)}));
}

TEST(PlainLarge, AMillionLevelsDeepAreWalkedAndDestroyedInALoop) {
  PlainInts deep = pleaf(7);
  // Alternating parallel and serial levels around the leaf; the fold and the reassignment below
  // walk and destroy a million levels.
  for (int level = 0; level < 1000000; ++level) deep = level % 2 ? pser({deep}) : ppar({deep});
  EXPECT_EQ(P::foldr1([](int a, int b) { return a + b; }, deep), 7);
  deep = pleaf(0);
  EXPECT_EQ(deep, pleaf(0));
}

}  // namespace
