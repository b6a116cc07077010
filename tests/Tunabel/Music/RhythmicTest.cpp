/*
 * Tests the General MIDI note type: its order, equality, accessors and shown text. The PrintTo
 * overloads let gtest print notes and bodies in failure messages through Text::show. toneNote and
 * drumNote build notes from a velocity and a tone or drum body, and at shows a value at a chosen
 * precedence. The order cases show that the body decides before velocity, tones sort below drums,
 * written octave and class order count rather than sound, and enharmonic spellings stay distinct.
 * A last test uses int for both drums and instruments to show the two alternatives stay apart.
 */
#include "Tunabel/Music/Rhythmic.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Support/Order.hpp"
#include "Testing/Failure.hpp"

namespace Tunabel::Music::Rhythmic {
// gtest finds PrintTo by argument-dependent lookup, so the overloads sit in the notes' own
// namespace; without them failures would print raw bytes.
template <class D, class I>
void PrintTo(const Note<D, I>& note, std::ostream* os) {
  *os << Text::show(note);
}
template <class D, class I>
void PrintTo(const NoteBody<D, I>& body, std::ostream* os) {
  *os << Text::show(body);
}
}  // namespace Tunabel::Music::Rhythmic

namespace {

using namespace Tunabel::Music::Rhythmic;
using Tunabel::Basic::Pitch::T;
using enum Tunabel::Basic::Pitch::Class;
using enum Midi::GeneralMidi::Instrument;
using enum Midi::GeneralMidi::Drum;
using Body = NoteBody<Midi::GeneralMidi::Drum, Midi::GeneralMidi::Instrument>;
using Ratio::Rational;

GeneralMidiNote toneNote(Rational velocity, Midi::GeneralMidi::Instrument instrument, T pitch) {
  return {std::move(velocity), Tone(instrument, pitch)};
}

GeneralMidiNote drumNote(Rational velocity, Midi::GeneralMidi::Drum sound) {
  return {std::move(velocity), Drum(sound)};
}

// Shows value into a sink at the given precedence; the text tests use 0, 10 and 11 to find where
// parentheses begin.
std::string at(int precedence, const auto& value) {
  Text::Sink sink;
  Text::showsPrec(precedence, value, sink);
  return std::move(sink).text();
}

TEST(RhythmicOrder, BodyDecidesBeforeVelocityAndToneFieldsInOrder) {
  struct Case {
    const char* why;
    GeneralMidiNote lower;
    GeneralMidiNote higher;
  };
  // Each case pairs a lower and a higher note and names the one rule that separates them, for
  // example a larger velocity losing to a higher body.
  const std::vector<Case> cases = {
      {"instrument before pitch and velocity", toneNote(2, Violin, {9, Bs}),
       toneNote(0, Clarinet, {0, Cf})},
      {"octave before class and velocity", toneNote(5, Clarinet, {4, Bs}),
       toneNote(1, Clarinet, {5, Cf})},
      {"written octave, not sound", toneNote(1, Clarinet, {-1, B}), toneNote(1, Clarinet, {0, Cf})},
      {"class order, not sound", toneNote(1, Clarinet, {4, Es}), toneNote(1, Clarinet, {4, Ff})},
      {"enharmonic classes differ", toneNote(1, Clarinet, {4, Cs}), toneNote(1, Clarinet, {4, Df})},
      {"class before velocity", toneNote(3, Clarinet, {4, B}), toneNote(1, Clarinet, {4, Bs})},
      {"velocity only on equal bodies", toneNote({1, 2}, Clarinet, {4, C}),
       toneNote({2, 3}, Clarinet, {4, C})},
      {"negative velocity", toneNote({-1, 2}, Clarinet, {4, C}), toneNote(0, Clarinet, {4, C})},
      {"tone below drum", toneNote(2, Violin, {4, C}), drumNote(0, AcousticBassDrum)},
      {"highest tone below lowest drum", toneNote(9, Gunshot, {99, Bs}),
       drumNote(-9, AcousticBassDrum)},
      {"drums by drum order", drumNote(9, AcousticBassDrum), drumNote(0, OpenTriangle)},
      {"drums tie on velocity", drumNote(0, HandClap), drumNote({1, 3}, HandClap)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Checks every comparison operator and the min/max helpers on the same pair, so an operator
    // that disagrees with the others fails in that case.
    EXPECT_LT(c.lower, c.higher);
    EXPECT_GT(c.higher, c.lower);
    EXPECT_LE(c.lower, c.higher);
    EXPECT_FALSE(c.higher <= c.lower);
    EXPECT_NE(c.lower, c.higher);
    // maximum returns the higher note whichever argument comes first, and minimum the lower.
    EXPECT_EQ(Support::maximum(c.lower, c.higher), c.higher);
    EXPECT_EQ(Support::maximum(c.higher, c.lower), c.higher);
    EXPECT_EQ(Support::minimum(c.higher, c.lower), c.lower);
    // The bodies alone order the same way unless only the velocities differ.
    if (c.lower.body != c.higher.body) {
      EXPECT_LT(c.lower.body, c.higher.body);
    }
  }
}

TEST(RhythmicOrder, EqualNotesAreEqualValuesAndTieToTheRule) {
  // 2/4 and 1/2 are the same rational, so a and b are equal notes and compare strong-equal.
  const GeneralMidiNote a = toneNote({2, 4}, Violin, {-1, B});
  const GeneralMidiNote b = toneNote({1, 2}, Violin, {-1, B});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a <=> b, std::strong_ordering::equal);
  // On a tie maximum returns its second argument and minimum its first, checked by address.
  EXPECT_EQ(&Support::maximum(a, b), &b);
  EXPECT_EQ(&Support::minimum(a, b), &a);
  // Changing only the instrument, only the pitch class, or only the drum makes notes unequal.
  EXPECT_NE(a, toneNote({1, 2}, Viola, {-1, B}));
  EXPECT_NE(a, toneNote({1, 2}, Violin, {-1, Bs}));
  EXPECT_NE(drumNote(1, HandClap), drumNote(1, Cowbell));
}

TEST(RhythmicAccessors, ReadFieldsAndFailOnTheOtherAlternative) {
  const GeneralMidiNote clarinet = toneNote({3, 2}, Clarinet, {4, C});
  const GeneralMidiNote hiHat = drumNote(1, ClosedHiHat);
  // The accessors read the velocity, the body and one alternative's fields; maybeInstrument gives
  // nullopt for a drum instead of failing.
  EXPECT_EQ(velocity(clarinet), Rational(3, 2));
  EXPECT_EQ(body(hiHat), Body(Drum(ClosedHiHat)));
  EXPECT_EQ(instrument(body(clarinet)), Clarinet);
  EXPECT_EQ(pitch(body(clarinet)), (T{4, C}));
  EXPECT_EQ(drum(body(hiHat)), ClosedHiHat);
  EXPECT_EQ(maybeInstrument(body(clarinet)), std::optional(Clarinet));
  EXPECT_EQ(maybeInstrument(body(hiHat)), std::nullopt);

  // The field accessors fail with a record-selector message when the body holds the other
  // alternative.
  Testing::expectFailure("No match in record selector instrument",
                         [&] { instrument(body(hiHat)); });
  Testing::expectFailure("No match in record selector pitch", [&] { pitch(body(hiHat)); });
  Testing::expectFailure("No match in record selector drum", [&] { drum(body(clarinet)); });
}

TEST(RhythmicText, RecordSyntaxWithParenthesesOnlyOutside) {
  const GeneralMidiNote clarinet = toneNote(1, Clarinet, {4, C});
  const std::string clarinetText =
      "Note {velocity = 1 % 1, body = Tone {instrument = Clarinet, pitch = (4,C)}}";
  EXPECT_EQ(Text::show(clarinet), clarinetText);
  // At precedence 10 the note shows bare; at 11 the whole note is wrapped in parentheses, and
  // inner records never are.
  EXPECT_EQ(at(10, clarinet), clarinetText);
  EXPECT_EQ(at(11, clarinet), "(" + clarinetText + ")");
  // A negative velocity shows parenthesized as (-1) % 2, while the octave -1 inside the pitch pair
  // does not.
  EXPECT_EQ(at(0, toneNote({-1, 2}, Violin, {-1, B})),
            "Note {velocity = (-1) % 2, body = Tone {instrument = Violin, pitch = (-1,B)}}");
  EXPECT_EQ(at(11, drumNote(0, ClosedHiHat)),
            "(Note {velocity = 0 % 1, body = Drum {drum = ClosedHiHat}})");
  EXPECT_EQ(at(11, Body(Drum(ClosedHiHat))), "(Drum {drum = ClosedHiHat})");
  EXPECT_EQ(at(10, Body(Tone(Violin, {0, Cs}))), "Tone {instrument = Violin, pitch = (0,Cs)}");
  // Lists show inside brackets with elements separated by commas and no spaces; an empty vector
  // shows as [].
  EXPECT_EQ(Text::show(std::vector<GeneralMidiNote>{}), "[]");
  EXPECT_EQ(Text::show(std::vector{drumNote({7, 3}, HandClap), clarinet}),
            "[Note {velocity = 7 % 3, body = Drum {drum = HandClap}}," + clarinetText + "]");
}

// One type for drums and instruments: a tone and a drum of the same value stay apart.
TEST(RhythmicGeneric, SameElementTypeForBothKeepsAlternativesApart) {
  using IntNote = Note<int, int>;
  // With int for both, a tone and a drum with the same value -3 still differ, and the tone sorts
  // lower.
  const IntNote toned(1, Tone(-3, T{0, C}));
  const IntNote drummed(1, Drum(-3));
  EXPECT_NE(toned, drummed);
  EXPECT_LT(toned, drummed);
  // Between two tones the instrument decides first: -3 is below 2 even though the lower note has
  // the higher velocity and octave.
  EXPECT_LT(IntNote(1, Tone(-3, T{0, C})), IntNote(0, Tone(2, T{-5, C})));
  EXPECT_EQ(maybeInstrument(body(drummed)), std::nullopt);
  EXPECT_EQ(Text::show(toned),
            "Note {velocity = 1 % 1, body = Tone {instrument = -3, pitch = (0,C)}}");
  EXPECT_EQ(Text::show(drummed), "Note {velocity = 1 % 1, body = Drum {drum = -3}}");
}

}  // namespace
