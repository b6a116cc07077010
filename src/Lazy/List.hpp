#pragma once
// The memoised lazy list under trees' child lists, performances and event lists. Lists can be
// endless; every cell is evaluated at most once, on demand, and heads are lazy values of their own.
// A cell whose computation throws stays unevaluated (forcing it again fails again). Cells that only
// forward to another list, and concatenations however they are nested, are followed in a loop, and
// long lists are destroyed iteratively, so neither reading nor destruction grows the stack with the
// length of a list. Computations of cells that read other lists, and heads and closures that own
// further lists, run through `Support::deep`, so they may nest as deep as memory allows.

#include <array>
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
#include "Support/Stack.hpp"

namespace Lazy {

template <class T>
class List {
  struct Node;

 public:
  struct Cons {
    Value<T> head;
    List tail;
  };

  // The empty list (one node shared by all empty lists of a type).
  List() : node_(emptyNode()) {}

  static List cons(Value<T> head, List tail) {
    return List(std::make_shared<Node>(Evaluated(Cons{std::move(head), std::move(tail)})));
  }

  // A list whose cells are given by `compute()` when first read; `compute` returns a List.
  template <std::invocable F>
  static List delay(F compute) {
    return List(std::shared_ptr<Node>(std::make_shared<Computing<F>>(std::move(compute))));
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
    const Evaluated& cell = *node_->evaluated();
    return cell ? &*cell : nullptr;
  }

  bool isEmpty() const { return uncons() == nullptr; }
  const T& head() const { return uncons()->head.force(); }  // precondition: not empty
  List tail() const { return uncons()->tail; }              // precondition: not empty
  bool evaluated() const { return node_->evaluated() != nullptr; }
  // Whether the list is known to be empty, without computing anything.
  bool knownEmpty() const {
    const Evaluated* cell = node_->evaluated();
    return cell && !*cell;
  }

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
  struct Pending {};  // the node's computation has not run yet
  struct Joined {
    std::shared_ptr<Node> front, back;  // the cells of front, then those of back (if any)
  };
  using Evaluated = std::optional<Cons>;  // nothing: the empty list

  // A node is a cell, a concatenation or (as a `Computing` node, which holds its closure in the
  // same allocation) a computation not yet run.
  struct Node {
    Node() : state(Pending()) {}
    explicit Node(Joined j) : state(std::move(j)) {}
    explicit Node(Evaluated c) : state(std::move(c)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual ~Node() {
      // Unlink the lists we hold alone one node at a time, so long chains do not recurse. Most
      // nodes hold one list, so the few pending ones wait in place before any vector is made.
      Orphans orphans;
      release(orphans);
      Support::whenDeep([this] { state.template emplace<Evaluated>(); });  // the head
      while (!orphans.empty()) {
        std::shared_ptr<Node> node = orphans.pop();
        if (node.use_count() == 1) node->release(orphans);
      }
    }

    // A stack of nodes to unlink, held in place up to a few.
    class Orphans {
     public:
      bool empty() const { return inPlace_ == 0 && spilled_.empty(); }
      void push(std::shared_ptr<Node> node) {
        if (inPlace_ < held_.size())
          held_[inPlace_++] = std::move(node);
        else
          spilled_.push_back(std::move(node));
      }
      std::shared_ptr<Node> pop() {
        if (!spilled_.empty()) {
          std::shared_ptr<Node> node = std::move(spilled_.back());
          spilled_.pop_back();
          return node;
        }
        return std::move(held_[--inPlace_]);
      }

     private:
      std::array<std::shared_ptr<Node>, 4> held_;
      std::size_t inPlace_ = 0;
      std::vector<std::shared_ptr<Node>> spilled_;
    };

    void release(Orphans& out) {
      if (auto* cell = std::get_if<Evaluated>(&state); cell && *cell && (*cell)->tail.node_)
        out.push(std::move((*cell)->tail.node_));
      if (auto* joined = std::get_if<Joined>(&state)) {
        if (joined->front) out.push(std::move(joined->front));
        if (joined->back) out.push(std::move(joined->back));
      }
    }

    const Evaluated* evaluated() const { return std::get_if<Evaluated>(&state); }

    virtual List compute() { return {}; }  // only `Computing` nodes are ever pending
    virtual void dropComputation() {}

    std::variant<Pending, Joined, Evaluated> state;
  };

  template <class F>
  struct Computing final : Node {
    explicit Computing(F f) : f(std::move(f)) {}
    Computing(const Computing&) = delete;
    Computing& operator=(const Computing&) = delete;
    ~Computing() override {
      Support::whenDeep([this] { f.reset(); });
    }
    List compute() override { return List((*f)()); }
    void dropComputation() override {
      Support::whenDeep([this] { f.reset(); });
      f.reset();
    }
    std::optional<F> f;
  };

  static const std::shared_ptr<Node>& emptyNode() {
    static const std::shared_ptr<Node> empty = std::make_shared<Node>(Evaluated());
    return empty;
  }

  explicit List(std::shared_ptr<Node> node) : node_(std::move(node)) {}

  template <class U>
  friend List<U> append(List<U> xs, List<U> ys);

  // Evaluates `start` in a loop: forwards are followed, and for a concatenation its back part is
  // stacked while its front part is read, so nested concatenations are walked without recursion.
  // A computation's result replaces it at once (it never runs twice); shared nodes passed while
  // nothing was stacked have start's value and receive the same cell.
  static void force(const std::shared_ptr<Node>& start) {
    if (start->evaluated()) return;
    std::vector<std::shared_ptr<Node>> backs;  // what follows the current list, innermost last
    std::vector<std::shared_ptr<Node>> waiting;
    std::shared_ptr<Node> current = start;
    for (;;) {
      if (const Evaluated* cell = current->evaluated()) {
        if (*cell || backs.empty()) break;
        current = std::move(backs.back());  // an empty part: go on with the next one
        backs.pop_back();
        continue;
      }
      if (current != start && backs.empty() && current.use_count() > 1) waiting.push_back(current);
      std::shared_ptr<Node> next;
      if (std::holds_alternative<Pending>(current->state)) {
        next = Support::deep([&] { return current->compute(); }).node_;
        current->state = Joined{next, nullptr};
        current->dropComputation();
      } else {
        const Joined& joined = std::get<Joined>(current->state);
        next = joined.front;
        if (joined.back) backs.push_back(joined.back);
      }
      current = std::move(next);
    }
    Evaluated cell;
    if (const Evaluated& found = *current->evaluated())
      cell.emplace(Cons{found->head, followedBy(found->tail, backs)});
    for (auto& node : waiting) node->state = cell;
    start->state = std::move(cell);
  }

  // `list` followed by the stacked lists, innermost first.
  static List followedBy(const List& list, const std::vector<std::shared_ptr<Node>>& backs) {
    if (backs.empty()) return list;
    std::shared_ptr<Node> rest = backs.front();
    for (auto it = std::next(backs.begin()); it != backs.end(); ++it)
      rest = std::make_shared<Node>(Joined{*it, std::move(rest)});
    return List(std::make_shared<Node>(Joined{list.node_, std::move(rest)}));
  }

  std::shared_ptr<Node> node_;
};

// Operations on lazy lists. Results are lazy: nothing is read before it is needed.

// xs followed by ys; ys is not read before xs has ended. Reading is linear however appends nest.
template <class T>
List<T> append(List<T> xs, List<T> ys) {
  using Joined = typename List<T>::Joined;
  return List<T>(
      std::make_shared<typename List<T>::Node>(Joined{std::move(xs.node_), std::move(ys.node_)}));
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
