/*
 * Turns General MIDI music into MIDI files, writes them to disk and plays them with outside
 * commands. Events come two ways: `performed` builds the whole performance for the mixed writers,
 * while `cursor` yields events once, in order, for the writers that stream. The rhythmic writers
 * take `noDrums` for drums and `defltGM` or `gmUpm` for instruments. Each `play` variant writes
 * `fileName()` first, then runs its command with its options followed by that path and returns
 * what `System::runProcess` returns.
 */
#include "Tunabel/Interface/MIDI/Render.hpp"

#include <algorithm>

#include "Lazy/Evaluate.hpp"
#include "Midi/Message.hpp"
#include "System/Process.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Cursor.hpp"
#include "Tunabel/Performance/Fancy.hpp"

namespace Tunabel::Interface::MIDI::Render {

namespace {

namespace GM = Midi::GeneralMidi;

// An empty drum table, built and fully evaluated on the first call and shared by every later call;
// no drum finds a row in it.
const InstrumentMap::ChannelProgramPitchAssignment<GM::Drum>& noDrums() {
  static const auto table =
      Lazy::fullyEvaluated(InstrumentMap::ChannelProgramPitchAssignment<GM::Drum>());
  return table;
}

auto performed(Music::GeneralMIDI::T music) {
  return Performance::Fancy::floatFromMusic(std::move(music));
}

// The same events for writers that read them once, in order.
auto cursor(Music::GeneralMIDI::T music) {
  using Time = NonNegative::T<float>;
  using Note = Music::Rhythmic::GeneralMidiNote;
  return Performance::Cursor<Time, float, Note>(&Performance::Fancy::map<Time, float, Note>,
                                                Performance::Fancy::context<Time, float, Note>(),
                                                std::move(music));
}

}  // namespace

Midi::File::T generalMidi(Music::GeneralMIDI::T music) {
  return Write::fromGMPerformanceAuto(cursor(std::move(music)));
}

Midi::File::T mixedGeneralMidi(Music::GeneralMIDI::T music) {
  return Write::fromGMPerformanceMixedAuto(performed(std::move(music)));
}

Midi::File::T midi(Music::GeneralMIDI::T music) {
  return Write::fromRhythmicPerformance(noDrums(), InstrumentMap::defltGM(),
                                        cursor(std::move(music)));
}

Midi::File::T mixedMidi(Music::GeneralMIDI::T music) {
  return Write::fromRhythmicPerformanceMixed(noDrums(), InstrumentMap::defltGM(),
                                             performed(std::move(music)));
}

// The General MIDI note converter with `defltCMap` as channel map, whatever the instruments.
Midi::File::T generalMidiDeflt(Music::GeneralMIDI::T music) {
  // The instrument list handed to the outer lambda is ignored. Every tone's channel comes from
  // `defltCMap` through `lookup`, so an instrument without a default row keeps
  // "InstrumentMap.lookup: Instrument unknown" in that note's channel field.
  return Write::fromRhythmicPerformanceBase(
      [](const std::vector<GM::Instrument>&) {
        return [](float loudness, std::int32_t transposition,
                  const Music::Rhythmic::GeneralMidiNote& note) {
          return Note::fromGMNote(
              [](const GM::Instrument& i) {
                return InstrumentMap::lookup(InstrumentMap::defltCMap(), i);
              },
              loudness, transposition, note);
        };
      },
      cursor(std::move(music)));
}

// The bytes of `generalMidi`, each track encoded as the performance is read.
void fileFromGeneralMIDIMusic(const std::string& path, Music::GeneralMIDI::T music) {
  System::OutputFile file(path);
  // Each encoded chunk goes straight to the file, so the whole file is never held in memory; the
  // file is closed only after the last track is written.
  Write::writeGMPerformanceAuto(cursor(std::move(music)), [&file](std::span<const std::uint8_t> bytes) {
    file.write(bytes);
  });
  file.close();
}

const std::string& fileName() {
  static const std::string name = "test.mid";
  return name;
}

int play(const std::string& command, std::vector<std::string> options,
         Music::GeneralMIDI::T music) {
  // Every call writes the same relative path, replacing the file from the call before.
  fileFromGeneralMIDIMusic(fileName(), std::move(music));
  options.push_back(fileName());
  return System::runProcess(command, options);
}

int playWin95(Music::GeneralMIDI::T music) {
  return play("mplayer", {}, std::move(music));
}

int playWinNT(Music::GeneralMIDI::T music) {
  return play("mplay32", {}, std::move(music));
}

int playLinux(Music::GeneralMIDI::T music) {
  return play("playmidi", {"-rf"}, std::move(music));
}

int playAlsa(Music::GeneralMIDI::T music) {
  // "-p 128:0" reaches the command as one argument, space included.
  return play("pmidi", {"-p 128:0"}, std::move(music));
}

int playTimidity(Music::GeneralMIDI::T music) {
  return play("timidity", {"-B8,9"}, std::move(music));
}

int playTimidityJack(Music::GeneralMIDI::T music) {
  return play("timidity", {"-Oj"}, std::move(music));
}

int playTest() {
  return System::runProcess("mplay32", {fileName()});
}

const InstrumentMap::ChannelProgramAssignment<GM::Instrument>& gmUpm() {
  static const auto table = Lazy::fullyEvaluated([] {
    std::vector<std::pair<GM::Instrument, InstrumentMap::ChannelProgram>> rows;
    // Program i plays on channel i % 16, so channels repeat every sixteen programs: programs 1, 17
    // and 33 all share channel 1.
    for (std::int32_t i = 0; i < GM::instrumentCount(); ++i)
      rows.push_back({GM::instrumentFromProgram(i),
                      {Midi::Message::toChannel(i % 16), Midi::Message::toProgram(i)}});
    return InstrumentMap::ChannelProgramAssignment<GM::Instrument>::fromVector(std::move(rows));
  }());
  return table;
}

void gmTest(std::int32_t n) {
  constexpr std::int32_t groupSize = 8;
  // Groups from 16 on start beyond the last instrument; 8 * n is never formed for them.
  const std::int32_t first = n <= 0                                   ? 0
                             : n >= GM::instrumentCount() / groupSize ? GM::instrumentCount()
                                                                      : groupSize * n;
  // With first = 24 this is min(32, instrumentCount), so that group covers programs 24 to 31.
  const std::int32_t last = std::min(first + groupSize, GM::instrumentCount());
  std::vector<Music::GeneralMIDI::T> arpeggios;
  for (std::int32_t program = first; program < last; ++program)
    arpeggios.push_back(Music::GeneralMIDI::fromMelodyNullAttr(GM::instrumentFromProgram(program),
                                                               Melody::cMajArp()));
  Detail::writeFile(fileName(), [&arpeggios] {
    return Write::fromRhythmicPerformance(noDrums(), gmUpm(),
                                          cursor(Music::line(std::move(arpeggios))));
  });
}

}  // namespace Tunabel::Interface::MIDI::Render
