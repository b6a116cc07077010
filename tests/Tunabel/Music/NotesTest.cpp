/*
 * Tests the note-level walks over music: mapNote and mapDurNote rewrite notes, filter turns
 * rejected notes into absent atoms of the same length, and partition and partitionMaybe split one
 * score into two. score and scoreWith build one fixed shape, a quarter, an eighth rest and a
 * transposed chord of two lines, so each expected result differs from the input only in its four
 * atoms. The walks table runs every operation over endless music with poisoned tails to show that
 * each reads only as far as its result is read. The last test shows the caller's function runs
 * only for notes that are read.
 */
#include "Tunabel/Music/Notes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Medium/Temporal.hpp"
#include "Testing/Failure.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Music/Fixture.hpp"

namespace {

using namespace MusicTest;
using namespace Tunabel::Music;
using Texts = M::T<std::string>;

// rests, a chord of two lines and a transposition:
// line [q 60, e rest, transpose 2 (chord [line [e 62, e 63], line [q rest]])]
Music score(int a, int b, int c, int d) {
  // The four arguments fill the atoms left to right: the leading quarter, the two eighths of the
  // chord's first line, and the quarter of its second line.
  return line({note(D::qn(), a), rest(D::en()),
               transpose(2, chord({line({note(D::en(), b), note(D::en(), c)}),
                                   line({note(D::qn(), d)})}))});
}
// Same shape as score, but each atom may lack its note, the form in which the filters leave a
// rejected note in place.
Music scoreWith(const std::optional<int> (&notes)[4]) {
  const auto at = [](const D::T& d, const std::optional<int>& n) { return atom<int>(d, n); };
  return line({at(D::qn(), notes[0]), rest(D::en()),
               transpose(2, chord({line({at(D::en(), notes[1]), at(D::en(), notes[2])}),
                                   line({at(D::qn(), notes[3])})}))});
}

TEST(MusicNoteMaps, MapNoteChangesOnlyTheNotes) {
  int calls = 0;
  const Texts mapped = mapNote(
      [&calls](int n) {
        ++calls;
        return std::to_string(n * 10);
      },
      score(1, 2, 3, 4));
  const auto t = [](const D::T& d, const char* s) { return atom<std::string>(d, s); };
  const Texts expected =
      line({t(D::qn(), "10"), rest<std::string>(D::en()),
            transpose(
                2, chord({line({t(D::en(), "20"), t(D::en(), "30")}), line({t(D::qn(), "40")})}))});
  EXPECT_EQ(mapped, expected);
  EXPECT_EQ(calls, 4);  // never for the rest
}

TEST(MusicNoteMaps, MapDurNoteSeesEachNotesDuration) {
  // Only the quarter notes, the first and last atoms 1 and 4, gain 100; the eighths 2 and 3 do
  // not, giving score(101, 2, 3, 104).
  const Music mapped = mapDurNote([](const D::T& d, int n) { return n + (d == D::qn() ? 100 : 0); },
                                  score(1, 2, 3, 4));
  EXPECT_EQ(mapped, score(101, 2, 3, 104));
}

TEST(MusicFilters, FilterTurnsRejectedNotesIntoRestsOfTheirLength) {
  const Music m = score(1, 2, 3, 4);
  const Music odd = filter([](int n) { return n % 2 == 1; }, m);
  EXPECT_EQ(odd, scoreWith({1, std::nullopt, 3, std::nullopt}));
  const Music none = filter([](int) { return false; }, m);
  EXPECT_EQ(none, scoreWith({std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // A rejected note keeps its duration as an empty atom, so the total length is unchanged.
  EXPECT_EQ(Medium::Temporal::dur(none), Medium::Temporal::dur(m));
  EXPECT_EQ(filter([](int) { return true; }, m), m);
}

TEST(MusicFilters, PartitionPutsEachNoteInOneResultAndARestInTheOther) {
  int calls = 0;
  // Odd notes 1 and 3 stay in the first result and leave empty atoms in the second; 2 and 4 do the
  // reverse.
  const auto [odd, even] = partition(
      [&calls](int n) {
        ++calls;
        return n % 2 == 1;
      },
      score(1, 2, 3, 4));
  EXPECT_EQ(odd, scoreWith({1, std::nullopt, 3, std::nullopt}));
  EXPECT_EQ(even, scoreWith({std::nullopt, 2, std::nullopt, 4}));
  // One walk for both results: once per note, never for the rest, not again for the second.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(odd, scoreWith({1, std::nullopt, 3, std::nullopt}));
  EXPECT_EQ(calls, 4);
}

TEST(MusicFilters, PartitionMaybeConvertsWhatItCanAndKeepsTheRest) {
  int calls = 0;
  // Notes above 2 convert to strings in the first result and leave empty atoms in the second; 1
  // and 2 stay in the second and are empty in the first.
  const auto [converted, remaining] = partitionMaybe(
      [&calls](int n) -> std::optional<std::string> {
        ++calls;
        if (n > 2) return std::to_string(n);
        return std::nullopt;
      },
      score(1, 2, 3, 4));
  const auto t = [](const D::T& d, std::optional<std::string> s) { return atom(d, s); };
  const Texts expected =
      line({t(D::qn(), std::nullopt), rest<std::string>(D::en()),
            transpose(2, chord({line({t(D::en(), std::nullopt), t(D::en(), "3")}),
                                line({t(D::qn(), "4")})}))});
  EXPECT_EQ(converted, expected);
  EXPECT_EQ(remaining, scoreWith({1, 2, std::nullopt, std::nullopt}));
  EXPECT_EQ(calls, 4);

  // When nothing converts, the remainder equals the input and the converted score is all empty
  // atoms; mapNote to long only changes the element type so the comparison has matching types.
  const auto [nothing, all] =
      partitionMaybe([](int) -> std::optional<long> { return std::nullopt; }, score(1, 2, 3, 4));
  EXPECT_EQ(all, score(1, 2, 3, 4));
  const Music rests = scoreWith({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(nothing, mapNote([](int n) { return long{n}; }, rests));
}

// Each operation, seen through the first child's first grandchild of every result.
using Results = std::function<std::vector<Music>(const Music&)>;
// Each entry names an operation and returns its results as a vector, one for mapNote and filter
// and two for partition and partitionMaybe, so one loop checks all of them alike.
const struct {
  const char* name;
  Results results;
} walks[] = {
    {"mapNote",
     [](const Music& m) { return std::vector{mapNote([](int n) { return n + 1; }, m)}; }},
    {"filter", [](const Music& m) { return std::vector{filter([](int n) { return n > 0; }, m)}; }},
    {"partition",
     [](const Music& m) {
       auto [yes, no] = partition([](int n) { return n > 0; }, m);
       return std::vector{yes, no};
     }},
    {"partitionMaybe",
     [](const Music& m) {
       // std::optional(n) converts every note, so yes holds all notes and no only empty atoms.
       auto [yes, no] = partitionMaybe([](int n) { return std::optional(n); }, m);
       return std::vector{yes, no};
     }},
};

TEST(MusicNoteWalks, EndlessMusicIsWalkedAsFarAsItIsRead) {
  // Every repetition is a line whose children after the first fail when read.
  const Music endless = repeat(line(Lazy::List<Music>::cons(note(D::qn(), 5), poisoned<Music>())));
  for (const auto& walk : walks) {
    for (const Music& result : walk.results(endless)) {
      // Reads 100 repetitions of the endless serial; a walk that forced the whole list would never
      // return here.
      const auto repetitions = children(result, 100);
      ASSERT_EQ(repetitions.size(), 100u) << walk.name;
      for (const Music& repetition : repetitions) {
        // Reads only the first child of each repetition; its quarter length survives every walk,
        // including filter, where a rejected note keeps its length.
        const auto first = children(repetition, 1);
        ASSERT_EQ(first.size(), 1u) << walk.name;
        EXPECT_EQ(Medium::Temporal::dur(first[0]), D::qn()) << walk.name;
      }
      // Reading a second child reaches the poisoned tail, which shows the walk passed it on unread
      // instead of failing when built.
      Testing::expectFailure("poisoned", [&] { children(repetitions[0], 2); });
    }
  }
}

TEST(MusicNoteWalks, TheCallersFunctionRunsOnlyForNotesThatAreRead) {
  // The second note makes every function fail; reading the first child never reaches it.
  const Music m = line({note(D::qn(), 1), note(D::qn(), -1)});
  const auto failOnNegative = [](int n) {
    if (n < 0) Support::fatal("negative");
    return n;
  };
  // mapNote returns without calling failOnNegative on -1; the failure comes only when the second
  // child is read.
  const Music mapped = mapNote(failOnNegative, m);
  EXPECT_EQ(children(mapped, 1), std::vector{note(D::qn(), 1)});
  Testing::expectFailure("negative", [&] { children(mapped); });
  // The second half's first child is a rest because 1 > 0 sends that note to the first half;
  // reading the whole first half reaches -1 and fails.
  const auto halves = partition([&](int n) { return failOnNegative(n) > 0; }, m);
  EXPECT_EQ(children(halves.second, 1), std::vector{rest(D::qn())});
  Testing::expectFailure("negative", [&] { children(halves.first); });
}

}  // namespace
