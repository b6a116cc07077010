/*
 * Checks the performance writers in their variants: automatic channels, caller tables of channel,
 * program and pitch, and a channel function. Each comes split, with one track per instrument in
 * format 1, or mixed into a single format-0 track. Files are read back through the MIDI readers.
 * writeUntilFailure streams a file into a sink and keeps whatever bytes arrived before a failure.
 * This shows that tracks are produced lazily and that lookups fail only when the writing reaches
 * them.
 */
#include "Tunabel/Interface/MIDI/Write/Variants.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Midi/Readers.hpp"
#include "Midi/Writer.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"
#include "Tunabel/Interface/MIDI/Write/Fixture.hpp"

namespace {

using namespace WriteTest;
namespace W = Tunabel::Interface::MIDI::Write;
namespace IM = Tunabel::Interface::MIDI::InstrumentMap;
namespace MR = Testing::MidiReaders;
using Midi::Message::toChannel;
using Midi::Message::toPitch;
using Midi::Message::toProgram;
using Pairs = std::vector<std::pair<int, int>>;

// Turns (channel, program) integer pairs into an instrument table.
IM::ChannelProgramAssignment<GM::Instrument> instrumentTable(
    const std::vector<std::pair<GM::Instrument, std::pair<int, int>>>& rows) {
  std::vector<std::pair<GM::Instrument, IM::ChannelProgram>> table;
  for (const auto& [instrument, cp] : rows)
    table.push_back({instrument, {toChannel(cp.first), toProgram(cp.second)}});
  return IM::ChannelProgramAssignment<GM::Instrument>::fromVector(std::move(table));
}

// Turns (channel, program, pitch) integer triples into a drum table.
IM::ChannelProgramPitchAssignment<GM::Drum> drumTable(
    const std::vector<std::pair<GM::Drum, std::tuple<int, int, int>>>& rows) {
  std::vector<std::pair<GM::Drum, std::tuple<IM::Channel, IM::Program, IM::Pitch>>> table;
  for (const auto& [d, cpk] : rows)
    table.push_back(
        {d, {toChannel(std::get<0>(cpk)), toProgram(std::get<1>(cpk)), toPitch(std::get<2>(cpk))}});
  return IM::ChannelProgramPitchAssignment<GM::Drum>::fromVector(std::move(table));
}

// The bytes handed to the sink before the writing ended, and its failure ("" when none).
std::pair<Midi::Writer::Bytes, std::string> writeUntilFailure(Midi::File::T file) {
  Midi::Writer::Bytes written;
  // failureOf reports "no failure" when the lambda finishes, which is mapped to "" below.
  const std::string failure = Testing::failureOf([&] {
    Midi::Writer::write(std::move(file), [&](std::span<const std::uint8_t> b) {
      written.insert(written.end(), b.begin(), b.end());
    });
  });
  return {std::move(written), failure == "no failure" ? "" : failure};
}

const IM::Channel channel4 = toChannel(4);
// Ignores the instrument, so every tone lands on channel 4 whatever its program.
const auto onChannel4 = [](const GM::Instrument&) { return channel4; };

// Clarinet and Violin share channel 2 with their own programs.
const auto sharedChannel = [] {
  return instrumentTable({{GM::Instrument::Clarinet, {2, 71}}, {GM::Instrument::Violin, {2, 40}}});
};
TEST(SingleTrack, AnEmptyPerformanceHoldsOnlyTheTempo) {
  const std::string empty =
      "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 4D 54 72 6B 00 00 00 0B 00 FF 51 03 07 A1 20 00 "
      "FF 2F 00";
  // All three mixed writers must give an identical file when there are no events.
  EXPECT_EQ(hex(Midi::Writer::toBytes(W::fromGMPerformanceMixedAuto(performance({})))), empty);
  EXPECT_EQ(hex(Midi::Writer::toBytes(W::fromGMPerformanceMixed(onChannel4, performance({})))),
            empty);
  EXPECT_EQ(hex(Midi::Writer::toBytes(W::fromRhythmicPerformanceMixed(
                drumTable({}), instrumentTable({}), performance({})))),
            empty);
}

TEST(SingleTrack, AutomaticChannelsInOrderOfFirstAppearance) {
  // The clarinet appears first and so gets channel 0; the violin gets channel 1.
  const auto bytes = Midi::Writer::toBytes(W::fromGMPerformanceMixedAuto(performance(
      {tone(0, 0.5f, GM::Instrument::Clarinet), tone(0.5f, 0.5f, GM::Instrument::Violin)})));
  // At tick 96 the clarinet's note-off on channel 0 comes before the violin's program change on 1.
  EXPECT_EQ(
      hex(bytes),
      "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 4D 54 72 6B 00 00 00 21 00 FF 51 03 07 A1 20 "
      "00 C0 47 00 90 3C 40 60 80 3C 40 00 C1 28 00 91 3C 40 60 81 3C 40 00 FF 2F 00");
  const MR::Reading reading = MR::read(bytes);
  EXPECT_EQ(reading.format, 0);
  ASSERT_EQ(reading.tracks.size(), 1u);
  // Programs 71 and 40 are the General MIDI programs of the two instruments.
  EXPECT_EQ(MR::summarise(reading.tracks[0]).programChanges, (Pairs{{0, 71}, {1, 40}}));
}

TEST(SingleTrack, ASixteenthAutomaticInstrumentFails) {
  // 15 instruments fit; the 16th must fail.
  for (const int count : {15, 16}) {
    std::vector<Timed> events;
    for (int program = 0; program < count; ++program)
      events.push_back(tone(program == 0 ? 0 : 1, 1, GM::instrumentFromProgram(program)));
    const auto [bytes, failure] =
        writeUntilFailure(W::fromGMPerformanceMixedAuto(performance(events)));
    if (count == 16) {
      EXPECT_EQ(failure, "More instruments than channels");
      continue;
    }
    ASSERT_EQ(failure, "");
    const MR::TrackSummary s = MR::summarise(MR::read(bytes).tracks.at(0));
    // Channel 9 is never handed out automatically, so the 15 instruments fill channels 0 to 8 and
    // 10 to 15.
    EXPECT_EQ(s.channels, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}));
  }
}

TEST(SingleTrack, ReadsThePerformanceOnlyAsTheTrackIsRead) {
  // The first note's messages need nothing after it; its note-off needs the next event's time.
  const auto played = [] {
    // The tail throws "poisoned" when it is forced.
    return Performance::cons(tone(0, 0.5f, GM::Instrument::Clarinet), Testing::poisoned<Timed>());
  };
  for (Midi::File::T file :
       {W::fromGMPerformanceMixed(onChannel4, played()),
        W::fromRhythmicPerformanceMixed(drumTable({}), sharedChannel(), played())}) {
    const Midi::File::Track track = file.tracks.head();
    // Taking three events must not force the poisoned tail.
    EXPECT_EQ(Lazy::toVector(Lazy::take(3, track)).size(), 3u);  // tempo, program change, note-on
    // Writing the whole file does force it.
    EXPECT_EQ(writeUntilFailure(std::move(file)).second, "poisoned");
  }
}

const auto alternating = [] {
  // The clarinet plays, then the violin, then the clarinet twice; both share channel 2 in
  // sharedChannel.
  return performance(
      {tone(0, 0.5f, GM::Instrument::Clarinet), tone(0.5f, 0.5f, GM::Instrument::Violin),
       tone(0.5f, 0.5f, GM::Instrument::Clarinet), tone(0.5f, 0.5f, GM::Instrument::Clarinet)});
};

TEST(CallerTables, InstrumentsSharingAChannelGetATrackEach) {
  const MR::Reading reading = MR::read(Midi::Writer::toBytes(
      W::fromRhythmicPerformance(drumTable({}), sharedChannel(), alternating())));
  EXPECT_EQ(reading.format, 1);
  ASSERT_EQ(reading.tracks.size(), 2u);
  const MR::TrackSummary clarinet = MR::summarise(reading.tracks[0]);
  EXPECT_EQ(clarinet.programChanges, (Pairs{{2, 71}}));
  // The three clarinet notes sit in one track, and sharing channel 2 does not merge the violin
  // into it.
  EXPECT_EQ(clarinet.noteOns, 3);
  const MR::TrackSummary violin = MR::summarise(reading.tracks[1]);
  EXPECT_EQ(violin.programChanges, (Pairs{{2, 40}}));
  EXPECT_EQ(reading.tracks[1][1].tick, 96);  // the program change at the violin's note
}

TEST(CallerTables, OneTrackChangesProgramWheneverTheChannelsProgramChanges) {
  const MR::Reading reading = MR::read(Midi::Writer::toBytes(
      W::fromRhythmicPerformanceMixed(drumTable({}), sharedChannel(), alternating())));
  ASSERT_EQ(reading.tracks.size(), 1u);
  const MR::TrackSummary s = MR::summarise(reading.tracks[0]);
  // A program change is written only when the channel's current program differs. The fourth note
  // follows another clarinet note, so it adds no change: 3 changes for 4 notes.
  EXPECT_EQ(s.programChanges, (Pairs{{2, 71}, {2, 40}, {2, 71}}));
  EXPECT_EQ(s.noteOns, 4);
}

TEST(CallerTables, DrumsTakeTheirRowUntransposed) {
  Timed snare = drum(0, GM::Drum::AcousticSnare);
  // The transpose of 5 must not move the drum's pitch.
  snare.body.eventTranspose = 5;
  const auto bytes = Midi::Writer::toBytes(
      W::fromRhythmicPerformance(drumTable({{GM::Drum::AcousticSnare, {5, 3, 60}}}),
                                 instrumentTable({}), performance({snare})));
  const MR::Reading reading = MR::read(bytes);
  ASSERT_EQ(reading.tracks.size(), 1u);
  EXPECT_EQ(MR::summarise(reading.tracks[0]).programChanges, (Pairs{{5, 3}}));
  // Channel 5, program 3 and pitch 60 all come from the row; velocity 64 comes from loudness 1.
  EXPECT_EQ(reading.tracks[0][2], (MR::Event{0, "Note_on_c", {5, 60, 64}}));
}

TEST(CallerTables, AMissingRowFailsWhenItsTrackIsWritten) {
  // The clarinet's track is complete; the snare has no row.
  const auto events = [] {
    return performance({tone(0, 0.5f, GM::Instrument::Clarinet), drum(1, GM::Drum::AcousticSnare)});
  };
  const auto [bytes, failure] =
      writeUntilFailure(W::fromRhythmicPerformance(drumTable({}), sharedChannel(), events()));
  EXPECT_EQ(failure, "InstrumentMap.lookup: Instrument unknown");
  // The header has already reached the sink, so the failure comes during writing rather than
  // before it.
  EXPECT_EQ(hex(bytes).substr(0, 14 * 3 - 1), "4D 54 68 64 00 00 00 06 00 01 00 02 00 60");
  // The byte count shows that output got past the header before the snare's missing row stopped
  // it.
  EXPECT_EQ(bytes.size(), 14u + 8 + 7 + 3 + 4 + 4 + 4);
  // The mixed writer fails with the same message once its single track reaches the snare.
  EXPECT_EQ(writeUntilFailure(
                W::fromRhythmicPerformanceMixed(drumTable({}), instrumentTable({}), events()))
                .second,
            "InstrumentMap.lookup: Instrument unknown");
}

TEST(ChannelFunction, TonesOnItsChannelWithTheirProgramDrumsOnNine) {
  const auto events = [] {
    return performance({tone(0, 0.5f, GM::Instrument::Violin), drum(0, GM::Drum::ClosedHiHat),
                        tone(0.5f, 0.5f, GM::Instrument::Clarinet)});
  };
  // Split tracks follow the order of first appearance: violin, drum, then clarinet.
  const MR::Reading tracks =
      MR::read(Midi::Writer::toBytes(W::fromGMPerformance(onChannel4, events())));
  ASSERT_EQ(tracks.tracks.size(), 3u);
  EXPECT_EQ(MR::summarise(tracks.tracks[0]).programChanges, (Pairs{{4, 40}}));
  EXPECT_EQ(MR::summarise(tracks.tracks[1]).programChanges, (Pairs{{9, 0}}));
  // The closed hi-hat plays on channel 9 at pitch 42, with velocity 64.
  EXPECT_EQ(tracks.tracks[1][2], (MR::Event{0, "Note_on_c", {9, 42, 64}}));
  EXPECT_EQ(MR::summarise(tracks.tracks[2]).programChanges, (Pairs{{4, 71}}));
  const MR::Reading single =
      MR::read(Midi::Writer::toBytes(W::fromGMPerformanceMixed(onChannel4, events())));
  ASSERT_EQ(single.tracks.size(), 1u);
  // The single track holds the same three program changes in event order.
  EXPECT_EQ(MR::summarise(single.tracks[0]).programChanges, (Pairs{{4, 40}, {9, 0}, {4, 71}}));
}

}  // namespace
