/*
 * Checks the run-aware and offset-aware maps over padded event lists with int times and char
 * bodies. Lists are built back to front by consing (delay, body) cells onto a pause or onto a
 * poisoned rest. They are read back as text, so one string states every delay, body and the
 * trailing time. Poisoned rests and failing lambdas show how far each map reads: mapInitRuns looks
 * one body past a run, and mapWithOffset maps a delay before the body after it and forces the
 * trailing time only on demand.
 */
#include "EventList/Map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EventList/Padded.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"
#include "Testing/Scale.hpp"

namespace {

using Cell = EventList::PaddedCell<int, char>;
using List = EventList::Padded<int, char>;

// (delay, body) cells, then `rest` (the trailing time when it is a plain end).
List padded(const std::vector<std::pair<int, char>>& cells, List rest) {
  // Walking the cells from the back makes each consBody put its cell in front of the list built so
  // far, so the result keeps the vector's order.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    rest = EventList::Detail::consBody(it->first, it->second, std::move(rest));
  return rest;
}
List padded(const std::vector<std::pair<int, char>>& cells, int trailing) {
  return padded(cells, EventList::pause<char>(Lazy::Value<int>(trailing)));
}

// The cells as text: "2a 1b | 3".
template <class Body>
std::string text(const EventList::Padded<int, Body>& xs) {
  std::string out;
  for (const auto& cell : xs) {
    // Templated on Body so mapWithOffset's string bodies print like char ones; a cell that is not
    // Timed is the Trailing end, whose lazy time is forced here.
    if (const auto* timed = std::get_if<EventList::Timed<int, Body>>(&cell))
      out += std::to_string(timed->delay) + std::string() + timed->body + " ";
    else
      out += "| " + std::to_string(std::get<EventList::Trailing<int>>(cell).time.force());
  }
  return out;
}

// Meant for lowercase letters only: a changed body shows as its capital and an unchanged one stays
// lowercase.
const auto upper = [](char c) { return static_cast<char>(c - 'a' + 'A'); };

TEST(MapInitRuns, ChangesEveryRunButTheLast) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, char>> cells;
    std::string expected;
  };
  // In the first case b's delay of 1 starts a new run and so does c's, leaving c alone in the last
  // run; in the fourth, b and c have delay 0 and join a's run, so the only run is the last one and
  // nothing changes, whatever a's leading delay.
  const std::vector<Case> cases = {
      {"three bodies in sequence", {{0, 'a'}, {1, 'b'}, {1, 'c'}}, "0A 1B 1c | 1"},
      {"ending in a chord",
       {{0, 'a'}, {1, 'b'}, {1, 'c'}, {0, 'd'}, {0, 'e'}},
       "0A 1B 1c 0d 0e | 1"},
      {"a chord first", {{0, 'a'}, {0, 'b'}, {2, 'c'}}, "0A 0B 2c | 1"},
      {"all simultaneous after a leading time", {{3, 'a'}, {0, 'b'}, {0, 'c'}}, "3a 0b 0c | 1"},
      {"one body", {{2, 'a'}}, "2a | 1"},
      {"no body", {}, "| 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(EventList::mapInitRuns(upper, padded(c.cells, 1))), c.expected);
  }
}

// A run is decided by the first body after it: nothing further is read.
TEST(MapInitRuns, ReadsOneBodyBeyondARun) {
  const List xs = padded({{0, 'a'}, {0, 'b'}, {1, 'c'}}, Testing::poisoned<Cell>());
  const List ys = EventList::mapInitRuns(upper, xs);
  const auto* first = ys.uncons();
  EXPECT_EQ((std::get<EventList::Timed<int, char>>(first->head.force()).body), 'A');
  const auto* second = first->tail.uncons();
  EXPECT_EQ((std::get<EventList::Timed<int, char>>(second->head.force()).body), 'B');
  // Whether c's run is the last can be known only by reading past c, into the poisoned rest.
  Testing::expectFailure("poisoned", [&] { second->tail.uncons(); });
}

TEST(MapInitRuns, ALongRunIsDecidedInALoop) {
  const std::size_t count = Testing::large(1000000);
  // The count zero-delay bodies form one run that only the closing b, with delay 1, ends, so all
  // of them must be read before the first can be changed.
  std::vector<std::pair<int, char>> cells(count, {0, 'a'});
  cells.emplace_back(1, 'b');
  std::size_t changed = 0;
  for (const Cell& cell : EventList::mapInitRuns(upper, padded(cells, 1)))
    if (const auto* timed = std::get_if<EventList::Timed<int, char>>(&cell))
      changed += timed->body == 'A';
  EXPECT_EQ(changed, count);
}

// Bodies become (offset, body); a time q after a body at offset s becomes 100 * s + q.
const auto onBody = [](int s, char b) { return std::to_string(s) + b; };
const auto onTime = [](int s, int q) { return 100 * s + q; };

// For example, d's delay 3 follows c at offset 1 and becomes 103, and d's own offset is 1 + 3 = 4,
// so the cell prints as 1034d.
TEST(MapWithOffset, MapsBodiesAndTheTimesAfterThemWithTheirOffsets) {
  // Offsets add the times as they were: a 0, b 1, c 1, d 4.
  EXPECT_EQ(text(EventList::mapWithOffset(onBody, onTime,
                                          padded({{2, 'a'}, {1, 'b'}, {0, 'c'}, {3, 'd'}}, 4))),
            "20a 11b 1001c 1034d | 404");
  EXPECT_EQ(text(EventList::mapWithOffset(onBody, onTime, padded({}, 5))), "| 5");
}

TEST(MapWithOffset, MapsATimeBeforeTheBodyAfterIt) {
  const auto failing = [](int s, char b) -> std::string {
    if (b == 'b') Support::fatal("body");
    return onBody(s, b);
  };
  const auto failingTime = [](int s, int q) {
    if (s == 0) Support::fatal("time");
    return onTime(s, q);
  };
  const List xs = padded({{0, 'a'}, {1, 'b'}}, 1);
  // b's delay 1 follows a at offset 0, so failingTime fails there; the expected message "time"
  // rather than "body" shows the delay is mapped before body b.
  const auto ys = EventList::mapWithOffset(failing, failingTime, xs);
  EXPECT_EQ(std::get<0>(ys.head()).body, "0a");  // the body before is delivered
  Testing::expectFailure("time", [&] { ys.tail().uncons(); });
}

TEST(MapWithOffset, ReadsTheTrailingTimeOnlyWhenItIsRead) {
  const auto poison = Lazy::Value<int>::delay([]() -> int { Support::fatal("poisoned"); });
  const auto ys =
      EventList::mapWithOffset(onBody, onTime, padded({{0, 'a'}}, EventList::pause<char>(poison)));
  const auto& end = std::get<EventList::Trailing<int>>(ys.tail().head());
  // Building the result and reaching its Trailing cell leave the poisoned time untouched; only
  // forcing it fails.
  Testing::expectFailure("poisoned", [&] { end.time.force(); });
}

}  // namespace
