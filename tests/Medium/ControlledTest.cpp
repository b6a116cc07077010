/*
 * Checks the folds and the switch of controlled trees of ints. foldListText and foldBinText render
 * every handler call as text, so one table shows which handler got which children and how the
 * results nest. The laziness test builds endless and failing child lists and shows that only what
 * a handler forces is read. The last test sends a control node through switchList and gets back
 * both its value and the very subtree node it wraps.
 */
#include "Medium/Controlled.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Medium/Controlled/List.hpp"
#include "Medium/Fixture.hpp"

namespace {

using namespace MediumTest;

// Folds that spell out the handlers' calls.
std::string foldListText(const Ints& m) {
  // Builds a list handler tagged by kind that writes each folded child followed by a semicolon
  // inside brackets, e.g. a serial of 1 and 2 gives s[1;2;].
  const auto all = [](const char* kind) {
    return [kind](const Lazy::List<std::string>& xs) {
      std::string out = std::string(kind) + "[";
      for (const auto& x : xs) out += x + ";";
      return out + "]";
    };
  };
  // Arguments run element, serial, parallel and control handler, then the tree; the control
  // handler forces its subtree's fold and wraps it in c followed by the control value.
  return Medium::Controlled::foldList([](int x) { return std::to_string(x); }, all("s"), all("p"),
                                      [](int c, const Lazy::Value<std::string>& sub) {
                                        return "c" + std::to_string(c) + "(" + sub.force() + ")";
                                      },
                                      m);
}

std::string foldBinText(const Ints& m) {
  const auto pair = [](const char* kind) {
    // The handler gets the fold of the first child and the fold of the rest; forcing both nests to
    // the right, so a serial of 1, 2, 3 reads s(1,s(2,s(3,z))), and the z passed below ends every
    // chain and stands for an empty composition.
    return [kind](const Lazy::Value<std::string>& a, const Lazy::Value<std::string>& b) {
      return std::string(kind) + "(" + a.force() + "," + b.force() + ")";
    };
  };
  return Medium::Controlled::foldBin([](int x) { return std::to_string(x); }, pair("s"), pair("p"),
                                     [](int c, const Lazy::Value<std::string>& sub) {
                                       return "c" + std::to_string(c) + "(" + sub.force() + ")";
                                     },
                                     std::string("z"), m);
}

TEST(ControlledFolds, FoldListHandsEachKindToItsHandler) {
  const struct {
    Ints tree;
    const char *list, *bin;
  } cases[] = {
      {leaf(4), "4", "4"},
      {ser({}), "s[]", "z"},
      {par({}), "p[]", "z"},
      {ctl(1, ser({})), "c1(s[])", "c1(z)"},
      {ser({leaf(1)}), "s[1;]", "s(1,z)"},
      {par({leaf(1), leaf(2)}), "p[1;2;]", "p(1,p(2,z))"},
      {ser({leaf(1), leaf(2), leaf(3)}), "s[1;2;3;]", "s(1,s(2,s(3,z)))"},
      {ctl(1, ctl(2, leaf(3))), "c1(c2(3))", "c1(c2(3))"},
      {ser({par({leaf(1)}), ctl(5, ser({}))}), "s[p[1;];c5(s[]);]", "s(p(1,z),s(c5(z),z))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(foldListText(c.tree), c.list);
    EXPECT_EQ(foldBinText(c.tree), c.bin);
  }
}

TEST(ControlledFolds, UnreadChildrenAreNeverFolded) {
  const Ints endless = C::Serial(Lazy::cycle(list({leaf(1), leaf(2)})));
  const Ints failing = C::Serial(poisoned<Ints>());
  const auto first = [](const Lazy::List<int>& xs) { return xs.head(); };
  const auto sum = [](const Lazy::List<int>& xs) {
    int total = 0;
    for (int x : xs) total += x;
    return total;
  };
  const auto element = [](int x) { return x; };
  const auto control = [](int, const Lazy::Value<int>& sub) { return sub.force(); };
  // The serial handler takes the first child only: an endless list is no obstacle.
  EXPECT_EQ(Medium::Controlled::foldList(element, first, sum, control, ctl(3, endless)), 1);
  // Neither a child nobody reads nor a subtree the control handler ignores is folded.
  EXPECT_EQ(Medium::Controlled::foldList(element, first, sum, control, ser({leaf(7), failing})), 7);
  // This control handler returns the control value without forcing its subtree, so the failing
  // children are never read.
  EXPECT_EQ(
      Medium::Controlled::foldList(
          element, sum, sum, [](int c, const Lazy::Value<int>&) { return c; }, ctl(3, failing)),
      3);
  // A combiner that ignores its second operand stops foldBin on an endless list.
  EXPECT_EQ(
      Medium::Controlled::foldBin(
          element, [](const Lazy::Value<int>& a, const Lazy::Value<int>&) { return a.force(); },
          [](const Lazy::Value<int>& a, const Lazy::Value<int>&) { return a.force(); }, control, 0,
          endless),
      1);
  // foldBin reads a child only when its fold is forced, the first child of a composition too.
  const Ints firstFails =
      C::mapElements([](int x) { return x == 1 ? (Support::fatal("first child read"), 0) : x; },
                     ser({leaf(1), leaf(2)}));
  // For a serial of 1 and 2 this computes 10 * (10 * 0 + 1) + 1 = 11 without ever forcing a first
  // operand, so the fatal element never runs.
  const auto restOnly = [](const Lazy::Value<int>&, const Lazy::Value<int>& b) {
    return 10 * b.force() + 1;
  };
  EXPECT_EQ(Medium::Controlled::foldBin(element, restOnly, restOnly, control, 0, firstFails), 11);
  // The first failing read surfaces.
  EXPECT_THROW(Medium::Controlled::foldList(element, sum, sum, control, ser({leaf(7), failing})),
               Support::Failure);
}

TEST(ControlledFolds, ControlAndSwitchListMeetAgain) {
  const Ints m = par({leaf(1)});
  const auto [value, subtree] = Medium::Controlled::switchList(
      [](int) { return std::pair<int, Ints>(0, leaf(0)); },
      [](const Lazy::List<Ints>&) { return std::pair<int, Ints>(0, leaf(0)); },
      [](const Lazy::List<Ints>&) { return std::pair<int, Ints>(0, leaf(0)); },
      [](int c, const Ints& sub) { return std::pair<int, Ints>(c, sub); },
      Medium::Controlled::control(6, m));
  EXPECT_EQ(value, 6);
  // Equal node addresses show that the subtree handed to the control handler shares the node of m
  // rather than being a rebuilt tree.
  EXPECT_EQ(&subtree.node(), &m.node());
}

}  // namespace
