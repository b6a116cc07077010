#pragma once
// What the performance layer needs of its number types (time and loudness): conversion from exact
// fractions and integers, exact conversion back to a fraction, a total three-way comparison (a NaN
// is above every number and equal to itself, so orders and merges never meet a partial order),
// and a test for finite values. Specialised for float, double, exact fractions and the
// non-negative wrapper over each.

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>

#include "NonNegative/Number.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Fatal.hpp"

namespace Tunabel::Performance {

template <class N>
struct Number;

template <class N>
concept IsNumber = requires(const N& a, const Ratio::Rational& x, long i) {
  { Number<N>::fromRational(x) } -> std::same_as<N>;
  { Number<N>::fromInteger(i) } -> std::same_as<N>;
  { Number<N>::toRational(a) } -> std::same_as<Ratio::Rational>;
  { Number<N>::compare(a, a) } -> std::same_as<std::weak_ordering>;
  { Number<N>::isFinite(a) } -> std::same_as<bool>;
};

template <std::floating_point F>
struct Number<F> {
  static F fromRational(const Ratio::Rational& x) { return x.to<F>(); }
  static F fromInteger(long n) { return Ratio::Rational(n).to<F>(); }
  // Exact; a value that is not finite has no fraction and fails.
  static Ratio::Rational toRational(F x) {
    if (!std::isfinite(x)) Support::fatal("Performance.toRational: not a finite number");
    int exponent = 0;
    const double mantissa = std::frexp(static_cast<double>(x), &exponent);
    // mantissa * 2^53 is an integer for every float and double.
    const auto scaled = static_cast<std::int64_t>(std::ldexp(mantissa, 53));
    exponent -= 53;
    if (exponent >= 0) return Ratio::Rational(Ratio::Integer(Ratio::Integer(scaled) << exponent));
    return Ratio::Rational(Ratio::Integer(scaled), Ratio::Integer(1) << -exponent);
  }
  static std::weak_ordering compare(F a, F b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) <=> std::isnan(b);
    return a < b ? std::weak_ordering::less
           : b < a ? std::weak_ordering::greater
                   : std::weak_ordering::equivalent;
  }
  static bool isFinite(F x) { return std::isfinite(x); }
};

template <>
struct Number<Ratio::Rational> {
  static Ratio::Rational fromRational(const Ratio::Rational& x) { return x; }
  static Ratio::Rational fromInteger(long n) { return Ratio::Rational(n); }
  static Ratio::Rational toRational(const Ratio::Rational& x) { return x; }
  static std::weak_ordering compare(const Ratio::Rational& a, const Ratio::Rational& b) {
    return a <=> b;
  }
  static bool isFinite(const Ratio::Rational&) { return true; }
};

// The wrapper's conversions are the guarded ones.
template <class N>
struct Number<NonNegative::T<N>> {
  using T = NonNegative::T<N>;
  static T fromRational(const Ratio::Rational& x) { return T::fromRational(x); }
  static T fromInteger(long n) { return T::fromInteger(Ratio::Integer(n)); }
  static Ratio::Rational toRational(const T& x) { return Number<N>::toRational(x.toNumber()); }
  static std::weak_ordering compare(const T& a, const T& b) {
    return Number<N>::compare(a.toNumber(), b.toNumber());
  }
  static bool isFinite(const T& x) { return Number<N>::isFinite(x.toNumber()); }
};

template <IsNumber N>
std::weak_ordering compareNumbers(const N& a, const N& b) {
  return Number<N>::compare(a, b);
}

}  // namespace Tunabel::Performance
