#pragma once
// The standard attributes of melody notes: a velocity, a vibrato and a tremolo, with the default
// `na`, and the standard melodies that carry them. Only the velocity is played; vibrato and tremolo
// are kept, compared and shown.

#include <compare>
#include <utility>

#include "Accessor/Field.hpp"
#include "Ratio/Rational.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Music.hpp"

namespace Tunabel::Melody::Standard {

// Any fractions are accepted. Ordered by velocity, then vibrato, then tremolo, each pair by its
// first component before its second.
struct NoteAttributes {
  Ratio::Rational velocity_;
  std::pair<Ratio::Rational, Ratio::Rational> vibrato_;
  std::pair<Ratio::Rational, Ratio::Rational> tremolo_;

  friend bool operator==(const NoteAttributes&, const NoteAttributes&) = default;
  friend auto operator<=>(const NoteAttributes&, const NoteAttributes&) = default;
};

// Velocity 1, vibrato and tremolo (0, 0).
const NoteAttributes& na();

// The accessors of the three fields, under the names the text form shows.
constexpr Accessor::T<NoteAttributes, Ratio::Rational> velocity1() {
  return Accessor::T(&NoteAttributes::velocity_);
}
constexpr Accessor::T<NoteAttributes, std::pair<Ratio::Rational, Ratio::Rational>> vibrato() {
  return Accessor::T(&NoteAttributes::vibrato_);
}
constexpr Accessor::T<NoteAttributes, std::pair<Ratio::Rational, Ratio::Rational>> tremolo() {
  return Accessor::T(&NoteAttributes::tremolo_);
}

using T = Melody::T<NoteAttributes>;

// m with every note given the attributes `na`, whatever it carried; pitches, durations, rests and
// controls are kept.
template <class Attr>
T fromMelodyNullAttr(const Melody::T<Attr>& m) {
  return Music::mapNote(
      [](const Note<Attr>& n) {
        return Note<NoteAttributes>{na(), n.notePitch_};
      },
      m);
}

}  // namespace Tunabel::Melody::Standard

// A record shows as the changes made to `na`: "velocity1 ^= 2 % 1 $ na", or "na" itself.
template <>
struct Text::Show<Tunabel::Melody::Standard::NoteAttributes> {
  static void showsPrec(int precedence, const Tunabel::Melody::Standard::NoteAttributes& attributes,
                        Sink& sink);
};
