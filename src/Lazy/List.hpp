#pragma once
// The memoised lazy list under trees' child lists, performances and event lists. Lists can be
// endless; every cell is evaluated at most once, on demand, and heads are lazy values of their own.
// A cell whose computation throws stays unevaluated (forcing it again fails again). Cells that only
// forward to another list, and concatenations however they are nested, are followed in a loop, and
// long lists are destroyed iteratively, so neither reading nor destruction grows the stack with the
// length of a list. Computations of cells that read other lists, and heads and closures that own
// further lists, run through `Support::deep`, so they may nest as deep as memory allows.
//
// A list is one word: a counted pointer to a node holding its cell in place. A list made from a
// range keeps its cells in chunks, one allocation for up to 64 cells.

#include <algorithm>
#include <array>
#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Lazy/Value.hpp"
#include "Support/Count.hpp"
#include "Support/Pool.hpp"
#include "Support/Stack.hpp"

namespace Lazy {

template <class T>
class List {
  struct Node;
  struct Chunk;

 public:
  struct Cons {
    Value<T> head;
    List tail;
  };

  // The empty list (one node shared by all empty lists of a type).
  List() noexcept : node_(emptyNode()) { retain(node_); }
  List(const List& other) noexcept : node_(other.node_) {
    if (node_) retain(node_);
  }
  List(List&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  // The new node is held before the old one is let go: `list = list.tail()` keeps its tail. A step
  // within one chunk changes no count.
  List& operator=(const List& other) noexcept {
    if (node_ && other.node_ && &node_->count() == &other.node_->count()) {
      node_ = other.node_;
      return *this;
    }
    List copy(other);
    std::swap(node_, copy.node_);
    return *this;
  }
  List& operator=(List&& other) noexcept {
    List taken(std::move(other));
    std::swap(node_, taken.node_);
    return *this;
  }
  ~List() {
    if (node_) release(node_);
  }

  static List cons(Value<T> head, List tail) {
    return List(new Node(Cons{std::move(head), std::move(tail)}));
  }

  // A list whose cells are given by `compute()` when first read; `compute` returns a List.
  template <std::invocable F>
  static List delay(F compute) {
    return List(new Computing<F>(std::move(compute)));
  }

  // The items of a finite range, in order, taken as the range gives them (a range of rvalues is
  // moved from). A sized random-access range is read by index; any other is read through once
  // first, and items it makes as it goes, or holds only until its next step (an input range), are
  // kept as values.
  template <std::ranges::input_range Range>
  static List fromRange(const Range& items) {
    using Reference = std::ranges::range_reference_t<const Range>;
    if constexpr (std::ranges::random_access_range<const Range> &&
                  std::ranges::sized_range<const Range>) {
      const auto first = std::ranges::begin(items);
      return built(std::ranges::size(items), [&first](std::size_t i) {
        return T(first[static_cast<std::ranges::range_difference_t<const Range>>(i)]);
      });
    } else if constexpr (std::ranges::forward_range<const Range> &&
                         std::is_lvalue_reference_v<Reference>) {
      std::vector<std::remove_reference_t<Reference>*> refs;
      for (auto& item : items) refs.push_back(&item);
      return built(refs.size(), [&refs](std::size_t i) { return T(*refs[i]); });
    } else {
      std::vector<T> values;
      for (auto&& item : items) values.emplace_back(std::forward<decltype(item)>(item));
      return fromVector(std::move(values));
    }
  }

  static List fromVector(std::vector<T> items) {
    return built(items.size(), [&items](std::size_t i) { return std::move(items[i]); });
  }

  // Evaluates the first cell: null for the empty list.
  const Cons* uncons() const {
    force(node_);
    return node_->state == State::Cell ? &node_->cell : nullptr;
  }

  bool isEmpty() const { return uncons() == nullptr; }
  const T& head() const { return uncons()->head.force(); }  // precondition: not empty
  List tail() const { return uncons()->tail; }              // precondition: not empty
  bool evaluated() const { return node_->evaluated(); }
  // Whether both are copies of one list (one node; every empty list is the same): lists never
  // change, so one node always holds the same elements. Non-empty lists made apart are not the
  // same, whatever they hold.
  bool sameAs(const List& other) const { return node_ == other.node_; }
  // Whether the list is known to be empty, without computing anything.
  bool knownEmpty() const { return node_->state == State::Empty; }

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
  // Pending: the node's computation has not run yet. Joined: the cells of `front`, then those of
  // `back` (if any). Empty and Cell: evaluated.
  enum class State : std::uint8_t { Pending, Joined, Empty, Cell };
  // How a node is held and freed: alone, as a `Computation` (with its closure), or as a cell of a
  // `Chunk`, whose count it shares.
  enum class Kind : std::uint8_t { Plain, Computed, InChunk };

  struct Parts {
    Node* front;  // counted
    Node* back;   // counted, or null
  };

  // A node is eight bytes of header (its count, Support/Count.hpp) and the cell, or the two parts
  // of a concatenation, in place, taken from the node pool.
  struct Node : Support::Pool::Pooled {
    explicit Node(State s) : state(s) {}  // Pending or Empty
    explicit Node(Cons c) : state(State::Cell) { new (&cell) Cons(std::move(c)); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {}  // the contents are disposed of first, by `dispose`

    bool evaluated() const { return state == State::Empty || state == State::Cell; }
    Support::Count::T& count() { return kind == Kind::InChunk ? chunk().count : own; }
    Chunk& chunk();

    // An evaluated cell (or nothing: empty) in place of what the node held.
    void settle(std::optional<Cons> c) {
      if (state == State::Joined) {
        release(joined.front);
        if (joined.back) release(joined.back);
      }
      if (c) {
        new (&cell) Cons(std::move(*c));
        state = State::Cell;
      } else {
        state = State::Empty;
      }
    }

    Support::Count::T own{1};
    State state;
    Kind kind = Kind::Plain;
    std::uint16_t index = 0;  // the place in its chunk
    union {
      Cons cell;
      Parts joined;
    };
  };

  // A node whose cells `compute()` gives; the closure is dropped once it has run.
  struct Computation : Node {
    Computation() : Node(State::Pending) { this->kind = Kind::Computed; }
    virtual ~Computation() = default;
    virtual List compute() = 0;
    virtual void drop() = 0;
  };

  template <class F>
  struct Computing final : Computation {
    explicit Computing(F f) : f(std::move(f)) {}
    ~Computing() override {
      Support::whenDeep([this] { f.reset(); });
    }
    List compute() override { return List((*f)()); }
    void drop() override {
      Support::whenDeep([this] { f.reset(); });
      f.reset();
    }
    std::optional<F> f;
  };

  // Evaluated cells made together (a list built from a range): one allocation and one count for
  // up to `chunkCells` cells, each cell's tail the next cell, uncounted, the last one's the rest.
  struct Chunk {
    explicit Chunk(std::uint16_t room) : room(room) {}
    static std::size_t bytes(std::size_t room) { return sizeof(Chunk) + room * sizeof(Node); }
    Node* cells() { return reinterpret_cast<Node*>(this + 1); }
    Support::Count::T count{1};
    std::uint16_t size = 0;  // cells made
    std::uint16_t room;      // cells allocated
  };
  static constexpr std::size_t chunkCells = 64;

  // The list of item(0), ..., item(n - 1), made in that order, so that what the items allocate
  // lies in memory in the list's order: each chunk is made ending in the empty list, which the next
  // one then replaces.
  template <class Item>
  static List built(std::size_t n, const Item& item) {
    List result;
    List* end = &result;
    for (std::size_t first = 0; first < n; first += chunkCells) {
      *end = chunked(first, std::min(n, first + chunkCells), item, List());
      end = &end->node_->chunk().cells()[end->node_->chunk().size - 1].cell.tail;
    }
    return result;
  }

  template <class Item>
  static List chunked(std::size_t first, std::size_t last, const Item& item, List rest) {
    static_assert(sizeof(Chunk) % alignof(Node) == 0 && chunkCells < 65536);
    const std::size_t size = last - first;
    void* memory = Support::Pool::allocate(Chunk::bytes(size));
    Chunk* chunk = new (memory) Chunk(static_cast<std::uint16_t>(size));
    Node* cells = chunk->cells();
    std::size_t made = 0;
    try {
      for (; made < size; ++made) {
        const bool isLast = made + 1 == size;
        Node* node = new (&cells[made])
            Node(Cons{Value<T>(item(first + made)),
                      isLast ? std::move(rest) : List(Uncounted{}, &cells[made + 1])});
        node->kind = Kind::InChunk;
        node->index = static_cast<std::uint16_t>(made);
      }
    } catch (...) {
      if (made > 0) cells[made - 1].cell.tail.node_ = nullptr;  // the cell never made
      chunk->size = static_cast<std::uint16_t>(made);
      disposeCells(*chunk, nullptr);
      throw;
    }
    chunk->size = static_cast<std::uint16_t>(size);
    return List(&cells[0]);
  }

  static Node* emptyNode() {
    static Node* const empty = new Node(State::Empty);  // held for the whole run
    return empty;
  }

  struct Uncounted {};
  explicit List(Node* node) : node_(node) {}  // takes over one count
  List(Uncounted, Node* node) : node_(node) {}

  static void retain(Node* node) { Support::Count::retain(node->count()); }
  static void release(Node* node) {
    if (Support::Count::release(node->count())) destroy(node);
  }

  // Nodes whose count has reached zero, to be disposed of one at a time. Most nodes hold one list,
  // so the few waiting ones stay in place before any vector is made.
  class Orphans {
   public:
    bool empty() const { return inPlace_ == 0 && spilled_.empty(); }
    void push(Node* node) {
      if (inPlace_ < held_.size())
        held_[inPlace_++] = node;
      else
        spilled_.push_back(node);
    }
    Node* pop() {
      if (!spilled_.empty()) {
        Node* node = spilled_.back();
        spilled_.pop_back();
        return node;
      }
      return held_[--inPlace_];
    }

   private:
    std::array<Node*, 4> held_;
    std::size_t inPlace_ = 0;
    std::vector<Node*> spilled_;
  };

  // Lets go of a counted link; a node that nothing else holds joins the orphans.
  static void unlink(Node*& link, Orphans* orphans) {
    Node* node = std::exchange(link, nullptr);
    if (!node || !Support::Count::release(node->count())) return;
    if (orphans)
      orphans->push(node);
    else
      destroy(node);
  }

  // Disposes of a node nothing holds, and of the lists it alone held in turn, in a loop: a long
  // chain is destroyed without recursion.
  static void destroy(Node* node) {
    Orphans orphans;
    for (;;) {
      dispose(node, orphans);
      if (orphans.empty()) return;
      node = orphans.pop();
    }
  }

  // The head is destroyed through `Support::deep`: it may own nesting of any depth.
  static void destroyCell(Node& node) {
    Support::deep([&node] { node.cell.~Cons(); });
  }

  static void dispose(Node* node, Orphans& orphans) {
    if (node->kind == Kind::InChunk) {
      Chunk& chunk = node->chunk();
      disposeCells(chunk, &orphans);
      return;
    }
    if (node->state == State::Cell) {
      unlink(node->cell.tail.node_, &orphans);
      destroyCell(*node);
    } else if (node->state == State::Joined) {
      unlink(node->joined.front, &orphans);
      unlink(node->joined.back, &orphans);
    }
    if (node->kind == Kind::Computed)
      delete static_cast<Computation*>(node);
    else
      delete node;
  }

  static void disposeCells(Chunk& chunk, Orphans* orphans) {
    Node* cells = chunk.cells();
    for (std::uint32_t i = 0; i < chunk.size; ++i) {
      if (i + 1 < chunk.size)
        cells[i].cell.tail.node_ = nullptr;  // the next cell, uncounted
      else
        unlink(cells[i].cell.tail.node_, orphans);
      destroyCell(cells[i]);
      cells[i].~Node();
    }
    const std::size_t bytes = Chunk::bytes(chunk.room);
    chunk.~Chunk();
    Support::Pool::deallocate(&chunk, bytes);
  }

  static List shared(Node* node) {
    retain(node);
    return List(node);
  }

  template <class U>
  friend List<U> append(List<U> xs, List<U> ys);

  static List joined(List front, List back) {
    Node* node = new Node(State::Joined);
    node->joined = Parts{std::exchange(front.node_, nullptr), std::exchange(back.node_, nullptr)};
    return List(node);
  }

  // Evaluates `start` in a loop: forwards are followed, and for a concatenation its back part is
  // stacked while its front part is read, so nested concatenations are walked without recursion.
  // A computation's result replaces it at once (it never runs twice); shared nodes passed while
  // nothing was stacked have start's value and receive the same cell.
  static void force(Node* start) {
    if (start->evaluated()) return;
    std::vector<List> backs;  // what follows the current list, innermost last
    std::vector<List> waiting;
    List current = shared(start);
    for (;;) {
      Node* node = current.node_;
      if (node->evaluated()) {
        if (node->state == State::Cell || backs.empty()) break;
        current = std::move(backs.back());  // an empty part: go on with the next one
        backs.pop_back();
        continue;
      }
      if (node != start && backs.empty() && node->count().load(std::memory_order_relaxed) > 1)
        waiting.push_back(current);
      List next;
      if (node->state == State::Pending) {
        auto& computation = static_cast<Computation&>(*node);
        next = Support::deep([&computation] { return computation.compute(); });
        retain(next.node_);
        node->joined = Parts{next.node_, nullptr};
        node->state = State::Joined;
        computation.drop();
      } else {
        next = shared(node->joined.front);
        if (node->joined.back) backs.push_back(shared(node->joined.back));
      }
      current = std::move(next);
    }
    std::optional<Cons> cell;
    if (current.node_->state == State::Cell)
      cell.emplace(Cons{current.node_->cell.head, followedBy(current.node_->cell.tail, backs)});
    for (List& other : waiting) other.node_->settle(cell);
    start->settle(std::move(cell));
  }

  // `list` followed by the stacked lists, innermost first.
  static List followedBy(const List& list, std::vector<List>& backs) {
    if (backs.empty()) return list;
    List rest = std::move(backs.front());
    for (auto it = std::next(backs.begin()); it != backs.end(); ++it)
      rest = joined(std::move(*it), std::move(rest));
    return joined(list, std::move(rest));
  }

  Node* node_;  // null only once moved from
};

template <class T>
typename List<T>::Chunk& List<T>::Node::chunk() {
  // By address: a cell knows its place, and the chunk's header lies before the first cell.
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(this) - index * sizeof(Node);
  return *reinterpret_cast<Chunk*>(first - sizeof(Chunk));
}

// Operations on lazy lists. Results are lazy: nothing is read before it is needed.

// xs followed by ys; ys is not read before xs has ended. Reading is linear however appends nest.
template <class T>
List<T> append(List<T> xs, List<T> ys) {
  return List<T>::joined(std::move(xs), std::move(ys));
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
