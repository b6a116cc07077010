/*
 * Builds a two-voice piece, clarinet against violin, in which every kind of phrase attribute
 * appears. It also lists the performance the fancy player must give at single precision, as flat
 * events in onset order. The voices are joined in a chord under a tempo of 2, so a quarter note
 * lasts 1/2 time unit and a whole note 2. Each listed delay counts from the previous event of
 * either voice, and events that start together have a delay of 0.
 */
#pragma once
// Test fixture: a two-voice General MIDI piece that carries every kind of phrase attribute, played
// twice as fast as written, and its performance by the fancy player at single precision. The
// expected times and loudness factors were computed independently, step by step in single
// precision, in the operand order and grouping of the player's arithmetic.

#include <cstdint>
#include <vector>

#include "Midi/GeneralMidi.hpp"
#include "Ratio/Rational.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Basic/Pitch.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Music/Rhythmic.hpp"

namespace Testing::TwoVoices {

using Note = Tunabel::Music::Rhythmic::GeneralMidiNote;
using Music = Tunabel::Music::T<Note>;
using Midi::GeneralMidi::Instrument;
using Tunabel::Basic::Pitch::Class;

// Wraps an instrument and a pitch of the given octave and class into a note atom of duration d.
inline Music tone(Instrument instrument, std::int32_t octave, Class pitchClass,
                  const Tunabel::Basic::Duration::T& d) {
  return Tunabel::Music::atom<Note>(
      d, Note(1, Tunabel::Music::Rhythmic::Tone(instrument,
                                                Tunabel::Basic::Pitch::T{octave, pitchClass})));
}

inline Music piece() {
  namespace M = Tunabel::Music;
  using namespace Tunabel::Basic::Duration;
  using enum Class;
  using Ratio::Rational;
  const auto cl = [](std::int32_t o, Class k, const T& d) {
    return tone(Instrument::Clarinet, o, k, d);
  };
  const auto vn = [](std::int32_t o, Class k, const T& d) {
    return tone(Instrument::Violin, o, k, d);
  };
  // The clarinet line. Its ritardando is transposed by 2, which is why its last two events carry
  // transpose 2.
  const Music clarinet = M::line({
      M::loudness1(
          Rational(3, 4),
          M::crescendo(Rational(1, 4), M::line({cl(4, C, qn()), cl(4, D, qn()), cl(4, E, qn())}))),
      M::accent(Rational(1, 5), cl(4, F, en())),
      M::staccato(Rational(1, 16), M::line({cl(4, G, en()), cl(4, A, en())})),
      M::transpose(2, M::ritardando(Rational(1, 3), M::line({cl(4, B, qn()), cl(5, C, hn())}))),
  });
  // The violin starts after a quarter rest, 0.5 after the clarinet's first note. The rest inside
  // the accelerando only lengthens the delay before the E that follows it.
  const Music violin = M::line({
      M::rest<Note>(qn()),
      M::diminuendo(
          Rational(1, 3),
          M::legato(Rational(1, 16), M::line({vn(4, E, qn()), vn(4, G, qn()), vn(5, C, qn())}))),
      M::loudness1(Rational(4, 5),
                   M::articulation(M::Slurred(Rational(1, 8)),
                                   M::line({vn(5, D, en()), vn(5, E, en()),
                                            M::chord({vn(5, F, qn()), vn(5, A, qn())})}))),
      M::accelerando(Rational(1, 3), M::line({vn(5, G, en()), vn(5, F, en()), M::rest<Note>(en()),
                                              vn(5, E, en()), vn(5, D, hn())})),
      M::ornament(M::Trill(), vn(5, C, qn())),
      M::articulation(M::Tenuto(), vn(5, C, en())),
  });
  // Tempo 2 halves every time in both voices.
  return M::changeTempo(2, M::chord({clarinet, violin}));
}

// One expected event as plain values, its delay taken from the previous event in the list.
struct Event {
  float delay;
  float dur;
  float dynamics;
  std::int32_t transpose;
  Instrument instrument;
  Tunabel::Basic::Pitch::T pitch;
};

// For example, the violin's legato E lasts 0.5 plus 1/16 of the whole note's 2 units, 0.625. Its
// diminuendo of 1/3 gives 1, 8/9 and 7/9. The clarinet's loudness goes 3/4, then 3/4 + 1/4 * 1/3,
// then 3/4 + 1/4 * 2/3.
inline std::vector<Event> performance() {
  using enum Instrument;
  using enum Class;
  return {
      {0.0f, 0.5f, 0.75f, 0, Clarinet, {4, C}},
      {0.5f, 0.625f, 1.0f, 0, Violin, {4, E}},
      {0.0f, 0.5f, 0.8333333f, 0, Clarinet, {4, D}},
      {0.5f, 0.625f, 0.8888889f, 0, Violin, {4, G}},
      {0.0f, 0.5f, 0.9166667f, 0, Clarinet, {4, E}},
      {0.5f, 0.625f, 0.7777778f, 0, Violin, {5, C}},
      {0.0f, 0.25f, 1.2f, 0, Clarinet, {4, F}},
      {0.25f, 0.125f, 1.0f, 0, Clarinet, {4, G}},
      {0.25f, 0.5f, 0.8f, 0, Violin, {5, D}},
      {0.0f, 0.125f, 1.0f, 0, Clarinet, {4, A}},
      {0.25f, 0.5f, 0.8f, 0, Violin, {5, E}},
      {0.0f, 0.5555556f, 1.0f, 2, Clarinet, {4, B}},
      {0.25f, 0.5f, 0.8f, 0, Violin, {5, F}},
      {0.0f, 0.5f, 0.8f, 0, Violin, {5, A}},
      {0.30555558f, 1.4444444f, 1.0f, 2, Clarinet, {5, C}},
      {0.19444442f, 0.23958333f, 1.0f, 0, Violin, {5, G}},
      {0.23958333f, 0.21875f, 1.0f, 0, Violin, {5, F}},
      {0.41666666f, 0.17708333f, 1.0f, 0, Violin, {5, E}},
      {0.17708333f, 0.5f, 1.0f, 0, Violin, {5, D}},
      {0.5f, 0.5f, 1.0f, 0, Violin, {5, C}},
      {0.5f, 0.25f, 1.0f, 0, Violin, {5, C}},
  };
}

}  // namespace Testing::TwoVoices
