#pragma once
// General utilities of the library: division on exact fractions, and list and random helpers.

#include <utility>

#include "Ratio/Rational.hpp"
#include "Tunabel/General/UtilityList.hpp"

namespace Tunabel::General::Utility {

using Ratio::Integer;
using Ratio::Rational;

// gcd of the numerators over lcm of the denominators: never negative.
Rational gcdDur(const Rational& x, const Rational& y);
// (floor(x / y), x - q * y); a zero y fails with "divide by zero".
std::pair<Integer, Rational> divideModulus(const Rational& x, const Rational& y);
Rational modulus(const Rational& x, const Rational& y);
// floor(x / y) when the remainder is zero, else fails with "Utility.divide: rationals are
// indivisible".
Integer divide(const Rational& x, const Rational& y);
bool divisible(const Rational& x, const Rational& y);

}  // namespace Tunabel::General::Utility
