#pragma once
// Timed event lists: lazy lists of bodies, each after its delay from the previous body's start.
// - `Relative<Time, Body>`: (delay, body) cells and nothing after the last body.
// - `Padded<Time, Body>`: (delay, body) cells, then one final cell holding the trailing time (from
//   the last body's start to the end) as a deferred value; a list without bodies is a pause. The
//   trailing time can be dropped without computing it.
// Both can be endless; every operation reads its inputs only as far as its output is read.

#include <utility>
#include <variant>

#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"

namespace EventList {

template <class Time, class Body>
struct Timed {
  Time delay;
  Body body;
  friend bool operator==(const Timed&, const Timed&) = default;
};

// The final cell of a padded list.
template <class Time>
struct Trailing {
  Lazy::Value<Time> time;
};

template <class Time, class Body>
using Relative = Lazy::List<Timed<Time, Body>>;

template <class Time, class Body>
using PaddedCell = std::variant<Timed<Time, Body>, Trailing<Time>>;

template <class Time, class Body>
using Padded = Lazy::List<PaddedCell<Time, Body>>;

namespace Detail {

// Cells are built evaluated, so a cell's kind is known without running anything.
template <class Time, class Body>
Padded<Time, Body> consCell(PaddedCell<Time, Body> cell, Padded<Time, Body> rest) {
  return Padded<Time, Body>::cons(std::move(cell), std::move(rest));
}

template <class Time, class Body>
Padded<Time, Body> consBody(Time delay, Body body, Padded<Time, Body> rest) {
  return consCell<Time, Body>(Timed<Time, Body>{std::move(delay), std::move(body)},
                              std::move(rest));
}

template <class Time, class Body>
Padded<Time, Body> end(Lazy::Value<Time> time) {
  return consCell<Time, Body>(Trailing<Time>{std::move(time)}, {});
}

}  // namespace Detail

}  // namespace EventList

template <class Time, class Body>
struct Lazy::Evaluate<EventList::Timed<Time, Body>> {
  static bool all(const EventList::Timed<Time, Body>& x) {
    const bool delay = Lazy::evaluateAll(x.delay);
    return Lazy::evaluateAll(x.body) && delay;
  }
};

template <class Time>
struct Lazy::Evaluate<EventList::Trailing<Time>> {
  static bool all(const EventList::Trailing<Time>& x) { return Lazy::evaluateAll(x.time); }
};
