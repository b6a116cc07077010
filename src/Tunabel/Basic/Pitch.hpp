#pragma once
// Pitch classes as notation spells them, and pitches: an octave and a class. Classes are ordered
// by spelling (letters C to B, within a letter flat, natural, sharp), not by height, so classes
// that sound alike stay distinct. Absolute pitch numbers count semitones from C of octave 0; (1, A)
// is number 21, the 440 Hz reference.

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Text/Show.hpp"

namespace Tunabel::Basic::Pitch {

// Numbered 0 (Cf) to 20 (Bs) in this order; the order is the ordering of classes.
enum class Class : std::uint8_t {
  Cf,
  C,
  Cs,
  Df,
  D,
  Ds,
  Ef,
  E,
  Es,
  Ff,
  F,
  Fs,
  Gf,
  G,
  Gs,
  Af,
  A,
  As,
  Bf,
  B,
  Bs
};

// Ordered by octave, then class; (4, Bs) sounds like (5, C) but orders before (5, Cf).
struct T {
  std::int32_t octave;
  Class pitchClass;

  friend bool operator==(const T&, const T&) = default;
  friend auto operator<=>(const T&, const T&) = default;
};

// Semitones above C of the same octave: Cf is -1 and Bs is 12.
std::int32_t classToInt(Class c);
// 12 * octave + classToInt, wrapping around like 32-bit machine arithmetic.
std::int32_t toInt(const T& p);
// Octave n div 12 (towards minus infinity) and the natural or sharp class n mod 12 (0 to 11).
T fromInt(std::int32_t n);
// The pitch `semitones` above p, always spelled with a natural or a sharp.
T transpose(std::int32_t semitones, const T& p);

// 440 * 2 ^ ((n - 21) / 12): the difference in machine integers, every further step rounded to F.
template <std::floating_point F>
F intToFreq(std::int32_t n) {
  const auto difference =
      static_cast<std::int32_t>(static_cast<std::int64_t>(n) - std::int64_t{21});
  return F(440) * std::pow(F(2), static_cast<F>(difference) / F(12));
}

// The conventional name with "#" for sharp and "b" for flat ("C#", "Bb", "C").
void classFormat(Class c, Text::Sink& sink);
// Reads a conventional or a plain name: a "#" or "b" as the text's second character stands for
// "s" or "f", then the text is read like `readsPrec`. Leading white space is not skipped before
// the second character is looked at.
std::vector<std::pair<Class, std::string>> classParse(std::string_view text);

// Parse from text. A class is one identifier token equal to a class name, case counting, after
// optional white space and inside any number of balanced parentheses; the rest of the text,
// white space included, is returned unchanged. Precedences are accepted and make no difference:
// names never need parentheses. There is at most one reading; no reading is no failure.
std::vector<std::pair<Class, std::string>> readsPrec(int precedence, std::string_view text);
// "[", classes separated by ",", "]", optionally in parentheses.
std::vector<std::pair<std::vector<Class>, std::string>> readList(std::string_view text);
// The same readers for building other readers: the rests are views into `text`.
std::vector<std::pair<Class, std::string_view>> readPrec(int precedence, std::string_view text);
std::vector<std::pair<std::vector<Class>, std::string_view>> readListPrec(int precedence,
                                                                          std::string_view text);

// Enumeration, on class numbers 0 to 20.
// Fails with "succ{Class}: tried to take `succ' of last tag in enumeration" for Bs.
Class succ(Class c);
// Fails with "pred{Class}: tried to take `pred' of first tag in enumeration" for Cf.
Class pred(Class c);
// Fails with "toEnum{Class}: tag (k) is outside of enumeration's range (0,20)" outside 0 to 20.
Class toEnum(std::int32_t k);
std::int32_t fromEnum(Class c);
// The sequences are produced on demand; a step of 0 repeats the first class without end.
// x up to Bs.
Lazy::List<Class> enumFrom(Class x);
// x, y, y + (y - x), ... up to Bs when rising or level, down to Cf when falling.
Lazy::List<Class> enumFromThen(Class x, Class y);
// x up to z; empty when z comes before x.
Lazy::List<Class> enumFromTo(Class x, Class z);
// x, y, y + (y - x), ... while not past z (above z when rising or level, below it when falling).
Lazy::List<Class> enumFromThenTo(Class x, Class y, Class z);

// Index ranges over the bounds lo and hi.
// lo up to hi; empty when hi comes before lo.
Lazy::List<Class> range(Class lo, Class hi);
// The position of x from lo; fails with "Error in array index" outside the bounds.
std::int32_t index(Class lo, Class hi, Class x);
// The position of x from lo without the bounds test: negative or past the end outside them.
std::int32_t unsafeIndex(Class lo, Class hi, Class x);
bool inRange(Class lo, Class hi, Class x);
// The number of classes in the range: 0 when hi comes before lo.
std::int32_t rangeSize(Class lo, Class hi);
// hi - lo + 1 without the test: 0 or negative when hi comes before lo.
std::int32_t unsafeRangeSize(Class lo, Class hi);

}  // namespace Tunabel::Basic::Pitch

// A class shows as its name at every precedence; a pitch as "(octave,class)", "(-1,B)".
template <>
struct Text::Show<Tunabel::Basic::Pitch::Class> {
  static void showsPrec(int precedence, Tunabel::Basic::Pitch::Class c, Sink& sink);
};

template <>
struct Text::Show<Tunabel::Basic::Pitch::T> {
  static void showsPrec(int precedence, const Tunabel::Basic::Pitch::T& p, Sink& sink);
};
