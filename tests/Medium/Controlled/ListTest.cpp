/*
 * Tests a tree whose nodes are elements (leaf), serial or parallel lists of children, or a control
 * value over one subtree, built with the fixture's leaf, ser, par, ctl and list. Composition,
 * unpacking, duration, conversion to a plain tree, maps, folds, traversal, ordering and text are
 * each checked on small trees, often as case tables. Several trees hold an endless or poisoned
 * child list, which shows how far each operation reads. The last tests use a million children or
 * levels to check that the work stays linear and that destruction needs no deep recursion.
 */
#include "Medium/Controlled/List.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lazy/Show.hpp"
#include "Medium/Fixture.hpp"
#include "Support/Order.hpp"
#include "Testing/Failure.hpp"
#include "Text/Show.hpp"

namespace {

using namespace MediumTest;

// Per the serialToList test, a node that is not serial comes back as the only item, so this gives
// a vector of one for leaves, parallels and controls.
std::vector<Ints> children(const Ints& m) {
  return Lazy::toVector(C::serialToList(m));
}

// Serial [1,2,1,2,...] without end; the cycle is lazy, so a test computes only the prefix it
// reads.
Ints endless() {
  return C::Serial(Lazy::cycle(list({leaf(1), leaf(2)})));
}

// The cases show that only an operand that is itself Serial gets spliced, and only one level deep:
// ser({ser({p})}) keeps its inner serial. A leaf, parallel or control operand becomes a single
// child, and two empty serials give one empty serial.
TEST(ControlledComposition, SerialPairSplicesOnlySerialOperandsOneLevel) {
  const Ints p = leaf(1), q = leaf(2), r = leaf(3), y = leaf(9);
  const struct {
    Ints a, b, expected;
  } cases[] = {
      {leaf(8), y, ser({leaf(8), y})},
      {ser({p, q}), y, ser({p, q, y})},
      {ser({p}), ser({q, r}), ser({p, q, r})},
      {ser({}), y, ser({y})},
      {ser({}), ser({}), ser({})},
      {par({p, q}), ser({r}), ser({par({p, q}), r})},
      {ctl(5, ser({p, q})), y, ser({ctl(5, ser({p, q})), y})},
      {ser({ser({p})}), y, ser({ser({p}), y})},
  };
  for (const auto& c : cases) {
    const Ints result = Medium::serialPair(c.a, c.b);
    EXPECT_EQ(result, c.expected) << Text::show(c.a) << " +:+ " << Text::show(c.b);
  }
}

// parallelPair(par({}), ser({})) gives par({ser({})}): the empty parallel splices to nothing,
// while the serial operand stays as a child.
TEST(ControlledComposition, ParallelPairSplicesOnlyParallelOperands) {
  const Ints p = leaf(1), q = leaf(2);
  EXPECT_EQ(Medium::parallelPair(par({p}), par({q})), par({p, q}));
  EXPECT_EQ(Medium::parallelPair(ser({p}), q), par({ser({p}), q}));
  EXPECT_EQ(Medium::parallelPair(par({}), ser({})), par({ser({})}));
  EXPECT_EQ(Medium::parallelPair(ctl(5, par({p})), q), par({ctl(5, par({p})), q}));
}

// Left grouping gives serialPair(1, Serial[2,3]) = Serial[1,2,3], then with 4 gives
// Serial[1,2,3,4]. Right grouping gives serialPair(Serial[2,3], 4) = Serial[2,3,4], then
// Serial[1,2,3,4]. The results match.
TEST(ControlledComposition, ChainsGiveOneFlatSerialWhateverTheGrouping) {
  const Ints a = leaf(1), b = ser({leaf(2), leaf(3)}), c = leaf(4);
  const Ints left = Medium::serialPair(Medium::serialPair(a, b), c);
  const Ints right = Medium::serialPair(a, Medium::serialPair(b, c));
  EXPECT_EQ(left, right);
  EXPECT_EQ(left, ser({leaf(1), leaf(2), leaf(3), leaf(4)}));
}

// Unlike serialPair, each builder takes its list as given, so a serial child stays nested one
// level down.
TEST(ControlledComposition, SerialBuildersNeverSplice) {
  const Ints nested = ser({leaf(1)});
  const auto one = list({nested});
  for (const Ints& m : {C::serial(one), Medium::serial(one), Medium::serial1(one), C::Serial(one)})
    EXPECT_EQ(Text::show(m), "Serial [Serial [Primitive 1]]");
  EXPECT_EQ(Text::show(Medium::parallel1(one)), "Parallel [Serial [Primitive 1]]");
}

// Reading the poisoned child list throws, so the test shows exactly which cells the composition
// forces.
TEST(ControlledComposition, TheRightOperandIsReadOnlyAfterTheLeftOnesChildren) {
  const Ints failing = C::Serial(poisoned<Ints>());
  // An endless left operand: the right one is never read.
  const auto first =
      Lazy::toVector(Lazy::take(5, C::serialToList(Medium::serialPair(endless(), failing))));
  // Taking five children from an endless left operand never reaches the poisoned right one.
  EXPECT_EQ(first, (std::vector<Ints>{leaf(1), leaf(2), leaf(1), leaf(2), leaf(1)}));
  // A finite one: its children come first, then the right operand is read and fails.
  const Ints joined = Medium::serialPair(ser({leaf(1), leaf(2)}), failing);
  const auto kids = C::serialToList(joined);
  EXPECT_EQ(kids.head(), leaf(1));
  EXPECT_EQ(kids.tail().head(), leaf(2));
  // The third cell is the first one past the left operand's children, so reading it forces the
  // right operand's list.
  EXPECT_THROW(kids.tail().tail().isEmpty(), Support::Failure);
}

// A node of the other kind, or a control node, comes back as a one-item list holding itself.
TEST(ControlledLists, SerialToListAndParallelToList) {
  const Ints s = ser({leaf(1), leaf(2)}), p = par({leaf(3)}), c = ctl(1, s);
  EXPECT_EQ(Lazy::toVector(C::serialToList(s)), (std::vector<Ints>{leaf(1), leaf(2)}));
  EXPECT_EQ(Lazy::toVector(C::serialToList(p)), std::vector<Ints>{p});
  EXPECT_EQ(Lazy::toVector(C::serialToList(c)), std::vector<Ints>{c});
  EXPECT_EQ(Lazy::toVector(C::parallelToList(p)), std::vector<Ints>{leaf(3)});
  EXPECT_EQ(Lazy::toVector(C::parallelToList(s)), std::vector<Ints>{s});
}

// Shows what a handler of switchBinary received.
std::string binary(const Ints& m) {
  // Makes a handler that prints the kind, the first child and the rest, so a case can show how the
  // node was split.
  const auto pair = [](const char* kind) {
    return [kind](const Ints& first, const Ints& rest) {
      return std::string(kind) + " " + Text::show(first) + " | " + Text::show(rest);
    };
  };
  // The arguments are, in order, the element, serial, parallel and control handlers, the value for
  // an empty list, and the tree.
  return Medium::Controlled::switchBinary(
      [](int x) { return "element " + std::to_string(x); }, pair("serial"), pair("parallel"),
      [](int c, const Ints& m) { return "control " + std::to_string(c) + " " + Text::show(m); },
      std::string("empty"), m);
}

// An empty serial or parallel goes to the empty value. With one child, the rest is an empty node
// of the same kind, not the empty value.
TEST(ControlledSwitch, SwitchBinarySeesAHeadAndTheRestOfTheSameKind) {
  const struct {
    Ints tree;
    const char* seen;
  } cases[] = {
      {leaf(7), "element 7"},
      {ser({}), "empty"},
      {par({}), "empty"},
      {ser({leaf(1)}), "serial Primitive 1 | Serial []"},
      {par({leaf(1), leaf(2), leaf(3)}),
       "parallel Primitive 1 | Parallel [Primitive 2,Primitive 3]"},
      {ctl(4, ser({})), "control 4 Serial []"},
  };
  for (const auto& c : cases) EXPECT_EQ(binary(c.tree), c.seen);
}

TEST(ControlledSwitch, SwitchBinaryRestSharesTheTailAndWorksOnEndlessLists) {
  const Ints tree = ser({leaf(1), leaf(2)});
  const Ints rest = Medium::Controlled::switchBinary(
      [](int) { return leaf(0); }, [](const Ints&, const Ints& r) { return r; },
      [](const Ints&, const Ints& r) { return r; }, [](int, const Ints& m) { return m; }, leaf(0),
      tree);
  const auto& original = std::get<C::SerialNode<int, int>>(tree.node()).children;
  const auto& shared = std::get<C::SerialNode<int, int>>(rest.node()).children;
  // Comparing the addresses of the forced heads shows that the rest's child list is the original's
  // tail cell, not a copy of it.
  EXPECT_EQ(&shared.uncons()->head.force(), &original.tail().uncons()->head.force());
  const Ints first = Medium::Controlled::switchBinary(
      [](int) { return leaf(0); }, [](const Ints& f, const Ints&) { return f; },
      [](const Ints& f, const Ints&) { return f; }, [](int, const Ints& m) { return m; }, leaf(0),
      Medium::serialPair(endless(), C::Serial(poisoned<Ints>())));
  // Only the first child of the endless left operand is read, so the poisoned right operand is
  // never forced.
  EXPECT_EQ(first, leaf(1));
}

TEST(ControlledSwitch, SwitchListHandsOverTheWholeListOrTheControlPair) {
  const auto kind = [](const Ints& m) {
    return Medium::Controlled::switchList(
        [](int) { return std::string("element"); },
        [](const Lazy::List<Ints>& xs) { return "serial of " + std::to_string(Lazy::length(xs)); },
        [](const Lazy::List<Ints>& xs) {
          return "parallel of " + std::to_string(Lazy::length(xs));
        },
        [](int c, const Ints& m) { return "control " + std::to_string(c) + " " + Text::show(m); },
        m);
  };
  EXPECT_EQ(kind(ser({})), "serial of 0");
  EXPECT_EQ(kind(par({leaf(1), leaf(2)})), "parallel of 2");
  EXPECT_EQ(kind(Medium::Controlled::control(3, leaf(1))), "control 3 Primitive 1");
  // The serial handler ignores its list, so the poisoned children are never read and the result is
  // 1.
  const auto unread = Medium::Controlled::switchList(
      [](int) { return 0; }, [](const Lazy::List<Ints>&) { return 1; },
      [](const Lazy::List<Ints>&) { return 2; }, [](int, const Ints&) { return 3; },
      C::Serial(poisoned<Ints>()));
  EXPECT_EQ(unread, 1);
}

// A leaf whose Span lasts n/d; the tser and tpar helpers below wrap a vector the same way for
// Timed trees.
Timed span(long n, long d) {
  return C::Primitive<Speed>(Span{frac(n, d)});
}
Timed tser(std::vector<Timed> xs) {
  return C::Serial(list(std::move(xs)));
}
Timed tpar(std::vector<Timed> xs) {
  return C::Parallel(list(std::move(xs)));
}

// Serial sums, for example 1/4+3/8+1/8 = 3/4. Parallel takes the maximum, 3/8 here, and empty
// nodes last 0. A speed divides its subtree: 2 over 1/2 gives 1/4, and nested 2 and 3 over 1 give
// 1/6.
TEST(ControlledDuration, SumsSerialsMaximisesParallelsAndScalesControls) {
  const struct {
    Timed tree;
    Duration expected;
  } cases[] = {
      {tser({}), 0},
      {tpar({}), 0},
      {tpar({span(0, 1), tser({})}), 0},
      {tpar({span(1, 4), span(3, 8), span(1, 8)}), frac(3, 8)},
      {tser({span(1, 4), span(3, 8), span(1, 8)}), frac(3, 4)},
      {tpar({tser({}), span(1, 2)}), frac(1, 2)},
      {tser({span(1, 4), tpar({}), span(1, 8)}), frac(3, 8)},
      {C::Control(Speed{2}, span(1, 2)), frac(1, 4)},
      {C::Control(Speed{1}, tser({span(1, 2), span(1, 2)})), 1},
      {C::Control(Speed{2}, C::Control(Speed{3}, span(1, 1))), frac(1, 6)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Medium::Temporal::dur(c.tree), c.expected) << Text::show(c.tree);
}

TEST(ControlledDuration, NoneIsALeafOfThatLength) {
  for (const Duration& d : {Duration(0), Tunabel::Basic::Duration::qn(), frac(7, 32)}) {
    // none gives a Span leaf with the flag false; its duration is d, including for a length of 0.
    const Timed silence = Medium::Temporal::none<Timed>(d);
    EXPECT_EQ(silence, C::Primitive<Speed>(Span{d, false}));
    EXPECT_EQ(Medium::Temporal::dur(silence), d);
  }
}

// fromMedium rebuilds the same shape. toMediumList puts each control's subtree in its place, so
// nested controls collapse to their innermost subtree.
TEST(ControlledConversion, FromMediumKeepsTheShapeAndToMediumListDropsControls) {
  const PlainInts plain = pser({pleaf(1), ppar({}), pser({pser({pleaf(2)})})});
  const Ints converted = C::fromMedium<int>(plain);
  EXPECT_EQ(converted, ser({leaf(1), par({}), ser({ser({leaf(2)})})}));
  EXPECT_EQ(C::toMediumList(converted), plain);

  EXPECT_EQ(C::toMediumList(ctl(1, leaf(5))), pleaf(5));
  // A controlled serial inside a serial becomes a nested plain serial and is not spliced into its
  // parent.
  EXPECT_EQ(C::toMediumList(ser({ctl(1, ser({leaf(1), leaf(2)})), ctl(2, ctl(3, par({})))})),
            pser({pser({pleaf(1), pleaf(2)}), ppar({})}));
  // The conversion is lazy: three children of an endless serial under a control can be read.
  const auto prefix = Lazy::take(3, P::serialToList(C::toMediumList(ctl(1, endless()))));
  EXPECT_EQ(Lazy::toVector(prefix), (std::vector<PlainInts>{pleaf(1), pleaf(2), pleaf(1)}));
}

// Shared functions for the map tests: double each element, reverse a child list, keep a list
// unchanged, keep a control's subtree unchanged.
const auto twice = [](int x) { return 2 * x; };
const auto reversed = [](const Lazy::List<Ints>& xs) {
  auto v = Lazy::toVector(xs);
  return list(std::vector<Ints>(v.rbegin(), v.rend()));
};
const auto same = [](const Lazy::List<Ints>& xs) { return xs; };
const auto keep = [](int, const Ints& m) { return m; };

// mapList rebuilds subtrees before applying the list functions, so reversing reaches every level.
// mapListFlat applies the functions only to the top node: the children keep their elements (4, 1)
// and inner order, and the element function acts only when the tree itself is a leaf.
TEST(ControlledMaps, MapListRebuildsEveryLevelAndMapListFlatOnlyTheTop) {
  const Ints tree = ser({leaf(1), ctl(7, ser({leaf(2), leaf(3)})), par({leaf(4)})});
  EXPECT_EQ(C::mapList(twice, same, same, keep, tree),
            ser({leaf(2), ctl(7, ser({leaf(4), leaf(6)})), par({leaf(8)})}));
  EXPECT_EQ(C::mapList(twice, reversed, same, keep, tree),
            ser({par({leaf(8)}), ctl(7, ser({leaf(6), leaf(4)})), leaf(2)}));
  EXPECT_EQ(C::mapListFlat(twice, reversed, same, keep, tree),
            ser({par({leaf(4)}), ctl(7, ser({leaf(2), leaf(3)})), leaf(1)}));
  EXPECT_EQ(C::mapListFlat(twice, same, same, keep, leaf(5)), leaf(10));
  // The control function sees the control value and the rebuilt subtree and keeps the value.
  const auto wrap = [](int c, const Ints& m) { return ser({leaf(c), m}); };
  // mapList hands the control function the already-mapped subtree (leaf 2), while mapListFlat
  // hands it the original (leaf 1). Both keep control value 7 around the result.
  EXPECT_EQ(C::mapList(twice, same, same, wrap, ctl(7, leaf(1))), ctl(7, ser({leaf(7), leaf(2)})));
  EXPECT_EQ(C::mapListFlat(twice, same, same, wrap, ctl(7, leaf(1))),
            ctl(7, ser({leaf(7), leaf(1)})));
}

// The element type changes from int to string; showPrefix cuts the text at 40 characters, so only
// a prefix of the endless list is mapped.
TEST(ControlledMaps, MapsChangeTypesAndWorkOnEndlessLists) {
  const auto text = C::mapList([](int x) { return std::to_string(x); },
                               [](const auto& xs) { return xs; }, [](const auto& xs) { return xs; },
                               [](int, const auto& m) { return m; }, endless());
  EXPECT_EQ(Text::showPrefix(text, 40), "Serial [Primitive \"1\",Primitive \"2\",Prim");
  EXPECT_EQ(Text::showPrefix(C::mapElements(twice, endless()), 30),
            "Serial [Primitive 2,Primitive ");
}

// Every control is changed, nested ones included, while leaves and empty lists are left as they
// were.
TEST(ControlledMaps, MapControlChangesEveryControlAndNoElement) {
  const Ints tree = ctl(1, ser({leaf(1), ctl(2, ctl(3, leaf(2))), par({})}));
  EXPECT_EQ(C::mapControl([](int c) { return 10 * c; }, tree),
            ctl(10, ser({leaf(1), ctl(20, ctl(30, leaf(2))), par({})})));
  const auto named = C::mapControl([](int c) { return std::to_string(c); }, ctl(1, leaf(4)));
  EXPECT_EQ(Text::show(named), "Control \"1\" (Primitive 4)");
}

TEST(ControlledElements, MapAndReplaceKeepControlsAndEmptyLists) {
  const Ints tree = ser({ctl(5, par({})), leaf(1), ctl(6, leaf(2))});
  EXPECT_EQ(C::mapElements(twice, tree), ser({ctl(5, par({})), leaf(2), ctl(6, leaf(4))}));
  const Ints replaced = C::replaceElements(9, tree);
  EXPECT_EQ(replaced, ser({ctl(5, par({})), leaf(9), ctl(6, leaf(9))}));
  // One leaf serves every place.
  const auto kids = children(replaced);
  using Leaf = C::PrimitiveNode<int, int>;
  using Controlled = C::ControlNode<int, int>;
  const Ints& inner = std::get<Controlled>(kids[2].node()).subtree;
  // The leaf inside the control and the direct child leaf have the same address, so
  // replaceElements builds one node and shares it.
  EXPECT_EQ(&std::get<Leaf>(kids[1].node()), &std::get<Leaf>(inner.node()));
}

// Elements are met depth first as 1,2,3,4. Control value 100 is skipped, and empty lists add
// nothing. foldr1 gives 1-(2-(3-4)) = -2 and foldl1 gives ((1-2)-3)-4 = -8.
TEST(ControlledElements, FoldsMeetElementsDepthFirstAndSkipControls) {
  const Ints tree =
      ser({leaf(1), ctl(100, par({leaf(2), ser({})})), ser({ser({leaf(3)})}), leaf(4)});
  const auto digits = [](std::string acc, int x) { return acc + std::to_string(x); };
  EXPECT_EQ(C::foldl(digits, std::string("z"), tree), "z1234");
  const auto prepend = [](int x, std::string acc) { return std::to_string(x) + acc; };
  EXPECT_EQ(C::foldr(prepend, std::string("z"), tree), "1234z");
  EXPECT_EQ(C::foldMap([](int x) { return std::to_string(x); },
                       [](const std::string& a, const std::string& b) { return a + b; },
                       std::string(), tree),
            "1234");
  EXPECT_EQ(C::foldElements([](int a, int b) { return 10 * a + b; }, 0, tree), 1234);
  EXPECT_EQ(C::foldr1([](int a, int b) { return a - b; }, tree), 1 - (2 - (3 - 4)));
  EXPECT_EQ(C::foldl1([](int a, int b) { return a - b; }, tree), ((1 - 2) - 3) - 4);
}

// A tree with a single element returns that element without calling the function, so calls stays
// 0. A tree with no element fails with the named message, even through controls and nested empty
// lists.
TEST(ControlledElements, FoldsWithoutStartNeedAnElement) {
  int calls = 0;
  const auto counted = [&calls](int a, int b) { return ++calls, a + b; };
  EXPECT_EQ(C::foldr1(counted, ctl(1, ser({par({}), leaf(8)}))), 8);
  EXPECT_EQ(C::foldl1(counted, leaf(8)), 8);
  EXPECT_EQ(calls, 0);
  for (const Ints& empty : {ctl(1, ser({})), ser({par({}), ser({})})}) {
    Testing::expectFailure("foldr1: empty structure", [&] { C::foldr1(counted, empty); });
    Testing::expectFailure("foldl1: empty structure", [&] { C::foldl1(counted, empty); });
  }
}

// The leaf under the control comes first, so the function sees 3,1,2. The result has the same
// shape as mapElements would give.
TEST(ControlledElements, TraverseRunsInElementOrderAndKeepsTheShape) {
  const Ints tree = ser({ctl(1, leaf(3)), par({leaf(1), leaf(2)}), ser({})});
  std::vector<int> seen;
  const auto result = C::traverse(
      [&seen](int x) {
        seen.push_back(x);
        return x * 10;
      },
      tree);
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(result, C::mapElements([](int x) { return x * 10; }, tree));

  std::vector<int> ran;
  using Action = std::function<int()>;
  // Each leaf holds an action. sequence runs the actions in element order and replaces each one
  // with its result, -n.
  const auto act = [&ran](int n) {
    return C::Primitive<int>(Action([&ran, n] { return ran.push_back(n), -n; }));
  };
  const auto done =
      C::sequence(C::Serial(list({act(1), C::Control(5, C::Parallel(list({act(2), act(3)})))})));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(done, ser({leaf(-1), ctl(5, par({leaf(-2), leaf(-3)}))}));
}

// Kinds order as primitive, serial, parallel, control. Serials compare their children
// lexicographically, with a proper prefix first. Controls compare their value first, then their
// subtree.
TEST(ControlledOrder, KindFirstThenContents) {
  const Ints a = leaf(1), b = leaf(2), c = leaf(3);
  // Each is less than the next.
  const std::vector<Ints> ascending = {
      leaf(1),  leaf(5), ser({}),  ser({a}),        ser({a, b}),     ser({a, b, c}),  ser({a, c}),
      ser({b}), par({}), par({a}), ctl(1, leaf(9)), ctl(1, par({})), ctl(2, leaf(0)),
  };
  for (std::size_t i = 0; i < ascending.size(); ++i)
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // Checking every pair with both <=> and == makes the listed order strict and consistent
      // across all thirteen trees.
      EXPECT_EQ(ascending[i] <=> ascending[j], i <=> j) << i << " " << j;
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
    }
  // The first difference decides, whatever follows.
  EXPECT_LT(ser({a, b, C::Serial(poisoned<Ints>())}), ser({a, c}));
  // The control values differ, so the poisoned subtree is never compared.
  EXPECT_NE(ctl(1, C::Serial(poisoned<Ints>())), ctl(2, leaf(0)));
  EXPECT_NE(ser({a}), a);
  EXPECT_NE(ser({}), par({}));
  EXPECT_NE(ser({ser({a})}), ser({a}));
}

TEST(ControlledOrder, MaximumAndMinimumOfEqualTreesFollowTheTieRule) {
  const Ints x = ser({leaf(1)}), y = ser({leaf(1)});
  // For equal trees, maximum returns the second argument and minimum the first, which the address
  // checks show.
  EXPECT_EQ(&Support::maximum(x, y), &y);
  EXPECT_EQ(&Support::minimum(x, y), &x);
}

TEST(ControlledText, FormsOfEveryKind) {
  const struct {
    Ints tree;
    const char* at0;
  } cases[] = {
      {ser({}), "Serial []"},
      {leaf(-3), "Primitive (-3)"},
      {ser({leaf(1), ctl(2, par({}))}), "Serial [Primitive 1,Control 2 (Parallel [])]"},
      {ctl(2, leaf(1)), "Control 2 (Primitive 1)"},
      {ctl(-2, ser({leaf(1)})), "Control (-2) (Serial [Primitive 1])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::show(c.tree), c.at0);
    Text::Sink sink;
    // At precedence 11, as an argument, every form is wrapped in parentheses; negative numbers get
    // them already at argument position inside a form.
    Text::showsPrec(11, c.tree, sink);
    EXPECT_EQ(sink.text(), "(" + std::string(c.at0) + ")");
  }
  EXPECT_EQ(Text::show(list({leaf(1), ser({})})), "[Primitive 1,Serial []]");
  // Only the first 40 characters of an endless serial are produced.
  EXPECT_EQ(Text::showPrefix(ctl(1, endless()), 40), "Control 1 (Serial [Primitive 1,Primitive");
}

// Built, measured, folded, compared, shown and destroyed in linear time without deep recursion.
TEST(ControlledLarge, AMillionChildren) {
  // The same n quarter-length leaves are built three ways: from a vector, by appending on the
  // left, and by appending on the right.
  constexpr long n = 1000000;
  std::vector<Timed> leaves;
  for (long i = 0; i < n; ++i) leaves.push_back(span(1, 4));
  const Timed built = C::Serial(list(std::move(leaves)));
  Timed chainedLeft = tser({});
  for (long i = 0; i < n; ++i) chainedLeft = Medium::serialPair(chainedLeft, span(1, 4));
  Timed chainedRight = tser({});
  for (long i = 0; i < n; ++i) chainedRight = Medium::serialPair(span(1, 4), chainedRight);

  // n leaves of 1/4 last n/4 = 250000 in total.
  EXPECT_EQ(Medium::Temporal::dur(built), n / 4);
  EXPECT_EQ(Medium::Temporal::dur(chainedLeft), n / 4);
  const auto count = [](const Lazy::List<long>& xs) {
    long total = 0;
    for (long x : xs) total += x;
    return total;
  };
  // Counts leaves: each element gives 1, a serial or parallel sums its children's counts, and a
  // control forces its subtree's lazy count.
  EXPECT_EQ(Medium::Controlled::foldList(
                [](const Span&) { return 1L; }, count, count,
                [](const Speed&, const Lazy::Value<long>& x) { return x.force(); }, built),
            n);
  EXPECT_EQ(built, chainedLeft);
  EXPECT_EQ(built <=> chainedLeft, std::strong_ordering::equal);
  const std::string text = Text::show(built);
  // The length is the "Serial []" frame, plus n leaves of 17 characters each, plus n-1 commas
  // between them.
  EXPECT_EQ(text.size(), std::string("Serial []").size() +
                             n * std::string("Primitive (1 % 4)").size() + (n - 1));
  EXPECT_EQ(text.substr(0, 27), "Serial [Primitive (1 % 4),P");
  EXPECT_EQ(C::foldl([](long acc, const Span&) { return acc + 1; }, 0L, chainedRight), n);
}

// Nesting a million levels deep, through child lists and control nodes alike: walked for its
// elements and destroyed without deep recursion.
TEST(ControlledLarge, AMillionLevelsDeep) {
  Ints deep = leaf(7);
  // Odd levels wrap the tree in a one-child serial and even levels in a control, so both kinds of
  // link are a million deep.
  for (int level = 0; level < 1000000; ++level) deep = level % 2 ? ser({deep}) : ctl(level, deep);
  // The single element 7 comes back without the function ever being called, after a walk through
  // every level.
  EXPECT_EQ(C::foldl1([](int a, int b) { return a + b; }, deep), 7);
  // Reassigning drops the whole deep chain, which must be torn down without a million nested
  // destructor calls.
  deep = leaf(0);
  EXPECT_EQ(deep, leaf(0));
}

}  // namespace
