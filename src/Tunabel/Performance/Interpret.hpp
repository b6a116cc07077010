#pragma once
// Interpretation of music into performances. Each node of the music becomes a PerformanceMonad:
// notes go to the current player, rests become rest markers, serial children are concatenated,
// parallel children merged in time order, and controls change the context of their subtree or
// hand the phrase to the current player. Everything happens on demand: a child runs when its
// first body (or its duration) is needed and runs once per run of its parent, and the front ends
// never ask for durations, so an endless serial performs incrementally.
//
// A node's monad holds the node only until it runs: the walk keeps the tails of child lists, not
// the music, so a caller that hands over an endless `repeat` (by value, not keeping it) performs
// it in constant memory. Time sums are taken left to right.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "EventList/Padded.hpp"
#include "Support/Fatal.hpp"
#include "Support/Order.hpp"
#include "Support/Stack.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Context.hpp"

namespace Tunabel::Performance {

namespace Detail {

template <class Time, class Dyn, class Note>
struct Interpreter {
  using Ctx = Context<Time, Dyn, Note>;
  using Ev = Event<Time, Dyn, Note>;
  using Body = std::optional<Ev>;
  using Padded = PaddedOptional<Time, Dyn, Note>;
  using Result = MonadResult<Time, Dyn, Note>;
  using Tree = Music::T<Note>;
  using Map = PlayerMap<Time, Dyn, Note>;

  // A rest marker is before every present event; present events go by the event order.
  static bool before(const Body& a, const Body& b) { return b && (!a || *a < *b); }

  // The time of a written duration: converted, then multiplied by the time of a whole note. Once
  // that time is known the product is taken at once, as it cannot fail then.
  static Lazy::Value<Time> time(const Basic::Duration::T& d, const Ctx& c) {
    if (c.deferredDur().evaluated())
      return Time(Number<Time>::fromRational(d.toNumber()) * c.contextDur());
    return Lazy::Value<Time>::delay([d, dur = c.deferredDur()] {
      return Time(Number<Time>::fromRational(d.toNumber()) * dur.force());
    });
  }

  static Result run(const Map& map, const Tree& music, const Ctx& c) {
    switch (music.node().index()) {
      case 0: return atom(std::get<0>(music.node()).element, c);
      case 1: return serial(map, std::get<1>(music.node()).children, c);
      case 2: return parallel(map, std::get<2>(music.node()).children, c);
      default: {
        // A control runs its subtree at once: one level deeper, through `Support::deep`.
        const auto& node = std::get<3>(music.node());
        return Support::deep([&] { return control(map, *node.control, node.subtree, c); });
      }
    }
  }

  static Result atom(const Music::Primitive<Note>& atom, const Ctx& c) {
    Lazy::Value<Time> length = time(atom.duration, c);
    if (!atom.note)
      return {EventList::Detail::consBody<Time, Body>(Time{}, std::nullopt,
                                                      EventList::pause<Body>(length)),
              length};
    // The player runs when the note's first event is read.
    Padded padded = Padded::delay([c, d = atom.duration, n = *atom.note, length] {
      return played(c.contextPlayer().playNote()(c, d, n), length);
    });
    return {std::move(padded), std::move(length)};
  }

  // The player's events as present bodies, then the note's length.
  static Padded played(T<Time, Dyn, Note> events, Lazy::Value<Time> length) {
    const auto* cell = events.uncons();
    if (!cell) return EventList::pause<Body>(std::move(length));
    const auto& e = cell->head.force();
    // Most players give one event: its pause follows at once, without a computation to run.
    Padded rest = cell->tail.knownEmpty()
                      ? EventList::pause<Body>(std::move(length))
                      : Padded::delay([rest = cell->tail, length = std::move(length)] {
                          return played(rest, length);
                        });
    return EventList::Detail::consBody<Time, Body>(e.delay, e.body, std::move(rest));
  }

  // The children's results, each computed when first read. A known end stays known, so that the
  // concatenation of a serial can hand over its last child's events.
  static Lazy::List<Result> results(Map map, Lazy::List<Tree> children, Ctx c) {
    return Lazy::List<Result>::delay([map = std::move(map), children = std::move(children),
                                      c = std::move(c)]() -> Lazy::List<Result> {
      const auto* cell = children.uncons();
      if (!cell) return {};
      return Lazy::List<Result>::cons(
          run(map, cell->head.force(), c),
          cell->tail.knownEmpty() ? Lazy::List<Result>() : results(map, cell->tail, c));
    });
  }

  static Result serial(const Map& map, const Lazy::List<Tree>& children, const Ctx& c) {
    Lazy::List<Result> rs = results(map, children, c);
    Lazy::Value<Time> duration = Lazy::Value<Time>::delay([rs] {
      Time sum{};
      for (const Result& r : rs) sum = sum + r.duration.force();
      return sum;
    });
    return {EventList::concat(std::move(rs), &Result::padded), std::move(duration)};
  }

  static Result parallel(const Map& map, const Lazy::List<Tree>& children, const Ctx& c) {
    Lazy::List<Result> rs = results(map, children, c);
    Padded padded = Padded::delay([rs] {
      Padded merged = EventList::pause<Body>(Lazy::Value<Time>(Time{}));
      for (const Result& r : rs) merged = EventList::merge(&before, std::move(merged), r.padded);
      return merged;
    });
    Lazy::Value<Time> duration = Lazy::Value<Time>::delay([rs] {
      Time longest{};
      for (const Result& r : rs) longest = Support::maximum(longest, r.duration.force());
      return longest;
    });
    return {std::move(padded), std::move(duration)};
  }

  static Result control(const Map& map, const Music::Control& control, const Tree& sub,
                        const Ctx& c) {
    if (std::holds_alternative<Music::Control::Phrase>(control)) return phrase(map, control, sub, c);
    return run(map, sub, within(map, control, c));
  }

  // The context inside a tempo, transposition or player control; its fields are computed when read.
  static Ctx within(const Map& map, const Music::Control& control, const Ctx& c) {
    switch (control.index()) {
      case 0: {
        Lazy::Value<Time> dur = Lazy::Value<Time>::delay(
            [tempo = std::get<0>(control), outer = c.deferredDur()] {
              return divided(outer.force(), tempo.factor());
            });
        return Ctx(std::move(dur), c.deferredPlayer(), c.deferredTranspose(), c.deferredDynamics());
      }
      case 1: {
        Lazy::Value<std::int32_t> transpose = Lazy::Value<std::int32_t>::delay(
            [i = std::get<1>(control).semitones, outer = c.deferredTranspose()] {
              return wrappingAdd(outer.force(), i);
            });
        return Ctx(c.deferredDur(), c.deferredPlayer(), std::move(transpose), c.deferredDynamics());
      }
      default: {
        Lazy::Value<PlayerT<Time, Dyn, Note>> player = Lazy::Value<PlayerT<Time, Dyn, Note>>::delay(
            [map, name = std::get<2>(control).name] { return map(name); });
        return Ctx(c.deferredDur(), std::move(player), c.deferredTranspose(), c.deferredDynamics());
      }
    }
  }

  // A phrase goes to the current player with the interpretation of its subtree.
  static Result phrase(const Map& map, const Music::Control& control, const Tree& sub,
                       const Ctx& c) {
    return c.contextPlayer().interpretPhrase()(
        std::get<3>(control).attribute,
        PerformanceMonad<Time, Dyn, Note>([map, sub](const Ctx& inner) { return run(map, sub, inner); }),
        c);
  }

  // A tempo factor divides the time of a whole note. A factor that is zero in the time type, or a
  // quotient that is not finite, would reach later integer conversions: it fails here instead.
  static Time divided(const Time& dur, const Ratio::Rational& factor) {
    const Time f = Number<Time>::fromRational(factor);
    if (f == Time{}) Support::fatal("Ratio.%: zero denominator");
    Time q = dur / f;
    if (!Number<Time>::isFinite(q)) Support::fatal("Performance.tempo: time is not finite");
    return q;
  }

  static std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  }
};

}  // namespace Detail

// The interpretation of the music with the player map; nothing runs before a context is given.
template <class Time, class Dyn, class Note>
PerformanceMonad<Time, Dyn, Note> monadFromMusic(PlayerMap<Time, Dyn, Note> map,
                                                 Music::T<Note> music) {
  return [map = std::move(map), music = std::move(music)](const Context<Time, Dyn, Note>& c) {
    return Detail::Interpreter<Time, Dyn, Note>::run(map, music, c);
  };
}

namespace Detail {
template <class Time, class Dyn, class Note>
PaddedOptional<Time, Dyn, Note> run(PlayerMap<Time, Dyn, Note> map,
                                    const Context<Time, Dyn, Note>& context, Music::T<Note> music) {
  const Music::T<Note> held = std::move(music);  // released here: the walk holds what it needs
  return Interpreter<Time, Dyn, Note>::run(map, held, context).padded;
}
}  // namespace Detail

// The padded performance of the music, rest markers removed (a marker's time moves into the
// following time); the trailing time lasts to the end of the music.
template <class Time, class Dyn, class Note>
PaddedPerformance<Time, Dyn, Note> paddedFromMusic(PlayerMap<Time, Dyn, Note> map,
                                                   const Context<Time, Dyn, Note>& context,
                                                   Music::T<Note> music) {
  return EventList::catMaybes(Detail::run(std::move(map), context, std::move(music)));
}

// The performance of the music: its events with their delays, without trailing time.
template <class Time, class Dyn, class Note>
T<Time, Dyn, Note> fromMusic(PlayerMap<Time, Dyn, Note> map, const Context<Time, Dyn, Note>& context,
                             Music::T<Note> music) {
  return EventList::presentBodies(Detail::run(std::move(map), context, std::move(music)));
}

// Runs every monad with one context (each when its result is needed) and combines the padded
// performances with the first function and the durations with the second, in list order.
template <class Time, class Dyn, class Note, class CombinePadded, class CombineDurations>
PerformanceMonad<Time, Dyn, Note> combine(
    std::pair<CombinePadded, CombineDurations> combiners,
    Lazy::List<PerformanceMonad<Time, Dyn, Note>> monads) {
  using Result = MonadResult<Time, Dyn, Note>;
  return [combiners = std::move(combiners), monads = std::move(monads)](
             const Context<Time, Dyn, Note>& c) -> Result {
    Lazy::List<Result> rs = Lazy::map([c](const PerformanceMonad<Time, Dyn, Note>& m) { return m(c); },
                                      monads);
    Lazy::List<PaddedOptional<Time, Dyn, Note>> padded =
        Lazy::map([](const Result& r) { return r.padded; }, rs);
    Lazy::List<Time> durations = Lazy::map([](const Result& r) { return r.duration.force(); }, rs);
    return {combiners.first(std::move(padded)),
            Lazy::Value<Time>::delay(
                [g = combiners.second, durations] { return Time(g(durations)); })};
  };
}

// A reader of the list of the readers' results for one context, in order.
template <class Ctx, class R>
std::function<Lazy::List<R>(const Ctx&)> sequenceReader(
    Lazy::List<std::function<R(const Ctx&)>> readers) {
  return [readers = std::move(readers)](const Ctx& c) {
    return Lazy::map([c](const std::function<R(const Ctx&)>& r) { return r(c); }, readers);
  };
}

}  // namespace Tunabel::Performance
