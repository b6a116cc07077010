#pragma once
// Exact fractions of unbounded integers, always in lowest terms with a positive denominator.
// A fraction whose numerator and denominator both lie within ±(2^31 - 1) is held in one machine
// word, and computed with 64-bit machine arithmetic, which cannot overflow on such operands; any
// other lives in a GMP fraction on the heap. One word keeps the notes and durations of music small.
// Every result takes the machine form whenever it fits, so each value has one representation,
// equality compares words, and moving a fraction never allocates.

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
    if (fitsWord(n))
      bits_ = small(static_cast<std::int64_t>(n), 1);
    else if (fits(n))
      *this = fromWords(static_cast<std::int64_t>(n), 1);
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

  Rational(const Rational& x) : bits_(x.isLarge() ? copy(x.large()) : x.bits_) {}
  Rational(Rational&& x) noexcept : bits_(std::exchange(x.bits_, zero)) {}
  Rational& operator=(const Rational& x) {
    if (!isLarge() && !x.isLarge()) {
      bits_ = x.bits_;
      return *this;
    }
    return *this = Rational(x);
  }
  Rational& operator=(Rational&& x) noexcept {
    if (this != &x) {
      release();
      bits_ = std::exchange(x.bits_, zero);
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
    if (isLarge()) return largeWord();
    if (den() != 1) return std::nullopt;
    return num();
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
    if (a.bits_ == b.bits_) return true;
    // A large value never equals a small one.
    return a.isLarge() && b.isLarge() && equalLarge(a, b);
  }
  friend std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
    if (!a.isLarge() && !b.isLarge()) {
      // With one denominator the words order as their numerators, the upper halves.
      if (((a.bits_ ^ b.bits_) & 0xFFFFFFFF) == 0)
        return static_cast<std::int64_t>(a.bits_) <=> static_cast<std::int64_t>(b.bits_);
      // Products of two 32-bit parts lie within 62 bits.
      return a.num() * b.den() <=> b.num() * a.den();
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

  // Machine integers within ±(2^63 - 1) are reduced with machine arithmetic before they are
  // placed; those within ±(2^31 - 1) fit a word.
  static constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  static constexpr std::int64_t wordLimit = std::numeric_limits<std::int32_t>::max();
  template <std::integral I>
  static constexpr bool fits(I n) {
    return std::cmp_greater_equal(n, -limit) && std::cmp_less_equal(n, limit);
  }
  template <std::integral I>
  static constexpr bool fitsWord(I n) {
    return std::cmp_greater_equal(n, -wordLimit) && std::cmp_less_equal(n, wordLimit);
  }
  // The word of n/d, both within ±(2^31 - 1) and d > 0: the numerator in the upper half, the
  // denominator above the tag bit 1. A GMP fraction's address is even.
  static constexpr std::uint64_t small(std::int64_t n, std::int64_t d) {
    return static_cast<std::uint64_t>(n) << 32 | static_cast<std::uint64_t>(d) << 1 | 1;
  }
  static constexpr std::uint64_t zero = 3;  // small(0, 1)
  // n/d in lowest terms, both within ±limit; a zero d fails with "Ratio.%: zero denominator".
  static Rational reduced(std::int64_t n, std::int64_t d);
  // n/d already in lowest terms with d > 0, both within ±limit: a word when it fits.
  static Rational fromWords(std::int64_t n, std::int64_t d) {
    if (!fitsWord(n) || d > wordLimit) [[unlikely]]
      return beyondWord(n, d);
    Rational r;
    r.bits_ = small(n, d);
    return r;
  }
  static Rational beyondWord(std::int64_t n, std::int64_t d);
  static std::uint64_t copy(const mpq_class& q);
  static bool equalLarge(const Rational& a, const Rational& b);
  static std::strong_ordering compareLarge(const Rational& a, const Rational& b);

  bool isLarge() const { return (bits_ & 1) == 0; }
  mpq_class& large() const { return *reinterpret_cast<mpq_class*>(bits_); }
  std::optional<std::int64_t> largeWord() const;
  std::int64_t num() const { return static_cast<std::int32_t>(bits_ >> 32); }
  std::int64_t den() const { return static_cast<std::int64_t>(bits_ >> 1 & 0x7FFFFFFF); }
  void release() noexcept {
    if (isLarge()) delete &large();
  }

  std::uint64_t bits_ = zero;  // a word as `small` makes it, or the address of a GMP fraction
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
