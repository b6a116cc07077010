#pragma once
// A pull cursor over a performance: `next()` gives the events of `fromMusic(map, context, music)`
// one at a time, equal to them bit for bit, computed in the same order and failing with the same
// messages, but without a lazy cell per event. Consumers that read a performance once, in order
// (the MIDI writers), use it instead of the list.
//
// The music is walked by a small tree of sources, one per serial, parallel or phrase node that is
// being performed: a serial keeps the tail of its children and plays notes and rests in place; a
// parallel merges its children two by two in the order of the list's fold; a phrase is handed to
// its player and read from the list the player returns. The notes of the default player's note
// function (the default and fancy players) are played in place, those of any other player by
// reading its list. Every time sum is taken as the list operations take it, left to right.
//
// A source whose remaining cells are another source's hands that source to its owner, so serials
// nested in their last child stay one level deep, and an endless `repeat` handed over by value
// performs in constant memory. A cursor that has failed must not be read again.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "EventList/Timed.hpp"
#include "Support/Stack.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance.hpp"
#include "Tunabel/Performance/Default.hpp"

namespace Tunabel::Performance {

namespace Detail::Pull {

// A time that may not be needed: a computed value, or a deferred one (any lazy value, or a written
// duration in a context whose whole note is not read yet: a rest's length, kept without a closure).
// Computed values, the common case, move as plainly as the time itself.
template <class Time>
class Later {
 public:
  Later(Time value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Later(Lazy::Value<Time> value) : deferred_(std::make_unique<Deferred>(std::move(value))) {}  // NOLINT
  Later(const Basic::Duration::T& written, Lazy::Value<Time> wholeNote)
      : deferred_(std::make_unique<Deferred>(std::move(wholeNote), written)) {}

  Time force() const {
    if (!deferred_) return value_;
    if (!deferred_->written) return deferred_->value.force();
    return Time(Number<Time>::fromRational(deferred_->written->toNumber()) *
                deferred_->value.force());
  }

 private:
  struct Deferred {
    Lazy::Value<Time> value;
    std::optional<Basic::Duration::T> written;
  };
  Time value_{};
  std::unique_ptr<Deferred> deferred_;
};

template <class Time>
Time plus(const std::optional<Time>& carry, const Time& t) {
  return carry ? *carry + t : t;
}

template <class Time, class Dyn, class Note>
struct Types {
  using Ev = Event<Time, Dyn, Note>;
  using Body = std::optional<Ev>;
  using Timed = EventList::Timed<Time, Body>;
  // A padded cell: a (delay, optional event), or the end with the trailing time.
  using Cell = std::variant<Timed, Later<Time>>;
  using Ctx = Context<Time, Dyn, Note>;
  using Map = PlayerMap<Time, Dyn, Note>;
  using Tree = Music::T<Note>;
};

template <class Time, class Dyn, class Note>
class Source {
 public:
  using Cell = typename Types<Time, Dyn, Note>::Cell;

  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  virtual ~Source() {
    Support::whenDeep([this] { successor.reset(); });
  }

  // The next cell; after the end it is not called again.
  virtual Cell next() = 0;

  // Set by a source whose remaining cells are exactly another's: the owner reads that one instead.
  std::unique_ptr<Source> successor;
};

template <class Time, class Dyn, class Note>
using Owned = std::unique_ptr<Source<Time, Dyn, Note>>;

// The next cell of an owned source, which is replaced by its successor when it names one.
template <class Time, class Dyn, class Note>
typename Types<Time, Dyn, Note>::Cell pull(Owned<Time, Dyn, Note>& source) {
  auto cell = Support::deep([&] { return source->next(); });
  if (source->successor) source = std::move(source->successor);
  return cell;
}

template <class Time, class Dyn, class Note>
Owned<Time, Dyn, Note> make(const typename Types<Time, Dyn, Note>::Map& map,
                            const Music::T<Note>& music, typename Types<Time, Dyn, Note>::Ctx c);

// Whether the context's player plays notes with the default note function, so that its event can
// be made in place.
template <class Time, class Dyn, class Note>
bool playsDefault(const PlayerT<Time, Dyn, Note>& player) {
  using Function = T<Time, Dyn, Note> (*)(const Context<Time, Dyn, Note>&, const Basic::Duration::T&,
                                          const Note&);
  const Function* f = player.playNote().template target<Function>();
  return f && *f == &Default::playNote<Time, Dyn, Note>;
}

// The cells of a padded list read from the list itself: a phrase's, or a player's notes.
template <class Time, class Dyn, class Note>
class ListSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  explicit ListSource(PaddedOptional<Time, Dyn, Note> list) : list_(std::move(list)) {}

  typename K::Cell next() override {
    const auto* c = list_.uncons();
    const auto& cell = c->head.force();
    if (const auto* trailing = std::get_if<EventList::Trailing<Time>>(&cell))
      return Later<Time>(trailing->time);
    typename K::Cell result = std::get<typename K::Timed>(cell);
    auto rest = c->tail;
    list_ = std::move(rest);
    return result;
  }

 private:
  PaddedOptional<Time, Dyn, Note> list_;
};

// A note of another player: the player's events as present bodies, then the note's length.
template <class Time, class Dyn, class Note>
class PlayedSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  PlayedSource(T<Time, Dyn, Note> events, Later<Time> length)
      : events_(std::move(events)), length_(std::move(length)) {}

  typename K::Cell next() override {
    const auto* c = events_.uncons();
    if (!c) return std::move(length_);
    const auto& e = c->head.force();
    typename K::Cell result = typename K::Timed{e.delay, e.body};
    auto rest = c->tail;
    events_ = std::move(rest);
    return result;
  }

 private:
  T<Time, Dyn, Note> events_;
  Later<Time> length_;
};

// A note or a rest: its first cell and its length, or, for a note of another player, a source
// of its cells (not read yet).
template <class Time, class Dyn, class Note>
struct Started {
  using K = Types<Time, Dyn, Note>;
  std::optional<typename K::Timed> first;
  std::optional<Later<Time>> length;
  Owned<Time, Dyn, Note> source;
};

template <class Time, class Dyn, class Note>
Started<Time, Dyn, Note> start(const Music::Primitive<Note>& atom,
                               const typename Types<Time, Dyn, Note>::Ctx& c) {
  using K = Types<Time, Dyn, Note>;
  Started<Time, Dyn, Note> s;
  if (!atom.note) {
    s.first.emplace(typename K::Timed{Time{}, std::nullopt});
    // Once the whole note is known, the length cannot fail: it is computed now.
    if (c.deferredDur().evaluated())
      s.length.emplace(Time(Number<Time>::fromRational(atom.duration.toNumber()) * c.contextDur()));
    else
      s.length.emplace(atom.duration, c.deferredDur());
    return s;
  }
  const PlayerT<Time, Dyn, Note>& player = c.contextPlayer();
  if (!playsDefault(player)) {
    s.source = std::make_unique<PlayedSource<Time, Dyn, Note>>(
        player.playNote()(c, atom.duration, *atom.note), Later<Time>(atom.duration, c.deferredDur()));
    return s;
  }
  // What the default note function makes; the note's length is the event's duration.
  typename K::Ev e{Time(Number<Time>::fromRational(atom.duration.toNumber()) * c.contextDur()),
                   c.contextDynamics(), c.contextTranspose(), *atom.note};
  s.length.emplace(e.eventDur);
  s.first.emplace(typename K::Timed{Number<Time>::fromInteger(0), std::move(e)});
  return s;
}

// A note or rest that is not the child of a serial.
template <class Time, class Dyn, class Note>
class LeafSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  explicit LeafSource(Started<Time, Dyn, Note> s) : s_(std::move(s)) {}

  typename K::Cell next() override {
    if (s_.first) {
      typename K::Cell cell = std::move(*s_.first);
      s_.first.reset();
      return cell;
    }
    return std::move(*s_.length);
  }

 private:
  Started<Time, Dyn, Note> s_;
};

// The serial: the children's cells one after another, notes and rests played in place. The
// trailing times of children that ended are summed when a body after them needs them, or at the
// end; an end after several children is deferred.
template <class Time, class Dyn, class Note>
class ConcatSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  ConcatSource(const typename K::Map& map, Lazy::List<typename K::Tree> children,
               typename K::Ctx c)
      : map_(map), rest_(std::move(children)), context_(std::move(c)) {}

  ~ConcatSource() override {
    Support::whenDeep([this] { source_.reset(); });
  }

  typename K::Cell next() override {
    pending_.clear();
    for (;;) {
      if (length_) {  // the note or rest given last has ended
        pending_.push_back(std::move(*length_));
        length_.reset();
      } else if (source_) {
        typename K::Cell cell = pull(source_);
        if (auto* timed = std::get_if<typename K::Timed>(&cell)) {
          addPending(*timed);
          // The last child's cells after its first body are the serial's own.
          if (rest_.knownEmpty()) this->successor = std::move(source_);
          return cell;
        }
        pending_.push_back(std::move(std::get<Later<Time>>(cell)));
        source_.reset();
      }
      const Lazy::List<typename K::Tree> here = std::move(rest_);
      const auto* child = here.uncons();
      if (!child) return end();
      rest_ = child->tail;
      const typename K::Tree& music = child->head.force();
      if (music.node().index() != 0) {
        source_ = make<Time, Dyn, Note>(map_, music, context_);
        continue;
      }
      Started<Time, Dyn, Note> s = start<Time, Dyn, Note>(std::get<0>(music.node()).element, context_);
      if (s.source) {
        source_ = std::move(s.source);
        continue;
      }
      length_ = std::move(s.length);
      addPending(*s.first);
      return std::move(*s.first);
    }
  }

 private:
  static Time sum(const std::vector<Later<Time>>& times) {
    Time total = times.front().force();
    for (std::size_t i = 1; i < times.size(); ++i) total = total + times[i].force();
    return total;
  }

  void addPending(typename K::Timed& timed) {
    if (!pending_.empty()) timed.delay = sum(pending_) + timed.delay;
  }

  typename K::Cell end() {
    if (pending_.empty()) return Later<Time>(Time{});
    if (pending_.size() == 1) return std::move(pending_.front());
    return Later<Time>(Lazy::Value<Time>::delay(
        [pending = std::make_shared<std::vector<Later<Time>>>(std::move(pending_))] {
          return sum(*pending);
        }));
  }

  const typename K::Map& map_;
  Lazy::List<typename K::Tree> rest_;
  typename K::Ctx context_;
  std::optional<Later<Time>> length_;  // of the note or rest given last, in place
  Owned<Time, Dyn, Note> source_;      // of the child being read, when it is not in place
  std::vector<Later<Time>> pending_;
};

// Two performances merged in time order, exactly as `EventList::merge` with the interpretation's
// order (a rest marker first, then by event) merges them: each side's first cell is held until it
// is given, with what is left of its lead.
template <class Time, class Dyn, class Note>
class MergeSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;
  using Cell = typename K::Cell;

 public:
  MergeSource(Owned<Time, Dyn, Note> x, Owned<Time, Dyn, Note> y)
      : x_(std::move(x)), y_(std::move(y)) {}

  ~MergeSource() override {
    Support::whenDeep([this] {
      x_.reset();
      y_.reset();
    });
  }

  Cell next() override {
    if (!hx_) hx_.emplace(pull(x_));
    if (!hy_) hy_.emplace(pull(y_));
    const Time xt = xLead_ ? *xLead_ : lead(*hx_);
    const Time yt = yLead_ ? *yLead_ : lead(*hy_);
    auto* a = std::get_if<typename K::Timed>(&*hx_);
    auto* b = std::get_if<typename K::Timed>(&*hy_);
    if (xt < yt) {
      if (!a) return withLead(xt + (yt - xt), *hy_, y_);
      return fromX(xt, yt - xt, *a);
    }
    if (yt < xt) {
      if (!b) return withLead(yt + (xt - yt), *hx_, x_);
      return fromY(yt, xt - yt, *b);
    }
    if (!a) return withLead(xt + (yt - xt), *hy_, y_);
    if (!b) return withLead(yt + (xt - yt), *hx_, x_);
    if (Interpreter<Time, Dyn, Note>::before(a->body, b->body)) return fromX(xt, Time{}, *a);
    return fromY(yt, Time{}, *b);
  }

 private:
  static Time lead(const Cell& cell) {
    if (const auto* timed = std::get_if<typename K::Timed>(&cell)) return timed->delay;
    return std::get<Later<Time>>(cell).force();
  }

  Cell fromX(const Time& at, Time yLeft, typename K::Timed& a) {
    Cell out = typename K::Timed{at, std::move(a.body)};
    hx_.reset();
    xLead_.reset();
    yLead_ = std::move(yLeft);
    return out;
  }

  Cell fromY(const Time& at, Time xLeft, typename K::Timed& b) {
    Cell out = typename K::Timed{at, std::move(b.body)};
    hy_.reset();
    yLead_.reset();
    xLead_ = std::move(xLeft);
    return out;
  }

  // The other side alone from here, its first time replaced.
  Cell withLead(Time lead, Cell& held, Owned<Time, Dyn, Note>& side) {
    auto* timed = std::get_if<typename K::Timed>(&held);
    if (!timed) return Later<Time>(std::move(lead));
    Cell out = typename K::Timed{std::move(lead), std::move(timed->body)};
    this->successor = std::move(side);
    return out;
  }

  Owned<Time, Dyn, Note> x_, y_;
  std::optional<Cell> hx_, hy_;
  std::optional<Time> xLead_, yLead_;
};

// The end of a performance without bodies.
template <class Time, class Dyn, class Note>
class PauseSource final : public Source<Time, Dyn, Note> {
 public:
  typename Types<Time, Dyn, Note>::Cell next() override {
    return Later<Time>(Time{});
  }
};

// The parallel: when first read, every child starts and the children are merged one by one into
// the merge of those before them, from a pause of zero; the merges then stand in its place.
template <class Time, class Dyn, class Note>
class ParallelSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  ParallelSource(const typename K::Map& map, Lazy::List<typename K::Tree> children,
                 typename K::Ctx c)
      : map_(map), children_(std::move(children)), context_(std::move(c)) {}

  typename K::Cell next() override {
    Owned<Time, Dyn, Note> merged = std::make_unique<PauseSource<Time, Dyn, Note>>();
    for (const typename K::Tree& child : children_)
      merged = std::make_unique<MergeSource<Time, Dyn, Note>>(
          std::move(merged), make<Time, Dyn, Note>(map_, child, context_));
    children_ = {};
    typename K::Cell cell = pull(merged);
    this->successor = std::move(merged);
    return cell;
  }

 private:
  const typename K::Map& map_;
  Lazy::List<typename K::Tree> children_;
  typename K::Ctx context_;
};

// The source of a piece of music: controls other than phrases only change the context.
template <class Time, class Dyn, class Note>
Owned<Time, Dyn, Note> make(const typename Types<Time, Dyn, Note>::Map& map,
                            const Music::T<Note>& music, typename Types<Time, Dyn, Note>::Ctx c) {
  using Interpret = Interpreter<Time, Dyn, Note>;
  const Music::T<Note>* node = &music;
  for (;;) {
    switch (node->node().index()) {
      case 0: {
        auto s = start<Time, Dyn, Note>(std::get<0>(node->node()).element, c);
        if (s.source) return std::move(s.source);
        return std::make_unique<LeafSource<Time, Dyn, Note>>(std::move(s));
      }
      case 1:
        return std::make_unique<ConcatSource<Time, Dyn, Note>>(map, std::get<1>(node->node()).children,
                                                               std::move(c));
      case 2:
        return std::make_unique<ParallelSource<Time, Dyn, Note>>(
            map, std::get<2>(node->node()).children, std::move(c));
      default: {
        const auto& control = std::get<3>(node->node());
        if (std::holds_alternative<Music::Control::Phrase>(*control.control))
          return std::make_unique<ListSource<Time, Dyn, Note>>(
              Interpret::phrase(map, *control.control, control.subtree, c).padded);
        c = Interpret::within(map, *control.control, c);
        node = &control.subtree;
      }
    }
  }
}

}  // namespace Detail::Pull

// The events of `fromMusic(map, context, music)`, read one at a time: `next()` gives the next
// (delay, event), the caller's to read or move from until the following call, or null after the
// last.
template <class Time, class Dyn, class Note>
class Cursor {
 public:
  using Timed = EventList::Timed<Time, Event<Time, Dyn, Note>>;

  Cursor(PlayerMap<Time, Dyn, Note> map, const Context<Time, Dyn, Note>& context,
         Music::T<Note> music)
      : map_(std::make_unique<PlayerMap<Time, Dyn, Note>>(std::move(map))) {
    const Music::T<Note> held = std::move(music);  // released here: the sources hold what they need
    source_ = Detail::Pull::make<Time, Dyn, Note>(*map_, held, context);
  }

  Timed* next() {
    using K = Detail::Pull::Types<Time, Dyn, Note>;
    if (!source_) return nullptr;
    std::optional<Time> carry;
    for (;;) {
      typename K::Cell cell = Detail::Pull::pull(source_);
      auto* timed = std::get_if<typename K::Timed>(&cell);
      if (!timed) {
        source_.reset();  // the trailing time is dropped unread
        return nullptr;
      }
      Time delay = Detail::Pull::plus(carry, timed->delay);
      if (timed->body) {
        current_.emplace(Timed{std::move(delay), std::move(*timed->body)});
        return &*current_;
      }
      carry = std::move(delay);
    }
  }

 private:
  std::unique_ptr<PlayerMap<Time, Dyn, Note>> map_;  // at a fixed address: sources refer to it
  Detail::Pull::Owned<Time, Dyn, Note> source_;
  std::optional<Timed> current_;
};

}  // namespace Tunabel::Performance
