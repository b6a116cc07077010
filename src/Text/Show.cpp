/*
 * Implements the non-template writers behind `Show`: the character-limited sink, UTF-8 decoding,
 * quoted text, big integers and floating point. Every writer here emits its text through
 * `Sink::put`, which counts code points and drops whatever comes after the limit. `showQuoted`
 * also checks `full()` before each character, so a long text stops being decoded once nothing more
 * would be kept. Numbers get parentheses only when negative and shown at precedence 7 or more.
 */
#include "Text/Show.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Text {

void Sink::put(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Only bytes of the form 10xxxxxx continue a character; every other byte begins a new code
    // point and is counted.
    const bool startsCharacter = (byte & 0xC0) != 0x80;
    if (startsCharacter) {
      // The limit is checked only on starting bytes, so a character already admitted is finished.
      // With limit 1, "é" (C3 A9) keeps both bytes, and the next starting byte returns.
      if (count_ >= limit_) return;
      ++count_;
    }
    text_.push_back(text[i]);
  }
}

char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  const auto lead = static_cast<unsigned char>(s[i++]);
  // A byte of 0xF8 or above, or a stray continuation byte (80–BF), takes no extra bytes and is
  // returned as its own value.
  int extra = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t code = extra == 3   ? lead & 0x07
                  : extra == 2 ? lead & 0x0F
                  : extra == 1 ? lead & 0x1F
                               : lead;
  for (; extra > 0; --extra) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // A cut-off sequence: its lead byte alone, and decoding resumes after it.
      i = start + 1;
      return lead;
    }
    // Each continuation byte adds 6 bits. E2 82 AC: 2, then (2<<6)|2 = 0x82, then (0x82<<6)|0x2C =
    // 0x20AC.
    code = (code << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    ++i;
  }
  // An overlong form (such as C0 80 for NUL) or a code beyond U+10FFFF is not well-formed either.
  static constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
  const auto length = i - start;
  // The index is the sequence length minus one. A 3-byte sequence must give at least 0x800, so E0
  // 80 80 is rejected.
  if (length > 1 && (code < shortest[length - 1] || code > 0x10FFFF)) {
    i = start + 1;
    return lead;
  }
  return code;
}

namespace {

constexpr std::array<std::string_view, 32> controlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",   "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

bool isDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

}  // namespace

void showQuoted(std::string_view utf8, Sink& sink) {
  sink.put('"');
  std::size_t i = 0;
  // Some escapes depend on the character that follows.
  auto peek = [&]() -> std::optional<char32_t> {
    if (i >= utf8.size()) return std::nullopt;
    std::size_t j = i;
    return nextCodePoint(utf8, j);
  };
  // Stops decoding once the sink is full, so an overly long text costs no more work than the limit
  // allows.
  while (i < utf8.size() && !sink.full()) {
    const char32_t c = nextCodePoint(utf8, i);
    if (c == U'"') {
      sink.put("\\\"");
    } else if (c == U'\\') {
      sink.put("\\\\");
    } else if (c >= 32 && c <= 126) {
      sink.put(static_cast<char>(c));
    } else if (c == 127) {
      sink.put("\\DEL");
    } else if (c > 127) {
      // A code point above 127, or a malformed byte standing for itself, is written as its decimal
      // number: "é" becomes \233.
      sink.put('\\');
      sink.put(std::to_string(static_cast<std::uint32_t>(c)));
      const auto next = peek();
      // A digit right after a numeric escape would be read as part of the number, so "é1" is
      // written as \233\&1.
      if (next && isDigit(*next)) sink.put("\\&");
    } else {
      sink.put('\\');
      // The table is indexed by the control code 0–31; code 7 gives \a, and code 14 gives \SO.
      sink.put(controlNames[c]);
      const auto next = peek();
      // \SO followed by "H" would be read as \SOH, so the empty escape \& separates them.
      if (c == 14 && next && *next == U'H') sink.put("\\&");
    }
  }
  sink.put('"');
}

void showInteger(int precedence, const mpz_class& value, Sink& sink) {
  showParen(sgn(value) < 0 && precedence >= 7, sink, [&] { sink.put(value.get_str()); });
}

void showFloating(int precedence, double value, bool single, Sink& sink) {
  std::array<char, 64> buffer{};
  // Shortest round-trip digits in scientific form, then laid out as fixed or exponent notation.
  const auto result = single
                          ? std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          static_cast<float>(value), std::chars_format::scientific)
                          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::scientific);
  const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const bool negative = value < 0 || (value == 0 && std::signbit(value));
  std::string text;
  if (sci == "inf" || sci == "-inf") {
    text = negative ? "-Infinity" : "Infinity";
  } else if (sci.find("nan") != std::string_view::npos) {
    text = "NaN";
  } else {
    const auto ePos = sci.find('e');
    std::string digits;
    // Takes the significant digits without sign or point: "-1.2345e+03" gives "12345", and `atoi`
    // reads the exponent "+03" as 3.
    for (char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)))
      if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    // Non-zero values below 0.1 or from 10^7 upward use exponent form: 0.01 gives "1.0e-2". Zero
    // is never written in exponent form.
    if (value != 0 && (exponent < -1 || exponent >= 7)) {
      text = digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "e" +
             std::to_string(exponent);
    } else if (exponent < 0) {
      // An exponent of -1 gives "0." followed by the digits: 0.1 is "0.1".
      text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      // Pads with zeros up to the decimal point and always keeps at least one fraction digit: 100
      // gives "100.0" and 1234.5 gives "1234.5".
      if (digits.size() < whole) digits.append(whole - digits.size(), '0');
      const std::string fraction = digits.substr(whole);
      text = digits.substr(0, whole) + "." + (fraction.empty() ? "0" : fraction);
    }
    if (negative) text = "-" + text;
  }
  // Negative values, including -0.0 and -Infinity, are parenthesised at precedence 7 or more.
  showParen(negative && precedence > 6, sink, [&] { sink.put(text); });
}

}  // namespace Text
