#pragma once
// Non-negative numbers over exact fractions, float or double. Construction from integers and
// fractions, subtraction and negation are guarded and fail with "NonNegative.<operation>: negative
// number"; addition, multiplication and division are not. `unchecked` builds a value without the
// guard, for the few places that may produce a negative one on purpose.

#include <compare>
#include <concepts>
#include <utility>

#include "Ratio/Rational.hpp"
#include "Support/Fatal.hpp"
#include "Text/Show.hpp"

namespace NonNegative {

template <class N>
class T {
 public:
  T() : value_(0) {}
  // Whole-number literals: guarded like `fromInteger`.
  template <std::integral I>
  T(I n) : T(fromInteger(n)) {}  // NOLINT: literal conversion

  static T fromInteger(const Ratio::Integer& n) {
    return guarded(Ratio::fromRational<N>(Ratio::Rational(n)),
                   "NonNegative.fromInteger: negative number");
  }
  template <std::integral I>
  static T fromInteger(I n) {
    return guarded(Ratio::fromRational<N>(Ratio::Rational(n)),
                   "NonNegative.fromInteger: negative number");
  }
  static T fromRational(const Ratio::Rational& x) {
    return guarded(Ratio::fromRational<N>(x), "NonNegative.fromRational: negative number");
  }
  // Passes only a value that compares as at least zero, so a NaN fails as well.
  static T guarded(N value, const char* message) {
    if (!(value >= N(0))) Support::fatal(message);
    return T(std::move(value));
  }
  static T unchecked(N value) { return T(std::move(value)); }

  const N& toNumber() const { return value_; }

  friend T operator+(const T& a, const T& b) { return T(a.value_ + b.value_); }
  friend T operator*(const T& a, const T& b) { return T(a.value_ * b.value_); }
  friend T operator/(const T& a, const T& b) { return T(a.value_ / b.value_); }
  friend T operator-(const T& a, const T& b) {
    return guarded(a.value_ - b.value_, "NonNegative.-: negative number");
  }
  T operator-() const { return guarded(-value_, "NonNegative.negate: negative number"); }
  T& operator+=(const T& b) {
    value_ = value_ + b.value_;
    return *this;
  }

  friend bool operator==(const T& a, const T& b) = default;
  friend auto operator<=>(const T& a, const T& b) = default;

 private:
  explicit T(N value) : value_(std::move(value)) {}
  N value_;
};

// The value itself: it is never negative.
template <class N>
T<N> abs(const T<N>& x) {
  return x;
}

template <class N>
T<N> signum(const T<N>& x) {
  return T<N>::unchecked(x.toNumber() == N(0) ? N(0) : N(1));
}

template <class N>
T<N> recip(const T<N>& x) {
  return T<N>(1) / x;
}

// The split on which merges of timed lists rest: the smaller value, whether the first is not
// larger, and the distance between the two.
template <class N>
struct Split {
  T<N> minimum;
  bool firstNotLarger;
  T<N> distance;
};

template <class N>
Split<N> split(const T<N>& a, const T<N>& b) {
  if (a <= b) return {a, true, T<N>::unchecked(b.toNumber() - a.toNumber())};
  return {b, false, T<N>::unchecked(a.toNumber() - b.toNumber())};
}

}  // namespace NonNegative

// A non-negative type converts from fractions with the guard.
template <class N>
struct Ratio::FromRational<NonNegative::T<N>> {
  static NonNegative::T<N> convert(const Rational& x) { return NonNegative::T<N>::fromRational(x); }
};

template <class N>
struct Text::Show<NonNegative::T<N>> {
  static void showsPrec(int precedence, const NonNegative::T<N>& x, Sink& sink) {
    Text::showsPrec(precedence, x.toNumber(), sink);
  }
};
