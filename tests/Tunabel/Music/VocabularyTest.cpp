/*
 * Checks ordering, inspection and text forms of the vocabulary types and of atoms. Values compare
 * by constructor number first, then field by field. Atoms compare by duration, then rest before
 * note, then note. Text forms parenthesize constructor arguments by precedence, and quoted strings
 * escape by character code.
 */
#include "Tunabel/Music/Vocabulary.hpp"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Lazy/List.hpp"
#include "Lazy/Show.hpp"

namespace {

using namespace Tunabel::Music;
using Ratio::Rational;
using Tunabel::Basic::Duration::fraction;

// Every pair (earlier, later) of `values` compares as less, and only equal values are equal.
template <class X>
void expectAscending(const std::vector<X>& values) {
  // All pairs are compared, not just neighbours, so an ordering that breaks across a gap is caught
  // too; the cost grows with the square of the list length.
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_TRUE(values[i] == values[i]) << "at " << i;
    for (std::size_t j = i + 1; j < values.size(); ++j) {
      // Both directions are checked, so an operator that gives the same sign either way fails.
      EXPECT_TRUE((values[i] <=> values[j]) < 0) << i << " vs " << j;
      EXPECT_TRUE((values[j] <=> values[i]) > 0) << j << " vs " << i;
      EXPECT_TRUE(values[i] != values[j]) << i << " vs " << j;
    }
  }
}

// Each constructor's fields are chosen to shrink from one constructor to the next, so an ordering
// that looked at fields before the constructor number would fail.
TEST(VocabularyOrder, ConstructorNumberDecidesBeforeFields) {
  expectAscending<NoteHead>(
      {DiamondHead, SquareHead, XHead, TriangleHead, TremoloHead, SlashHead, ArtHarmonic, NoHead});
  expectAscending<Ornament>({Trill(), Mordent(), InvMordent(), DoubleMordent(), Turn(),
                             TrilledTurn(), ShortTrill(), Arpeggio(), ArpeggioUp(), ArpeggioDown(),
                             Instruction("~~~"), Head(DiamondHead)});
  // Staccato(100), Legato(10), Slurred(-3): the amounts fall while the constructors rise, so a
  // field-first ordering would reverse these three.
  expectAscending<Articulation>({Staccato(100), Legato(10), Slurred(-3), Tenuto(), Marcato(),
                                 Pedal(), Fermata(), FermataDown(), Breath(), DownBow(), UpBow(),
                                 Harmonic(), Pizzicato(), LeftPizz(), BartokPizz(), Swell(),
                                 Wedge(), Thumb(), Stopped()});
  expectAscending<Tempo>({Ritardando(5), Accelerando(-5)});
  expectAscending<Dynamic>(
      {Loudness(4), Accent(Rational(1, 2)), Crescendo(0), Diminuendo(Rational(-7, 3))});
  expectAscending<PhraseAttribute>(
      {Dyn(Diminuendo(9)), Tmp(Accelerando(9)), Art(Stopped()), Orn(Trill())});
  // Transpose(-5) before Transpose(max) shows fields still ordering within one constructor, and
  // Player("") after both shows that an empty name still belongs to a later constructor.
  expectAscending<Control>({Control::Tempo(100), Control::Transpose(-5),
                            Control::Transpose(std::numeric_limits<std::int32_t>::max()),
                            Control::Player(""), Control::Phrase(Dyn(Loudness(0)))});
}

TEST(VocabularyOrder, SameConstructorComparesItsFields) {
  // Transpositions compare as signed numbers, down to the int32 minimum.
  expectAscending<Control>({Control::Transpose(std::numeric_limits<std::int32_t>::min()),
                            Control::Transpose(-1), Control::Transpose(0)});
  // Amounts compare as fractions, not by numerator, so 1/16 comes before 1/8 and -1/2 before both;
  // a later constructor then beats any amount.
  expectAscending<Articulation>({Staccato(Rational(-1, 2)), Staccato(Rational(1, 16)),
                                 Staccato(Rational(1, 8)), Legato(Rational(1, 100))});
  // Character codes: upper case before lower case, a proper beginning first, and code points
  // above 127 after ASCII (bytes compared as unsigned).
  expectAscending<Ornament>({ArpeggioDown(), Instruction(""), Instruction("A"), Instruction("a"),
                             Instruction("ab"), Instruction("b"), Instruction("\u00e9"),
                             Head(DiamondHead), Head(NoHead)});
  // "solo" comes before "solo2" because a name that begins another sorts first. Phrase controls
  // then compare their attributes, so Orn Instruction comes before Orn Head by ornament
  // constructor.
  expectAscending<Control>({Control::Player("solo"), Control::Player("solo2"),
                            Control::Phrase(Orn(Instruction("x"))),
                            Control::Phrase(Orn(Head(XHead)))});
  // Dyn(Loudness 2) comes before Dyn(Accent 1/2): inside a nested value the inner constructor
  // decides before its field.
  expectAscending<PhraseAttribute>(
      {Dyn(Loudness(2)), Dyn(Accent(Rational(1, 2))), Tmp(Ritardando(1)), Tmp(Ritardando(2))});
}

TEST(VocabularyOrder, AtomsByDurationThenRestFirstThenNote) {
  using Atom32 = Primitive<std::int32_t>;
  // 1/4 with note 99 sorts first on duration alone; among the halves the rest precedes any note,
  // even -3.
  expectAscending<Atom32>(
      {Atom<std::int32_t>(fraction(1, 4), 99), Atom<std::int32_t>(fraction(1, 2), std::nullopt),
       Atom<std::int32_t>(fraction(1, 2), -3), Atom<std::int32_t>(fraction(1, 2), 7)});
  // Fractions are reduced, so a computed 2/4 is 1/2.
  EXPECT_EQ(Atom<std::int32_t>(fraction(2, 4), 7), Atom<std::int32_t>(fraction(1, 2), 7));
  EXPECT_NE(Atom<std::int32_t>(fraction(1, 2), std::nullopt),
            Atom<std::int32_t>(fraction(1, 2), 0));
}

// A note type with equality only gives atoms equality only.
struct Unordered {
  int pitch;
  friend bool operator==(const Unordered&, const Unordered&) = default;
};
// Primitive's comparisons follow its note type, so Unordered gives equality only, and gives no
// text form because Unordered has none.
static_assert(std::equality_comparable<Primitive<Unordered>>);
static_assert(!std::three_way_comparable<Primitive<Unordered>>);
static_assert(!Text::Showable<Primitive<Unordered>>);

TEST(VocabularyOrder, AtomsOfUnorderedNotesCompareForEquality) {
  const auto a = Atom<Unordered>(fraction(1, 4), Unordered{1});
  EXPECT_TRUE(a == Atom<Unordered>(fraction(1, 4), Unordered{1}));
  EXPECT_TRUE(a != Atom<Unordered>(fraction(1, 4), Unordered{2}));
}

TEST(VocabularyInspection, IndexIsTheConstructorNumberAndFieldsAreReachable) {
  const Control phrase = Control::Phrase(Art(Legato(Rational(3, 2))));
  // Constructors count from 0 in the order Tempo, Transpose, Player, Phrase, which makes Phrase 3.
  EXPECT_EQ(phrase.index(), 3u);
  const auto& attribute = std::get<Control::Phrase>(phrase).attribute;
  // get_if on the wrong alternative yields null, and the assertion below stops the test before the
  // field is read.
  const auto* legato = std::get_if<Legato>(&std::get<Art>(attribute).articulation);
  ASSERT_NE(legato, nullptr);
  EXPECT_EQ(legato->amount, Rational(3, 2));
  // 18 and 11 are the last places in the articulation and ornament lists used above.
  EXPECT_EQ(Articulation(Stopped()).index(), 18u);
  EXPECT_EQ(Ornament(Head(NoHead)).index(), 11u);
}

// One row of the text-form table holds both rendered texts beside both expected ones, so all the
// rendering happens while the table is built.
struct Form {
  std::string atPrecedence0;
  std::string atPrecedence11;
  std::string expected0;
  std::string expected11;
};

template <class X>
std::string showAt(int precedence, const X& value) {
  // showsPrec writes into the sink at the given precedence, and the text is moved out once writing
  // ends.
  Text::Sink sink;
  Text::showsPrec(precedence, value, sink);
  return std::move(sink).text();
}

template <class X>
Form form(const X& value, std::string expected0, std::string expected11) {
  // Precedence 0 is the top level; 11 is the level of a constructor argument, where an application
  // needs parentheses.
  return {showAt(0, value), showAt(11, value), std::move(expected0), std::move(expected11)};
}

TEST(VocabularyText, FormsAtPrecedenceZeroAndEleven) {
  // Nullary constructors such as Stopped, Trill and SlashHead stay bare at 11. Negative numbers
  // are parenthesized even at 0, as in Transpose (-12) and (-1) % 3.
  const std::vector<Form> table = {
      form(Control(Control::Tempo(2)), "Tempo (2 % 1)", "(Tempo (2 % 1))"),
      form(Control(Control::Transpose(7)), "Transpose 7", "(Transpose 7)"),
      form(Control(Control::Transpose(0)), "Transpose 0", "(Transpose 0)"),
      form(Control(Control::Transpose(-12)), "Transpose (-12)", "(Transpose (-12))"),
      form(Control(Control::Transpose(std::numeric_limits<std::int32_t>::min())),
           "Transpose (-2147483648)", "(Transpose (-2147483648))"),
      form(Control(Control::Phrase(Dyn(Accent(Rational(6, 5))))), "Phrase (Dyn (Accent (6 % 5)))",
           "(Phrase (Dyn (Accent (6 % 5))))"),
      form(Control(Control::Phrase(Dyn(Loudness(Rational(1, 2))))),
           "Phrase (Dyn (Loudness (1 % 2)))", "(Phrase (Dyn (Loudness (1 % 2))))"),
      form(Control(Control::Phrase(Art(Tenuto()))), "Phrase (Art Tenuto)", "(Phrase (Art Tenuto))"),
      form(Control(Control::Phrase(Orn(Instruction("pp")))), "Phrase (Orn (Instruction \"pp\"))",
           "(Phrase (Orn (Instruction \"pp\")))"),
      form(Control(Control::Player("solo")), "Player \"solo\"", "(Player \"solo\")"),
      form(Control(Control::Player("")), "Player \"\"", "(Player \"\")"),
      form(PhraseAttribute(Orn(Head(XHead))), "Orn (Head XHead)", "(Orn (Head XHead))"),
      form(PhraseAttribute(Art(Breath())), "Art Breath", "(Art Breath)"),
      form(PhraseAttribute(Tmp(Ritardando(Rational(-1, 3)))), "Tmp (Ritardando ((-1) % 3))",
           "(Tmp (Ritardando ((-1) % 3)))"),
      form(Tempo(Accelerando(Rational(-7, 2))), "Accelerando ((-7) % 2)",
           "(Accelerando ((-7) % 2))"),
      form(Dynamic(Diminuendo(Rational(1, 3))), "Diminuendo (1 % 3)", "(Diminuendo (1 % 3))"),
      form(Articulation(Slurred(Rational(3, 4))), "Slurred (3 % 4)", "(Slurred (3 % 4))"),
      form(Articulation(Stopped()), "Stopped", "Stopped"),
      form(Ornament(Head(DiamondHead)), "Head DiamondHead", "(Head DiamondHead)"),
      form(Ornament(Trill()), "Trill", "Trill"),
      form(SlashHead, "SlashHead", "SlashHead"),
      form(Rational(-1, 3), "(-1) % 3", "((-1) % 3)"),
      form(Atom<std::int32_t>(fraction(1, 4), std::nullopt), "Atom (1 % 4) Nothing",
           "(Atom (1 % 4) Nothing)"),
      form(Atom<std::int32_t>(fraction(3, 2), -3), "Atom (3 % 2) (Just (-3))",
           "(Atom (3 % 2) (Just (-3)))"),
      form(Atom<Control>(fraction(1, 1), Control::Transpose(1)),
           "Atom (1 % 1) (Just (Transpose 1))", "(Atom (1 % 1) (Just (Transpose 1)))"),
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.atPrecedence0, row.expected0);
    EXPECT_EQ(row.atPrecedence11, row.expected11);
  }
}

// Lists also show every printed name against its constructor.
TEST(VocabularyText, ListsWithoutSpaces) {
  // Elements print at precedence 0 with no outer parentheses, and a whole number shows over 1.
  EXPECT_EQ(Text::show(std::vector<Dynamic>{Loudness(1), Accent(Rational(3, 2))}),
            "[Loudness (1 % 1),Accent (3 % 2)]");
  EXPECT_EQ(Text::show(std::vector<Control>{}), "[]");
  EXPECT_EQ(Text::show(std::vector<Dynamic>{Loudness(1), Accent(2), Crescendo(3), Diminuendo(4)}),
            "[Loudness (1 % 1),Accent (2 % 1),Crescendo (3 % 1),Diminuendo (4 % 1)]");
  EXPECT_EQ(Text::show(std::vector<Tempo>{Ritardando(1), Accelerando(2)}),
            "[Ritardando (1 % 1),Accelerando (2 % 1)]");
  EXPECT_EQ(Text::show(std::vector<Articulation>{
                Staccato(1), Legato(2), Slurred(3), Tenuto(), Marcato(), Pedal(), Fermata(),
                FermataDown(), Breath(), DownBow(), UpBow(), Harmonic(), Pizzicato(), LeftPizz(),
                BartokPizz(), Swell(), Wedge(), Thumb(), Stopped()}),
            "[Staccato (1 % 1),Legato (2 % 1),Slurred (3 % 1),Tenuto,Marcato,Pedal,Fermata,"
            "FermataDown,Breath,DownBow,UpBow,Harmonic,Pizzicato,LeftPizz,BartokPizz,Swell,Wedge,"
            "Thumb,Stopped]");
  EXPECT_EQ(
      Text::show(std::vector<Ornament>{Trill(), Mordent(), InvMordent(), DoubleMordent(), Turn(),
                                       TrilledTurn(), ShortTrill(), Arpeggio(), ArpeggioUp(),
                                       ArpeggioDown(), Instruction("i"), Head(NoHead)}),
      "[Trill,Mordent,InvMordent,DoubleMordent,Turn,TrilledTurn,ShortTrill,Arpeggio,"
      "ArpeggioUp,ArpeggioDown,Instruction \"i\",Head NoHead]");
  EXPECT_EQ(Text::show(std::vector<NoteHead>{DiamondHead, SquareHead, XHead, TriangleHead,
                                             TremoloHead, SlashHead, ArtHarmonic, NoHead}),
            "[DiamondHead,SquareHead,XHead,TriangleHead,TremoloHead,SlashHead,ArtHarmonic,NoHead]");
  EXPECT_EQ(Text::show(std::vector<PhraseAttribute>{Dyn(Loudness(1)), Tmp(Ritardando(1)),
                                                    Art(Tenuto()), Orn(Trill())}),
            "[Dyn (Loudness (1 % 1)),Tmp (Ritardando (1 % 1)),Art Tenuto,Orn Trill]");
}

TEST(VocabularyText, EndlessListShowsItsBeginning) {
  const auto endless = Lazy::cycle(Lazy::List<Control>::fromVector({Control::Transpose(-1)}));
  // The bracket, the 14-character item, the comma and the item again make exactly 30 characters,
  // so the cut falls before any closing bracket.
  EXPECT_EQ(Text::showPrefix(endless, 30), "[Transpose (-1),Transpose (-1)");
}

TEST(VocabularyText, QuotedTextsEscapeByCharacterCode) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // A double quote and a backslash each take a backslash, while a single quote stays as it is.
  // Control codes with a short escape (\a to \r) use it and the others use their names; \SO before
  // H takes \& so it does not read as \SOH.
  const std::vector<Case> cases = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash 'single'", R"("back\\slash 'single'")"},
      {" ~", R"(" ~")"},
      {std::string("\0\x01\x06", 3), R"("\NUL\SOH\ACK")"},
      {"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
      {"\x0EH", R"("\SO\&H")"},
      {"\x0Eh\x0E", R"("\SOh\SO")"},
      {"\x0F\x10\x1B\x1F", R"("\SI\DLE\ESC\US")"},
      {"\x7F", R"("\DEL")"},
      {"\x7F"
       "1",
       R"("\DEL1")"},
      {"\u00e9"
       "1",
       R"("\233\&1")"},
      {"\u00e9"
       "a\u00e9",
       R"("\233a\233")"},
      {"\u20ac\u20ac", R"("\8364\8364")"},
      {"\U0001D11E", R"("\119070")"},
      // A cut-off UTF-8 sequence shows its lead byte as a character of its own.
      {"\xC3"
       "1",
       R"("\195\&1")"},
      {"\xE2\x82", R"("\226\130")"},
  };
  // Characters above 127 show as their decimal code point. A digit right after a numeric escape
  // takes \& so it does not join the number: é followed by 1 gives \233\&1, but before a letter no
  // separator is needed.
  for (const auto& c : cases) {
    // Player and Instruction quote strings the same way, so each case is checked through both.
    EXPECT_EQ(Text::show(Control(Control::Player(c.text))), "Player " + c.shown);
    EXPECT_EQ(Text::show(Ornament(Instruction(c.text))), "Instruction " + c.shown);
  }
}

}  // namespace
