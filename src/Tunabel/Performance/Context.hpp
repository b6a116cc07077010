#pragma once
// The interpretation context, the player record and the list and function types of performances.
//
// - `T<Time, Dyn, Note>`: a performance, (delay, event) cells without trailing time.
// - `PaddedPerformance`: (delay, event) cells, then the trailing time up to the end of the music.
// - `PaddedOptional`: the same with optional events; an absent event is a rest marker.
// - `PerformanceMonad`: the interpretation of a piece of music not yet given its context: run with
//   a context it gives the padded performance of optional events and the piece's duration, the
//   duration a deferred value that nobody computes unless it is read.
// - `PlayerT`: the player record (spelled so because `Tunabel::Performance::Player` is the
//   namespace of phrase functions), a shared handle built by `PlayerCons`.
// - `PlayerMap`: a player for a name.
// Context fields are deferred values: building or updating a context computes nothing, and a field
// that fails (a tempo factor that cannot be a time) fails each time it is read, and only then.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "EventList/Timed.hpp"
#include "Lazy/Evaluate.hpp"
#include "Lazy/Value.hpp"
#include "Support/Unit.hpp"
#include "Text/Record.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Music/Vocabulary.hpp"
#include "Tunabel/Performance/Event.hpp"

namespace Tunabel::Performance {

template <class Time, class Dyn, class Note>
class Context;

template <class Time, class Dyn, class Note>
using T = EventList::Relative<Time, Event<Time, Dyn, Note>>;

template <class Time, class Dyn, class Note>
using PaddedPerformance = EventList::Padded<Time, Event<Time, Dyn, Note>>;

template <class Time, class Dyn, class Note>
using PaddedOptional = EventList::Padded<Time, std::optional<Event<Time, Dyn, Note>>>;

template <class Time, class Dyn, class Note>
struct MonadResult {
  PaddedOptional<Time, Dyn, Note> padded;
  Lazy::Value<Time> duration;
};

template <class Time, class Dyn, class Note>
using PerformanceMonad = std::function<MonadResult<Time, Dyn, Note>(const Context<Time, Dyn, Note>&)>;

template <class Time, class Dyn, class Note>
class PlayerT {
 public:
  using PlayNote = std::function<T<Time, Dyn, Note>(const Context<Time, Dyn, Note>&,
                                                    const Basic::Duration::T&, const Note&)>;
  using InterpretPhrase = std::function<MonadResult<Time, Dyn, Note>(
      const Music::PhraseAttribute&, const PerformanceMonad<Time, Dyn, Note>&,
      const Context<Time, Dyn, Note>&)>;

  PlayerT(std::string name, PlayNote playNote, InterpretPhrase interpretPhrase,
          Support::Unit notatePlayer)
      : record_(std::make_shared<const Record>(
            Record{std::move(name), std::move(playNote), std::move(interpretPhrase), notatePlayer})) {}

  const std::string& name() const { return record_->name; }
  const PlayNote& playNote() const { return record_->playNote; }
  const InterpretPhrase& interpretPhrase() const { return record_->interpretPhrase; }
  Support::Unit notatePlayer() const { return record_->notatePlayer; }

 private:
  struct Record {
    std::string name;
    PlayNote playNote;
    InterpretPhrase interpretPhrase;
    Support::Unit notatePlayer;
  };
  std::shared_ptr<const Record> record_;
};

template <class Time, class Dyn, class Note>
PlayerT<Time, Dyn, Note> PlayerCons(std::string name,
                                    typename PlayerT<Time, Dyn, Note>::PlayNote playNote,
                                    typename PlayerT<Time, Dyn, Note>::InterpretPhrase interpret,
                                    Support::Unit notatePlayer) {
  return PlayerT<Time, Dyn, Note>(std::move(name), std::move(playNote), std::move(interpret),
                                  notatePlayer);
}

template <class Time, class Dyn, class Note>
using PlayerMap = std::function<PlayerT<Time, Dyn, Note>(const std::string&)>;

template <class Time, class Dyn, class Note>
class Context {
 public:
  using Player = PlayerT<Time, Dyn, Note>;

  Context(Lazy::Value<Time> dur, Lazy::Value<Player> player, Lazy::Value<std::int32_t> transpose,
          Lazy::Value<Dyn> dynamics)
      : dur_(std::move(dur)),
        player_(std::move(player)),
        transpose_(std::move(transpose)),
        dynamics_(std::move(dynamics)) {}

  // Time of one whole note.
  const Time& contextDur() const { return dur_.force(); }
  const Player& contextPlayer() const { return player_.force(); }
  std::int32_t contextTranspose() const { return transpose_.force(); }
  // Loudness factor that new events receive.
  const Dyn& contextDynamics() const { return dynamics_.force(); }

  // The fields as deferred values, for building changed contexts without computing them.
  const Lazy::Value<Time>& deferredDur() const { return dur_; }
  const Lazy::Value<Player>& deferredPlayer() const { return player_; }
  const Lazy::Value<std::int32_t>& deferredTranspose() const { return transpose_; }
  const Lazy::Value<Dyn>& deferredDynamics() const { return dynamics_; }

 private:
  Lazy::Value<Time> dur_;
  Lazy::Value<Player> player_;
  Lazy::Value<std::int32_t> transpose_;
  Lazy::Value<Dyn> dynamics_;
};

namespace Detail {
template <class X, class F>
Lazy::Value<X> applyLater(F f, Lazy::Value<X> x) {
  return Lazy::Value<X>::delay([f = std::move(f), x = std::move(x)] { return X(f(x.force())); });
}
}  // namespace Detail

// The context with one field replaced by f of the old one, applied when the field is read.
template <class F, class Time, class Dyn, class Note>
Context<Time, Dyn, Note> updateDur(F f, const Context<Time, Dyn, Note>& c) {
  return {Detail::applyLater(std::move(f), c.deferredDur()), c.deferredPlayer(),
          c.deferredTranspose(), c.deferredDynamics()};
}
template <class F, class Time, class Dyn, class Note>
Context<Time, Dyn, Note> updatePlayer(F f, const Context<Time, Dyn, Note>& c) {
  return {c.deferredDur(), Detail::applyLater(std::move(f), c.deferredPlayer()),
          c.deferredTranspose(), c.deferredDynamics()};
}
template <class F, class Time, class Dyn, class Note>
Context<Time, Dyn, Note> updateTranspose(F f, const Context<Time, Dyn, Note>& c) {
  return {c.deferredDur(), c.deferredPlayer(), Detail::applyLater(std::move(f), c.deferredTranspose()),
          c.deferredDynamics()};
}
template <class F, class Time, class Dyn, class Note>
Context<Time, Dyn, Note> updateDynamics(F f, const Context<Time, Dyn, Note>& c) {
  return {c.deferredDur(), c.deferredPlayer(), c.deferredTranspose(),
          Detail::applyLater(std::move(f), c.deferredDynamics())};
}

}  // namespace Tunabel::Performance

// A context's fields. A player is taken as it is: its functions are code, and the library's own
// capture nothing.
template <class Time, class Dyn, class Note>
struct Lazy::Evaluate<Tunabel::Performance::Context<Time, Dyn, Note>> {
  static bool all(const Tunabel::Performance::Context<Time, Dyn, Note>& c) {
    const bool dur = Lazy::evaluateAll(c.deferredDur());
    const bool player = Lazy::evaluateAll(c.deferredPlayer());
    const bool transpose = Lazy::evaluateAll(c.deferredTranspose());
    return Lazy::evaluateAll(c.deferredDynamics()) && dur && player && transpose;
  }
};

// "Player.cons " and the name, never in parentheses.
template <class Time, class Dyn, class Note>
struct Text::Show<Tunabel::Performance::PlayerT<Time, Dyn, Note>> {
  static void showsPrec(int, const Tunabel::Performance::PlayerT<Time, Dyn, Note>& p, Sink& sink) {
    sink.put("Player.cons ");
    sink.put(p.name());
  }
};

template <class Time, class Dyn, class Note>
struct Text::Show<Tunabel::Performance::Context<Time, Dyn, Note>> {
  static void showsPrec(int precedence, const Tunabel::Performance::Context<Time, Dyn, Note>& c,
                        Sink& sink) {
    showRecord(precedence, "Context", sink, field("contextDur", c.contextDur()),
               field("contextPlayer", c.contextPlayer()),
               field("contextTranspose", c.contextTranspose()),
               field("contextDynamics", c.contextDynamics()));
  }
};
