#pragma once
// Evaluating a value through and through: every cell of its lists and every lazy head and value in
// it, however deep. Forcing a cell writes to it, so a lazy value must not be read by two threads
// at once; a value evaluated through and through is only read (its counts are atomic). The
// library's constants are built so, `Lazy::fullyEvaluated(x)`, and may be read by any number of
// threads.
//
// A type that holds lazy parts says how to reach them by specialising `Lazy::Evaluate<X>` with
// `static bool all(const X&)`: it evaluates each part with `Lazy::evaluateAll` and tells whether
// every one was evaluated already. A type without a specialisation holds no lazy parts. Lists are
// walked in a loop. A value nests without bound only through lazy values and trees, whose walks go
// one level deeper through `Support::deep` (a pair or a vector nests only as far as its type), so
// any finite value fits, however long or deep.

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Support/Stack.hpp"

namespace Lazy {

template <class X>
struct Evaluate {};

// Evaluates every lazy part of x, which must be finite; true when none was left to evaluate.
template <class X>
bool evaluateAll(const X& x) {
  if constexpr (requires { Evaluate<X>::all(x); })
    return Evaluate<X>::all(x);
  else
    return true;
}

// x, evaluated through and through: how a constant is built before it is shared.
template <class X>
X fullyEvaluated(X x) {
  evaluateAll(x);
  return x;
}

template <class T>
struct Evaluate<Value<T>> {
  static bool all(const Value<T>& x) {
    const bool was = x.evaluated();
    return Support::deep([&x] { return evaluateAll(x.force()); }) && was;
  }
};

template <class T>
struct Evaluate<List<T>> {
  static bool all(const List<T>& xs) {
    bool was = true;
    for (List<T> rest = xs;;) {
      was = rest.evaluated() && was;
      const auto* cell = rest.uncons();
      if (!cell) return was;
      was = evaluateAll(cell->head) && was;
      rest = cell->tail;
    }
  }
};

template <class A, class B>
struct Evaluate<std::pair<A, B>> {
  static bool all(const std::pair<A, B>& x) {
    const bool first = evaluateAll(x.first);
    return evaluateAll(x.second) && first;
  }
};

template <class X>
struct Evaluate<std::optional<X>> {
  static bool all(const std::optional<X>& x) { return !x || evaluateAll(*x); }
};

template <class... Xs>
struct Evaluate<std::variant<Xs...>> {
  static bool all(const std::variant<Xs...>& x) {
    return std::visit([](const auto& alternative) { return evaluateAll(alternative); }, x);
  }
};

template <class X>
struct Evaluate<std::vector<X>> {
  static bool all(const std::vector<X>& xs) {
    bool was = true;
    for (const X& x : xs) was = evaluateAll(x) && was;
    return was;
  }
};

}  // namespace Lazy
