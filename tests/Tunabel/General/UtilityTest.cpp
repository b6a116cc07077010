/*
 * Tests the rational helpers: gcd of durations, floored division with remainder, exact division
 * and divisibility, and the messages each gives on failure.
 */
#include "Tunabel/General/Utility.hpp"

#include <gtest/gtest.h>

#include "Testing/Failure.hpp"

namespace {

namespace U = Tunabel::General::Utility;
using Ratio::Integer;
using Ratio::Rational;
using Testing::expectFailure;

// The gcd is the largest rational dividing both a whole number of times: 1/4 = 2 * 1/8 and 3/8 = 3
// * 1/8. Signs are dropped, and a zero operand gives the other's absolute value.
TEST(FractionDivision, GcdDur) {
  struct Case {
    Rational x, y, gcd;
  };
  for (const Case& c : {Case{Rational(1, 4), Rational(3, 8), Rational(1, 8)},
                        {Rational(2, 3), Rational(4, 9), Rational(2, 9)},
                        {Rational(-1, 2), Rational(1, 3), Rational(1, 6)},
                        {Rational(-5, 7), Rational(0), Rational(5, 7)},
                        {Rational(0), Rational(0), Rational(0)}})
    EXPECT_EQ(U::gcdDur(c.x, c.y), c.gcd);
}

// -7/4 divided by 1/2 is -3.5, floored to -4, leaving -7/4 + 4 * 1/2 = 1/4; with divisor -1/2 the
// remainder takes the divisor's sign.
TEST(FractionDivision, DivideModulusFloorsTowardNegativeInfinity) {
  struct Case {
    Rational x, y;
    long q;
    Rational r;
  };
  for (const Case& c : {Case{Rational(7, 4), Rational(1, 2), 3, Rational(1, 4)},
                        {Rational(-7, 4), Rational(1, 2), -4, Rational(1, 4)},
                        {Rational(7, 4), Rational(-1, 2), -4, Rational(-1, 4)},
                        {Rational(0), Rational(5, 3), 0, Rational(0)}}) {
    const auto [q, r] = U::divideModulus(c.x, c.y);
    EXPECT_EQ(q, c.q);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(U::modulus(c.x, c.y), c.r);
  }
}

TEST(FractionDivision, DivideAndDivisible) {
  EXPECT_EQ(U::divide(Rational(3, 4), Rational(1, 4)), 3);
  EXPECT_TRUE(U::divisible(Rational(3, 4), Rational(3, 8)));
  EXPECT_FALSE(U::divisible(Rational(3, 4), Rational(1, 2)));
  EXPECT_TRUE(U::divisible(Rational(0), Rational(2, 5)));
  expectFailure("Utility.divide: rationals are indivisible",
                [] { U::divide(Rational(3, 4), Rational(1, 2)); });
  // The unary plus turns each captureless lambda into a function pointer, so the list has a single
  // element type.
  for (auto op : {+[] { U::divide(Rational(1, 3), Rational(0)); },
                  +[] { U::divisible(Rational(1, 3), Rational(0)); },
                  +[] { U::divideModulus(Rational(1, 3), Rational(0)); },
                  +[] { U::modulus(Rational(1, 3), Rational(0)); }})
    expectFailure("divide by zero", op);
}

}  // namespace
