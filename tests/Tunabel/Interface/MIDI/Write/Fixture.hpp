#pragma once
// Performances and music of General MIDI notes for the writers' tests, and the bytes of a file in
// hexadecimal.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Midi/GeneralMidi.hpp"
#include "Midi/Writer.hpp"
#include "NonNegative/Number.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Basic/Pitch.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"
#include "Tunabel/Music/Rhythmic.hpp"
#include "Tunabel/Performance.hpp"

namespace WriteTest {

namespace GM = Midi::GeneralMidi;
namespace R = Tunabel::Music::Rhythmic;

using Float = NonNegative::T<float>;
using Event = Tunabel::Performance::Event<Float, float, R::GeneralMidiNote>;
using Timed = EventList::Timed<Float, Event>;
using Performance = Tunabel::Performance::T<Float, float, R::GeneralMidiNote>;

// A tone of loudness 1 and velocity 1 after `delay`.
inline Timed tone(float delay, float duration, GM::Instrument instrument, int octave = 1,
                  Tunabel::Basic::Pitch::Class c = Tunabel::Basic::Pitch::Class::C) {
  return {Float::unchecked(delay),
          {Float::unchecked(duration), 1.0f, 0,
           R::GeneralMidiNote(1, R::Tone(instrument, {octave, c}))}};
}

// A drum of half a time unit after `delay`.
inline Timed drum(float delay, GM::Drum d) {
  return {Float::unchecked(delay),
          {Float::unchecked(0.5f), 1.0f, 0, R::GeneralMidiNote(1, R::Drum(d))}};
}

inline Performance performance(std::vector<Timed> events) {
  return Performance::fromVector(std::move(events));
}

// A quarter note (1, C) of velocity 1, and a quarter-note drum.
inline Tunabel::Music::GeneralMIDI::T gmTone(GM::Instrument instrument) {
  return Tunabel::Music::atom<R::GeneralMidiNote>(
      Tunabel::Basic::Duration::qn(),
      R::GeneralMidiNote(1, R::Tone(instrument, {1, Tunabel::Basic::Pitch::Class::C})));
}
inline Tunabel::Music::GeneralMIDI::T gmDrum(GM::Drum d) {
  return Tunabel::Music::atom<R::GeneralMidiNote>(Tunabel::Basic::Duration::qn(),
                                                  R::GeneralMidiNote(1, R::Drum(d)));
}

// "4D 54 68 64 ...".
inline std::string hex(const Midi::Writer::Bytes& bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    char h[4];
    std::snprintf(h, sizeof h, "%02X ", b);
    out += h;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace WriteTest
