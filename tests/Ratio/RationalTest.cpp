/*
 * Unit tests for the exact fraction type and its integer helpers. Construction reduces fractions
 * and keeps the denominator positive, and machine integers of any width and signedness convert
 * exactly. Zero denominators and zero divisors fail with fixed messages, arithmetic and ordering
 * go by value, and integer division floors. floor and toWord are checked on small values and on
 * values far beyond 64 bits. Text output follows a precedence rule, and conversion to float and
 * double rounds once to nearest with ties to even, including subnormals and overflow.
 */
#include "Ratio/Rational.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "Testing/Failure.hpp"

namespace {

using Testing::expectFailure;

using Ratio::Integer;
using Ratio::Rational;

TEST(Rational, ConstructionReducesAndMovesTheSign) {
  struct Case {
    long n, d, num, den;
  };
  // Each case gives n/d and the expected parts: the gcd is divided out, the sign moves to the
  // numerator, and zero becomes 0/1 whatever the sign of d.
  for (const Case c :
       {Case{2, 4, 1, 2}, {3, -6, -1, 2}, {-2, -4, 1, 2}, {0, 5, 0, 1}, {0, -5, 0, 1}}) {
    const Rational r(c.n, c.d);
    EXPECT_EQ(r.numerator(), c.num) << c.n << "/" << c.d;
    EXPECT_EQ(r.denominator(), c.den) << c.n << "/" << c.d;
  }
}

TEST(Rational, MachineIntegersOfEveryWidthAndSignednessAreExact) {
  constexpr auto top = std::numeric_limits<std::uint64_t>::max();
  // 2^63 fits uint64 but not int64, so the numerator must come out positive, not wrapped to
  // negative.
  EXPECT_EQ(Rational(std::uint64_t{1} << 63).numerator(), Integer("9223372036854775808"));
  // top = 2^64 - 1 divides exactly: 3 * 6148914691236517205 = top.
  EXPECT_EQ(Rational(top, 3U), Rational(Integer("6148914691236517205")));
  // The lowest int64 value must survive exactly; its magnitude 2^63 does not fit in int64.
  EXPECT_EQ(Rational(std::numeric_limits<std::int64_t>::min()).numerator(),
            Integer("-9223372036854775808"));
  // With mixed operand types, int8 -3 over uint16 6 reduces to -1/2.
  EXPECT_EQ(Rational(std::int8_t{-3}, std::uint16_t{6}), Rational(-1, 2));
}

TEST(Rational, ZeroDenominatorAndZeroDivisorFail) {
  // Fraction construction, fraction division and recip report the % message, while integer divMod
  // and mod fail with a separate text.
  expectFailure("Ratio.%: zero denominator", [] { Rational(1, 0); });
  expectFailure("Ratio.%: zero denominator", [] { (void)(Rational(1, 2) / Rational(0)); });
  expectFailure("Ratio.%: zero denominator", [] { Ratio::recip(Rational(0)); });
  expectFailure("divide by zero", [] { Ratio::divMod(Integer(3), Integer(0)); });
  expectFailure("divide by zero", [] { Ratio::mod(Integer(3), Integer(0)); });
}

TEST(Rational, ArithmeticAndOrderingByValue) {
  EXPECT_EQ(Rational(1, 4) + Rational(1, 8), Rational(3, 8));
  EXPECT_EQ(Rational(1, 4) - Rational(3, 8), Rational(-1, 8));
  EXPECT_EQ(Rational(2, 3) * Rational(3, 4), Rational(1, 2));
  EXPECT_EQ(Rational(1, 2) / Rational(-3, 4), Rational(-2, 3));
  EXPECT_EQ(-Rational(1, 2), Rational(-1, 2));
  EXPECT_EQ(Ratio::abs(Rational(-3, 7)), Rational(3, 7));
  EXPECT_EQ(Ratio::signum(Rational(-3, 7)), Rational(-1));
  EXPECT_EQ(Ratio::signum(Rational(0)), Rational(0));
  EXPECT_LT(Rational(1, 3), Rational(1, 2));
  EXPECT_LT(Rational(-1, 2), Rational(-1, 3));
  EXPECT_EQ(Rational(6, 8), Rational(3, 4));
}

TEST(Rational, FloorDivisionOnIntegers) {
  struct Case {
    long a, b, q, r;
  };
  // Floor division rounds the quotient toward minus infinity, so the remainder takes the divisor's
  // sign: -14 / 4 gives q = -4 and r = -14 - 4 * (-4) = 2.
  for (const Case c : {Case{-14, 4, -4, 2}, {14, -4, -4, -2}, {14, 4, 3, 2}, {-14, -4, 3, -2}}) {
    const auto [q, r] = Ratio::divMod(Integer(c.a), Integer(c.b));
    EXPECT_EQ(q, c.q);
    EXPECT_EQ(r, c.r);
  }
  // gcd is non-negative whatever the signs, and gcd(0, 0) is 0. lcm is non-negative, 12 for 4 and
  // -6, and 0 when either operand is 0.
  EXPECT_EQ(Ratio::gcd(Integer(-4), Integer(6)), 2);
  EXPECT_EQ(Ratio::gcd(Integer(5), Integer(0)), 5);
  EXPECT_EQ(Ratio::gcd(Integer(0), Integer(0)), 0);
  EXPECT_EQ(Ratio::lcm(Integer(4), Integer(-6)), 12);
  EXPECT_EQ(Ratio::lcm(Integer(0), Integer(6)), 0);
}

// Both forms: machine words, and GMP fractions whose floor may or may not fit a word again.
TEST(Rational, FloorAndWholeMachineValue) {
  const Integer big("123456789012345678901234567890");
  const Integer top("9223372036854775807");  // 2^63 - 1
  struct Case {
    Rational x, floor;
    std::optional<std::int64_t> word;
  };
  // Each case pairs a value with its floor and its toWord result. toWord gives a value only for
  // whole numbers within int64, so 7/2 and 2^63 give none, while -8/2 reduces to -4 and gives -4.
  const Case cases[] = {
      {Rational(7, 2), Rational(3), std::nullopt},
      {Rational(-7, 2), Rational(-4), std::nullopt},
      {Rational(-8, 2), Rational(-4), -4},
      {Rational(0), Rational(0), 0},
      {Rational(-1, 3), Rational(-1), std::nullopt},
      {Rational(top), Rational(top), std::numeric_limits<std::int64_t>::max()},
      {Rational(Integer(top + 1)), Rational(Integer(top + 1)), std::nullopt},
      {Rational(Integer(2 * big + 1), Integer(2)), Rational(big), std::nullopt},
      {Rational(Integer(-2 * big - 1), Integer(2)), Rational(Integer(-big - 1)), std::nullopt},
      {Rational(Integer(1), Integer(big)), Rational(0), std::nullopt},
      {Rational(Integer(-1), Integer(big)), Rational(-1), std::nullopt},
      {Rational(Integer(5 * big + 2), big), Rational(5), std::nullopt},
  };
  // The third check ties floor to toWord: a floor whose numerator magnitude is at most 2^63 - 1
  // must read back as a word.
  for (const Case& c : cases) {
    EXPECT_EQ(Ratio::floor(c.x), c.floor) << Text::show(c.x);
    EXPECT_EQ(c.x.toWord(), c.word) << Text::show(c.x);
    // A whole number that fits is read back as a word, whichever form made it.
    EXPECT_EQ(Ratio::floor(c.x).toWord().has_value(), abs(c.floor.numerator()) <= top)
        << Text::show(c.x);
  }
}

TEST(Rational, TextFormWithPrecedence) {
  struct Case {
    Rational value;
    int precedence;
    const char* text;
  };
  // Precedence 0 and 7 leave the fraction bare, 8 and 11 add parentheses, and a negative numerator
  // is wrapped in its own parentheses. A whole number still shows its denominator, as in 2 % 1.
  for (const Case& c : {Case{Rational(1, 4), 0, "1 % 4"},
                        {Rational(1, 4), 11, "(1 % 4)"},
                        {Rational(-3, 4), 0, "(-3) % 4"},
                        {Rational(-3, 4), 11, "((-3) % 4)"},
                        {Rational(2), 7, "2 % 1"},
                        {Rational(2), 8, "(2 % 1)"},
                        {Rational(0), 0, "0 % 1"}}) {
    Text::Sink sink;
    Text::showsPrec(c.precedence, c.value, sink);
    EXPECT_EQ(sink.text(), c.text);
  }
}

// 2^k as a fraction.
Rational power2(int k) {
  // Shifts 1 left by |k| bits through GMP, then inverts for negative k, so power2(-3) is 1/8.
  Integer p(1);
  mpz_mul_2exp(p.get_mpz_t(), p.get_mpz_t(), static_cast<mp_bitcnt_t>(k < 0 ? -k : k));
  return k < 0 ? Rational(Integer(1), p) : Rational(p);
}

TEST(Rational, ConversionToFloatRoundsOnceToNearestEven) {
  // 1 + 2^-24 is halfway between 1 and the next float: ties go to the even 1.
  EXPECT_EQ(Rational(power2(0) + power2(-24)).to<float>(), 1.0f);
  // Just above halfway rounds up, where truncation would give 1.
  EXPECT_EQ((power2(0) + power2(-24) + power2(-60)).to<float>(), 1.0f + std::ldexp(1.0f, -23));
  // Halfway to an odd neighbour rounds up to the even one.
  EXPECT_EQ((power2(0) + power2(-23) + power2(-24)).to<float>(), 1.0f + std::ldexp(1.0f, -22));
  // Through double, 1 + 2^-24 + 2^-60 first rounds to 1 + 2^-24 and then ties down to 1.
  const Rational doubleRoundingTrap = power2(0) + power2(-24) + power2(-60);
  // The double path lands on 1.0f, unlike the direct conversion two checks above, which gives 1 +
  // 2^-23.
  EXPECT_EQ(static_cast<float>(doubleRoundingTrap.to<double>()), 1.0f);
  // Truncation of 2/3 would give a value below the nearest float.
  EXPECT_EQ(Rational(2, 3).to<float>(), 2.0f / 3.0f);
  EXPECT_EQ(Rational(2, 3).to<double>(), 2.0 / 3.0);
  EXPECT_EQ(Rational(-1, 10).to<double>(), -0.1);
  EXPECT_EQ(Rational(1, 10).to<float>(), 0.1f);
  EXPECT_EQ(Rational(0).to<float>(), 0.0f);
}

TEST(Rational, ConversionHandlesSubnormalsAndOverflow) {
  // 2^-149 is the smallest positive subnormal float, and 2^-1074 the smallest positive subnormal
  // double.
  EXPECT_EQ(power2(-149).to<float>(), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(power2(-150).to<float>(), 0.0f);  // halfway to zero: ties to even zero
  // A tiny 2^-200 above the halfway point is enough to round up to the smallest subnormal, so the
  // conversion must take every bit into account.
  EXPECT_EQ((power2(-150) + power2(-200)).to<float>(), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(power2(-1074).to<double>(), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(power2(-1022).to<double>(), std::numeric_limits<double>::min());
  // 2^128 lies past the midpoint between float's largest finite value and 2^128, so it becomes
  // infinity, while 2^127 below stays exact.
  EXPECT_EQ(power2(128).to<float>(), std::numeric_limits<float>::infinity());
  EXPECT_EQ((-power2(2000)).to<double>(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(power2(127).to<float>(), std::ldexp(1.0f, 127));
}

}  // namespace
