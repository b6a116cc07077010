/*
 * Builds the four constant phrase controls behind defltStaccato, defltLegato, defltAccent and
 * bigAccent. Each is a function-local static, built on first call and shared by every tree that
 * uses it.
 */
#include "Tunabel/Music/Construction.hpp"

namespace Tunabel::Music::Detail {

const Control& defltStaccatoControl() {
  // C++ initialises a local static only once, even when the first calls come from several threads
  // at the same time.
  static const Control value = Lazy::fullyEvaluated<Control>(
      Control::Phrase(Art(Staccato(Basic::Duration::toRatio(Basic::Duration::sn())))));
  return value;
}

const Control& defltLegatoControl() {
  static const Control value = Lazy::fullyEvaluated<Control>(
      Control::Phrase(Art(Legato(Basic::Duration::toRatio(Basic::Duration::sn())))));
  return value;
}

const Control& defltAccentControl() {
  static const Control value =
      Lazy::fullyEvaluated<Control>(Control::Phrase(Dyn(Accent(Ratio::Rational(6, 5)))));
  return value;
}

const Control& bigAccentControl() {
  static const Control value =
      Lazy::fullyEvaluated<Control>(Control::Phrase(Dyn(Accent(Ratio::Rational(3, 2)))));
  return value;
}

}  // namespace Tunabel::Music::Detail
