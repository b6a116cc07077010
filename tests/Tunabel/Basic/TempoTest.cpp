/*
 * Checks tempo helpers: metronome times in several number types, named tempo marks as the averages
 * of their ranges, tempo equations that rescale music, lines of one repeated note, and the
 * two-voice demonstration. Results are read back through dur and the fixture's children, so the
 * tests compare the structure built as well as its length.
 */
#include "Tunabel/Basic/Tempo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Medium/Temporal.hpp"
#include "Testing/Failure.hpp"
#include "Tunabel/Music/Fixture.hpp"

namespace {

namespace D = Tunabel::Basic::Duration;
namespace M = Tunabel::Music;
namespace Tempo = Tunabel::Basic::Tempo;
using MusicTest::children;
using Ratio::Rational;
using Testing::expectFailure;
using Tunabel::Basic::Pitch::Class;
using Pitch = Tunabel::Basic::Pitch::T;
using Medium::Temporal::dur;

// Typed fixture that runs each metronome test once in Rational, once in float and once in double.
template <class F>
class MetronomeInEachType : public ::testing::Test {};
using NumberTypes = ::testing::Types<Rational, float, double>;
TYPED_TEST_SUITE(MetronomeInEachType, NumberTypes);

TYPED_TEST(MetronomeInEachType, TimeOfAWholeNote) {
  using F = TypeParam;
  // metro gives 60 / (beats × beat duration), the seconds of a whole note: 60 / (60 × 1/4) = 4,
  // and 60 / (3/2 × 1) = 40.
  EXPECT_EQ(Tempo::metro<F>(60, D::qn()), F(4));
  EXPECT_EQ(Tempo::metro<F>(120, D::qn()), F(2));
  // Rounded once, like the quotient 4 / 3 in F.
  EXPECT_EQ(Tempo::metro<F>(90, D::hn()), F(4) / F(3));
  EXPECT_EQ(Tempo::metro<F>(F(3) / F(2), D::wn()), F(40));
}

// Each mark's value is the mean of its range ends, for example adagio (66 + 76) / 2 = 71.
TYPED_TEST(MetronomeInEachType, MarksAreTheAveragesOfTheirRanges) {
  using F = TypeParam;
  struct Mark {
    const char* name;
    std::function<std::pair<F, F>()> range;
    std::function<F()> value;
    int lower, upper, expected;
  };
  const std::vector<Mark> marks = {
      {"prestissimo", Tempo::prestissimoRange<F>, Tempo::prestissimo<F>, 200, 208, 204},
      {"presto", Tempo::prestoRange<F>, Tempo::presto<F>, 168, 200, 184},
      {"allegro", Tempo::allegroRange<F>, Tempo::allegro<F>, 120, 168, 144},
      {"moderato", Tempo::moderatoRange<F>, Tempo::moderato<F>, 108, 120, 114},
      {"andante", Tempo::andanteRange<F>, Tempo::andante<F>, 76, 108, 92},
      {"adagio", Tempo::adagioRange<F>, Tempo::adagio<F>, 66, 76, 71},
      {"larghetto", Tempo::larghettoRange<F>, Tempo::larghetto<F>, 60, 68, 64},
      {"largo", Tempo::largoRange<F>, Tempo::largo<F>, 40, 60, 50}};
  for (const Mark& m : marks) {
    EXPECT_EQ(m.range(), std::pair(F(m.lower), F(m.upper))) << m.name;
    EXPECT_EQ(m.value(), F(m.expected)) << m.name;
  }
}

TEST(Metronome, AverageIsExactWithFractions) {
  EXPECT_EQ(Tempo::average(Rational(1), Rational(2)), Rational(3, 2));
  EXPECT_EQ(Tempo::average(1.0f, 2.0f), 1.5f);
}

// A zero beat count or beat duration divides by zero: Rational fails, floating point gives
// infinity.
TEST(Metronome, ZeroBeatsFailWithFractionsAndGiveInfinityWithFloatingPoint) {
  expectFailure("Ratio.%: zero denominator", [] { Tempo::metro<Rational>(0, D::qn()); });
  expectFailure("Ratio.%: zero denominator", [] { Tempo::metro<Rational>(60, D::T(0)); });
  EXPECT_TRUE(std::isinf(Tempo::metro<double>(0, D::qn())));
  EXPECT_TRUE(std::isinf(Tempo::metro<float>(60, D::T(0))));
}

TEST(Metronome, WorksInNonNegativeTypes) {
  using N = NonNegative::T<float>;
  EXPECT_EQ(Tempo::metro<N>(N(60), D::qn()), N(4));
  EXPECT_EQ(Tempo::andante<N>(), N(92));
}

// An A of octave 4 with a unit attribute, lasting d.
Tempo::UnitMelody note(const D::T& d) {
  return Tunabel::Melody::note(Pitch{4, Class::A}, d, Support::Unit());
}

TEST(TempoEquation, NotesOfTheSecondValueLastAsLongAsTheFirstOutside) {
  // tempoEquation(a, b) scales tempo by b / a, so a b-long note lasts a: a dotted quarter under
  // factor 3/2 lasts 3/8 ÷ 3/2 = 1/4.
  EXPECT_EQ(dur(Tempo::tempoEquation(D::qn(), D::dqn())(note(D::dqn()))), D::qn());
  const auto eighthAsQuarter = Tempo::tempoEquation(D::qn(), D::en());
  const auto m = M::line({note(D::en()), note(D::qn())});
  // An eighth-as-quarter equation is changeTempo by 1/2, so en + qn (3/8) lasts 3/4.
  EXPECT_EQ(eighthAsQuarter(m), M::changeTempo(Rational(1, 2), m));
  // One function, many pieces.
  EXPECT_EQ(dur(eighthAsQuarter(note(D::en()))), D::qn());
  EXPECT_EQ(dur(eighthAsQuarter(m)), D::dhn());
}

// With a zero first value the division is put off: the equation still builds a tempo-control node
// (alternative 3 of the node variant) round the note, and each read of its factor, by dur or by
// show, fails.
TEST(TempoEquation, AZeroFirstValueFailsOnlyWhenTheFactorIsRead) {
  const auto equation = Tempo::tempoEquation(D::T(0), D::qn());
  const auto m = equation(note(D::qn()));
  const auto* control = std::get_if<3>(&m.node());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->subtree, note(D::qn()));
  expectFailure("Ratio.%: zero denominator", [&] { dur(m); });
  // Not remembered as a value: every read fails again.
  expectFailure("Ratio.%: zero denominator", [&] { dur(equation(note(D::en()))); });
  expectFailure("Ratio.%: zero denominator", [&] { Text::show(m); });
}

TEST(TempoLine, RepeatsOneNote) {
  const Pitch p{3, Class::Fs};
  // A zero or negative count gives a line with no children and zero duration; five eighths last
  // 5/8.
  for (const std::int32_t n : {0, -3})
    EXPECT_TRUE(children(Tempo::mkLn(n, p, D::qn())).empty()) << n;
  EXPECT_EQ(dur(Tempo::mkLn(-3, p, D::qn())), D::T(0));
  const auto one = Tempo::mkLn(1, p, D::en());
  ASSERT_EQ(children(one).size(), 1u);
  EXPECT_EQ(children(one)[0], Tunabel::Melody::note(p, D::en(), Support::Unit()));
  const auto five = Tempo::mkLn(5, p, D::en());
  EXPECT_EQ(children(five), std::vector(5, Tunabel::Melody::note(p, D::en(), Support::Unit())));
  EXPECT_EQ(dur(five), D::fraction(5, 8));
}

// The pitches of the notes of a melody, in order.
std::vector<Pitch> pitches(const Tempo::UnitMelody& m) {
  std::vector<Pitch> out;
  // Walks the primitives left to right, keeping the pitch of each note and skipping rests; the int
  // accumulator only satisfies foldl.
  Medium::Controlled::List::foldl(
      [&out](int, const M::Primitive<Tunabel::Melody::Note<Support::Unit>>& atom) {
        if (atom.note) out.push_back(atom.note->notePitch_);
        return 0;
      },
      0, m);
  return out;
}

TEST(TempoDemonstration, BothVoicesLastThreeHalves) {
  struct Voice {
    const char* name;
    Tempo::UnitMelody (*build)(const Pitch&);
    std::size_t notes;
  };
  // pr1 and pr2 built on any pitch, even octave -2 Bs, last 3/2 and repeat only that pitch, 14 and
  // 19 times.
  for (const Voice& v : {Voice{"pr1", Tempo::pr1, 14}, Voice{"pr2", Tempo::pr2, 19}})
    for (const Pitch& p : {Pitch{5, Class::C}, Pitch{-2, Class::Bs}}) {
      const auto m = v.build(p);
      EXPECT_EQ(dur(m), D::fraction(3, 2)) << v.name;
      EXPECT_EQ(pitches(m), std::vector(v.notes, p)) << v.name;
    }
}

// pr12 is a chord of pr1 on octave 5 C and pr2 on octave 5 G, lasts 3/2 like each voice, and
// returns one shared object on every call.
TEST(TempoDemonstration, ThePieceIsAChordOfTheTwoVoices) {
  const auto& piece = Tempo::pr12();
  EXPECT_EQ(children(piece),
            (std::vector{Tempo::pr1(Pitch{5, Class::C}), Tempo::pr2(Pitch{5, Class::G})}));
  EXPECT_EQ(dur(piece), D::fraction(3, 2));
  EXPECT_EQ(&Tempo::pr12(), &piece);
}

}  // namespace
