// The pitch-class readers, apart from the rest of the module: they read text through Unicode
// character classes (ICU), which a program that only renders music should not link.

#include <cstddef>
#include <optional>

#include "Text/Lex.hpp"
#include "Tunabel/Basic/Pitch.hpp"

namespace Tunabel::Basic::Pitch {

namespace {

Text::Reading<Class> readName(std::string_view text) {
  const auto token = Text::identifier(text);
  if (!token) return std::nullopt;
  // A class reads back from its text form, its name.
  for (std::int32_t k = 0; k <= fromEnum(Class::Bs); ++k)
    if (token->first == Text::show(toEnum(k))) return std::pair(toEnum(k), token->second);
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

}  // namespace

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

}  // namespace Tunabel::Basic::Pitch
