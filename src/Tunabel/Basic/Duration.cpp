/*
 * Durations are non-negative rationals, and each operation works on the underlying fraction.
 * `fromRatio` and `add` check the sign through `T::guarded`, while gcd, divisibility and division
 * are handed to the general rational utilities. The named note values are function-local statics,
 * and the dotted and double-dotted ones are built by calling the plain ones. `nameDictionary` maps
 * those same values to short names once; `toString` looks a duration up there and otherwise shows
 * its fraction. `propToString` checks that the names and the values agree.
 */
#include "Tunabel/Basic/Duration.hpp"

#include <array>
#include <utility>
#include <vector>

#include "Support/Fatal.hpp"
#include "Tunabel/General/Utility.hpp"

namespace Tunabel::Basic::Duration {

T fraction(Ratio::Integer numerator, Ratio::Integer denominator) {
  // The `Rational` constructor reduces and checks the denominator; `fromRatio` then checks the
  // sign.
  return fromRatio(Ratio::Rational(std::move(numerator), std::move(denominator)));
}

T fromRatio(Ratio::Rational x) {
  return T::guarded(std::move(x), "Duration.fromRatio: negative number");
}

T add(const T& a, const T& b) {
  // The sum is taken on the raw rationals and guarded again before it becomes a duration.
  return T::guarded(a.toNumber() + b.toNumber(), "Duration.add: negative number");
}

T scale(const T& a, const T& b) {
  return a * b;
}

T dotted(const T& d) {
  // Example: qn, 1/4, gives 3/8.
  return d * fraction(3, 2);
}

T doubleDotted(const T& d) {
  // Example: hn, 1/2, gives 7/8.
  return d * fraction(7, 4);
}

T gcd(const T& a, const T& b) {
  return fromRatio(General::Utility::gcdDur(a.toNumber(), b.toNumber()));
}

bool divisible(const T& a, const T& b) {
  return General::Utility::divisible(a.toNumber(), b.toNumber());
}

Ratio::Integer divide(const T& a, const T& b) {
  return General::Utility::divide(a.toNumber(), b.toNumber());
}

// Function-local statics: computed on first use, shared afterwards.
const T& bn() {
  // Each value is built on its first call. Initialising a function-local static is thread-safe,
  // and the reference stays valid for the rest of the program.
  static const T v = 2;
  return v;
}
const T& wn() {
  static const T v = 1;
  return v;
}
const T& hn() {
  static const T v = fraction(1, 2);
  return v;
}
const T& qn() {
  static const T v = fraction(1, 4);
  return v;
}
const T& en() {
  static const T v = fraction(1, 8);
  return v;
}
const T& sn() {
  static const T v = fraction(1, 16);
  return v;
}
const T& tn() {
  static const T v = fraction(1, 32);
  return v;
}
const T& sfn() {
  static const T v = fraction(1, 64);
  return v;
}
const T& dwn() {
  // Calls `wn` first, so the value it dots is always initialised before this one.
  static const T v = dotted(wn());
  return v;
}
const T& dhn() {
  static const T v = dotted(hn());
  return v;
}
const T& dqn() {
  static const T v = dotted(qn());
  return v;
}
const T& den() {
  static const T v = dotted(en());
  return v;
}
const T& dsn() {
  static const T v = dotted(sn());
  return v;
}
const T& dtn() {
  static const T v = dotted(tn());
  return v;
}
const T& ddhn() {
  static const T v = doubleDotted(hn());
  return v;
}
const T& ddqn() {
  static const T v = doubleDotted(qn());
  return v;
}
const T& dden() {
  static const T v = doubleDotted(en());
  return v;
}

namespace {

std::map<T, std::string> buildNameDictionary() {
  static constexpr std::array<const char*, 8> names = {"b", "w", "h", "q", "e", "s", "t", "sf"};
  std::vector<std::pair<T, std::string>> base;
  // Halving from 2 yields b = 2, w = 1, h = 1/2, and so on down to sf = 1/64. So base[1] is w and
  // base[6] is t.
  T value = 2;
  for (const char* name : names) {
    base.emplace_back(value, name);
    value = value / T(2);
  }
  std::vector<std::pair<T, std::string>> pairs = base;
  // Indices 1 to 6 dot w through t: dw = 3/2 down to dt = 3/64.
  for (std::size_t i = 1; i <= 6; ++i)
    pairs.emplace_back(dotted(base[i].first), "d" + base[i].second);
  // Indices 2 to 4 double-dot h, q and e: ddh = 7/8, ddq = 7/16, dde = 7/32.
  for (std::size_t i = 2; i <= 4; ++i)
    pairs.emplace_back(doubleDotted(base[i].first), "dd" + base[i].second);
  std::map<T, std::string> dictionary;
  // The 8 plain, 6 dotted and 3 double-dotted values are all different, so no entry replaces
  // another and the map holds 17 keys, ordered by T's comparison.
  for (auto& [d, name] : pairs) dictionary.insert_or_assign(std::move(d), std::move(name));
  return dictionary;
}

}  // namespace

const std::map<T, std::string>& nameDictionary() {
  // Built on the first call and shared by every later `toString`.
  static const std::map<T, std::string> dictionary = buildNameDictionary();
  return dictionary;
}

std::string toString(const T& d) {
  const auto& dictionary = nameDictionary();
  // Dictionary names have no suffix, so "n" is appended: 1/4 maps to "q" and gives "qn".
  if (const auto it = dictionary.find(d); it != dictionary.end()) return it->second + "n";
  return "(" + Text::show(d) + ")";
}

bool propToString() {
  // Each value is paired with the exact name it should produce; the references bind to the
  // long-lived statics.
  const std::array<std::pair<const T&, const char*>, 17> named = {{{bn(), "bn"},
                                                                   {wn(), "wn"},
                                                                   {hn(), "hn"},
                                                                   {qn(), "qn"},
                                                                   {en(), "en"},
                                                                   {sn(), "sn"},
                                                                   {tn(), "tn"},
                                                                   {sfn(), "sfn"},
                                                                   {dwn(), "dwn"},
                                                                   {dhn(), "dhn"},
                                                                   {dqn(), "dqn"},
                                                                   {den(), "den"},
                                                                   {dsn(), "dsn"},
                                                                   {dtn(), "dtn"},
                                                                   {ddhn(), "ddhn"},
                                                                   {ddqn(), "ddqn"},
                                                                   {dden(), "dden"}}};
  // Returns false at the first value whose text differs from its expected name.
  for (const auto& [d, name] : named)
    if (toString(d) != name) return false;
  return true;
}

}  // namespace Tunabel::Basic::Duration
