/*
 * Checks conversion of standard melodies into General MIDI music: each note becomes a tone of one
 * chosen instrument carrying the note's velocity, rests stay rests, and control nodes keep their
 * places. The helpers withVelocity and tone build the attributes and the expected atoms that each
 * test compares against a converted score, mostly by equality and once by the shown text. Further
 * tests cover the generic conversion with a caller's attribute function, conversion of endless
 * music read on demand, and the order of converted notes. The static asserts fix the sizes of lazy
 * values and cells of scores at compile time.
 */
#include "Tunabel/Music/GeneralMIDI.hpp"

#include <gtest/gtest.h>

#include "Lazy/List.hpp"
#include "Medium/Controlled/List.hpp"

namespace {

namespace D = Tunabel::Basic::Duration;
namespace GM = Tunabel::Music::GeneralMIDI;
namespace Melody = Tunabel::Melody;
namespace Music = Tunabel::Music;
namespace R = Tunabel::Music::Rhythmic;
namespace Standard = Tunabel::Melody::Standard;
using Midi::GeneralMidi::Instrument;
using Ratio::Rational;
using Tunabel::Basic::Pitch::Class;
using GmNote = R::GeneralMidiNote;

// A score's size rests on these: a tree in a child list's cell is one word, and a list cell of
// trees 24 bytes.
static_assert(sizeof(Lazy::Value<GM::T>) == sizeof(void*));
// The assert fixes a cons cell of trees at exactly two pointer widths, so a change that grows the
// tree or cell type fails the build here rather than silently enlarging every score.
static_assert(sizeof(Lazy::List<GM::T>::Cons) == 2 * sizeof(void*));

// Starts from the default attributes of Standard::na() and replaces only the velocity, so a test
// can vary velocity while every other attribute stays at its default.
Standard::NoteAttributes withVelocity(Rational v) {
  Standard::NoteAttributes a = Standard::na();
  a.velocity_ = std::move(v);
  return a;
}

// Builds the expected converted atom: a present General MIDI note whose body is a tone of
// instrument i at (octave, c); v defaults to 1, the velocity the first test shows default
// attributes convert to.
GM::T tone(const D::T& d, Instrument i, std::int32_t octave, Class c, Rational v = Rational(1)) {
  return Music::atom(d, std::optional<GmNote>(GmNote(std::move(v), R::Tone(i, {octave, c}))));
}

TEST(GeneralMIDIMusic, StandardMelodyBecomesTonesOfOneInstrument) {
  const Standard::T melody =
      Music::line({Melody::c(4, D::qn(), Standard::na()),
                   Music::rest<Melody::Note<Standard::NoteAttributes>>(D::en()),
                   Melody::fs(5, D::hn(), withVelocity(Rational(3, 2)))});
  const GM::T expected =
      Music::line({tone(D::qn(), Instrument::Clarinet, 4, Class::C), Music::rest<GmNote>(D::en()),
                   tone(D::hn(), Instrument::Clarinet, 5, Class::Fs, Rational(3, 2))});
  // The text below pins durations as ratios: the quarter shows as 1 % 4, the eighth rest as 1 % 8
  // with Nothing for its note, and the half as 1 % 2 with velocity 3 % 2.
  const GM::T converted = GM::fromStdMelody(Instrument::Clarinet, melody);
  EXPECT_EQ(converted, expected);
  EXPECT_EQ(
      Text::show(converted),
      "Serial [Primitive (Atom (1 % 4) (Just (Note {velocity = 1 % 1, body = Tone {instrument = "
      "Clarinet, pitch = (4,C)}}))),Primitive (Atom (1 % 8) Nothing),Primitive (Atom (1 % 2) "
      "(Just (Note {velocity = 3 % 2, body = Tone {instrument = Clarinet, pitch = (5,Fs)}})))]");
}

TEST(GeneralMIDIMusic, VelocitiesPassExactlyAndVibratoIsDropped) {
  Standard::NoteAttributes vibrating = withVelocity(Rational(-1, 3));
  vibrating.vibrato_ = {Rational(1, 2), Rational(5)};
  // The two melodies differ only in vibrato, so their equal results show vibrato is not carried;
  // the negative velocity -1/3 passes through unchanged.
  const auto plain =
      GM::fromStdMelody(Instrument::Violin, Melody::a(3, D::qn(), withVelocity(Rational(-1, 3))));
  const auto shaken = GM::fromStdMelody(Instrument::Violin, Melody::a(3, D::qn(), vibrating));
  EXPECT_EQ(plain, shaken);
  EXPECT_EQ(plain, tone(D::qn(), Instrument::Violin, 3, Class::A, Rational(-1, 3)));
}

TEST(GeneralMIDIMusic, ControlsStayWhereTheyStood) {
  using Note = Melody::Note<Standard::NoteAttributes>;
  // The transpose and tempo controls wrap the chord; the converted music must keep them in the
  // same nesting.
  const Standard::T melody = Music::transpose(
      -12, Music::changeTempo(Rational(2), Music::chord({Melody::g(4, D::qn(), Standard::na()),
                                                         Music::rest<Note>(D::hn())})));
  const GM::T expected = Music::transpose(
      -12,
      Music::changeTempo(Rational(2), Music::chord({tone(D::qn(), Instrument::Violin, 4, Class::G),
                                                    Music::rest<GmNote>(D::hn())})));
  EXPECT_EQ(GM::fromStdMelody(Instrument::Violin, melody), expected);
  // The chord lasts a half note, its longest child being the rest; tempo 2 halves that to a
  // quarter.
  EXPECT_EQ(Music::dur(GM::fromStdMelody(Instrument::Violin, melody)), D::qn());
}

TEST(GeneralMIDIMusic, MelodyWithoutAttributesGetsVelocityOne) {
  // cMajArp yields three quarter notes C4, E4, G4 with no attributes; each converts to a tone of
  // velocity 1.
  const auto converted = GM::fromMelodyNullAttr(Instrument::AcousticGrandPiano, Melody::cMajArp());
  const GM::T expected = Music::line({tone(D::qn(), Instrument::AcousticGrandPiano, 4, Class::C),
                                      tone(D::qn(), Instrument::AcousticGrandPiano, 4, Class::E),
                                      tone(D::qn(), Instrument::AcousticGrandPiano, 4, Class::G)});
  EXPECT_EQ(converted, expected);
}

TEST(GeneralMIDIMusic, GenericConversionCallsTheAttributeFunctionOncePerNote) {
  int calls = 0;
  // Counts its calls and doubles the velocity, so 1/4 becomes the expected 1/2, and picks Flute as
  // the instrument of every note.
  const auto attributes = [&calls](const Standard::NoteAttributes& a) {
    ++calls;
    return std::pair{a.velocity_ * Rational(2), Instrument::Flute};
  };
  const auto converted =
      R::fromMelody<int>(attributes, Melody::e(5, D::en(), withVelocity(Rational(1, 4))));
  EXPECT_EQ(converted,
            Music::atom(D::en(), std::optional<R::Note<int, Instrument>>(R::Note<int, Instrument>(
                                     Rational(1, 2), R::Tone(Instrument::Flute, {5, Class::E})))));
  EXPECT_EQ(calls, 1);
  // noteFromAttrs takes the velocity from the pair and keeps the given body, here a drum, so the
  // pair's instrument does not appear in the result.
  EXPECT_EQ(R::noteFromAttrs(std::pair{Rational(3), Instrument::Flute},
                             R::NoteBody<int, Instrument>(R::Drum(7))),
            (R::Note<int, Instrument>(Rational(3), R::Drum(7))));
}

TEST(GeneralMIDIMusic, EndlessMelodyConvertsOnDemand) {
  // repeat makes an endless serial; reading 1000 children finishes only because conversion works
  // cell by cell.
  const auto endless =
      GM::fromStdMelody(Instrument::Violin, Music::repeat(Melody::b(4, D::sn(), Standard::na())));
  const auto children = Medium::Controlled::List::serialToList(endless);
  EXPECT_EQ(Lazy::length(Lazy::take(1000, children)), 1000u);
  // A quarter note's worth of sixteenths is four of them: 4 × 1/16 = 1/4.
  EXPECT_EQ(Music::take(D::qn(), endless),
            Music::line(std::vector<GM::T>(4, tone(D::sn(), Instrument::Violin, 4, Class::B))));
}

TEST(GeneralMIDIMusic, ViolinTonesSortBelowClarinetTones) {
  const auto violin =
      GM::fromStdMelody(Instrument::Violin, Melody::b(9, D::qn(), withVelocity(Rational(9))));
  // Reads the node's first alternative, where the converted single note sits as a primitive whose
  // element holds the optional note.
  const auto& atom = std::get<0>(violin.node()).element;
  // Violin sorts below Clarinet despite octave 9 against 0 and velocity 9 against 0, so the
  // instrument decides first.
  EXPECT_LT(*atom.note, GmNote(Rational(0), R::Tone(Instrument::Clarinet, {0, Class::Cf})));
}

}  // namespace
