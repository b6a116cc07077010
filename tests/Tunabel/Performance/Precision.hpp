#pragma once
// Test support for tables run at two precisions: exact time (durations, fraction loudness) and
// single precision (non-negative float time, float loudness). An expected number is written twice,
// as the exact fraction and as the float literal that single precision must give bit for bit.
// Performances are collected into vectors of cells, shown as text when a comparison fails.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "EventList/Timed.hpp"
#include "Lazy/List.hpp"
#include "NonNegative/Number.hpp"
#include "Ratio/Rational.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Performance.hpp"

namespace Testing {

struct Num {
  Num(int n) : exact(n), single(static_cast<float>(n)) {}  // NOLINT: whole numbers are both
  Num(Ratio::Rational exact, float single) : exact(std::move(exact)), single(single) {}
  Ratio::Rational exact;
  float single;
};

struct Exact {
  using Time = Tunabel::Basic::Duration::T;
  using Dyn = Ratio::Rational;
  static Time time(const Num& n) { return Time::fromRational(n.exact); }
  static Dyn dyn(const Num& n) { return n.exact; }
};

struct Single {
  using Time = NonNegative::T<float>;
  using Dyn = float;
  static Time time(const Num& n) { return Time::unchecked(n.single); }
  static Dyn dyn(const Num& n) { return n.single; }
};

// The cells of a performance, and the trailing time of a padded one.
template <class Time, class Body>
struct Collected {
  std::vector<EventList::Timed<Time, Body>> cells;
  std::optional<Time> trailing;
  friend bool operator==(const Collected&, const Collected&) = default;
};

template <class Time, class Body>
Collected<Time, Body> collect(const EventList::Padded<Time, Body>& xs) {
  Collected<Time, Body> out;
  for (const auto& cell : xs) {
    if (const auto* timed = std::get_if<EventList::Timed<Time, Body>>(&cell))
      out.cells.push_back(*timed);
    else
      out.trailing = std::get<EventList::Trailing<Time>>(cell).time.force();
  }
  return out;
}

template <class Time, class Body>
Collected<Time, Body> collect(const EventList::Relative<Time, Body>& xs) {
  return {Lazy::toVector(xs), std::nullopt};
}

template <class Time, class Body>
void PrintTo(const Collected<Time, Body>& c, std::ostream* os) {
  for (const auto& cell : c.cells)
    *os << "\n  " << Text::show(cell.delay) << " " << Text::show(cell.body);
  if (c.trailing) *os << "\n  | " << Text::show(*c.trailing);
}

// An expected event of the note `note` (with transposition 0) or a rest marker, after its delay.
struct Cell {
  Num delay;
  std::optional<std::tuple<Num, Num, int>> event;  // duration, loudness, note
};
inline Cell ev(Num delay, Num dur, Num dyn, int note) {
  return {std::move(delay), std::tuple<Num, Num, int>{std::move(dur), std::move(dyn), note}};
}
inline Cell marker(Num delay) {
  return {std::move(delay), std::nullopt};
}

template <class Precision>
using EventOf = Tunabel::Performance::Event<typename Precision::Time, typename Precision::Dyn, int>;

template <class Precision>
EventOf<Precision> event(const std::tuple<Num, Num, int>& e) {
  return {Precision::time(std::get<0>(e)), Precision::dyn(std::get<1>(e)), 0, std::get<2>(e)};
}

// Expected cells with optional events (rest markers) and a trailing time.
template <class Precision>
auto optionalCells(const std::vector<Cell>& cells, const Num& trailing) {
  using Time = typename Precision::Time;
  Collected<Time, std::optional<EventOf<Precision>>> out;
  for (const Cell& c : cells) {
    std::optional<EventOf<Precision>> body;
    if (c.event) body = event<Precision>(*c.event);
    out.cells.push_back({Precision::time(c.delay), body});
  }
  out.trailing = Precision::time(trailing);
  return out;
}

// Expected events after their delays, with a trailing time or none.
template <class Precision>
auto eventCells(const std::vector<Cell>& cells, const std::optional<Num>& trailing = std::nullopt) {
  using Time = typename Precision::Time;
  Collected<Time, EventOf<Precision>> out;
  for (const Cell& c : cells)
    out.cells.push_back({Precision::time(c.delay), event<Precision>(*c.event)});
  if (trailing) out.trailing = Precision::time(*trailing);
  return out;
}

}  // namespace Testing
