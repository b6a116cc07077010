/*
 * Checks durations as exact non-negative fractions of a whole note. It covers the named values and
 * their names, the text of unnamed fractions, guarded construction and arithmetic, and gcd and
 * division between durations. Failures are matched by their message text through expectFailure, so
 * changing a message breaks these tests.
 */
#include "Tunabel/Basic/Duration.hpp"

#include <gtest/gtest.h>

#include "Testing/Failure.hpp"

namespace {

namespace D = Tunabel::Basic::Duration;
using Ratio::Rational;
using Testing::expectFailure;

// Shorthand for D::fraction with machine integers; the result is reduced with its sign normalised,
// so frac(-1, -2) equals a half note and frac(6, 8) equals dhn.
D::T frac(long n, long d) {
  return D::fraction(n, d);
}

TEST(Duration, NamedValuesAndTheirNames) {
  struct Case {
    // Held by reference, since each named value is one shared object that the test takes the
    // address of.
    const D::T& value;
    Rational exact;
    const char* name;
  };
  const Case cases[] = {{D::bn(), Rational(2), "bn"},        {D::wn(), Rational(1), "wn"},
                        {D::hn(), Rational(1, 2), "hn"},     {D::qn(), Rational(1, 4), "qn"},
                        {D::en(), Rational(1, 8), "en"},     {D::sn(), Rational(1, 16), "sn"},
                        {D::tn(), Rational(1, 32), "tn"},    {D::sfn(), Rational(1, 64), "sfn"},
                        {D::dwn(), Rational(3, 2), "dwn"},   {D::dhn(), Rational(3, 4), "dhn"},
                        {D::dqn(), Rational(3, 8), "dqn"},   {D::den(), Rational(3, 16), "den"},
                        {D::dsn(), Rational(3, 32), "dsn"},  {D::dtn(), Rational(3, 64), "dtn"},
                        {D::ddhn(), Rational(7, 8), "ddhn"}, {D::ddqn(), Rational(7, 16), "ddqn"},
                        {D::dden(), Rational(7, 32), "dden"}};
  for (const Case& c : cases) {
    EXPECT_EQ(D::toRatio(c.value), c.exact) << c.name;
    // toString gives the bare name for a named value.
    EXPECT_EQ(D::toString(c.value), c.name);
  }
  // The dictionary holds exactly the 17 names checked in the cases above.
  EXPECT_EQ(D::nameDictionary().size(), 17u);
  EXPECT_TRUE(D::propToString());
  EXPECT_EQ(&D::qn(), &D::qn());  // computed once and shared
}

TEST(Duration, UnnamedValuesShowTheirFraction) {
  struct Case {
    D::T value;
    const char* text;
  };
  // A value equal to a named one shows by that name however it was built: D::T(2) shows as bn, and
  // hn + qn and 6/8 both show as dhn; other values show reduced as a bracketed "n % d", even 3 % 1
  // and 0 % 1.
  for (const Case& c : {Case{D::dotted(D::sfn()), "(3 % 128)"},
                        {D::doubleDotted(D::wn()), "(7 % 4)"},
                        {D::dotted(D::bn()), "(3 % 1)"},
                        {D::T(0), "(0 % 1)"},
                        {frac(1, 3), "(1 % 3)"},
                        {D::T(2), "bn"},
                        {D::hn() + D::qn(), "dhn"},
                        {frac(6, 8), "dhn"}})
    EXPECT_EQ(D::toString(c.value), c.text);
}

TEST(Duration, GuardedConstructionAndArithmetic) {
  EXPECT_EQ(frac(-1, -2), D::hn());
  EXPECT_EQ(frac(0, 7), D::T(0));
  // Unbounded integers: 2^64 / 2^66 reduces to a quarter.
  EXPECT_EQ(
      D::fraction(Ratio::Integer("18446744073709551616"), Ratio::Integer("73786976294838206464")),
      D::qn());
  EXPECT_EQ(D::qn() + D::en(), D::dqn());
  EXPECT_EQ(D::qn() - D::en(), D::en());
  EXPECT_EQ(D::qn() - D::qn(), D::T(0));
  EXPECT_EQ(D::dotted(D::qn()), D::dqn());
  EXPECT_EQ(D::doubleDotted(D::en()), D::dden());
  EXPECT_EQ(D::add(D::qn(), D::en()), D::dqn());
  EXPECT_EQ(D::scale(D::qn(), D::T(3)), D::dhn());
  EXPECT_EQ(D::toNumber<float>(D::qn()), 0.25f);
  EXPECT_EQ(D::toNumber<Rational>(D::dqn()), Rational(3, 8));
  EXPECT_EQ(D::toNumber<NonNegative::T<double>>(D::en()).toNumber(), 0.125);
  // Text::show gives the fraction even for a named value, and without the parentheses toString
  // puts on unnamed ones.
  EXPECT_EQ(Text::show(D::qn()), "1 % 4");

  // The sign is checked once the ratio is formed: 1 / -2 reaches fromRatio as -1/2 and fails
  // there, while a zero denominator fails earlier, in Ratio's %.
  expectFailure("Duration.fromRatio: negative number", [] { frac(1, -2); });
  expectFailure("Duration.fromRatio: negative number", [] { D::fromRatio(Rational(-1, 3)); });
  expectFailure("Ratio.%: zero denominator", [] { frac(1, 0); });
  expectFailure("Duration.fromRatio: negative number",
                [] { D::fraction(Ratio::Integer(1), Ratio::Integer(-2)); });
  expectFailure("Ratio.%: zero denominator",
                [] { D::fraction(Ratio::Integer(1), Ratio::Integer(0)); });
  expectFailure("Ratio.%: zero denominator", [] { (void)(D::qn() / D::T(0)); });
  // Subtracting or negating below zero fails rather than wrapping; qn - qn giving zero is allowed.
  expectFailure("NonNegative.-: negative number", [] { (void)(D::en() - D::qn()); });
  expectFailure("NonNegative.negate: negative number", [] { (void)(-D::en()); });
  expectFailure("NonNegative.fromInteger: negative number", [] { D::T(-1); });
}

TEST(Duration, GcdAndDivision) {
  // The gcd of 1/4 and 3/8 is 1/8, and gcd of two zeros is zero.
  EXPECT_EQ(D::gcd(D::qn(), D::dqn()), D::en());
  EXPECT_EQ(D::gcd(D::T(0), D::T(0)), D::T(0));
  // divide gives the whole-number quotient (1/2 ÷ 1/8 = 4). It fails when the quotient is not
  // whole, as with 1/2 ÷ 3/8 = 4/3. Zero is divisible by any nonzero duration.
  EXPECT_EQ(D::divide(D::hn(), D::en()), 4);
  EXPECT_TRUE(D::divisible(D::hn(), D::en()));
  EXPECT_FALSE(D::divisible(D::hn(), D::dqn()));
  EXPECT_TRUE(D::divisible(D::T(0), D::dqn()));
  expectFailure("Utility.divide: rationals are indivisible", [] { D::divide(D::hn(), D::dqn()); });
  // A zero divisor fails with the same message in divide and in divisible.
  expectFailure("divide by zero", [] { D::divide(D::hn(), D::T(0)); });
  expectFailure("divide by zero", [] { D::divisible(D::hn(), D::T(0)); });
}

}  // namespace
