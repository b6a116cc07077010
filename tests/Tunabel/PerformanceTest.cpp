/*
 * Tests the performance step that turns Music trees into timed event lists, with each typed test
 * run under both exact rational time and float time. A table of cases gives the expected events
 * and trailing time for each tree. Each case is checked twice: once against perform, and once
 * against the padded stream, whose final Trailing cell carries the leftover time. Further tests
 * cover the order of simultaneous events and phrase players. They also cover failures from bad
 * tempos, that trailing time and duration are never forced, and memory and stack bounds on long,
 * endless or deep music. The rest check text forms, event ordering and context field updates.
 */
#include "Tunabel/Performance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Testing/Failure.hpp"
#include "Testing/HeapCount.hpp"
#include "Testing/Poisoned.hpp"
#include "Testing/Scale.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Fixture.hpp"

namespace {

namespace M = Tunabel::Music;
namespace D = Tunabel::Basic::Duration;
namespace P = Tunabel::Performance;
using Ratio::Rational;
using Music = M::T<int>;

// Builds a note atom that is one quarter note long unless a duration is given; a quarter comes out
// as 1 time unit in the expected values below.
Music n(int note, const D::T& d = D::qn()) { return M::atom<int>(d, note); }
Music r(const D::T& d) { return M::rest<int>(d); }

// (delay, duration, transposition, note) with times as fractions.
using Expected = std::tuple<Rational, Rational, int, int>;

// One table row: a piece of music, the events it must produce in order, and its trailing time.
struct Case {
  std::string name;
  Music music;
  std::vector<Expected> events;
  // Time from the last event's onset to the end of the music. In "rest at the end" the note starts
  // at 0 and the piece ends at 3, so trailing is 3.
  Rational trailing;
};

// Delays are gaps since the previous event's onset, not absolute times. In "serial in parallel in
// serial" the onsets are 1 at 0, 2 at 1, 4 at 1, 3 at 2 and 5 at 3, which gives delays 0, 1, 0, 1,
// 1. At one instant, parts merge by comparing events, but a part's own serial order is never
// broken: 5 stays before 3.
std::vector<Case> cases() {
  return {
      {"empty serial", M::line<int>({}), {}, 0},
      {"empty parallel", M::chord<int>({}), {}, 0},
      {"one rest", r(D::qn()), {}, 1},
      {"rest in the middle", M::line({n(1), r(D::hn()), n(2)}), {{0, 1, 0, 1}, {3, 1, 0, 2}}, 1},
      {"rest at the start", M::line({r(D::en()), n(1)}), {{Rational(1, 2), 1, 0, 1}}, 1},
      {"rest at the end", M::line({n(1), r(D::hn())}), {{0, 1, 0, 1}}, 3},
      {"chord merged with a part",
       M::chord({M::chord({n(60), n(64)}), n(62)}),
       {{0, 1, 0, 60}, {0, 1, 0, 62}, {0, 1, 0, 64}},
       1},
      {"parts of different lengths", M::chord({M::line({r(D::hn()), n(2)}), n(1, D::wn())}),
       {{0, 4, 0, 1}, {2, 1, 0, 2}}, 2},
      {"zero-length notes keep their serial order",
       M::chord({M::line({n(5, D::T()), n(3, D::T())}), n(4, D::T())}),
       {{0, 0, 0, 4}, {0, 0, 0, 5}, {0, 0, 0, 3}},
       0},
      {"rest markers do not reorder events",
       M::chord({M::line({n(5, D::T()), r(D::T()), n(3, D::T())}), M::line({r(D::T()), n(4, D::T())})}),
       {{0, 0, 0, 4}, {0, 0, 0, 5}, {0, 0, 0, 3}},
       0},
      {"nested tempo", M::changeTempo(3, M::changeTempo(2, n(1))), {{0, Rational(1, 6), 0, 1}},
       Rational(1, 6)},
      {"nested transposition", M::transpose(5, M::transpose(-2, n(1))), {{0, 1, 3, 1}}, 1},
      {"transposition wraps at 32 bits", M::transpose(2147483647, M::transpose(2, n(1))),
       {{0, 1, -2147483647, 1}}, 1},
      {"serial in parallel in serial",
       M::line({n(1), M::chord({M::line({n(2), n(3)}), n(4, D::hn())}), n(5)}),
       {{0, 1, 0, 1}, {1, 1, 0, 2}, {0, 2, 0, 4}, {1, 1, 0, 3}, {1, 1, 0, 5}},
       1},
  };
}

// The fixture is empty; only its type parameter, a (time, dynamics) pair, varies between runs.
template <class TimeDyn>
class Interpretation : public ::testing::Test {};

using NumberTypes = ::testing::Types<std::pair<D::T, Rational>, std::pair<NonNegative::T<float>, float>>;
TYPED_TEST_SUITE(Interpretation, NumberTypes);

TYPED_TEST(Interpretation, CasesGiveTheirEventsAndTrailingTime) {
  using Time = typename TypeParam::first_type;
  using Dyn = typename TypeParam::second_type;
  using F = Testing::Perf<Time, Dyn>;
  // Converts a table fraction into the Time type under test, so one table serves both rational and
  // float time.
  auto time = [](const Rational& x) { return P::Number<Time>::fromRational(x); };
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<typename F::Timed> expected;
    // The default context gives every event dynamics 1.
    for (const auto& [delay, dur, transpose, note] : c.events)
      expected.push_back({time(delay), {time(dur), Dyn(1), transpose, note}});
    EXPECT_EQ(F::perform(c.music), expected);
    std::vector<typename F::Timed> padded;
    std::optional<Time> trailing;
    // The padded stream gives the same timed events, followed by a Trailing cell whose lazy time
    // must be forced to read it.
    for (const auto& cell : P::paddedFromMusic(F::map(), F::context(), c.music)) {
      if (const auto* timed = std::get_if<typename F::Timed>(&cell))
        padded.push_back(*timed);
      else
        trailing = std::get<EventList::Trailing<Time>>(cell).time.force();
    }
    EXPECT_EQ(padded, expected);
    // If no Trailing cell appears, the optional stays empty and fails this comparison.
    EXPECT_EQ(trailing, time(c.trailing));
  }
}

// A note whose order looks only at its key, so that equal events can still be told apart.
struct Tagged {
  int key;
  int part;
  // Only key takes part in the comparison, so two Tagged values with the same key but different
  // parts compare equal.
  friend std::strong_ordering operator<=>(const Tagged& a, const Tagged& b) { return a.key <=> b.key; }
};

// Equal events at one instant come out in reverse part order; the events of one part at one
// instant keep their order.
TYPED_TEST(Interpretation, EqualEventsOfLaterPartsComeFirst) {
  using Time = typename TypeParam::first_type;
  using Dyn = typename TypeParam::second_type;
  using F = Testing::Perf<Time, Dyn, Tagged>;
  auto t = [](int key, int part) { return M::atom<Tagged>(D::T(), Tagged{key, part}); };
  // Three parallel parts, all zero length at time 0: part 1 holds key 7, part 2 holds 7 then 5,
  // and part 3 holds 7.
  const auto music = M::chord({t(7, 1), M::line({t(7, 2), t(5, 2)}), t(7, 3)});
  std::vector<std::pair<int, int>> order;
  for (const auto& e : F::perform(music)) order.emplace_back(e.body.eventNote.key, e.body.eventNote.part);
  // The 5 of part 2 still follows its own 7, and it comes before part 1's 7 because 5 orders
  // lower.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{7, 3}, {7, 2}, {5, 2}, {7, 1}}));
}

TYPED_TEST(Interpretation, APhraseUsesThePlayerCurrentAtItsNode) {
  using Time = typename TypeParam::first_type;
  using Dyn = typename TypeParam::second_type;
  using F = Testing::Perf<Time, Dyn>;
  // The phrase node stands under "Outer": its interpretation scales by 5, the inner player control
  // changes only the notes' player.
  const Music m = M::setPlayer("Outer", M::accent(1, M::setPlayer("In", n(1))));
  EXPECT_EQ(F::perform(m).at(0).body.eventDynamics, Dyn(5));
}

TYPED_TEST(Interpretation, ANegativeTempoFailsWhenADurationBelowItIsNeeded) {
  using Time = typename TypeParam::first_type;
  using Dyn = typename TypeParam::second_type;
  using F = Testing::Perf<Time, Dyn>;
  // A rest emits no events, so its negatively scaled length is never computed.
  EXPECT_TRUE(F::perform(M::changeTempo(-2, r(D::qn()))).empty());  // its length is never needed
  Testing::expectFailure("NonNegative.fromRational: negative number",
                         [&] { F::perform(M::line({n(1), M::changeTempo(-2, n(2))})); });
  // fromMusic builds the list lazily, so reading its head does not evaluate the failing second
  // element.
  const auto events = P::fromMusic(F::map(), F::context(), M::line({n(1), M::changeTempo(-2, n(2))}));
  EXPECT_EQ(events.head().body.eventNote, 1);  // the event before it is delivered
  // Tempo 0 makes the duration scaling divide by zero.
  Testing::expectFailure("Ratio.%: zero denominator", [&] { F::perform(M::changeTempo(0, n(1))); });
}

TEST(Interpretation, AFloatTempoThatOverflowsTimeFails) {
  using F = Testing::Perf<NonNegative::T<float>, float>;
  // 2^-140 is a float, and 4 / 2^-140 is beyond the largest float.
  Testing::expectFailure("Performance.tempo: time is not finite", [&] {
    F::perform(M::changeTempo(Rational(Ratio::Integer(1), Ratio::Integer(1) << 140), n(1)));
  });
}

// The Poisoner player's phrase interpretation runs the inner performance. It then replaces the
// padded result with one event (note 9) followed by a pause whose time is fatal to evaluate, and
// replaces the duration with the same fatal value.
TEST(Interpretation, FrontEndsReadNeitherTrailingTimeNorDuration) {
  using F = Testing::Perf<NonNegative::T<float>, float>;
  using Time = NonNegative::T<float>;
  // A phrase whose padded performance ends in a poisoned time and whose duration is poisoned.
  F::Player poisoner = P::PlayerCons<Time, float, int>(
      "Poisoner", F::player("Test").playNote(),
      [](const M::PhraseAttribute&, const P::PerformanceMonad<Time, float, int>& m,
         const F::Ctx& c) {
        // Running the inner monad first keeps every result field except the two that are
        // overwritten below.
        auto r = m(c);
        auto poison = Lazy::Value<Time>::delay([]() -> Time { Support::fatal("poisoned"); });
        r.padded = EventList::Detail::consBody<Time, std::optional<F::Ev>>(
            Time(0), F::Ev{Time(1), 1.0f, 0, 9}, EventList::pause<std::optional<F::Ev>>(poison));
        r.duration = poison;
        return r;
      },
      Support::Unit{});
  // Context fields in order: duration unit, player, transposition, dynamics.
  F::Ctx c(Time(4), poisoner, std::int32_t{0}, 1.0f);
  // The accent phrase is the last child of the line, so perform never needs its trailing time or
  // duration to place a following element.
  const auto events = F::perform(M::line({n(1), M::accent(1, n(2))}), c);
  ASSERT_EQ(events.size(), 2u);
  // The inner note 2 is replaced by the poisoner's note 9.
  EXPECT_EQ(events[1].body.eventNote, 9);
}

TEST(Interpretation, EndlessMusicPerformsInConstantMemory) {
  using F = Testing::Perf<NonNegative::T<float>, float>;
  for (const bool leadingNote : {false, true}) {
    SCOPED_TRACE(leadingNote);
    // M::repeat makes the music endless, so only a bounded prefix of events is taken.
    Music piece = M::repeat(M::line({n(1, D::en()), r(D::en()), M::chord({n(2), n(3)})}));
    // The second run also checks an endless tail that follows a leading note.
    if (leadingNote) piece = M::line({n(0), std::move(piece)});
    auto events = P::fromMusic(F::map(), F::context(), std::move(piece));
    std::ptrdiff_t after1000 = 0;
    std::size_t count = 0;
    while (count < Testing::large(1000000)) {
      const auto* cell = events.uncons();
      ASSERT_NE(cell, nullptr);
      // The tail is copied before the assignment, since cell points into the list that the
      // assignment replaces.
      auto next = cell->tail;
      events = std::move(next);
      // The heap count is taken after the first 1000 events. Fewer than 1000 new live blocks
      // afterwards means the consumed cells are released.
      if (++count == 1000) after1000 = Testing::liveHeapBlocks();
    }
    EXPECT_LT(Testing::liveHeapBlocks() - after1000, 1000);
  }
}

TEST(Interpretation, LongRunsDoNotDeepenTheStack) {
  using F = Testing::Perf<NonNegative::T<float>, float>;
  const std::size_t count = Testing::large(1000000);
  // Sixteenth rests are 1/4 each, so for example 1000000 rests put the single note at delay
  // 250000.
  std::vector<Music> rests(count, r(D::sn()));
  rests.push_back(n(1));
  EXPECT_EQ(F::perform(M::line(rests)).at(0).delay, NonNegative::T<float>(count / 4));
  std::vector<Music> notes(count, n(1, D::sn()));
  // A long line of notes must give one event per note.
  EXPECT_EQ(F::perform(M::line(notes)).size(), count);
}

// Each level ends in the next one, as in line [n, line [n, line [n, ...]]]: every event would pass
// through every level above it if the levels did not hand their last child's events over.
TEST(Interpretation, DeeplyNestedLastChildrenPerformInLinearTimeAndShallowStack) {
  using F = Testing::Perf<NonNegative::T<float>, float>;
  Music nested = n(0);
  const int levels = static_cast<int>(Testing::large(100000));
  for (int level = 1; level < levels; ++level)
    nested = level % 2 ? M::line({n(level), nested})
                       : M::chord({n(level), M::line({r(D::sn()), nested})});
  // Each level adds exactly one note, level 0 included.
  EXPECT_EQ(F::perform(nested).size(), static_cast<std::size_t>(levels));
}

TEST(Interpretation, TextForms) {
  using F = Testing::Perf<D::T, Rational>;
  F::Ctx c(D::T(4), F::player("Fancy"), std::int32_t{-3}, Rational(1));
  EXPECT_EQ(Text::show(c),
            "Context {contextDur = 4 % 1, contextPlayer = Player.cons Fancy, contextTranspose = -3, "
            "contextDynamics = 1 % 1}");
  Text::Sink sink;
  // Precedence 11, as for a function argument, makes the context text start with a parenthesis.
  Text::showsPrec(11, c, sink);
  EXPECT_EQ(sink.text().front(), '(');
  EXPECT_EQ(Text::show(std::vector{F::player("A"), F::player("B")}), "[Player.cons A,Player.cons B]");
  EXPECT_EQ(Text::show(F::Ev{D::T(1), Rational(1, 2), -1, 7}),
            "Event {eventDur = 1 % 1, eventDynamics = 1 % 2, eventTranspose = -1, eventNote = 7}");
}

TEST(Interpretation, EventsAreOrderedByNoteFirst) {
  using Ev = P::Event<NonNegative::T<float>, float, int>;
  // low has the larger duration but the smaller note, so it orders first; the note is compared
  // before the duration.
  const Ev low{NonNegative::T<float>(9), 1, 0, 1}, high{NonNegative::T<float>(1), 1, 0, 2};
  EXPECT_LT(low, high);
  const Ev shorter{NonNegative::T<float>(1), 1, 0, 1};
  // With equal notes, the shorter duration orders first.
  EXPECT_LT(shorter, low);
  EXPECT_EQ(Support::maximum(low, Ev(low)), low);
  // Plain float time is used here so that a NaN duration can be built.
  const P::Event<float, float, int> nan{std::nanf(""), 1, 0, 1}, one{1, 1, 0, 1};
  EXPECT_GT(nan, one);  // a NaN duration orders above every number
  // NaN compares equal to itself under this ordering.
  EXPECT_TRUE((nan <=> nan) == 0);
}

TEST(Interpretation, UpdatesReplaceOneField) {
  using F = Testing::Perf<D::T, Rational>;
  F::Ctx c(D::T(4), F::player("P"), std::int32_t{5}, Rational(1));
  // updateTranspose applies the function to one field and leaves the other three as they were.
  const F::Ctx u = P::updateTranspose([](std::int32_t t) { return t + 2; }, c);
  EXPECT_EQ(u.contextTranspose(), 7);
  EXPECT_EQ(u.contextDur(), D::T(4));
  EXPECT_EQ(u.contextPlayer().name(), "P");
  EXPECT_EQ(u.contextDynamics(), Rational(1));
  // Updates are applied when the field is read.
  const F::Ctx failing = P::updateDur([](const D::T&) -> D::T { Support::fatal("read"); }, c);
  EXPECT_EQ(failing.contextTranspose(), 5);
}

}  // namespace
