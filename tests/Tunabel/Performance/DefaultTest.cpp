/*
 * Checks the default player at exact and single precision: the events for notes, tempo changes,
 * staccato, legato and accent. It also checks that other phrase attributes and another player name
 * leave the events unchanged, and it covers the entry points that pad or modify the context. Last
 * come the default context, player and note function themselves. Expected events are fixture cells
 * built by ev from start, duration, loudness and note. Each number is given either plainly or as a
 * pair of its exact Rational and its float.
 */
#include "Tunabel/Performance/Default.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Fixture.hpp"
#include "Tunabel/Performance/Precision.hpp"

namespace {

namespace M = Tunabel::Music;
namespace D = Tunabel::Basic::Duration;
namespace P = Tunabel::Performance;
namespace Default = Tunabel::Performance::Default;
using Ratio::Rational;
using Testing::ev;
using Testing::Num;
using Music = M::T<int>;

Music n(int note, const D::T& d = D::qn()) {
  return M::atom<int>(d, note);
}
Music r(const D::T& d = D::qn()) {
  return M::rest<int>(d);
}

template <class Precision>
class DefaultPlayer : public ::testing::Test {};
using Precisions = ::testing::Types<Testing::Exact, Testing::Single>;
TYPED_TEST_SUITE(DefaultPlayer, Precisions);

TYPED_TEST(DefaultPlayer, PlaysNotesFromTheContextAndRealisesAccentStaccatoAndLegato) {
  using Time = typename TypeParam::Time;
  using Dyn = typename TypeParam::Dyn;
  const Music two = M::line({n(1), n(2, D::en())});
  // A quarter note lasts 1 under the context duration of 4. The following eighth therefore starts
  // at 1 and lasts 1/2, both at loudness 1.
  const std::vector<Testing::Cell> plain = {ev(0, 1, 1, 1), ev(1, {Rational(1, 2), 0.5f}, 1, 2)};
  struct Case {
    std::string name;
    Music music;
    std::vector<Testing::Cell> events;
  };
  // Staccato and legato change only durations and keep the starts. For example, legato 1/16
  // stretches 1 to 5/4 and 1/2 to 3/4. Accent 1/5 multiplies loudness by 6/5.
  std::vector<Case> cases = {
      {"a quarter note", n(1), {ev(0, 1, 1, 1)}},
      {"a whole note", n(1, D::wn()), {ev(0, 4, 1, 1)}},
      {"a note of no length", n(1, D::T()), {ev(0, 0, 1, 1)}},
      {"a quarter note twice as fast",
       M::changeTempo(2, n(1)),
       {ev(0, {Rational(1, 2), 0.5f}, 1, 1)}},
      {"staccato 1/16",
       M::staccato(Rational(1, 16), two),
       {ev(0, {Rational(1, 4), 0.25f}, 1, 1), ev(1, {Rational(1, 4), 0.25f}, 1, 2)}},
      {"legato 1/16",
       M::legato(Rational(1, 16), two),
       {ev(0, {Rational(5, 4), 1.25f}, 1, 1), ev(1, {Rational(3, 4), 0.75f}, 1, 2)}},
      {"accent 1/5",
       M::accent(Rational(1, 5), two),
       {ev(0, 1, {Rational(6, 5), 1.2f}, 1),
        ev(1, {Rational(1, 2), 0.5f}, {Rational(6, 5), 1.2f}, 2)}},
      {"a player of another name", M::setPlayer("Fancy", M::crescendo(1, two)), plain},
  };
  // Each of these attributes, wrapped around the same two notes, must give the plain events.
  // Text::show names the case.
  for (const M::PhraseAttribute& a :
       {M::PhraseAttribute(M::Dyn(M::Loudness(2))), M::PhraseAttribute(M::Dyn(M::Crescendo(1))),
        M::PhraseAttribute(M::Dyn(M::Diminuendo(1))), M::PhraseAttribute(M::Tmp(M::Ritardando(1))),
        M::PhraseAttribute(M::Tmp(M::Accelerando(2))), M::PhraseAttribute(M::Art(M::Slurred(2))),
        M::PhraseAttribute(M::Art(M::Tenuto())), M::PhraseAttribute(M::Orn(M::Trill()))})
    cases.push_back({"unchanged: " + Text::show(a), M::phrase(a, two), plain});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Testing::collect(Default::fromMusic<Time, Dyn>(c.music)),
              Testing::eventCells<TypeParam>(c.events));
  }
}

TYPED_TEST(DefaultPlayer, EntryPoints) {
  using Time = typename TypeParam::Time;
  using Dyn = typename TypeParam::Dyn;
  using Ctx = P::Context<Time, Dyn, int>;
  const Music music = M::line({r(D::en()), n(1), r()});
  // The leading eighth rest delays the note to 1/2.
  EXPECT_EQ(Testing::collect(Default::paddedFromMusic<Time, Dyn>(music)),
            Testing::eventCells<TypeParam>({ev({Rational(1, 2), 0.5f}, 1, 1, 1)}, Num(2)));
  const auto identity = [](const Ctx& c) { return c; };
  EXPECT_EQ(Testing::collect(Default::paddedFromMusicModifyContext<Time, Dyn>(identity, music)),
            Testing::collect(Default::fromMusic<Time, Dyn>(music)));
  const auto doubled = [](const Ctx& c) {
    // Doubling the context duration doubles every time. The rest then ends at 1 and the quarter
    // note lasts 2.
    return P::updateDur([](const Time& d) { return Time(d + d); }, c);
  };
  EXPECT_EQ(Testing::collect(Default::fromMusicModifyContext<Time, Dyn>(doubled, music)),
            Testing::eventCells<TypeParam>({ev(1, 2, 1, 1)}));
  // An update may change the player; a player control inside still gets a default player. The
  // test player "Tri" triples the loudness of its phrases.
  const auto three = [](const Ctx& c) {
    return P::updatePlayer([](const auto&) { return Testing::Perf<Time, Dyn>::player("Tri"); }, c);
  };
  // Under "Tri", accent 1 makes loudness 3. Inside setPlayer the default player applies, and
  // accent 1 gives loudness 2, since accent 1/5 gave 6/5.
  const Music phrases = M::line({M::accent(1, n(1)), M::setPlayer("Any", M::accent(1, n(2)))});
  EXPECT_EQ(Testing::collect(Default::fromMusicModifyContext<Time, Dyn>(three, phrases)),
            Testing::eventCells<TypeParam>({ev(0, 1, 3, 1), ev(1, 1, 2, 2)}));
}

TEST(DefaultPlayer, ConstantsAndTheNoteFunction) {
  using Time = NonNegative::T<float>;
  using Default::context;
  const auto& c = context<Time, float, int>();
  EXPECT_EQ(Text::show(c),
            "Context {contextDur = 4.0, contextPlayer = Player.cons Default, contextTranspose = 0, "
            "contextDynamics = 1.0}");
  EXPECT_EQ(&c, (&context<Time, float, int>()));  // built once
  // With Duration time and Rational loudness, the context duration is exact.
  EXPECT_EQ(Text::show(context<D::T, Rational, int>().contextDur()), "4 % 1");
  EXPECT_EQ((Default::player<Time, float, int>().name()), "Default");
  EXPECT_EQ((Default::map<Time, float, int>("Fancy").name()), "Fancy");
  EXPECT_EQ(Default::notatePlayer(0), Support::Unit{});
  // A quarter note under the context's duration of 4 starts at 0 and lasts 1, at loudness 1.0.
  EXPECT_EQ(Lazy::toVector(Default::playNote(c, D::qn(), 7)),
            (std::vector<EventList::Timed<Time, P::Event<Time, float, int>>>{
                {Time(0), {Time(1), 1.0f, 0, 7}}}));
  // floatFromMusic fixes time to NonNegative float and loudness to float. It must then agree with
  // fromMusic at those types.
  static_assert(std::is_same_v<decltype(Default::floatFromMusic(n(1))), P::T<Time, float, int>>);
  EXPECT_EQ(Testing::collect(Default::floatFromMusic(M::line({n(1), n(2)}))),
            Testing::collect(Default::fromMusic<Time, float>(M::line({n(1), n(2)}))));
}

}  // namespace
