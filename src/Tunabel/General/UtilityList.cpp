/*
 * Provides an endless list of seeded random draws and conversions between bytes and text. draws
 * threads a generator through a lazy list, and lowBytes walks a shared text by code points, one
 * cell per character.
 */
#include "Tunabel/General/UtilityList.hpp"

#include "Text/Show.hpp"

namespace Tunabel::General::Utility {

namespace {

Lazy::List<std::int32_t> draws(std::int32_t n, Random::SplitMix64 g) {
  // Each cell draws with the generator it was given and passes the generator after the draw to the
  // next cell. Every read of the list therefore sees the same numbers.
  return Lazy::List<std::int32_t>::delay([n, g] {
    const auto [drawn, after] = Random::range(std::int32_t{0}, n, g);
    return Lazy::List<std::int32_t>::cons(drawn, draws(n, after));
  });
}

// The bytes of the characters from byte `at` of the text on.
Lazy::List<std::uint8_t> lowBytes(std::shared_ptr<const std::string> text, std::size_t at) {
  // The shared text stays alive for every delayed cell that still refers to it. Reaching the
  // text's end gives the empty list.
  return Lazy::List<std::uint8_t>::delay([text = std::move(text), at] {
    if (at == text->size()) return Lazy::List<std::uint8_t>();
    std::size_t next = at;
    const char32_t code = Text::nextCodePoint(*text, next);
    return Lazy::List<std::uint8_t>::cons(static_cast<std::uint8_t>(code & 0xFF),
                                          lowBytes(text, next));
  });
}

}  // namespace

Lazy::List<std::int32_t> randList(std::int32_t n) {
  return draws(n, Random::SplitMix64(0));
}

std::string stringCharFromByte(const Lazy::List<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      // A byte of 0x80 or more becomes a two-byte UTF-8 sequence. For example, 0xE9 gives 0xC3
      // (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

Lazy::List<std::uint8_t> stringByteFromChar(std::string text) {
  return lowBytes(std::make_shared<const std::string>(std::move(text)), 0);
}

}  // namespace Tunabel::General::Utility
