/*
 * Tests the phrase functions that transform a performance monad: accent, the absolute and relative
 * staccato, legato and slurred forms, and mapEvents and mapInitEvents. Music first becomes a monad
 * under the fixture player, whose notes take the context's whole-note time and loudness. Running
 * it under a context yields padded cells, with rest markers and a trailing time, plus a lazy
 * phrase duration. The tests check neutral amounts, exact changes at two tempos, negative amounts
 * failing only at the first changed duration, production on demand, and division by zero.
 */
#include "Tunabel/Performance/Player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Fixture.hpp"
#include "Tunabel/Performance/Precision.hpp"

namespace {

namespace M = Tunabel::Music;
namespace D = Tunabel::Basic::Duration;
namespace P = Tunabel::Performance;
namespace Pl = Tunabel::Performance::Player;
using Ratio::Rational;
using Testing::ev;
using Testing::marker;
using Testing::Num;
using Music = M::T<int>;

Music n(int note, const D::T& d = D::qn()) {
  return M::atom<int>(d, note);
}
Music r(const D::T& d = D::qn()) {
  return M::rest<int>(d);
}

template <class Precision>
class PhraseFunctions : public ::testing::Test {
 protected:
  using Time = typename Precision::Time;
  using Dyn = typename Precision::Dyn;
  using F = Testing::Perf<Time, Dyn>;
  using Ev = typename F::Ev;
  using Monad = P::PerformanceMonad<Time, Dyn, int>;
  using Body = std::optional<Ev>;

  // The phrase of the music under the test player, whose notes take the context's values.
  static Monad phrase(Music m) { return P::monadFromMusic<Time, Dyn, int>(F::map(), std::move(m)); }

  // A whole note of 4 by default makes a quarter last 1. The padded cells are collected with their
  // trailing time.
  static auto run(const Monad& m, long wholeNote = 4) {
    return Testing::collect(m(F::context(wholeNote)).padded);
  }
};

using Precisions = ::testing::Types<Testing::Exact, Testing::Single>;
TYPED_TEST_SUITE(PhraseFunctions, Precisions);

TYPED_TEST(PhraseFunctions, NeutralAmountsChangeNothing) {
  using T = TestFixture;
  const auto m = T::phrase(M::line({n(1), r(), M::chord({n(2), n(3, D::en())})}));
  // Amounts that change nothing: 0 for accent and the absolute forms, 1 for the relative factors.
  // The lazy phrase duration must stay the same as well.
  const std::vector<std::pair<const char*, typename T::Monad>> cases = {
      {"accent 0", Pl::accent(0, m)},         {"legatoAbs 0", Pl::legatoAbs(0, m)},
      {"slurredAbs 0", Pl::slurredAbs(0, m)}, {"staccatoRel 1", Pl::staccatoRel(1, m)},
      {"legatoRel 1", Pl::legatoRel(1, m)},   {"slurredRel 1", Pl::slurredRel(1, m)},
  };
  const auto c = T::F::context();
  for (const auto& [name, changed] : cases) {
    SCOPED_TRACE(name);
    const auto got = changed(c);
    EXPECT_EQ(Testing::collect(got.padded), T::run(m));
    EXPECT_EQ(got.duration.force(), m(c).duration.force());
  }
}

// Changed events get twice their loudness.
TYPED_TEST(PhraseFunctions, MapInitEventsLeavesTheLastRunOfSimultaneousBodies) {
  using T = TestFixture;
  using Dyn = typename T::Dyn;
  const auto twice = [](const typename T::Ev& e) {
    return Pl::changeVelocity([](const Dyn& v) { return v + v; }, e);
  };
  struct Case {
    const char* name;
    Music music;
    std::vector<Testing::Cell> cells;
    Num trailing;
  };
  // mapInitEvents leaves the last run of cells joined by zero delays, rest markers included. A
  // final chord keeps all its notes. A trailing rest forms the last run alone, so both notes are
  // doubled. A marker sounding together with a note keeps that note.
  const std::vector<Case> cases = {
      {"three notes",
       M::line({n(1), n(2), n(3)}),
       {ev(0, 1, 2, 1), ev(1, 1, 2, 2), ev(1, 1, 1, 3)},
       1},
      {"notes ending in a chord",
       M::line({n(1), n(2), M::chord({n(3), n(4), n(5)})}),
       {ev(0, 1, 2, 1), ev(1, 1, 2, 2), ev(1, 1, 1, 3), ev(0, 1, 1, 4), ev(0, 1, 1, 5)},
       1},
      {"ending with a rest",
       M::line({n(1), n(2), r()}),
       {ev(0, 1, 2, 1), ev(1, 1, 2, 2), marker(1)},
       1},
      {"a note starting with the final rest",
       M::line({n(1), M::chord({r(), n(2)})}),
       {ev(0, 1, 2, 1), marker(1), ev(0, 1, 1, 2)},
       1},
      {"all simultaneous", M::chord({n(1), n(2)}), {ev(0, 1, 1, 1), ev(0, 1, 1, 2)}, 1},
      {"rests only", M::line({r(), r()}), {marker(0), marker(1)}, 1},
      {"no bodies", M::line<int>({}), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(T::run(Pl::mapInitEvents(twice, T::phrase(c.music))),
              Testing::optionalCells<TypeParam>(c.cells, c.trailing));
  }
  // mapEvents changes every event, the final chord included.
  EXPECT_EQ(T::run(Pl::mapEvents(twice, T::phrase(M::line({n(1), r(), M::chord({n(2), n(3)})})))),
            Testing::optionalCells<TypeParam>(
                {ev(0, 1, 2, 1), marker(1), ev(1, 1, 2, 2), ev(0, 1, 2, 3)}, 1));
}

// Over an eighth note, an eighth rest and a whole note: the new (duration, loudness) of the two
// events. Delays, the rest marker, the trailing time and the phrase duration stay.
TYPED_TEST(PhraseFunctions, AmountsChangeDurationsAndLoudness) {
  using T = TestFixture;
  // Durations here are 1/2, a rest, then 4 at a whole note of 4. staccatoAbs sets each duration to
  // amount times the whole note, 1/16 * 4 = 1/4, and legatoAbs adds that much, 1/2 + 1/4 = 3/4.
  // The Rel forms divide or multiply the duration. The slurred forms leave the last note as it is.
  const auto m = T::phrase(M::line({n(1, D::en()), r(D::en()), n(2, D::wn())}));
  struct Case {
    const char* name;
    typename T::Monad changed;
    long wholeNote;
    std::vector<std::pair<Num, Num>> events;
  };
  // At loudness 1, accent gives 1 + amount: 3/2 and 11/5. At a whole note of 2, staccatoAbs 1/16
  // gives 1/8.
  const std::vector<Case> cases = {
      {"staccatoAbs 1/16",
       Pl::staccatoAbs(Rational(1, 16), m),
       4,
       {{{Rational(1, 4), 0.25f}, 1}, {{Rational(1, 4), 0.25f}, 1}}},
      {"staccatoAbs 1/16 at a faster tempo",
       Pl::staccatoAbs(Rational(1, 16), m),
       2,
       {{{Rational(1, 8), 0.125f}, 1}, {{Rational(1, 8), 0.125f}, 1}}},
      {"legatoAbs 1/16",
       Pl::legatoAbs(Rational(1, 16), m),
       4,
       {{{Rational(3, 4), 0.75f}, 1}, {{Rational(17, 4), 4.25f}, 1}}},
      {"legatoAbs 1/16 at a faster tempo",
       Pl::legatoAbs(Rational(1, 16), m),
       2,
       {{{Rational(3, 8), 0.375f}, 1}, {{Rational(17, 8), 2.125f}, 1}}},
      {"legatoAbs 1/10",
       Pl::legatoAbs(Rational(1, 10), m),
       4,
       {{{Rational(9, 10), 0.9f}, 1}, {{Rational(22, 5), 4.4f}, 1}}},
      {"slurredAbs 1/16",
       Pl::slurredAbs(Rational(1, 16), m),
       4,
       {{{Rational(3, 4), 0.75f}, 1}, {4, 1}}},
      {"slurredAbs 1/16 at a faster tempo",
       Pl::slurredAbs(Rational(1, 16), m),
       2,
       {{{Rational(3, 8), 0.375f}, 1}, {2, 1}}},
      {"staccatoRel 2", Pl::staccatoRel(2, m), 4, {{{Rational(1, 4), 0.25f}, 1}, {2, 1}}},
      {"staccatoRel 3",
       Pl::staccatoRel(3, m),
       4,
       {{{Rational(1, 6), 0.16666667f}, 1}, {{Rational(4, 3), 1.3333334f}, 1}}},
      {"legatoRel 2", Pl::legatoRel(2, m), 4, {{1, 1}, {8, 1}}},
      {"slurredRel 2", Pl::slurredRel(2, m), 4, {{1, 1}, {4, 1}}},
      {"accent 1/2",
       Pl::accent(Rational(1, 2), m),
       4,
       {{{Rational(1, 2), 0.5f}, {Rational(3, 2), 1.5f}}, {4, {Rational(3, 2), 1.5f}}}},
      {"accent 6/5 adds",
       Pl::accent(Rational(6, 5), m),
       4,
       {{{Rational(1, 2), 0.5f}, {Rational(11, 5), 2.2f}}, {4, {Rational(11, 5), 2.2f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ctx = T::F::context(c.wholeNote);
    // Expected cells start from the unchanged run, and each body in order takes the row's duration
    // and loudness. Delays, markers and trailing time must therefore match the original.
    auto expected = Testing::collect(m(ctx).padded);
    std::size_t i = 0;
    for (auto& cell : expected.cells)
      if (cell.body) {
        cell.body->eventDur = TypeParam::time(c.events.at(i).first);
        cell.body->eventDynamics = TypeParam::dyn(c.events.at(i++).second);
      }
    const auto got = c.changed(ctx);
    EXPECT_EQ(Testing::collect(got.padded), expected);
    // No articulation or accent may change the phrase duration.
    EXPECT_EQ(got.duration.force(), m(ctx).duration.force());
  }
}

// A negative amount cannot be a time: it fails at the first changed duration, not before.
TYPED_TEST(PhraseFunctions, ANegativeAmountFailsAtTheFirstChangedDuration) {
  using T = TestFixture;
  const auto ctx = T::F::context();
  // A rest then a note: the marker needs no new duration, but the note does.
  const auto restThenNote = T::phrase(M::line({r(), n(1)}));
  for (const auto& changed : {Pl::staccatoAbs(-1, restThenNote), Pl::legatoAbs(-1, restThenNote),
                              Pl::staccatoRel(-1, restThenNote)}) {
    const auto padded = changed(ctx).padded;
    // The head delivers the marker without converting the negative amount.
    EXPECT_FALSE(std::get<0>(padded.head()).body.has_value());  // the rest marker is delivered
    // Reading the note's cell changes its duration, and the conversion fails there.
    Testing::expectFailure("NonNegative.fromRational: negative number",
                           [&] { padded.tail().uncons(); });
  }
  const auto rests = T::phrase(M::line({r(), r()}));
  // With no notes, no duration changes, so the negative amount is never converted.
  EXPECT_EQ(T::run(Pl::legatoAbs(-1, rests)), T::run(rests));
  // The only note is in the last run: it keeps its duration.
  const auto note = T::phrase(n(1));
  EXPECT_EQ(T::run(Pl::slurredAbs(-1, note)), T::run(note));
  EXPECT_EQ(T::run(Pl::slurredRel(-1, note)), T::run(note));
}

TYPED_TEST(PhraseFunctions, ResultsAreProducedOnDemand) {
  using T = TestFixture;
  using Time = typename T::Time;
  using Body = typename T::Body;
  // An endless phrase.
  const auto endless = Pl::legatoAbs(Rational(1, 16), T::phrase(M::repeat(n(1))));
  // take 3 on an endless phrase finishes, so legatoAbs reads only as many cells as are asked for.
  const auto first = Lazy::take(3, endless(T::F::context()).padded);
  EXPECT_EQ(Lazy::length(first), 3u);
  // Two events, then a poisoned cell.
  const typename T::Ev e{Time(1), 1, 0, 1};
  const typename T::Monad poisoned = [e](const typename T::F::Ctx&) {
    // Two events at delays 0 and 1 with a phrase duration of 2, followed by a cell that fails when
    // it is read.
    auto poison = Testing::poisoned<EventList::PaddedCell<Time, Body>>();
    return P::MonadResult<Time, typename T::Dyn, int>{
        EventList::Detail::consBody<Time, Body>(
            Time(0), e, EventList::Detail::consBody<Time, Body>(Time(1), e, poison)),
        Lazy::Value<Time>(Time(2))};
  };
  const auto c = T::F::context();
  // Accent changes each event alone, so both events come out, and only the third cell reaches the
  // poison.
  const auto mapped = Pl::accent(1, poisoned)(c).padded;
  EXPECT_TRUE(mapped.tail().uncons());
  Testing::expectFailure("poisoned", [&] { mapped.tail().tail().uncons(); });
  // The first run is decided by the second event; the second run needs the poisoned cell.
  const auto init = Pl::slurredAbs(1, poisoned)(c).padded;
  EXPECT_TRUE(init.uncons());
  Testing::expectFailure("poisoned", [&] { init.tail().uncons(); });
}

TEST(PhraseFunctions, StaccatoRelByZeroDividesByZero) {
  using F = Testing::Perf<NonNegative::T<float>, float>;
  const auto m =
      P::monadFromMusic<NonNegative::T<float>, float, int>(F::map(), M::line({n(1), n(2, D::T())}));
  // In float, 1 / 0 gives infinity, and the zero-length note's 0 / 0 gives NaN. Exact time fails
  // on the zero denominator instead.
  const auto cells = Testing::collect(Pl::staccatoRel(0, m)(F::context()).padded).cells;
  EXPECT_TRUE(std::isinf(cells.at(0).body->eventDur.toNumber()));
  EXPECT_TRUE(std::isnan(cells.at(1).body->eventDur.toNumber()));
  using E = Testing::Perf<D::T, Rational>;
  const auto exact = P::monadFromMusic<D::T, Rational, int>(E::map(), n(1));
  Testing::expectFailure("Ratio.%: zero denominator",
                         [&] { Testing::collect(Pl::staccatoRel(0, exact)(E::context()).padded); });
}

}  // namespace
