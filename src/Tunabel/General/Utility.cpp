/*
 * Division on exact fractions by cross-multiplying. With x = a/b and y = c/d, the integer division
 * of ad by cb gives the quotient, and the remainder is counted in units of 1/(bd).
 */
#include "Tunabel/General/Utility.hpp"

#include "Support/Fatal.hpp"

namespace Tunabel::General::Utility {

Rational gcdDur(const Rational& x, const Rational& y) {
  return Rational(Ratio::gcd(x.numerator(), y.numerator()),
                  Ratio::lcm(x.denominator(), y.denominator()));
}

std::pair<Integer, Rational> divideModulus(const Rational& x, const Rational& y) {
  const Integer ad = x.numerator() * y.denominator();
  const Integer cb = y.numerator() * x.denominator();
  auto [q, s] = Ratio::divMod(ad, cb);
  // For x = 7/2 and y = 1/3: ad = 21, cb = 2, q = 10 and s = 1. The remainder is 1/6, which is 7/2
  // - 10/3.
  return {std::move(q), Rational(std::move(s), Integer(x.denominator() * y.denominator()))};
}

Rational modulus(const Rational& x, const Rational& y) {
  return divideModulus(x, y).second;
}

Integer divide(const Rational& x, const Rational& y) {
  auto [q, r] = divideModulus(x, y);
  if (r.sign() != 0) Support::fatal("Utility.divide: rationals are indivisible");
  return std::move(q);
}

bool divisible(const Rational& x, const Rational& y) {
  const Integer ad = x.numerator() * y.denominator();
  const Integer cb = y.numerator() * x.denominator();
  // This takes the same test as divide, without building the remainder fraction.
  return sgn(Ratio::mod(ad, cb)) == 0;
}

}  // namespace Tunabel::General::Utility
