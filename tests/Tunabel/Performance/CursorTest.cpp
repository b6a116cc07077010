/*
 * Checks that a Cursor, read one event at a time through next() until it returns null, yields
 * exactly the events of the list built by fromMusic. Random music trees drawn from a seeded
 * SplitMix64 are compared event by event at four time and loudness precisions. Music that fails
 * must fail with the same message either way. An endless repetition must be read with bounded heap
 * growth, and deep nesting must be read to the end. someMusic builds the trees, drained empties a
 * cursor, and mixedMap supplies the players.
 */
#include "Tunabel/Performance/Cursor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Random/Generator.hpp"
#include "Testing/Depth.hpp"
#include "Testing/Failure.hpp"
#include "Testing/HeapCount.hpp"
#include "Testing/Poisoned.hpp"
#include "Testing/Scale.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Fancy.hpp"
#include "Tunabel/Performance/Fixture.hpp"

namespace {

namespace M = Tunabel::Music;
namespace D = Tunabel::Basic::Duration;
namespace P = Tunabel::Performance;
using Ratio::Rational;
using Music = M::T<int>;

// SplitMix64 draws: the same trees on every machine.
struct Dice {
  Random::SplitMix64 generator;
  std::uint64_t next() { return Random::draw(generator); }
  // The draw is taken modulo n, so n must be positive: below(8) gives 0 to 7.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

const D::T& someDuration(Dice& dice) {
  // The array is static, so the reference returned below stays valid after the call; it includes a
  // zero duration and the odd fractions 1/3 and 5/7.
  static const D::T durations[] = {D::T::fromInteger(0), D::sn(), D::en(), D::qn(), D::dqn(),
                                   D::hn(), D::fraction(1, 3), D::fraction(5, 7)};
  return durations[dice.below(8)];
}

M::PhraseAttribute someAttribute(Dice& dice) {
  switch (dice.below(7)) {
    case 0: return M::Dyn(M::Crescendo(Rational(1, 2)));
    case 1: return M::Dyn(M::Loudness(Rational(3, 2)));
    case 2: return M::Tmp(M::Ritardando(Rational(1, 3)));
    case 3: return M::Art(M::Staccato(Rational(1, 2)));
    case 4: return M::Art(M::Legato(Rational(5, 4)));
    case 5: return M::Dyn(M::Accent(Rational(6, 5)));
    default: return M::Art(M::Tenuto());
  }
}

// Random music of every node kind: lines and chords of up to five children (some empty), rests,
// notes of equal and different pitches, tempo, transposition, player and phrase controls.
Music someMusic(Dice& dice, int depth) {
  // At depth zero or below only a note or a rest is drawn, which ends the recursion. Higher up,
  // kinds 2 and 3 give a line and kind 4 a chord.
  const int kind = depth <= 0 ? dice.below(2) : dice.below(9);
  switch (kind) {
    case 0: return M::atom<int>(someDuration(dice), dice.below(4));
    case 1: return M::rest<int>(someDuration(dice));
    case 2:
    case 3:
    case 4: {
      std::vector<Music> children;
      // The count is 0 to 5, so a zero draw gives an empty line or chord; each child is one level
      // shallower.
      for (int count = dice.below(6); count > 0; --count) children.push_back(someMusic(dice, depth - 1));
      return kind == 4 ? M::chord(children) : M::line(children);
    }
    case 5: {
      static const Rational factors[] = {Rational(2), Rational(1, 3), Rational(3, 2)};
      return M::changeTempo(factors[dice.below(3)], someMusic(dice, depth - 1));
    }
    // Transposes by -2 to 2.
    case 6: return M::transpose(dice.below(5) - 2, someMusic(dice, depth - 1));
    case 7: {
      static const char* names[] = {"Fancy", "Default", "Other"};
      return M::setPlayer(names[dice.below(3)], someMusic(dice, depth - 1));
    }
    default: return M::phrase(someAttribute(dice), someMusic(dice, depth - 1));
  }
}

template <class Time, class Dyn>
std::vector<EventList::Timed<Time, P::Event<Time, Dyn, int>>> drained(P::Cursor<Time, Dyn, int> cursor) {
  std::vector<EventList::Timed<Time, P::Event<Time, Dyn, int>>> out;
  while (const auto* e = cursor.next()) out.push_back(*e);
  return out;
}

// Fancy and default players by name; any other name plays two events per note (the fixture's
// player, then an echo), so notes are also read from a player's own list.
template <class Time, class Dyn>
P::PlayerMap<Time, Dyn, int> mixedMap() {
  return [](const std::string& name) {
    if (name == "Fancy") return P::Fancy::map<Time, Dyn, int>(name);
    if (name == "Default") return P::Default::map<Time, Dyn, int>(name);
    using F = Testing::Perf<Time, Dyn>;
    const auto base = F::player(name);
    return P::PlayerCons<Time, Dyn, int>(
        name,
        [base](const typename F::Ctx& c, const D::T& d, const int& n) {
          // Plays the note with the fixture's player and keeps its first event. The echo repeats
          // that event with its delay set to the first event's duration, giving a list of two
          // events.
          auto first = base.playNote()(c, d, n).head();
          auto echo = first;
          echo.delay = first.body.eventDur;
          return P::T<Time, Dyn, int>::cons(first, P::T<Time, Dyn, int>::cons(echo, {}));
        },
        base.interpretPhrase(), Support::Unit{});
  };
}

template <class Time, class Dyn>
void expectSameAsList(int seeds, int depth) {
  // One map and one context serve every seed. Only the music changes between seeds.
  const auto map = mixedMap<Time, Dyn>();
  const auto& context = P::Fancy::context<Time, Dyn, int>();
  for (int seed = 0; seed < seeds; ++seed) {
    // Seeding by the loop index makes each tree reproducible, so a reported seed rebuilds the
    // failing music.
    Dice dice{Random::SplitMix64(static_cast<std::uint64_t>(seed))};
    const Music music = someMusic(dice, depth);
    const auto expected = Lazy::toVector(P::fromMusic(map, context, music));
    const auto actual = drained(P::Cursor<Time, Dyn, int>(map, context, music));
    ASSERT_EQ(actual.size(), expected.size()) << "seed " << seed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Bitwise: times compare equal, and so do NaN-free loudness values.
      ASSERT_TRUE(actual[i].delay == expected[i].delay) << "seed " << seed << " event " << i;
      ASSERT_TRUE(actual[i].body == expected[i].body) << "seed " << seed << " event " << i;
    }
  }
}

TEST(Cursor, GivesTheListsEventsForRandomMusic) {
  // Floating types get more seeds than Rational, and Rational also gets shallower trees.
  expectSameAsList<NonNegative::T<float>, float>(2000, 6);
  expectSameAsList<float, float>(500, 6);
  expectSameAsList<double, double>(300, 6);
  expectSameAsList<Rational, Rational>(300, 5);
}

TEST(Cursor, FailsAsTheListFails) {
  using Time = NonNegative::T<float>;
  const auto map = P::Fancy::map<Time, float, int>;
  const auto& context = P::Fancy::context<Time, float, int>();
  const Music q = M::atom<int>(D::qn(), 1);
  // A zero tempo factor, alone and inside a line or a chord after a rest, gives the failing cases.
  const Music stopped = M::changeTempo(Rational(0), q);
  // A factor of one over 2^130 is built as an exact Rational from a shifted Integer.
  const Music huge = M::changeTempo(Rational(1, 1) / Rational(Ratio::Integer(1) << 130), q);
  const Music cases[] = {
      stopped,
      M::line({q, stopped}),
      M::chord({q, M::line({M::rest<int>(D::qn()), stopped})}),
      huge,
      // A zero tempo over rests at the end is never read: no failure.
      M::line({q, M::changeTempo(Rational(0), M::rest<int>(D::qn()))}),
  };
  for (const Music& m : cases) {
    // The list's failure text, or its lack of one, is the expectation. The last case must
    // therefore not fail for either reader.
    const std::string expected =
        Testing::failureOf([&] { Lazy::toVector(P::fromMusic<Time, float, int>(map, context, m)); });
    EXPECT_EQ(Testing::failureOf([&] { drained(P::Cursor<Time, float, int>(map, context, m)); }),
              expected);
  }
}

// An endless repetition is read in constant memory, and only as far as it is read.
TEST(Cursor, ReadsEndlessMusicInConstantMemory) {
  using Time = NonNegative::T<float>;
  const Music tune = M::line({M::atom<int>(D::qn(), 1), M::rest<int>(D::en()),
                              M::chord({M::atom<int>(D::en(), 2), M::atom<int>(D::qn(), 3)})});
  P::Cursor<Time, float, int> cursor(P::Fancy::map<Time, float, int>,
                                     P::Fancy::context<Time, float, int>(), M::repeat(tune));
  // Testing::large scales the event count. The repetition never ends, so every one of those next()
  // calls must return an event.
  const auto events = static_cast<std::int64_t>(Testing::large(300000));
  std::int64_t early = 0;
  const std::int64_t before = Testing::liveHeapBlocks();
  for (std::int64_t i = 0; i < events; ++i) {
    ASSERT_NE(cursor.next(), nullptr);
    // The baseline is taken after a tenth of the events, once the cursor has warmed up. From then
    // on, live blocks may grow by at most 8 however many more events are read.
    if (i == events / 10) early = Testing::liveHeapBlocks() - before;
  }
  EXPECT_LE(Testing::liveHeapBlocks() - before, early + 8);
}

// Music nested a million levels deep (a hundred thousand sanitized) in its last child or under
// controls is read without growing the stack.
TEST(Cursor, ReadsDeepNesting) {
  using Time = NonNegative::T<float>;
  const Music q = M::atom<int>(D::qn(), 1);
  Music inLine = q, controlled = q;
  // inLine nests each level in a line's last child, so it holds depth + 1 notes. controlled wraps
  // one note in depth transpositions, so it yields one event.
  for (int level = 0; level < Testing::depth; ++level) {
    inLine = M::line({q, inLine});
    controlled = M::transpose(1, controlled);
  }
  auto count = [](Music m) {
    P::Cursor<Time, float, int> cursor(P::Fancy::map<Time, float, int>,
                                       P::Fancy::context<Time, float, int>(), std::move(m));
    std::int64_t n = 0;
    while (cursor.next()) ++n;
    return n;
  };
  EXPECT_EQ(count(std::move(inLine)), Testing::depth + 1);
  EXPECT_EQ(count(std::move(controlled)), 1);
}

}  // namespace
