#pragma once
// Module Tunabel.Performance.Default: the plain player, named "Default", its context and the entry
// points that perform music with them. The player makes one event per note from the context and
// realises three phrase attributes: Accent (`Player::accent`), Staccato (`Player::staccatoAbs`) and
// Legato (`Player::legatoAbs`); every other attribute plays the phrase unchanged.
//
// Generic in the time type, the loudness type and the note type: `fromMusic<Time, Dyn>(music)`.
// - `map(name)`: a player of the default behaviour with that name, for any name.
// - `player()`, `context()`: constants built once per choice of number types; the context lets a
//   whole note last 60 / (60 * qn) = 4 time units, with transposition 0 and loudness 1.
// - `fromMusic`, `floatFromMusic` (non-negative float time, float loudness), `paddedFromMusic`:
//   the performance of the music with `map` and `context()`, without or with the trailing time.
// - `fromMusicModifyContext(u, music)`: the same with u applied to the context first; the player
//   map stays `map`. `paddedFromMusicModifyContext` gives exactly that result, without trailing
//   time, as its counterpart in the fancy player does.
// The entry points take the music by value: handed over, an endless `repeat` performs in constant
// memory.

#include <cstdint>
#include <string>
#include <utility>

#include "Lazy/Evaluate.hpp"
#include "Support/Unit.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance.hpp"
#include "Tunabel/Performance/Player.hpp"

namespace Tunabel::Performance::Default {

// One event at delay 0: the written duration times the time of a whole note, and the context's
// loudness and transposition.
template <class Time, class Dyn, class Note>
T<Time, Dyn, Note> playNote(const Context<Time, Dyn, Note>& ctx, const Basic::Duration::T& d,
                            const Note& n) {
  Event<Time, Dyn, Note> e{Time(Number<Time>::fromRational(d.toNumber()) * ctx.contextDur()),
                           ctx.contextDynamics(), ctx.contextTranspose(), n};
  return T<Time, Dyn, Note>::cons(
      EventList::Timed<Time, Event<Time, Dyn, Note>>{Number<Time>::fromInteger(0), std::move(e)},
      {});
}

template <class Time, class Dyn, class Note>
MonadResult<Time, Dyn, Note> interpretPhrase(const Music::PhraseAttribute& a,
                                             const PerformanceMonad<Time, Dyn, Note>& m,
                                             const Context<Time, Dyn, Note>& c) {
  if (const auto* dyn = std::get_if<Music::Dyn>(&a))
    if (const auto* accent = std::get_if<Music::Accent>(&dyn->dynamic))
      return Player::accent(accent->amount, m)(c);
  if (const auto* art = std::get_if<Music::Art>(&a)) {
    if (const auto* staccato = std::get_if<Music::Staccato>(&art->articulation))
      return Player::staccatoAbs(staccato->amount, m)(c);
    if (const auto* legato = std::get_if<Music::Legato>(&art->articulation))
      return Player::legatoAbs(legato->amount, m)(c);
  }
  return m(c);
}

template <class X>
Support::Unit notatePlayer(const X&) {
  return {};
}

template <class Time, class Dyn, class Note>
PlayerT<Time, Dyn, Note> map(const std::string& name) {
  return PlayerCons<Time, Dyn, Note>(name, &playNote<Time, Dyn, Note>,
                                     &interpretPhrase<Time, Dyn, Note>, Support::Unit{});
}

template <class Time, class Dyn, class Note>
const PlayerT<Time, Dyn, Note>& player() {
  static const PlayerT<Time, Dyn, Note> value =
      Lazy::fullyEvaluated(map<Time, Dyn, Note>("Default"));
  return value;
}

template <class Time, class Dyn, class Note>
const Context<Time, Dyn, Note>& context() {
  static const Context<Time, Dyn, Note> value = Lazy::fullyEvaluated([] {
    const Time sixty = Number<Time>::fromInteger(60);
    const Time wholeNote = sixty / (sixty * Basic::Duration::toNumber<Time>(Basic::Duration::qn()));
    return Context<Time, Dyn, Note>(wholeNote, player<Time, Dyn, Note>(), std::int32_t{0},
                                    Number<Dyn>::fromInteger(1));
  }());
  return value;
}

template <class Time, class Dyn, class Note>
T<Time, Dyn, Note> fromMusic(Music::T<Note> music) {
  return Performance::fromMusic<Time, Dyn, Note>(&map<Time, Dyn, Note>, context<Time, Dyn, Note>(),
                                                 std::move(music));
}

template <class Note>
T<NonNegative::T<float>, float, Note> floatFromMusic(Music::T<Note> music) {
  return fromMusic<NonNegative::T<float>, float>(std::move(music));
}

template <class Time, class Dyn, class Note>
PaddedPerformance<Time, Dyn, Note> paddedFromMusic(Music::T<Note> music) {
  return Performance::paddedFromMusic<Time, Dyn, Note>(
      &map<Time, Dyn, Note>, context<Time, Dyn, Note>(), std::move(music));
}

template <class Time, class Dyn, class U, class Note>
T<Time, Dyn, Note> fromMusicModifyContext(const U& u, Music::T<Note> music) {
  const Context<Time, Dyn, Note> modified = u(context<Time, Dyn, Note>());
  return Performance::fromMusic<Time, Dyn, Note>(&map<Time, Dyn, Note>, modified, std::move(music));
}

template <class Time, class Dyn, class U, class Note>
T<Time, Dyn, Note> paddedFromMusicModifyContext(const U& u, Music::T<Note> music) {
  return fromMusicModifyContext<Time, Dyn>(u, std::move(music));
}

}  // namespace Tunabel::Performance::Default
