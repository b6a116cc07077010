/*
 * Tests the timing operations on music: dur, delay, reverse, take, drop, their line forms, and
 * parallelCut. Music is built directly from Serial, Parallel, Control and Primitive nodes, and
 * serThenPoison and the fixture's poisoned cells make any read past a point fail, so a test shows
 * how far each operation reads. expectCuts runs the primed cut forms, which return the taken or
 * dropped duration lazily beside the music, over a table of cases. A counting temporal
 * specialization records how often reverse reads atom durations. The last tests feed negative
 * durations and negative or zero tempo factors to show where each fails and where it passes them
 * through.
 */
#include "Tunabel/Music/Timing.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Medium/Fixture.hpp"
#include "Testing/Failure.hpp"

namespace {

namespace D = Tunabel::Basic::Duration;
namespace M = Tunabel::Music;
namespace L = Medium::Controlled::List;
using MediumTest::list;
using MediumTest::poisoned;
using Ratio::Rational;
using Music = M::T<int>;
using Line = Lazy::List<Music>;

D::T frac(long n, long d) {
  return D::fraction(n, d);
}
// Only unguarded arithmetic makes these; the cuts must cope with them as given.
D::T negative(long n, long d) {
  return D::T::unchecked(Rational(-n, d));
}

// Pitch defaults to 60, so note(d) stands for a shortened piece of a, whose pitch is 60, in the
// expected cuts.
Music note(const D::T& d, int pitch = 60) {
  return L::Primitive<M::Control>(M::Atom<int>(d, pitch));
}
Music rest(const D::T& d) {
  // A rest is an atom with no note, so a cut that shortens it yields a rest again.
  return L::Primitive<M::Control>(M::Atom<int>(d, std::nullopt));
}
Music ser(std::vector<Music> children) {
  return L::Serial(list(std::move(children)));
}
Music par(std::vector<Music> children) {
  return L::Parallel(list(std::move(children)));
}
// The children, then a cell that fails when read.
Music serThenPoison(std::vector<Music> children) {
  // Appends a poisoned cell after the given children, so any read beyond them fails with
  // "poisoned".
  return L::Serial(Lazy::append(list(std::move(children)), poisoned<Music>()));
}
Music tempo(Rational factor, Music m) {
  // A factor f plays the child f times faster from outside: tempo(2, x) lasts half of x, as the
  // duration test shows.
  return L::Control(M::Control(M::Control::Tempo(std::move(factor))), std::move(m));
}
Music transpose(int semitones, Music m) {
  return L::Control(M::Control(M::Control::Transpose(semitones)), std::move(m));
}
Music endless(const Music& piece) {
  // cycle repeats the single piece without end, giving an endless serial.
  return L::Serial(Lazy::cycle(list({piece})));
}

std::string show(const Music& m) {
  return Text::show(m);
}
std::string show(const Line& line) {
  // A line is shown as a Serial of itself, so lines and serials compare by the same text.
  return Text::show(L::Serial(line));
}

const Music a = note(D::qn(), 60);
const Music b = note(D::qn(), 62);
const Music c = note(D::qn(), 64);

struct Cut {
  const char* what;
  D::T d;
  Music m;
  D::T cut;  // taken or dropped
  Music expected;
};

void expectCuts(const std::vector<Cut>& cases,
                std::pair<Lazy::Value<D::T>, Music> (*operation)(const D::T&, const Music&)) {
  for (const Cut& k : cases) {
    const auto [duration, music] = operation(k.d, k.m);
    EXPECT_EQ(show(music), show(k.expected)) << k.what;
    EXPECT_EQ(duration.force(), k.cut) << k.what;
  }
}

TEST(MusicDuration, SumsSerialsTakesTheLongestParallelAndScalesByTempo) {
  const Music three[] = {a, rest(frac(3, 8)), note(D::en())};
  const struct {
    Music m;
    D::T expected;
  } cases[] = {
      {ser({}), 0},
      {par({}), 0},
      {par({three[0], three[1], three[2]}), frac(3, 8)},
      {ser({three[0], three[1], three[2]}), frac(3, 4)},
      {tempo(2, ser({a, rest(D::en())})), frac(3, 16)},
      {transpose(5, ser({a, rest(D::en())})), frac(3, 8)},
      {tempo(-2, a), negative(1, 8)},
  };
  // Serials add, 1/4 + 3/8 + 1/8 = 3/4; parallels take the longest, 3/8; tempo 2 halves 3/8 to
  // 3/16; transpose keeps 3/8; tempo -2 turns a quarter into -1/8; empty compositions last 0.
  for (const auto& k : cases) EXPECT_EQ(M::dur(k.m), k.expected) << show(k.m);
}

TEST(MusicDelay, PrependsARestAndSplicesASerial) {
  // Delaying by zero returns the same node rather than a new serial.
  EXPECT_EQ(&M::delay(0, a).node(), &a.node());
  // A serial gets the rest spliced in as its new first child; a parallel or control is instead
  // wrapped in a new two-child serial.
  EXPECT_EQ(show(M::delay(D::qn(), ser({a, b}))), show(ser({rest(D::qn()), a, b})));
  EXPECT_EQ(show(M::delay(D::qn(), par({a, b}))), show(ser({rest(D::qn()), par({a, b})})));
  EXPECT_EQ(show(M::delay(D::qn(), tempo(2, a))), show(ser({rest(D::qn()), tempo(2, a)})));
  // A negative delay is not checked and becomes a negative rest.
  EXPECT_EQ(show(M::delay(negative(1, 4), a)), show(ser({rest(negative(1, 4)), a})));
  // The children are passed on unread.
  const auto children = L::serialToList(M::delay(D::qn(), serThenPoison({})));
  EXPECT_EQ(show(children.head()), show(rest(D::qn())));
  // Only the spliced head is new; the tail is the original poisoned list, read only here.
  Testing::expectFailure("poisoned", [&] { children.tail().isEmpty(); });
}

TEST(MusicReverse, ReversesSerialsAndAlignsTheEndsOfParallelParts) {
  const Music half = note(D::hn(), 67);
  const Music eighth = note(D::en(), 62);
  const struct {
    Music m, expected;
  } cases[] = {
      {a, a},
      {ser({a, half}), ser({half, a})},
      {par({a, half}), par({ser({rest(D::qn()), a}), half})},
      {par({ser({a, eighth}), half}), par({ser({rest(D::en()), eighth, a}), half})},
      {par({}), par({})},
      {tempo(2, ser({a, half})), tempo(2, ser({half, a}))},
      // The tempo child lasts 1/8 from outside, so it waits 1/8.
      {par({tempo(2, a), b}), par({ser({rest(D::en()), tempo(2, a)}), b})},
      {transpose(3, par({half, ser({a})})), transpose(3, par({half, ser({rest(D::qn()), a})}))},
  };
  // A parallel pads shorter children with a leading rest so all ends align: a quarter beside a
  // half waits 1/2 - 1/4 = 1/4, and a line of quarter and eighth, 3/8, waits 1/8; the total
  // duration stays the same.
  for (const auto& k : cases) {
    const Music reversed = M::reverse(k.m);
    EXPECT_EQ(show(reversed), show(k.expected)) << show(k.m);
    EXPECT_EQ(M::dur(reversed), M::dur(k.m)) << show(k.m);
  }
}

// A note whose atoms count how often they are measured.
struct Counted {};
// Incremented on every duration read of a Counted atom; the deep reversal test resets it just
// before the call it counts.
std::size_t measured = 0;

}  // namespace

// Makes Counted atoms measurable: dur counts each call before returning the atom's length, and
// none(d) builds an atom without a note of length d, the form a rest takes.
template <>
struct Medium::Temporal::C<Tunabel::Music::Primitive<Counted>> {
  static Duration dur(const Tunabel::Music::Primitive<Counted>& atom) {
    ++measured;
    return atom.duration;
  }
  static Tunabel::Music::Primitive<Counted> none(const Duration& d) {
    return Tunabel::Music::Atom<Counted>(d, std::nullopt);
  }
};

namespace {

TEST(MusicReverse, MeasuresEachAtomOnceHoweverDeepTheParallelsNest) {
  // Parallel [Serial [eighth, Parallel [Serial [eighth, ...], quarter]], quarter], 100 deep.
  using Counting = M::T<Counted>;
  const auto atom = [](const D::T& d) {
    return L::Primitive<M::Control>(M::Atom<Counted>(d, Counted{}));
  };
  const Counting quarter = atom(D::qn()), eighth = atom(D::en());
  Counting m = quarter;
  // Each level wraps the previous music in a parallel of (eighth then it) and a quarter; 100
  // levels give 100 eighths, 100 quarters and the innermost quarter, 201 atoms.
  for (int i = 0; i < 100; ++i) m = L::Parallel(list({L::Serial(list({eighth, m})), quarter}));
  measured = 0;
  const Counting reversed = M::reverse(m);
  // 201 measurements means each atom is measured once, not again at every enclosing parallel.
  EXPECT_EQ(measured, 201U);
  // The longest path is 100 eighths followed by the innermost quarter, so the result lasts 1/4 +
  // 100/8.
  EXPECT_EQ(M::dur(reversed), D::qn() + D::en() * D::T(100));
}

TEST(MusicTake, CutsAtTheDurationAndReadsNothingBeyondIt) {
  const Music half = note(D::hn(), 67);
  // whole lasts 1/4 + 1/2 + 1/8, the tempo-2 quarter, = 7/8, so a cut at 2 returns it unchanged
  // with 7/8 taken.
  const Music whole = ser({a, par({b, half}), tempo(2, ser({c}))});
  // Each case gives a name, the cut point, the music, the duration reported as taken and the
  // expected music. A cut at 3/8 of a, b keeps a and an eighth of b, pitch 62. Under tempo 2 a
  // quarter outside is a half inside, which takes a and b, and the taken half converts back to a
  // quarter. A tempo-2 serial of a, b lasts a quarter outside, so 3/8 then takes an eighth of c.
  // Empty compositions report 0 taken.
  expectCuts(
      {
          {"zero replaces anything by the zero-length rest", 0, serThenPoison({}), 0, rest(0)},
          {"zero of a parallel", 0, par({a, b}), 0, rest(0)},
          {"an atom reaching beyond the cut is shortened", D::en(), a, D::en(), note(D::en())},
          {"a rest too", D::en(), rest(D::hn()), D::en(), rest(D::en())},
          {"the second child is cut, the third not read", frac(3, 8), serThenPoison({a, b}),
           frac(3, 8), ser({a, note(D::en(), 62)})},
          {"more than the music keeps it whole", 2, whole, frac(7, 8), whole},
          {"a parallel cuts every child", frac(3, 8), par({a, half}), frac(3, 8),
           par({a, note(frac(3, 8), 67)})},
          {"the longest cut child counts", D::en(), par({a, half}), D::en(),
           par({note(D::en()), note(D::en(), 67)})},
          {"empty compositions take nothing", D::qn(), par({}), 0, par({})},
          {"", D::qn(), ser({}), 0, ser({})},
          {"a tempo converts the cut point inward and the taken duration back", D::qn(),
           tempo(2, serThenPoison({a, b})), D::qn(), tempo(2, ser({a, b}))},
          {"a tempo inside a serial", frac(3, 8), serThenPoison({tempo(2, ser({a, b})), c}),
           frac(3, 8), ser({tempo(2, ser({a, b})), note(D::en(), 64)})},
          {"other controls keep time", D::en(), transpose(3, serThenPoison({a})), D::en(),
           transpose(3, ser({note(D::en())}))},
          {"a zero-length child before the cut stays, those after are not read", D::qn(),
           serThenPoison({note(0, 61), a}), D::qn(), ser({note(0, 61), a})},
      },
      &M::takePrime<int>);
}

TEST(MusicTake, LinesCutElementByElement) {
  const Line line = Lazy::append(list({note(0, 61), a, note(0, 63)}), poisoned<Music>());
  // Stops once the quarter is filled, keeping the zero-length 61 before a but not 63 after it, and
  // never reaching the poisoned cell.
  const auto [taken, cut] = M::takeLinePrime(D::qn(), line);
  EXPECT_EQ(show(cut), show(list({note(0, 61), a})));
  EXPECT_EQ(taken.force(), D::qn());
  EXPECT_EQ(show(M::takeLine(frac(3, 8), list({a, b, c}))), show(list({a, note(D::en(), 62)})));
  // Taking 1 from two quarters keeps both and reports the 1/2 actually taken, not the asked 1.
  const auto [all, whole] = M::takeLinePrime(1, list({a, b}));
  EXPECT_EQ(show(whole), show(list({a, b})));
  EXPECT_EQ(all.force(), D::hn());
  // A zero cut returns an empty line without reading the poisoned one.
  EXPECT_TRUE(M::takeLine(0, poisoned<Music>()).isEmpty());
  EXPECT_EQ(show(M::take(0, a)), show(rest(0)));
}

TEST(MusicTake, TakesTheBeginningOfEndlessMusic) {
  // A whole note of endless quarters is four of them; 3/8 is a and an eighth; under tempo 2 each
  // repetition lasts an eighth outside, so 5/8 takes five.
  EXPECT_EQ(show(M::take(1, endless(a))), show(ser({a, a, a, a})));
  EXPECT_EQ(show(M::take(frac(3, 8), endless(a))), show(ser({a, note(D::en())})));
  const auto [taken, music] = M::takePrime(frac(5, 8), endless(tempo(2, a)));
  EXPECT_EQ(taken.force(), frac(5, 8));
  EXPECT_EQ(Lazy::length(L::serialToList(music)), 5U);
}

TEST(MusicDrop, CutsAtTheDurationAndLeavesRests) {
  const Music half = note(D::hn(), 67);
  const Music whole = ser({a, b});
  // A child ending exactly at the cut stays as a zero-length rest, as in ser(a, b) at a quarter
  // giving rest(0), b; children ending before it go. A parallel drops from every child and reports
  // its longest drop: 1 from a and a half reports 1/2 and leaves two zero rests. Under tempo 2 a
  // quarter outside is a half inside, so a and b go and c remains. A tempo child lasting 1/4
  // outside is dropped entirely at 3/8, leaving an eighth rest of c.
  expectCuts(
      {
          {"an atom leaves a rest", D::en(), a, D::en(), rest(D::en())},
          {"the cut lies inside the second child", frac(3, 8), ser({a, b, c}), frac(3, 8),
           ser({rest(D::en()), c})},
          {"the cut at a child's end leaves its zero-length rest", D::qn(), whole, D::qn(),
           ser({rest(0), b})},
          {"zero-length children before the cut go", D::qn(), ser({note(0, 61), a, b}), D::qn(),
           ser({rest(0), b})},
          {"more than a serial leaves no children", 1, whole, D::hn(), ser({})},
          {"more than an atom leaves the zero-length rest", 1, a, D::qn(), rest(0)},
          {"a parallel drops from every child", 1, par({a, half}), D::hn(),
           par({rest(0), rest(0)})},
          {"", D::en(), par({a, half}), D::en(), par({rest(D::en()), rest(frac(3, 8))})},
          {"an empty parallel drops nothing", D::en(), par({}), 0, par({})},
          {"a tempo converts the cut point inward and the dropped duration back", D::qn(),
           tempo(2, ser({a, b, c})), D::qn(), tempo(2, ser({rest(0), c}))},
          {"a tempo inside a serial is dropped whole", frac(3, 8), ser({tempo(2, whole), c}),
           frac(3, 8), ser({rest(D::en())})},
          {"other controls keep time", D::en(), transpose(3, a), D::en(),
           transpose(3, rest(D::en()))},
      },
      &M::dropPrime<int>);
}

TEST(MusicDrop, ZeroKeepsTheMusicItself) {
  const Music m = serThenPoison({a});
  // Dropping zero returns the same node and never reads the poisoned tail.
  const auto [dropped, same] = M::dropPrime(0, m);
  EXPECT_EQ(dropped.force(), D::T(0));
  EXPECT_EQ(&same.node(), &m.node());
  EXPECT_EQ(&M::drop(0, m).node(), &m.node());
  M::dropLine(0, poisoned<Music>());  // not read
}

TEST(MusicDrop, ReadsOnlyUpToTheCutAndSharesTheRest) {
  // Dropping 3/8 from a, b, c cuts inside b: an eighth rest, then c as given, and the poisoned
  // tail is reached only when read further.
  const auto children = L::serialToList(M::drop(frac(3, 8), serThenPoison({a, b, c})));
  EXPECT_EQ(show(children.head()), show(rest(D::en())));
  EXPECT_EQ(show(children.tail().head()), show(c));
  Testing::expectFailure("poisoned", [&] { children.tail().tail().isEmpty(); });

  const auto [dropped, line] = M::dropLinePrime(frac(3, 8), list({a, b}));
  EXPECT_EQ(show(line), show(list({rest(D::en())})));
  EXPECT_EQ(dropped.force(), frac(3, 8));
  // Dropping more than the line removes every child and reports the line's 1/2, not the asked 1.
  const auto [all, none] = M::dropLinePrime(1, list({a, b}));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(all.force(), D::hn());
}

TEST(MusicDrop, DropsTheBeginningOfEndlessMusicInALoop) {
  const auto after = L::serialToList(M::drop(frac(3, 8), endless(a)));
  // Dropping 3/8 of endless quarters leaves an eighth rest followed by the cycle of a.
  EXPECT_EQ(show(Lazy::take(4, after)), show(list({rest(D::en()), a, a, a})));
  // A hundred thousand children are passed without growing the stack.
  const auto [dropped, far] = M::dropPrime(25000, endless(a));
  // 25000 whole notes are 100000 quarters; the cut lands exactly at a child's end, leaving a zero
  // rest and then a.
  EXPECT_EQ(show(Lazy::take(2, L::serialToList(far))), show(list({rest(0), a})));
  EXPECT_EQ(dropped.force(), D::T(25000));
  // Taking the same length from the endless music also reports exactly 25000.
  EXPECT_EQ(M::dur(M::take(25000, endless(a))), D::T(25000));
}

TEST(MusicCut, NegativeDurationsFailOnlyWhereChecked) {
  // take and drop check the cut point before reading anything, so the poisoned serial is never
  // reached.
  Testing::expectFailure("Music.take: newDur (-1) % 4 must be non-negative",
                         [] { M::take(negative(1, 4), serThenPoison({})); });
  Testing::expectFailure("Music.drop: remDur (-1) % 4 must be non-negative",
                         [] { M::drop(negative(1, 4), serThenPoison({})); });
  Testing::expectFailure("Music.drop: remDur (-3) % 1 must be non-negative",
                         [] { M::drop(negative(3, 1), a); });
  // The unchecked cuts take the duration as given.
  expectCuts({{"take'", negative(1, 4), a, negative(1, 4), note(negative(1, 4))}},
             &M::takePrime<int>);
  // The primed drop of -1/4 from a quarter leaves a rest of 1/4 - (-1/4) = 1/2.
  expectCuts({{"drop'", negative(1, 4), a, negative(1, 4), rest(D::hn())}}, &M::dropPrime<int>);
  EXPECT_EQ(show(M::takeLine(negative(1, 4), list({a, b}))), show(list({note(negative(1, 4))})));
  // dropLine likewise leaves a half rest in place of a and keeps b.
  EXPECT_EQ(show(M::dropLine(negative(1, 4), list({a, b}))), show(list({rest(D::hn()), b})));
  // Remainders stay guarded: a parallel takes at least 0, more than the negative cut point.
  const Line cut = M::takeLine(negative(1, 4), list({par({a}), b}));
  // The head's cut succeeds: the parallel's only child is shortened to -1/4.
  EXPECT_EQ(show(cut.head()), show(par({note(negative(1, 4))})));
  // Computing what is left for b subtracts the parallel's taken 0 from -1/4, and that guarded
  // subtraction fails when the tail is read.
  Testing::expectFailure("NonNegative.-: negative number", [&] { cut.tail().isEmpty(); });
}

TEST(MusicCut, OddTempoFactors) {
  // A negative factor: the inner cut point and the inner taken duration are negative.
  expectCuts({{"take'", D::qn(), tempo(-1, a), D::qn(), tempo(-1, note(negative(1, 4)))}},
             &M::takePrime<int>);
  // Nested under a negative factor, a parallel drops more than the cut point.
  const Music odd = ser({tempo(-1, ser({par({a})})), b});
  // odd lasts -1/4 + 1/4 = 0 from outside; dropping a quarter from it fails inside dropLine' with
  // the message below.
  Testing::expectFailure("dropLine': program error: dropped more than we wanted",
                         [&] { show(M::drop(D::qn(), odd)); });
  // A zero factor fails only when a duration is converted back to outer time.
  const auto stopped = M::takePrime(D::qn(), tempo(0, a));
  // The music, a zero-length rest under tempo 0, is built; only forcing the taken duration fails.
  EXPECT_EQ(show(stopped.second), show(tempo(0, rest(0))));
  Testing::expectFailure("Ratio.%: zero denominator", [&] { stopped.first.force(); });
  // drop with a zero factor leaves tempo(0, a) unchanged.
  EXPECT_EQ(show(M::drop(D::qn(), tempo(0, a))), show(tempo(0, a)));
  // Reversal measures only the children of a Parallel.
  EXPECT_EQ(show(M::reverse(tempo(0, ser({a, b})))), show(tempo(0, ser({b, a}))));
  // Aligning the parallel's child means measuring it, and its tempo 0 divides by zero.
  Testing::expectFailure("Ratio.%: zero denominator", [] { M::reverse(par({tempo(0, a)})); });
}

TEST(MusicParallelCut, CutsToTheShorterOperand) {
  const struct {
    Music a, b, expected;
  } cases[] = {
      {ser({a, b}), c, par({ser({a}), c})},
      {par({a, note(D::hn(), 67)}), b, par({a, note(D::qn(), 67), b})},
      {ser({}), a, rest(0)},
      {a, rest(0), rest(0)},
  };
  // Both operands are cut to the shorter duration: ser(a, b), lasting 1/2, beside c, lasting 1/4,
  // keeps only a; a parallel left operand has its children joined with the right operand; when
  // either lasts 0 the result is rest(0).
  for (const auto& k : cases)
    EXPECT_EQ(show(M::parallelCut(k.a, k.b)), show(k.expected)) << show(k.a) << " " << show(k.b);
  // A tempo -1 operand lasts -1/4, so cutting to it fails take's non-negative check.
  Testing::expectFailure("Music.take: newDur (-1) % 4 must be non-negative",
                         [] { M::parallelCut(tempo(-1, a), b); });
}

}  // namespace
