/*
 * Tests the constructors of music trees. Control builders each wrap the given music in one control
 * node holding the expected control, and rests and atoms make primitive leaves. line and chord
 * keep their list as given, while serialPair and parallelPair splice one level of their own kind.
 * repeat and replicate make their children lazily. Many checks use same on one shared tune to show
 * that a built tree holds the value passed in.
 */
#include "Tunabel/Music/Construction.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Medium/Temporal.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Music/Fixture.hpp"

namespace {

using namespace MusicTest;
using namespace Tunabel::Music;
using Ratio::Rational;

// Built once and returned by reference, so every test compares against the same object.
const Music& tune() {
  static const Music m = line({note(D::qn(), 60), rest(D::en()), note(D::en(), 62)});
  return m;
}

TEST(MusicControls, EachBuilderPutsItsControlOverTheMusicItself) {
  const Music& m = tune();
  // Each builder must produce a control node whose control equals the expected one and whose
  // subtree is m. The defaults are staccato and legato at 1/16, accent at 6/5 and the big accent
  // at 3/2.
  const struct {
    Music built;
    Control expected;
  } cases[] = {
      {control(Control::Player("x"), m), Control::Player("x")},
      {mkControl([](std::int32_t i) { return Control::Transpose(i * 2); }, 3, m),
       Control::Transpose(6)},
      {changeTempo(Rational(2, 3), m), Control::Tempo(Rational(2, 3))},
      {transpose(-2, m), Control::Transpose(-2)},
      {setPlayer("Fancy", m), Control::Player("Fancy")},
      {phrase(Orn(Trill()), m), Control::Phrase(Orn(Trill()))},
      {dynamic(Crescendo(2), m), Control::Phrase(Dyn(Crescendo(2)))},
      {loudness1(Rational(1, 3), m), Control::Phrase(Dyn(Loudness(Rational(1, 3))))},
      {accent(5, m), Control::Phrase(Dyn(Accent(5)))},
      {crescendo(7, m), Control::Phrase(Dyn(Crescendo(7)))},
      {diminuendo(8, m), Control::Phrase(Dyn(Diminuendo(8)))},
      {tempo(Accelerando(1), m), Control::Phrase(Tmp(Accelerando(1)))},
      {ritardando(Rational(1, 2), m), Control::Phrase(Tmp(Ritardando(Rational(1, 2))))},
      {accelerando(Rational(1, 4), m), Control::Phrase(Tmp(Accelerando(Rational(1, 4))))},
      {articulation(Tenuto(), m), Control::Phrase(Art(Tenuto()))},
      {staccato(Rational(1, 8), m), Control::Phrase(Art(Staccato(Rational(1, 8))))},
      {legato(Rational(1, 5), m), Control::Phrase(Art(Legato(Rational(1, 5))))},
      {ornament(Head(XHead), m), Control::Phrase(Orn(Head(XHead)))},
      {defltStaccato(m), Control::Phrase(Art(Staccato(Rational(1, 16))))},
      {defltLegato(m), Control::Phrase(Art(Legato(Rational(1, 16))))},
      {defltAccent(m), Control::Phrase(Dyn(Accent(Rational(6, 5))))},
      {bigAccent(m), Control::Phrase(Dyn(Accent(Rational(3, 2))))},
      // Nothing is checked: a zero factor is stored as given.
      {changeTempo(0, m), Control::Tempo(0)},
  };
  for (const auto& c : cases) {
    // get_if gives null when the top node is not a control node, which the next assertion reports.
    const auto* node = std::get_if<L::ControlNode<Control, Primitive<int>>>(&c.built.node());
    ASSERT_NE(node, nullptr) << Text::show(c.built);
    EXPECT_EQ(*node->control, c.expected) << Text::show(c.built);
    EXPECT_TRUE(same(node->subtree, m)) << Text::show(c.built);
  }
  EXPECT_EQ(defltStaccato(m), staccato(Rational(1, 16), m));
  EXPECT_EQ(defltLegato(m), legato(Rational(1, 16), m));
  // A tempo shows its ratio as 2 % 1, and a rest shows as an atom holding Nothing.
  EXPECT_EQ(Text::show(changeTempo(2, qnr<int>())),
            "Control (Tempo (2 % 1)) (Primitive (Atom (1 % 4) Nothing))");
}

TEST(MusicLeaves, RestsAndAtoms) {
  EXPECT_EQ(rest(D::qn()), qnr<int>());
  // A zero-length rest is allowed and lasts 0.
  EXPECT_EQ(Medium::Temporal::dur(rest(0)), D::T(0));
  EXPECT_EQ(Text::show(rest(0)), "Primitive (Atom (0 % 1) Nothing)");
  EXPECT_EQ(Text::show(note(D::hn(), 60)), "Primitive (Atom (1 % 2) (Just 60))");
  EXPECT_EQ(atom<int>(D::en(), std::nullopt), enr<int>());
}

TEST(MusicLeaves, NamedRestsLastTheirNamedDuration) {
  // Each named rest must equal a plain rest of the duration with the same name.
  const struct {
    const Music& rest;
    const D::T& duration;
  } cases[] = {
      {bnr<int>(), D::bn()},     {wnr<int>(), D::wn()},     {hnr<int>(), D::hn()},
      {qnr<int>(), D::qn()},     {enr<int>(), D::en()},     {snr<int>(), D::sn()},
      {tnr<int>(), D::tn()},     {sfnr<int>(), D::sfn()},   {dwnr<int>(), D::dwn()},
      {dhnr<int>(), D::dhn()},   {dqnr<int>(), D::dqn()},   {denr<int>(), D::den()},
      {dsnr<int>(), D::dsn()},   {dtnr<int>(), D::dtn()},   {ddhnr<int>(), D::ddhn()},
      {ddqnr<int>(), D::ddqn()}, {ddenr<int>(), D::dden()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rest, rest(c.duration)) << D::toString(c.duration);
}

TEST(MusicCompositions, LineAndChordKeepTheirListAsGiven) {
  // b is a line of one note, used to show that a nested line stays one child.
  const Music a = note(D::qn(), 60), b = line({note(D::en(), 61)});
  const Music fromBraces = line({a, b});
  const Music fromVector = line(std::vector<Music>{a, b});
  const Music fromList = line(Lazy::List<Music>::fromVector({a, b}));
  // Braces, a vector and a lazy list must give the same two children.
  for (const Music& m : {fromBraces, fromVector, fromList}) {
    const auto kids = children(m);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_TRUE(same(kids[0], a));
    EXPECT_TRUE(same(kids[1], b));  // a nested line is not spliced
  }
  EXPECT_EQ(Text::show(chord({a, b})),
            "Parallel [Primitive (Atom (1 % 4) (Just 60)),Serial [Primitive (Atom (1 % 8) "
            "(Just 61))]]");
  EXPECT_EQ(Text::show(chord(std::vector<Music>{a})),
            "Parallel [Primitive (Atom (1 % 4) (Just 60))]");
  // Empty lists are allowed, and an empty line lasts 0.
  EXPECT_EQ(Text::show(line<int>({})), "Serial []");
  EXPECT_EQ(Text::show(chord<int>({})), "Parallel []");
  EXPECT_EQ(Medium::Temporal::dur(line<int>({})), D::T(0));
}

TEST(MusicCompositions, PairsSpliceOneLevelOfTheirOwnKind) {
  const Music a = note(D::qn(), 1), b = note(D::qn(), 2), c = note(D::qn(), 3);
  // Two lines join their children, but a chord or control node beside a line is kept whole as one
  // child. parallelPair does the same with chords.
  EXPECT_EQ(serialPair(line({a, b}), line({c})), line({a, b, c}));
  EXPECT_EQ(serialPair(chord({a, b}), c), line({chord({a, b}), c}));
  EXPECT_EQ(serialPair(transpose(1, line({a})), c), line({transpose(1, line({a})), c}));
  EXPECT_EQ(parallelPair(chord({a}), chord({b, c})), chord({a, b, c}));
  EXPECT_EQ(parallelPair(line({a}), b), chord({line({a}), b}));
}

TEST(MusicCompositions, RepeatNeverEnds) {
  const Music m = tune();
  // repeat never ends, so only the first 10000 children are taken, and each must be m itself.
  const auto kids = children(repeat(m), 10000);
  ASSERT_EQ(kids.size(), 10000u);
  for (const Music& kid : kids) ASSERT_TRUE(same(kid, m));
}

TEST(MusicCompositions, ReplicateGivesNCopiesOfTheMusicItself) {
  const Music m = tune();
  const struct {
    std::int32_t n;
    std::size_t length;
  } cases[] = {{0, 0}, {-3, 0}, {std::numeric_limits<std::int32_t>::min(), 0}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    const auto kids = children(replicate(c.n, m));
    EXPECT_EQ(kids.size(), c.length) << c.n;
    for (const Music& kid : kids) EXPECT_TRUE(same(kid, m)) << c.n;
  }
  // The copies are made as they are read: a huge count costs nothing up front.
  EXPECT_EQ(children(replicate(std::numeric_limits<std::int32_t>::max(), m), 3).size(), 3u);
  // tune lasts 1/4 + 1/8 + 1/8 = 1/2, so three copies last 3/2.
  EXPECT_EQ(Medium::Temporal::dur(replicate(3, m)), D::fraction(3, 2));
}

}  // namespace
