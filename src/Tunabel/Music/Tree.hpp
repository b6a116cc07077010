#pragma once
// The music tree `Tunabel::Music::T<Note>`: the controlled media tree over music controls and
// atoms, and the duration interfaces by which generic code measures atoms and controls.

#include <optional>
#include <variant>

#include "Medium/Controlled/List.hpp"
#include "Medium/Temporal.hpp"
#include "Tunabel/Music/Vocabulary.hpp"

namespace Tunabel::Music {

template <class Note>
using T = Medium::Controlled::List::T<Control, Primitive<Note>>;

}  // namespace Tunabel::Music

// An atom lasts its duration, note or rest; `none` is a rest.
template <class Note>
struct Medium::Temporal::C<Tunabel::Music::Primitive<Note>> {
  static Duration dur(const Tunabel::Music::Primitive<Note>& atom) { return atom.duration; }
  static Tunabel::Music::Primitive<Note> none(const Duration& d) {
    return Tunabel::Music::Atom<Note>(d, std::nullopt);
  }
};

// A tempo control divides the inner duration by its factor; the others keep durations. The
// quotient is not guarded: a negative factor gives a negative duration.
template <>
struct Medium::Temporal::Control<Tunabel::Music::Control> {
  static Duration controlDur(const Tunabel::Music::Control& control, const Duration& inside) {
    if (const auto* tempo = std::get_if<Tunabel::Music::Control::Tempo>(&control))
      return Duration::unchecked(inside.toNumber() / tempo->factor());
    return inside;
  }
  static Duration anticontrolDur(const Tunabel::Music::Control& control, const Duration& outside) {
    if (const auto* tempo = std::get_if<Tunabel::Music::Control::Tempo>(&control))
      return Duration::unchecked(outside.toNumber() * tempo->factor());
    return outside;
  }
};
