/*
 * Checks how long music trees last and how controls change durations. Atoms last their own
 * duration and serial parts add up. A tempo control divides its child's duration by its factor,
 * other controls leave it alone, and anticontrolDur undoes controlDur.
 */
#include "Tunabel/Music/Tree.hpp"

#include <gtest/gtest.h>

#include "Testing/Failure.hpp"

namespace {

namespace D = Tunabel::Basic::Duration;
namespace M = Tunabel::Music;
namespace L = Medium::Controlled::List;
using Ratio::Rational;
using Music = M::T<int>;

Music atom(const D::T& d, std::optional<int> note) {
  // An empty optional gives an atom with no note.
  return L::Primitive<M::Control>(M::Atom<int>(d, note));
}

TEST(MusicTree, AtomsAndControlsMeasureTheTree) {
  using Medium::Temporal::dur;
  EXPECT_EQ(dur(Medium::Temporal::none<M::Primitive<int>>(D::en())), D::en());
  EXPECT_EQ(dur(atom(D::qn(), 60)), D::qn());
  // A tempo of 2 over a quarter note and an eighth rest lasts 3/16.
  const Music line =
      L::serial(Lazy::List<Music>::fromVector({atom(D::qn(), 60), atom(D::en(), {})}));
  // The line lasts 1/4 + 1/8 = 3/8, and dividing by 2 gives 3/16.
  EXPECT_EQ(dur(L::Control(M::Control(M::Control::Tempo(Rational(2))), line)), D::fraction(3, 16));
  // Transposition leaves time alone, so the line keeps its 3/8, a dotted quarter.
  EXPECT_EQ(dur(L::Control(M::Control(M::Control::Transpose(3)), line)), D::dqn());
}

TEST(MusicTree, ControlDurationsAndTheirInverse) {
  using Medium::Temporal::anticontrolDur;
  using Medium::Temporal::controlDur;
  const M::Control twice(M::Control::Tempo(Rational(2)));
  const M::Control player(M::Control::Player("solo"));
  EXPECT_EQ(controlDur(twice, D::hn()), D::qn());
  EXPECT_EQ(anticontrolDur(twice, D::qn()), D::hn());
  EXPECT_EQ(controlDur(player, D::T(0)), D::T(0));
  EXPECT_EQ(anticontrolDur(player, D::qn()), D::qn());
  // Unguarded: a negative factor gives a negative duration, a zero factor the fraction failure.
  EXPECT_EQ(controlDur(M::Control(M::Control::Tempo(Rational(-2))), D::hn()).toNumber(),
            Rational(-1, 4));
  // A tempo of 0 fails inside the fraction division, not at the control.
  Testing::expectFailure("Ratio.%: zero denominator",
                         [] { controlDur(M::Control(M::Control::Tempo(Rational(0))), D::hn()); });
}

}  // namespace
