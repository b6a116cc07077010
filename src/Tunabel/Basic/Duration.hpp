#pragma once
// Durations: exact non-negative fractions of a whole note, with the named note values and their
// short text names.

#include <concepts>
#include <map>
#include <string>

#include "NonNegative/Number.hpp"
#include "Ratio/Rational.hpp"

namespace Tunabel::Basic::Duration {

using T = NonNegative::T<Ratio::Rational>;

// The fraction itself; a negative one fails with "Duration.fromRatio: negative number".
T fromRatio(Ratio::Rational x);
// n/d reduced, guarded like `fromRatio`; a zero denominator fails with "Ratio.%: zero denominator".
T fraction(Ratio::Integer numerator, Ratio::Integer denominator);
// The same for machine integers, which makes a note's duration without touching GMP.
template <std::integral N, std::integral D>
T fraction(N numerator, D denominator) {
  return fromRatio(Ratio::Rational(numerator, denominator));
}
inline const Ratio::Rational& toRatio(const T& d) {
  return d.toNumber();
}

// The duration in any fractional number type, by that type's conversion from a fraction.
template <class N>
N toNumber(const T& d) {
  return Ratio::fromRational<N>(d.toNumber());
}

// Fails with "Duration.add: negative number" on a negative sum (which valid durations never give).
T add(const T& a, const T& b);
T scale(const T& a, const T& b);
T dotted(const T& d);        // d * 3/2
T doubleDotted(const T& d);  // d * 7/4
// The greatest duration of which both are whole multiples.
T gcd(const T& a, const T& b);
// Whether a is a whole multiple of b; a zero b fails with "divide by zero".
bool divisible(const T& a, const T& b);
// The whole number q with a = q * b; fails with "Utility.divide: rationals are indivisible".
Ratio::Integer divide(const T& a, const T& b);

// The named note values, computed once on first use.
const T& bn();
const T& wn();
const T& hn();
const T& qn();
const T& en();
const T& sn();
const T& tn();
const T& sfn();
const T& dwn();
const T& dhn();
const T& dqn();
const T& den();
const T& dsn();
const T& dtn();
const T& ddhn();
const T& ddqn();
const T& dden();

// Named values to their base names ("q" for a quarter note): 17 entries.
const std::map<T, std::string>& nameDictionary();
// "qn" for a named value, else the fraction in parentheses: "(1 % 3)".
std::string toString(const T& d);
// Whether `toString` gives every named value its own name.
bool propToString();

}  // namespace Tunabel::Basic::Duration
