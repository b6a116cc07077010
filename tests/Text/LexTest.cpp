/*
 * Tests Text's lexing functions, which take text and, on success, return the token read and the
 * rest of the text. isSpace and skipSpace handle white space and identifier reads names.
 * parenthesised applies a reader inside any number of parentheses, and listOf reads bracketed,
 * comma-separated lists.
 */
#include "Text/Lex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Lex, SpacesAreTheAsciiControlsAndUnicodeSpaceSeparators) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\u00A0', U'\u2003', U'\u3000'})
    EXPECT_TRUE(Text::isSpace(c)) << static_cast<std::uint32_t>(c);
  // Line and paragraph separators, next line and zero-width space are not space separators.
  for (char32_t c : {U'\u2028', U'\u2029', U'\u0085', U'\u200B', U'x', U'_'})
    EXPECT_FALSE(Text::isSpace(c)) << static_cast<std::uint32_t>(c);
  // skipSpace returns the text from the first non-space character, so the space after C stays.
  EXPECT_EQ(Text::skipSpace("\u00A0\u3000 \tC "), "C ");
}

TEST(Lex, IdentifierTakesEveryLetterAndNumberOfAnyScript) {
  struct Case {
    std::string text;
    std::optional<std::pair<std::string, std::string>> expected;
  };
  // A token needs a letter or underscore first and may then take letters, numbers, underscores and
  // apostrophes; leading space is skipped, and a digit or apostrophe cannot start it.
  const Case cases[] = {
      {"  Cs5 x", {{"Cs5", " x"}}},
      {"_a'b_1,", {{"_a'b_1", ","}}},
      {"C#", {{"C", "#"}}},
      {"Cé", {{"Cé", ""}}},
      {"λx y", {{"λx", " y"}}},
      {"C\u0663", {{"C\u0663", ""}}},  // an Arabic-Indic digit continues the token
      {"C\u00B2", {{"C\u00B2", ""}}},  // so does a superscript number
      {"C\u2014", {{"C", "\u2014"}}},  // a dash ends it
      {"C\xFF", {{"C", "\xFF"}}},      // so does a malformed byte
      {"1C", std::nullopt},
      {"'C", std::nullopt},
      {"\u0663C", std::nullopt},
      {"\xFF", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto token = Text::identifier(c.text);
    ASSERT_EQ(token.has_value(), c.expected.has_value()) << c.text;
    if (token) {
      EXPECT_EQ(token->first, c.expected->first) << c.text;
      EXPECT_EQ(token->second, c.expected->second) << c.text;
    }
  }
}

TEST(Lex, ParenthesesNestToAnyDepthWithoutRecursion) {
  const auto read = [](std::string_view t) { return Text::identifier(t); };
  const std::size_t depth = 1'000'000;
  // A million opening parentheses would overflow the stack if each level recursed; the trailing "
  // )" shows that only the matching closers are consumed.
  const std::string deep = std::string(depth, '(') + "C" + std::string(depth, ')') + " )";
  const auto reading = Text::parenthesised(read, deep);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->first, "C");
  EXPECT_EQ(reading->second, " )");
  // With one closer short, the reading fails.
  EXPECT_FALSE(
      Text::parenthesised(read, std::string(depth, '(') + "C" + std::string(depth - 1, ')')));
}

TEST(Lex, ListsNeedElementsBetweenCommas) {
  const auto read = [](std::string_view t) { return Text::listOf(Text::identifier, t); };
  const auto empty = read(" [ ] x");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->first.empty());
  EXPECT_EQ(empty->second, " x");
  const auto two = read("[a , b]");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->first, (std::vector<std::string_view>{"a", "b"}));
  // A leading or trailing comma, a missing bracket at either end, and elements without a comma
  // between them all fail.
  for (const char* text : {"[,a]", "[a,]", "[a", "[a b]", "a]", ""})
    EXPECT_FALSE(read(text)) << text;
}

}  // namespace
