/*
 * Tests instrument maps, which give an instrument or name its MIDI channel and program. They cover
 * the default table and its views, lookup and reverse lookup, channel assignment from instrument
 * lists and from name lists, partial name matching, and table repair. An assignment holds its
 * program as a fallible value, so a bad name fails only when the program is read. `read` turns an
 * assignment into a channel and a program-or-message pair, so both parts can be compared at once.
 * Lists with a poisoned tail check that rows are built only on demand.
 */
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"

namespace {

namespace IM = Tunabel::Interface::MIDI::InstrumentMap;
namespace M = Midi::Message;
using Midi::GeneralMidi::Instrument;
using Testing::failureOf;

using Names = Lazy::List<std::string>;

Names names(std::vector<std::string> list) {
  return Names::fromVector(std::move(list));
}

// (channel, program) with the program as its number, or as its message when it holds a failure.
std::pair<std::int32_t, std::string> read(const IM::ChannelProgram& assignment) {
  // A readable program gives a non-empty number string, so an empty `program` means get() failed,
  // and the failure message is used in its place.
  std::string program;
  const std::string failure =
      failureOf([&] { program = std::to_string(M::fromProgram(assignment.second.get())); });
  return {M::fromChannel(assignment.first), program.empty() ? failure : program};
}

std::pair<std::int32_t, std::string> cp(std::int32_t channel, std::string program) {
  return {channel, std::move(program)};
}

IM::ChannelProgram assignment(std::int32_t channel, std::int32_t program) {
  return {M::toChannel(channel), M::toProgram(program)};
}

// The first General MIDI names, none of them a drum name.
std::vector<std::string> gmNames(std::size_t count) {
  // Names come in allInstruments order, so tests can predict the channel and program each one
  // gets.
  std::vector<std::string> list;
  for (std::size_t i = 0; i < count; ++i)
    list.emplace_back(Midi::GeneralMidi::name(Midi::GeneralMidi::allInstruments()[i]));
  return list;
}

// The default table has 9 rows; lookup by instrument or by name returns the row found first, and
// an instrument that no view holds fails.
TEST(DefaultTable, ViewsFindTheFirstRowOnly) {
  EXPECT_EQ(IM::defltTable().size(), 9u);
  EXPECT_EQ(read(IM::lookup(IM::defltGM(), Instrument::AcousticGrandPiano)), cp(1, "0"));
  EXPECT_EQ(M::fromChannel(IM::lookup(IM::defltCMap(), Instrument::AcousticGrandPiano)), 1);
  EXPECT_EQ(read(IM::lookup(IM::defltGM(), Instrument::Viola)), cp(7, "41"));
  EXPECT_EQ(read(IM::lookup(IM::deflt(), "violin")), cp(7, "41"));
  EXPECT_EQ(read(IM::lookup(IM::deflt(), "drums")), cp(9, "0"));
  EXPECT_EQ(read(IM::lookup(IM::deflt(), "guitar")), cp(6, "25"));
  // The row "violin" holds Viola, so Violin is in no view.
  EXPECT_EQ(failureOf([] { IM::lookup(IM::defltGM(), Instrument::Violin); }),
            "InstrumentMap.lookup: Instrument unknown");
  EXPECT_EQ(failureOf([] { IM::lookup(IM::defltCMap(), Instrument::Violin); }),
            "InstrumentMap.lookup: Instrument unknown");
}

TEST(DefaultTable, ReverseLookupFindsTheFirstRowWithTheValue) {
  // The GM view maps both (9, 0), the drums row, and (1, 0) to AcousticGrandPiano, while the named
  // table gives "drums" for (9, 0).
  EXPECT_EQ(IM::reverseLookup(IM::defltGM(), assignment(9, 0)), Instrument::AcousticGrandPiano);
  EXPECT_EQ(IM::reverseLookup(IM::defltGM(), assignment(1, 0)), Instrument::AcousticGrandPiano);
  EXPECT_EQ(IM::reverseLookup(IM::deflt(), assignment(9, 0)), "drums");
  // No row holds channel 0 with program 0: the Maybe form gives nullopt and the plain form fails.
  EXPECT_EQ(IM::reverseLookupMaybe(IM::defltGM(), assignment(0, 0)), std::nullopt);
  EXPECT_EQ(failureOf([] { IM::reverseLookup(IM::defltGM(), assignment(0, 0)); }),
            "InstrumentMap.reverseLookup: channel+program not found");
  EXPECT_EQ(IM::reverseLookupMaybe(IM::defltCMap(), M::toChannel(8)), Instrument::StringEnsemble1);
}

// A drum table maps a drum to (channel, program, pitch) and shares the melodic lookup's failure
// message.
TEST(DrumTable, LookupUsesTheSameMessage) {
  using Drum = Midi::GeneralMidi::Drum;
  const IM::ChannelProgramPitchAssignment<Drum> drums =
      Lazy::List<std::pair<Drum, std::tuple<M::Channel, M::Program, M::Pitch>>>::fromVector({
          {Drum::AcousticSnare, {M::toChannel(9), M::toProgram(0), M::toPitch(38)}},
      });
  EXPECT_EQ(M::fromPitch(std::get<2>(IM::lookup(drums, Drum::AcousticSnare))), 38);
  EXPECT_EQ(failureOf([&] { IM::lookup(drums, Drum::Claves); }),
            "InstrumentMap.lookup: Instrument unknown");
}

// Instruments take channels 0 to 15 in list order, skipping 9, so fifteen instruments fill them
// all.
TEST(FromInstruments, MelodicChannelsInOrderAndTheLastPlaceWins) {
  const std::vector<Instrument> fifteen(Midi::GeneralMidi::allInstruments().begin(),
                                        Midi::GeneralMidi::allInstruments().begin() + 15);
  const auto channelOf = IM::fromInstruments(fifteen);
  std::vector<std::int32_t> channels;
  for (const Instrument i : fifteen) channels.push_back(M::fromChannel(channelOf(i)));
  EXPECT_EQ(channels,
            (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}));

  std::vector<Instrument> sixteen = fifteen;
  sixteen.push_back(Instrument::Clarinet);
  // Only asking for the sixteenth instrument fails; the others keep their channels.
  const auto channelOf16 = IM::fromInstruments(sixteen);  // nothing fails yet
  EXPECT_EQ(M::fromChannel(channelOf16(fifteen.back())), 15);
  EXPECT_EQ(failureOf([&] { channelOf16(Instrument::Clarinet); }),
            "More instruments than channels");

  // Flute sits at places 0 and 2 and gets channel 2, the channel of its last place; Tuba keeps
  // channel 1.
  const auto repeated =
      IM::fromInstruments(std::vector{Instrument::Flute, Instrument::Tuba, Instrument::Flute});
  EXPECT_EQ(M::fromChannel(repeated(Instrument::Flute)), 2);
  EXPECT_EQ(M::fromChannel(repeated(Instrument::Tuba)), 1);
}

// The instrument type holds values beyond the 128 named instruments; one of them gets its channel,
// and its note fails at its program's range when converted.
TEST(FromInstruments, ValuesBeyondTheNamedInstrumentsGetTheirChannels) {
  const auto beyond = static_cast<Instrument>(200), last = static_cast<Instrument>(255);
  const auto channelOf = IM::fromInstruments(std::vector{beyond, Instrument::Flute, last});
  EXPECT_EQ(M::fromChannel(channelOf(beyond)), 0);
  EXPECT_EQ(M::fromChannel(channelOf(last)), 2);
  // 201 is not in the list at all, yet it gets the same failure as an instrument past the
  // fifteenth.
  EXPECT_EQ(failureOf([&] { channelOf(static_cast<Instrument>(201)); }),
            "More instruments than channels");
}

TEST(FromInstruments, ReadsNothingAfterTheFifteenth) {
  const auto fifteen = Lazy::List<Instrument>::fromRange(
      std::vector<Instrument>(Midi::GeneralMidi::allInstruments().begin(),
                              Midi::GeneralMidi::allInstruments().begin() + 15));
  const auto channelOf =
      IM::fromInstruments(Lazy::append(fifteen, Testing::poisoned<Instrument>()));
  // The fifteenth instrument gets channel 15 without the poisoned sixteenth cell being read.
  EXPECT_EQ(M::fromChannel(channelOf(Midi::GeneralMidi::allInstruments()[14])), 15);
}

// Drum names, upper or lower case, get channel 9 and program 0 and use no melodic channel. Other
// names take the next channel, and a name that is no exact General MIDI name, such as "drum kit"
// or lower-case "flute", fails only in the program.
TEST(AssignChannels, DrumNamesTakeNoChannelAndUnknownNamesFailOnlyInTheProgram) {
  const auto rows = Lazy::toVector(IM::assignChannels(
      IM::melodicChannels(), names({"DRUMS", "Flute", "Perc", "drum kit", "flute", "Flute",
                                    "percussion", "Acoustic Guitar (steel)"})));
  std::vector<std::pair<std::int32_t, std::string>> got;
  for (const auto& row : rows) got.push_back(read(row));
  EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{
                     cp(9, "0"),
                     cp(0, "73"),
                     cp(9, "0"),
                     cp(1, "unknown instrument <<drum kit>>"),
                     cp(2, "unknown instrument <<flute>>"),
                     cp(3, "73"),  // a repeated name takes another channel
                     cp(9, "0"),
                     cp(4, "25"),
                 }));
}

// Fifteen names use every melodic channel, so the sixteenth row, "drums", fails with the channel
// message even though a drum would need no melodic channel.
TEST(AssignChannels, ChannelsRunOutBeforeTheDrumTestComes) {
  std::vector<std::string> instrumentsThenDrum = gmNames(15);
  instrumentsThenDrum.emplace_back("drums");
  const auto late = IM::assignChannels(IM::melodicChannels(), names(instrumentsThenDrum));
  EXPECT_EQ(failureOf([&] { Lazy::length(late); }),
            "Too many instruments; not enough MIDI channels.");
  // The first fifteen rows stay readable; the first of them took channel 0.
  EXPECT_EQ(M::fromChannel(Lazy::take(15, late).begin()->first), 0);  // earlier rows stay

  // With "drums" first it takes channel 9, and the fifteen names after it still fit, the last on
  // channel 15 with program 14.
  std::vector<std::string> drumThenInstruments = gmNames(15);
  drumThenInstruments.insert(drumThenInstruments.begin(), "drums");
  const auto early =
      Lazy::toVector(IM::assignChannels(IM::melodicChannels(), names(drumThenInstruments)));
  ASSERT_EQ(early.size(), 16u);
  EXPECT_EQ(read(early.front()), cp(9, "0"));
  EXPECT_EQ(read(early.back()), cp(15, "14"));

  // With no channels, even a lone drum name fails, while an empty name list gives an empty result.
  EXPECT_EQ(failureOf([] {
              Lazy::length(IM::assignChannels(Lazy::List<M::Channel>(), names({"drums"})));
            }),
            "Too many instruments; not enough MIDI channels.");
  EXPECT_TRUE(IM::assignChannels(Lazy::List<M::Channel>(), names({})).isEmpty());
}

// The drums row takes no melodic channel, so Tuba after it gets channel 1.
TEST(TableFromInstruments, RowsPairNamesWithTheirAssignment) {
  const auto table = Lazy::toVector(IM::tableFromInstruments(names({"Flute", "drums", "Tuba"})));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].first, "Flute");
  EXPECT_EQ(read(table[0].second), cp(0, "73"));
  EXPECT_EQ(table[1].first, "drums");
  EXPECT_EQ(read(table[1].second), cp(9, "0"));
  EXPECT_EQ(table[2].first, "Tuba");
  EXPECT_EQ(read(table[2].second), cp(1, "58"));
}

// Rows are made one by one as lookup walks the table, so the first fifteen names are found and
// only reaching a name past them, such as "Dulcimer", fails.
TEST(TableFromInstruments, RowsPastTheFifteenthFailOnlyWhenReached) {
  const auto table = IM::tableFromInstruments(names(gmNames(20)));
  EXPECT_EQ(read(IM::lookup(table, "Electric Grand Piano")), cp(2, "2"));
  EXPECT_EQ(read(IM::lookup(table, "Tubular Bells")), cp(15, "14"));
  EXPECT_EQ(failureOf([&] { IM::lookup(table, "Dulcimer"); }),
            "Too many instruments; not enough MIDI channels.");
  // The names are read one row at a time, too.
  const auto endless =
      IM::tableFromInstruments(Lazy::append(names({"Tuba"}), Testing::poisoned<std::string>()));
  // Tuba is the first row, so lookup stops before the poisoned tail of the name list.
  EXPECT_EQ(read(IM::lookup(endless, "Tuba")), cp(0, "58"));
}

// A name matches a row when one is a prefix of the other after lower-casing, so an empty side
// matches anything. Beyond that, the exact name "piano", but not "Piano" or "piano ", matches
// "Acoustic Grand Piano".
TEST(PartialMatch, PrefixEitherWayCaseIgnoredAndOnePianoSpecialCase) {
  struct Case {
    const char* name;
    const char* row;
    bool match;
  };
  // Lower-casing works on decoded characters: "ÉPINETTE" matches "épinette", but "é" and "e"
  // differ. A lone \xC3 byte is no prefix of the two-byte character \xC3\x83, though it matches
  // itself.
  const Case cases[] = {
      {"vio", "Violin", true},
      {"violins", "Violin", true},
      {"", "Violin", true},
      {"Violin", "", true},
      {"VIOLIN", "violin", true},
      {"viola", "Violin", false},
      {"piano", "Acoustic Grand Piano", true},
      {"Piano", "Acoustic Grand Piano", false},
      {"piano ", "Acoustic Grand Piano", false},
      {"ÉPINETTE", "épinette", true},  // Unicode lower case, character by character
      {"ΚΙΘΆΡΑ", "κιθάρα", true},
      {"épinette", "epinette", false},
      {"\xC3", "\xC3\x83", false},  // a stray byte is no letter
      {"\xC3", "\xC3", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IM::partialMatch(c.name, c.row), c.match) << c.name << " / " << c.row;
}

// Rows are tried in table order and the first partial match wins: "vib" and "viol" hit the rows on
// channels 2 and 7.
TEST(LookupIName, FirstPartialMatchInTableOrder) {
  EXPECT_EQ(read(IM::lookupIName(IM::deflt(), "vib")), cp(2, "11"));
  EXPECT_EQ(read(IM::lookupIName(IM::deflt(), "viol")), cp(7, "41"));
  // "violin" is a prefix of "violins", so the earlier row wins.
  EXPECT_EQ(read(IM::lookupIName(IM::deflt(), "VIOLINS")), cp(7, "41"));
  // The failure message carries the name that matched no row.
  EXPECT_EQ(failureOf([] { IM::lookupIName(IM::deflt(), "cello"); }),
            "InstrumentMap.lookupIName: Instrument cello unknown");
}

// allValid holds when each name partially matches some row, so it holds trivially for no names;
// "Tuba" matches no default row, which fails the third list.
TEST(Repair, KeepsATableThatKnowsEveryName) {
  EXPECT_TRUE(IM::allValid(IM::deflt(), names({})));
  EXPECT_TRUE(IM::allValid(IM::deflt(), names({"Piano", "vib", "violins"})));
  EXPECT_FALSE(IM::allValid(IM::deflt(), names({"piano", "Tuba"})));

  // When every name is valid, all 9 rows of the default table come back, and exact lookup of a row
  // name such as "sax" still works.
  const auto kept = IM::repair(names({"flute", "sax"}), IM::deflt());
  EXPECT_EQ(Lazy::length(kept), 9u);
  EXPECT_EQ(read(IM::lookup(kept, "sax")), cp(5, "66"));

  // Tuba matches no default row, so the names make a table of their own, in which "piano" is no
  // General MIDI name.
  const auto made = IM::repair(names({"piano", "Tuba"}), IM::deflt());
  EXPECT_EQ(Lazy::length(made), 2u);
  EXPECT_EQ(read(IM::lookup(made, "piano")), cp(0, "unknown instrument <<piano>>"));
  EXPECT_EQ(read(IM::lookup(made, "Tuba")), cp(1, "58"));
}

}  // namespace
