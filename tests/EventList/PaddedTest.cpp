/*
 * Checks the padded event list with float times: merging two lists by time, concatenating a lazy
 * list of lists, dropping absent bodies and the plain maps of bodies and times. Lists are built by
 * consing (delay, body) cells onto a pause that holds the trailing time. They are shown as text,
 * so one string states every delay, body and trailing time. Poisoned lists and times show which
 * parts each operation reads, and long runs of absent bodies and of lists without bodies are
 * passed as well.
 */
#include "EventList/Padded.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"
#include "Testing/Scale.hpp"

namespace {

using Time = float;
using Padded = EventList::Padded<Time, char>;
using Timed = EventList::Timed<Time, char>;

// "a1 b2 | 3" style: each body with its delay, then the trailing time.
Padded make(std::vector<std::pair<Time, char>> bodies, Time trailing) {
  Padded xs = EventList::pause<char>(Lazy::Value<Time>(trailing));
  for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
    xs = EventList::Detail::consBody(it->first, it->second, std::move(xs));
  return xs;
}

// std::to_string prints six decimals and substr keeps four characters, so 1 shows as 1.00 and 11
// as 11.0.
std::string show(const Padded& xs) {
  std::string out;
  for (const auto& cell : xs) {
    if (const auto* timed = std::get_if<Timed>(&cell))
      out += std::to_string(timed->delay).substr(0, 4) + timed->body + " ";
    else
      out += "| " + std::to_string(std::get<EventList::Trailing<Time>>(cell).time.force()).substr(0, 4);
  }
  return out;
}

// The order merge uses for bodies at one instant; for equal bodies it gives false.
bool lower(char a, char b) { return a < b; }

// Each list ends at the sum of its times: in the first case a's list ends at 2 and b's at 3, so a
// comes at 1, b one later, and the trailing time is 3 - 2 = 1; in "lasts as long as the longer"
// the pause ends at 5, after a at 1, giving 4.
TEST(Merge, FollowsTheCaseAnalysis) {
  const struct {
    const char* name;
    Padded xs, ys;
    std::string merged;
  } cases[] = {
      {"earlier body first", make({{1, 'a'}}, 1), make({{2, 'b'}}, 1), "1.00a 1.00b | 1.00"},
      {"later body second", make({{2, 'b'}}, 1), make({{1, 'a'}}, 1), "1.00a 1.00b | 1.00"},
      {"one instant, accumulated strictly less", make({{0, 'a'}}, 1), make({{0, 'b'}}, 1),
       "0.00a 0.00b | 1.00"},
      {"one instant, new part first otherwise", make({{0, 'b'}}, 1), make({{0, 'b'}}, 2),
       "0.00b 0.00b | 2.00"},
      {"lasts as long as the longer", make({}, 5), make({{1, 'a'}}, 1), "1.00a | 4.00"},
      {"an ended list lets the other follow", make({}, 1), make({{3, 'a'}}, 1), "3.00a | 1.00"},
      {"two pauses", make({}, 1), make({}, 3), "| 3.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(show(EventList::merge(&lower, c.xs, c.ys)), c.merged);
  }
}

TEST(Merge, AnEndedSideAddsTheDistanceLiterally) {
  // An ended list at xt before the other's yt: the delay is xt + (yt - xt), rounded twice.
  const float xt = 0x1.1b45ccp-7f, yt = 0x1.7e04c2p-5f;
  const float literal = xt + (yt - xt);
  // Without this the chosen values would round back to yt, and the test could not tell the literal
  // sum from yt itself.
  ASSERT_NE(literal, yt);
  const auto merged = EventList::merge(&lower, make({}, xt), make({{yt, 'a'}}, 0));
  EXPECT_EQ(std::get<Timed>(merged.head()).delay, literal);
}

TEST(Concat, ReadsListsAndTimesOnlyWhenNeeded) {
  // The second list is poisoned: the first's body is read without touching it.
  const auto lists = Lazy::List<Padded>::cons(make({{1, 'a'}}, 2), Testing::poisoned<Padded>());
  const Padded joined = EventList::concat(lists);
  EXPECT_EQ(std::get<Timed>(joined.head()).body, 'a');
  // After a, the joined list needs the next list to know what follows, so reading its tail reaches
  // the poisoned rest.
  Testing::expectFailure("poisoned", [&] { joined.tail().uncons(); });
  // Times between bodies are summed; lists without bodies count whole.
  const auto three = Lazy::List<Padded>::fromVector(
      {make({{1, 'a'}}, 2), make({}, 3), make({{4, 'b'}}, 5), make({}, 6)});
  // a keeps delay 1; b waits a's trailing 2, the pause's 3 and its own 4, so 9; the end is 5 + 6 =
  // 11, shown as 11.0.
  EXPECT_EQ(show(EventList::concat(three)), "1.00a 9.00b | 11.0");
  // A trailing time that nobody reads is never computed.
  const auto poisonedEnd = EventList::pause<char>(
      Lazy::Value<Time>::delay([]() -> Time { Support::fatal("poisoned"); }));
  const auto relative = EventList::dropTrailing(
      EventList::concat(Lazy::List<Padded>::fromVector({make({{1, 'a'}}, 2), poisonedEnd})));
  // Counting the one body left after dropTrailing must not force the poisoned time, or this line
  // would fail.
  EXPECT_EQ(Lazy::length(relative), 1u);
  // Concatenating no lists gives a first cell of variant index 1, the Trailing end, and so no
  // body.
  EXPECT_EQ(EventList::concat(Lazy::List<Padded>()).head().index(), 1u);
}

TEST(AbsentBodies, MoveTheirTimeIntoTheNextAndLongRunsLoop) {
  using Optional = EventList::Padded<Time, std::optional<char>>;
  Optional xs = EventList::pause<std::optional<char>>(Lazy::Value<Time>(1.0f));
  // Built back to front: count absent bodies of delay 1, then z of delay 1, then a trailing 1.
  xs = EventList::Detail::consBody<Time, std::optional<char>>(1, 'z', xs);
  const std::size_t count = Testing::large(1000000);
  for (std::size_t i = 0; i < count; ++i)
    xs = EventList::Detail::consBody<Time, std::optional<char>>(1, std::nullopt, std::move(xs));
  const auto present = EventList::presentBodies(xs);
  ASSERT_EQ(Lazy::length(present), 1u);
  // z waits the count absent delays plus its own; float sums of ones stay exact while below 2^24.
  EXPECT_EQ(present.head().delay, static_cast<float>(count + 1));
  const auto kept = EventList::catMaybes(xs);
  EXPECT_EQ(std::get<Timed>(kept.head()).delay, static_cast<float>(count + 1));
  // Lists without bodies in a row are passed in one loop too.
  std::vector<Padded> pauses(count, make({}, 1));
  pauses.push_back(make({{0, 'a'}}, 0));
  // The count pauses of 1 before a body of delay 0 add up to a delay of count.
  EXPECT_EQ(std::get<Timed>(EventList::concat(Lazy::List<Padded>::fromVector(pauses)).head()).delay,
            static_cast<float>(count));
}

TEST(Maps, ChangeBodiesAndTimes) {
  const Padded xs = make({{1, 'a'}, {2, 'b'}}, 3);
  EXPECT_EQ(show(EventList::mapBodies([](char c) { return static_cast<char>(c + 1); }, xs)),
            "1.00b 2.00c | 3.00");
  // mapTimes reaches the trailing time too, doubling 3 to 6.
  EXPECT_EQ(show(EventList::mapTimes([](Time t) { return t * 2; }, xs)), "2.00a 4.00b | 6.00");
  // delay adds only to the leading delay: a's 1 becomes 2, while b's 2 and the trailing 3 stay.
  EXPECT_EQ(show(EventList::delay(1.0f, xs)), "2.00a 2.00b | 3.00");
  // pad puts 7 where dropTrailing removed the trailing 3.
  EXPECT_EQ(show(EventList::pad(EventList::dropTrailing(xs), Lazy::Value<Time>(7.0f))),
            "1.00a 2.00b | 7.00");
}

}  // namespace
