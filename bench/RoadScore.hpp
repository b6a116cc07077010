#pragma once
// The score that the road benchmarks render, and its other forms. Two voices in G major like the
// song's: a clarinet (General MIDI program 71) from G below middle C and a violin (program 40) an
// octave higher, each a pseudo-random walk over two octaves of the scale in eighths, quarters and
// dotted quarters, with a rest after every few notes, at twice the written speed. The violin
// enters a quarter after the clarinet, so the clarinet sounds first and takes the first track and
// channel 0. The score is fixed by the number of notes alone; the clarinet plays the odd one out.
//
// Forms of the same score: General MIDI music (the road's input), the absolute times of its notes
// in ticks (the plain writer's input and the CSV form) and ABC text.

#include <cstdint>
#include <ostream>
#include <vector>

#include "Midi/Writer.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"

namespace Bench::Road {

// A note or a rest of one, two or three eighths; a note's degree counts scale steps up from the
// voice's lowest G (0 to 14).
struct Item {
  std::uint8_t eighths;
  bool rest;
  std::uint8_t degree;
};

struct Score {
  std::vector<Item> clarinet, violin;
};

Score generate(std::int64_t notes);

Tunabel::Music::GeneralMIDI::T music(const Score& score);

// A note as the file holds it: key and the ticks of its note-on and note-off (96 to the quarter;
// an eighth lasts 48 ticks).
struct NoteTime {
  std::uint32_t on, off;
  std::uint8_t key;
};

struct Times {
  std::vector<NoteTime> clarinet, violin;
};

Times times(const Score& score);

// The file the road writes for the score, written from the note times by one plain loop: format
// 1, two tracks (clarinet on channel 0, violin on channel 1), each a tempo event, a program change
// and the notes at velocity 64.
Midi::Writer::Bytes plainBytes(const Times& times);

// The same events as text for csvmidi, and the score as ABC for abc2midi.
void writeCsv(const Times& times, std::ostream& out);
void writeAbc(const Score& score, std::ostream& out);

}  // namespace Bench::Road
