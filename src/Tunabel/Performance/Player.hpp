#pragma once
// Module Tunabel.Performance.Player: the phrase functions from which players realise phrase
// attributes, and three modifiers of single events. A phrase function takes the PerformanceMonad
// of a phrase and gives one that runs the phrase with its own context and changes the present
// events of the result; the leading time, every delay, the rest markers, the trailing time and the
// phrase's duration stay, and rest markers are never given to an event function.
//
// - `mapEvents(f, m)`: every event e becomes f(e).
// - `mapInitEvents(f, m)`: the same, except in the last run of simultaneous bodies (a body whose
//   delay is not greater than zero joins the run of the body before it; rest markers count).
// - `changeDur(f, e)`, `changeVelocity(f, e)`: e with its duration, or loudness, passed through f.
// - `getDurModifier(g, x, ctx)`: the event function giving duration g(x * contextDur, duration).
// - `accent(x, m)`: loudness x + loudness, x in the loudness type.
// - `staccatoRel`, `legatoRel`, `slurredRel` (x, m): duration / x, duration * x, and duration * x
//   outside the last run.
// - `staccatoAbs`, `legatoAbs`, `slurredAbs` (x, m): duration x * contextDur, (x * contextDur) +
//   duration, and the same outside the last run; contextDur is the one the phrase is run with.
//
// Amounts x are exact fractions, converted to the time type (or, for `accent`, the loudness type)
// when the first changed value needs them: a negative x under a non-negative time type fails then,
// and a phrase with nothing to change never fails. The conversion happens at most once per
// phrase function, x * contextDur at most once per run, and both are shared by all events.
// Every result is produced on demand; `mapInitEvents` reads one body beyond each run.

#include <functional>
#include <optional>
#include <utility>

#include "EventList/Map.hpp"
#include "EventList/Padded.hpp"
#include "Lazy/Value.hpp"
#include "Ratio/Rational.hpp"
#include "Tunabel/Performance.hpp"

namespace Tunabel::Performance::Player {

// What players map phrase attributes to: a phrase's monad to the monad of the changed phrase.
template <class Time, class Dyn, class Note>
using PhraseFunction =
    std::function<PerformanceMonad<Time, Dyn, Note>(const PerformanceMonad<Time, Dyn, Note>&)>;

template <class F, class Time, class Dyn, class Note>
Event<Time, Dyn, Note> changeDur(const F& f, Event<Time, Dyn, Note> e) {
  e.eventDur = Time(f(e.eventDur));
  return e;
}

template <class F, class Time, class Dyn, class Note>
Event<Time, Dyn, Note> changeVelocity(const F& f, Event<Time, Dyn, Note> e) {
  e.eventDynamics = Dyn(f(e.eventDynamics));
  return e;
}

namespace Detail {

template <class N>
Lazy::Value<N> converted(Ratio::Rational x) {
  return Lazy::Value<N>::delay([x = std::move(x)] { return Number<N>::fromRational(x); });
}

// X * contextDur of the context, when first needed.
template <class Time, class Dyn, class Note>
Lazy::Value<Time> timesContextDur(Lazy::Value<Time> x, const Context<Time, Dyn, Note>& ctx) {
  return Lazy::Value<Time>::delay(
      [x = std::move(x), dur = ctx.deferredDur()] { return Time(x.force() * dur.force()); });
}

template <class G, class Time, class Dyn, class Note>
auto durModifier(G g, Lazy::Value<Time> x, const Context<Time, Dyn, Note>& ctx) {
  return [g = std::move(g),
          amount = timesContextDur(std::move(x), ctx)](const Event<Time, Dyn, Note>& e) {
    return changeDur([&](const Time& d) { return g(amount.force(), d); }, e);
  };
}

// f lifted to optional events: rest markers stay.
template <class F>
auto present(F f) {
  return [f = std::move(f)]<class Ev>(const std::optional<Ev>& body) -> std::optional<Ev> {
    if (!body) return body;
    return f(*body);
  };
}

template <class F, class Time, class Dyn, class Note>
MonadResult<Time, Dyn, Note> mapResult(F f, MonadResult<Time, Dyn, Note> r) {
  r.padded = EventList::mapBodies(present(std::move(f)), std::move(r.padded));
  return r;
}

template <class F, class Time, class Dyn, class Note>
MonadResult<Time, Dyn, Note> mapInitResult(F f, MonadResult<Time, Dyn, Note> r) {
  r.padded = EventList::mapInitRuns(present(std::move(f)), std::move(r.padded));
  return r;
}

// A phrase function whose event function is made afresh for each run, from the run's context.
template <bool initOnly, class Make, class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> eachRun(Make make, PerformanceMonad<Time, Dyn, Note> m) {
  return [make = std::move(make), m = std::move(m)](const Context<Time, Dyn, Note>& ctx) {
    if constexpr (initOnly)
      return mapInitResult(make(ctx), m(ctx));
    else
      return mapResult(make(ctx), m(ctx));
  };
}

}  // namespace Detail

template <class F, class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> mapEvents(F f, PerformanceMonad<Time, Dyn, Note> m) {
  return [f = std::move(f), m = std::move(m)](const Context<Time, Dyn, Note>& ctx) {
    return Detail::mapResult(f, m(ctx));
  };
}

template <class F, class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> mapInitEvents(F f, PerformanceMonad<Time, Dyn, Note> m) {
  return [f = std::move(f), m = std::move(m)](const Context<Time, Dyn, Note>& ctx) {
    return Detail::mapInitResult(f, m(ctx));
  };
}

// x * contextDur is computed once per application, when the first event needs it.
template <class G, class Time, class Dyn, class Note>
auto getDurModifier(G g, Ratio::Rational x, const Context<Time, Dyn, Note>& ctx) {
  return Detail::durModifier(std::move(g), Detail::converted<Time>(std::move(x)), ctx);
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> accent(Ratio::Rational x, PerformanceMonad<Time, Dyn, Note> m) {
  return mapEvents(
      [amount = Detail::converted<Dyn>(std::move(x))](const Event<Time, Dyn, Note>& e) {
        return changeVelocity([&](const Dyn& v) { return amount.force() + v; }, e);
      },
      std::move(m));
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> staccatoRel(Ratio::Rational x,
                                              PerformanceMonad<Time, Dyn, Note> m) {
  return mapEvents(
      [amount = Detail::converted<Time>(std::move(x))](const Event<Time, Dyn, Note>& e) {
        return changeDur([&](const Time& d) { return d / amount.force(); }, e);
      },
      std::move(m));
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> legatoRel(Ratio::Rational x,
                                            PerformanceMonad<Time, Dyn, Note> m) {
  return mapEvents(
      [amount = Detail::converted<Time>(std::move(x))](const Event<Time, Dyn, Note>& e) {
        return changeDur([&](const Time& d) { return d * amount.force(); }, e);
      },
      std::move(m));
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> slurredRel(Ratio::Rational x,
                                             PerformanceMonad<Time, Dyn, Note> m) {
  return mapInitEvents(
      [amount = Detail::converted<Time>(std::move(x))](const Event<Time, Dyn, Note>& e) {
        return changeDur([&](const Time& d) { return d * amount.force(); }, e);
      },
      std::move(m));
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> staccatoAbs(Ratio::Rational x,
                                              PerformanceMonad<Time, Dyn, Note> m) {
  return Detail::eachRun<false>(
      [x = Detail::converted<Time>(std::move(x))](const Context<Time, Dyn, Note>& ctx) {
        return Detail::durModifier([](const Time& amount, const Time&) { return amount; }, x, ctx);
      },
      std::move(m));
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> legatoAbs(Ratio::Rational x,
                                            PerformanceMonad<Time, Dyn, Note> m) {
  return Detail::eachRun<false>(
      [x = Detail::converted<Time>(std::move(x))](const Context<Time, Dyn, Note>& ctx) {
        return Detail::durModifier(std::plus<Time>(), x, ctx);
      },
      std::move(m));
}

template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> slurredAbs(Ratio::Rational x,
                                             PerformanceMonad<Time, Dyn, Note> m) {
  return Detail::eachRun<true>(
      [x = Detail::converted<Time>(std::move(x))](const Context<Time, Dyn, Note>& ctx) {
        return Detail::durModifier(std::plus<Time>(), x, ctx);
      },
      std::move(m));
}

}  // namespace Tunabel::Performance::Player
