#pragma once
// Melodies: music whose notes carry a pitch and attributes of the caller's choice (the standard
// velocity, vibrato and tremolo, or `Support::Unit` for none), with the inversion of melodies
// about a reference pitch.

#include <compare>
#include <cstdint>
#include <optional>
#include <utility>

#include "Accessor/Field.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Support/Fatal.hpp"
#include "Text/Record.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Pitch.hpp"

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

template <class Attr>
constexpr Accessor::T<Note<Attr>, Attr> noteAttrs() {
  return Accessor::T(&Note<Attr>::noteAttrs_);
}

template <class Attr>
constexpr Accessor::T<Note<Attr>, Basic::Pitch::T> notePitch() {
  return Accessor::T(&Note<Attr>::notePitch_);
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
