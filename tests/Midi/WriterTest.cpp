/*
 * Tests Midi::Writer against exact bytes: delta encoding, each event's bytes, header fields, whole
 * files of one or two tracks, and refusals of what a file cannot hold. Further tests check that
 * write hands output to its sink chunk by chunk, header first and each track once complete, so a
 * failure in a later track leaves earlier chunks delivered. Chunks carried in a file's encoded
 * field must be used only for the exact track list they were built for. The last test reads a
 * written file back with both readers of the Readers helper.
 */
#include "Midi/Writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Midi/File.hpp"
#include "Midi/Message.hpp"
#include "Midi/Readers.hpp"
#include "Support/Fatal.hpp"
#include "Testing/Failure.hpp"
#include "Testing/Poisoned.hpp"

namespace {

namespace F = Midi::File;
namespace M = Midi::Message;
namespace W = Midi::Writer;
using Bytes = W::Bytes;
using Testing::failureOf;
using Entry = std::pair<F::Delta, F::Event>;

// Builds a track from (delta, event) entries, where each delta counts ticks since the previous
// entry.
F::Track track(std::vector<Entry> entries) {
  return F::Track::fromVector(std::move(entries));
}

// Every file built here is parallel with 96 ticks per quarter, so its header's format field is 1
// and its division bytes are 0x00, 0x60.
F::T parallelFile(std::vector<F::Track> tracks) {
  return {F::Format::Parallel, F::TicksPerQuarter(96), Lazy::List<F::Track>::fromVector(tracks)};
}

// Tempo 500000 is 0x07A120, so the tempo event's three data bytes are 0x07, 0xA1, 0x20 in every
// expected array.
Entry tempo(long delta) {
  return {delta, F::SetTempo{F::Tempo(500000)}};
}
Entry program(long delta, int channel, int program) {
  return {delta, M::programChange(M::toChannel(channel), M::toProgram(program))};
}
// Both note helpers use velocity 64, written as 0x40.
Entry on(long delta, int channel, int key) {
  return {delta, M::noteOn(M::toChannel(channel), M::toPitch(key), M::toVelocity(64))};
}
Entry off(long delta, int channel, int key) {
  return {delta, M::noteOff(M::toChannel(channel), M::toPitch(key), M::toVelocity(64))};
}

// With no tracks, the output is the header alone, with a track count of 0.
TEST(MidiWriter, EmptyParallelFileIsTheHeaderAlone) {
  EXPECT_EQ(W::toBytes(parallelFile({})), (Bytes{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06,
                                                 0x00, 0x01, 0x00, 0x00, 0x00, 0x60}));
}

// The entries end without an end-of-track event, and the writer appends one. The length field 0x1E
// = 30 counts tempo 7, program 3, four note events of 4 each, and the end of track 4.
TEST(MidiWriter, TwoNotesOnOneTrack) {
  const F::T file = parallelFile({track(
      {tempo(0), program(0, 0, 71), on(0, 0, 60), off(96, 0, 60), on(0, 0, 62), off(96, 0, 62)})});
  EXPECT_EQ(W::toBytes(file),
            (Bytes{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x00,
                   0x60, 0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x1E, 0x00, 0xFF, 0x51, 0x03,
                   0x07, 0xA1, 0x20, 0x00, 0xC0, 0x47, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C,
                   0x40, 0x00, 0x90, 0x3E, 0x40, 0x60, 0x80, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00}));
}

// The header counts 2 tracks, and the chunks follow in list order. The second track's program
// change, on channel 1, comes 1536 ticks in.
TEST(MidiWriter, TracksFollowTheHeaderInListOrder) {
  const F::T file =
      parallelFile({track({tempo(0), program(0, 0, 71), on(0, 0, 60), off(192, 0, 60)}),
                    track({tempo(0), program(1536, 1, 40), on(0, 1, 67)})});
  const Bytes expected = {
      0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x60,
      // first track: 23 bytes
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x17, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
      0x00, 0xC0, 0x47, 0x00, 0x90, 0x3C, 0x40, 0x81, 0x40, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F,
      0x00,
      // second track: 19 bytes, its first delta 1536 ticks
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x13, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
      0x8C, 0x00, 0xC1, 0x28, 0x00, 0x91, 0x43, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(W::toBytes(file), expected);
}

// Each value sits on an encoding boundary: 0x7F, 0x3FFF and 0x1FFFFF are the largest values of
// one, two and three bytes. Seven bits go into each byte, most significant first, with the top bit
// set on all but the last byte. So 1536 = 12·128 + 0 gives 0x8C, 0x00, and 192 = 1·128 + 64 gives
// 0x81, 0x40. 0xFFFFFFF is the largest four-byte value and the largest delta accepted.
TEST(MidiWriter, VariableLengthQuantities) {
  const std::pair<long, Bytes> cases[] = {
      {0, {0x00}},
      {0x40, {0x40}},
      {96, {0x60}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {192, {0x81, 0x40}},
      {1536, {0x8C, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x100000, {0xC0, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x8000000, {0xC0, 0x80, 0x80, 0x00}},
      {0xFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [value, expected] : cases) {
    Bytes out;
    W::appendDelta(out, F::Delta(value));
    EXPECT_EQ(out, expected) << value;
  }
}

TEST(MidiWriter, EventBytes) {
  const auto ch = M::toChannel(5);
  // Channel 5 sits in the low four bits of each status byte, and channel 15 gives 0xCF. Bend
  // 0x2001 = 8193 is written low seven bits first: 8193 & 0x7F = 1, then 8193 >> 7 = 64 = 0x40.
  // Mode messages come out as control changes on controllers 120 to 127. Each has its own value
  // byte: 0x7F for LocalControl on, and the count 16 for MonoOn.
  const std::pair<F::Event, Bytes> cases[] = {
      {M::noteOff(ch, M::toPitch(60), M::toVelocity(0)), {0x85, 0x3C, 0x00}},
      // Velocity 0 stays a note-on; a note-off is never written as one.
      {M::noteOn(ch, M::toPitch(127), M::toVelocity(0)), {0x95, 0x7F, 0x00}},
      {M::T{ch, M::Voice(M::PolyAftertouch{M::toPitch(60), M::toPressure(9)})}, {0xA5, 0x3C, 0x09}},
      {M::T{ch, M::Voice(M::ControlChange{M::toController(7), M::toControllerValue(100)})},
       {0xB5, 0x07, 0x64}},
      {M::programChange(M::toChannel(15), M::toProgram(127)), {0xCF, 0x7F}},
      {M::T{ch, M::Voice(M::ChannelAftertouch{M::toPressure(1)})}, {0xD5, 0x01}},
      {M::T{ch, M::Voice(M::PitchBend{M::toBend(0x2001)})}, {0xE5, 0x01, 0x40}},
      {M::T{ch, M::Mode(M::AllSoundOff{})}, {0xB5, 0x78, 0x00}},
      {M::T{ch, M::Mode(M::LocalControl{true})}, {0xB5, 0x7A, 0x7F}},
      {M::T{ch, M::Mode(M::AllNotesOff{})}, {0xB5, 0x7B, 0x00}},
      {M::T{ch, M::Mode(M::MonoOn{M::toChannelCount(16)})}, {0xB5, 0x7E, 0x10}},
      {M::T{ch, M::Mode(M::PolyOn{})}, {0xB5, 0x7F, 0x00}},
      {F::SetTempo{F::Tempo(500000)}, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
      {F::SetTempo{F::Tempo(0xFFFFFF)}, {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}},
  };
  // Text::show names the event in a failing expectation.
  for (const auto& [event, expected] : cases) {
    Bytes out;
    W::appendEvent(out, event);
    EXPECT_EQ(out, expected) << Text::show(event);
  }
}

// The division takes two bytes. Ticks per quarter up to 0x7FFF are written as they are. For SMPTE,
// the negated frame rate goes in the high byte and ticks per frame in the low byte, so 0xE7 is -25
// and 0x28 is 40, and 29 fps gives 0xE3, which is -29.
TEST(MidiWriter, HeaderFields) {
  EXPECT_EQ(W::header(F::Format::Single, 1, F::TicksPerQuarter(0x7FFF)),
            (Bytes{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x7F, 0xFF}));
  EXPECT_EQ(
      W::header(F::Format::Serial, 0xFFFF, F::Smpte{F::FrameRate::Fps25, F::TicksPerFrame(40)}),
      (Bytes{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 2, 0xFF, 0xFF, 0xE7, 0x28}));
  EXPECT_EQ(W::header(F::Format::Parallel, 3, F::Smpte{F::FrameRate::Fps29, F::TicksPerFrame(1)}),
            (Bytes{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 3, 0xE3, 0x01}));
}

// What a file cannot hold is refused, never written as a wrapped field.
TEST(MidiWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  // The limits checked are: deltas from 0 to 0x0FFFFFFF; at most 65535 tracks; exactly one track
  // for the single format, with zero refused too; ticks per quarter from 1 to 32767; ticks per
  // frame up to 255; and tempo within 24 bits. The 30-digit Delta is refused with its full value
  // printed, so the check comes before any narrowing.
  const Case cases[] = {
      {[] {
         Bytes out;
         W::appendDelta(out, F::Delta(-1));
       },
       "Midi.Writer: negative delta time of -1 ticks"},
      {[] {
         Bytes out;
         W::appendDelta(out, F::Delta(0x10000000));
       },
       "Midi.Writer: delta time of 268435456 ticks exceeds the largest a file can hold, 268435455"},
      {[] {
         Bytes out;
         W::appendDelta(out, F::Delta("123456789012345678901234567890"));
       },
       "Midi.Writer: delta time of 123456789012345678901234567890 ticks exceeds the largest a file "
       "can hold, 268435455"},
      {[] { W::header(F::Format::Parallel, 0x10000, F::TicksPerQuarter(96)); },
       "Midi.Writer: 65536 tracks exceed the largest count a file can hold, 65535"},
      {[] { W::header(F::Format::Single, 2, F::TicksPerQuarter(96)); },
       "Midi.Writer: a single-track file needs exactly one track, not 2"},
      {[] { W::header(F::Format::Single, 0, F::TicksPerQuarter(96)); },
       "Midi.Writer: a single-track file needs exactly one track, not 0"},
      {[] { F::TicksPerQuarter(0); },
       "TicksPerQuarter: value 0 outside range (TicksPerQuarter {fromTicksPerQuarter = "
       "1},TicksPerQuarter {fromTicksPerQuarter = 32767})"},
      {[] { F::TicksPerQuarter(0x8000); },
       "TicksPerQuarter: value 32768 outside range (TicksPerQuarter {fromTicksPerQuarter = "
       "1},TicksPerQuarter {fromTicksPerQuarter = 32767})"},
      {[] { F::TicksPerFrame(256); },
       "TicksPerFrame: value 256 outside range (TicksPerFrame {fromTicksPerFrame = "
       "1},TicksPerFrame {fromTicksPerFrame = 255})"},
      {[] { F::Tempo(0x1000000); },
       "Tempo: value 16777216 outside range (Tempo {fromTempo = 0},Tempo {fromTempo = 16777215})"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.action), c.message);
}

// The body limit is checked as events are added; a smaller limit shows it without 4 GiB of data.
TEST(MidiWriter, RefusesATrackBodyBeyondTheLengthField) {
  // Tempo (7 bytes) + note-on (4) + End of Track (4) = 15 bytes.
  const auto body = [] { return track({tempo(0), on(0, 0, 60)}); };
  // With an explicit body limit, a 15-byte body fits a limit of 15 exactly. The chunk is then 8
  // bytes of chunk header plus the body.
  EXPECT_EQ(W::Detail::trackChunk(body(), 15).size(), 8u + 15u);
  // One byte less, and the same body is refused; the message names the limit, not the body's size.
  EXPECT_EQ(failureOf([&] { W::Detail::trackChunk(body(), 14); }),
            "Midi.Writer: a track body longer than 14 bytes does not fit its length field");
  // A delta that does not fit fails before its track is handed on.
  EXPECT_EQ(failureOf([] { W::trackChunk(track({tempo(-3)})); }),
            "Midi.Writer: negative delta time of -3 ticks");
}

// The header goes out before any track is read, and every track as soon as it is complete: a
// failure inside the second track leaves the header and the first track written.
TEST(MidiWriter, WritesChunkByChunk) {
  // The second track yields a tempo and a note-on, then a tail from Testing::poisoned that fails
  // with "poisoned" when read, as the expected message shows.
  const auto failing = Lazy::append(track({tempo(0), on(0, 0, 60)}), Testing::poisoned<Entry>());
  std::vector<Bytes> chunks;
  const F::T file = parallelFile({track({tempo(0)}), failing});
  EXPECT_EQ(failureOf([&] {
              // The sink keeps a copy of each chunk it is handed, so the chunks can be compared
              // after write has failed.
              W::write(file, [&](std::span<const std::uint8_t> chunk) {
                chunks.emplace_back(chunk.begin(), chunk.end());
              });
            }),
            "poisoned");
  // Only the header and the first track arrive. The second track's chunk is never handed on,
  // because its length field comes before a body that could not be completed.
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], (Bytes{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x60}));
  // The first track's length 11 is the tempo's 7 plus the 4 of the end of track the writer adds.
  EXPECT_EQ(chunks[1], (Bytes{0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 11, 0x00, 0xFF, 0x51, 0x03, 0x07,
                              0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}));
}

// Chunks a track builder made for its tracks: two marker bytes each, the one at `failAt` failing.
class Marked final : public F::Encoded {
 public:
  Marked(Lazy::List<F::Track> tracks, std::size_t failAt)
      : Encoded(std::move(tracks)), failAt_(failAt) {}
  void appendChunk(Bytes& out, std::size_t index) const override {
    if (index == failAt_) Support::fatal("chunk " + std::to_string(index));
    out.insert(out.end(), {0xEE, static_cast<std::uint8_t>(index)});
  }

 private:
  std::size_t failAt_;
};

// Runs write with a sink that keeps each chunk and returns the chunks delivered before any
// failure. It stores failureOf's message in failure.
std::vector<Bytes> chunksOf(F::T file, std::string& failure) {
  std::vector<Bytes> chunks;
  failure = failureOf([&] {
    W::write(std::move(file), [&](std::span<const std::uint8_t> chunk) {
      chunks.emplace_back(chunk.begin(), chunk.end());
    });
  });
  return chunks;
}

// A file's chunks stand in for the very list they were made for, never for tracks put in its
// place, however equal; the header always comes from the file's own fields.
TEST(MidiWriter, WritesTheCarriedChunksOfItsOwnTracksOnly) {
  const F::T plain = parallelFile({track({tempo(0)}), track({tempo(0), on(0, 0, 60)})});
  F::T file = plain;
  // The Marked chunks are built for file.tracks itself. failAt 2 is past the two tracks, so no
  // chunk fails.
  file.encoded = std::make_shared<const Marked>(file.tracks, 2);
  const Bytes header = W::header(F::Format::Parallel, 2, F::TicksPerQuarter(96));
  std::string failure;
  // The header is computed from the file's own format, count and division, while the track chunks
  // are the markers rather than encoded tracks.
  EXPECT_EQ(chunksOf(file, failure), (std::vector<Bytes>{header, {0xEE, 0}, {0xEE, 1}}));
  // failureOf gives "no failure" when the action completes.
  EXPECT_EQ(failure, "no failure");

  // Changing format and division keeps the carried chunks in use, but the header follows the new
  // fields.
  F::T serial = file;
  serial.format = F::Format::Serial;
  serial.division = F::Smpte{F::FrameRate::Fps25, F::TicksPerFrame(40)};
  EXPECT_EQ(
      chunksOf(serial, failure),
      (std::vector<Bytes>{W::header(serial.format, 2, serial.division), {0xEE, 0}, {0xEE, 1}}));

  F::T copied = file;
  // Appending an empty list makes a new list holding the same tracks. The markers are no longer
  // used, and the tracks are encoded, giving the plain file's bytes.
  copied.tracks = Lazy::append(file.tracks, Lazy::List<F::Track>());
  EXPECT_EQ(W::toBytes(copied), W::toBytes(plain));
  F::T shorter = file;
  // A tail of the list is not the list the chunks were made for either, so the remaining track is
  // encoded afresh.
  shorter.tracks = file.tracks.tail();
  EXPECT_EQ(W::toBytes(shorter), W::toBytes(parallelFile({track({tempo(0), on(0, 0, 60)})})));
  F::T none = file;
  // An empty track list gives the header alone, just as for a file built without tracks.
  none.tracks = {};
  EXPECT_EQ(W::toBytes(none), W::toBytes(parallelFile({})));
}

// A failing chunk stops the writing as its track would: the chunks before it are handed on.
TEST(MidiWriter, AFailingCarriedChunkLeavesTheChunksBeforeItWritten) {
  // Three tracks, with the chunk at index 1 failing: the header and chunk 0 are delivered, and the
  // failure's message is the marker's.
  F::T file = parallelFile({track({tempo(0)}), track({tempo(0)}), track({tempo(0)})});
  file.encoded = std::make_shared<const Marked>(file.tracks, 1);
  std::string failure;
  EXPECT_EQ(
      chunksOf(file, failure),
      (std::vector<Bytes>{W::header(F::Format::Parallel, 3, F::TicksPerQuarter(96)), {0xEE, 0}}));
  EXPECT_EQ(failure, "chunk 1");
}

// Two independent readers see the notes, programs and times that were written.
TEST(MidiWriter, ReadersAgreeOnATwoTrackFile) {
  namespace R = Testing::MidiReaders;
  // Covers cases the readers must agree on: a chord whose notes end together, a bend of 8193, and
  // a mode message after a 0x200000 delta. The second track adds channel 9 and the largest delta,
  // 0x0FFFFFFF.
  const auto ch = M::toChannel(0);
  const F::T file = parallelFile(
      {track(
           {tempo(0),
            program(0, 0, 71),
            on(0, 0, 60),
            on(0, 0, 64),
            off(96, 0, 64),
            off(0, 0, 60),
            {0, M::T{ch, M::Voice(M::PitchBend{M::toBend(8193)})}},
            {0, M::T{ch, M::Voice(M::ControlChange{M::toController(7), M::toControllerValue(90)})}},
            {0x200000, M::T{ch, M::Mode(M::AllNotesOff{})}}}),
       track({tempo(0), program(1536, 1, 40), on(0, 1, 67), program(0, 9, 0), on(0, 9, 35),
              off(0x0FFFFFFF, 9, 35), off(0, 1, 67)})});
  // read itself adds a failure if the layout is wrong or the readers disagree; the checks below
  // look at the common reading.
  const R::Reading reading = R::read(W::toBytes(file));
  EXPECT_EQ(reading.format, 1);
  EXPECT_EQ(reading.division, 96);
  ASSERT_EQ(reading.tracks.size(), 2u);
  EXPECT_EQ(reading.tracks[0].front(), (R::Event{0, "Tempo", {500000}}));
  // Index 6 is the bend, after tempo, program, two note-ons and two note-offs. Its tick is 96
  // because the first note-off's delta is the only nonzero one before it.
  EXPECT_EQ(reading.tracks[0][6], (R::Event{96, "Pitch_bend_c", {0, 8193}}));
  // All-notes-off reads as a control change on controller 123 with value 0, at 96 + 0x200000
  // ticks.
  EXPECT_EQ(reading.tracks[0][8], (R::Event{96 + 0x200000, "Control_c", {0, 123, 0}}));
  // The end of track follows with delta 0, so the last tick equals the all-notes-off tick.
  EXPECT_EQ(R::summarise(reading.tracks[0]),
            (R::TrackSummary{{0}, {{0, 71}}, 2, 2, 96 + 0x200000}));
  // Absolute ticks reach 1536 + 0x0FFFFFFF, beyond 28 bits, so both readers must sum the deltas
  // without wrapping.
  EXPECT_EQ(R::summarise(reading.tracks[1]),
            (R::TrackSummary{{1, 9}, {{1, 40}, {9, 0}}, 2, 2, 1536 + 0x0FFFFFFF}));
}

}  // namespace
