/*
 * Tests the MIDI writer at two levels. Single tracks are built from a back-end performance and
 * compared event by event as "delta:hex bytes" text. Whole files are built from a General MIDI
 * performance, then compared byte for byte or read back by a separate reader. The track cases pin
 * down timing at 192 ticks per time unit, rounding to ticks, the order of events at one instant
 * and when program changes appear. The file tests cover one track per instrument, exact float
 * delay sums per group, and failure once the channels run out.
 */
#include "Tunabel/Interface/MIDI/Write.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Midi/Readers.hpp"
#include "Midi/Writer.hpp"
#include "Testing/Failure.hpp"
#include "Tunabel/Interface/MIDI/Write/Fixture.hpp"

namespace {

namespace W = Tunabel::Interface::MIDI::Write;
namespace N = Tunabel::Interface::MIDI::Note;
namespace BE = Tunabel::Performance::BackEnd;
namespace GM = Midi::GeneralMidi;
namespace R = Tunabel::Music::Rhythmic;
using Ratio::Rational;

// A note for the track builder: start and duration in time units, channel, program, key.
struct Played {
  Rational start, duration;
  int channel, program, key;
};

// Each event's delay is its start minus the previous note's start, so notes must be listed in
// order of start. Both velocity arguments of every note are 64.
template <class Time>
BE::T<Time, N::T> backEnd(const std::vector<Played>& notes) {
  std::vector<EventList::Timed<Time, BE::Event<Time, N::T>>> events;
  Rational previous = 0;
  for (const Played& p : notes) {
    const N::T note = N::Cons(Midi::Message::toVelocity(64), Midi::Message::toVelocity(64),
                              Midi::Message::toChannel(p.channel),
                              Midi::Message::toProgram(p.program), Midi::Message::toPitch(p.key));
    events.push_back(
        {Tunabel::Performance::Number<Time>::fromRational(p.start - previous),
         BE::Event<Time, N::T>(Tunabel::Performance::Number<Time>::fromRational(p.duration),
                               Lazy::Value<N::T>(note))});
    previous = p.start;
  }
  return BE::T<Time, N::T>::fromVector(std::move(events));
}

// "delta:bytes" per event, bytes in hexadecimal.
std::vector<std::string> shown(const Midi::File::Track& track) {
  std::vector<std::string> out;
  for (const auto& [delta, event] : track) {
    Midi::Writer::Bytes bytes;
    Midi::Writer::appendEvent(bytes, event);
    std::string text = delta.get_str() + ":";
    for (const std::uint8_t b : bytes) {
      char hex[3];
      // The three-byte buffer holds two hex digits and the terminator.
      std::snprintf(hex, sizeof hex, "%02X", b);
      text += hex;
    }
    out.push_back(text);
  }
  return out;
}

// Every expected track begins with this event at delta 0.
const std::string tempo = "0:FF510307A120";

struct TrackCase {
  std::string name;
  std::vector<Played> notes;
  std::vector<std::string> track;
};

// At one instant, a note-off for a re-struck key goes before its new note-on, and a zero-length
// note's off goes before a later note-on. Equal note-offs go by key. In the two-channel case, the
// note-on on channel 1 and its program change still go before the note-off on channel 3 at tick
// 192.
std::vector<TrackCase> trackCases() {
  // Time units are 192 ticks, so h = 1/2 is 96 ticks. 26/10000 of a unit is 0.4992 tick and rounds
  // to 0, while 27/10000 is 0.5184 and rounds to 1. Notes at 1 and 8 land on ticks 192 and 1536, a
  // delta of 1344.
  const Rational h(1, 2);
  return {
      {"empty", {}, {tempo}},
      {"two notes in a row",
       {{0, h, 0, 71, 60}, {h, h, 0, 71, 62}},
       {tempo, "0:C047", "0:903C40", "96:803C40", "0:903E40", "96:803E40"}},
      {"a re-struck key: note-off first",
       {{0, 1, 0, 71, 60}, {1, 1, 0, 71, 60}},
       {tempo, "0:C047", "0:903C40", "192:803C40", "0:903C40", "192:803C40"}},
      {"a zero-length note: after its note-on, before a later note-on",
       {{0, 0, 0, 71, 60}, {0, 1, 0, 71, 62}},
       {tempo, "0:C047", "0:903C40", "0:803C40", "0:903E40", "192:803E40"}},
      {"three note-offs at one instant go by key",
       {{0, 1, 0, 0, 67}, {0, 1, 0, 0, 60}, {0, 1, 0, 0, 64}},
       {tempo, "0:C000", "0:904340", "0:903C40", "0:904040", "192:803C40", "0:804040", "0:804340"}},
      {"two equal note-offs",
       {{0, 1, 0, 0, 60}, {0, 1, 0, 0, 60}},
       {tempo, "0:C000", "0:903C40", "0:903C40", "192:803C40", "0:803C40"}},
      {"a program change when the program changes, none when it repeats",
       {{0, 1, 0, 71, 60}, {1, 1, 0, 40, 60}, {2, 1, 0, 40, 62}},
       {tempo, "0:C047", "0:903C40", "192:803C40", "0:C028", "0:903C40", "192:803C40", "0:903E40",
        "192:803E40"}},
      {"two channels: a note-off on 3 after a note-on on 1",
       {{0, 1, 3, 0, 60}, {1, 1, 1, 0, 62}},
       {tempo, "0:C300", "0:933C40", "192:C100", "0:913E40", "0:833C40", "192:813E40"}},
      {"quantisation of a small time",
       {{Rational(26, 10000), 0, 0, 0, 60}},
       {tempo, "0:C000", "0:903C40", "0:803C40"}},
      {"quantisation rounds half a tick up",
       {{Rational(27, 10000), 0, 0, 0, 60}},
       {tempo, "1:C000", "0:903C40", "0:803C40"}},
      {"one and eight time units",
       {{1, 0, 0, 0, 60}, {8, 0, 0, 0, 62}},
       {tempo, "192:C000", "0:903C40", "0:803C40", "1344:903E40", "0:803E40"}},
  };
}

template <class TimeDyn>
class TrackBuilding : public ::testing::Test {};
using TimeTypes = ::testing::Types<NonNegative::T<float>, Tunabel::Basic::Duration::T>;
// Each case must give the same track whether times are floats or exact durations.
TYPED_TEST_SUITE(TrackBuilding, TimeTypes);

TYPED_TEST(TrackBuilding, Cases) {
  for (const TrackCase& c : trackCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(W::trackFromPfBE(backEnd<TypeParam>(c.notes))), c.track);
  }
}

// With exact times the rounding is tested at exactly half a tick: 1/384 of a unit is 0.5 tick and
// becomes tick 1. Absolute times are rounded before deltas are taken, so notes at 1/384 and 2/384
// both land on tick 1 and the second delta is 0.
TEST(TrackBuilding, ExactHalfTicksRoundUp) {
  using Exact = Tunabel::Basic::Duration::T;
  EXPECT_EQ(
      shown(W::trackFromPfBE(backEnd<Exact>({{0, 0, 0, 0, 60}, {Rational(1, 384), 0, 0, 0, 62}}))),
      (std::vector<std::string>{tempo, "0:C000", "0:903C40", "0:803C40", "1:903E40", "0:803E40"}));
  EXPECT_EQ(
      shown(W::trackFromPfBE(
          backEnd<Exact>({{Rational(1, 384), 0, 0, 0, 60}, {Rational(2, 384), 0, 0, 0, 62}}))),
      (std::vector<std::string>{tempo, "1:C000", "0:903C40", "0:803C40", "0:903E40", "0:803E40"}));
}

using namespace WriteTest;

// Builds a whole file from fixture events with automatic grouping and returns its bytes.
Midi::Writer::Bytes bytesOf(std::vector<Timed> events) {
  return Midi::Writer::toBytes(W::fromGMPerformanceAuto(performance(std::move(events))));
}

TEST(Multitrack, ByteExactFiles) {
  // An empty performance gives only these fourteen bytes.
  EXPECT_EQ(hex(bytesOf({})), "4D 54 68 64 00 00 00 06 00 01 00 00 00 60");
  const auto twoNotes =
      bytesOf({tone(0, 0.5f, GM::Instrument::Clarinet),
               tone(0.5f, 0.5f, GM::Instrument::Clarinet, 1, Tunabel::Basic::Pitch::Class::D)});
  EXPECT_EQ(
      hex(twoNotes),
      "4D 54 68 64 00 00 00 06 00 01 00 01 00 60 4D 54 72 6B 00 00 00 1E 00 FF 51 03 07 A1 20 "
      "00 C0 47 00 90 3C 40 60 80 3C 40 00 90 3E 40 60 80 3E 40 00 FF 2F 00");
  // The separate reader must find one track in which both notes are ended.
  const auto reading = Testing::MidiReaders::read(twoNotes);
  ASSERT_EQ(reading.tracks.size(), 1u);
  EXPECT_EQ(Testing::MidiReaders::summarise(reading.tracks[0]).noteOffs, 2);
}

TEST(Multitrack, GroupsByInstrumentInOrderOfFirstAppearance) {
  // A drum first, then two instruments alternating, then another drum.
  const auto bytes = bytesOf(
      {drum(0, GM::Drum::AcousticSnare), tone(0.25f, 0.5f, GM::Instrument::Violin),
       tone(0.25f, 0.5f, GM::Instrument::Clarinet), tone(0.5f, 0.5f, GM::Instrument::Violin),
       tone(0.25f, 0.5f, GM::Instrument::Clarinet), drum(1, GM::Drum::ClosedHiHat)});
  // Tone delays are relative, so events fall at 0, 0.25, 0.5, 1, 1.25 and 2.25. Tracks follow
  // first appearance: drums with pair (9, 0), then violin (0, 40), then clarinet (1, 71).
  const auto reading = Testing::MidiReaders::read(bytes);
  ASSERT_EQ(reading.tracks.size(), 3u);
  using Summary = Testing::MidiReaders::TrackSummary;
  const Summary drums = Testing::MidiReaders::summarise(reading.tracks[0]);
  EXPECT_EQ(drums.programChanges, (std::vector<std::pair<int, int>>{{9, 0}}));
  EXPECT_EQ(drums.noteOns, 2);
  EXPECT_EQ(drums.lastTick, 528);  // the hi-hat at 2.25 ends at 2.75
  const Summary violin = Testing::MidiReaders::summarise(reading.tracks[1]);
  EXPECT_EQ(violin.programChanges, (std::vector<std::pair<int, int>>{{0, 40}}));
  EXPECT_EQ(violin.noteOns, 2);
  // Index 2 skips the first two events of the track. Tick 48 is 0.25 * 192, and tick 192 is time
  // 1, after the violin's first note-off at 0.75.
  EXPECT_EQ(reading.tracks[1][2].tick, 48);   // first note-on at 0.25
  EXPECT_EQ(reading.tracks[1][4].tick, 192);  // the second at 1
  const Summary clarinet = Testing::MidiReaders::summarise(reading.tracks[2]);
  EXPECT_EQ(clarinet.programChanges, (std::vector<std::pair<int, int>>{{1, 71}}));
  EXPECT_EQ(clarinet.noteOns, 2);
}

// Grouping reads the performance once; each event's delay in its group must be summed exactly as a
// stable partition repeated group by group sums it. Delays of very different sizes make any other
// order of the float sums visible.
TEST(Multitrack, GroupsSumDelaysAsRepeatedPartitionsDo) {
  const GM::Instrument instruments[] = {GM::Instrument::Violin, GM::Instrument::Clarinet,
                                        GM::Instrument::Flute};
  // The delays run from 1e-3 to 1.5e7, so adding them in another order changes the float result.
  const float delays[] = {0, 1e-3f, 0.7f, 3, 1e5f, 1.5e7f};
  // A fixed seed and a linear congruential step make all 200 rounds the same on every run. dice(n)
  // takes the high bits of the state modulo n.
  std::uint64_t state = 7;
  auto dice = [&state](std::uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<Timed> events;
    // Each round has 0 to 11 events, about one in five of them a drum.
    for (int k = static_cast<int>(dice(12)); k > 0; --k) {
      const float delay = delays[dice(6)];
      events.push_back(dice(5) == 0 ? drum(delay, GM::Drum::ClosedHiHat)
                                    : tone(delay, 1, instruments[dice(3)]));
    }
    // The partitions, one after another.
    std::vector<std::vector<Timed>> expected;
    // Each pass takes the instrument of the first remaining event as the key, splits the events
    // stably into that group and the others, and repeats on the others until none remain.
    for (std::vector<Timed> remaining = events; !remaining.empty();) {
      const auto key = R::maybeInstrument(remaining.front().body.eventNote.body);
      std::vector<Timed> group, others;
      std::optional<Float> skippedByGroup, skippedByOthers;
      for (Timed e : remaining) {
        const bool matches = R::maybeInstrument(e.body.eventNote.body) == key;
        auto& own = matches ? skippedByGroup : skippedByOthers;
        auto& other = matches ? skippedByOthers : skippedByGroup;
        // The list that does not take this event skips it, so the event's delay is added to that
        // list's running skip, left to right.
        other = other ? *other + e.delay : e.delay;
        // An event taken after skipped events gets their running sum plus its own delay, as (s1 +
        // s2) + d. The others list carries these adjusted delays into the next pass.
        if (own) e.delay = *own + e.delay;
        // The running skip restarts after each event the list takes.
        own.reset();
        (matches ? group : others).push_back(e);
      }
      expected.push_back(group);
      remaining = others;
    }
    // groups must give the same groups in the same order, with bitwise-equal delays.
    const auto groups = W::Detail::groups(W::Detail::reader(performance(events)));
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t g = 0; g < groups.size(); ++g) EXPECT_EQ(groups[g].events, expected[g]);
  }
}

TEST(Multitrack, ASixteenthInstrumentFailsWhenItsTrackIsMade) {
  std::vector<Timed> events;
  // Programs 0 to 15 give sixteen distinct instruments. The first tone has delay 0 and each later
  // one comes one unit after the last.
  for (int program = 0; program < 16; ++program)
    events.push_back(tone(program == 0 ? 0 : 1, 1, GM::instrumentFromProgram(program)));
  // Building the file does not fail; the failure comes only when writing reaches the sixteenth
  // track.
  const auto file = W::fromGMPerformanceAuto(performance(events));
  Midi::Writer::Bytes written;
  Testing::expectFailure("More instruments than channels", [&] {
    Midi::Writer::write(file, [&](std::span<const std::uint8_t> b) {
      written.insert(written.end(), b.begin(), b.end());
    });
  });
  // The header and the fifteen tracks before it, on channels 0 to 8 and 10 to 15.
  std::size_t tracks = 0;
  // Counts four-byte windows that spell MTrk in what was written before the failure.
  for (std::size_t i = 0; i + 4 <= written.size(); ++i)
    if (std::string(written.begin() + i, written.begin() + i + 4) == "MTrk") ++tracks;
  EXPECT_EQ(tracks, 15u);
}

}  // namespace
