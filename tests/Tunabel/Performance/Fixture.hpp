#pragma once
// Test fixture for performances: any note type (integers by default), a plain player whose phrase interpretation marks
// every event of the phrase with its own name's length as loudness, and short ways to write
// expected events and delays.

#include <optional>
#include <string>
#include <vector>

#include "Lazy/List.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance.hpp"

namespace Testing {

template <class Time, class Dyn, class Note = int>
struct Perf {
  using Ev = Tunabel::Performance::Event<Time, Dyn, Note>;
  using Ctx = Tunabel::Performance::Context<Time, Dyn, Note>;
  using Player = Tunabel::Performance::PlayerT<Time, Dyn, Note>;
  using Map = Tunabel::Performance::PlayerMap<Time, Dyn, Note>;
  using Music = Tunabel::Music::T<Note>;
  using Timed = EventList::Timed<Time, Ev>;

  // One event per note, from the context; a phrase scales the loudness by the name's length.
  static Player player(const std::string& name) {
    return Tunabel::Performance::PlayerCons<Time, Dyn, Note>(
        name,
        [](const Ctx& c, const Tunabel::Basic::Duration::T& d, const Note& n) {
          Ev e{Tunabel::Performance::Number<Time>::fromRational(d.toNumber()) * c.contextDur(),
               c.contextDynamics(), c.contextTranspose(), n};
          return Tunabel::Performance::T<Time, Dyn, Note>::cons(Timed{Time{}, e}, {});
        },
        [name](const Tunabel::Music::PhraseAttribute&,
               const Tunabel::Performance::PerformanceMonad<Time, Dyn, Note>& m, const Ctx& c) {
          auto r = m(c);
          const Dyn factor =
              Tunabel::Performance::Number<Dyn>::fromInteger(static_cast<long>(name.size()));
          r.padded = EventList::mapBodies(
              [factor](const std::optional<Ev>& e) {
                if (!e) return e;
                Ev changed = *e;
                changed.eventDynamics = changed.eventDynamics * factor;
                return std::optional<Ev>(changed);
              },
              r.padded);
          return r;
        },
        Support::Unit{});
  }

  static Map map() {
    return [](const std::string& name) { return player(name); };
  }

  static Ctx context(long wholeNote = 4) {
    return Ctx(Tunabel::Performance::Number<Time>::fromInteger(wholeNote), player("Test"),
               std::int32_t{0}, Dyn(1));
  }

  static std::vector<Timed> perform(Music m, Ctx c = context()) {
    return Lazy::toVector(Tunabel::Performance::fromMusic(map(), c, std::move(m)));
  }
};

}  // namespace Testing
