/*
 * Checks the writers that take a performance context together with music, rather than a ready
 * performance. Each test writes a file to bytes, reads it back with the MIDI readers and compares
 * events or program-change summaries. The checks cover three things: the automatic writer matching
 * the performance writer, the caller's context shaping the notes, and the instrument and channel
 * tables choosing channels and programs for the split and mixed writers.
 */
#include "Tunabel/Interface/MIDI/Write/Music.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "Midi/Readers.hpp"
#include "Midi/Writer.hpp"
#include "Song/Lirvanta3.hpp"
#include "Testing/Failure.hpp"
#include "Tunabel/Interface/MIDI/Write/Fixture.hpp"
#include "Tunabel/Performance/Fancy.hpp"

namespace {

using namespace WriteTest;
namespace W = Tunabel::Interface::MIDI::Write;
namespace IM = Tunabel::Interface::MIDI::InstrumentMap;
namespace M = Tunabel::Music;
namespace MR = Testing::MidiReaders;
namespace P = Tunabel::Performance;
using Pairs = std::vector<std::pair<int, int>>;
using Exact = Tunabel::Basic::Duration::T;
using Ratio::Rational;

// Returns the Fancy context for the given time and dynamics types, so each test can pick float or
// exact rational time.
template <class Time, class Dyn>
const P::Context<Time, Dyn, R::GeneralMidiNote>& fancy() {
  return P::Fancy::context<Time, Dyn, R::GeneralMidiNote>();
}

// Writing the song from music must give the same bytes as first turning it into a float
// performance and writing that, and the size pins the whole file.
TEST(MusicWriters, TheSongAutomaticallyIsTheSongProgramsFile) {
  const auto bytes =
      Midi::Writer::toBytes(W::fromGMMusicAuto(std::tuple(fancy<Float, float>(), Main::song())));
  EXPECT_EQ(bytes.size(), 2476u);
  EXPECT_EQ(bytes, Midi::Writer::toBytes(
                       W::fromGMPerformanceAuto(P::Fancy::floatFromMusic(Main::song()))));
}

TEST(MusicWriters, TheCallersContextStartsThePerformance) {
  // Transposed an octave up, at loudness 1/2 and twice as slow; exact time.
  const auto context = P::updateDur(
      [](const Exact& d) { return d + d; },
      P::updateTranspose([](std::int32_t) { return 12; },
                         P::updateDynamics([](const Rational&) { return Rational(1, 2); },
                                           fancy<Exact, Rational>())));
  // Both quarter notes of the line are played under the changed context.
  const MR::Reading r = MR::read(Midi::Writer::toBytes(W::fromGMMusicAuto(std::tuple(
      context, M::line({gmTone(GM::Instrument::Flute), gmTone(GM::Instrument::Flute)})))));
  ASSERT_EQ(r.tracks.size(), 1u);
  // Pitch 72 is 60 + 12, because the context transposes (1, C) up an octave. Velocity 32 is half
  // of the 64 that loudness 1 gives elsewhere, matching the dynamics set to 1/2.
  EXPECT_EQ(r.tracks[0][2], (MR::Event{0, "Note_on_c", {0, 72, 32}}));
  // The note-off tick reflects the doubled duration from updateDur.
  EXPECT_EQ(r.tracks[0][3], (MR::Event{384, "Note_off_c", {0, 72, 32}}));
}

TEST(MusicWriters, EveryPlayerNameGivesTheFancyPlayer) {
  // The default player would leave the loudness alone.
  const auto music =
      M::setPlayer("Default", M::loudness1(Rational(1, 2), gmTone(GM::Instrument::Flute)));
  // Velocity 32 below shows the loudness of 1/2 was applied even though the music asks for the
  // "Default" player.
  const MR::Reading r = MR::read(
      Midi::Writer::toBytes(W::fromGMMusicMixedAuto(std::tuple(fancy<Float, float>(), music))));
  // The mixed writer puts everything in one track, hence format 0.
  EXPECT_EQ(r.format, 0);
  EXPECT_EQ(r.tracks.at(0)[2], (MR::Event{0, "Note_on_c", {0, 60, 32}}));
}

TEST(MusicWriters, TablesAndChannelTables) {
  // A lambda, so that each writer gets its own copy of the music.
  const auto music = [] {
    return M::chord({gmTone(GM::Instrument::Clarinet), gmDrum(GM::Drum::AcousticSnare)});
  };
  const auto drums = IM::ChannelProgramPitchAssignment<GM::Drum>::fromVector(
      {{GM::Drum::AcousticSnare,
        {Midi::Message::toChannel(3), Midi::Message::toProgram(5), Midi::Message::toPitch(40)}}});
  const auto instruments = IM::ChannelProgramAssignment<GM::Instrument>::fromVector(
      {{GM::Instrument::Clarinet, {Midi::Message::toChannel(2), Midi::Message::toProgram(71)}}});
  const auto channels = IM::ChannelAssignment<GM::Instrument>::fromVector(
      {{GM::Instrument::Clarinet, Midi::Message::toChannel(6)}});

  // The rhythmic writer takes the clarinet's channel and program from the instrument table and the
  // snare's from the drum table, one track each.
  const MR::Reading tables = MR::read(Midi::Writer::toBytes(
      W::fromRhythmicMusic(std::tuple(drums, instruments, fancy<Float, float>(), music()))));
  ASSERT_EQ(tables.tracks.size(), 2u);
  EXPECT_EQ(MR::summarise(tables.tracks[0]).programChanges, (Pairs{{2, 71}}));
  EXPECT_EQ(MR::summarise(tables.tracks[1]).programChanges, (Pairs{{3, 5}}));
  // The mixed variant keeps both program changes in its single track, in the same order.
  const MR::Reading tablesMixed = MR::read(Midi::Writer::toBytes(
      W::fromRhythmicMusicMixed(std::tuple(drums, instruments, fancy<Float, float>(), music()))));
  EXPECT_EQ(tablesMixed.format, 0);
  EXPECT_EQ(MR::summarise(tablesMixed.tracks.at(0)).programChanges, (Pairs{{2, 71}, {3, 5}}));

  // With only a channel table, the clarinet gets channel 6 with its General MIDI program 71, and
  // the drum goes to channel 9 with program 0.
  const MR::Reading gm = MR::read(
      Midi::Writer::toBytes(W::fromGMMusic(std::tuple(channels, fancy<Float, float>(), music()))));
  ASSERT_EQ(gm.tracks.size(), 2u);
  EXPECT_EQ(MR::summarise(gm.tracks[0]).programChanges, (Pairs{{6, 71}}));
  EXPECT_EQ(MR::summarise(gm.tracks[1]).programChanges, (Pairs{{9, 0}}));
  const MR::Reading gmMixed = MR::read(Midi::Writer::toBytes(
      W::fromGMMusicMixed(std::tuple(channels, fancy<Float, float>(), music()))));
  EXPECT_EQ(MR::summarise(gmMixed.tracks.at(0)).programChanges, (Pairs{{6, 71}, {9, 0}}));

  // An instrument the channel table does not know.
  Testing::expectFailure("InstrumentMap.lookup: Instrument unknown", [&] {
    // The violin is missing from the channel table, so the lookup fails while the bytes are
    // produced.
    Midi::Writer::toBytes(W::fromGMMusic(
        std::tuple(channels, fancy<Float, float>(), gmTone(GM::Instrument::Violin))));
  });
}

}  // namespace
