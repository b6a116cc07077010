/*
 * Builds the demonstration melodies. Lines of repeated notes are nested in tempo controls so that
 * both voices take the same time, and their chord is built once and kept.
 */
#include "Tunabel/Basic/Tempo.hpp"

#include "Lazy/Evaluate.hpp"

namespace Tunabel::Basic::Tempo {

namespace {

UnitMelody tempo(const Ratio::Integer& numerator, const Ratio::Integer& denominator, UnitMelody m) {
  return Music::changeTempo(Duration::toRatio(Duration::fraction(numerator, denominator)),
                            std::move(m));
}

}  // namespace

UnitMelody mkLn(std::int32_t n, const Pitch::T& p, const Duration::T& d) {
  return Music::replicate(n, Tunabel::Melody::note(p, d, Support::Unit()));
}

UnitMelody pr1(const Pitch::T& p) {
  // Each tempo factor divides the time inside it. The inner line takes 1/4 + (3/8 + 1/8 + 1/4) /
  // (3/2) + 1/4 = 1, so a lasts 3/4, and the whole takes (3/4 + (3/4) / (3/2)) / (5/6) = 3/2.
  const auto a =
      tempo(4, 3,
            Music::line({mkLn(1, p, Duration::qn()),
                         tempo(3, 2,
                               Music::line({mkLn(3, p, Duration::en()), mkLn(2, p, Duration::sn()),
                                            mkLn(1, p, Duration::qn())})),
                         mkLn(1, p, Duration::qn())}));
  return tempo(5, 6, Music::line({a, tempo(3, 2, mkLn(6, p, Duration::en()))}));
}

UnitMelody pr2(const Pitch::T& p) {
  const auto e = Tunabel::Melody::note(p, Duration::en(), Support::Unit());
  // b takes (1/4 + 3/8) / (5/4) = 1/2. The line below then takes 1/2 + 1/2 + 1/2 + 1/4 = 7/4, and
  // the factor 7/6 brings it to 3/2, as long as pr1.
  const auto b = tempo(5, 4, Music::line({tempo(3, 2, mkLn(3, p, Duration::en())), e, e, e}));
  return tempo(
      7, 6,
      Music::line({b, tempo(5, 4, mkLn(5, p, Duration::en())), b, mkLn(2, p, Duration::en())}));
}

const UnitMelody& pr12() {
  static const UnitMelody piece = Lazy::fullyEvaluated(
      Music::parallelPair(pr1(Pitch::T{5, Pitch::Class::C}), pr2(Pitch::T{5, Pitch::Class::G})));
  return piece;
}

}  // namespace Tunabel::Basic::Tempo
