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
// Cells are not copied on their way up: a source gives a cell of its own or of a source below it,
// and the cursor hands out that cell's event, so an event is built once, where it is played (and
// later ones are assigned over it). What a serial's context fixes for all its notes (whether its
// player plays them in place, the time of a whole note, loudness and transposition, the times of
// the last few written durations) is read or computed once, at the first note that needs it.
//
// A source whose remaining cells are another source's hands that source to its owner, so serials
// nested in their last child stay one level deep, and an endless `repeat` handed over by value
// performs in constant memory. A cursor that has failed must not be read again.

#include <array>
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
  Later() = default;                               // a computed zero
  Later(Time value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Later(Lazy::Value<Time> value)
      : deferred_(std::make_unique<Deferred>(std::move(value))) {}  // NOLINT
  Later(const Basic::Duration::T& written, Lazy::Value<Time> wholeNote)
      : deferred_(std::make_unique<Deferred>(std::move(wholeNote), written)) {}

  bool computed() const { return !deferred_; }
  const Time& value() const { return value_; }  // precondition: computed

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

// A padded cell: a body (a delay and an event, or a rest marker's delay), or the end with the
// trailing time. A cell's event, once made, stays and is assigned in place, so the next event of a
// cell takes no allocation and no destruction.
template <class Time, class Ev>
struct Cell {
  using Timed = EventList::Timed<Time, Ev>;
  enum class Kind : std::uint8_t { event, marker, end };

  Kind kind = Kind::end;
  std::optional<Timed> event;  // of the last event given in this cell
  Time markerDelay{};
  Later<Time> trailing;  // of the end

  Time& delay() { return kind == Kind::event ? event->delay : markerDelay; }
  const Time& delay() const { return kind == Kind::event ? event->delay : markerDelay; }

  void setEvent(const Time& delay, const Ev& e) {
    setEvent(delay, e.eventDur, e.eventDynamics, e.eventTranspose, e.eventNote);
  }

  // The fields of an event assigned one by one: an event's note is copied only once.
  void setEvent(const Time& delay, const Time& duration, const auto& dynamics,
                std::int32_t transpose, const auto& note) {
    kind = Kind::event;
    if (!event) {
      event.emplace(Timed{delay, Ev{duration, dynamics, transpose, note}});
      return;
    }
    event->delay = delay;
    event->body.eventDur = duration;
    event->body.eventDynamics = dynamics;
    event->body.eventTranspose = transpose;
    event->body.eventNote = note;
  }

  void setMarker(Time delay) {
    kind = Kind::marker;
    markerDelay = std::move(delay);
  }

  void setEnd(Later<Time> time) {
    kind = Kind::end;
    trailing = std::move(time);
  }
};

// The interpretation's order of simultaneous bodies: a rest marker before every event, events by
// their own order.
template <class Time, class Ev>
bool before(const Cell<Time, Ev>& a, const Cell<Time, Ev>& b) {
  using Kind = typename Cell<Time, Ev>::Kind;
  return b.kind == Kind::event && (a.kind == Kind::marker || a.event->body < b.event->body);
}

template <class Time, class Dyn, class Note>
struct Types {
  using Ev = Event<Time, Dyn, Note>;
  using Cell = Pull::Cell<Time, Ev>;
  using Kind = typename Cell::Kind;
  using Ctx = Context<Time, Dyn, Note>;
  using Map = PlayerMap<Time, Dyn, Note>;
  using Tree = Music::T<Note>;
};

// A source gives each cell as a reference to its own cell or to one given by a source it reads,
// which stays as it is until this source is read again: a reader changes its delay or moves from
// its event in place. A source that names a successor gives a cell that is not its own.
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
  virtual Cell& next() = 0;

  // Set by a source whose remaining cells are exactly another's: the owner reads that one instead.
  std::unique_ptr<Source> successor;

 protected:
  Cell own_;
};

template <class Time, class Dyn, class Note>
using Owned = std::unique_ptr<Source<Time, Dyn, Note>>;

// The next cell of an owned source, which is replaced by its successor when it names one.
template <class Time, class Dyn, class Note>
typename Types<Time, Dyn, Note>::Cell& pull(Owned<Time, Dyn, Note>& source) {
  using Cell = typename Types<Time, Dyn, Note>::Cell;
  Cell& cell = Support::deep([&]() -> Cell& { return source->next(); });
  if (source->successor) [[unlikely]]
    source = std::move(source->successor);
  return cell;
}

template <class Time, class Dyn, class Note>
Owned<Time, Dyn, Note> make(const typename Types<Time, Dyn, Note>::Map& map,
                            const Music::T<Note>& music, typename Types<Time, Dyn, Note>::Ctx c);

// Whether the context's player plays notes with the default note function, so that its event can
// be made in place.
template <class Time, class Dyn, class Note>
bool playsDefault(const PlayerT<Time, Dyn, Note>& player) {
  using Function = T<Time, Dyn, Note> (*)(const Context<Time, Dyn, Note>&,
                                          const Basic::Duration::T&, const Note&);
  const Function* f = player.playNote().template target<Function>();
  return f && *f == &Default::playNote<Time, Dyn, Note>;
}

// The cells of a padded list read from the list itself: a phrase's, or a player's notes.
template <class Time, class Dyn, class Note>
class ListSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  explicit ListSource(PaddedOptional<Time, Dyn, Note> list) : list_(std::move(list)) {}

  typename K::Cell& next() override {
    const auto* c = list_.uncons();
    const auto& cell = c->head.force();
    if (const auto* trailing = std::get_if<EventList::Trailing<Time>>(&cell)) {
      this->own_.setEnd(Later<Time>(trailing->time));
      return this->own_;
    }
    const auto& timed = std::get<0>(cell);
    if (timed.body)
      this->own_.setEvent(timed.delay, *timed.body);
    else
      this->own_.setMarker(timed.delay);
    auto rest = c->tail;
    list_ = std::move(rest);
    return this->own_;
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

  typename K::Cell& next() override {
    const auto* c = events_.uncons();
    if (!c) {
      this->own_.setEnd(std::move(length_));
      return this->own_;
    }
    const auto& e = c->head.force();
    this->own_.setEvent(e.delay, e.body);
    auto rest = c->tail;
    events_ = std::move(rest);
    return this->own_;
  }

 private:
  T<Time, Dyn, Note> events_;
  Later<Time> length_;
};

// Notes and rests played in one context. What the context fixes for all of them is found once, at
// the first note or rest that reads it: whether the player plays notes in place, the time of a
// whole note, loudness and transposition, and the times of the last few written durations (the
// same product of the same operands). It stays at its address: it refers into its context.
template <class Time, class Dyn, class Note>
class Notes {
  using K = Types<Time, Dyn, Note>;

 public:
  explicit Notes(typename K::Ctx c) : context_(std::move(c)) {}
  Notes(const Notes&) = delete;
  Notes& operator=(const Notes&) = delete;

  const typename K::Ctx& context() const { return context_; }

  // Writes the first cell of a note or rest to `first` and its length to `length`, or, for a note
  // of another player, returns the source of its cells (not read yet).
  Owned<Time, Dyn, Note> start(const Music::Primitive<Note>& atom, typename K::Cell& first,
                               Later<Time>& length) {
    if (atom.note && transpose_) [[likely]] {  // a note in place, the context's fields known
      // The note's length is the event's duration.
      const Time& duration = scaled(atom.duration);
      length = Later<Time>(duration);
      first.setEvent(zero_, duration, *dynamics_, *transpose_, *atom.note);
      return nullptr;
    }
    return startFirst(atom, first, length);
  }

 private:
  // A rest, a note of another player, or the first note in place.
  [[gnu::noinline]] Owned<Time, Dyn, Note> startFirst(const Music::Primitive<Note>& atom,
                                                      typename K::Cell& first,
                                                      Later<Time>& length) {
    if (!atom.note) {
      first.setMarker(Time{});
      // Once the whole note is known, the length cannot fail: it is computed now.
      if (!whole_ && context_.deferredDur().evaluated()) whole_ = &context_.contextDur();
      length = whole_ ? Later<Time>(scaled(atom.duration))
                      : Later<Time>(atom.duration, context_.deferredDur());
      return nullptr;
    }
    if (player_ == Player::unknown)
      player_ = playsDefault(context_.contextPlayer()) ? Player::inPlace : Player::own;
    if (player_ == Player::own)
      return std::make_unique<PlayedSource<Time, Dyn, Note>>(
          context_.contextPlayer().playNote()(context_, atom.duration, *atom.note),
          Later<Time>(atom.duration, context_.deferredDur()));
    // The context's fields, read in the default note function's order; then the note in place.
    whole_ = &context_.contextDur();
    dynamics_ = &context_.contextDynamics();
    transpose_ = &context_.deferredTranspose().force();
    zero_ = Number<Time>::fromInteger(0);
    return start(atom, first, length);
  }

  // The written duration times the whole note (known by now).
  const Time& scaled(const Basic::Duration::T& written) {
    for (Scaled& s : scaled_)
      if (s.time && s.written == written) return *s.time;
    return scaledAfresh(written);
  }

  [[gnu::noinline]] const Time& scaledAfresh(const Basic::Duration::T& written) {
    Scaled& s = scaled_[nextScaled_];
    nextScaled_ = (nextScaled_ + 1) % scaled_.size();
    s.time.reset();
    s.time.emplace(Number<Time>::fromRational(written.toNumber()) * *whole_);
    s.written = written;
    return *s.time;
  }

  enum class Player : std::uint8_t { unknown, inPlace, own };
  struct Scaled {
    Basic::Duration::T written;
    std::optional<Time> time;  // absent until computed
  };

  typename K::Ctx context_;
  Player player_ = Player::unknown;
  const Time* whole_ = nullptr;
  const Dyn* dynamics_ = nullptr;
  const std::int32_t* transpose_ = nullptr;  // set last: the note fields are known
  Time zero_{};
  std::array<Scaled, 4> scaled_{};
  std::size_t nextScaled_ = 0;
};

// A note or rest that is not the child of a serial: its first cell, then its length.
template <class Time, class Dyn, class Note>
class LeafSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  // The note or rest in place, or the source of a note of another player.
  static Owned<Time, Dyn, Note> make(const Music::Primitive<Note>& atom, typename K::Ctx c) {
    auto leaf = std::make_unique<LeafSource>();
    Notes<Time, Dyn, Note> notes(std::move(c));
    if (auto played = notes.start(atom, leaf->own_, leaf->length_)) return played;
    return leaf;
  }

  typename K::Cell& next() override {
    if (given_) this->own_.setEnd(std::move(length_));
    given_ = true;
    return this->own_;
  }

 private:
  Later<Time> length_;
  bool given_ = false;
};

// The trailing times of the children of a serial that ended since its last body, to be summed left
// to right: computed ones are summed as they come until a deferred one comes, which is kept with
// all after it.
template <class Time>
class Pending {
 public:
  bool empty() const { return !sum_ && kept_.empty(); }

  void clear() {
    sum_.reset();
    kept_.clear();
  }

  void add(Later<Time>&& time) {
    if (kept_.empty() && time.computed())
      sum_ = plus(sum_, time.value());
    else
      kept_.push_back(std::move(time));
  }

  Time sum() const {  // precondition: not empty
    if (kept_.empty()) return *sum_;
    return sumKept();
  }

  // The whole sum, deferred when it needs a deferred time.
  Later<Time> take() {
    if (kept_.empty()) return Later<Time>(sum_.value_or(Time{}));
    if (!sum_ && kept_.size() == 1) return std::move(kept_.front());
    return Later<Time>(Lazy::Value<Time>::delay(
        [pending = std::make_shared<Pending>(std::move(*this))] { return pending->sumKept(); }));
  }

 private:
  [[gnu::noinline]] Time sumKept() const {
    Time total = sum_ ? *sum_ : kept_.front().force();
    for (std::size_t i = sum_ ? 0 : 1; i < kept_.size(); ++i) total = total + kept_[i].force();
    return total;
  }

  std::optional<Time> sum_;  // of the computed times before the first deferred one
  std::vector<Later<Time>> kept_;
};

// The serial: the children's cells one after another, notes and rests played in place. The
// trailing times of children that ended are summed when a body after them needs them, or at the
// end; an end after several children is deferred when a deferred time is among them.
template <class Time, class Dyn, class Note>
class ConcatSource final : public Source<Time, Dyn, Note> {
  using K = Types<Time, Dyn, Note>;

 public:
  ConcatSource(const typename K::Map& map, Lazy::List<typename K::Tree> children, typename K::Ctx c)
      : map_(map), rest_(std::move(children)), notes_(std::move(c)) {}

  ~ConcatSource() override {
    Support::whenDeep([this] { source_.reset(); });
  }

  typename K::Cell& next() override {
    pending_.clear();
    if (hasLength_ && length_.computed())
      if (typename K::Cell* cell = nextAfterInPlace()) return *cell;
    for (;;) {
      if (hasLength_) {  // the note or rest given last has ended
        pending_.add(std::move(length_));
        hasLength_ = false;
      } else if (source_) {
        typename K::Cell& cell = pull(source_);
        if (cell.kind != K::Kind::end) {
          addPending(cell);
          // The last child's cells after its first body are the serial's own.
          if (rest_.knownEmpty()) this->successor = std::move(source_);
          return cell;
        }
        pending_.add(std::move(cell.trailing));
        source_.reset();
      }
      const auto* child = rest_.uncons();
      if (!child) {
        this->own_.setEnd(pending_.take());
        return this->own_;
      }
      const typename K::Tree& music = child->head.force();
      if (music.node().index() != 0)
        source_ = Pull::make<Time, Dyn, Note>(map_, music, notes_.context());
      else
        source_ = notes_.start(std::get<0>(music.node()).element, this->own_, length_);
      // The child is not read again: the step lets go of it (of its chunk once all is passed).
      rest_ = child->tail;
      if (!source_) {  // a note or rest played in place
        hasLength_ = true;
        if (!pending_.empty()) addPending(this->own_.delay());
        return this->own_;
      }
    }
  }

 private:
  // The common step, a note or rest in place after one in place whose length is computed: the
  // time before it is that length alone, added as the pending sum would add it. Null, with nothing
  // read, for any other next child; null too for a note of another player, whose source is then
  // set with the length pending.
  typename K::Cell* nextAfterInPlace() {
    const auto* child = rest_.uncons();
    if (!child) return nullptr;
    const typename K::Tree& music = child->head.force();
    if (music.node().index() != 0) return nullptr;
    const Time ended = length_.value();
    source_ = notes_.start(std::get<0>(music.node()).element, this->own_, length_);
    rest_ = child->tail;
    if (source_) {
      pending_.add(Later<Time>(ended));
      hasLength_ = false;
      return nullptr;
    }
    this->own_.delay() = ended + this->own_.delay();
    return &this->own_;
  }

  void addPending(typename K::Cell& cell) {
    if (!pending_.empty()) addPending(cell.delay());
  }
  void addPending(Time& delay) { delay = pending_.sum() + delay; }

  const typename K::Map& map_;
  Lazy::List<typename K::Tree> rest_;
  Notes<Time, Dyn, Note> notes_;
  bool hasLength_ = false;
  Later<Time> length_;             // of the note or rest given last, in place
  Owned<Time, Dyn, Note> source_;  // of the child being read, when it is not in place
  Pending<Time> pending_;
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

  Cell& next() override {
    if (!hx_) hx_ = &pull(x_);
    if (!hy_) hy_ = &pull(y_);
    const Time xt = xLead_ ? *xLead_ : lead(*hx_);
    const Time yt = yLead_ ? *yLead_ : lead(*hy_);
    const bool xEnds = hx_->kind == K::Kind::end, yEnds = hy_->kind == K::Kind::end;
    if (xt < yt) {
      if (xEnds) return withLead(xt + (yt - xt), *hy_, y_);
      return give(hx_, xLead_, xt, yLead_, yt - xt);
    }
    if (yt < xt) {
      if (yEnds) return withLead(yt + (xt - yt), *hx_, x_);
      return give(hy_, yLead_, yt, xLead_, xt - yt);
    }
    if (xEnds) return withLead(xt + (yt - xt), *hy_, y_);
    if (yEnds) return withLead(yt + (xt - yt), *hx_, x_);
    if (before(*hx_, *hy_)) return give(hx_, xLead_, xt, yLead_, Time{});
    return give(hy_, yLead_, yt, xLead_, Time{});
  }

 private:
  static Time lead(const Cell& cell) {
    return cell.kind == K::Kind::end ? cell.trailing.force() : cell.delay();
  }

  // One side's held cell at `at`, the other side's held cell `left` ahead of it.
  static Cell& give(Cell*& held, std::optional<Time>& lead, const Time& at,
                    std::optional<Time>& otherLead, Time left) {
    Cell& out = *std::exchange(held, nullptr);
    out.delay() = at;
    lead.reset();
    otherLead = std::move(left);
    return out;
  }

  // The other side alone from here, its first time replaced: its held cell is not this source's.
  Cell& withLead(Time lead, Cell& held, Owned<Time, Dyn, Note>& side) {
    if (held.kind == K::Kind::end) {
      this->own_.setEnd(Later<Time>(std::move(lead)));
      return this->own_;
    }
    held.delay() = std::move(lead);
    this->successor = std::move(side);
    return held;
  }

  Owned<Time, Dyn, Note> x_, y_;
  Cell* hx_ = nullptr;  // the first cell of each side, held until it is given
  Cell* hy_ = nullptr;
  std::optional<Time> xLead_, yLead_;
};

// The end of a performance without bodies.
template <class Time, class Dyn, class Note>
class PauseSource final : public Source<Time, Dyn, Note> {
 public:
  typename Types<Time, Dyn, Note>::Cell& next() override {
    this->own_.setEnd(Later<Time>(Time{}));
    return this->own_;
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

  typename K::Cell& next() override {
    Owned<Time, Dyn, Note> merged = std::make_unique<PauseSource<Time, Dyn, Note>>();
    for (const typename K::Tree& child : children_)
      merged = std::make_unique<MergeSource<Time, Dyn, Note>>(
          std::move(merged), Pull::make<Time, Dyn, Note>(map_, child, context_));
    children_ = {};
    typename K::Cell& cell = pull(merged);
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
      case 0:
        return LeafSource<Time, Dyn, Note>::make(std::get<0>(node->node()).element, std::move(c));
      case 1:
        return std::make_unique<ConcatSource<Time, Dyn, Note>>(
            map, std::get<1>(node->node()).children, std::move(c));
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
    using Kind = typename Detail::Pull::Types<Time, Dyn, Note>::Kind;
    if (!source_) return nullptr;
    std::optional<Time> carry;
    for (;;) {
      auto& cell = Detail::Pull::pull(source_);
      if (cell.kind == Kind::end) {
        source_.reset();  // the trailing time is dropped unread
        return nullptr;
      }
      if (!carry && cell.kind == Kind::event) return &*cell.event;  // its delay as it is
      Time delay = Detail::Pull::plus(carry, cell.delay());
      if (cell.kind == Kind::event) {
        cell.event->delay = std::move(delay);
        return &*cell.event;
      }
      carry = std::move(delay);
    }
  }

 private:
  std::unique_ptr<PlayerMap<Time, Dyn, Note>> map_;  // at a fixed address: sources refer to it
  Detail::Pull::Owned<Time, Dyn, Note> source_;
};

}  // namespace Tunabel::Performance
