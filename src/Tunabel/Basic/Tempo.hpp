#pragma once
// Tempo marks and the metronome: beats per minute to the time of one whole note, the eight tempo
// marks with their metronome ranges, the tempo equation of two note values, and a small piece of
// nested tempo controls whose two voices end together.
//
// `metro`, `average`, the ranges and the marks work in any fractional number type the caller
// names (`Ratio::Rational`, `float`, `double`, ...): every integer constant enters through the
// type's conversion from an integer, a beat through its conversion from a fraction, and the
// arithmetic is the type's own, exact or rounded: `metro<double>(60, qn())` is 4,
// `andante<Ratio::Rational>()` is 92.

#include <concepts>
#include <cstdint>
#include <utility>

#include "Lazy/Value.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Unit.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Basic/Pitch.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Music.hpp"

namespace Tunabel::Basic::Tempo {

// A number type with the four operations that converts from integers and exact fractions.
template <class F>
concept Fractional = requires(const F& x, const Ratio::Rational& q) {
  { F(60) } -> std::same_as<F>;
  { Ratio::fromRational<F>(q) } -> std::same_as<F>;
  { x + x } -> std::convertible_to<F>;
  { x* x } -> std::convertible_to<F>;
  { x / x } -> std::convertible_to<F>;
};

// The time of one whole note at `bpm` beats of length `beat` per minute: 60 / (bpm * beat).
// A zero bpm or beat divides by zero in F: a failure for fractions, infinity for floating point.
template <Fractional F>
F metro(const F& bpm, const Duration::T& beat) {
  return F(60) / (bpm * Duration::toNumber<F>(beat));
}

// (x + y) / 2.
template <Fractional F>
F average(const F& x, const F& y) {
  return (x + y) / F(2);
}

// The metronome ranges of the marks, lower bound first. Larghetto's reaches into adagio's.
template <Fractional F>
std::pair<F, F> prestissimoRange() {
  return {F(200), F(208)};
}
template <Fractional F>
std::pair<F, F> prestoRange() {
  return {F(168), F(200)};
}
template <Fractional F>
std::pair<F, F> allegroRange() {
  return {F(120), F(168)};
}
template <Fractional F>
std::pair<F, F> moderatoRange() {
  return {F(108), F(120)};
}
template <Fractional F>
std::pair<F, F> andanteRange() {
  return {F(76), F(108)};
}
template <Fractional F>
std::pair<F, F> adagioRange() {
  return {F(66), F(76)};
}
template <Fractional F>
std::pair<F, F> larghettoRange() {
  return {F(60), F(68)};
}
template <Fractional F>
std::pair<F, F> largoRange() {
  return {F(40), F(60)};
}

namespace Detail {
template <Fractional F>
F middle(const std::pair<F, F>& range) {
  return average(range.first, range.second);
}
}  // namespace Detail

// The marks: the average of their range, a whole number in beats per minute.
template <Fractional F>
F prestissimo() {
  return Detail::middle(prestissimoRange<F>());  // 204
}
template <Fractional F>
F presto() {
  return Detail::middle(prestoRange<F>());  // 184
}
template <Fractional F>
F allegro() {
  return Detail::middle(allegroRange<F>());  // 144
}
template <Fractional F>
F moderato() {
  return Detail::middle(moderatoRange<F>());  // 114
}
template <Fractional F>
F andante() {
  return Detail::middle(andanteRange<F>());  // 92
}
template <Fractional F>
F adagio() {
  return Detail::middle(adagioRange<F>());  // 71
}
template <Fractional F>
F larghetto() {
  return Detail::middle(larghettoRange<F>());  // 64
}
template <Fractional F>
F largo() {
  return Detail::middle(largoRange<F>());  // 50
}

// `tempoEquation(a, b)` wraps music in the tempo control of factor b / a, so that a note of value
// b inside lasts as long as one of value a outside. One function serves any number of pieces,
// which share the factor. The factor is computed when it is first read, so a zero `a` fails
// ("Ratio.%: zero denominator") only then, not when the function or the music is built.
class TempoEquation {
 public:
  TempoEquation(const Duration::T& a, const Duration::T& b)
      : factor_(Lazy::Value<Ratio::Rational>::delay(
            [a, b] { return Duration::toRatio(b) / Duration::toRatio(a); })) {}

  template <class Note>
  Music::T<Note> operator()(Music::T<Note> m) const {
    return Music::control(Music::Control(Music::Control::Tempo(factor_)), std::move(m));
  }

 private:
  Lazy::Value<Ratio::Rational> factor_;
};

inline TempoEquation tempoEquation(const Duration::T& a, const Duration::T& b) {
  return TempoEquation(a, b);
}

// The melodies of this module: notes without attributes.
using UnitMelody = Tunabel::Melody::T<Support::Unit>;

// A line of n notes of pitch p and duration d, all sharing one atom; no children when n <= 0.
UnitMelody mkLn(std::int32_t n, const Pitch::T& p, const Duration::T& d);

// The two voices of the demonstration piece at pitch p; each lasts 3/2 whole notes.
UnitMelody pr1(const Pitch::T& p);
UnitMelody pr2(const Pitch::T& p);
// pr1 on (5, C) with pr2 on (5, G): a chord of exactly these two voices, built once.
const UnitMelody& pr12();

}  // namespace Tunabel::Basic::Tempo
