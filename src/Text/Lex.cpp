#include "Text/Lex.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace Text {

namespace {

// The code point at the start of `text` and its length in bytes; a malformed sequence gives a
// negative code point, which is neither space nor letter. Precondition: `text` is not empty.
std::pair<UChar32, std::size_t> firstCodePoint(std::string_view text) {
  // A code point takes at most 4 bytes; the window keeps the decoder's 32-bit offsets in range.
  const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4));
  std::int32_t length = 0;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), length, window, c);
  return {c, static_cast<std::size_t>(length)};
}

bool hasCategory(UChar32 c, std::uint32_t categories) {
  return c >= 0 && (U_GET_GC_MASK(c) & categories) != 0;
}

bool startsIdentifier(UChar32 c) {
  return c == U'_' || hasCategory(c, U_GC_L_MASK);
}

bool continuesIdentifier(UChar32 c) {
  return c == U'_' || c == U'\'' || hasCategory(c, U_GC_L_MASK | U_GC_N_MASK);
}

}  // namespace

bool isSpace(char32_t c) {
  return (c >= U'\t' && c <= U'\r') || hasCategory(static_cast<UChar32>(c), U_GC_ZS_MASK);
}

std::string_view skipSpace(std::string_view text) {
  while (!text.empty()) {
    const auto [c, length] = firstCodePoint(text);
    if (c < 0 || !isSpace(static_cast<char32_t>(c))) break;
    text.remove_prefix(length);
  }
  return text;
}

Reading<std::string_view> identifier(std::string_view text) {
  text = skipSpace(text);
  if (text.empty()) return std::nullopt;
  const auto [first, firstLength] = firstCodePoint(text);
  if (!startsIdentifier(first)) return std::nullopt;
  std::size_t end = firstLength;
  while (end < text.size()) {
    const auto [c, length] = firstCodePoint(text.substr(end));
    if (!continuesIdentifier(c)) break;
    end += length;
  }
  return std::pair(text.substr(0, end), text.substr(end));
}

std::optional<std::string_view> symbol(char c, std::string_view text) {
  text = skipSpace(text);
  if (text.empty() || text.front() != c) return std::nullopt;
  return text.substr(1);
}

}  // namespace Text
