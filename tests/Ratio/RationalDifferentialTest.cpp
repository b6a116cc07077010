// The fraction type against GMP's own fractions on random operands around the 64-bit limits, where
// machine arithmetic overflows and results move between machine words and GMP.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "Random/Generator.hpp"
#include "Ratio/Rational.hpp"

namespace {

using Ratio::Integer;
using Ratio::Rational;

class Draws {
 public:
  explicit Draws(std::uint64_t seed) : g_(seed) {}

  std::uint64_t bits() { return Random::draw(g_); }
  std::uint64_t below(std::uint64_t n) { return bits() % n; }

  // A magnitude near the interesting limits: small, next to a power of two that bounds a machine
  // type or the exact range of float and double, any width up to 66 bits, or a product of small
  // primes (so that reductions and cancellations are frequent).
  Integer magnitude() {
    switch (below(4)) {
      case 0:
        return Integer(static_cast<unsigned long>(below(16)));
      case 1: {
        static constexpr std::array<unsigned, 11> powers = {24, 25, 31, 32, 52, 53,
                                                            54, 62, 63, 64, 65};
        Integer n = Integer(1) << powers[below(powers.size())];
        n += static_cast<long>(below(5)) - 2;
        return n;
      }
      case 2:
        return (Integer(static_cast<unsigned long>(bits())) << static_cast<unsigned>(below(3))) >>
               static_cast<unsigned>(below(64));
      default: {
        static constexpr std::array<unsigned long, 6> primes = {2, 3, 5, 7, 11, 13};
        const Integer bound = Integer(1) << static_cast<unsigned>(40 + below(27));
        Integer n(1);
        while (n * 13 < bound) n *= primes[below(primes.size())];
        return n;
      }
    }
  }
  Integer integer() {
    Integer n = magnitude();
    return below(2) == 0 ? Integer(-n) : n;
  }
  Integer nonZero() {
    const Integer n = integer();
    return sgn(n) == 0 ? Integer(1) : n;
  }

 private:
  Random::SplitMix64 g_;
};

// Exact numerator and denominator, and a canonical representation: rebuilding the value from its
// parts gives a fraction equal under the field comparison.
void expectSame(const Rational& x, const mpq_class& q, const std::string& what) {
  EXPECT_EQ(x.numerator(), q.get_num()) << what;
  EXPECT_EQ(x.denominator(), q.get_den()) << what;
  EXPECT_TRUE(x == Rational(q.get_num(), q.get_den())) << what;
}

// Whether f is the value of type F nearest to q, ties to the even significand, infinity beyond the
// midpoint between the largest finite value and the next power of two.
template <class F>
bool correctlyRounded(F f, const mpq_class& q) {
  using Limits = std::numeric_limits<F>;
  const mpq_class top(Integer(1) << static_cast<unsigned>(Limits::max_exponent));
  const mpq_class largest(static_cast<double>(Limits::max()));
  const mpq_class midpoint = (largest + top) / 2;
  if (std::isinf(f)) return (f > 0 ? q : mpq_class(-q)) >= midpoint;
  const mpq_class exact(static_cast<double>(f));
  const auto distance = [&](F g) -> mpq_class {
    if (std::isinf(g)) return abs(q - (g > 0 ? top : mpq_class(-top)));
    return abs(q - mpq_class(static_cast<double>(g)));
  };
  const mpq_class own = abs(q - exact);
  using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
  const bool even = (std::bit_cast<Bits>(f) & 1) == 0;  // the last bit of the significand
  for (const F neighbour :
       {std::nextafter(f, -Limits::infinity()), std::nextafter(f, Limits::infinity())}) {
    const mpq_class other = distance(neighbour);
    if (own > other || (own == other && !even)) return false;
  }
  return true;
}

std::string textOf(const mpq_class& q) {
  const auto part = [](const Integer& n) {
    return sgn(n) < 0 ? "(" + n.get_str() + ")" : n.get_str();
  };
  return part(q.get_num()) + " % " + part(q.get_den());
}

TEST(RationalDifferential, AgreesWithGmpAroundTheMachineLimits) {
  Draws draws(20240611);
  for (int i = 0; i < 4000; ++i) {
    const Integer a = draws.integer(), b = draws.nonZero(), c = draws.integer(),
                  d = draws.nonZero();
    const Rational x(a, b), y(c, d);
    mpq_class p(a, b), q(c, d);
    p.canonicalize();
    q.canonicalize();
    const std::string what = textOf(p) + " and " + textOf(q);

    expectSame(x, p, what);
    expectSame(x + y, mpq_class(p + q), what + ": +");
    expectSame(x - y, mpq_class(p - q), what + ": -");
    expectSame(x * y, mpq_class(p * q), what + ": *");
    if (sgn(q) != 0) expectSame(x / y, mpq_class(p / q), what + ": /");
    expectSame(-x, mpq_class(-p), what + ": negate");
    Rational sum = x;
    sum += y;
    expectSame(sum, mpq_class(p + q), what + ": +=");

    const int order = cmp(p, q);
    EXPECT_EQ(x <=> y, order < 0   ? std::strong_ordering::less
                       : order > 0 ? std::strong_ordering::greater
                                   : std::strong_ordering::equal)
        << what;
    EXPECT_EQ(x == y, order == 0) << what;
    EXPECT_EQ(x.sign(), sgn(p)) << what;

    EXPECT_TRUE(correctlyRounded(x.to<float>(), p)) << what << ": float " << x.to<float>();
    EXPECT_TRUE(correctlyRounded(x.to<double>(), p)) << what << ": double " << x.to<double>();
    // Products and quotients reach beyond 2^128, where float overflows.
    const Rational far = x * y;
    EXPECT_TRUE(correctlyRounded(far.to<float>(), mpq_class(p * q))) << what << ": float of *";
    EXPECT_TRUE(correctlyRounded(far.to<double>(), mpq_class(p * q))) << what << ": double of *";

    EXPECT_EQ(Text::show(x), textOf(p)) << what;
  }
}

TEST(RationalDifferential, MachineIntegersGiveTheSameFractionsAsGmpIntegers) {
  Draws draws(7);
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t n = draws.bits() >> draws.below(64), d = draws.bits() >> draws.below(64);
    if (d == 0) continue;
    const auto sn = static_cast<std::int64_t>(n), sd = static_cast<std::int64_t>(d);
    const Integer wn(static_cast<unsigned long>(n)), wd(static_cast<unsigned long>(d));
    EXPECT_EQ(Rational(n, d), Rational(wn, wd)) << n << "/" << d;
    EXPECT_EQ(Rational(sn, sd),
              Rational(Integer(static_cast<long>(sn)), Integer(static_cast<long>(sd))))
        << sn << "/" << sd;
    EXPECT_EQ(Rational(sn, d), Rational(Integer(static_cast<long>(sn)), wd)) << sn << "/" << d;
    EXPECT_EQ(Rational(n), Rational(wn)) << n;
    EXPECT_EQ(Rational(sn), Rational(Integer(static_cast<long>(sn)))) << sn;
  }
}

}  // namespace
