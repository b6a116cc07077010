#pragma once
// Text forms of values: `Show<X>::showsPrec(precedence, value, sink)` writes the form of a value at
// a precedence (0 outermost, 11 for a constructor's field) into a sink. A sink may carry a limit in
// characters; writers of long or endless values stop once the sink is full, so the beginning of an
// endless value can be read.

#include <gmpxx.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Text {

class Sink {
 public:
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  explicit Sink(std::size_t limit = unlimited) : limit_(limit) {}

  // Appends as much of the UTF-8 text as the limit allows.
  void put(std::string_view text);
  void put(char c) { put(std::string_view(&c, 1)); }
  bool full() const { return count_ >= limit_; }
  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
  std::size_t count_ = 0;  // characters (code points) written
  std::size_t limit_;
};

template <class X>
struct Show;  // specialised per type

template <class X>
concept Showable = requires(const X& x, Sink& sink) {
  Show<X>::showsPrec(0, x, sink);
};

template <Showable X>
void showsPrec(int precedence, const X& x, Sink& sink) {
  Show<X>::showsPrec(precedence, x, sink);
}

template <Showable X>
std::string show(const X& x) {
  Sink sink;
  showsPrec(0, x, sink);
  return std::move(sink).text();
}

// The first `limit` characters of the form: safe on endless values.
template <Showable X>
std::string showPrefix(const X& x, std::size_t limit) {
  Sink sink(limit);
  showsPrec(0, x, sink);
  return std::move(sink).text();
}

// Encloses what `body` writes in parentheses when `enclose` holds.
template <class Body>
void showParen(bool enclose, Sink& sink, Body&& body) {
  if (enclose) sink.put('(');
  body();
  if (enclose) sink.put(')');
}

// A constructor with fields: its name, then each field at precedence 11, in parentheses from
// precedence 11 on.
template <class... Fields>
void showConstructor(int precedence, std::string_view name, Sink& sink, const Fields&... fields) {
  showParen(precedence >= 11, sink, [&] {
    sink.put(name);
    ((sink.put(' '), showsPrec(11, fields, sink)), ...);
  });
}

// "[a,b]": elements at precedence 0; stops early when the sink is full.
template <class Range>
void showList(const Range& items, Sink& sink) {
  sink.put('[');
  auto it = std::ranges::begin(items);
  const auto end = std::ranges::end(items);
  // The sink is checked before each step, so a full sink reads no further element.
  for (bool first = true; !sink.full() && it != end; first = false) {
    if (!first) sink.put(',');
    showsPrec(0, *it, sink);
    if (sink.full()) return;
    ++it;
  }
  sink.put(']');
}

// Decodes the UTF-8 code point at byte `i` and moves `i` past it; a byte that does not start a
// well-formed sequence stands for itself. Precondition: i < s.size().
char32_t nextCodePoint(std::string_view s, std::size_t& i);

// A quoted text literal with the system's escapes.
void showQuoted(std::string_view utf8, Sink& sink);

// Decimal integer, in parentheses when negative and shown at precedence 7 or more.
void showInteger(int precedence, const mpz_class& value, Sink& sink);

template <std::signed_integral I>
struct Show<I> {
  static void showsPrec(int precedence, I value, Sink& sink) {
    showParen(value < 0 && precedence >= 7, sink, [&] { sink.put(std::to_string(value)); });
  }
};

template <>
struct Show<mpz_class> {
  static void showsPrec(int precedence, const mpz_class& value, Sink& sink) {
    showInteger(precedence, value, sink);
  }
};

template <>
struct Show<bool> {
  static void showsPrec(int, bool value, Sink& sink) { sink.put(value ? "True" : "False"); }
};

template <>
struct Show<std::string> {
  static void showsPrec(int, const std::string& value, Sink& sink) { showQuoted(value, sink); }
};

// Floating-point numbers: the shortest text that reads back to the same value.
void showFloating(int precedence, double value, bool single, Sink& sink);

template <std::floating_point F>
struct Show<F> {
  static void showsPrec(int precedence, F value, Sink& sink) {
    showFloating(precedence, static_cast<double>(value), std::is_same_v<F, float>, sink);
  }
};

template <class X>
struct Show<std::vector<X>> {
  static void showsPrec(int, const std::vector<X>& items, Sink& sink) { showList(items, sink); }
};

template <class A, class B>
struct Show<std::pair<A, B>> {
  static void showsPrec(int, const std::pair<A, B>& p, Sink& sink) {
    sink.put('(');
    Text::showsPrec(0, p.first, sink);
    sink.put(',');
    Text::showsPrec(0, p.second, sink);
    sink.put(')');
  }
};

template <class X>
struct Show<std::optional<X>> {
  static void showsPrec(int precedence, const std::optional<X>& value, Sink& sink) {
    if (value)
      showConstructor(precedence, "Just", sink, *value);
    else
      sink.put("Nothing");
  }
};

}  // namespace Text
