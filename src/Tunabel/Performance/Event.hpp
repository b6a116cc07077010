#pragma once
// A performance event: one sounding note with its own duration, loudness factor and
// transposition. It does not hold its start: the list that carries it does. Events are ordered by
// note, then loudness, transposition and duration (the note decides first); equality compares the
// four fields in declaration order. Both agree whenever the field types' orders agree with their
// equalities.

#include <compare>
#include <cstdint>

#include "Text/Record.hpp"
#include "Tunabel/Performance/Number.hpp"

namespace Tunabel::Performance {

template <class Time, class Dyn, class Note>
struct Event {
  Time eventDur;
  Dyn eventDynamics;
  std::int32_t eventTranspose;
  Note eventNote;

  friend bool operator==(const Event& a, const Event& b) {
    return a.eventDur == b.eventDur && a.eventDynamics == b.eventDynamics &&
           a.eventTranspose == b.eventTranspose && a.eventNote == b.eventNote;
  }

  friend std::weak_ordering operator<=>(const Event& a, const Event& b) {
    if (auto c = std::weak_ordering(a.eventNote <=> b.eventNote); c != 0) return c;
    if (auto c = compareNumbers(a.eventDynamics, b.eventDynamics); c != 0) return c;
    if (auto c = a.eventTranspose <=> b.eventTranspose; c != 0) return c;
    return compareNumbers(a.eventDur, b.eventDur);
  }
};

}  // namespace Tunabel::Performance

template <class Time, class Dyn, class Note>
struct Text::Show<Tunabel::Performance::Event<Time, Dyn, Note>> {
  static void showsPrec(int precedence, const Tunabel::Performance::Event<Time, Dyn, Note>& e,
                        Sink& sink) {
    showRecord(precedence, "Event", sink, field("eventDur", e.eventDur),
               field("eventDynamics", e.eventDynamics), field("eventTranspose", e.eventTranspose),
               field("eventNote", e.eventNote));
  }
};
