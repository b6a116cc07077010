/*
 * Tests the generic Medium functions over plain and controlled int trees: list and binary folds
 * and how little they read, the listMediumFromAny and binaryMediumFromAny conversions with their
 * laziness on long and endless child lists, and mapList against mapListFlat.
 */
#include "Medium.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Medium/Controlled/List.hpp"
#include "Medium/Fixture.hpp"
#include "Medium/Plain/List.hpp"
#include "Support/Fatal.hpp"
#include "Testing/Failure.hpp"

namespace {

using namespace MediumTest;

// The plain tree is taken apart through `Medium::C`, the controlled one through its own interface.
static_assert(Medium::IsC<PlainInts> && !Medium::Controlled::IsC<PlainInts>);
static_assert(Medium::Controlled::IsC<Ints> && !Medium::IsC<Ints> && Medium::IsConstruct<Ints>);

TEST(MediumFolds, FoldListAndFoldBinOverThePlainTree) {
  const auto all = [](const char* kind) {
    return [kind](const Lazy::List<std::string>& xs) {
      std::string out = std::string(kind) + "[";
      for (const auto& x : xs) out += x + ";";
      return out + "]";
    };
  };
  const auto pair = [](const char* kind) {
    return [kind](const Lazy::Value<std::string>& a, const Lazy::Value<std::string>& b) {
      return std::string(kind) + "(" + a.force() + "," + b.force() + ")";
    };
  };
  const auto element = [](int x) { return std::to_string(x); };
  const struct {
    PlainInts tree;
    const char *list, *bin;
  } cases[] = {
      {pleaf(4), "4", "4"},
      {pser({}), "s[]", "z"},
      {ppar({}), "p[]", "z"},
      {pser({pleaf(1)}), "s[1;]", "s(1,z)"},
      {ppar({pleaf(1), pser({pleaf(2), pleaf(3)})}), "p[1;s[2;3;];]", "p(1,p(s(2,s(3,z)),z))"},
  };
  // In the binary form a nested composition is folded as the first operand of the outer chain:
  // p(1,p(s(2,s(3,z)),z)).
  for (const auto& c : cases) {
    EXPECT_EQ(Medium::foldList(element, all("s"), all("p"), c.tree), c.list);
    EXPECT_EQ(Medium::foldBin(element, pair("s"), pair("p"), std::string("z"), c.tree), c.bin);
  }
}

TEST(MediumFolds, FoldsReadOnlyWhatTheHandlersRead) {
  const PlainInts endless = P::Serial(Lazy::cycle(list({pleaf(1), pleaf(2)})));
  const auto first = [](const Lazy::List<int>& xs) { return xs.head(); };
  // first reads only the head of the endless list, so the fold stops after one child.
  EXPECT_EQ(Medium::foldList([](int x) { return x; }, first, first, endless), 1);
  EXPECT_EQ(Medium::foldList([](int x) { return x; }, first, first,
                             pser({pleaf(5), P::Serial(poisoned<PlainInts>())})),
            5);
  // foldBin reads a child only when its fold is forced, the first child of a composition too.
  const PlainInts firstFails =
      P::mapElements([](int x) { return x == 1 ? (Support::fatal("first child read"), 0) : x; },
                     pser({pleaf(1), pleaf(2)}));
  const auto restOnly = [](const Lazy::Value<int>&, const Lazy::Value<int>& b) {
    return 10 * b.force() + 1;
  };
  // As in the controlled test: 10 * (10 * 0 + 1) + 1 = 11, the fatal first element never forced.
  EXPECT_EQ(Medium::foldBin([](int x) { return x; }, restOnly, restOnly, 0, firstFails), 11);
}

TEST(MediumConversions, ListMediumFromAnyKeepsEveryNode) {
  const PlainInts plain = pser({ppar({}), pser({pleaf(1)}), ppar({pleaf(2), pleaf(3)})});
  // Every node keeps its kind and children, empty compositions included; converting to the same
  // type gives an equal tree.
  const Ints converted = Medium::listMediumFromAny<Ints>(plain);
  EXPECT_EQ(converted, ser({par({}), ser({leaf(1)}), par({leaf(2), leaf(3)})}));
  EXPECT_EQ(Medium::listMediumFromAny<PlainInts>(plain), plain);
}

// The given empty medium ends each binary chain: a parallel keeps it as a last child, while a
// serial absorbs it, being itself an empty serial; an empty plain serial converts to it alone.
TEST(MediumConversions, BinaryMediumFromAnyClosesChainsWithTheGivenEmptyMedium) {
  const Ints z = ser({});
  // The target's parallel composition ends in that empty serial composition as a child.
  EXPECT_EQ(Medium::binaryMediumFromAny(z, ppar({pleaf(1), pleaf(2)})),
            par({leaf(1), leaf(2), ser({})}));
  // Serial chains splice the empty serial composition away.
  EXPECT_EQ(Medium::binaryMediumFromAny(z, pser({pleaf(1), pleaf(2)})), ser({leaf(1), leaf(2)}));
  EXPECT_EQ(Medium::binaryMediumFromAny(z, pser({})), z);
}

TEST(MediumConversions, BinaryMediumFromAnyConvertsLongCompositionsWithoutDeepRecursion) {
  // Long enough that a conversion recursing once per child would go very deep.
  constexpr std::size_t n = 300000;
  const Lazy::List<PlainInts> leaves = list(std::vector<PlainInts>(n, pleaf(1)));
  const Ints serial = Medium::binaryMediumFromAny(ser({}), P::Serial(leaves));
  EXPECT_EQ(Lazy::length(C::serialToList(serial)), n);
  const Ints parallel = Medium::binaryMediumFromAny(ser({}), P::Parallel(leaves));
  EXPECT_EQ(Lazy::length(C::parallelToList(parallel)), n + 1);  // the closing empty serial
}

TEST(MediumConversions, BinaryMediumFromAnyReadsAChildWhenTheResultsWalkReachesIt) {
  const Ints z = ser({});
  const Ints endless =
      Medium::binaryMediumFromAny(z, P::Serial(Lazy::cycle(list({pleaf(1), pleaf(2)}))));
  // Only three converted children are taken, so the endless source is read no further.
  EXPECT_EQ(Lazy::toVector(Lazy::take(3, C::serialToList(endless))),
            (std::vector<Ints>{leaf(1), leaf(2), leaf(1)}));
  // A failing child fails neither the conversion nor the reading of the children before it.
  const Lazy::List<PlainInts> children = Lazy::List<PlainInts>::cons(
      pleaf(1),
      Lazy::List<PlainInts>::cons(
          Lazy::Value<PlainInts>::delay([]() -> PlainInts { Support::fatal("child read"); }), {}));
  // The children are a leaf followed by a child whose reading calls fatal; the serial and the
  // parallel conversion are both checked alike.
  for (const Ints& converted : {Medium::binaryMediumFromAny(z, P::Serial(children)),
                                Medium::binaryMediumFromAny(z, P::Parallel(children))}) {
    // Variant index 1 is taken as the serial node here.
    const Lazy::List<Ints> read =
        converted.node().index() == 1 ? C::serialToList(converted) : C::parallelToList(converted);
    EXPECT_EQ(read.head(), leaf(1));
    // Reading past the good head forces the failing child, and the failure carries its message.
    Testing::expectFailure("child read", [&] { read.tail().uncons(); });
  }
}

// Materialises the whole list into a vector and rebuilds it reversed; X is the element type of the
// list's iterator.
const auto reversed = [](const auto& xs) {
  using X = typename std::decay_t<decltype(xs)>::iterator::value_type;
  const std::vector<X> v = Lazy::toVector(xs);
  return Lazy::List<X>::fromVector(std::vector<X>(v.rbegin(), v.rend()));
};
const auto same = [](const auto& xs) { return xs; };

TEST(MediumMaps, MapListMapsEveryLevelMapListFlatOnlyTheTop) {
  const PlainInts tree = pser({pleaf(1), pser({pleaf(2), pleaf(3)}), ppar({pleaf(4), pleaf(5)})});
  const auto twice = [](int x) { return 2 * x; };
  // mapList applies the serial function at every level, so both serials reverse while the parallel
  // keeps its order, and every element doubles.
  EXPECT_EQ(Medium::mapList(twice, reversed, same, tree),
            pser({ppar({pleaf(8), pleaf(10)}), pser({pleaf(6), pleaf(4)}), pleaf(2)}));
  // mapListFlat maps only the top list: nested compositions and even the top-level leaf 1 keep
  // their values, and the element function acts only on a bare primitive.
  EXPECT_EQ(Medium::mapListFlat(twice, reversed, same, tree),
            pser({ppar({pleaf(4), pleaf(5)}), pser({pleaf(2), pleaf(3)}), pleaf(1)}));
  EXPECT_EQ(Medium::mapListFlat(twice, same, same, pleaf(3)), pleaf(6));
  // mapList may change the element type.
  const auto shown = Medium::mapList([](int x) { return std::to_string(x); }, same, same, tree);
  EXPECT_EQ(Text::show(shown),
            "Serial [Primitive \"1\",Serial [Primitive \"2\",Primitive \"3\"],Parallel [Primitive "
            "\"4\",Primitive \"5\"]]");
}

}  // namespace
