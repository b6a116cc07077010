/*
 * Checks the guarded non-negative wrapper over exact fractions and over float. Construction and
 * subtraction fail when the result falls below zero, and the message names the operation. Zero
 * itself passes, the unguarded arithmetic computes as the underlying type does, and split reports
 * the smaller operand, whether the first came first in order, and the gap between them.
 * expectFailure compares the whole failure text, so any change to an operation's message breaks
 * these checks.
 */
#include "NonNegative/Number.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "Testing/Failure.hpp"

namespace {

using Testing::expectFailure;

using Ratio::Rational;
using Exact = NonNegative::T<Rational>;
using Single = NonNegative::T<float>;

TEST(NonNegative, GuardedOperationsFailWithTheirNames) {
  expectFailure("NonNegative.fromInteger: negative number", [] { Exact::fromInteger(-1); });
  // Constructing from an integer goes through the same guard as fromInteger, so the message names
  // fromInteger and not a constructor.
  expectFailure("NonNegative.fromInteger: negative number", [] { Single(-3); });
  expectFailure("NonNegative.fromRational: negative number",
                [] { Exact::fromRational(Rational(-1, 2)); });
  expectFailure("NonNegative.fromRational: negative number",
                [] { Single::fromRational(Rational(-1, 2)); });
  expectFailure("NonNegative.-: negative number", [] { (void)(Exact(1) - Exact(2)); });
  expectFailure("NonNegative.-: negative number", [] { (void)(Single(1) - Single(2)); });
  expectFailure("NonNegative.negate: negative number", [] { (void)(-Exact(1)); });
  // The guard lets through what is at least zero: infinity minus infinity is not.
  const Single infinity = Single(1) / Single(0);
  // Under IEEE rules, infinity minus infinity is NaN. NaN is not at least zero, so the guard
  // rejects it, while infinity minus 1 stays infinity and passes.
  expectFailure("NonNegative.-: negative number", [&] { (void)(infinity - infinity); });
  EXPECT_EQ((infinity - Single(1)).toNumber(), infinity.toNumber());
}

TEST(NonNegative, GuardsPassZeroAndUnguardedOperationsCompute) {
  EXPECT_EQ(Exact(1) - Exact(1), Exact(0));
  EXPECT_EQ(-Exact(0), Exact(0));
  EXPECT_EQ(Exact::fromRational(Rational(3, 4)) + Exact(1), Exact::fromRational(Rational(7, 4)));
  EXPECT_EQ(Exact(3) / Exact(4), Exact::fromRational(Rational(3, 4)));
  EXPECT_EQ((Single(3) * Single(2)).toNumber(), 6.0f);
  EXPECT_EQ(NonNegative::T<double>::fromRational(Rational(1, 10)).toNumber(), 0.1);
  EXPECT_EQ(NonNegative::signum(Exact(5)), Exact(1));
  EXPECT_EQ(NonNegative::signum(Exact(0)), Exact(0));
  // unchecked skips the guard, so a negative value is stored and read back unchanged.
  EXPECT_EQ(Exact::unchecked(Rational(-1)).toNumber(), Rational(-1));
  // An unsigned literal above the largest signed one is a large number, not a negative one.
  EXPECT_EQ(Exact(std::uint64_t{1} << 63).toNumber(),
            Rational(Ratio::Integer("9223372036854775808")));
}

TEST(NonNegative, SplitGivesMinimumOrderAndDistance) {
  // For 2 and 5 the minimum is 2, the first is not larger, and the distance is 5 - 2 = 3. Swapping
  // the operands below keeps the minimum and the distance but flips firstNotLarger.
  const auto a = NonNegative::split(Exact(2), Exact(5));
  EXPECT_EQ(a.minimum, Exact(2));
  EXPECT_TRUE(a.firstNotLarger);
  EXPECT_EQ(a.distance, Exact(3));
  const auto b = NonNegative::split(Single(5), Single(2));
  EXPECT_EQ(b.minimum.toNumber(), 2.0f);
  EXPECT_FALSE(b.firstNotLarger);
  EXPECT_EQ(b.distance.toNumber(), 3.0f);
  // Equal operands count as first not larger, so a tie reports true.
  EXPECT_TRUE(NonNegative::split(Exact(1), Exact(1)).firstNotLarger);
}

}  // namespace
