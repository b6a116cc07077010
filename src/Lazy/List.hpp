#pragma once
// The memoised lazy list under trees' child lists, performances and event lists. Lists can be
// endless; every cell is evaluated at most once, on demand, and heads are lazy values of their own.
// A cell whose computation throws stays unevaluated (forcing it again fails again). Cells that only
// forward to another list are followed in a loop, and long lists are destroyed iteratively, so
// neither skipping nor destruction grows the stack.

#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Lazy/Value.hpp"

namespace Lazy {

template <class T>
class List {
  struct Node;

 public:
  struct Cons {
    Value<T> head;
    List tail;
  };

  // The empty list.
  List() : node_(std::make_shared<Node>(std::optional<Cons>())) {}

  static List cons(Value<T> head, List tail) {
    return List(
        std::make_shared<Node>(std::optional<Cons>(Cons{std::move(head), std::move(tail)})));
  }

  // A list whose cells are given by `compute()` when first read; `compute` returns a List.
  template <std::invocable F>
  static List delay(F compute) {
    return List(std::make_shared<Node>(std::function<List()>(std::move(compute))));
  }

  template <class Range>
  static List fromRange(const Range& items) {
    std::vector<const std::ranges::range_value_t<Range>*> refs;
    for (const auto& item : items) refs.push_back(&item);
    List result;
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
      result = cons(T(**it), std::move(result));
    return result;
  }

  static List fromVector(std::vector<T> items) {
    List result;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      result = cons(std::move(*it), std::move(result));
    return result;
  }

  // Evaluates the first cell: null for the empty list.
  const Cons* uncons() const {
    force(node_);
    const auto& cell = std::get<Cell>(node_->state);
    return cell ? &*cell : nullptr;
  }

  bool isEmpty() const { return uncons() == nullptr; }
  const T& head() const { return uncons()->head.force(); }  // precondition: not empty
  List tail() const { return uncons()->tail; }              // precondition: not empty
  bool evaluated() const { return node_->evaluated(); }

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using iterator_category = std::input_iterator_tag;

    iterator() = default;
    explicit iterator(List list) : list_(std::move(list)) { settle(); }

    const T& operator*() const { return cell_->head.force(); }
    const T* operator->() const { return &**this; }
    iterator& operator++() {
      list_ = cell_->tail;
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return cell_ == nullptr; }
    // The rest of the list from the current position.
    const List& rest() const { return list_; }

   private:
    void settle() { cell_ = list_.uncons(); }
    List list_;
    const Cons* cell_ = nullptr;
  };

  iterator begin() const { return iterator(*this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  using Cell = std::optional<Cons>;  // empty for the end of the list
  using Compute = std::function<List()>;

  struct Node {
    explicit Node(Cell c) : state(std::in_place_type<Cell>, std::move(c)) {}
    explicit Node(Compute f) : state(std::move(f)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    ~Node() {
      // Unlink the chain of tails we hold alone, one node at a time.
      std::shared_ptr<Node> next = stealTail();
      while (next && next.use_count() == 1) next = next->stealTail();
    }

    bool evaluated() const { return std::holds_alternative<Cell>(state); }

    std::shared_ptr<Node> stealTail() {
      auto* cell = std::get_if<Cell>(&state);
      if (cell && *cell) return std::move((**cell).tail.node_);
      return nullptr;
    }

    std::variant<Compute, Cell> state;
  };

  explicit List(std::shared_ptr<Node> node) : node_(std::move(node)) {}

  // Evaluates `start`, following lists that forward to other unevaluated lists in a loop. Every
  // node passed on the way that someone else holds gets the same cell, so none is evaluated twice.
  static void force(const std::shared_ptr<Node>& start) {
    if (start->evaluated()) return;
    std::vector<std::shared_ptr<Node>> waiting;
    std::shared_ptr<Node> current = start;
    for (;;) {
      List next = std::get<Compute>(current->state)();
      if (current != start && current.use_count() > 1) waiting.push_back(current);
      current = std::move(next.node_);
      if (current->evaluated()) break;
    }
    const Cell& cell = std::get<Cell>(current->state);
    for (auto& node : waiting) node->state.template emplace<Cell>(cell);
    start->state.template emplace<Cell>(cell);
  }

  std::shared_ptr<Node> node_;
};

// Operations on lazy lists. Results are lazy: nothing is read before it is needed.

template <class T>
List<T> append(List<T> xs, List<T> ys) {
  return List<T>::delay([xs = std::move(xs), ys = std::move(ys)]() -> List<T> {
    const auto* c = xs.uncons();
    if (!c) return ys;
    return List<T>::cons(c->head, append(c->tail, ys));
  });
}

// `f` maps a `const A&` to a B; each head is mapped only when read.
template <class A, class F, class B = std::decay_t<std::invoke_result_t<F, const A&>>>
List<B> map(F f, List<A> xs) {
  return List<B>::delay([f = std::move(f), xs = std::move(xs)]() -> List<B> {
    const auto* c = xs.uncons();
    if (!c) return List<B>();
    return List<B>::cons(Value<B>::delay([f, h = c->head] { return f(h.force()); }),
                         map<A, F, B>(f, c->tail));
  });
}

// The first n elements.
template <class T>
List<T> take(std::size_t n, List<T> xs) {
  if (n == 0) return List<T>();
  return List<T>::delay([n, xs = std::move(xs)]() -> List<T> {
    const auto* c = xs.uncons();
    if (!c) return List<T>();
    return List<T>::cons(c->head, take(n - 1, c->tail));
  });
}

// xs repeated without end (the empty list stays empty). No cell refers back to an earlier one.
template <class T>
List<T> cycle(List<T> xs) {
  return List<T>::delay([xs]() -> List<T> {
    if (xs.isEmpty()) return List<T>();
    return append(xs, cycle(xs));
  });
}

// Reads the whole list.
template <class T>
std::vector<T> toVector(const List<T>& xs) {
  std::vector<T> out;
  for (const T& x : xs) out.push_back(x);
  return out;
}

template <class T>
std::size_t length(const List<T>& xs) {
  std::size_t n = 0;
  for (auto it = xs.begin(); it != xs.end(); ++it) ++n;
  return n;
}

template <class T>
bool operator==(const List<T>& a, const List<T>& b) {
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j)
    if (!(*i == *j)) return false;
  return (i == a.end()) == (j == b.end());
}

// Lexicographic, a proper beginning first.
template <class T>
auto operator<=>(const List<T>& a, const List<T>& b)
    -> decltype(std::declval<const T&>() <=> std::declval<const T&>()) {
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j)
    if (auto c = *i <=> *j; c != 0) return c;
  const bool aDone = i == a.end(), bDone = j == b.end();
  if (aDone && bDone) return std::strong_ordering::equal;
  return aDone ? std::strong_ordering::less : std::strong_ordering::greater;
}

}  // namespace Lazy
