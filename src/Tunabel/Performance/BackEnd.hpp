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
//
// A note value is computed when it is first read, once, so a note function that fails fails only
// where that note is used (and again at every later read). Times are computed when their cell is
// read; a padded list's trailing time when it is read. All conversions work cell by cell on demand
// and so take endless performances.

#include <compare>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "EventList/Padded.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Text/Record.hpp"
#include "Tunabel/Performance/Context.hpp"
#include "Tunabel/Performance/Event.hpp"
#include "Tunabel/Performance/Number.hpp"

namespace Tunabel::Performance::BackEnd {

// A duration and a note value. Equality and order look at the duration first and read the note
// only between equal durations; the order is time first (unlike performance events).
template <class Time, class Note>
class Event {
 public:
  Event(Time dur, Lazy::Value<Note> note) : dur_(std::move(dur)), note_(std::move(note)) {}

  const Time& eventDur() const { return dur_; }
  // Computed on first read.
  const Note& eventNote() const { return note_.force(); }
  // The note value as a deferred value, for building events without computing it.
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

  Time dur_;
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
Event<U, Note> retimed(const G& g, const Event<Time, Note>& e) {
  return Event<U, Note>(U(g(e.eventDur())), e.deferredNote());
}

template <class U, class G, class Time, class Note>
PaddedPerformance<U, Note> mapTimePadded(std::shared_ptr<const G> g,
                                         PaddedPerformance<Time, Note> q) {
  return PaddedPerformance<U, Note>::delay([g = std::move(g), q = std::move(q)] {
    const auto* c = q.uncons();
    const auto& cell = c->head.force();
    if (const auto* timed = std::get_if<EventList::Timed<Time, Event<Time, Note>>>(&cell))
      return EventList::Detail::consBody<U, Event<U, Note>>(
          U((*g)(timed->delay)), retimed(*g, timed->body), mapTimePadded<U>(g, c->tail));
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
        return EventList::Timed<U, Event<U, Note>>{U((*g)(cell.delay)),
                                                   Detail::retimed(*g, cell.body)};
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
  return Event<Time, B>(e.eventDur(),
                        Lazy::Value<B>::delay([h = std::move(h), note = e.deferredNote()] {
                          return B(h(note.force()));
                        }));
}

// The event with note value v.
template <class B, class Time, class Note>
Event<Time, B> replaceNote(B v, const Event<Time, Note>& e) {
  return Event<Time, B>(e.eventDur(), std::move(v));
}

}  // namespace Tunabel::Performance::BackEnd

template <class Time, class Note>
struct Text::Show<Tunabel::Performance::BackEnd::Event<Time, Note>> {
  static void showsPrec(int precedence, const Tunabel::Performance::BackEnd::Event<Time, Note>& e,
                        Sink& sink) {
    showRecord(precedence, "Event", sink, field("eventDur", e.eventDur()),
               field("eventNote", e.eventNote()));
  }
};
