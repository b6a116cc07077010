#pragma once
// Exact fractions over GMP's unbounded integers, always in lowest terms with a positive
// denominator. The representation is private so that it can change without touching callers.

#include <gmpxx.h>

#include <compare>
#include <concepts>
#include <type_traits>
#include <utility>

#include "Text/Show.hpp"

namespace Ratio {

using Integer = mpz_class;

// A machine integer as the `long` or `unsigned long` of its signedness, which GMP takes exactly:
// unsigned values above the largest `long` must not turn negative on the way.
template <std::integral I>
constexpr auto widened(I n) {
  static_assert(sizeof(I) <= sizeof(long));
  if constexpr (std::is_signed_v<I>)
    return static_cast<long>(n);
  else
    return static_cast<unsigned long>(n);
}

class Rational {
 public:
  Rational() = default;  // zero
  template <std::integral I>
  Rational(I n) : q_(widened(n)) {}  // NOLINT: whole-number literals read as fractions
  explicit Rational(const Integer& n) : q_(n) {}
  // The fraction n/d reduced; a zero denominator fails with "Ratio.%: zero denominator".
  Rational(Integer numerator, Integer denominator);
  template <std::integral N, std::integral D>
  Rational(N n, D d) : Rational(Integer(widened(n)), Integer(widened(d))) {}

  const Integer& numerator() const { return q_.get_num(); }
  const Integer& denominator() const { return q_.get_den(); }
  int sign() const { return sgn(q_); }

  friend Rational operator+(const Rational& a, const Rational& b) { return Rational(a.q_ + b.q_); }
  friend Rational operator-(const Rational& a, const Rational& b) { return Rational(a.q_ - b.q_); }
  friend Rational operator*(const Rational& a, const Rational& b) { return Rational(a.q_ * b.q_); }
  // A zero divisor fails with "Ratio.%: zero denominator".
  friend Rational operator/(const Rational& a, const Rational& b);
  Rational operator-() const { return Rational(mpq_class(-q_)); }
  Rational& operator+=(const Rational& b) {
    q_ += b.q_;
    return *this;
  }

  friend bool operator==(const Rational& a, const Rational& b) { return a.q_ == b.q_; }
  friend std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
    const int c = cmp(a.q_, b.q_);
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
  }

  // Correctly rounded (to nearest, ties to even) in one step.
  template <std::floating_point F>
  F to() const;

 private:
  explicit Rational(mpq_class q) : q_(std::move(q)) {}
  mpq_class q_;
};

Rational abs(const Rational& x);
// -1, 0 or 1 as a fraction.
Rational signum(const Rational& x);
// 1 / x; zero fails with "Ratio.%: zero denominator".
Rational recip(const Rational& x);

template <>
float Rational::to<float>() const;
template <>
double Rational::to<double>() const;

// Floor division on integers: quotient toward negative infinity, remainder with the divisor's
// sign. A zero divisor fails with "divide by zero".
std::pair<Integer, Integer> divMod(const Integer& a, const Integer& b);
Integer mod(const Integer& a, const Integer& b);
Integer gcd(const Integer& a, const Integer& b);
// 0 when either is 0, else |(a / gcd(a, b)) * b|.
Integer lcm(const Integer& a, const Integer& b);

}  // namespace Ratio

template <>
struct Text::Show<Ratio::Rational> {
  // "n % d", each part at precedence 8; the whole in parentheses from precedence 8 on.
  static void showsPrec(int precedence, const Ratio::Rational& x, Sink& sink) {
    showParen(precedence >= 8, sink, [&] {
      showInteger(8, x.numerator(), sink);
      sink.put(" % ");
      showInteger(8, x.denominator(), sink);
    });
  }
};

namespace Ratio {

// A number type's conversion from an exact fraction; specialised by each fractional type.
template <class F>
struct FromRational;

template <>
struct FromRational<Rational> {
  static Rational convert(const Rational& x) { return x; }
};

template <std::floating_point F>
struct FromRational<F> {
  static F convert(const Rational& x) { return x.to<F>(); }
};

template <class F>
F fromRational(const Rational& x) {
  return FromRational<F>::convert(x);
}

}  // namespace Ratio
