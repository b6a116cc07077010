/*
 * Tests the lazy-list helpers in the utility namespace. These cover key translation, zips that
 * need equal lengths, the maximum from zero, tuple flattening, a coin-driven shuffle, a right fold
 * with its own last step, splitting before matches, a repeatable random list and byte/character
 * conversion. Many cases end a list with a poisoned cell or fill it with poisoned values, so they
 * pass only if the helper never forces those parts. `firsts` reads a bounded prefix, which lets
 * endless `cycle` lists be tested, and failures are matched by message through
 * Testing::expectFailure.
 */
#include "Tunabel/General/UtilityList.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Random/Generator.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Fatal.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"

namespace {

namespace U = Tunabel::General::Utility;
using Lazy::List;

// Callers passing a braced list, as in list<int>({}), must name the element type, since a braced
// list gives nothing to deduce.
template <class T>
List<T> list(std::vector<T> items) {
  return List<T>::fromVector(std::move(items));
}

// Each char of the string becomes one element, so a multibyte character gives several elements.
List<char> chars(const std::string& text) {
  return List<char>::fromRange(text);
}

// A list cell that fails when it is read: shows what an operation leaves alone.
template <class T>
Lazy::Value<T> poisonedValue() {
  // Declaring the lambda's return type as T lets `delay` make a Value<T> although the body only
  // calls Support::fatal; the failure comes when the value is forced.
  return Lazy::Value<T>::delay([]() -> T { Support::fatal("poisoned value"); });
}

// `items` followed by a poisoned cell.
template <class T>
List<T> thenPoison(std::vector<T> items) {
  return Lazy::append(list(std::move(items)), Testing::poisoned<T>("poisoned cell"));
}

template <class T>
std::vector<T> firsts(std::size_t n, const List<T>& xs) {
  // Tests rely on take forcing only the first n cells: in the FlattenTuples test three good
  // elements are read right before the poisoned cell.
  return Lazy::toVector(Lazy::take(n, xs));
}

// Every piece is forced whole, so only finite pieces may be passed in, as with take(3) in the
// SplitBy test.
std::vector<std::string> texts(const List<List<char>>& pieces) {
  std::vector<std::string> out;
  for (const auto& piece : pieces) {
    const auto cs = Lazy::toVector(piece);
    out.emplace_back(cs.begin(), cs.end());
  }
  return out;
}

// An element equal to a key becomes the value at that key's position, and others pass through:
// keys {1, 2} and values {10, 20} turn {1, 3, 2} into {10, 3, 20}.
TEST(Translate, ReplacesKeysAndKeepsOtherElements) {
  struct Case {
    std::vector<int> keys, values, xs, expected;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {10, 20}, {1, 3, 2}, {10, 3, 20}},
      {{1, 1}, {10, 20}, {1}, {20}},  // the later of equal keys wins
      {{}, {}, {4, 5}, {4, 5}},
      {{1}, {2}, {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lazy::toVector(U::translate(list(c.keys), list(c.values), list(c.xs))), c.expected);
}

// isEmpty forces the first cell, which is where the length check must already have run.
TEST(Translate, ChecksTheLengthsBeforeTheFirstElement) {
  constexpr auto message = "translate: lists must have equal lengths";
  Testing::expectFailure(
      message, [] { U::translate(list<int>({1}), list<int>({}), list<int>({})).isEmpty(); });
  // Neither xs nor any key or value is read before the check.
  List<int> keys = List<int>::cons(poisonedValue<int>(), List<int>());
  Testing::expectFailure(message, [&] {
    U::translate(keys, list<int>({}), Testing::poisoned<int>("poisoned cell")).isEmpty();
  });
  // An endless list against a finite one fails instead of counting forever.
  Testing::expectFailure(message, [] {
    // One cycle against lists of length one: the check has to walk the lists together and stop
    // where the finite one ends.
    U::translate(Lazy::cycle(list<int>({1})), list<int>({1}), list<int>({1})).isEmpty();
  });
}

// Key 3 maps to 0, so the cycle 1, 2, 3, 1, 2 becomes 1, 2, 0, 1, 2; only five cells of the
// endless result are read.
TEST(Translate, StreamsAnEndlessList) {
  const auto xs = Lazy::cycle(list<int>({1, 2, 3}));
  EXPECT_EQ(firsts(5, U::translate(list<int>({3}), list<int>({0}), xs)),
            (std::vector<int>{1, 2, 0, 1, 2}));
}

// The result is the largest of 0 and the elements, so an empty or all-negative list gives 0; with
// Rationals, 1/3 beats -1/2.
TEST(Maximum0, StartsFromZero) {
  EXPECT_EQ(U::maximum0(list<int>({})), 0);
  EXPECT_EQ(U::maximum0(list<int>({-3, -1})), 0);
  EXPECT_EQ(U::maximum0(list<int>({2, 7, 5})), 7);
  EXPECT_EQ(U::maximum0(list<Ratio::Rational>({Ratio::Rational(-1, 2), Ratio::Rational(1, 3)})),
            Ratio::Rational(1, 3));
}

TEST(ZipWithMatch, PairsListsOfEqualLength) {
  const auto plus = [](int a, int b) { return a + b; };
  EXPECT_TRUE(U::zipWithMatch(plus, list<int>({}), list<int>({})).isEmpty());
  EXPECT_EQ(Lazy::toVector(U::zipWithMatch(plus, list<int>({1, 2}), list<int>({10, 20}))),
            (std::vector<int>{11, 22}));
  // Two endless lists never differ in length, so any prefix of their zip can be read.
  const auto endless = Lazy::cycle(list<int>({1}));
  EXPECT_EQ(firsts(3, U::zipWithMatch(plus, endless, endless)), (std::vector<int>{2, 2, 2}));
}

// A mismatch shows only when the tail after the last common pair is forced; the head 1 + 1 = 2 is
// still delivered, in either argument order.
TEST(ZipWithMatch, DeliversTheEarlierPairsBeforeFailing) {
  const auto plus = [](int a, int b) { return a + b; };
  for (const bool shorterFirst : {false, true}) {
    const auto longer = list<int>({1, 2}), shorter = list<int>({1});
    const auto zipped = shorterFirst ? U::zipWithMatch(plus, shorter, longer)
                                     : U::zipWithMatch(plus, longer, shorter);
    EXPECT_EQ(zipped.head(), 2);
    Testing::expectFailure("zipWithMatch: lengths of lists differ",
                           [&] { zipped.tail().isEmpty(); });
  }
  // f is applied only to the pairs that are read.
  const auto pairs = U::zipWithMatch(plus, List<int>::cons(poisonedValue<int>(), list<int>({2})),
                                     list<int>({10, 20}));
  // The first pair holds a poisoned element, so reading 2 + 20 = 22 from the second pair shows f
  // is applied per pair on demand.
  EXPECT_EQ(pairs.tail().head(), 22);
}

TEST(ZipWithMatch3, FailsAtTheFirstStepWhereSomeListsHaveEnded) {
  const auto sum = [](int a, int b, int c) { return a + b + c; };
  const auto one = list<int>({1}), two = list<int>({1, 2});
  // The sums are 1+1+1 = 3 and 2+2+2 = 6.
  EXPECT_EQ(Lazy::toVector(U::zipWithMatch3(sum, two, two, two)), (std::vector<int>{3, 6}));
  EXPECT_TRUE(U::zipWithMatch3(sum, list<int>({}), list<int>({}), list<int>({})).isEmpty());
  struct Case {
    List<int> xs, ys, zs;
  };
  // zs is not looked at once xs and ys disagree.
  const auto zsThenPoison = thenPoison<int>({1});
  // Each case mixes lengths one and two, so the first step still sums 1+1+1 = 3 and the second
  // step fails.
  const std::vector<Case> cases = {
      {two, one, zsThenPoison}, {one, two, zsThenPoison}, {two, two, one},
      {one, one, two},          {two, one, one},          {one, two, two},
  };
  for (const auto& c : cases) {
    const auto zipped = U::zipWithMatch3(sum, c.xs, c.ys, c.zs);
    EXPECT_EQ(zipped.head(), 3);
    Testing::expectFailure("zipWithMatch3: lengths of lists differ",
                           [&] { zipped.tail().isEmpty(); });
  }
}

// thenPoison({4}) shows only the first cell is read; an empty Rational list yields the default as
// Rational(9).
TEST(HeadWithDefault, GivesTheFirstElementOrTheDefault) {
  EXPECT_EQ(U::headWithDefault(9, list<int>({})), 9);
  EXPECT_EQ(U::headWithDefault(9, thenPoison<int>({4})), 4);
  EXPECT_EQ(U::headWithDefault(9, list<Ratio::Rational>({})), Ratio::Rational(9));
}

// Components come out in tuple order, tuple after tuple; an empty list of pairs flattens to an
// empty list.
TEST(FlattenTuples, GivesTheComponentsTupleAfterTuple) {
  EXPECT_EQ(Lazy::toVector(U::flattenTuples2(list<std::pair<int, int>>({{1, 2}, {3, 4}}))),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(
      Lazy::toVector(U::flattenTuples3(list<std::tuple<int, int, int>>({{1, 2, 3}, {4, 5, 6}}))),
      (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Lazy::toVector(U::flattenTuples4(list<std::tuple<int, int, int, int>>({{1, 2, 3, 4}}))),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(U::flattenTuples2(list<std::pair<int, int>>({})).isEmpty());
}

TEST(FlattenTuples, ReadsOnlyTheTuplesNeeded) {
  const auto flat = U::flattenTuples3(thenPoison<std::tuple<int, int, int>>({{1, 2, 3}}));
  EXPECT_EQ(firsts(3, flat), (std::vector<int>{1, 2, 3}));
  // The fourth element would come from the next tuple, which is the poisoned cell.
  Testing::expectFailure("poisoned cell", [&] { firsts(4, flat); });
}

// The coins drawn by hand, one draw from 0 to 1 per element.
std::vector<bool> coins(std::size_t n, Random::SplitMix64& g) {
  std::vector<bool> out;
  for (std::size_t i = 0; i < n; ++i) {
    auto [drawn, after] = Random::range(0, 1, g);
    out.push_back(drawn != 0);
    // Advancing g through its reference parameter leaves it where n draws end, which the Shuffle
    // tests compare with the generator shuffle returns.
    g = after;
  }
  return out;
}

// With the list 0..39 the result is the indices whose coin came up true, ascending, then those
// whose coin came up false, ascending.
TEST(Shuffle, PutsTheTrueCoinsFirstKeepingTheOrderOfEachGroup) {
  std::vector<int> xs(40);
  for (int i = 0; i < 40; ++i) xs[i] = i;
  Random::SplitMix64 g(7);
  // g itself is not changed by this call, so `coins` below replays the draws from the same seed 7.
  const auto [shuffled, after] = U::shuffle(list(xs), g);
  const auto drawn = coins(xs.size(), g);
  std::vector<int> expected;
  for (const bool side : {true, false})
    for (int i = 0; i < 40; ++i)
      if (drawn[i] == side) expected.push_back(i);
  EXPECT_EQ(Lazy::toVector(shuffled), expected);
  EXPECT_EQ(after.force(), g) << "one draw per element";
}

// No element means no draw, so the returned generator equals the one passed in.
TEST(Shuffle, OfTheEmptyListKeepsTheGenerator) {
  const Random::SplitMix64 g(3);
  const auto [shuffled, after] = U::shuffle(list<int>({}), g);
  EXPECT_TRUE(shuffled.isEmpty());
  EXPECT_EQ(after.force(), g);
}

// length counts the 30 cells without forcing their poisoned values, and forcing the final
// generator reads none of them either.
TEST(Shuffle, NeverReadsTheElementsAndStreamsTheTrueGroup) {
  List<int> unread;
  for (int i = 0; i < 30; ++i) unread = List<int>::cons(poisonedValue<int>(), unread);
  const auto [shuffled, after] = U::shuffle(unread, Random::SplitMix64(5));
  EXPECT_EQ(Lazy::length(shuffled), 30U);
  after.force();

  // Replays the first six coins of seed 5, the coins of the six readable items in the shuffle
  // below.
  Random::SplitMix64 g(5);
  const auto drawn = coins(6, g);
  std::vector<int> expected;
  for (int i = 0; i < 6; ++i)
    if (drawn[i]) expected.push_back(i);
  // The check below says nothing unless seed 5 gives at least one true coin among the first six.
  ASSERT_FALSE(expected.empty());
  // The true group up to its last element among the first six never reaches the poisoned rest.
  const auto trueFirst = U::shuffle(thenPoison<int>({0, 1, 2, 3, 4, 5}), Random::SplitMix64(5));
  EXPECT_EQ(firsts(expected.size(), trueFirst.first), expected);
}

// g turns the last element into the start value and f folds each earlier element onto it from the
// right: "abc" gives f('a', f('b', g('c'))), shown as "fa(fb(gc))"; an empty list fails.
TEST(Foldrf, AppliesGToTheLastElementAndFToTheOthers) {
  const auto f = [](char x, const std::string& rest) {
    return "f" + std::string(1, x) + "(" + rest + ")";
  };
  const auto g = [](char x) { return "g" + std::string(1, x); };
  EXPECT_EQ(U::foldrf(f, g, chars("a")), "ga");
  EXPECT_EQ(U::foldrf(f, g, chars("abc")), "fa(fb(gc))");
  Testing::expectFailure("foldrf: list must be non-empty", [&] { U::foldrf(f, g, chars("")); });
}

TEST(Foldrf, FoldsALongListWithoutDeepeningTheStack) {
  List<int> ones;
  for (int i = 0; i < 1000000; ++i) ones = List<int>::cons(1, ones);
  const auto count =
      U::foldrf([](int, long rest) { return rest + 1; }, [](int) { return 1L; }, ones);
  // The count is 1 from g for the last element plus one from f for each of the other 999999.
  EXPECT_EQ(count, 1000000L);
}

// A new piece starts at each matching element and keeps it as its head; a match at the very start
// opens no empty piece, so "xab" stays whole, and "xaxx" gives "xa", "x", "x".
TEST(SplitBy, CutsBeforeEveryMatchingElement) {
  const auto isX = [](char c) { return c == 'x'; };
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"axbxc", {"a", "xb", "xc"}}, {"xab", {"xab"}}, {"", {}}, {"abc", {"abc"}},
      {"xaxx", {"xa", "x", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(U::splitBy(isX, chars(c.text))), c.pieces) << c.text;
}

TEST(SplitBy, ReadsOnlyWhatThePiecesReadNeed) {
  const auto isX = [](char c) { return c == 'x'; };
  // The first piece ends at the next cut without touching what follows.
  const auto pieces = U::splitBy(isX, thenPoison<char>({'a', 'b', 'x'}));
  EXPECT_EQ(Lazy::toVector(pieces.head()), (std::vector<char>{'a', 'b'}));
  // The second piece starts at 'x', and the cell after it is the poisoned one.
  Testing::expectFailure("poisoned cell", [&] { Lazy::toVector(pieces.tail().head()); });
  // An endless piece can be read from its beginning, and endless input gives pieces on demand.
  EXPECT_EQ(firsts(4, U::splitBy(isX, Lazy::cycle(chars("ab"))).head()),
            (std::vector<char>{'a', 'b', 'a', 'b'}));
  // Every 'x' in the repeated "xab" opens a new three-element piece, and take(3) stops after three
  // of them.
  EXPECT_EQ(texts(Lazy::take(3, U::splitBy(isX, Lazy::cycle(chars("xab"))))),
            (std::vector<std::string>{"xab", "xab", "xab"}));
}

TEST(RandList, IsTheSameEndlessListOfDrawsOnEveryCall) {
  // randList(0) gives only zeros; for other n the list must equal the draws from range(0, n),
  // threaded from a generator seeded with 0.
  EXPECT_EQ(firsts(1000, U::randList(0)), std::vector<std::int32_t>(1000, 0));
  for (const std::int32_t n : {1, 6, -4}) {
    Random::SplitMix64 g(0);
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 200; ++i) {
      auto [drawn, after] = Random::range(std::int32_t{0}, n, g);
      expected.push_back(drawn);
      g = after;
    }
    EXPECT_EQ(firsts(200, U::randList(n)), expected) << n;
    // All |n| + 1 values between 0 and n appear in 200 draws; for n = -4 these are -4 to 0.
    EXPECT_EQ(std::set<std::int32_t>(expected.begin(), expected.end()).size(),
              static_cast<std::size_t>(std::abs(n) + 1))
        << n;
  }
}

// Each byte becomes the character with that code, stored as UTF-8: 0x41 stays "A", the zero byte
// stays an embedded NUL, and bytes from 0x80 up become two-byte sequences that decode back to the
// same bytes.
TEST(Bytes, BecomeCharactersAndBack) {
  const std::vector<std::uint8_t> bytes = {0x41, 0x00, 0x7F, 0x80, 0xE9, 0xFF};
  const std::string text = U::stringCharFromByte(list(bytes));
  EXPECT_EQ(text, std::string("A\0\x7F", 3) + "\u0080\u00e9\u00ff");
  EXPECT_EQ(Lazy::toVector(U::stringByteFromChar(text)), bytes);
  EXPECT_EQ(U::stringCharFromByte(list<std::uint8_t>({})), "");
}

// Decoding keeps each code point modulo 256: 321 = 256 + 65 gives 65, 8364 = 32 * 256 + 172 gives
// 0xAC, and 128512 = 502 * 256 gives 0.
TEST(Bytes, KeepTheLowEightBitsOfEachCharacter) {
  struct Case {
    std::string text;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"\u0141", {65}},          // 321
      {"\u20ac!", {0xAC, '!'}},  // 8364
      {"\U0001F600", {0x00}},    // 128512
      {"\xC3"
       "A\x80",
       {0xC3, 'A', 0x80}},  // malformed bytes stand for themselves
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lazy::toVector(U::stringByteFromChar(c.text)), c.bytes);
}

}  // namespace
