/*
 * Tests the standard note attributes, a velocity and two pairs named vibrato and tremolo, and the
 * standard melody built on them. The checks cover the shared default na(), the ordering,
 * single-field accessors, a text form that lists only fields changed from the default, the
 * conversion that puts na() on every note, and durations under nested tempo changes.
 */
#include "Tunabel/Melody/Standard.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Medium/Temporal.hpp"
#include "Support/Unit.hpp"
#include "Tunabel/Music/Fixture.hpp"

namespace Tunabel::Melody::Standard {
// Lets gtest print attributes in their text form when an expectation fails.
void PrintTo(const NoteAttributes& a, std::ostream* os) {
  *os << Text::show(a);
}
}  // namespace Tunabel::Melody::Standard

namespace {

using namespace Tunabel::Melody::Standard;
using Ratio::Rational;
using Support::Unit;
using Tunabel::Melody::Note;
using enum Tunabel::Basic::Pitch::Class;
namespace Dur = Tunabel::Basic::Duration;
namespace Melody = Tunabel::Melody;
namespace Music = Tunabel::Music;

TEST(StandardAttributes, DefaultHoldsVelocityOneAndZeroPairs) {
  EXPECT_EQ(na().velocity_, Rational(1));
  EXPECT_EQ(na().vibrato_, std::pair(Rational(0), Rational(0)));
  EXPECT_EQ(na().tremolo_, std::pair(Rational(0), Rational(0)));
  // na() hands back one shared object, not a fresh value per call.
  EXPECT_EQ(&na(), &na());
  // Rational(2, 2) equals 1, so a rebuilt default compares equal under both == and <=>.
  const NoteAttributes rebuilt{Rational(2, 2), {0, 0}, {0, 0}};
  EXPECT_EQ(rebuilt, na());
  EXPECT_EQ(rebuilt <=> na(), std::strong_ordering::equal);
}

TEST(StandardAttributes, OrderedByVelocityThenVibratoThenTremolo) {
  // Fields compare in order: velocity, then the vibrato pair, then the tremolo pair, each pair by
  // its first and then its second part. A later field decides only when all earlier ones are
  // equal.
  const std::vector<NoteAttributes> ascending = {
      {Rational(-1, 2), {9, 9}, {9, 9}},
      {Rational(1, 2), {5, 5}, {0, 0}},
      {1, {-1, 7}, {7, 7}},
      {1, {0, -3}, {7, 7}},
      {1, {0, 0}, {0, 0}},
      {1, {0, 0}, {0, 1}},
      {1, {0, 0}, {Rational(1, 4), -8}},
      {2, {0, 0}, {0, 0}},
  };
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(ascending[i], ascending[i + 1]) << i;
    EXPECT_NE(ascending[i], ascending[i + 1]) << i;
  }
}

TEST(StandardAttributes, AccessorsChangeOnlyTheirField) {
  // set returns a changed copy, and na() itself is still the default at the end.
  const NoteAttributes loud = velocity1().set(3, na());
  EXPECT_EQ(loud, (NoteAttributes{3, {0, 0}, {0, 0}}));
  EXPECT_EQ(velocity1().get(loud), Rational(3));
  const NoteAttributes shaking = tremolo().set({1, 2}, vibrato().set({3, 4}, loud));
  EXPECT_EQ(shaking, (NoteAttributes{3, {3, 4}, {1, 2}}));
  EXPECT_EQ(vibrato().get(shaking), std::pair(Rational(3), Rational(4)));
  EXPECT_EQ(tremolo().get(shaking), std::pair(Rational(1), Rational(2)));
  EXPECT_EQ(na(), (NoteAttributes{1, {0, 0}, {0, 0}}));
}

TEST(StandardAttributes, TextFormShowsChangesToTheDefault) {
  // Fields equal to the default are left out. The rest appear as velocity1, vibrato, tremolo, each
  // followed by $, ending in na. The whole is parenthesised at precedence 1 and above but not at 0
  // or -1, and bare na never is. A negative numerator is parenthesised inside its ratio.
  const struct {
    NoteAttributes attributes;
    int precedence;
    std::string text;
  } cases[] = {
      {na(), 0, "na"},
      {{Rational(2, 2), {0, 0}, {0, 0}}, 11, "na"},
      {{2, {0, 0}, {0, 0}}, 0, "velocity1 ^= 2 % 1 $ na"},
      {{2, {0, 0}, {0, 0}}, 11, "(velocity1 ^= 2 % 1 $ na)"},
      {{2, {0, 0}, {0, 0}}, 1, "(velocity1 ^= 2 % 1 $ na)"},
      {{2, {0, 0}, {0, 0}}, -1, "velocity1 ^= 2 % 1 $ na"},
      {{Rational(-1, 2), {0, 0}, {0, 0}}, 0, "velocity1 ^= (-1) % 2 $ na"},
      {{1, {Rational(1, 2), 0}, {0, 0}}, 0, "vibrato ^= (1 % 2,0 % 1) $ na"},
      {{1, {0, 1}, {0, 0}}, 0, "vibrato ^= (0 % 1,1 % 1) $ na"},
      {{Rational(1, 2), {0, 0}, {Rational(1, 4), -3}},
       0,
       "velocity1 ^= 1 % 2 $ tremolo ^= (1 % 4,(-3) % 1) $ na"},
      {{0, {-1, 0}, {0, Rational(-5, 3)}},
       0,
       "velocity1 ^= 0 % 1 $ vibrato ^= ((-1) % 1,0 % 1) $ tremolo ^= (0 % 1,(-5) % 3) $ na"},
  };
  for (const auto& [attributes, precedence, text] : cases) {
    Text::Sink sink;
    Text::showsPrec(precedence, attributes, sink);
    EXPECT_EQ(sink.text(), text);
  }
  // A list is bracketed and joined with commas, without spaces.
  EXPECT_EQ(Text::show(std::vector<NoteAttributes>()), "[]");
  EXPECT_EQ(Text::show(std::vector<NoteAttributes>{na(), velocity1().set(2, na())}),
            "[na,velocity1 ^= 2 % 1 $ na]");
}

TEST(StandardMelody, FromMelodyNullAttrGivesEveryNoteTheDefault) {
  // Builds the same score shape with different attributes: a note, a rest, and a transposed chord
  // of a note and a rest.
  const auto score = [](auto attributes) {
    using Attr = decltype(attributes);
    return Music::line<Note<Attr>>(
        {Melody::cs(4, Dur::qn(), attributes), Music::rest<Note<Attr>>(Dur::en()),
         Music::transpose(-2, Music::chord<Note<Attr>>({Melody::bs(-1, Dur::hn(), attributes),
                                                        Music::qnr<Note<Attr>>()}))});
  };
  EXPECT_TRUE(fromMelodyNullAttr(score(Unit())) == score(na()));
  // Whatever the notes carried is replaced.
  EXPECT_TRUE(fromMelodyNullAttr(score(velocity1().set(5, na()))) == score(na()));
  EXPECT_TRUE(fromMelodyNullAttr(score(std::int32_t{3})) == score(na()));
  // The conversion is lazy, so an endless repeat can be converted and read up to its fourth child.
  const T endless = fromMelodyNullAttr(Music::repeat(Melody::e(1, Dur::sn(), Unit())));
  EXPECT_TRUE(MusicTest::children(endless, 4)[3] == Melody::e(1, Dur::sn(), na()));
}

// Two voices at different speeds in a chord under a tempo change:
//   voice 1: tempo 2 (quarter C, quarter rest, half E)           = 1 / 2 = 1/2
//   voice 2: dotted quarter G, tempo 2/3 (eighth A)               = 3/8 + 3/16 = 9/16
//   tempo 3/2 (chord [voice 1, voice 2])                          = (9/16) / (3/2) = 3/8
TEST(StandardMelody, TwoVoicesLastExactlyAsLongAsTheLongerOne) {
  const T voice1 =
      Music::changeTempo(2, Music::line<Note<NoteAttributes>>(
                                {Melody::c(4, Dur::qn(), na()), Music::qnr<Note<NoteAttributes>>(),
                                 Melody::e(4, Dur::hn(), velocity1().set(Rational(1, 2), na()))}));
  const T voice2 = Music::line<Note<NoteAttributes>>(
      {Melody::g(3, Dur::dqn(), na()),
       Music::changeTempo(Rational(2, 3), Melody::a(3, Dur::en(), na()))});
  EXPECT_EQ(Medium::Temporal::dur(voice1), Dur::fraction(1, 2));
  EXPECT_EQ(Medium::Temporal::dur(voice2), Dur::fraction(9, 16));
  const T both =
      Music::changeTempo(Rational(3, 2), Music::chord<Note<NoteAttributes>>({voice1, voice2}));
  EXPECT_EQ(Medium::Temporal::dur(both), Dur::fraction(3, 8));
}

}  // namespace
