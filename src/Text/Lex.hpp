#pragma once
// Tokens for reading values back from their text forms. Text is UTF-8 and is read by code point.
// A reader takes the text and gives the value read at its start with the rest of the text after it,
// or nothing; the rest is a view into the text it was given. Every token may be preceded by white
// space, which the token readers skip; white space after the last token stays in the rest.

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Text {

template <class X>
using Reading = std::optional<std::pair<X, std::string_view>>;

// The type of value that the reader `Read` gives.
template <class Read>
using ReadValue =
    typename std::invoke_result_t<const Read&, std::string_view>::value_type::first_type;

// Tab, line feed, vertical tab, form feed, carriage return and every Unicode space separator
// (blank and no-break space among them).
bool isSpace(char32_t c);
std::string_view skipSpace(std::string_view text);

// An identifier: a letter or "_", then any letters, numbers, "_" and "'", of any script. The token
// is as long as the text allows, so "Cs5" is one token and "C#" gives "C" with the rest "#".
Reading<std::string_view> identifier(std::string_view text);

// The text after the one-character token `c` (an ASCII punctuation mark such as "(" or ",").
std::optional<std::string_view> symbol(char c, std::string_view text);

// What `read` reads, inside any number of balanced parentheses. `read` must never accept a text
// that starts with "(", so the opening parentheses can be counted first; deep nesting then needs no
// recursion.
template <class Read>
Reading<ReadValue<Read>> parenthesised(const Read& read, std::string_view text) {
  std::size_t depth = 0;
  while (const auto inner = symbol('(', text)) {
    text = *inner;
    ++depth;
  }
  auto reading = read(text);
  for (; reading && depth > 0; --depth) {
    const auto rest = symbol(')', reading->second);
    if (!rest) return std::nullopt;
    reading->second = *rest;
  }
  return reading;
}

// "[" and "]" around elements read by `readElement`, separated by ",": "[]" is the empty list and
// a "," right after "[" or right before "]" is no list.
template <class ReadElement>
Reading<std::vector<ReadValue<ReadElement>>> listOf(const ReadElement& readElement,
                                                    std::string_view text) {
  auto rest = symbol('[', text);
  if (!rest) return std::nullopt;
  std::vector<ReadValue<ReadElement>> elements;
  if (const auto end = symbol(']', *rest)) return std::pair(std::move(elements), *end);
  for (;;) {
    auto element = readElement(*rest);
    if (!element) return std::nullopt;
    elements.push_back(std::move(element->first));
    if (const auto end = symbol(']', element->second)) return std::pair(std::move(elements), *end);
    rest = symbol(',', element->second);
    if (!rest) return std::nullopt;
  }
}

}  // namespace Text
