#include "Tunabel/Performance/BackEnd.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Support/Order.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"
#include "Testing/Scale.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance.hpp"
#include "Tunabel/Performance/Fixture.hpp"

namespace {

namespace B = Tunabel::Performance::BackEnd;
namespace D = Tunabel::Basic::Duration;
namespace M = Tunabel::Music;
namespace P = Tunabel::Performance;
using Ratio::Rational;

using PEvent = P::Event<D::T, Rational, int>;
using PTimed = EventList::Timed<D::T, PEvent>;
using BEvent = B::Event<D::T, int>;
using BTimed = EventList::Timed<D::T, BEvent>;

D::T d(const Rational& x) {
  return D::T::fromRational(x);
}

// The performance of (delay, duration, loudness, transposition, note) rows.
P::T<D::T, Rational, int> performance(
    const std::vector<std::tuple<Rational, Rational, Rational, int, int>>& rows) {
  std::vector<PTimed> cells;
  for (const auto& [delay, dur, dyn, transpose, note] : rows)
    cells.push_back({d(delay), PEvent{d(dur), dyn, transpose, note}});
  return P::T<D::T, Rational, int>::fromVector(std::move(cells));
}

// The readable parts of a back-end performance: (delay, duration, note value).
template <class Time, class Note>
std::vector<std::tuple<Time, Time, Note>> rows(const B::T<Time, Note>& p) {
  std::vector<std::tuple<Time, Time, Note>> out;
  for (const auto& cell : p)
    out.emplace_back(cell.delay, cell.body.eventDur(), cell.body.eventNote());
  return out;
}

// A note function that spells out all three of its arguments.
std::string spelled(const Rational& dyn, std::int32_t transpose, int note) {
  return Text::show(dyn) + "/" + std::to_string(transpose) + "/" + std::to_string(note);
}

TEST(BackEndEvents, ConversionsKeepTimesAndComputeNotesFromLoudnessTranspositionAndNote) {
  const auto p = performance({{0, Rational(1, 4), Rational(1, 2), -3, 60},
                              {Rational(1, 8), 1, 1, 0, 62},
                              {0, 0, 2, 7, 64}});
  EXPECT_EQ(rows(B::fromPerformance(spelled, p)), (std::vector<std::tuple<D::T, D::T, std::string>>{
                                                      {d(0), d(Rational(1, 4)), "1 % 2/-3/60"},
                                                      {d(Rational(1, 8)), d(1), "1 % 1/0/62"},
                                                      {d(0), d(0), "2 % 1/7/64"}}));

  const BEvent plain = B::eventFromPerformanceEvent(
      [](const Rational&, std::int32_t, int note) { return note; }, p.head().body);
  EXPECT_EQ(plain.eventDur(), d(Rational(1, 4)));
  EXPECT_EQ(plain.eventNote(), 60);

  EXPECT_TRUE(B::fromPerformance(spelled, P::T<D::T, Rational, int>()).isEmpty());
}

// The cells of a padded back-end performance: (delay, note value) rows and the trailing time.
template <class Time, class Note>
std::pair<std::vector<std::pair<Time, Note>>, Time> paddedRows(
    const B::PaddedPerformance<Time, Note>& q) {
  std::pair<std::vector<std::pair<Time, Note>>, Time> out;
  for (const auto& cell : q) {
    if (const auto* timed = std::get_if<EventList::Timed<Time, B::Event<Time, Note>>>(&cell))
      out.first.emplace_back(timed->delay, timed->body.eventNote());
    else
      out.second = std::get<EventList::Trailing<Time>>(cell).time.force();
  }
  return out;
}

TEST(BackEndEvents, PaddedConversionKeepsLeadingAndTrailingTimes) {
  using Padded = P::PaddedPerformance<D::T, Rational, int>;
  const Padded empty = EventList::pause<PEvent>(Lazy::Value<D::T>(d(3)));
  const auto converted = paddedRows(B::fromPaddedPerformance(spelled, empty));
  EXPECT_TRUE(converted.first.empty());
  EXPECT_EQ(converted.second, d(3));

  const Padded two = EventList::pad(performance({{1, 1, 1, 0, 5}, {2, 1, 1, 0, 6}}),
                                    Lazy::Value<D::T>(d(Rational(1, 2))));
  EXPECT_EQ(paddedRows(B::fromPaddedPerformance(spelled, two)),
            (std::pair<std::vector<std::pair<D::T, std::string>>, D::T>{
                {{d(1), "1 % 1/0/5"}, {d(2), "1 % 1/0/6"}}, d(Rational(1, 2))}));
}

TEST(BackEndEvents, ANoteFailsOnlyWhereItIsRead) {
  const auto failing = [](const Rational&, std::int32_t, int note) {
    if (note == 2) Support::fatal("no note 2");
    return note;
  };
  const auto p =
      B::fromPerformance(failing, performance({{0, 1, 1, 0, 1}, {1, 1, 1, 0, 2}, {1, 1, 1, 0, 3}}));
  std::vector<D::T> durations;
  for (const auto& cell : p) durations.push_back(cell.body.eventDur());
  EXPECT_EQ(durations.size(), 3u);
  EXPECT_EQ(p.tail().tail().head().body.eventNote(), 3);
  const BEvent second = p.tail().head().body;
  Testing::expectFailure("no note 2", [&] { second.eventNote(); });
  Testing::expectFailure("no note 2", [&] { second.eventNote(); });  // and again
  // Events of different durations are unequal without reading their notes.
  EXPECT_NE(second, BEvent(d(2), 2));
  Testing::expectFailure("no note 2", [&] { (void)(second == BEvent(d(1), 2)); });
}

TEST(BackEndEvents, ConversionsReadNoMoreThanTheirResult) {
  const auto p = Lazy::append(performance({{0, 1, 1, 0, 1}}), Testing::poisoned<PTimed>());
  const auto converted = B::fromPerformance(spelled, p);
  EXPECT_EQ(converted.head().body.eventNote(), "1 % 1/0/1");
  Testing::expectFailure("poisoned", [&] { converted.tail().isEmpty(); });

  const auto poison = Lazy::Value<D::T>::delay([]() -> D::T { Support::fatal("trailing"); });
  const auto q =
      B::fromPaddedPerformance(spelled, EventList::pad(performance({{0, 1, 1, 0, 1}}), poison));
  const auto mapped = B::mapTimePadded([](const D::T& t) { return t + t; }, q);
  const auto* last = mapped.tail().uncons();
  ASSERT_NE(last, nullptr);
  const auto& trailing = std::get<EventList::Trailing<D::T>>(last->head.force()).time;
  Testing::expectFailure("trailing", [&] { trailing.force(); });

  // An endless performance converts cell by cell.
  const auto endless = B::fromPerformance(spelled, Lazy::cycle(performance({{1, 1, 1, 0, 9}})));
  EXPECT_EQ(rows(B::T<D::T, std::string>(Lazy::take(3, endless))).size(), 3u);
}

TEST(BackEndEvents, TimeMapsReachEveryTimeAndLeaveNotesAlone) {
  const auto p = B::fromPerformance(
      spelled, performance({{Rational(1, 2), Rational(1, 4), 1, 0, 1}, {1, 3, 1, 0, 2}}));
  const auto twice = [](const D::T& t) { return (t + t).toNumber().to<double>(); };
  EXPECT_EQ(rows(B::mapTime(twice, p)), (std::vector<std::tuple<double, double, std::string>>{
                                            {1.0, 0.5, "1 % 1/0/1"}, {2.0, 6.0, "1 % 1/0/2"}}));
  const auto q = B::fromPaddedPerformance(
      spelled, EventList::pad(performance({{Rational(1, 2), Rational(1, 4), 1, 0, 1}}),
                              Lazy::Value<D::T>(d(5))));
  const auto doubled = B::mapTimePadded(twice, q);
  EXPECT_EQ(paddedRows(doubled), (std::pair<std::vector<std::pair<double, std::string>>, double>{
                                     {{1.0, "1 % 1/0/1"}}, 10.0}));
  const auto& first = std::get<0>(doubled.head());
  EXPECT_EQ(first.body.eventDur(), 0.5);
  EXPECT_EQ(
      paddedRows(B::mapTimePadded(
          twice, B::PaddedPerformance<D::T, std::string>(
                     EventList::pause<B::Event<D::T, std::string>>(Lazy::Value<D::T>(d(2)))))),
      (std::pair<std::vector<std::pair<double, std::string>>, double>{{}, 4.0}));
}

TEST(BackEndEvents, AMappedTimeIsComputedWhenItIsRead) {
  // One event after 1/2, lasting 1/4, then a trailing time of 1; the time function fails on one of
  // them only.
  const auto failingOn = [](const Rational& bad) {
    return [bad](const D::T& t) {
      if (t.toNumber() == bad) Support::fatal("no time " + Text::show(bad));
      return t.toNumber().to<double>();
    };
  };
  const auto p =
      B::fromPerformance(spelled, performance({{Rational(1, 2), Rational(1, 4), 1, 0, 1}}));
  const auto q = B::fromPaddedPerformance(
      spelled, EventList::pad(performance({{Rational(1, 2), Rational(1, 4), 1, 0, 1}}),
                              Lazy::Value<D::T>(d(1))));
  using Timed = EventList::Timed<double, B::Event<double, std::string>>;
  const auto relative = [&](const Rational& bad) {
    return B::mapTime(failingOn(bad), p).head();  // a Timed
  };
  const auto padded = [&](const Rational& bad) {
    return std::get<Timed>(B::mapTimePadded(failingOn(bad), q).head());
  };
  for (const auto& timedOf : {std::function<Timed(const Rational&)>(relative),
                              std::function<Timed(const Rational&)>(padded)}) {
    // Failing on the duration: the delay and the note read, the duration fails at every read.
    const Timed cell = timedOf(Rational(1, 4));
    EXPECT_EQ(cell.delay, 0.5);
    EXPECT_EQ(cell.body.eventNote(), "1 % 1/0/1");
    Testing::expectFailure("no time 1 % 4", [&] { cell.body.eventDur(); });
    Testing::expectFailure("no time 1 % 4", [&] { cell.body.eventDur(); });
    // Failing on the delay: reading the cell fails.
    Testing::expectFailure("no time 1 % 2", [&] { timedOf(Rational(1, 2)); });
  }
  // The list goes on past a cell whose delay fails; the trailing time is computed apart.
  const auto mapped = B::mapTimePadded(failingOn(Rational(1, 2)), q);
  EXPECT_FALSE(mapped.isEmpty());
  EXPECT_EQ(std::get<EventList::Trailing<double>>(mapped.tail().head()).time.force(), 1.0);
  EXPECT_TRUE(B::mapTime(failingOn(Rational(1, 2)), p).tail().isEmpty());
  const auto failingTrailing = B::mapTimePadded(failingOn(1), q);
  EXPECT_EQ(std::get<Timed>(failingTrailing.head()).body.eventDur(), 0.25);
  Testing::expectFailure("no time 1 % 1", [&] {
    std::get<EventList::Trailing<double>>(failingTrailing.tail().head()).time.force();
  });
}

TEST(BackEndEvents, EvaluatingAPerformanceComputesEveryTimeAndNoteOnce) {
  int times = 0, notes = 0;
  const auto q = B::mapTimePadded(
      [&times](const D::T& t) {
        ++times;
        return t;
      },
      B::fromPaddedPerformance(
          [&notes](const Rational&, std::int32_t, int note) {
            ++notes;
            return note;
          },
          EventList::pad(performance({{0, 1, 1, 0, 1}, {1, 1, 1, 0, 2}}),
                         Lazy::Value<D::T>(d(1)))));
  EXPECT_FALSE(Lazy::evaluateAll(q));
  EXPECT_EQ(times, 5);  // two delays, two durations, the trailing time
  EXPECT_EQ(notes, 2);
  EXPECT_TRUE(Lazy::evaluateAll(q));
  EXPECT_EQ(times, 5);
  EXPECT_EQ(notes, 2);
}

TEST(BackEndEvents, NoteMapAndReplacementKeepTheDuration) {
  const BEvent e(d(Rational(1, 4)), 60);
  const auto mapped = B::mapNote([](int n) { return std::to_string(n + 1); }, e);
  EXPECT_EQ(mapped.eventDur(), d(Rational(1, 4)));
  EXPECT_EQ(mapped.eventNote(), "61");
  const auto replaced = B::replaceNote(std::string("x"), e);
  EXPECT_EQ(replaced, B::Event(d(Rational(1, 4)), std::string("x")));
  // The map is applied when the note is read.
  const auto failing = B::mapNote([](int) -> int { Support::fatal("mapped"); }, e);
  EXPECT_EQ(failing.eventDur(), e.eventDur());
  Testing::expectFailure("mapped", [&] { failing.eventNote(); });
}

TEST(BackEndEvents, OrderIsTimeFirst) {
  const BEvent shortHigh(d(Rational(1, 8)), 90), longLow(d(1), 10), longHigh(d(1), 90);
  EXPECT_LT(shortHigh, longLow);
  EXPECT_LT(longLow, longHigh);
  EXPECT_GT(longHigh, shortHigh);
  EXPECT_LE(longLow, BEvent(d(1), 10));
  EXPECT_EQ(longLow, BEvent(d(1), 10));
  EXPECT_NE(longLow, longHigh);
  // Of equal events the maximum is the second and the minimum the first.
  struct Tagged {
    int key, tag;
    bool operator==(const Tagged& o) const { return key == o.key; }
    std::strong_ordering operator<=>(const Tagged& o) const { return key <=> o.key; }
  };
  const B::Event<D::T, Tagged> x(d(1), Tagged{1, 1}), y(d(1), Tagged{1, 2});
  EXPECT_EQ(Support::maximum(x, y).eventNote().tag, 2);
  EXPECT_EQ(Support::minimum(x, y).eventNote().tag, 1);
  // Float times order a NaN above every number.
  const B::Event<float, int> nan(std::nanf(""), 0), one(1.0f, 9);
  EXPECT_GT(nan, one);
}

TEST(BackEndEvents, TextForm) {
  const BEvent e(d(Rational(1, 4)), 60);
  EXPECT_EQ(Text::show(e), "Event {eventDur = 1 % 4, eventNote = 60}");
  Text::Sink inside;
  Text::showsPrec(11, e, inside);
  EXPECT_EQ(inside.text(), "(Event {eventDur = 1 % 4, eventNote = 60})");
  EXPECT_EQ(Text::show(std::vector{e, BEvent(d(1), -2)}),
            "[Event {eventDur = 1 % 4, eventNote = 60},Event {eventDur = 1 % 1, eventNote = -2}]");
  EXPECT_EQ(Text::show(std::vector<BEvent>{}), "[]");
}

using Music = M::T<int>;

Music note(int k, const Rational& dur) {
  return M::atom<int>(d(dur), k);
}
Music rest(const Rational& dur) {
  return M::rest<int>(d(dur));
}

// The back-end performance of (delay, duration) pairs, notes numbered from 1. Times are taken
// unchecked, so that negative ones can be written.
B::T<D::T, int> timed(const std::vector<std::pair<Rational, Rational>>& pairs) {
  std::vector<BTimed> cells;
  int k = 0;
  for (const auto& [delay, dur] : pairs)
    cells.push_back({D::T::unchecked(delay), BEvent(D::T::unchecked(dur), ++k)});
  return B::T<D::T, int>::fromVector(std::move(cells));
}

// The children of a serial or parallel tree, as far as they are read.
const Lazy::List<Music>& children(const Music& m) {
  if (const auto* serial = std::get_if<1>(&m.node())) return serial->children;
  return std::get<2>(m.node()).children;
}

struct MusicCase {
  std::string name;
  std::vector<std::pair<Rational, Rational>> events;
  Music expected;
};

TEST(ToMusic, EventsBecomeNotesGapsRestsAndOverlapsParallels) {
  const Rational q(1, 4), h(1, 2);
  // Note 4 starts while note 3 sounds; note 5 follows after a gap.
  const Music overlap = M::chord({note(3, h), M::line({rest(q), note(4, q), rest(q), note(5, q)})});
  const std::vector<MusicCase> cases = {
      {"no events", {}, rest(0)},
      {"one note at the start", {{0, q}}, note(1, q)},
      {"one note after a gap", {{h, q}}, M::line({rest(h), note(1, q)})},
      {"notes end to end, then a gap",
       {{0, q}, {q, q}, {h, q}},
       M::line({note(1, q), note(2, q), rest(q), note(3, q)})},
      {"notes at one onset",
       {{0, 1}, {0, 1}, {0, 1}},
       M::chord({note(1, 1), note(2, 1), note(3, 1)})},
      {"an overlap", {{0, 1}, {q, q}}, M::chord({note(1, 1), M::line({rest(q), note(2, q)})})},
      {"a note of length 0 before a note at its onset",
       {{0, 0}, {0, q}},
       M::line({note(1, 0), note(2, q)})},
      {"a note that outlasts the next two",
       {{0, 1}, {q, q}, {q, q}},
       M::chord({note(1, 1), M::line({rest(q), note(2, q), note(3, q)})})},
      {"a rest, a chord and an overlap",
       {{q, q}, {0, q}, {q, h}, {q, q}, {h, q}},
       M::line({rest(q), M::chord({note(1, q), M::line({note(2, q), overlap})})})},
  };
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Music m = B::toMusic(timed(c.events));
    EXPECT_TRUE(m == c.expected) << Text::show(m) << "\n" << Text::show(c.expected);
    // The music lasts until the last event ends.
    Rational onset = 0, end = 0;
    for (const auto& [delay, dur] : c.events) {
      onset += delay;
      end = std::max(end, onset + dur);
    }
    EXPECT_EQ(M::dur(m), d(end));
  }
}

TEST(ToMusic, FailuresSurfaceWhereTheirPartIsReached) {
  const Rational q(1, 4), negative(-1, 4);
  const std::string wrongOrder = "Performance.toMusic: events in wrong order";
  const std::string negativeNote = "Performance.toMusic: note of negative duration";
  Testing::expectFailure(wrongOrder, [&] { B::toMusic(timed({{negative, q}})); });
  // The second event goes back before the first one's onset: its part of the tree fails.
  const Music backwards = B::toMusic(timed({{0, q}, {negative, q}}));
  EXPECT_TRUE(children(backwards).head() == note(1, q));
  Testing::expectFailure(wrongOrder, [&] { children(backwards).tail().isEmpty(); });
  Testing::expectFailure(wrongOrder, [&] { M::dur(backwards); });

  Testing::expectFailure(negativeNote, [&] { B::toMusic(timed({{0, negative}})); });
  // Placement uses the negative duration as it is: the next event, at the same onset, starts after
  // the note's end, a quarter later.
  const Music m = B::toMusic(timed({{0, negative}, {0, q}}));
  const Lazy::List<Music>& parts = children(m);
  ASSERT_EQ(Lazy::length(parts), 3u);
  EXPECT_TRUE(parts.tail().head() == rest(q));
  EXPECT_TRUE(parts.tail().tail().head() == note(2, q));
  Testing::expectFailure(negativeNote, [&] { parts.head(); });
  Testing::expectFailure(negativeNote, [&] { Text::show(m); });
}

TEST(ToMusic, ReadsOneEventAheadAndNoNoteBeforeItIsUsed) {
  const Rational q(1, 4);
  const Music m = B::toMusic(Lazy::append(timed({{0, q}, {q, q}}), Testing::poisoned<BTimed>()));
  EXPECT_TRUE(children(m).head() == note(1, q));  // needs the second event, not the third
  Testing::expectFailure("poisoned", [&] { children(m).tail().isEmpty(); });

  const auto unread = Lazy::Value<int>::delay([]() -> int { Support::fatal("note read"); });
  const Music lazy = B::toMusic(B::T<D::T, int>::fromVector(
      {BTimed{d(0), BEvent(d(q), unread)}, BTimed{d(q), BEvent(d(q), 2)}}));
  EXPECT_EQ(Lazy::length(children(lazy)), 2u);
  EXPECT_TRUE(children(lazy).tail().head() == note(2, q));
  Testing::expectFailure("note read", [&] { children(lazy).head(); });
}

// Checks that `levels` levels of m are the nesting toMusic gives to notes of duration 1 that each
// start a quarter after the one before, the notes numbered first, first + step, ...; returns what
// lies below them. A loop, so any depth can be checked.
Music descendChain(Music m, int levels, int first, int step) {
  const Music gap = rest(Rational(1, 4));
  for (int level = 0, k = first; level < levels; ++level, k += step) {
    if (m.node().index() != 2) {
      ADD_FAILURE() << "no parallel node at note " << k;
      return m;
    }
    const auto& both = children(m);
    const Music below = both.tail().head();
    if (!(both.head() == note(k, 1)) || !both.tail().tail().isEmpty() ||
        below.node().index() != 1 || !(children(below).head() == gap) ||
        !children(below).tail().tail().isEmpty()) {
      ADD_FAILURE() << "unexpected nesting at note " << k;
      return m;
    }
    m = children(below).tail().head();
  }
  return m;
}

TEST(ToMusic, AnEndlessPerformanceGivesAnEndlessTree) {
  const Rational q(1, 4);
  const Music line = B::toMusic(Lazy::cycle(timed({{q, q}})));
  std::size_t read = 0;
  for (const Music& part : Lazy::take(10000, children(line))) {
    EXPECT_TRUE(part == (read == 0 ? rest(q) : note(1, q)));
    ++read;
  }
  EXPECT_EQ(read, 10000u);

  // Notes that each outlast the next one's onset: a tree nested without end.
  const Music nested = B::toMusic(Lazy::cycle(timed({{q, 1}})));
  EXPECT_TRUE(children(nested).head() == rest(q));
  EXPECT_EQ(descendChain(children(nested).tail().head(), 10000, 1, 0).node().index(), 2u);
}

// A small score survives the way from music to an exact performance, back to music and to a
// performance again: one time unit is a whole note both ways.
TEST(ToMusic, RoundTripKeepsTheExactPerformance) {
  using F = Testing::Perf<D::T, Rational>;
  const auto n = [](int key, const D::T& dur) { return M::atom<int>(dur, key); };
  const Music score = M::line(
      {n(60, D::qn()), M::rest<int>(D::en()),
       M::chord({n(64, D::hn()), M::line({n(67, D::qn()), n(69, D::dqn())}), n(48, D::wn())}),
       M::changeTempo(Rational(3, 2),
                      M::line({n(72, D::en()), M::rest<int>(D::sn()), n(71, D::en())}))});
  const auto first = P::fromMusic(F::map(), F::context(1), score);
  const auto keyOnly = [](const Rational&, std::int32_t, int key) { return key; };
  const Music back = B::toMusic(B::fromPerformance(keyOnly, first));
  const auto again = F::perform(back, F::context(1));
  EXPECT_EQ(again, Lazy::toVector(first));
  EXPECT_EQ(again.size(), 7u);
}

// A hundred thousand notes (a tenth under the sanitizers).
const int chainLength = static_cast<int>(Testing::large(100000));

// Notes of duration 1, each starting a quarter after the one before.
std::vector<std::pair<Rational, Rational>> overlappingChain() {
  std::vector<std::pair<Rational, Rational>> chain(chainLength, {Rational(1, 4), 1});
  chain.front().first = 0;
  return chain;
}

// A chain of notes that each start while the one before still sounds nests a parallel node per
// note. Building, reading and performing it take no stack per level.
TEST(ToMusic, AChainOfOverlappingNotesNestsOncePerNote) {
  const Music m = B::toMusic(timed(overlappingChain()));
  EXPECT_TRUE(descendChain(m, chainLength - 1, 1, 1) == note(chainLength, 1));
  using F = Testing::Perf<D::T, Rational>;
  const auto events = F::perform(m, F::context(1));
  ASSERT_EQ(events.size(), std::size_t(chainLength));
  EXPECT_EQ(events.back().delay, d(Rational(1, 4)));
  EXPECT_EQ(events.back().body.eventNote, chainLength);
}

// Measuring, showing and comparing descend once per level of the tree, on the chain as on any
// nesting.
TEST(ToMusic, AChainOfOverlappingNotesCanBeMeasuredShownAndCompared) {
  const Music m = B::toMusic(timed(overlappingChain()));
  EXPECT_EQ(M::dur(m), d(Rational(chainLength - 1, 4) + 1));

  const std::string text = Text::show(m);
  EXPECT_TRUE(text.starts_with("Parallel [Primitive (Atom (1 % 1) (Just 1)),Serial ["));
  // Each note but the last closes a parallel and a serial node.
  EXPECT_TRUE(text.ends_with("(Just " + std::to_string(chainLength) + "))" +
                             std::string(2 * (chainLength - 1), ']')));

  auto longer = overlappingChain();
  longer.back().second = 2;
  EXPECT_TRUE(m == B::toMusic(timed(overlappingChain())));
  EXPECT_FALSE(m == B::toMusic(timed(longer)));
}

}  // namespace
