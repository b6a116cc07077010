#include "Tunabel/Interface/MIDI/Render.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Midi/Readers.hpp"
#include "Midi/Writer.hpp"
#include "Testing/Failure.hpp"
#include "Testing/IOFailure.hpp"
#include "Testing/TemporaryDirectory.hpp"
#include "Testing/WorkingDirectory.hpp"
#include "Tunabel/Interface/MIDI/Write/Fixture.hpp"

namespace {

using namespace WriteTest;
namespace Render = Tunabel::Interface::MIDI::Render;
namespace W = Tunabel::Interface::MIDI::Write;
namespace IM = Tunabel::Interface::MIDI::InstrumentMap;
namespace M = Tunabel::Music;
namespace MR = Testing::MidiReaders;
using Pairs = std::vector<std::pair<int, int>>;
using Ratio::Rational;

Midi::Writer::Bytes contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fill(const std::string& path, std::size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// The first `count` General MIDI instruments one after another.
M::GeneralMIDI::T instruments(int count) {
  std::vector<M::GeneralMIDI::T> tones;
  for (int program = 0; program < count; ++program)
    tones.push_back(gmTone(GM::instrumentFromProgram(program)));
  return M::line(std::move(tones));
}

// Fails with "Ratio.%: zero denominator" as soon as it is performed.
M::GeneralMIDI::T unperformable() {
  return M::changeTempo(Rational(0), gmTone(GM::Instrument::Flute));
}

M::GeneralMIDI::T clarinetAndSnare() {
  return M::chord({gmTone(GM::Instrument::Clarinet), gmDrum(GM::Drum::AcousticSnare)});
}

// Random General MIDI music: tones of three instruments and a drum in lines and chords, rests,
// tempo, transposition and phrase controls, durations from zero to a dotted half.
M::GeneralMIDI::T someMusic(std::uint64_t& state, int depth) {
  auto dice = [&state](int n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  namespace D = Tunabel::Basic::Duration;
  const D::T durations[] = {D::T::fromInteger(0), D::sn(), D::en(), D::qn(), D::dhn(),
                            D::fraction(1, 3)};
  const GM::Instrument instruments[] = {GM::Instrument::Clarinet, GM::Instrument::Violin,
                                        GM::Instrument::Flute};
  switch (depth <= 0 ? dice(3) : dice(9)) {
    case 0:
      return M::atom<R::GeneralMidiNote>(
          durations[dice(6)],
          R::GeneralMidiNote(
              Rational(dice(3) + 1, 2),
              R::Tone(instruments[dice(3)], {dice(3), Tunabel::Basic::Pitch::Class::E})));
    case 1:
      return dice(2) ? M::rest<R::GeneralMidiNote>(durations[dice(6)])
                     : gmDrum(GM::Drum::ClosedHiHat);
    case 2:
      return M::changeTempo(Rational(dice(3) + 1, 2), someMusic(state, depth - 1));
    case 3:
      return M::transpose(dice(7) - 3, someMusic(state, depth - 1));
    case 4:
      return M::crescendo(Rational(1, 2), someMusic(state, depth - 1));
    case 5:
      return M::staccato(Rational(1, 3), someMusic(state, depth - 1));
    default: {
      std::vector<M::GeneralMIDI::T> children;
      for (int k = dice(6) + 1; k > 0; --k) children.push_back(someMusic(state, depth - 1));
      return dice(2) ? M::chord(std::move(children)) : M::line(std::move(children));
    }
  }
}

// The same file with its tracks in a list of their own: written, it is the lazy tracks' bytes.
Midi::File::T lazily(Midi::File::T file) {
  file.tracks = Lazy::append(file.tracks, Lazy::List<Midi::File::Track>());
  return file;
}

// The bytes handed to the sink before the writing ended, and how it ended.
std::pair<Midi::Writer::Bytes, std::string> writeUntilFailure(Midi::File::T file) {
  Midi::Writer::Bytes written;
  const std::string failure = Testing::failureOf([&] {
    Midi::Writer::write(std::move(file), [&](std::span<const std::uint8_t> b) {
      written.insert(written.end(), b.begin(), b.end());
    });
  });
  return {std::move(written), failure};
}

TEST(Renderers, TracksChannelsAndTables) {
  const MR::Reading gm = MR::read(Midi::Writer::toBytes(Render::generalMidi(clarinetAndSnare())));
  EXPECT_EQ(gm.format, 1);
  ASSERT_EQ(gm.tracks.size(), 2u);
  EXPECT_EQ(MR::summarise(gm.tracks[0]).programChanges, (Pairs{{0, 71}}));
  EXPECT_EQ(MR::summarise(gm.tracks[1]).programChanges, (Pairs{{9, 0}}));

  const MR::Reading mixed =
      MR::read(Midi::Writer::toBytes(Render::mixedGeneralMidi(clarinetAndSnare())));
  EXPECT_EQ(mixed.format, 0);
  EXPECT_EQ(MR::summarise(mixed.tracks.at(0)).programChanges, (Pairs{{0, 71}, {9, 0}}));

  // The default table: "vibes" is Vibraphone on 2, "violin" Viola on 7.
  const auto defaults = [] {
    return M::line({gmTone(GM::Instrument::Vibraphone), gmTone(GM::Instrument::Viola)});
  };
  const MR::Reading midi = MR::read(Midi::Writer::toBytes(Render::midi(defaults())));
  ASSERT_EQ(midi.tracks.size(), 2u);
  EXPECT_EQ(MR::summarise(midi.tracks[1]).programChanges, (Pairs{{7, 41}}));
  const MR::Reading mixedMidi = MR::read(Midi::Writer::toBytes(Render::mixedMidi(defaults())));
  EXPECT_EQ(mixedMidi.format, 0);
  EXPECT_EQ(MR::summarise(mixedMidi.tracks.at(0)).programChanges, (Pairs{{2, 11}, {7, 41}}));
  const MR::Reading deflt = MR::read(Midi::Writer::toBytes(Render::generalMidiDeflt(
      M::chord({gmTone(GM::Instrument::Viola), gmDrum(GM::Drum::AcousticSnare)}))));
  ASSERT_EQ(deflt.tracks.size(), 2u);
  EXPECT_EQ(MR::summarise(deflt.tracks[0]).programChanges, (Pairs{{7, 41}}));
  EXPECT_EQ(MR::summarise(deflt.tracks[1]).programChanges, (Pairs{{9, 0}}));
}

// The one-track-per-instrument files carry their tracks' chunks, encoded straight from the groups:
// written, they are the lazy tracks' bytes, and they fail where those fail, with the same message
// and the same tracks before it handed on. Flute alone is in both default tables, so `midi` and
// `generalMidiDeflt` fail at some track of most pieces.
TEST(Renderers, CarryTheBytesOfTheirLazyTracks) {
  const std::function<Midi::File::T(M::GeneralMIDI::T)> renders[] = {
      &Render::generalMidi, &Render::midi, &Render::generalMidiDeflt};
  std::uint64_t state = 5;
  int succeeded = 0, failedAfterATrack = 0;
  for (int round = 0; round < 100; ++round) {
    const M::GeneralMIDI::T music = someMusic(state, 5);
    for (std::size_t r = 0; r < std::size(renders); ++r) {
      const Midi::File::T file = renders[r](music);
      ASSERT_TRUE(file.encoded && file.encoded->encodes(file.tracks));
      const auto encoded = writeUntilFailure(file);
      ASSERT_EQ(encoded, writeUntilFailure(lazily(file))) << "round " << round << ", render " << r;
      if (encoded.second == "no failure")
        ++succeeded;
      else if (encoded.first.size() > 14)  // more than the header
        ++failedAfterATrack;
    }
  }
  EXPECT_GT(succeeded, 10);
  EXPECT_GT(failedAfterATrack, 10);
}

TEST(Renderers, WhatTheDefaultTablesDoNotKnowFailsWhenWritten) {
  const std::vector<std::function<Midi::File::T()>> renders = {
      [] { return Render::midi(clarinetAndSnare()); },  // a drum; and Clarinet is not in the table
      [] {
        return Render::mixedMidi(
            M::line({gmTone(GM::Instrument::Flute), gmDrum(GM::Drum::AcousticSnare)}));
      },
      [] { return Render::generalMidiDeflt(gmTone(GM::Instrument::Violin)); },
  };
  for (const auto& render : renders) {
    Midi::File::T file = render();  // the file value is made; its bytes fail
    Testing::expectFailure("InstrumentMap.lookup: Instrument unknown",
                           [&] { Midi::Writer::toBytes(std::move(file)); });
  }
}

class Files : public ::testing::Test {
 protected:
  Testing::TemporaryDirectory dir_;
  std::string path_ = dir_ / "out.mid";
};

TEST_F(Files, WriteTheRenderedBytesOverAnyOldFile) {
  fill(path_, 10000);
  Render::fileFromGeneralMIDIMusic(path_, clarinetAndSnare());
  EXPECT_EQ(contents(path_), Midi::Writer::toBytes(Render::generalMidi(clarinetAndSnare())));

  Render::fileFromGeneralMIDIMusic(path_, M::line<R::GeneralMidiNote>({}));
  EXPECT_EQ(hex(contents(path_)), "4D 54 68 64 00 00 00 06 00 01 00 00 00 60");

  const auto input = [] {
    return std::tuple(IM::ChannelProgramPitchAssignment<GM::Drum>(),
                      IM::ChannelProgramAssignment<GM::Instrument>::fromVector(
                          {{GM::Instrument::Clarinet,
                            {Midi::Message::toChannel(4), Midi::Message::toProgram(3)}}}),
                      Tunabel::Performance::Fancy::context<Float, float, R::GeneralMidiNote>(),
                      gmTone(GM::Instrument::Clarinet));
  };
  Render::fileFromRhythmicMusic(path_, input());
  EXPECT_EQ(contents(path_), Midi::Writer::toBytes(W::fromRhythmicMusic(input())));
}

// The file route reads the music through a cursor and encodes each track straight from its group;
// the lazy lists all the way must give the same bytes.
TEST_F(Files, HoldTheBytesOfTheLazyRoute) {
  std::uint64_t state = 11;
  for (int round = 0; round < 150; ++round) {
    const M::GeneralMIDI::T music = someMusic(state, 6);
    Render::fileFromGeneralMIDIMusic(path_, music);
    ASSERT_EQ(contents(path_), Midi::Writer::toBytes(lazily(W::fromGMPerformanceAuto(
                                   Tunabel::Performance::Fancy::floatFromMusic(music)))))
        << "round " << round;
  }
  // Tracks of tens of kilobytes, kept in several pieces until they are written.
  std::vector<M::GeneralMIDI::T> parts;
  for (int part = 0; part < 1000; ++part) parts.push_back(someMusic(state, 5));
  const M::GeneralMIDI::T music = M::line(std::move(parts));
  Render::fileFromGeneralMIDIMusic(path_, music);
  const Midi::Writer::Bytes lazy = Midi::Writer::toBytes(
      lazily(W::fromGMPerformanceAuto(Tunabel::Performance::Fancy::floatFromMusic(music))));
  EXPECT_GT(lazy.size(), 60000u);
  EXPECT_EQ(contents(path_), lazy);
}

TEST_F(Files, OpenBeforeRendering) {
  // Music that cannot even be performed: the failure to open comes first, and nothing is made.
  const std::string missing = dir_ / "missing/out.mid";
  EXPECT_EQ(
      Testing::ioFailureOf([&] { Render::fileFromGeneralMIDIMusic(missing, unperformable()); }),
      missing + ": openBinaryFile: does not exist (No such file or directory)");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  // Opened, the old file is gone before the performance fails.
  fill(path_, 10000);
  Testing::expectFailure("Ratio.%: zero denominator",
                         [&] { Render::fileFromGeneralMIDIMusic(path_, unperformable()); });
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);
}

TEST_F(Files, AFailureWhileRenderingKeepsTheBytesBeforeIt) {
  // The sixteenth instrument has no channel: the header and fifteen tracks are in the file.
  fill(path_, 10000);
  Testing::expectFailure("More instruments than channels",
                         [&] { Render::fileFromGeneralMIDIMusic(path_, instruments(16)); });
  const Midi::Writer::Bytes written = contents(path_);
  EXPECT_LT(written.size(), 10000u);
  Midi::Writer::Bytes produced;
  Testing::expectFailure("More instruments than channels", [&] {
    Midi::Writer::write(Render::generalMidi(instruments(16)), [&](std::span<const std::uint8_t> b) {
      produced.insert(produced.end(), b.begin(), b.end());
    });
  });
  EXPECT_EQ(written, produced);
  EXPECT_EQ(hex(written).substr(0, 41), "4D 54 68 64 00 00 00 06 00 01 00 10 00 60");
}

// The file route encodes the tracks as it reads the performance, but their failures come in track
// order, as when each track is encoded whole in its turn: the clarinet's track (the first) fails
// with its own key although the violin's fails earlier in time, and a failing second track leaves
// the first one in the file.
TEST_F(Files, FailingTracksFailInTrackOrder) {
  namespace D = Tunabel::Basic::Duration;
  const auto tone = [](GM::Instrument instrument, int octave) {
    return M::atom<R::GeneralMidiNote>(
        D::qn(),
        R::GeneralMidiNote(1, R::Tone(instrument, {octave, Tunabel::Basic::Pitch::Class::C})));
  };
  const auto clarinet = [&](int lastOctave) {
    return M::line({tone(GM::Instrument::Clarinet, 1), tone(GM::Instrument::Clarinet, 1),
                    tone(GM::Instrument::Clarinet, lastOctave)});
  };
  const M::GeneralMIDI::T violin =
      M::line({M::qnr<R::GeneralMidiNote>(), tone(GM::Instrument::Violin, 30),
               tone(GM::Instrument::Violin, 1)});
  const struct {
    M::GeneralMIDI::T music;
    std::string key;  // in the failure
    std::size_t tracksWritten;
  } cases[] = {{M::chord({clarinet(40), violin}), "value 528 outside", 0},
               {M::chord({clarinet(1), violin}), "value 408 outside", 1}};
  for (const auto& c : cases) {
    fill(path_, 10000);
    const std::string failure =
        Testing::failureOf([&] { Render::fileFromGeneralMIDIMusic(path_, c.music); });
    EXPECT_NE(failure.find(c.key), std::string::npos) << failure;
    const Midi::Writer::Bytes written = contents(path_);
    EXPECT_EQ(std::pair(written, failure), writeUntilFailure(lazily(Render::generalMidi(c.music))));
    EXPECT_EQ(written.size() > 14, c.tracksWritten > 0);
  }
}

// Stand-in players on the PATH that record their arguments, one per line, and the "test.mid" they
// found, then end with status 7. The tests run in a directory of their own.
class Players : public ::testing::Test {
 protected:
  Players() : inside_(work_.path()) {
    const char* path = std::getenv("PATH");
    previousPath_ = path ? path : "";
    ::setenv("PATH", (bin_.path().string() + ":" + previousPath_).c_str(), 1);
    for (const char* name : {"mplayer", "mplay32", "playmidi", "pmidi", "timidity"}) {
      const std::string record = bin_ / name;
      std::ofstream(record) << "#!/bin/sh\n"
                            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record
                            << ".args'\n"
                            << "[ -e test.mid ] && cp test.mid '" << record << ".mid'\n"
                            << "exit 7\n";
      ::chmod((bin_ / name).c_str(), 0755);
    }
  }
  ~Players() override { ::setenv("PATH", previousPath_.c_str(), 1); }

  std::vector<std::string> arguments(const std::string& player) const {
    std::ifstream in(bin_ / (player + ".args"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  Midi::Writer::Bytes seen(const std::string& player) const {
    return contents(bin_ / (player + ".mid"));
  }
  bool started(const std::string& player) const {
    return std::filesystem::exists(bin_ / (player + ".args"));
  }

  Testing::TemporaryDirectory bin_, work_;
  Testing::WorkingDirectory inside_;
  std::string previousPath_;
};

TEST_F(Players, EachShortcutRunsItsPlayerOnACompleteTestFile) {
  const struct {
    int (*play)(M::GeneralMIDI::T);
    std::string player;
    std::vector<std::string> arguments;
  } cases[] = {
      {Render::playWin95, "mplayer", {"test.mid"}},
      {Render::playWinNT, "mplay32", {"test.mid"}},
      {Render::playLinux, "playmidi", {"-rf", "test.mid"}},
      {Render::playAlsa, "pmidi", {"-p 128:0", "test.mid"}},
      {Render::playTimidity, "timidity", {"-B8,9", "test.mid"}},
      {Render::playTimidityJack, "timidity", {"-Oj", "test.mid"}},
  };
  const Midi::Writer::Bytes expected =
      Midi::Writer::toBytes(Render::generalMidi(clarinetAndSnare()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player + " " + c.arguments.front());
    std::filesystem::remove("test.mid");
    EXPECT_EQ(c.play(clarinetAndSnare()), 7);
    EXPECT_EQ(arguments(c.player), c.arguments);
    EXPECT_EQ(seen(c.player), expected);
  }
}

TEST_F(Players, PlayPassesTheOptionsThenTheFile) {
  EXPECT_EQ(Render::play("mplayer", {"A", "B with blanks"}, gmTone(GM::Instrument::Flute)), 7);
  EXPECT_EQ(arguments("mplayer"), (std::vector<std::string>{"A", "B with blanks", "test.mid"}));
}

TEST_F(Players, FailuresToWriteOrToStart) {
  // A player that is not there: "test.mid" is written, then the start fails.
  EXPECT_EQ(Testing::ioFailureOf(
                [] { Render::play("tunabel-no-such-player", {}, gmTone(GM::Instrument::Flute)); }),
            "tunabel-no-such-player: startProcess: does not exist (No such file or directory)");
  EXPECT_EQ(contents("test.mid"),
            Midi::Writer::toBytes(Render::generalMidi(gmTone(GM::Instrument::Flute))));
  // "test.mid" cannot be written: the player never starts.
  std::filesystem::remove("test.mid");
  std::filesystem::create_directory("test.mid");
  EXPECT_EQ(Testing::ioFailureOf([] { Render::playWinNT(gmTone(GM::Instrument::Flute)); }),
            "test.mid: openBinaryFile: inappropriate type (Is a directory)");
  EXPECT_FALSE(started("mplay32"));
}

TEST_F(Players, PlayTestPlaysWhateverIsThere) {
  EXPECT_EQ(Render::playTest(), 7);
  EXPECT_EQ(arguments("mplay32"), (std::vector<std::string>{"test.mid"}));
  EXPECT_FALSE(std::filesystem::exists("test.mid"));
  EXPECT_EQ(Render::fileName(), "test.mid");
}

TEST(GeneralMidiTestPieces, EveryInstrumentOnChannelProgramModSixteen) {
  const auto& table = Render::gmUpm();
  EXPECT_EQ(Lazy::length(table), 128u);
  const auto clarinet = IM::lookup(table, GM::Instrument::Clarinet);
  EXPECT_EQ(Midi::Message::fromChannel(clarinet.first), 7);
  EXPECT_EQ(Midi::Message::fromProgram(clarinet.second.get()), 71);
  const auto violin = IM::lookup(table, GM::Instrument::Violin);
  EXPECT_EQ(Midi::Message::fromChannel(violin.first), 8);
  EXPECT_EQ(Midi::Message::fromProgram(violin.second.get()), 40);
  EXPECT_EQ(Midi::Message::fromChannel(IM::lookup(table, GM::Instrument::Glockenspiel).first), 9);
}

class GmTest : public ::testing::Test {
 protected:
  // The bytes of "test.mid" after gmTest(n), in a directory of its own.
  Midi::Writer::Bytes written(std::int32_t n) {
    Testing::WorkingDirectory inside(work_.path());
    Render::gmTest(n);
    return contents(work_ / "test.mid");
  }
  Testing::TemporaryDirectory work_;
};

TEST_F(GmTest, GroupsOfEight) {
  for (const std::int32_t group : {0, 1}) {
    SCOPED_TRACE(group);
    const Midi::Writer::Bytes bytes = written(group);
    if (group == 0) {
      EXPECT_EQ(bytes.size(), 413u);
    }
    const MR::Reading r = MR::read(bytes);
    EXPECT_EQ(r.format, 1);
    ASSERT_EQ(r.tracks.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      const int program = 8 * group + i;
      const MR::TrackSummary s = MR::summarise(r.tracks[i]);
      EXPECT_EQ(s.programChanges, (Pairs{{program, program}}));
      EXPECT_EQ(s.noteOns, 3);
      // Each arpeggio lasts three time units and follows the one before.
      EXPECT_EQ(r.tracks[i][2], (MR::Event{576 * i, "Note_on_c", {program, 96, 64}}));
      EXPECT_EQ(s.lastTick, 576 * (i + 1));
    }
  }
}

TEST_F(GmTest, GroupsOutsideTheRange) {
  const Midi::Writer::Bytes first = written(0);
  EXPECT_EQ(written(-1), first);
  EXPECT_EQ(written(std::numeric_limits<std::int32_t>::min()), first);
  EXPECT_EQ(hex(written(15)).substr(0, 41), "4D 54 68 64 00 00 00 06 00 01 00 08 00 60");
  for (const std::int32_t n : {16, 17, 1 << 28, std::numeric_limits<std::int32_t>::max()})
    EXPECT_EQ(hex(written(n)), "4D 54 68 64 00 00 00 06 00 01 00 00 00 60") << n;
}

}  // namespace
