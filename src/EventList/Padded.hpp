#pragma once
// Operations on timed event lists (see Timed.hpp). They are function objects; call them qualified
// (`EventList::merge`). Each produces its cells on demand; a walk that passes cells without output
// (absent bodies, lists without bodies) loops inside one computation, and generator state holds
// plain times and tails only.
//
// Times need `+`, `-` (of a smaller from a larger), `<`, and a default value that is zero. Sums
// are taken left to right in list order, so results are reproducible bit for bit.

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "EventList/Timed.hpp"

namespace EventList {

// A pause: no bodies, only the trailing time.
template <class Body, class Time>
Padded<Time, Body> pause(Lazy::Value<Time> time) {
  return Detail::end<Time, Body>(std::move(time));
}

namespace Detail {

template <class Time, class Body>
Time leadOf(const PaddedCell<Time, Body>& cell) {
  if (const auto* timed = std::get_if<Timed<Time, Body>>(&cell)) return timed->delay;
  return std::get<Trailing<Time>>(cell).time.force();
}

// xs whose first time (the delay of its first body, or its trailing time) is `lead`.
template <class Time, class Body>
Padded<Time, Body> withLead(Time lead, const Padded<Time, Body>& xs) {
  const auto* c = xs.uncons();
  if (const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force()))
    return consBody(std::move(lead), timed->body, c->tail);
  return end<Time, Body>(Lazy::Value<Time>(std::move(lead)));
}

// Deferred times in order, the first held in place (most runs of ended lists are one list long).
template <class Time>
class DeferredTimes {
 public:
  bool empty() const { return !first_; }
  bool single() const { return first_ && more_.empty(); }
  const Lazy::Value<Time>& front() const { return *first_; }
  void push(Lazy::Value<Time> t) {
    if (!first_)
      first_.emplace(std::move(t));
    else
      more_.push_back(std::move(t));
  }
  // The sum, left to right, of an optional plain time and these (at least one of them).
  Time sum(const std::optional<Time>& carry) const {
    Time total = carry ? *carry + first_->force() : first_->force();
    for (const auto& t : more_) total = total + t.force();
    return total;
  }

 private:
  std::optional<Lazy::Value<Time>> first_;
  std::vector<Lazy::Value<Time>> more_;
};

template <class Time>
Time plus(const std::optional<Time>& carry, const Time& t) {
  return carry ? *carry + t : t;
}

struct Delay {
  // xs started `time` later.
  template <class Time, class Body>
  Padded<Time, Body> operator()(Time time, Padded<Time, Body> xs) const {
    return Padded<Time, Body>::delay([time = std::move(time), xs = std::move(xs)] {
      const auto* c = xs.uncons();
      if (const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force()))
        return consBody(time + timed->delay, timed->body, c->tail);
      Lazy::Value<Time> trailing = std::get<Trailing<Time>>(c->head.force()).time;
      return end<Time, Body>(Lazy::Value<Time>::delay([time, trailing] {
        return time + trailing.force();
      }));
    });
  }
};

template <class List>
struct ListTypes;
template <class T, class B>
struct ListTypes<Padded<T, B>> {
  using Time = T;
  using Body = B;
};

struct Concat {
  // The lists one after another: the time between two bodies is the sum of every time between
  // them (a trailing time, whole lists without bodies, a leading time). A list is read only when
  // the previous one has ended, and a time only when a body after it, or the end, is read.
  template <class Time, class Body>
  Padded<Time, Body> operator()(Lazy::List<Padded<Time, Body>> lists) const {
    return (*this)(std::move(lists), Identity{});
  }

  // The same over the lists that `project` reads from the items.
  template <class Item, class Project, class List = std::decay_t<std::invoke_result_t<Project, const Item&>>,
            class Time = typename ListTypes<List>::Time, class Body = typename ListTypes<List>::Body>
  Padded<Time, Body> operator()(Lazy::List<Item> items, Project project) const {
    return step<Time, Body>(std::nullopt, Padded<Time, Body>(), std::move(items), std::move(project),
                            false);
  }

 private:
  struct Identity {
    template <class X>
    const X& operator()(const X& x) const {
      return x;
    }
  };

  template <class Time, class Body, class Item, class Project>
  static Padded<Time, Body> step(std::optional<Time> carry, Padded<Time, Body> current,
                                 Lazy::List<Item> rest, Project project, bool active) {
    return Padded<Time, Body>::delay([carry = std::move(carry), current = std::move(current),
                                      rest = std::move(rest), project = std::move(project),
                                      active]() mutable {
      DeferredTimes<Time> pending;  // times of ended lists, not yet needed
      for (;;) {
        if (active) {
          const auto* c = current.uncons();
          const PaddedCell<Time, Body>& cell = c->head.force();
          if (const auto* timed = std::get_if<Timed<Time, Body>>(&cell)) {
            if (!pending.empty()) carry = pending.sum(carry);
            // Past the first body of the last list, its cells are the result's own: handing them
            // over keeps nested concatenations linear and shallow.
            if (rest.knownEmpty())
              return consBody(plus(carry, timed->delay), timed->body, c->tail);
            return consBody(plus(carry, timed->delay), timed->body,
                            step<Time, Body>(std::nullopt, c->tail, std::move(rest), project, true));
          }
          pending.push(std::get<Trailing<Time>>(cell).time);
          active = false;
        }
        const auto* next = rest.uncons();
        if (!next) {
          if (pending.empty() && !carry) return end<Time, Body>(Lazy::Value<Time>(Time{}));
          if (pending.single() && !carry) return end<Time, Body>(pending.front());
          return end<Time, Body>(Lazy::Value<Time>::delay(
              [carry = std::move(carry), pending = std::move(pending)] {
                return pending.sum(carry);
              }));
        }
        current = std::invoke(project, next->head.force());
        rest = Lazy::List<Item>(next->tail);
        active = true;
      }
    });
  }
};

struct Merge {
  // The bodies of xs and ys in time order; at one instant the body of xs goes first only when
  // `before(x, y)`, otherwise the body of ys. When one list has ended at time t before the other's
  // next time u, the rest of the other follows after t + (u - t). Lasts as long as the longer.
  template <class Before, class Time, class Body>
  Padded<Time, Body> operator()(Before before, Padded<Time, Body> xs,
                                Padded<Time, Body> ys) const {
    return step<Before, Time, Body>(std::move(before), std::move(xs), std::nullopt, std::move(ys), std::nullopt);
  }

 private:
  template <class Before, class Time, class Body>
  static Padded<Time, Body> step(Before before, Padded<Time, Body> xs, std::optional<Time> xLead,
                                 Padded<Time, Body> ys, std::optional<Time> yLead) {
    return Padded<Time, Body>::delay([before = std::move(before), xs = std::move(xs),
                                      xLead = std::move(xLead), ys = std::move(ys),
                                      yLead = std::move(yLead)]() -> Padded<Time, Body> {
      const auto* xc = xs.uncons();
      const auto* yc = ys.uncons();
      const PaddedCell<Time, Body>& x = xc->head.force();
      const PaddedCell<Time, Body>& y = yc->head.force();
      const Time xt = xLead ? *xLead : leadOf(x);
      const Time yt = yLead ? *yLead : leadOf(y);
      const auto* a = std::get_if<Timed<Time, Body>>(&x);
      const auto* b = std::get_if<Timed<Time, Body>>(&y);
      if (xt < yt) {
        if (!a) return withLead(xt + (yt - xt), ys);
        return consBody(xt, a->body, step<Before, Time, Body>(before, xc->tail, std::nullopt, ys, yt - xt));
      }
      if (yt < xt) {
        if (!b) return withLead(yt + (xt - yt), xs);
        return consBody(yt, b->body, step<Before, Time, Body>(before, xs, xt - yt, yc->tail, std::nullopt));
      }
      if (!a) return withLead(xt + (yt - xt), ys);
      if (!b) return withLead(yt + (xt - yt), xs);
      if (before(a->body, b->body))
        return consBody(xt, a->body, step<Before, Time, Body>(before, xc->tail, std::nullopt, ys, Time{}));
      return consBody(yt, b->body, step<Before, Time, Body>(before, xs, Time{}, yc->tail, std::nullopt));
    });
  }
};

struct CatMaybes {
  // The present bodies; the time before an absent body is added to the time after it.
  template <class Time, class Body>
  Padded<Time, Body> operator()(Padded<Time, std::optional<Body>> xs) const {
    return step<Time, Body>(std::nullopt, std::move(xs));
  }

 private:
  template <class Time, class Body>
  static Padded<Time, Body> step(std::optional<Time> carry, Padded<Time, std::optional<Body>> xs) {
    return Padded<Time, Body>::delay([carry = std::move(carry), xs = std::move(xs)]() mutable {
      for (;;) {
        const auto* c = xs.uncons();
        const auto& cell = c->head.force();
        if (const auto* timed = std::get_if<Timed<Time, std::optional<Body>>>(&cell)) {
          Time delay = plus(carry, timed->delay);
          if (timed->body)
            return consBody(std::move(delay), *timed->body, step<Time, Body>(std::nullopt, c->tail));
          carry = std::move(delay);
          xs = Padded<Time, std::optional<Body>>(c->tail);
          continue;
        }
        Lazy::Value<Time> trailing = std::get<Trailing<Time>>(cell).time;
        if (!carry) return end<Time, Body>(std::move(trailing));
        return end<Time, Body>(Lazy::Value<Time>::delay(
            [carry = std::move(*carry), trailing] { return carry + trailing.force(); }));
      }
    });
  }
};

struct PresentBodies {
  // The present bodies with their delays (the time before an absent body added to the time after
  // it); the trailing time is dropped unread.
  template <class Time, class Body>
  Relative<Time, Body> operator()(Padded<Time, std::optional<Body>> xs) const {
    return Relative<Time, Body>::delay([xs = std::move(xs)]() mutable -> Relative<Time, Body> {
      std::optional<Time> carry;
      for (;;) {
        const auto* c = xs.uncons();
        const auto* timed = std::get_if<Timed<Time, std::optional<Body>>>(&c->head.force());
        if (!timed) return {};
        Time delay = plus(carry, timed->delay);
        if (timed->body)
          return Relative<Time, Body>::cons(Timed<Time, Body>{std::move(delay), *timed->body},
                                            PresentBodies{}(c->tail));
        carry = std::move(delay);
        xs = Padded<Time, std::optional<Body>>(c->tail);
      }
    });
  }
};

struct DropTrailing {
  // The bodies with their delays; the trailing time is dropped unread.
  template <class Time, class Body>
  Relative<Time, Body> operator()(Padded<Time, Body> xs) const {
    return Relative<Time, Body>::delay([xs = std::move(xs)]() -> Relative<Time, Body> {
      const auto* c = xs.uncons();
      const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force());
      if (!timed) return {};
      return Relative<Time, Body>::cons(*timed, DropTrailing{}(c->tail));
    });
  }
};

struct Pad {
  // The bodies of xs, then `trailing` after the last one (the whole of it if xs is empty).
  template <class Time, class Body>
  Padded<Time, Body> operator()(Relative<Time, Body> xs, Lazy::Value<Time> trailing) const {
    return Padded<Time, Body>::delay(
        [xs = std::move(xs), trailing = std::move(trailing)]() -> Padded<Time, Body> {
          const auto* c = xs.uncons();
          if (!c) return end<Time, Body>(trailing);
          return consCell<Time, Body>(c->head.force(), Pad{}(c->tail, trailing));
        });
  }
};

struct MapBodies {
  // f applied to every body, when its cell is read.
  template <class F, class Time, class Body,
            class Result = std::decay_t<std::invoke_result_t<const F&, const Body&>>>
  Padded<Time, Result> operator()(F f, Padded<Time, Body> xs) const {
    return Padded<Time, Result>::delay([f = std::move(f), xs = std::move(xs)] {
      const auto* c = xs.uncons();
      if (const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force()))
        return consBody<Time, Result>(timed->delay, f(timed->body), MapBodies{}(f, c->tail));
      return end<Time, Result>(std::get<Trailing<Time>>(c->head.force()).time);
    });
  }
};

struct MapTimes {
  // f applied to every time, the trailing time included (when it is read).
  template <class F, class Time, class Body>
  Padded<Time, Body> operator()(F f, Padded<Time, Body> xs) const {
    return Padded<Time, Body>::delay([f = std::move(f), xs = std::move(xs)] {
      const auto* c = xs.uncons();
      if (const auto* timed = std::get_if<Timed<Time, Body>>(&c->head.force()))
        return consBody<Time, Body>(f(timed->delay), timed->body, MapTimes{}(f, c->tail));
      Lazy::Value<Time> trailing = std::get<Trailing<Time>>(c->head.force()).time;
      return end<Time, Body>(Lazy::Value<Time>::delay([f, trailing] { return f(trailing.force()); }));
    });
  }
};

}  // namespace Detail

inline constexpr Detail::Delay delay{};
inline constexpr Detail::Concat concat{};
inline constexpr Detail::Merge merge{};
inline constexpr Detail::CatMaybes catMaybes{};
inline constexpr Detail::PresentBodies presentBodies{};  // catMaybes, then dropTrailing
inline constexpr Detail::DropTrailing dropTrailing{};
inline constexpr Detail::Pad pad{};
inline constexpr Detail::MapBodies mapBodies{};
inline constexpr Detail::MapTimes mapTimes{};

}  // namespace EventList
