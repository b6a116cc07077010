/*
 * Checks the text form the Text library gives values. Each case renders into a fresh Sink at a
 * given precedence and compares the collected text. The cases cover parentheses around negative
 * numbers and constructors, escaping of quoted text by decoded code point, shortest round-trip
 * floating point, and a sink limited by character count.
 */
#include "Text/Show.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Renders value at the given precedence into an unlimited sink and moves the text out; 0 is the
// outermost context, and 11, as the cases show, puts parentheses round a constructor that has an
// argument.
std::string at(int precedence, const auto& value) {
  Text::Sink sink;
  Text::showsPrec(precedence, value, sink);
  return std::move(sink).text();
}

TEST(Show, IntegersAndConstructorsTakeParenthesesByPrecedence) {
  EXPECT_EQ(at(0, -12), "-12");
  EXPECT_EQ(at(6, -12), "-12");
  // A negative number is bracketed from precedence 7 upward, so 6 leaves "-12" bare and 7 gives
  // "(-12)".
  EXPECT_EQ(at(7, -12), "(-12)");
  EXPECT_EQ(at(11, 7), "7");
  EXPECT_EQ(at(0, std::optional<int>(-3)), "Just (-3)");
  EXPECT_EQ(at(11, std::optional<int>(3)), "(Just 3)");
  // Nothing has no argument, so it stays bare even at precedence 11.
  EXPECT_EQ(at(11, std::optional<int>()), "Nothing");
  EXPECT_EQ(at(0, std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(at(0, std::pair<int, bool>{1, true}), "(1,True)");
}

TEST(Show, QuotedTextsEscapeByCodePoint) {
  struct Case {
    std::string text;
    const char* shown;
  };
  // \& ends an escape when the next character would extend it: \SO before H would read as \SOH,
  // and \233 before 1 as \2331.
  for (const Case& c : std::vector<Case>{
           {"", R"("")"},
           {"say \"hi\"\\", R"("say \"hi\"\\")"},
           {"it's", R"("it's")"},
           {"\x7f", R"("\DEL")"},
           {"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
           {std::string("\0\x1f", 2), R"("\NUL\US")"},
           {"\x0eH", R"("\SO\&H")"},
           {"\x0eh", R"("\SOh")"},
           {"\xc3\xa9", R"("\233")"},
           {"\xc3\xa9"
            "1",
            R"("\233\&1")"},
           {"\xe2\x82\xac!", R"("\8364!")"},
           {"\xf4\x8f\xbf\xbf", R"("\1114111")"},
           // Bytes that do not form a character stand for themselves: an overlong form, a code
           // beyond U+10FFFF, a lead byte that no character starts with.
           {"\xc0\x80", R"("\192\128")"},
           {"\xe0\x80\xaf", R"("\224\128\175")"},
           {"\xf4\x90\x80\x80", R"("\244\144\128\128")"},
           {"\xfc\x80\x80\x80", R"("\252\128\128\128")"},
       }) {
    EXPECT_EQ(at(0, c.text), c.shown);
  }
}

// As the cases show, 1234567.0 stays plain while 12345678.0 and 0.05 switch to the exponent form
// with one digit before the point.
TEST(Show, FloatingPointUsesTheShortestRoundTrip) {
  EXPECT_EQ(at(0, 0.1f), "0.1");
  EXPECT_EQ(at(0, 1.0), "1.0");
  EXPECT_EQ(at(0, 1234567.0), "1234567.0");
  EXPECT_EQ(at(0, 12345678.0), "1.2345678e7");
  EXPECT_EQ(at(0, 0.05), "5.0e-2");
  EXPECT_EQ(at(0, 0.0f), "0.0");
  EXPECT_EQ(at(7, -2.5), "(-2.5)");
  EXPECT_EQ(at(6, -2.5), "-2.5");
}

TEST(Show, LimitedSinkCountsCharactersNotBytes) {
  // The limit counts characters, so three two-byte characters (six bytes) of four are kept and the
  // sink reports itself full.
  Text::Sink sink(3);
  sink.put("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_EQ(sink.text(), "\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_TRUE(sink.full());
}

}  // namespace
