#pragma once
// Module Tunabel.Interface.MIDI.Render: General MIDI music to Standard MIDI Files, written to a
// file or handed to an external MIDI player.
//
// Music to file values, each performed with the fancy player (non-negative float time, float
// loudness):
// - `generalMidi`: one track per instrument, automatic channels (the song program's road);
// - `mixedGeneralMidi`: one track, automatic channels;
// - `midi`, `mixedMidi`: one track per instrument or one track, instruments from `defltGM`, no
//   drums (a drum fails with "InstrumentMap.lookup: Instrument unknown");
// - `generalMidiDeflt`: one track per instrument, channels from `defltCMap` (only its eight
//   instruments), drums on channel 9.
//
// Files: `fileFromGeneralMIDIMusic(path, music)` and `fileFromRhythmicMusic(path, input)` first
// create or truncate the file, so a file that cannot be opened fails before anything is rendered;
// then the bytes go to the file's buffer as they are produced, and the file is closed on every
// path. A failure while rendering leaves the file holding the bytes produced before it. File
// failures are `System::IOError`s: "path: openBinaryFile: ...", "path: hPutStr: ...",
// "path: hClose: ...".
//
// Players: `play(command, options, music)` writes `fileName()` ("test.mid") completely, then runs
// the command without a shell with the options and "test.mid" as its arguments, waits, and returns
// its exit status unexamined. The shortcuts fix command and options; `playTest` plays whatever
// "test.mid" holds.
//
// The music goes in by value: handed over, it is released as it is performed, so nothing here keeps
// the whole performance alive beyond what the writer needs.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Midi/File.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Midi/Writer.hpp"
#include "System/OutputFile.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Write.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"

namespace Tunabel::Interface::MIDI::Render {

Midi::File::T generalMidi(Music::GeneralMIDI::T music);
Midi::File::T mixedGeneralMidi(Music::GeneralMIDI::T music);
Midi::File::T midi(Music::GeneralMIDI::T music);
Midi::File::T mixedMidi(Music::GeneralMIDI::T music);
Midi::File::T generalMidiDeflt(Music::GeneralMIDI::T music);

namespace Detail {

// Opens the file, then writes the bytes of render() as the writer hands them on, then closes it.
// On a failure the file's destructor closes it, keeping what was written.
template <class Render>
void writeFile(const std::string& path, Render render) {
  System::OutputFile file(path);
  Midi::Writer::write(render(),
                      [&file](std::span<const std::uint8_t> bytes) { file.write(bytes); });
  file.close();
}

}  // namespace Detail

void fileFromGeneralMIDIMusic(const std::string& path, Music::GeneralMIDI::T music);

// The file `Write::fromRhythmicMusic` makes of (drums, instruments, context, music).
template <class DrumT, class InstrumentT, class Time, class Dyn>
void fileFromRhythmicMusic(const std::string& path,
                           Write::RhythmicMusicInput<DrumT, InstrumentT, Time, Dyn> input) {
  Detail::writeFile(path, [&input] { return Write::fromRhythmicMusic(std::move(input)); });
}

// "test.mid", in the current working directory.
const std::string& fileName();

int play(const std::string& command, std::vector<std::string> options, Music::GeneralMIDI::T music);

int playWin95(Music::GeneralMIDI::T music);         // mplayer
int playWinNT(Music::GeneralMIDI::T music);         // mplay32
int playLinux(Music::GeneralMIDI::T music);         // playmidi -rf
int playAlsa(Music::GeneralMIDI::T music);          // pmidi "-p 128:0", one argument
int playTimidity(Music::GeneralMIDI::T music);      // timidity -B8,9
int playTimidityJack(Music::GeneralMIDI::T music);  // timidity -Oj

// mplay32 test.mid, without writing anything.
int playTest();

// General MIDI test pieces.

// Every General MIDI instrument, in program order, on channel (program mod 16) with its own
// program; the percussion channel 9 is used like any other.
const InstrumentMap::ChannelProgramAssignment<Midi::GeneralMidi::Instrument>& gmUpm();

// Writes "test.mid": the C major arpeggio played by each instrument of group n (programs 8n to
// 8n + 7) in turn, channels and programs from `gmUpm`. A negative n is group 0; from 16 on a group
// is empty and the file has no track.
void gmTest(std::int32_t n);

}  // namespace Tunabel::Interface::MIDI::Render
