/*
 * Maps the 21 spelled pitch classes to semitone offsets from C, and pitches to the number 12 *
 * octave + offset. `fromInt` turns that number back into a pitch, always spelled natural or sharp.
 * Enumeration follows the class's tag numbers 0 to 20: `succ`, `pred` and `toEnum` stop fatally
 * outside them, and the `enumFrom` family builds lazy lists through `progression`, each cell
 * computed only when it is reached. The range and index functions also count tags, not semitones.
 */
#include "Tunabel/Basic/Pitch.hpp"

#include <array>
#include <cstddef>
#include <optional>

#include "Support/Fatal.hpp"
#include "Text/Show.hpp"

namespace Tunabel::Basic::Pitch {

namespace {

// The tag of Bs, the highest of the 21 classes.
constexpr std::int32_t lastNumber = 20;

constexpr std::array<std::string_view, 21> names = {"Cf", "C",  "Cs", "Df", "D",  "Ds", "Ef",
                                                    "E",  "Es", "Ff", "F",  "Fs", "Gf", "G",
                                                    "Gs", "Af", "A",  "As", "Bf", "B",  "Bs"};

// Offsets can fall outside 0 to 11. Cf is -1 and Bs is 12, so Cf in octave 4 gives the same number
// as B in octave 3, and some spellings share a number, such as Es and F, both 5.
constexpr std::array<std::int32_t, 21> offsets = {-1, 0, 1, 1, 2, 3, 3,  4,  5,  4, 5,
                                                  6,  6, 7, 8, 8, 9, 10, 10, 11, 12};

// Indexed by a step from 0 to 11.
constexpr std::array<Class, 12> sharpSpelling = {Class::C,  Class::Cs, Class::D,  Class::Ds,
                                                 Class::E,  Class::F,  Class::Fs, Class::G,
                                                 Class::Gs, Class::A,  Class::As, Class::B};

std::string_view name(Class c) {
  return names[static_cast<std::size_t>(c)];
}

// Machine arithmetic: the exact result taken modulo 2^32.
std::int32_t wrap(std::int64_t n) {
  return static_cast<std::int32_t>(n);
}

// The classes numbered from, from + step, ... while not past the limit (above it when the step is
// not negative, below it otherwise).
Lazy::List<Class> progression(std::int32_t from, std::int32_t step, std::int32_t limit) {
  return Lazy::List<Class>::delay([from, step, limit] {
    // A rising progression ends above the limit and a falling one below it; a zero step never
    // passes the limit, so it repeats one class without end.
    if (step >= 0 ? from > limit : from < limit) return Lazy::List<Class>();
    // Example: from 0, step 5, limit 20 gives tags 0, 5, 10, 15, 20, which are Cf, Ds, F, Af, Bs.
    return Lazy::List<Class>::cons(toEnum(from), progression(from + step, step, limit));
  });
}

}  // namespace

std::int32_t classToInt(Class c) {
  return offsets[static_cast<std::size_t>(c)];
}

std::int32_t toInt(const T& p) {
  // Example: octave 4 and Cs give 48 + 1 = 49. The sum is taken in 64 bits before wrapping.
  return wrap(std::int64_t{12} * p.octave + classToInt(p.pitchClass));
}

T fromInt(std::int32_t n) {
  // Division truncates toward zero, so -1 first gives octave 0 and step -1; the adjustment below
  // turns that into octave -1 and step 11, which is B.
  std::int32_t octave = n / 12;
  std::int32_t step = n % 12;
  if (step < 0) {
    step += 12;
    octave -= 1;
  }
  return T{octave, sharpSpelling[static_cast<std::size_t>(step)]};
}

T transpose(std::int32_t semitones, const T& p) {
  // Example: transpose(2, (4, B)) gives 59 + 2 = 61, which is octave 5, step 1, that is (5, Cs).
  return fromInt(wrap(std::int64_t{semitones} + toInt(p)));
}

void classFormat(Class c, Text::Sink& sink) {
  const std::string_view spelled = name(c);
  // Each name is a letter with an optional "s" or "f", so Cs is written "C#" and Bf "Bb".
  sink.put(spelled.front());
  if (spelled.size() > 1) sink.put(spelled[1] == 's' ? '#' : 'b');
}

Class succ(Class c) {
  if (c == Class::Bs)
    Support::fatal("succ{Class}: tried to take `succ' of last tag in enumeration");
  return static_cast<Class>(fromEnum(c) + 1);
}

Class pred(Class c) {
  if (c == Class::Cf)
    Support::fatal("pred{Class}: tried to take `pred' of first tag in enumeration");
  return static_cast<Class>(fromEnum(c) - 1);
}

Class toEnum(std::int32_t k) {
  if (k < 0 || k > lastNumber)
    Support::fatal("toEnum{Class}: tag (" + std::to_string(k) +
                   ") is outside of enumeration's range (0,20)");
  return static_cast<Class>(k);
}

std::int32_t fromEnum(Class c) {
  return static_cast<std::int32_t>(c);
}

Lazy::List<Class> enumFrom(Class x) {
  return progression(fromEnum(x), 1, lastNumber);
}

Lazy::List<Class> enumFromThen(Class x, Class y) {
  const std::int32_t step = fromEnum(y) - fromEnum(x);
  // When no end is given, a rising or constant step runs to the last tag and a falling one runs to
  // tag 0.
  return progression(fromEnum(x), step, step >= 0 ? lastNumber : 0);
}

Lazy::List<Class> enumFromTo(Class x, Class z) {
  return progression(fromEnum(x), 1, fromEnum(z));
}

Lazy::List<Class> enumFromThenTo(Class x, Class y, Class z) {
  // Example: C, D, B are tags 1, 4 and 19, so the step is 3 and the list is C, D, E, F, G, A, B.
  return progression(fromEnum(x), fromEnum(y) - fromEnum(x), fromEnum(z));
}

Lazy::List<Class> range(Class lo, Class hi) {
  return enumFromTo(lo, hi);
}

std::int32_t index(Class lo, Class hi, Class x) {
  // Checks the bounds first; `unsafeIndex` itself assumes x lies within them.
  if (!inRange(lo, hi, x)) Support::fatal("Error in array index");
  return unsafeIndex(lo, hi, x);
}

std::int32_t unsafeIndex(Class lo, Class, Class x) {
  // Counts tags: index(C, G, E) is 7 - 1 = 6.
  return fromEnum(x) - fromEnum(lo);
}

bool inRange(Class lo, Class hi, Class x) {
  return lo <= x && x <= hi;
}

std::int32_t rangeSize(Class lo, Class hi) {
  // When lo is above hi the range is empty and its size is 0, not a negative count.
  return lo <= hi ? unsafeRangeSize(lo, hi) : 0;
}

std::int32_t unsafeRangeSize(Class lo, Class hi) {
  return fromEnum(hi) - fromEnum(lo) + 1;
}

}  // namespace Tunabel::Basic::Pitch

void Text::Show<Tunabel::Basic::Pitch::Class>::showsPrec(int, Tunabel::Basic::Pitch::Class c,
                                                         Sink& sink) {
  // Shows the tag's own spelling ("Cs"), unlike `classFormat`, which writes "C#".
  sink.put(Tunabel::Basic::Pitch::name(c));
}

void Text::Show<Tunabel::Basic::Pitch::T>::showsPrec(int, const Tunabel::Basic::Pitch::T& p,
                                                     Sink& sink) {
  // A pitch is shown as a tuple with the octave first, such as (4,Cs); at precedence 0 a negative
  // octave gets no parentheses: (-1,B).
  sink.put('(');
  Text::showsPrec(0, p.octave, sink);
  sink.put(',');
  Text::showsPrec(0, p.pitchClass, sink);
  sink.put(')');
}
