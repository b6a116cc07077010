#include "Tunabel/Performance/BackEnd.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Lazy/List.hpp"
#include "Support/Order.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"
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

}  // namespace
