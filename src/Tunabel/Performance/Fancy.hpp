#pragma once
// Module Tunabel.Performance.Fancy: the fancy player, named "Fancy", which plays notes as the
// default player does and realises phrase attributes:
// - Loudness x runs the phrase with x * the context's loudness, so nested amounts multiply;
// - Accent, Staccato, Legato and Slurred are the phrase functions `Player::accent`,
//   `Player::staccatoAbs`, `Player::legatoAbs` and `Player::slurredAbs`;
// - Crescendo and Diminuendo add a linear loudness ramp (`inflate`), Ritardando and Accelerando
//   map time through a linear tempo ramp (`stretch`), both by one walk over the phrase
//   (`processPerformance`);
// - every other articulation and every ornament leaves the phrase unchanged.
//
// The ramps follow the arithmetic step by step, in its operand order and grouping, so that float
// results are reproducible bit for bit. A phrase of zero duration has no ramp (its offsets are all
// zero and the ramp's slope would divide by zero): it is left unchanged.
//
// The player, context and entry points are those of the default player (Default.hpp) with this
// player: `map(name)` gives a fancy player of any name, `player()` and `context()` are constants,
// and `floatFromMusic` (non-negative float time, float loudness) and `doublePaddedFromMusic`
// (double) fix the number types. The entry points take the music by value, so an endless `repeat`
// handed over performs in constant memory.

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "EventList/Map.hpp"
#include "Lazy/Evaluate.hpp"
#include "Lazy/Value.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Unit.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance.hpp"
#include "Tunabel/Performance/Default.hpp"
#include "Tunabel/Performance/Player.hpp"

namespace Tunabel::Performance::Fancy {

using Player::PhraseFunction;

// What drives the walk over a phrase: the new time after a body (from the body's offset and the
// time), the new event (from its offset and the event), and the phrase's new duration, computed
// only when read.
template <class Time, class Dyn, class Note>
struct Retiming {
  std::function<Time(const Time& offset, const Time& delay)> delay;
  std::function<Event<Time, Dyn, Note>(const Time& offset, const Event<Time, Dyn, Note>& e)> event;
  Lazy::Value<Time> duration;
};

namespace Detail {

template <class Time, class Dyn, class Note>
Retiming<Time, Dyn, Note> unchanged(const Time& dur) {
  return {[](const Time&, const Time& q) { return q; },
          [](const Time&, const Event<Time, Dyn, Note>& e) { return e; }, dur};
}

// A time of the phrase as a loudness, through its exact fraction. A finite float time is its own
// fraction in a float loudness type at least as wide, so it is converted without building one.
template <class Dyn, class Time>
Dyn asDynamics(const Time& t) {
  if constexpr (requires { t.toNumber(); } && std::is_floating_point_v<Dyn>) {
    using F = std::decay_t<decltype(t.toNumber())>;
    if constexpr (std::is_floating_point_v<F> && sizeof(F) <= sizeof(Dyn))
      if (std::isfinite(t.toNumber())) return static_cast<Dyn>(t.toNumber());
  }
  return Number<Dyn>::fromRational(Number<Time>::toRational(t));
}

}  // namespace Detail

// The loudness ramp: an event at offset t gets op(t * r, loudness) with r = x / dur, in the
// loudness type; times and the duration stay.
template <class Time, class Dyn, class Note, class Op>
Retiming<Time, Dyn, Note> inflate(Op op, const Ratio::Rational& x, const Time& dur) {
  if (dur == Time{}) return Detail::unchanged<Time, Dyn, Note>(dur);
  const Dyn r = Number<Dyn>::fromRational(x) / Detail::asDynamics<Dyn>(dur);
  return {[](const Time&, const Time& q) { return q; },
          [op = std::move(op), r](const Time& t, const Event<Time, Dyn, Note>& e) {
            return Player::changeVelocity(
                [&](const Dyn& v) { return op(Detail::asDynamics<Dyn>(t) * r, v); }, e);
          },
          dur};
}

// The tempo ramp: with X = x and r = X / dur in the time type and F(p, q) = op(1, r * ((2 * p) +
// q)), the time q after a body at offset p becomes q * F(p, q), an event at offset p lasting d
// lasts d * F(p, d), and the duration becomes dur * op(1, X). A subtraction that would be negative
// fails when the value that needs it is produced.
template <class Time, class Dyn, class Note, class Op>
Retiming<Time, Dyn, Note> stretch(Op op, const Ratio::Rational& x, const Time& dur) {
  const Time X = Number<Time>::fromRational(x);
  if (dur == Time{}) return Detail::unchanged<Time, Dyn, Note>(dur);
  const Time one = Number<Time>::fromInteger(1);
  const Time two = Number<Time>::fromInteger(2);
  const Time r = X / dur;
  auto factor = [op, one, two, r](const Time& p, const Time& q) {
    return Time(op(one, Time(r * Time(Time(two * p) + q))));
  };
  return {[factor](const Time& p, const Time& q) { return Time(q * factor(p, q)); },
          [factor](const Time& p, const Event<Time, Dyn, Note>& e) {
            return Player::changeDur([&](const Time& d) { return Time(d * factor(p, d)); }, e);
          },
          Lazy::Value<Time>::delay([op, one, X, dur] { return Time(dur * Time(op(one, X))); })};
}

// The phrase walked once: the leading time stays, and with s the offset of a body (the sum of the
// times before it as they were), an event becomes event(s, e), the time after the body delay(s, q);
// rest markers stay. The retiming is f(duration), computed once, when the first value needs it.
template <class F, class Time, class Dyn, class Note>
MonadResult<Time, Dyn, Note> processPerformance(F f, MonadResult<Time, Dyn, Note> r) {
  using Body = std::optional<Event<Time, Dyn, Note>>;
  auto retiming = Lazy::Value<Retiming<Time, Dyn, Note>>::delay(
      [f = std::move(f), dur = r.duration] { return Retiming<Time, Dyn, Note>(f(dur.force())); });
  return {EventList::mapWithOffset(
              [retiming](const Time& s, const Body& body) -> Body {
                if (!body) return body;
                return retiming.force().event(s, *body);
              },
              [retiming](const Time& s, const Time& q) { return retiming.force().delay(s, q); },
              std::move(r.padded)),
          Lazy::Value<Time>::delay([retiming] { return retiming.force().duration.force(); })};
}

namespace Detail {

template <class Time, class Dyn, class Note>
PhraseFunction<Time, Dyn, Note> same() {
  return [](const PerformanceMonad<Time, Dyn, Note>& m) { return m; };
}

// The phrase run with the same context, then walked once with retime(its duration).
template <class Time, class Dyn, class Note, class Retime>
PhraseFunction<Time, Dyn, Note> walked(Retime retime) {
  using Monad = PerformanceMonad<Time, Dyn, Note>;
  return [retime = std::move(retime)](const Monad& m) {
    return Monad([retime, m](const Context<Time, Dyn, Note>& c) {
      return processPerformance(retime, m(c));
    });
  };
}

}  // namespace Detail

template <class Time, class Dyn, class Note>
PhraseFunction<Time, Dyn, Note> fancyInterpretDynamic(const Music::Dynamic& d) {
  using Monad = PerformanceMonad<Time, Dyn, Note>;
  if (const auto* loudness = std::get_if<Music::Loudness>(&d))
    return [x = loudness->amount](const Monad& m) {
      return Monad([x, m](const Context<Time, Dyn, Note>& c) {
        return m(
            updateDynamics([x](const Dyn& v) { return Dyn(Number<Dyn>::fromRational(x) * v); }, c));
      });
    };
  if (const auto* accent = std::get_if<Music::Accent>(&d))
    return [x = accent->amount](const Monad& m) { return Player::accent(x, m); };
  if (const auto* crescendo = std::get_if<Music::Crescendo>(&d))
    return Detail::walked<Time, Dyn, Note>([x = crescendo->amount](const Time& dur) {
      return inflate<Time, Dyn, Note>(std::plus<Dyn>(), x, dur);
    });
  return Detail::walked<Time, Dyn, Note>(
      [x = std::get<Music::Diminuendo>(d).amount](const Time& dur) {
        return inflate<Time, Dyn, Note>([](const Dyn& ramp, const Dyn& v) { return Dyn(v - ramp); },
                                        x, dur);
      });
}

template <class Time, class Dyn, class Note>
PhraseFunction<Time, Dyn, Note> fancyInterpretTempo(const Music::Tempo& t) {
  if (const auto* ritardando = std::get_if<Music::Ritardando>(&t))
    return Detail::walked<Time, Dyn, Note>([x = ritardando->amount](const Time& dur) {
      return stretch<Time, Dyn, Note>(std::plus<Time>(), x, dur);
    });
  return Detail::walked<Time, Dyn, Note>(
      [x = std::get<Music::Accelerando>(t).amount](const Time& dur) {
        return stretch<Time, Dyn, Note>(std::minus<Time>(), x, dur);
      });
}

template <class Time, class Dyn, class Note>
PhraseFunction<Time, Dyn, Note> fancyInterpretArticulation(const Music::Articulation& a) {
  using Monad = PerformanceMonad<Time, Dyn, Note>;
  if (const auto* staccato = std::get_if<Music::Staccato>(&a))
    return [x = staccato->amount](const Monad& m) { return Player::staccatoAbs(x, m); };
  if (const auto* legato = std::get_if<Music::Legato>(&a))
    return [x = legato->amount](const Monad& m) { return Player::legatoAbs(x, m); };
  if (const auto* slurred = std::get_if<Music::Slurred>(&a))
    return [x = slurred->amount](const Monad& m) { return Player::slurredAbs(x, m); };
  return Detail::same<Time, Dyn, Note>();
}

template <class Time, class Dyn, class Note>
PhraseFunction<Time, Dyn, Note> fancyInterpretOrnament(const Music::Ornament&) {
  return Detail::same<Time, Dyn, Note>();
}

template <class Time, class Dyn, class Note>
PhraseFunction<Time, Dyn, Note> fancyInterpretPhrase(const Music::PhraseAttribute& a) {
  if (const auto* dyn = std::get_if<Music::Dyn>(&a))
    return fancyInterpretDynamic<Time, Dyn, Note>(dyn->dynamic);
  if (const auto* tmp = std::get_if<Music::Tmp>(&a))
    return fancyInterpretTempo<Time, Dyn, Note>(tmp->tempo);
  if (const auto* art = std::get_if<Music::Art>(&a))
    return fancyInterpretArticulation<Time, Dyn, Note>(art->articulation);
  return Detail::same<Time, Dyn, Note>();
}

template <class Time, class Dyn, class Note>
PlayerT<Time, Dyn, Note> map(const std::string& name) {
  return PlayerCons<Time, Dyn, Note>(
      name, &Default::playNote<Time, Dyn, Note>,
      [](const Music::PhraseAttribute& a, const PerformanceMonad<Time, Dyn, Note>& m,
         const Context<Time, Dyn, Note>& c) {
        return fancyInterpretPhrase<Time, Dyn, Note>(a)(m)(c);
      },
      Support::Unit{});
}

template <class Time, class Dyn, class Note>
const PlayerT<Time, Dyn, Note>& player() {
  static const PlayerT<Time, Dyn, Note> value = Lazy::fullyEvaluated(map<Time, Dyn, Note>("Fancy"));
  return value;
}

// The default context's values with the fancy player.
template <class Time, class Dyn, class Note>
const Context<Time, Dyn, Note>& context() {
  static const Context<Time, Dyn, Note> value = Lazy::fullyEvaluated([] {
    const Context<Time, Dyn, Note>& plain = Default::context<Time, Dyn, Note>();
    return Context<Time, Dyn, Note>(plain.deferredDur(), player<Time, Dyn, Note>(),
                                    plain.deferredTranspose(), plain.deferredDynamics());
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

template <class Note>
PaddedPerformance<NonNegative::T<double>, double, Note> doublePaddedFromMusic(
    Music::T<Note> music) {
  return paddedFromMusic<NonNegative::T<double>, double>(std::move(music));
}

template <class Time, class Dyn, class U, class Note>
T<Time, Dyn, Note> fromMusicModifyContext(const U& u, Music::T<Note> music) {
  const Context<Time, Dyn, Note> modified = u(context<Time, Dyn, Note>());
  return Performance::fromMusic<Time, Dyn, Note>(&map<Time, Dyn, Note>, modified, std::move(music));
}

// Exactly the result of `fromMusicModifyContext`: no trailing time.
template <class Time, class Dyn, class U, class Note>
T<Time, Dyn, Note> paddedFromMusicModifyContext(const U& u, Music::T<Note> music) {
  return fromMusicModifyContext<Time, Dyn>(u, std::move(music));
}

}  // namespace Tunabel::Performance::Fancy
