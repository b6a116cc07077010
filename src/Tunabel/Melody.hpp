#pragma once
// Melodies: music whose notes carry a pitch and attributes of the caller's choice (the standard
// velocity, vibrato and tremolo, or `Support::Unit` for none). One-note melodies are written with
// `note`, `notePrime` or the maker named after the pitch class in lower case, all taking the
// octave before the duration and the attributes: `c(4, qn(), na())` is a quarter-note C of
// octave 4. Melodies are inverted about a reference pitch.

#include <compare>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Accessor/Field.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Support/Fatal.hpp"
#include "Support/Unit.hpp"
#include "Text/Record.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Basic/Pitch.hpp"
#include "Tunabel/Music.hpp"

namespace Tunabel::Melody {

// Equal and ordered when the attributes are: by attributes, then octave, then class, so classes
// that sound alike stay distinct ((4, Cs) < (4, Df)) and (4, Bs) < (5, Cf).
template <class Attr>
struct Note {
  Attr noteAttrs_;
  Basic::Pitch::T notePitch_;

  friend bool operator==(const Note&, const Note&) = default;
  friend auto operator<=>(const Note&, const Note&) = default;
};

template <class Attr>
Note(Attr, Basic::Pitch::T) -> Note<Attr>;

// The accessors of the two fields: `notePitch<Attr>().set(p, n)` is n with the pitch p.
template <class Attr>
constexpr Accessor::T<Note<Attr>, Attr> noteAttrs() {
  return Accessor::T(&Note<Attr>::noteAttrs_);
}

template <class Attr>
constexpr Accessor::T<Note<Attr>, Basic::Pitch::T> notePitch() {
  return Accessor::T(&Note<Attr>::notePitch_);
}

// A melody: music whose notes carry attributes of type Attr.
template <class Attr>
using T = Music::T<Note<Attr>>;

// The melody of one note: an atom of the duration holding the note.
template <class Attr>
T<Attr> note(const Basic::Pitch::T& pitch, const Basic::Duration::T& duration, Attr attributes) {
  return Music::atom(duration, std::optional(Note<Attr>{std::move(attributes), pitch}));
}

template <class Attr>
T<Attr> notePrime(Basic::Pitch::Class pitchClass, std::int32_t octave,
                  const Basic::Duration::T& duration, Attr attributes) {
  return note(Basic::Pitch::T{octave, pitchClass}, duration, std::move(attributes));
}

// The note maker of one pitch class: (octave, duration, attributes) to a one-note melody.
template <Basic::Pitch::Class pitchClass>
struct Maker {
  template <class Attr>
  T<Attr> operator()(std::int32_t octave, const Basic::Duration::T& duration,
                     Attr attributes) const {
    return notePrime(pitchClass, octave, duration, std::move(attributes));
  }
};

inline constexpr Maker<Basic::Pitch::Class::Cf> cf{};
inline constexpr Maker<Basic::Pitch::Class::C> c{};
inline constexpr Maker<Basic::Pitch::Class::Cs> cs{};
inline constexpr Maker<Basic::Pitch::Class::Df> df{};
inline constexpr Maker<Basic::Pitch::Class::D> d{};
inline constexpr Maker<Basic::Pitch::Class::Ds> ds{};
inline constexpr Maker<Basic::Pitch::Class::Ef> ef{};
inline constexpr Maker<Basic::Pitch::Class::E> e{};
inline constexpr Maker<Basic::Pitch::Class::Es> es{};
inline constexpr Maker<Basic::Pitch::Class::Ff> ff{};
inline constexpr Maker<Basic::Pitch::Class::F> f{};
inline constexpr Maker<Basic::Pitch::Class::Fs> fs{};
inline constexpr Maker<Basic::Pitch::Class::Gf> gf{};
inline constexpr Maker<Basic::Pitch::Class::G> g{};
inline constexpr Maker<Basic::Pitch::Class::Gs> gs{};
inline constexpr Maker<Basic::Pitch::Class::Af> af{};
inline constexpr Maker<Basic::Pitch::Class::A> a{};
inline constexpr Maker<Basic::Pitch::Class::As> as{};
inline constexpr Maker<Basic::Pitch::Class::Bf> bf{};
inline constexpr Maker<Basic::Pitch::Class::B> b{};
inline constexpr Maker<Basic::Pitch::Class::Bs> bs{};

// Quarter notes C, E and G of octave 4 without attributes; as a line and as a chord.
const std::vector<T<Support::Unit>>& cMaj();
const T<Support::Unit>& cMajArp();
const T<Support::Unit>& cMajChd();

// m with every note's attributes dropped; pitches, durations, rests and controls are kept.
template <class Attr>
T<Support::Unit> toMelodyNullAttr(const T<Attr>& m) {
  return Music::mapNote(
      [](const Note<Attr>& n) {
        return Note<Support::Unit>{Support::Unit(), n.notePitch_};
      },
      m);
}

// The pitch of a one-note melody. Anything else (a rest, a line, a chord, a control node) fails
// with "leastVaryingInversions: melody must consist of a note".
template <class Attr>
Basic::Pitch::T noteToPitch(const T<Attr>& m) {
  const auto notANote = [](const auto&...) -> Note<Attr> {
    Support::fatal("leastVaryingInversions: melody must consist of a note");
  };
  const auto theNote = [&](const Basic::Duration::T&, const std::optional<Note<Attr>>& n) {
    return n ? *n : notANote();
  };
  return Music::switchList(theNote, notANote, notANote, notANote, m).notePitch_;
}

// n with its pitch mirrored about r in absolute pitch numbers (2r - p, wrapping like 32-bit
// machine arithmetic), respelled with naturals and sharps; the attributes are kept.
template <class Attr>
Note<Attr> invertNote(const Basic::Pitch::T& r, const Note<Attr>& n) {
  const std::int64_t mirrored =
      std::int64_t{2} * Basic::Pitch::toInt(r) - Basic::Pitch::toInt(n.notePitch_);
  return Note<Attr>{n.noteAttrs_, Basic::Pitch::fromInt(static_cast<std::int32_t>(mirrored))};
}

// The elements in reverse order. The whole spine is read when the first cell is; the elements
// themselves are not.
template <class X>
Lazy::List<X> retro(Lazy::List<X> xs) {
  return Lazy::List<X>::delay([xs] {
    Lazy::List<X> reversed;
    Lazy::List<X> rest = xs;
    while (const auto* cell = rest.uncons()) {
      reversed = Lazy::List<X>::cons(cell->head, std::move(reversed));
      Lazy::List<X> next = cell->tail;
      rest = std::move(next);
    }
    return reversed;
  });
}

// A melody as a sequence of (anything, note or rest) pairs, as the inversions take it.
template <class X, class Attr>
using Sequence = Lazy::List<std::pair<X, std::optional<Note<Attr>>>>;

// Every note mirrored about the pitch of the first element's note; first components and rests are
// kept. Elements are mirrored as they are read; mirroring a note when the first element is a rest
// fails with "invert: first atom must be a note".
template <class X, class Attr>
Sequence<X, Attr> invert(Sequence<X, Attr> xs) {
  using Element = std::pair<X, std::optional<Note<Attr>>>;
  return Sequence<X, Attr>::delay([xs] {
    const auto* first = xs.uncons();
    if (!first) return Sequence<X, Attr>();
    const auto reference = Lazy::Value<Basic::Pitch::T>::delay([head = first->head] {
      const auto& note = head.force().second;
      if (!note) Support::fatal("invert: first atom must be a note");
      return note->notePitch_;
    });
    return Lazy::map(
        [reference](const Element& element) {
          if (!element.second) return element;
          return Element(element.first, invertNote(reference.force(), *element.second));
        },
        xs);
  });
}

// The reverse of the inversion about the first element.
template <class X, class Attr>
Sequence<X, Attr> retroInvert(Sequence<X, Attr> xs) {
  return retro(invert(std::move(xs)));
}

// The inversion of the reverse: the last element gives the reference.
template <class X, class Attr>
Sequence<X, Attr> invertRetro(Sequence<X, Attr> xs) {
  return invert(retro(std::move(xs)));
}

}  // namespace Tunabel::Melody

// "Note {noteAttrs_ = (), notePitch_ = (4,C)}", in parentheses from precedence 11 on.
template <Text::Showable Attr>
struct Text::Show<Tunabel::Melody::Note<Attr>> {
  static void showsPrec(int precedence, const Tunabel::Melody::Note<Attr>& n, Sink& sink) {
    showRecord(precedence, "Note", sink, field("noteAttrs_", n.noteAttrs_),
               field("notePitch_", n.notePitch_));
  }
};
