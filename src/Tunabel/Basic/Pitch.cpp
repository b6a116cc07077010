#include "Tunabel/Basic/Pitch.hpp"

#include <array>
#include <cstddef>
#include <optional>

#include "Support/Fatal.hpp"
#include "Text/Lex.hpp"
#include "Text/Show.hpp"

namespace Tunabel::Basic::Pitch {

namespace {

constexpr std::int32_t lastNumber = 20;

constexpr std::array<std::string_view, 21> names = {"Cf", "C",  "Cs", "Df", "D",  "Ds", "Ef",
                                                    "E",  "Es", "Ff", "F",  "Fs", "Gf", "G",
                                                    "Gs", "Af", "A",  "As", "Bf", "B",  "Bs"};

constexpr std::array<std::int32_t, 21> offsets = {-1, 0, 1, 1, 2, 3, 3,  4,  5,  4, 5,
                                                  6,  6, 7, 8, 8, 9, 10, 10, 11, 12};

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

Text::Reading<Class> readName(std::string_view text) {
  const auto token = Text::identifier(text);
  if (!token) return std::nullopt;
  for (std::size_t k = 0; k < names.size(); ++k)
    if (token->first == names[k]) return std::pair(static_cast<Class>(k), token->second);
  return std::nullopt;
}

Text::Reading<Class> readClass(std::string_view text) {
  return Text::parenthesised(readName, text);
}

Text::Reading<std::vector<Class>> readClasses(std::string_view text) {
  return Text::parenthesised([](std::string_view t) { return Text::listOf(readClass, t); }, text);
}

template <class X>
std::vector<std::pair<X, std::string_view>> readings(Text::Reading<X> reading) {
  std::vector<std::pair<X, std::string_view>> result;
  if (reading) result.push_back(std::move(*reading));
  return result;
}

template <class X>
std::vector<std::pair<X, std::string>> owned(std::vector<std::pair<X, std::string_view>> views) {
  std::vector<std::pair<X, std::string>> result;
  result.reserve(views.size());
  for (auto& [x, rest] : views) result.emplace_back(std::move(x), std::string(rest));
  return result;
}

// The classes numbered from, from + step, ... while not past the limit (above it when the step is
// not negative, below it otherwise).
Lazy::List<Class> progression(std::int32_t from, std::int32_t step, std::int32_t limit) {
  return Lazy::List<Class>::delay([from, step, limit] {
    if (step >= 0 ? from > limit : from < limit) return Lazy::List<Class>();
    return Lazy::List<Class>::cons(toEnum(from), progression(from + step, step, limit));
  });
}

}  // namespace

std::int32_t classToInt(Class c) {
  return offsets[static_cast<std::size_t>(c)];
}

std::int32_t toInt(const T& p) {
  return wrap(std::int64_t{12} * p.octave + classToInt(p.pitchClass));
}

T fromInt(std::int32_t n) {
  std::int32_t octave = n / 12;
  std::int32_t step = n % 12;
  if (step < 0) {
    step += 12;
    octave -= 1;
  }
  return T{octave, sharpSpelling[static_cast<std::size_t>(step)]};
}

T transpose(std::int32_t semitones, const T& p) {
  return fromInt(wrap(std::int64_t{semitones} + toInt(p)));
}

void classFormat(Class c, Text::Sink& sink) {
  const std::string_view spelled = name(c);
  sink.put(spelled.front());
  if (spelled.size() > 1) sink.put(spelled[1] == 's' ? '#' : 'b');
}

std::vector<std::pair<Class, std::string>> classParse(std::string_view text) {
  if (text.empty()) return {};
  // The second character starts after the first as the text facility reads it (an ill-formed byte
  // is a character of its own); "#" and "b" are one byte.
  std::size_t second = 0;
  Text::nextCodePoint(text, second);
  if (second >= text.size() || (text[second] != '#' && text[second] != 'b'))
    return readsPrec(0, text);
  std::string plain(text);
  plain[second] = text[second] == '#' ? 's' : 'f';
  return readsPrec(0, plain);
}

std::vector<std::pair<Class, std::string_view>> readPrec(int, std::string_view text) {
  return readings(readClass(text));
}

std::vector<std::pair<std::vector<Class>, std::string_view>> readListPrec(int,
                                                                          std::string_view text) {
  return readings(readClasses(text));
}

std::vector<std::pair<Class, std::string>> readsPrec(int precedence, std::string_view text) {
  return owned(readPrec(precedence, text));
}

std::vector<std::pair<std::vector<Class>, std::string>> readList(std::string_view text) {
  return owned(readListPrec(0, text));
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
  return progression(fromEnum(x), step, step >= 0 ? lastNumber : 0);
}

Lazy::List<Class> enumFromTo(Class x, Class z) {
  return progression(fromEnum(x), 1, fromEnum(z));
}

Lazy::List<Class> enumFromThenTo(Class x, Class y, Class z) {
  return progression(fromEnum(x), fromEnum(y) - fromEnum(x), fromEnum(z));
}

Lazy::List<Class> range(Class lo, Class hi) {
  return enumFromTo(lo, hi);
}

std::int32_t index(Class lo, Class hi, Class x) {
  if (!inRange(lo, hi, x)) Support::fatal("Error in array index");
  return unsafeIndex(lo, hi, x);
}

std::int32_t unsafeIndex(Class lo, Class, Class x) {
  return fromEnum(x) - fromEnum(lo);
}

bool inRange(Class lo, Class hi, Class x) {
  return lo <= x && x <= hi;
}

std::int32_t rangeSize(Class lo, Class hi) {
  return lo <= hi ? unsafeRangeSize(lo, hi) : 0;
}

std::int32_t unsafeRangeSize(Class lo, Class hi) {
  return fromEnum(hi) - fromEnum(lo) + 1;
}

}  // namespace Tunabel::Basic::Pitch

void Text::Show<Tunabel::Basic::Pitch::Class>::showsPrec(int, Tunabel::Basic::Pitch::Class c,
                                                         Sink& sink) {
  sink.put(Tunabel::Basic::Pitch::name(c));
}

void Text::Show<Tunabel::Basic::Pitch::T>::showsPrec(int, const Tunabel::Basic::Pitch::T& p,
                                                     Sink& sink) {
  sink.put('(');
  Text::showsPrec(0, p.octave, sink);
  sink.put(',');
  Text::showsPrec(0, p.pitchClass, sink);
  sink.put(')');
}
