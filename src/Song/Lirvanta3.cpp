#include "Song/Lirvanta3.hpp"

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "Midi/GeneralMidi.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Music.hpp"

namespace Main {

namespace {

namespace D = Tunabel::Basic::Duration;
namespace Melody = Tunabel::Melody;
namespace Music = Tunabel::Music;
namespace Standard = Tunabel::Melody::Standard;
using Midi::GeneralMidi::Instrument;

// The note makers take the octave, the duration and the attributes; every note here has `na`.
template <class Maker>
Standard::T note(Maker maker, std::int32_t octave, const D::T& duration) {
  return maker(octave, duration, Standard::na());
}

using D::en, D::hn, D::qn;

// The dotted quarter, computed for each note as a quarter plus an eighth.
D::T qnPlusEn() {
  return qn() + en();
}

Standard::T eighthRest() {
  return Music::rest<Melody::Note<Standard::NoteAttributes>>(en());
}

Phrase concatenate(std::initializer_list<Phrase> parts) {
  Phrase whole;
  for (const Phrase& part : parts) whole.insert(whole.end(), part.begin(), part.end());
  return whole;
}

// The refrain, played by both voices.
const Phrase& refrain() {
  static const Phrase value = concatenate({refrainPhrase1(), refrainPhrase2()});
  return value;
}

// Twelve whole notes of each voice.
const Phrase& clarinetCycle() {
  static const Phrase value =
      concatenate({openingPhrase1(), openingPhrase2(), repeatPhrase(refrain(), 2)});
  return value;
}

const Phrase& violinCycle() {
  static const Standard::T twoWholeNotes =
      Music::rest<Melody::Note<Standard::NoteAttributes>>(D::T::fromInteger(2));
  static const Phrase value =
      concatenate({{twoWholeNotes, twoWholeNotes}, repeatPhrase(refrain(), 2)});
  return value;
}

// Three cycles at twice the written speed, played by the instrument. The cycle's notes are given
// the instrument once and the three cycles share them, as the written cycles share the written
// notes; converting the whole voice converted every note of every cycle anew as it was read.
Tunabel::Music::GeneralMIDI::T voice(Instrument instrument, const Phrase& cycle) {
  std::vector<Tunabel::Music::GeneralMIDI::T> played;
  played.reserve(3 * cycle.size());
  for (const Standard::T& note : cycle)
    played.push_back(Music::GeneralMIDI::fromStdMelody(instrument, note));
  for (std::size_t i = 0; i < 2 * cycle.size(); ++i) played.push_back(played[i]);
  return Music::changeTempo(D::toRatio(D::fraction(2, 1)), Music::line(std::move(played)));
}

}  // namespace

const std::string& outputFileName() {
  static const std::string value = "Lirvanta3.midi";
  return value;
}

// The phrases, two quarters to a line, in 4/4: each is two bars long.
// clang-format off

const Phrase& openingPhrase1() {
  using Melody::a, Melody::b, Melody::c, Melody::d, Melody::e, Melody::g;
  static const Phrase value = {
      note(g, 0, qnPlusEn()), note(a, 0, en()),
      note(b, 0, en()),       note(c, 1, en()), note(d, 1, qn()),
      note(e, 1, qnPlusEn()), note(d, 1, en()),
      note(c, 1, en()),       note(a, 0, en()), note(b, 0, qn()),
  };
  return value;
}

const Phrase& openingPhrase2() {
  using Melody::a, Melody::b, Melody::d, Melody::e, Melody::fs, Melody::g;
  static const Phrase value = {
      note(d, 1, qnPlusEn()), note(e, 1, en()),
      note(fs, 1, en()),      note(g, 1, en()), note(a, 1, en()), note(g, 1, en()),
      note(b, 1, qnPlusEn()), note(a, 1, en()),
      note(g, 1, hn()),
  };
  return value;
}

const Phrase& refrainPhrase1() {
  using Melody::a, Melody::b, Melody::c, Melody::d, Melody::e, Melody::g;
  static const Phrase value = {
      note(g, 1, qn()), note(b, 1, en()), note(d, 2, en()),
      note(e, 2, qn()), note(d, 2, qn()),
      note(c, 2, en()), note(b, 1, en()), note(a, 1, en()), note(g, 1, en()),
      note(a, 1, qn()), note(b, 1, qn()),
  };
  return value;
}

const Phrase& refrainPhrase2() {
  using Melody::a, Melody::b, Melody::c, Melody::d, Melody::fs, Melody::g;
  static const Phrase value = {
      eighthRest(),            note(g, 1, en()),  note(a, 1, en()), note(b, 1, en()),
      note(d, 2, en()),        note(c, 2, en()),  note(b, 1, qn()),
      note(a, 1, qnPlusEn()),  note(fs, 1, en()),
      note(g, 1, hn()),
  };
  return value;
}

// clang-format on

Phrase repeatPhrase(const Phrase& list, std::int32_t n) {
  if (n <= 1) return list;
  Phrase copies;
  copies.reserve(list.size() * static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) copies.insert(copies.end(), list.begin(), list.end());
  return copies;
}

const Tunabel::Music::GeneralMIDI::T& clarinetVoice() {
  static const Tunabel::Music::GeneralMIDI::T value = voice(Instrument::Clarinet, clarinetCycle());
  return value;
}

const Tunabel::Music::GeneralMIDI::T& violinVoice() {
  static const Tunabel::Music::GeneralMIDI::T value = voice(Instrument::Violin, violinCycle());
  return value;
}

const Tunabel::Music::GeneralMIDI::T& song() {
  static const Tunabel::Music::GeneralMIDI::T value =
      Music::chord({clarinetVoice(), violinVoice()});
  return value;
}

}  // namespace Main
