#pragma once
// Music in time: how long it lasts, starting it later, playing it backwards, and cutting it at a
// point in time.
//
// Durations are whole notes measured from outside the music given; a `Control::Tempo` r plays its
// subtree r times as fast, so a cut point d outside is d * r inside and an inner duration t is t /
// r outside (the tempo control's duration interface, unguarded).
//
// The cuts with a `Prime` suffix give a pair: the duration actually taken or dropped (at most the
// one asked for; less when the music ends first), computed when it is read, and the cut music or
// sequence. A sequence is the children of a `Serial`, one after another, possibly endless.
// - Taking is on demand: a child of a `Serial` is read only when the result's child in its place
//   is, so a beginning of endless music can be taken. A cut atom keeps its note.
// - Dropping reads the children up to the one that holds the cut point and shares the rest
//   unread; what is left of a cut atom is a rest.
// Only `take`, `drop` and `parallelCut` check the sign of a duration. A negative duration comes
// only from an unguarded division by a negative tempo factor or from a caller's `unchecked` value;
// such trees get no further meaning, but every remainder (what is left of the cut point after an
// element, the gap before a shorter part) stays a guarded subtraction.

#include <optional>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Medium.hpp"
#include "Medium/Controlled.hpp"
#include "Medium/Controlled/List.hpp"
#include "Medium/Temporal.hpp"
#include "Support/Fatal.hpp"
#include "Support/Order.hpp"
#include "Support/Stack.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Music/Tree.hpp"
#include "Tunabel/Music/Vocabulary.hpp"

namespace Tunabel::Music {

// The duration of m: atoms last their duration, a Serial the sum of its children, a Parallel the
// longest child (0 without children), a control what its duration interface makes of its subtree's.
template <class Note>
Basic::Duration::T dur(const T<Note>& m);

// m started d later: a Serial of a rest of d followed by m's children (m itself when it is not a
// Serial), read on demand; m itself when d is 0.
template <class Note>
T<Note> delay(const Basic::Duration::T& d, const T<Note>& m);

// m backwards, of the same duration: a Serial's children in the opposite order, and the shorter
// children of a Parallel delayed so that all end together. Reads the whole tree.
template <class Note>
T<Note> reverse(const T<Note>& m);

// (taken, the beginning of m up to d); d = 0 gives the zero-length rest.
template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, T<Note>> takePrime(const Basic::Duration::T& d,
                                                              const T<Note>& m);

// (taken, the beginning of s up to d): the elements cut one after another with what is left of d,
// ending with the one that uses it up.
template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, Lazy::List<T<Note>>> takeLinePrime(
    const Basic::Duration::T& d, const Lazy::List<T<Note>>& s);

template <class Note>
Lazy::List<T<Note>> takeLine(const Basic::Duration::T& d, const Lazy::List<T<Note>>& s);

// The beginning of m up to d; a negative d fails with "Music.take: newDur <d> must be
// non-negative" before m is looked at.
template <class Note>
T<Note> take(const Basic::Duration::T& d, const T<Note>& m);

// (dropped, what follows the first d of m); d = 0 gives m itself.
template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, T<Note>> dropPrime(const Basic::Duration::T& d,
                                                              const T<Note>& m);

// (dropped, what follows the first d of s): the elements before the cut point are dropped whole,
// the one holding it is cut, and the rest of s follows unread. s itself when d is 0. An element
// that drops more than was left fails with "dropLine': program error: dropped more than we wanted"
// (only negative tempo factors or durations can make one).
template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, Lazy::List<T<Note>>> dropLinePrime(
    const Basic::Duration::T& d, const Lazy::List<T<Note>>& s);

template <class Note>
Lazy::List<T<Note>> dropLine(const Basic::Duration::T& d, const Lazy::List<T<Note>>& s);

// What follows the first d of m; a negative d fails with "Music.drop: remDur <d> must be
// non-negative" before m is looked at.
template <class Note>
T<Note> drop(const Basic::Duration::T& d, const T<Note>& m);

// a and b at once (a Parallel operand contributing its children), cut to the shorter of the two.
template <class Note>
T<Note> parallelCut(const T<Note>& a, const T<Note>& b);

namespace Detail {

namespace Tree = Medium::Controlled::List;
using Duration = Basic::Duration::T;

// A cut's result: the duration taken or dropped, computed when read, and what the cut gives.
template <class X>
using Timed = std::pair<Lazy::Value<Duration>, X>;

template <class Note>
T<Note> atomLeaf(const Duration& d, const std::optional<Note>& note) {
  return Tree::Primitive<Control>(Atom<Note>(d, note));
}

// Every child cut by `cut` when it is read; the taken or dropped duration is the longest child's.
template <class Note, class Cut>
Timed<T<Note>> cutEachChild(const Lazy::List<T<Note>>& children, Cut cut) {
  const auto cuts = Lazy::map(std::move(cut), children);
  auto longest = Lazy::Value<Duration>::delay([cuts] {
    Duration result(0);
    for (const auto& child : cuts) result = Support::maximum(result, child.first.force());
    return result;
  });
  return {std::move(longest), Tree::Parallel(Lazy::map(
                                  [](const Timed<T<Note>>& child) { return child.second; }, cuts))};
}

// The subtree cut at d converted to inner time, its cut duration converted back to outer time.
template <class Note, class Cut>
Timed<T<Note>> cutUnder(const Control& control, const Duration& d, const T<Note>& subtree,
                        const Cut& cut) {
  Timed<T<Note>> inner = cut(Medium::Temporal::anticontrolDur(control, d), subtree);
  return {Lazy::Value<Duration>::delay([control, duration = inner.first] {
            return Medium::Temporal::controlDur(control, duration.force());
          }),
          Tree::Control(control, std::move(inner.second))};
}

// One cut element per read cell; the next element is cut with what is left of d, and nothing
// more is read once d is used up.
template <class Note>
Lazy::List<Timed<T<Note>>> takeSteps(const Duration& d, const Lazy::List<T<Note>>& s) {
  using Steps = Lazy::List<Timed<T<Note>>>;
  if (d == Duration(0)) return Steps();
  return Steps::delay([d, s]() -> Steps {
    const auto* cell = s.uncons();
    if (!cell) return Steps();
    Timed<T<Note>> step = Music::takePrime(d, cell->head.force());
    Steps rest = Steps::delay(
        [d, taken = step.first, tail = cell->tail] { return takeSteps(d - taken.force(), tail); });
    return Steps::cons(std::move(step), std::move(rest));
  });
}

// Drops whole elements in a loop, so a long run of them does not grow the stack, up to the one
// that holds the cut point; what follows that one is shared unread.
template <class Note>
std::pair<Duration, Lazy::List<T<Note>>> dropThrough(const Duration& d, Lazy::List<T<Note>> s) {
  using Line = Lazy::List<T<Note>>;
  Duration dropped(0);
  Duration left = d;
  while (const auto* cell = s.uncons()) {
    const auto [taken, rest] = Music::dropPrime(left, cell->head.force());
    const Duration& t = taken.force();
    if (t == left) return {dropped + t, Line::cons(rest, cell->tail)};
    if (t > left) Support::fatal("dropLine': program error: dropped more than we wanted");
    dropped += t;
    left = left - t;
    Line next = cell->tail;
    s = std::move(next);
  }
  return {dropped, Line()};
}

}  // namespace Detail

template <class Note>
Basic::Duration::T dur(const T<Note>& m) {
  return Medium::Temporal::dur(m);
}

template <class Note>
T<Note> delay(const Basic::Duration::T& d, const T<Note>& m) {
  if (d == Basic::Duration::T(0)) return m;
  return Detail::Tree::Serial(Lazy::List<T<Note>>::cons(Detail::atomLeaf<Note>(d, std::nullopt),
                                                        Detail::Tree::serialToList(m)));
}

template <class Note>
T<Note> reverse(const T<Note>& m) {
  namespace Tree = Detail::Tree;
  using Duration = Basic::Duration::T;
  using Line = Lazy::List<T<Note>>;
  // Each reversed subtree comes with its duration, which reversal keeps, so that a Parallel need
  // not measure its children again; it is computed only when a Parallel above asks for it.
  using Reversed = std::pair<T<Note>, Lazy::Value<Duration>>;
  const Reversed reversed = Medium::Controlled::foldList(
      [](const Primitive<Note>& x) {
        return Reversed(Tree::Primitive<Control>(x), Medium::Temporal::dur(x));
      },
      [](const Lazy::List<Reversed>& children) {
        std::vector<T<Note>> backwards;
        std::vector<Lazy::Value<Duration>> durations;
        for (const Reversed& child : children) {
          backwards.push_back(child.first);
          durations.push_back(child.second);
        }
        return Reversed(Tree::Serial(Line::fromVector(
                            std::vector<T<Note>>(backwards.rbegin(), backwards.rend()))),
                        Lazy::Value<Duration>::delay([durations = std::move(durations)] {
                          Duration sum(0);
                          for (const auto& d : durations) sum += d.force();
                          return sum;
                        }));
      },
      [](const Lazy::List<Reversed>& children) {
        const std::vector<Reversed> parts = Lazy::toVector(children);
        Duration longest(0);
        for (const Reversed& part : parts) longest = Support::maximum(longest, part.second.force());
        std::vector<T<Note>> aligned;
        for (const Reversed& part : parts)
          aligned.push_back(Music::delay(longest - part.second.force(), part.first));
        return Reversed(Tree::Parallel(Line::fromVector(std::move(aligned))), std::move(longest));
      },
      [](const Control& control, const Lazy::Value<Reversed>& subtree) {
        const Reversed& inner = subtree.force();
        return Reversed(Tree::Control(control, inner.first),
                        Lazy::Value<Duration>::delay([control, d = inner.second] {
                          return Medium::Temporal::controlDur(control, d.force());
                        }));
      },
      m);
  return reversed.first;
}

template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, T<Note>> takePrime(const Basic::Duration::T& d,
                                                              const T<Note>& m) {
  using Duration = Basic::Duration::T;
  using Result = Detail::Timed<T<Note>>;
  if (d == Duration(0)) return {Duration(0), Detail::atomLeaf<Note>(Duration(0), std::nullopt)};
  const auto cut = [](const Duration& at, const T<Note>& x) { return Music::takePrime(at, x); };
  // A control node cuts its subtree at once: one level deeper per nested control.
  return Support::deep([&] {
    return Medium::Controlled::switchList(
        [&](const Primitive<Note>& x) -> Result {
          const Duration t = Support::minimum(x.duration, d);
          return {t, Detail::atomLeaf<Note>(t, x.note)};
        },
        [&](const Lazy::List<T<Note>>& children) -> Result {
          auto [taken, line] = Music::takeLinePrime(d, children);
          return {std::move(taken), Detail::Tree::Serial(std::move(line))};
        },
        [&](const Lazy::List<T<Note>>& children) -> Result {
          return Detail::cutEachChild(children, [d, cut](const T<Note>& x) { return cut(d, x); });
        },
        [&](const Control& control, const T<Note>& subtree) -> Result {
          return Detail::cutUnder(control, d, subtree, cut);
        },
        m);
  });
}

template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, Lazy::List<T<Note>>> takeLinePrime(
    const Basic::Duration::T& d, const Lazy::List<T<Note>>& s) {
  using Step = Detail::Timed<T<Note>>;
  const auto steps = Detail::takeSteps(d, s);
  auto taken = Lazy::Value<Basic::Duration::T>::delay([steps] {
    Basic::Duration::T sum(0);
    for (const Step& step : steps) sum += step.first.force();
    return sum;
  });
  return {std::move(taken), Lazy::map([](const Step& step) { return step.second; }, steps)};
}

template <class Note>
Lazy::List<T<Note>> takeLine(const Basic::Duration::T& d, const Lazy::List<T<Note>>& s) {
  return Music::takeLinePrime(d, s).second;
}

template <class Note>
T<Note> take(const Basic::Duration::T& d, const T<Note>& m) {
  if (d < Basic::Duration::T(0))
    Support::fatal("Music.take: newDur " + Text::show(d) + " must be non-negative");
  return Music::takePrime(d, m).second;
}

template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, T<Note>> dropPrime(const Basic::Duration::T& d,
                                                              const T<Note>& m) {
  using Duration = Basic::Duration::T;
  using Result = Detail::Timed<T<Note>>;
  if (d == Duration(0)) return {Duration(0), m};
  const auto cut = [](const Duration& at, const T<Note>& x) { return Music::dropPrime(at, x); };
  // A control node cuts its subtree at once: one level deeper per nested control.
  return Support::deep([&] {
    return Medium::Controlled::switchList(
        [&](const Primitive<Note>& x) -> Result {
          const Duration t = Support::minimum(x.duration, d);
          return {t, Detail::atomLeaf<Note>(x.duration - t, std::nullopt)};
        },
        [&](const Lazy::List<T<Note>>& children) -> Result {
          auto [dropped, line] = Music::dropLinePrime(d, children);
          return {std::move(dropped), Detail::Tree::Serial(std::move(line))};
        },
        [&](const Lazy::List<T<Note>>& children) -> Result {
          return Detail::cutEachChild(children, [d, cut](const T<Note>& x) { return cut(d, x); });
        },
        [&](const Control& control, const T<Note>& subtree) -> Result {
          return Detail::cutUnder(control, d, subtree, cut);
        },
        m);
  });
}

template <class Note>
std::pair<Lazy::Value<Basic::Duration::T>, Lazy::List<T<Note>>> dropLinePrime(
    const Basic::Duration::T& d, const Lazy::List<T<Note>>& s) {
  using Duration = Basic::Duration::T;
  using Line = Lazy::List<T<Note>>;
  if (d == Duration(0)) return {Duration(0), s};
  // One walk, made when either half of the result is first read.
  const auto walk = Lazy::Value<std::pair<Duration, Line>>::delay(
      [d, s] { return Detail::dropThrough<Note>(d, s); });
  return {Lazy::Value<Duration>::delay([walk] { return walk.force().first; }),
          Line::delay([walk] { return walk.force().second; })};
}

template <class Note>
Lazy::List<T<Note>> dropLine(const Basic::Duration::T& d, const Lazy::List<T<Note>>& s) {
  return Music::dropLinePrime(d, s).second;
}

template <class Note>
T<Note> drop(const Basic::Duration::T& d, const T<Note>& m) {
  if (d < Basic::Duration::T(0))
    Support::fatal("Music.drop: remDur " + Text::show(d) + " must be non-negative");
  return Music::dropPrime(d, m).second;
}

template <class Note>
T<Note> parallelCut(const T<Note>& a, const T<Note>& b) {
  const Basic::Duration::T da = Music::dur(a), db = Music::dur(b);
  return Music::take(Support::minimum(da, db), Medium::parallelPair(a, b));
}

}  // namespace Tunabel::Music
