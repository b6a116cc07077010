/*
 * Builds the C major example melodies as static values on first call and returns references to
 * them. The line and the chord are both made from the note vector that cMaj returns.
 */
#include "Tunabel/Melody.hpp"

#include "Lazy/Evaluate.hpp"

namespace Tunabel::Melody {

const std::vector<T<Support::Unit>>& cMaj() {
  using Basic::Duration::qn;
  static const auto value = Lazy::fullyEvaluated(std::vector<T<Support::Unit>>{
      c(4, qn(), Support::Unit()), e(4, qn(), Support::Unit()), g(4, qn(), Support::Unit())});
  return value;
}

const T<Support::Unit>& cMajArp() {
  // Calling cMaj here initialises the shared vector first if it has not been built yet.
  static const T<Support::Unit> value = Lazy::fullyEvaluated(Music::line(cMaj()));
  return value;
}

const T<Support::Unit>& cMajChd() {
  static const T<Support::Unit> value = Lazy::fullyEvaluated(Music::chord(cMaj()));
  return value;
}

}  // namespace Tunabel::Melody
