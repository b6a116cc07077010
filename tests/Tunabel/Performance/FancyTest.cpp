/*
 * Tests the fancy performance player. Music is built from small note, rest and line helpers,
 * performed at exact and single precision, and compared with expected cells and the trailing time.
 * Each cell holds a delay, a duration, a loudness and a note. Table rows check each phrase
 * attribute, alone and nested. Other tests check that negative times fail only when they are
 * forced, that the entry points and context updates agree with the Default player, and the fancy
 * constants and number types. Last come a fixed two-voice piece and an endless piece that must run
 * in constant memory.
 */
#include "Tunabel/Performance/Fancy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Testing/Scale.hpp"
#include "Testing/Failure.hpp"
#include "Testing/HeapCount.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Default.hpp"
#include "Tunabel/Performance/Fixture.hpp"
#include "Tunabel/Performance/Precision.hpp"
#include "Tunabel/Performance/TwoVoices.hpp"

namespace {

namespace M = Tunabel::Music;
namespace D = Tunabel::Basic::Duration;
namespace P = Tunabel::Performance;
namespace Fancy = Tunabel::Performance::Fancy;
using Ratio::Rational;
using Testing::ev;
using Testing::Num;
using Music = M::T<int>;

// A note atom of the given integer pitch, a quarter note unless told otherwise. The fancy
// context's whole note of 4 makes that quarter one time unit.
Music n(int note, const D::T& d = D::qn()) {
  return M::atom<int>(d, note);
}
// A rest, a quarter note by default, so it adds one time unit of silence between onsets.
Music r(const D::T& d = D::qn()) {
  return M::rest<int>(d);
}
// Pitches 1 to count as quarter notes, so the phrase lasts count units and note k starts at k - 1.
// A count of zero gives an empty line.
Music notes(int count) {
  std::vector<Music> ns;
  for (int k = 1; k <= count; ++k) ns.push_back(n(k));
  return M::line(ns);
}

// Typed over both precisions, so every table is checked both as exact fractions and as floats that
// must match bit for bit.
template <class Precision>
class FancyPlayer : public ::testing::Test {};
using Precisions = ::testing::Types<Testing::Exact, Testing::Single>;
TYPED_TEST_SUITE(FancyPlayer, Precisions);

// Quarter notes last one time unit. Each case: the events with their delays and the trailing time
// of the padded performance.
TYPED_TEST(FancyPlayer, RealisesPhraseAttributes) {
  using Time = typename TypeParam::Time;
  using Dyn = typename TypeParam::Dyn;
  // Amounts used by several rows: .exact feeds the music, and both forms feed the expectations.
  const Num half{Rational(1, 2), 0.5f};
  const Num quarter{Rational(1, 4), 0.25f};
  struct Case {
    std::string name;
    Music music;
    std::vector<Testing::Cell> events;
    Num trailing;
  };
  // Loudness is 1 plus amount times onset over phrase duration. With 1/2 over four units, the
  // notes at 1, 2 and 3 get 1 + 1/2 * 1/4 = 9/8, then 5/4 and 11/8. The player-control row reuses
  // this.
  const std::vector<Testing::Cell> crescendo = {
      ev(0, 1, 1, 1), ev(1, 1, {Rational(9, 8), 1.125f}, 2), ev(1, 1, {Rational(5, 4), 1.25f}, 3),
      ev(1, 1, {Rational(11, 8), 1.375f}, 4)};
  // With r = amount / phrase duration, a ritardando maps onset t to (1 + r*t)*t and a duration d
  // at t to (1 + r*(2t + d))*d, and an accelerando uses minus r. For 1/2 over two notes r = 1/4,
  // so the second note starts at 5/4 and lasts 7/4, and the end is 3, leaving a trailing 3 - 5/4 =
  // 7/4. In the nested row the crescendo sees onset 5/4 of 3: 1 + 1/2 * 5/12 = 29/24.
  std::vector<Case> cases = {
      {"crescendo 1/2 over four notes", M::crescendo(half.exact, notes(4)), crescendo, 1},
      {"diminuendo 1/2 over four notes",
       M::diminuendo(half.exact, notes(4)),
       {ev(0, 1, 1, 1), ev(1, 1, {Rational(7, 8), 0.875f}, 2), ev(1, 1, {Rational(3, 4), 0.75f}, 3),
        ev(1, 1, {Rational(5, 8), 0.625f}, 4)},
       {Rational(1), 1.0f}},
      {"crescendo 1/3 over three notes",
       M::crescendo(Rational(1, 3), notes(3)),
       {ev(0, 1, 1, 1), ev(1, 1, {Rational(10, 9), 1.1111112f}, 2),
        ev(1, 1, {Rational(11, 9), 1.2222222f}, 3)},
       1},
      {"diminuendo 1/3 over three notes",
       M::diminuendo(Rational(1, 3), notes(3)),
       {ev(0, 1, 1, 1), ev(1, 1, {Rational(8, 9), 0.8888889f}, 2),
        ev(1, 1, {Rational(7, 9), 0.7777778f}, 3)},
       1},
      {"crescendo over one note", M::crescendo(2, n(1)), {ev(0, 1, 1, 1)}, 1},
      {"ritardando 1/2 over two notes",
       M::ritardando(half.exact, notes(2)),
       {ev(0, {Rational(5, 4), 1.25f}, 1, 1),
        ev({Rational(5, 4), 1.25f}, {Rational(7, 4), 1.75f}, 1, 2)},
       {Rational(7, 4), 1.75f}},
      {"accelerando 1/2 over two notes",
       M::accelerando(half.exact, notes(2)),
       {ev(0, {Rational(3, 4), 0.75f}, 1, 1), ev({Rational(3, 4), 0.75f}, quarter, 1, 2)},
       quarter},
      {"accelerando 1/3 over three notes",
       M::accelerando(Rational(1, 3), notes(3)),
       {ev(0, {Rational(8, 9), 0.8888889f}, 1, 1),
        ev({Rational(8, 9), 0.8888889f}, {Rational(2, 3), 0.6666666f}, 1, 2),
        ev({Rational(2, 3), 0.6666666f}, {Rational(4, 9), 0.44444442f}, 1, 3)},
       {Rational(4, 9), 0.44444442f}},
      {"ritardando 1/3 over one note",
       M::ritardando(Rational(1, 3), n(1)),
       {ev(0, {Rational(4, 3), 1.3333334f}, 1, 1)},
       {Rational(4, 3), 1.3333334f}},
      // The rest's delay is mapped too, and the rest counts for the offset of the next note.
      {"ritardando 1/2 over a note, a rest and a note",
       M::ritardando(half.exact, M::line({n(1), r(), n(2)})),
       {ev(0, {Rational(7, 6), 1.1666666f}, 1, 1),
        ev({Rational(8, 3), 2.6666665f}, {Rational(11, 6), 1.8333334f}, 1, 2)},
       {Rational(11, 6), 1.8333334f}},
      {"ritardando 1/2 over a chord and a note",
       M::ritardando(half.exact, M::line({M::chord({n(1), n(2)}), n(3)})),
       {ev(0, {Rational(5, 4), 1.25f}, 1, 1), ev(0, {Rational(5, 4), 1.25f}, 1, 2),
        ev({Rational(5, 4), 1.25f}, {Rational(7, 4), 1.75f}, 1, 3)},
       {Rational(7, 4), 1.75f}},
      // The outer ramp sees the inner phrase's offsets and duration (3).
      {"crescendo 1/2 over ritardando 1/2",
       M::crescendo(half.exact, M::ritardando(half.exact, notes(2))),
       {ev(0, {Rational(5, 4), 1.25f}, 1, 1),
        ev({Rational(5, 4), 1.25f}, {Rational(7, 4), 1.75f}, {Rational(29, 24), 1.2083334f}, 2)},
       {Rational(7, 4), 1.75f}},
      {"loudness 1/2 in loudness 2",
       M::loudness1(half.exact, M::loudness1(2, n(1))),
       {ev(0, 1, 1, 1)},
       1},
      {"loudness 3/2 over a crescendo",
       M::loudness1(Rational(3, 2), M::crescendo(half.exact, notes(2))),
       {ev(0, 1, {Rational(3, 2), 1.5f}, 1), ev(1, 1, {Rational(7, 4), 1.75f}, 2)},
       1},
      {"accent 1/5", M::accent(Rational(1, 5), n(1)), {ev(0, 1, {Rational(6, 5), 1.2f}, 1)}, 1},
      {"staccato 1/16",
       M::staccato(Rational(1, 16), notes(2)),
       {ev(0, quarter, 1, 1), ev(1, quarter, 1, 2)},
       1},
      {"legato 1/16",
       M::legato(Rational(1, 16), notes(2)),
       {ev(0, {Rational(5, 4), 1.25f}, 1, 1), ev(1, {Rational(5, 4), 1.25f}, 1, 2)},
       1},
      {"slurred 1/16",
       M::articulation(M::Slurred(Rational(1, 16)), notes(2)),
       {ev(0, {Rational(5, 4), 1.25f}, 1, 1), ev(1, 1, 1, 2)},
       1},
      // A player control of any name gives a fancy player.
      {"a player named Default", M::setPlayer("Default", M::crescendo(half.exact, notes(4))),
       crescendo, 1},
      {"a tenuto", M::articulation(M::Tenuto(), notes(2)), {ev(0, 1, 1, 1), ev(1, 1, 1, 2)}, 1},
      {"a trill", M::ornament(M::Trill(), notes(2)), {ev(0, 1, 1, 1), ev(1, 1, 1, 2)}, 1},
  };
  // A phrase of no duration has no ramp: it stays as it is.
  const std::vector<Testing::Cell> instant = {ev(0, quarter, 1, 1), ev(0, 0, 1, 2)};
  // Every part lasts nothing; the legato note only gains 1/16 of the whole note, 1/4. With a
  // phrase duration of zero each ramp below leaves the events, and a trailing time of 0, as they
  // are.
  const Music zero = M::line({M::legato(Rational(1, 16), n(1, D::T())), r(D::T()), n(2, D::T())});
  // Text::show of each attribute names its row.
  for (const M::PhraseAttribute& a :
       {M::PhraseAttribute(M::Dyn(M::Crescendo(1))), M::PhraseAttribute(M::Dyn(M::Diminuendo(1))),
        M::PhraseAttribute(M::Tmp(M::Ritardando(1))),
        M::PhraseAttribute(M::Tmp(M::Accelerando(2)))})
    cases.push_back({"no duration: " + Text::show(a), M::phrase(a, zero), instant, 0});
  // The padded performance is compared whole, cells and trailing time together.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Testing::collect(Fancy::paddedFromMusic<Time, Dyn>(c.music)),
              Testing::eventCells<TypeParam>(c.events, c.trailing));
  }
}

// Over four staccato notes (each lasting 1/4 of the unit between them), an accelerando of 7/8 has
// r = 7/32: the factor of the delay after the third note, 1 - r * (2 * 2 + 1), is negative.
TYPED_TEST(FancyPlayer, AnAccelerandoFailsAtTheFirstTimeItCannotProduce) {
  using Time = typename TypeParam::Time;
  using Dyn = typename TypeParam::Dyn;
  // Four staccato notes of 1/4 at onsets 0 to 3 in a phrase of 4 give r = 7/32. The third onset
  // maps to (1 - 14/32)*2 = 36/32 and the fourth to (1 - 21/32)*3 = 33/32, a delay of -3/32.
  const Music music = M::accelerando(Rational(7, 8), M::staccato(Rational(1, 16), notes(4)));
  const auto events = Fancy::fromMusic<Time, Dyn>(music);
  // Taking three cells forces only the first three delays, which are all still valid.
  const auto delivered = Testing::collect(Lazy::take(3, events));
  EXPECT_EQ(delivered,
            Testing::eventCells<TypeParam>(
                {ev(0, {Rational(121, 512), 0.236328125f}, 1, 1),
                 ev({Rational(25, 32), 0.78125f}, {Rational(65, 512), 0.126953125f}, 1, 2),
                 ev({Rational(11, 32), 0.34375f}, {Rational(9, 512), 0.017578125f}, 1, 3)}));
  // Counting the whole list forces the fourth delay, so the non-negative subtraction fails only
  // now.
  Testing::expectFailure("NonNegative.-: negative number", [&] { Lazy::length(events); });

  // Here only the time after the last body and the new duration are negative: a performance
  // without trailing time never computes them.
  const Music endsInRest = M::accelerando(2, M::line({M::staccato(Rational(1, 16), n(1)), r()}));
  // An accelerando of 2 over a duration of 2 gives r = 1. The note's new duration is (1 - 1/4) *
  // 1/4 = 3/16, and the unpadded performance ends after it without computing the rest's times.
  EXPECT_EQ(Testing::collect(Fancy::fromMusic<Time, Dyn>(endsInRest)),
            Testing::eventCells<TypeParam>({ev(0, {Rational(3, 16), 0.1875f}, 1, 1)}));
  Testing::expectFailure("NonNegative.-: negative number",
                         [&] { Testing::collect(Fancy::paddedFromMusic<Time, Dyn>(endsInRest)); });
  // An outer ramp needs the duration.
  Testing::expectFailure("NonNegative.-: negative number", [&] {
    // The outer crescendo needs the inner phrase's duration, which forces the negative value.
    Testing::collect(Fancy::fromMusic<Time, Dyn>(M::crescendo(1, endsInRest)));
  });
  Testing::expectFailure("NonNegative.fromRational: negative number", [&] {
    // A negative ritardando over a note fails in fromRational, not in a subtraction.
    Testing::collect(Fancy::fromMusic<Time, Dyn>(M::ritardando(-1, n(1))));
  });
  // An empty line has no duration, so the ramp is skipped and the negative amount never has to
  // become a time.
  EXPECT_EQ(Testing::collect(Fancy::fromMusic<Time, Dyn>(M::ritardando(-1, M::line<int>({})))),
            Testing::eventCells<TypeParam>({}));
}

TYPED_TEST(FancyPlayer, EntryPoints) {
  using Time = typename TypeParam::Time;
  using Dyn = typename TypeParam::Dyn;
  using Ctx = P::Context<Time, Dyn, int>;
  namespace Default = Tunabel::Performance::Default;
  // Without the attributes that only the fancy player realises, both players agree.
  const Music plain = M::line(
      {M::accent(Rational(1, 5), n(1)), M::staccato(Rational(1, 16), M::chord({n(2), n(3)})),
       M::changeTempo(2, M::legato(Rational(1, 16), M::transpose(3, n(4)))), r()});
  EXPECT_EQ(Testing::collect(Fancy::fromMusic<Time, Dyn>(plain)),
            Testing::collect(Default::fromMusic<Time, Dyn>(plain)));
  EXPECT_EQ(Testing::collect(Fancy::paddedFromMusic<Time, Dyn>(plain)),
            Testing::collect(Default::paddedFromMusic<Time, Dyn>(plain)));
  // The trailing time runs from the last onset, the transposed note at 2, to the end at 3.5. That
  // is its half unit at double tempo plus the quarter rest.
  EXPECT_EQ(Testing::collect(Fancy::paddedFromMusic<Time, Dyn>(plain)).trailing,
            TypeParam::time({Rational(3, 2), 1.5f}));

  const auto identity = [](const Ctx& c) { return c; };
  // With an identity update the performance equals the one from fromMusic.
  EXPECT_EQ(Testing::collect(Fancy::paddedFromMusicModifyContext<Time, Dyn>(identity, plain)),
            Testing::collect(Fancy::fromMusic<Time, Dyn>(plain)));
  const auto doubled = [](const Ctx& c) {
    // Doubling the whole-note time makes each quarter last 2. The crescendo depends on onset over
    // duration, 2 / 4, so the second note still gets 5/4.
    return P::updateDur([](const Time& d) { return Time(d + d); }, c);
  };
  const Music ramp = M::crescendo(Rational(1, 2), notes(2));
  EXPECT_EQ(Testing::collect(Fancy::fromMusicModifyContext<Time, Dyn>(doubled, ramp)),
            Testing::eventCells<TypeParam>({ev(0, 2, 1, 1), ev(2, 2, {Rational(5, 4), 1.25f}, 2)}));
  // The update may replace the player; a player control inside still gets a fancy player.
  const auto plainPlayer = [](const Ctx& c) {
    // The Default player leaves the first ramp at loudness 1. The setPlayer inside goes back
    // through the fancy map, so its ramp rises to 5/4, with its first note one unit after the
    // previous onset.
    return P::updatePlayer([](const auto&) { return Default::player<Time, Dyn, int>(); }, c);
  };
  EXPECT_EQ(Testing::collect(Fancy::fromMusicModifyContext<Time, Dyn>(
                plainPlayer, M::line({ramp, M::setPlayer("Any", ramp)}))),
            Testing::eventCells<TypeParam>({ev(0, 1, 1, 1), ev(1, 1, 1, 2), ev(1, 1, 1, 1),
                                            ev(1, 1, {Rational(5, 4), 1.25f}, 2)}));
}

TEST(FancyPlayer, ConstantsAndNumberTypes) {
  using Time = NonNegative::T<float>;
  using Fancy::context;
  // The fancy context: a whole note of 4 time units, the Fancy player, no transposition and
  // loudness 1.
  EXPECT_EQ(Text::show(context<Time, float, int>()),
            "Context {contextDur = 4.0, contextPlayer = Player.cons Fancy, contextTranspose = 0, "
            "contextDynamics = 1.0}");
  EXPECT_EQ((&context<Time, float, int>()), (&context<Time, float, int>()));  // built once
  EXPECT_EQ((Fancy::player<Time, float, int>().name()), "Fancy");
  // The map keeps the requested name on the player it returns.
  EXPECT_EQ((Fancy::map<Time, float, int>("Default").name()), "Default");

  const Music ramp = M::crescendo(Rational(1, 3), notes(3));
  // floatFromMusic fixes float time and loudness; doublePaddedFromMusic fixes double and pads the
  // result.
  static_assert(std::is_same_v<decltype(Fancy::floatFromMusic(ramp)), P::T<Time, float, int>>);
  EXPECT_EQ(Testing::collect(Fancy::floatFromMusic(ramp)),
            Testing::collect(Fancy::fromMusic<Time, float>(ramp)));
  using Double = NonNegative::T<double>;
  static_assert(std::is_same_v<decltype(Fancy::doublePaddedFromMusic(ramp)),
                               P::PaddedPerformance<Double, double, int>>);
  const auto loudness = [](const auto& cell) { return cell.body.eventDynamics; };
  const auto cells = Testing::collect(Fancy::doublePaddedFromMusic(ramp)).cells;
  // The third note, at onset 2 of 3, gets 1 + amount * 2/3. EXPECT_EQ compares doubles exactly, so
  // the expected value is written in this grouping.
  EXPECT_EQ(loudness(cells.at(2)), 1 + 2 * ((1.0 / 3) / 3));
}

TEST(FancyPlayer, PerformsATwoVoicePieceWithEveryAttributeAlike) {
  namespace TV = Testing::TwoVoices;
  using Time = NonNegative::T<float>;
  Testing::Collected<Time, P::Event<Time, float, TV::Note>> expected;
  // Each fixture event becomes a cell: its delay, then duration, loudness, transposition and a
  // note built as the fixture's tone builds it. unchecked takes the fixture's floats as they are.
  for (const TV::Event& e : TV::performance())
    expected.cells.push_back({Time::unchecked(e.delay),
                              {Time::unchecked(e.dur), e.dynamics, e.transpose,
                               TV::Note(1, M::Rhythmic::Tone(e.instrument, e.pitch))}});
  const auto first = Testing::collect(Fancy::floatFromMusic(TV::piece()));
  EXPECT_EQ(first, expected);
  // Performing a freshly built piece again must give the same cells, so nothing carries over
  // between performances.
  EXPECT_EQ(Testing::collect(Fancy::floatFromMusic(TV::piece())), first);
}

// Handed over by value, an endless piece is performed in constant memory by both players.
TEST(FancyPlayer, EndlessMusicPerformsInConstantMemory) {
  // The same memory bound is required of the fancy and the Default player.
  for (const bool fancy : {true, false}) {
    SCOPED_TRACE(fancy);
    Music piece =
        M::repeat(M::line({M::crescendo(Rational(1, 2), notes(2)), M::legato(1, r(D::en()))}));
    // The piece is moved in, so the test keeps no copy of it.
    auto events = fancy ? Fancy::floatFromMusic(std::move(piece))
                        : Tunabel::Performance::Default::floatFromMusic(std::move(piece));
    std::ptrdiff_t after1000 = 0;
    for (std::size_t count = 0; count < Testing::large(200000); ++count) {
      const auto* cell = events.uncons();
      ASSERT_NE(cell, nullptr);
      // The tail is copied out before assigning to events, because that assignment can release the
      // cell that cell points into.
      auto next = cell->tail;
      events = std::move(next);
      // Blocks live after a warm-up of 1000 cells form the baseline.
      if (count == 1000) after1000 = Testing::liveHeapBlocks();
    }
    // Over all the remaining cells the live heap blocks may grow by fewer than 1000, so consumed
    // cells must be released as the list advances.
    EXPECT_LT(Testing::liveHeapBlocks() - after1000, 1000);
  }
}

}  // namespace
