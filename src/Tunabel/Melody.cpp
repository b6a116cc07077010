#include "Tunabel/Melody.hpp"

namespace Tunabel::Melody {

const std::vector<T<Support::Unit>>& cMaj() {
  using Basic::Duration::qn;
  static const std::vector<T<Support::Unit>> value = {
      c(4, qn(), Support::Unit()), e(4, qn(), Support::Unit()), g(4, qn(), Support::Unit())};
  return value;
}

const T<Support::Unit>& cMajArp() {
  static const T<Support::Unit> value = Music::line(cMaj());
  return value;
}

const T<Support::Unit>& cMajChd() {
  static const T<Support::Unit> value = Music::chord(cMaj());
  return value;
}

}  // namespace Tunabel::Melody
