#pragma once
// Exact fractions of unbounded integers, always in lowest terms with a positive denominator.
// A fraction whose numerator and denominator both lie within ±(2^63 - 1) is held in two machine
// words and computed with machine arithmetic; any other lives in a GMP fraction on the heap. Every
// result takes the machine form whenever it fits, so each value has one representation, equality
// compares fields, and moving a fraction never allocates.

#include <gmpxx.h>

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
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

struct Large;

class Rational {
 public:
  Rational() noexcept = default;  // zero
  template <std::integral I>
  Rational(I n) {  // NOLINT: whole-number literals read as fractions
    if (fits(n))
      num_ = static_cast<std::int64_t>(n);
    else
      *this = Rational(Integer(widened(n)));
  }
  explicit Rational(const Integer& n);
  // The fraction n/d reduced; a zero denominator fails with "Ratio.%: zero denominator".
  Rational(Integer numerator, Integer denominator);
  template <std::integral N, std::integral D>
  Rational(N n, D d) {
    if (fits(n) && fits(d))
      *this = reduced(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
    else
      *this = Rational(Integer(widened(n)), Integer(widened(d)));
  }

  Rational(const Rational& x) : den_(x.den_) {
    if (x.isLarge())
      large_ = copy(*x.large_);
    else
      num_ = x.num_;
  }
  Rational(Rational&& x) noexcept : den_(x.den_) { steal(x); }
  Rational& operator=(const Rational& x) {
    if (!isLarge() && !x.isLarge()) {
      num_ = x.num_;
      den_ = x.den_;
      return *this;
    }
    return *this = Rational(x);
  }
  Rational& operator=(Rational&& x) noexcept {
    if (this != &x) {
      release();
      den_ = x.den_;
      steal(x);
    }
    return *this;
  }
  ~Rational() { release(); }

  Integer numerator() const;
  Integer denominator() const;
  int sign() const;
  // The value as a machine integer when it is a whole number within ±(2^63 - 1): read without
  // making a GMP integer.
  std::optional<std::int64_t> toWord() const {
    if (isLarge() || den_ != 1) return std::nullopt;
    return num_;
  }

  friend Rational operator+(const Rational& a, const Rational& b);
  friend Rational operator-(const Rational& a, const Rational& b);
  friend Rational operator*(const Rational& a, const Rational& b);
  // A zero divisor fails with "Ratio.%: zero denominator".
  friend Rational operator/(const Rational& a, const Rational& b);
  Rational operator-() const;
  friend Rational floor(const Rational& x);
  Rational& operator+=(const Rational& b) { return *this = *this + b; }

  friend bool operator==(const Rational& a, const Rational& b) {
    if (a.den_ != b.den_) return false;  // a large value never equals a small one
    return a.isLarge() ? equalLarge(a, b) : a.num_ == b.num_;
  }
  friend std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
    if (!a.isLarge() && !b.isLarge()) {
      if (a.den_ == b.den_) return a.num_ <=> b.num_;
      std::int64_t ad = 0, cb = 0;
      if (!__builtin_mul_overflow(a.num_, b.den_, &ad) &&
          !__builtin_mul_overflow(b.num_, a.den_, &cb))
        return ad <=> cb;
    }
    return compareLarge(a, b);
  }

  // Correctly rounded (to nearest, ties to even) in one step.
  template <std::floating_point F>
  F to() const;

  // The text form, for `Text::Show`.
  friend void showFraction(int precedence, const Rational& x, Text::Sink& sink);

 private:
  friend struct Large;  // the GMP side and the machine-word arithmetic, in Rational.cpp

  static constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  template <std::integral I>
  static constexpr bool fits(I n) {
    return std::cmp_greater_equal(n, -limit) && std::cmp_less_equal(n, limit);
  }
  // n/d in lowest terms, both within ±limit; a zero d fails with "Ratio.%: zero denominator".
  static Rational reduced(std::int64_t n, std::int64_t d);
  static mpq_class* copy(const mpq_class& q);
  static bool equalLarge(const Rational& a, const Rational& b);
  static std::strong_ordering compareLarge(const Rational& a, const Rational& b);

  bool isLarge() const { return den_ == 0; }
  void steal(Rational& x) noexcept {
    if (x.isLarge())
      large_ = x.large_;
    else
      num_ = x.num_;
    x.den_ = 1;
    x.num_ = 0;
  }
  void release() noexcept {
    if (isLarge()) delete large_;
  }

  // den_ == 0 marks a large value in `large_`; otherwise num_/den_ is the value in lowest terms,
  // 0 < den_ <= limit and |num_| <= limit (so negation never overflows).
  std::int64_t den_ = 1;
  union {
    std::int64_t num_ = 0;
    mpq_class* large_;
  };
};

void showFraction(int precedence, const Rational& x, Text::Sink& sink);

Rational abs(const Rational& x);
// The largest whole number not above x.
Rational floor(const Rational& x);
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
    Ratio::showFraction(precedence, x, sink);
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
