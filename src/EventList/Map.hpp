#pragma once
// Maps over padded lists (see Timed.hpp) that look beyond one cell. Function objects; call them
// qualified (`EventList::mapWithOffset`). Like the operations of Padded.hpp they produce cells on
// demand, hold plain times and tails only, and add times left to right.
//
// - `mapWithOffset(onBody, onTime, xs)`: every body and every time after a body is mapped together
//   with the body's offset, the sum of the times between the first body and it.
// - `mapInitRuns(f, xs)`: f applied to every body outside the last run of simultaneous bodies.

#include <type_traits>
#include <utility>
#include <variant>

#include "EventList/Timed.hpp"

namespace EventList {

namespace Detail {

struct MapWithOffset {
  // A body at offset s becomes onBody(s, body) and the time after it onTime(s, time), the trailing
  // time included (when it is read); the leading time stays. Offsets add the times as they were
  // before the map, and a cell's time is mapped before its body.
  template <
      class OnBody, class OnTime, class Time, class Body,
      class Result = std::decay_t<std::invoke_result_t<const OnBody&, const Time&, const Body&>>>
  Padded<Time, Result> operator()(OnBody onBody, OnTime onTime, Padded<Time, Body> xs) const {
    return Padded<Time, Result>::delay([onBody = std::move(onBody), onTime = std::move(onTime),
                                        xs = std::move(xs)] {
      const auto* c = xs.uncons();
      if (const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force())) {
        const Time start{};
        Result body = onBody(start, timed->body);
        return consBody<Time, Result>(timed->delay, std::move(body),
                                      after<Time, Body, Result>(onBody, onTime, start, c->tail));
      }
      return end<Time, Result>(std::get<Trailing<Time>>(c->head.force()).time);
    });
  }

 private:
  // The cells after the body at `offset`.
  template <class Time, class Body, class Result, class OnBody, class OnTime>
  static Padded<Time, Result> after(const OnBody& onBody, const OnTime& onTime, Time offset,
                                    Padded<Time, Body> xs) {
    return Padded<Time, Result>::delay(
        [onBody, onTime, offset = std::move(offset), xs = std::move(xs)]() -> Padded<Time, Result> {
          const auto* c = xs.uncons();
          if (const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force())) {
            Time delay = onTime(offset, timed->delay);
            Time next = offset + timed->delay;
            Result body = onBody(next, timed->body);
            return consBody<Time, Result>(
                std::move(delay), std::move(body),
                after<Time, Body, Result>(onBody, onTime, std::move(next), c->tail));
          }
          Lazy::Value<Time> trailing = std::get<Trailing<Time>>(c->head.force()).time;
          return end<Time, Result>(Lazy::Value<Time>::delay(
              [onTime, offset, trailing] { return Time(onTime(offset, trailing.force())); }));
        });
  }
};

struct MapInitRuns {
  // A run of simultaneous bodies is a body with every following body whose time before it is not
  // greater than zero; the first body opens a run whatever its time. f (from Body to Body) is
  // applied to every body of every run but the last. Whether a run is the last is known once the
  // body after it, or the end, is read: that far ahead the list is read when the run's first body
  // is. The last run and the end are the input's own cells.
  template <class F, class Time, class Body>
  Padded<Time, Body> operator()(F f, Padded<Time, Body> xs) const {
    return step(std::move(f), std::move(xs), false);
  }

 private:
  template <class F, class Time, class Body>
  static Padded<Time, Body> step(F f, Padded<Time, Body> xs, bool inChangedRun) {
    return Padded<Time, Body>::delay(
        [f = std::move(f), xs = std::move(xs), inChangedRun]() -> Padded<Time, Body> {
          const auto* c = xs.uncons();
          const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force());
          if (!timed) return xs;
          if (!inChangedRun || Time{} < timed->delay) {
            // A new run: look for a later onset.
            for (Padded<Time, Body> rest = c->tail;;) {
              const auto* r = rest.uncons();
              const auto* next = std::get_if<Timed<Time, Body>>(&r->head.force());
              if (!next) return xs;
              if (Time{} < next->delay) break;
              rest = Padded<Time, Body>(r->tail);
            }
          }
          return consBody<Time, Body>(timed->delay, f(timed->body), step(f, c->tail, true));
        });
  }
};

}  // namespace Detail

inline constexpr Detail::MapWithOffset mapWithOffset{};
inline constexpr Detail::MapInitRuns mapInitRuns{};

}  // namespace EventList
