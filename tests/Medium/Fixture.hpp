/*
 * Provides the value types, tree aliases and builders that the media-tree tests share, and
 * specialises the Temporal and Show traits for Span and Speed so that trees of them have durations
 * and text forms.
 */
#pragma once
// Small element and control types for the media trees' tests, and helpers to write trees.

#include <compare>
#include <initializer_list>
#include <vector>

#include "Lazy/List.hpp"
#include "Medium/Controlled/List.hpp"
#include "Medium/Plain/List.hpp"
#include "Medium/Temporal.hpp"
#include "Testing/Poisoned.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"

namespace MediumTest {

using Duration = Tunabel::Basic::Duration::T;

// Makes the exact duration n/d, e.g. frac(3, 8) for three eighths.
inline Duration frac(long n, long d) {
  return Tunabel::Basic::Duration::fraction(n, d);
}

// A sound or a silence of some length.
struct Span {
  Duration length;
  // Left true for sounds; none below makes the silent spans, with false.
  bool sounding = true;
  friend bool operator==(const Span&, const Span&) = default;
  // Defaulted, so spans compare by length first and then by sounding.
  friend auto operator<=>(const Span&, const Span&) = default;
};

// A tempo factor: the subtree runs `factor` times as fast; 1 leaves time alone.
struct Speed {
  long factor;
  friend bool operator==(const Speed&, const Speed&) = default;
  friend auto operator<=>(const Speed&, const Speed&) = default;
};

// Trees of whole numbers, for shapes, order and text forms.
using Ints = Medium::Controlled::List::T<int, int>;
using PlainInts = Medium::Plain::List::T<int>;
// Trees that last, for durations.
using Timed = Medium::Controlled::List::T<Speed, Span>;
using PlainTimed = Medium::Plain::List::T<Span>;

template <class X>
Lazy::List<X> list(std::vector<X> xs) {
  return Lazy::List<X>::fromVector(std::move(xs));
}

// A braced list such as list({p, q}) can only deduce this initializer_list overload; ser and par
// pass a vector and reach the one above.
template <class X>
Lazy::List<X> list(std::initializer_list<X> xs) {
  return Lazy::List<X>::fromRange(xs);
}

using Testing::poisoned;

namespace C = Medium::Controlled::List;
namespace P = Medium::Plain::List;

// leaf, ser, par and ctl build controlled int trees; a composition given an empty vector is the
// empty composition.
inline Ints leaf(int x) {
  return C::Primitive<int>(x);
}
inline Ints ser(std::vector<Ints> xs) {
  return C::Serial(list(std::move(xs)));
}
inline Ints par(std::vector<Ints> xs) {
  return C::Parallel(list(std::move(xs)));
}
inline Ints ctl(int c, Ints m) {
  return C::Control(c, std::move(m));
}

// The plain counterparts build trees without control nodes.
inline PlainInts pleaf(int x) {
  return P::Primitive(x);
}
inline PlainInts pser(std::vector<PlainInts> xs) {
  return P::Serial(list(std::move(xs)));
}
inline PlainInts ppar(std::vector<PlainInts> xs) {
  return P::Parallel(list(std::move(xs)));
}

}  // namespace MediumTest

template <>
struct Medium::Temporal::C<MediumTest::Span> {
  static Duration dur(const MediumTest::Span& s) { return s.length; }
  static MediumTest::Span none(const Duration& d) { return {d, false}; }
};

template <>
struct Medium::Temporal::Control<MediumTest::Speed> {
  static Duration controlDur(const MediumTest::Speed& s, const Duration& inside) {
    // With Speed 2 a subtree lasting 1/2 inside lasts 1/4 outside; anticontrolDur below multiplies
    // back.
    return inside / Duration(s.factor);
  }
  static Duration anticontrolDur(const MediumTest::Speed& s, const Duration& outside) {
    return outside * Duration(s.factor);
  }
};

template <>
struct Text::Show<MediumTest::Span> {
  // Shows only the length, so a sound and a silence of the same length print alike.
  static void showsPrec(int precedence, const MediumTest::Span& s, Sink& sink) {
    Text::showsPrec(precedence, s.length, sink);
  }
};

template <>
struct Text::Show<MediumTest::Speed> {
  static void showsPrec(int precedence, const MediumTest::Speed& s, Sink& sink) {
    Text::showsPrec(precedence, s.factor, sink);
  }
};
