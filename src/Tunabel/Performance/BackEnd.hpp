#pragma once
// Module Tunabel.Performance.BackEnd: what a renderer receives of a performance. A back-end event
// is a duration and one note value in the renderer's own terms; a back-end performance `T` is a
// timed list of such events without trailing time, `PaddedPerformance` the same with the time from
// the last event to the end of the music. Nothing here changes the number, order or timing of
// events, and nothing rounds a time.
//
// - `eventFromPerformanceEvent(f, pe)`, `fromPerformance(f, p)`, `fromPaddedPerformance(f, q)`:
//   performance events to back-end events; the note value is f(loudness, transposition, note).
// - `mapTime(g, p)`, `mapTimePadded(g, q)`: g applied to every time and every event's duration.
// - `mapNote(h, e)`, `replaceNote(v, e)`: an event with its note value changed.
// - `toMusic(p)`: a back-end performance with exact times back as a music tree.
//
// A note value is computed when it is first read, once, so a note function that fails fails only
// where that note is used (and again at every later read). A mapped time is computed when it is
// first read as well: a delay with its cell's head, an event's duration when the duration is read,
// a padded list's trailing time when it is read. All conversions work cell by cell on demand and so
// take endless performances.

#include <compare>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "EventList/Padded.hpp"
#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Support/Fatal.hpp"
#include "Text/Record.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Context.hpp"
#include "Tunabel/Performance/Event.hpp"
#include "Tunabel/Performance/Number.hpp"

namespace Tunabel::Performance::BackEnd {

// A duration and a note value. Equality and order look at the duration first and read the note
// only between equal durations; the order is time first (unlike performance events).
template <class Time, class Note>
class Event {
 public:
  Event(Lazy::Value<Time> dur, Lazy::Value<Note> note)
      : dur_(std::move(dur)), note_(std::move(note)) {}

  // Both computed on first read (a duration given as a value is one already).
  const Time& eventDur() const { return dur_.force(); }
  const Note& eventNote() const { return note_.force(); }
  // The fields as deferred values, for building events without computing them.
  const Lazy::Value<Time>& deferredDur() const { return dur_; }
  const Lazy::Value<Note>& deferredNote() const { return note_; }

  friend bool operator==(const Event& a, const Event& b) {
    return a.eventDur() == b.eventDur() && a.eventNote() == b.eventNote();
  }

  friend std::weak_ordering operator<=>(const Event& a, const Event& b) {
    if (auto c = compareTimes(a.eventDur(), b.eventDur()); c != 0) return c;
    return std::weak_ordering(a.eventNote() <=> b.eventNote());
  }

 private:
  // Performance numbers by their total order (a NaN above all), other times by their own.
  static std::weak_ordering compareTimes(const Time& a, const Time& b) {
    if constexpr (IsNumber<Time>)
      return compareNumbers(a, b);
    else
      return std::weak_ordering(a <=> b);
  }

  Lazy::Value<Time> dur_;
  Lazy::Value<Note> note_;
};

template <class Time, class Note>
Event(Time, Note) -> Event<Time, Note>;
template <class Time, class Note>
Event(Time, Lazy::Value<Note>) -> Event<Time, Note>;

template <class Time, class Note>
using T = EventList::Relative<Time, Event<Time, Note>>;

template <class Time, class Note>
using PaddedPerformance = EventList::Padded<Time, Event<Time, Note>>;

// The note value a note function f gives for a performance event of loudness type Dyn and note type
// PerformanceNote.
template <class F, class Dyn, class PerformanceNote>
using NoteOf =
    std::decay_t<std::invoke_result_t<const F&, const Dyn&, std::int32_t, const PerformanceNote&>>;

namespace Detail {

// One note function shared by every event of a conversion, not copied into each.
template <class F, class Time, class Dyn, class Note>
Event<Time, NoteOf<F, Dyn, Note>> convert(const std::shared_ptr<const F>& f,
                                          const Performance::Event<Time, Dyn, Note>& pe) {
  using B = NoteOf<F, Dyn, Note>;
  return Event<Time, B>(
      pe.eventDur,
      Lazy::Value<B>::delay([f, dynamics = pe.eventDynamics, transpose = pe.eventTranspose,
                             note = pe.eventNote] { return B((*f)(dynamics, transpose, note)); }));
}

template <class G, class Time, class Note,
          class U = std::decay_t<std::invoke_result_t<const G&, const Time&>>>
Event<U, Note> retimed(const std::shared_ptr<const G>& g, const Event<Time, Note>& e) {
  return Event<U, Note>(
      Lazy::Value<U>::delay([g, dur = e.deferredDur()] { return U((*g)(dur.force())); }),
      e.deferredNote());
}

// A cell with its delay mapped, and its event's duration deferred.
template <class U, class G, class Time, class Note>
EventList::Timed<U, Event<U, Note>> retimedCell(
    const std::shared_ptr<const G>& g, const EventList::Timed<Time, Event<Time, Note>>& cell) {
  return {U((*g)(cell.delay)), retimed(g, cell.body)};
}

template <class U, class G, class Time, class Note>
PaddedPerformance<U, Note> mapTimePadded(std::shared_ptr<const G> g,
                                         PaddedPerformance<Time, Note> q) {
  return PaddedPerformance<U, Note>::delay([g = std::move(g), q = std::move(q)] {
    const auto* c = q.uncons();
    const auto& cell = c->head.force();
    using Cell = EventList::PaddedCell<U, Event<U, Note>>;
    if (const auto* timed = std::get_if<EventList::Timed<Time, Event<Time, Note>>>(&cell))
      return PaddedPerformance<U, Note>::cons(
          Lazy::Value<Cell>::delay([g, timed = *timed] { return Cell(retimedCell<U>(g, timed)); }),
          mapTimePadded<U>(g, c->tail));
    Lazy::Value<Time> trailing = std::get<EventList::Trailing<Time>>(cell).time;
    return EventList::Detail::end<U, Event<U, Note>>(
        Lazy::Value<U>::delay([g, trailing] { return U((*g)(trailing.force())); }));
  });
}

}  // namespace Detail

// The event's duration, and as note value f(loudness, transposition, note) of the performance
// event, computed when first read. The duration is never passed to f.
template <class F, class Time, class Dyn, class Note>
Event<Time, NoteOf<F, Dyn, Note>> eventFromPerformanceEvent(
    F f, const Performance::Event<Time, Dyn, Note>& pe) {
  return Detail::convert(std::make_shared<const F>(std::move(f)), pe);
}

// Every event converted with `eventFromPerformanceEvent`, every delay unchanged.
template <class F, class Time, class Dyn, class Note>
T<Time, NoteOf<F, Dyn, Note>> fromPerformance(F f, Performance::T<Time, Dyn, Note> p) {
  using B = NoteOf<F, Dyn, Note>;
  return Lazy::map(
      [f = std::make_shared<const F>(std::move(f))](
          const EventList::Timed<Time, Performance::Event<Time, Dyn, Note>>& cell) {
        return EventList::Timed<Time, Event<Time, B>>{cell.delay, Detail::convert(f, cell.body)};
      },
      std::move(p));
}

// Every event converted with `eventFromPerformanceEvent`, every time (the trailing one included)
// unchanged.
template <class F, class Time, class Dyn, class Note>
PaddedPerformance<Time, NoteOf<F, Dyn, Note>> fromPaddedPerformance(
    F f, Performance::PaddedPerformance<Time, Dyn, Note> q) {
  return EventList::mapBodies(
      [f = std::make_shared<const F>(std::move(f))](const Performance::Event<Time, Dyn, Note>& e) {
        return Detail::convert(f, e);
      },
      std::move(q));
}

// g applied to every delay and every event's duration; note values unchanged and unread.
template <class G, class Time, class Note,
          class U = std::decay_t<std::invoke_result_t<const G&, const Time&>>>
T<U, Note> mapTime(G g, T<Time, Note> p) {
  return Lazy::map(
      [g = std::make_shared<const G>(std::move(g))](
          const EventList::Timed<Time, Event<Time, Note>>& cell) {
        return Detail::retimedCell<U>(g, cell);
      },
      std::move(p));
}

// g applied to every time, the trailing one included, and to every event's duration.
template <class G, class Time, class Note,
          class U = std::decay_t<std::invoke_result_t<const G&, const Time&>>>
PaddedPerformance<U, Note> mapTimePadded(G g, PaddedPerformance<Time, Note> q) {
  return Detail::mapTimePadded<U>(std::make_shared<const G>(std::move(g)), std::move(q));
}

// The event with note value h(its note value), computed when first read.
template <class H, class Time, class Note,
          class B = std::decay_t<std::invoke_result_t<const H&, const Note&>>>
Event<Time, B> mapNote(H h, const Event<Time, Note>& e) {
  return Event<Time, B>(e.deferredDur(),
                        Lazy::Value<B>::delay([h = std::move(h), note = e.deferredNote()] {
                          return B(h(note.force()));
                        }));
}

// The event with note value v.
template <class B, class Time, class Note>
Event<Time, B> replaceNote(B v, const Event<Time, Note>& e) {
  return Event<Time, B>(e.deferredDur(), std::move(v));
}

namespace Detail {

// toMusic, step by step. Each step reads at most the event after the current one; the rest of a
// composition's children is a deferred list, made when a walk reaches it.
template <class Note>
struct ToMusic {
  using Duration = Basic::Duration::T;
  using Tree = Music::T<Note>;
  using Children = Lazy::List<Tree>;
  using Later = T<Duration, Note>;  // the pairs after an event

  // The music from a point on, as its enclosing composition needs it: a single note (kept deferred,
  // since it fails when used if its duration is negative), or the children of a serial or a
  // parallel node.
  struct Single {
    Lazy::Value<Tree> note;
  };
  struct InSerial {
    Children children;
  };
  struct InParallel {
    Children children;
  };
  using Piece = std::variant<Single, InSerial, InParallel>;

  static Tree tree(const Piece& piece) {
    if (const auto* single = std::get_if<Single>(&piece)) return single->note.force();
    if (const auto* serial = std::get_if<InSerial>(&piece))
      return Medium::Controlled::List::Serial(serial->children);
    return Medium::Controlled::List::Parallel(std::get<InParallel>(piece).children);
  }

  // The children a serial node splices in: those of a serial piece, else the piece itself.
  static Children serialChildren(const Piece& piece) {
    if (const auto* serial = std::get_if<InSerial>(&piece)) return serial->children;
    return Children::cons(alone(piece), {});
  }

  static Children parallelChildren(const Piece& piece) {
    if (const auto* parallel = std::get_if<InParallel>(&piece)) return parallel->children;
    return Children::cons(alone(piece), {});
  }

  static Lazy::Value<Tree> alone(const Piece& piece) {
    if (const auto* single = std::get_if<Single>(&piece)) return single->note;
    return tree(piece);
  }

  // The music of e and the events after it, e starting `delay` after the reference point.
  static Piece fromDelay(const Duration& delay, const Event<Duration, Note>& e,
                         const Later& later) {
    if (delay < Duration()) Support::fatal("Performance.toMusic: events in wrong order");
    if (delay == Duration()) return fromOnset(e, later);
    return InSerial{Children::cons(Music::rest<Note>(delay), Children::delay([e, later] {
                                     return serialChildren(fromOnset(e, later));
                                   }))};
  }

  // The music of e and the events after it, from e's onset.
  static Piece fromOnset(const Event<Duration, Note>& e, const Later& later) {
    const Duration& d = e.eventDur();
    Lazy::Value<Tree> note = Lazy::Value<Tree>::delay([d, n = e.deferredNote()] {
      if (d < Duration()) Support::fatal("Performance.toMusic: note of negative duration");
      return Music::atom<Note>(d, n.force());
    });
    const auto* next = later.uncons();
    if (!next) return Single{std::move(note)};
    const EventList::Timed<Duration, Event<Duration, Note>>& following = next->head.force();
    // A following event that starts while this note sounds shares this note's onset in a parallel
    // node; otherwise it follows the note's end in a serial one.
    if (following.delay < d)
      return InParallel{Children::cons(
          std::move(note),
          Children::delay([delay = following.delay, e = following.body, later = next->tail] {
            return parallelChildren(fromDelay(delay, e, later));
          }))};
    return InSerial{Children::cons(
        std::move(note),
        Children::delay([delay = following.delay - d, e = following.body, later = next->tail] {
          return serialChildren(fromDelay(delay, e, later));
        }))};
  }
};

}  // namespace Detail

// The back-end performance as music, one time unit being a whole note: every event a note atom,
// every gap a rest; an event that starts while the note before it sounds is placed in parallel
// with that note, with the whole rest of the performance from that event on; an empty performance
// is a rest of duration 0. Produced on demand, reading at most one event ahead, so an endless
// performance gives an endless tree. A negative delay fails with "Performance.toMusic: events in
// wrong order" where that part of the tree is reached; an event of negative duration fails with
// "Performance.toMusic: note of negative duration" where its note is used.
template <class Note>
Music::T<Note> toMusic(T<Basic::Duration::T, Note> p) {
  using Steps = Detail::ToMusic<Note>;
  const auto* first = p.uncons();
  if (!first) return Music::rest<Note>(Basic::Duration::T());
  const auto& timed = first->head.force();
  return Steps::tree(Steps::fromDelay(timed.delay, timed.body, first->tail));
}

}  // namespace Tunabel::Performance::BackEnd

// An event's duration and note, both deferred values.
template <class Time, class Note>
struct Lazy::Evaluate<Tunabel::Performance::BackEnd::Event<Time, Note>> {
  static bool all(const Tunabel::Performance::BackEnd::Event<Time, Note>& e) {
    const bool dur = Lazy::evaluateAll(e.deferredDur());
    return Lazy::evaluateAll(e.deferredNote()) && dur;
  }
};

template <class Time, class Note>
struct Text::Show<Tunabel::Performance::BackEnd::Event<Time, Note>> {
  static void showsPrec(int precedence, const Tunabel::Performance::BackEnd::Event<Time, Note>& e,
                        Sink& sink) {
    showRecord(precedence, "Event", sink, field("eventDur", e.eventDur()),
               field("eventNote", e.eventNote()));
  }
};
