/*
 * Checks pitch classes and pitches: their order, their semitone numbers and the wrapping 32-bit
 * arithmetic behind them, frequencies, text formatting and parsing, and enumeration over the 21
 * spellings from Cf to Bs. A pitch is an octave and a class, numbered so that octave 0 C is 0 and
 * each octave adds 12. Readers return every reading paired with its unread rest, so an empty
 * vector means no parse. Failure messages are compared as text through failureOf.
 */
#include "Tunabel/Basic/Pitch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <tuple>

#include "Support/Fatal.hpp"
#include "Testing/Failure.hpp"

namespace Tunabel::Basic::Pitch {
// Lets GoogleTest print classes and pitches by their shown text in failure messages; they are
// found by argument-dependent lookup, so they must sit in the Pitch namespace.
void PrintTo(Class c, std::ostream* os) {
  *os << Text::show(c);
}
void PrintTo(const T& p, std::ostream* os) {
  *os << Text::show(p);
}
}  // namespace Tunabel::Basic::Pitch

namespace {

using namespace Tunabel::Basic::Pitch;
using enum Class;

// The 32-bit edges, used to check wrapping and flooring at the extremes.
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

using Testing::failureOf;

// All 21 classes in tag order, Cf at 0 through Bs at 20, as toEnum and fromEnum confirm below.
std::vector<Class> every() {
  std::vector<Class> all;
  for (std::int32_t k = 0; k <= 20; ++k) all.push_back(static_cast<Class>(k));
  return all;
}

// Classes compare by tag position, not sound, so Cs and Df differ. Pitches compare octave first,
// so (4,Bs) is below (5,Cf) though it numbers 60 against 59.
TEST(PitchOrder, ClassesOrderBySpellingAndPitchesByOctaveFirst) {
  EXPECT_LT(Cs, Df);
  EXPECT_LT(Es, Ff);
  EXPECT_NE(Cs, Df);
  EXPECT_LT((T{4, Bs}), (T{5, Cf}));
  EXPECT_LT((T{4, B}), (T{4, Bs}));
  EXPECT_LT((T{-1, Bs}), (T{0, Cf}));
  EXPECT_EQ((T{4, Bs} <=> T{4, Bs}), std::strong_ordering::equal);
  EXPECT_EQ(toInt({4, Bs}), toInt({5, C}));
}

TEST(PitchNumbers, ClassesSoundAtTheirSemitones) {
  // The natural and sharp classes read back from their own numbers...
  for (std::int32_t n = 0; n < 12; ++n) EXPECT_EQ(toInt(fromInt(n)), n) << n;
  // ...and every other spelling sounds like its neighbour's.
  const std::pair<Class, T> alike[] = {
      {Df, {0, Cs}}, {Ef, {0, Ds}}, {Gf, {0, Fs}}, {Af, {0, Gs}}, {Bf, {0, As}},
      {Es, {0, F}},  {Ff, {0, E}},  {Bs, {1, C}},  {Cf, {-1, B}},
  };
  // Each spelling's number matches its neighbour's, with Bs crossing up an octave (+12) and Cf
  // down one (-1).
  for (const auto& [c, same] : alike) EXPECT_EQ(classToInt(c), toInt(same)) << Text::show(c);
  // Octave 4 starts at 48, so Cf is 48 - 1 and Bs is 48 + 12.
  EXPECT_EQ(toInt({4, Cf}), 47);
  EXPECT_EQ(toInt({4, Bs}), 60);
  EXPECT_EQ(toInt({0, C}), 0);
  EXPECT_EQ(toInt({1, A}), 21);
}

TEST(PitchNumbers, FromIntFloorsTheOctaveAndSpellsWithSharps) {
  // fromInt floors the octave rather than truncating, so -1 gives octave -1 B (12 × -1 + 11) and
  // -13 gives octave -2 B. Results use naturals and sharps only, so Df's number comes back as Cs.
  const std::pair<std::int32_t, T> cases[] = {
      {-1, {-1, B}},
      {-12, {-1, C}},
      {-13, {-2, B}},
      {0, {0, C}},
      {59, {4, B}},
      {60, {5, C}},
      {toInt({4, Df}), {4, Cs}},
      {int32Max, {178956970, G}},   // 12 * 178956970 + 7
      {int32Min, {-178956971, E}},  // 12 * -178956971 + 4
  };
  for (const auto& [n, p] : cases) EXPECT_EQ(fromInt(n), p) << n;
}

// toInt multiplies the octave by 12 in 32 bits and wraps. transpose adds in 32 bits too, so
// int32Max plus Cs of octave 0 (number 1) wraps to int32Min.
TEST(PitchNumbers, ArithmeticWrapsLikeMachineIntegers) {
  EXPECT_EQ(toInt({int32Max, C}), -12);  // 12 * (2^31 - 1) = 6 * 2^32 - 12
  EXPECT_EQ(toInt({int32Min, Cf}), -1);  // 12 * -2^31 = -6 * 2^32
  EXPECT_EQ(transpose(int32Max, {0, Cs}), fromInt(int32Min));
  EXPECT_EQ(transpose(-1, {int32Min, C}), fromInt(-1));
}

// transpose adds semitones and respells through fromInt, so even a zero shift turns flats, Bs and
// Cf into sharps and naturals, moving the octave where needed: octave 4 Cf becomes octave 3 B.
TEST(PitchNumbers, TransposeRespellsWithSharps) {
  const std::tuple<std::int32_t, T, T> cases[] = {
      {1, {4, B}, {5, C}},  {-1, {0, C}, {-1, B}}, {0, {2, Gf}, {2, Fs}}, {0, {4, Ef}, {4, Ds}},
      {0, {4, Bs}, {5, C}}, {0, {4, Cf}, {3, B}},  {25, {4, Cs}, {6, D}},
  };
  for (const auto& [i, p, expected] : cases) EXPECT_EQ(transpose(i, p), expected) << i;
}

// Number 21 is 440 Hz, and each 12 above or below doubles or halves it, so 33 and 9 come out
// exact; 12 (octave 1 C) is about 261.6256.
TEST(PitchFrequency, OctavesOfTheReferenceAreExact) {
  EXPECT_EQ(intToFreq<float>(21), 440.0f);
  EXPECT_EQ(intToFreq<float>(33), 880.0f);
  EXPECT_EQ(intToFreq<float>(9), 220.0f);
  EXPECT_EQ(intToFreq<double>(21), 440.0);
  EXPECT_EQ(intToFreq<double>(33), 880.0);
  EXPECT_EQ(intToFreq<double>(9), 220.0);
  EXPECT_NEAR(intToFreq<float>(12), 261.6256f, 1e-4f);
  EXPECT_NEAR(intToFreq<double>(12), 261.6256, 1e-4);
  // The difference from the reference wraps: the lowest number lies just below the highest.
  EXPECT_TRUE(std::isinf(intToFreq<double>(int32Min)));
}

// Appends text after the class to show that classFormat writes only the name with its # or b sign
// and no separator.
std::string formatted(Class c) {
  Text::Sink sink;
  classFormat(c, sink);
  sink.put(" rest");
  return std::move(sink).text();
}

TEST(PitchNames, ClassFormatUsesSharpAndFlatSigns) {
  const std::pair<Class, const char*> cases[] = {
      {Cs, "C# rest"}, {Bf, "Bb rest"}, {Es, "E# rest"}, {Cf, "Cb rest"},
      {Ff, "Fb rest"}, {F, "F rest"},   {A, "A rest"},
  };
  for (const auto& [c, text] : cases) EXPECT_EQ(formatted(c), text);
}

using Readings = std::vector<std::pair<Class, std::string>>;

// Turns a # or b in the second character of the whole text into s or f, then reads as the token
// reader does. A sign after a leading space or in third place is left unread. A translated sign
// followed by more name characters forms a longer token that is no name, as in Cbb and C#5.
TEST(PitchNames, ClassParseTranslatesOnlyTheSecondCharacter) {
  const std::pair<std::string, Readings> cases[] = {
      {"C#", {{Cs, ""}}},
      {"Bb", {{Bf, ""}}},
      {"Cs", {{Cs, ""}}},
      {"Cf", {{Cf, ""}}},
      {"C# and more", {{Cs, " and more"}}},
      {" C#", {{C, "#"}}},
      {"(Cs)", {{Cs, ""}}},
      {"Ab#", {{Af, "#"}}},  // only the second character is translated
      {"Cbb", {}},
      {"H", {}},
      {"", {}},
      {"c#", {}},
      {"C#5", {}},
      {"é#", {}},
      // An ill-formed byte is the second character itself, so the "#" after it stays.
      {"C\x80#", {{C, "\x80#"}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(classParse(text), expected) << text;
}

// Skips whitespace, including U+3000, and balanced parentheses, then needs a token that is exactly
// a class name: C# reads C and leaves "#", while C1, Cs' and Cé run on into longer tokens and
// fail. Unbalanced parentheses fail. Precedences 0 and 11 agree, since a name takes no argument.
TEST(PitchText, ClassesParseByWholeNameTokens) {
  const std::pair<std::string, Readings> cases[] = {
      {"Cs", {{Cs, ""}}},
      {" ((D)) x", {{D, " x"}}},
      {"( \tBf )\n", {{Bf, "\n"}}},
      {"C#", {{C, "#"}}},
      {"D)", {{D, ")"}}},
      {"\u3000G", {{G, ""}}},
      {"Cb", {}},
      {"c", {}},
      {"(D", {}},
      {"((D)", {}},
      {"", {}},
      {"C1", {}},
      {"Cs'", {}},
      {"Cé", {}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(readsPrec(0, text), expected) << text;
    EXPECT_EQ(readsPrec(11, text), expected) << text;
  }
}

// Every class reads back whole from its shown form, and showing at precedence 11 adds no
// parentheses; a pitch shows as an (octave,class) tuple.
TEST(PitchText, ShownClassesAndPitchesReadBack) {
  for (Class c : every()) {
    EXPECT_EQ(readsPrec(0, Text::show(c)), (Readings{{c, ""}}));
    Text::Sink sink;
    Text::showsPrec(11, c, sink);
    EXPECT_EQ(sink.text(), Text::show(c));
  }
  EXPECT_EQ(Text::show(Cs), "Cs");
  EXPECT_EQ(Text::show(T{4, C}), "(4,C)");
  EXPECT_EQ(Text::show(T{-1, B}), "(-1,B)");
  EXPECT_EQ(Text::show(std::vector<Class>{}), "[]");
  EXPECT_EQ(Text::show(std::vector<Class>{C, Cs}), "[C,Cs]");
  EXPECT_EQ(readList(Text::show(every())),
            (std::vector<std::pair<std::vector<Class>, std::string>>{{every(), ""}}));
}

// Lists need brackets and single commas, with whitespace and parentheses allowed around them. An
// empty element, a missing comma or a missing closing bracket gives no reading.
TEST(PitchText, ListsOfClasses) {
  using ListReadings = std::vector<std::pair<std::vector<Class>, std::string>>;
  const std::pair<std::string, ListReadings> cases[] = {
      {"[]", {{{}, ""}}}, {" ( [ C , (Ds) ] ) x", {{{C, Ds}, " x"}}},
      {"[,C]", {}},       {"[C,]", {}},
      {"[C Cs]", {}},     {"[c]", {}},
      {"[C", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(readList(text), expected) << text;
  const auto views = readListPrec(11, "[Bs] tail");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].second, " tail");
}

// succ and pred follow tag order, so B steps to Bs and C back to Cf. Stepping past either end
// fails, as does toEnum outside 0 to 20, and each message names the tag.
TEST(PitchEnumeration, NeighboursAndNumbers) {
  EXPECT_EQ(succ(B), Bs);
  EXPECT_EQ(pred(C), Cf);
  EXPECT_EQ(toEnum(0), Cf);
  EXPECT_EQ(toEnum(20), Bs);
  EXPECT_EQ(fromEnum(Bs), 20);
  EXPECT_EQ(failureOf([] { succ(Bs); }),
            "succ{Class}: tried to take `succ' of last tag in enumeration");
  EXPECT_EQ(failureOf([] { pred(Cf); }),
            "pred{Class}: tried to take `pred' of first tag in enumeration");
  EXPECT_EQ(failureOf([] { toEnum(21); }),
            "toEnum{Class}: tag (21) is outside of enumeration's range (0,20)");
  EXPECT_EQ(failureOf([] { toEnum(-1); }),
            "toEnum{Class}: tag (-1) is outside of enumeration's range (0,20)");
  EXPECT_EQ(failureOf([] { toEnum(int32Min); }),
            "toEnum{Class}: tag (-2147483648) is outside of enumeration's range (0,20)");
}

TEST(PitchEnumeration, SequencesStopAtTheirLimitsOrRepeatWithoutEnd) {
  // More than any finite sequence holds, so an endless one shows as this many copies.
  constexpr std::size_t enough = 30;
  std::vector<Class> fallingAll = every();
  std::reverse(fallingAll.begin(), fallingAll.end());
  struct Case {
    const char* name;
    Lazy::List<Class> sequence;
    std::vector<Class> expected;
  };
  // Steps are differences of tag numbers: C (1) then D (4) steps by 3 through C, D, E, F, G, A, B,
  // and stops because the next tag, 22, is past Bs. A rising sequence is empty when from lies
  // above to, a falling one when from lies below it. A zero step repeats from without end unless
  // to lies below it.
  const Case cases[] = {
      {"from Bf", enumFrom(Bf), {Bf, B, Bs}},
      {"from Cf", enumFrom(Cf), every()},
      {"from C then D", enumFromThen(C, D), {C, D, E, F, G, A, B}},
      {"from Bs then B", enumFromThen(Bs, B), fallingAll},
      {"from A then A", enumFromThen(A, A), std::vector<Class>(enough, A)},
      {"from C to E", enumFromTo(C, E), {C, Cs, Df, D, Ds, Ef, E}},
      {"from E to C", enumFromTo(E, C), {}},
      {"from C then D to Bs", enumFromThenTo(C, D, Bs), {C, D, E, F, G, A, B}},
      {"from C then D to G", enumFromThenTo(C, D, G), {C, D, E, F, G}},
      {"from A then A to B", enumFromThenTo(A, A, B), std::vector<Class>(enough, A)},
      {"from A then A to A", enumFromThenTo(A, A, A), std::vector<Class>(enough, A)},
      {"from A then A to G", enumFromThenTo(A, A, G), {}},
      {"from C then E to D", enumFromThenTo(C, E, D), {C}},
      {"from C then E to Cf", enumFromThenTo(C, E, Cf), {}},
      {"from Bs then B to Cf", enumFromThenTo(Bs, B, Cf), fallingAll},
      {"from E then D to Ds", enumFromThenTo(E, D, Ds), {E}},
      {"from E then D to Fs", enumFromThenTo(E, D, Fs), {}},
      {"from G then E to C", enumFromThenTo(G, E, C), {G, E, C}},
      {"range B C", range(B, C), {}},
      {"range D D", range(D, D), {D}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lazy::toVector(Lazy::take(enough, c.sequence)), c.expected) << c.name;
}

// index gives the tag distance from the start inside the inclusive range (E is 7 - 1 = 6 from C)
// and fails outside it. unsafeIndex returns the raw difference even when negative, such as C - E =
// 1 - 7 = -6. rangeSize counts inclusively and gives 0 when empty, while unsafeRangeSize gives to
// - from + 1 unchecked: 1 - 19 + 1 = -17.
TEST(PitchEnumeration, IndexRanges) {
  EXPECT_EQ(index(C, E, C), 0);
  EXPECT_EQ(index(C, E, E), 6);
  EXPECT_EQ(failureOf([] { index(C, E, Es); }), "Error in array index");
  EXPECT_EQ(failureOf([] { index(C, E, Cf); }), "Error in array index");
  EXPECT_EQ(unsafeIndex(E, G, C), -6);
  EXPECT_EQ(unsafeIndex(C, D, Bs), 19);
  EXPECT_TRUE(inRange(C, E, Df));
  EXPECT_FALSE(inRange(C, E, Es));
  EXPECT_FALSE(inRange(E, C, D));
  EXPECT_EQ(rangeSize(Cf, Bs), 21);
  EXPECT_EQ(rangeSize(D, D), 1);
  EXPECT_EQ(rangeSize(B, C), 0);
  EXPECT_EQ(unsafeRangeSize(B, C), -17);
}

}  // namespace
