#pragma once
// The media tree without controls: `Medium::Plain::List::T<Element>` is a leaf holding an element
// (`Primitive`), or the children played one after another (`Serial`) or at the same time
// (`Parallel`), in this order. Child lists are `Lazy::List`s: they may be empty or endless and are
// read on demand. Nothing normalises a tree: a composition with one child or none is a tree of its
// own, and only `serialPair` / `parallelPair` splice, one level deep.
//
// Build with the node kinds `Primitive(x)`, `Serial(children)`, `Parallel(children)` or through
// `Medium::Construct`; take apart with `Medium::switchList` / `Medium::switchBinary` (`Medium::C`);
// measure with `Medium::Temporal::dur` when the elements implement `Medium::Temporal::C`.
// Trees compare with == and <=> (node kind first, then contents, child lists lexicographically)
// and have a text form through `Text::Show`. A tree is an immutable handle sharing its nodes.

#include <compare>
#include <concepts>
#include <memory>
#include <utility>
#include <variant>

#include "Lazy/List.hpp"
#include "Lazy/Show.hpp"
#include "Medium.hpp"
#include "Medium/Detail/Tree.hpp"
#include "Medium/Temporal.hpp"
#include "Support/Order.hpp"
#include "Support/Stack.hpp"
#include "Text/Show.hpp"

namespace Medium::Plain::List {

template <class Elem>
class T;

template <class Elem>
struct PrimitiveNode {
  Elem element;
};

template <class Elem>
struct SerialNode {
  Lazy::List<T<Elem>> children;
};

template <class Elem>
struct ParallelNode {
  Lazy::List<T<Elem>> children;
};

// The node kinds in their order: the variant's index is the kind's number.
template <class Elem>
using Node = std::variant<PrimitiveNode<Elem>, SerialNode<Elem>, ParallelNode<Elem>>;

template <class Elem>
class T {
 public:
  using Element = Elem;
  using Ordering = typename Medium::Detail::OrderingOf<Elem>::type;

  // The tree of one node; the node kinds below (`Serial(children)`, ...) read better.
  explicit T(Node<Elem> node) : node_(std::make_shared<const Node<Elem>>(std::move(node))) {}
  T(const T&) = default;
  T(T&&) noexcept = default;
  T& operator=(const T&) = default;
  T& operator=(T&&) noexcept = default;
  // Destruction, comparison and text form recurse once per level of nesting, through
  // `Support::deep`, so trees of any depth are safe.
  ~T() {
    Support::whenDeep([this] { node_.reset(); });
  }

  // The top node, for callers that match on its kind (variant index = kind number).
  const Node<Elem>& node() const { return *node_; }

  friend bool operator==(const T& a, const T& b) requires std::equality_comparable<Elem> {
    if (a.node_->index() != b.node_->index()) return false;
    if (const auto* x = std::get_if<PrimitiveNode<Elem>>(a.node_.get()))
      return x->element == std::get<PrimitiveNode<Elem>>(*b.node_).element;
    return Support::deep([&] { return a.children() == b.children(); });
  }

  friend Ordering operator<=>(const T& a, const T& b) requires std::three_way_comparable<Elem> {
    if (const auto kinds = a.node_->index() <=> b.node_->index(); kinds != 0) return kinds;
    if (const auto* x = std::get_if<PrimitiveNode<Elem>>(a.node_.get()))
      return std::compare_three_way{}(x->element, std::get<PrimitiveNode<Elem>>(*b.node_).element);
    return Support::deep([&]() -> Ordering { return a.children() <=> b.children(); });
  }

 private:
  // The child list of a composition.
  const Lazy::List<T>& children() const {
    if (const auto* s = std::get_if<SerialNode<Elem>>(node_.get())) return s->children;
    return std::get<ParallelNode<Elem>>(*node_).children;
  }

  std::shared_ptr<const Node<Elem>> node_;
};

namespace Detail {

struct MakePrimitive {
  template <class Elem>
  T<Elem> operator()(Elem element) const {
    return T<Elem>(PrimitiveNode<Elem>{std::move(element)});
  }
};

struct MakeSerial {
  template <class Elem>
  T<Elem> operator()(Lazy::List<T<Elem>> children) const {
    return T<Elem>(SerialNode<Elem>{std::move(children)});
  }
};

struct MakeParallel {
  template <class Elem>
  T<Elem> operator()(Lazy::List<T<Elem>> children) const {
    return T<Elem>(ParallelNode<Elem>{std::move(children)});
  }
};

template <template <class> class Kind>
struct ToList {
  template <class Elem>
  Lazy::List<T<Elem>> operator()(const T<Elem>& tree) const {
    if (const auto* node = std::get_if<Kind<Elem>>(&tree.node())) return node->children;
    return Lazy::List<T<Elem>>::cons(tree, {});
  }
};

}  // namespace Detail

// The node kinds as functions.
inline constexpr Detail::MakePrimitive Primitive{};
inline constexpr Detail::MakeSerial Serial{};
inline constexpr Detail::MakeParallel Parallel{};

// The children of a `Serial` node; any other tree as the one-element list of itself.
inline constexpr Detail::ToList<SerialNode> serialToList{};
// The children of a `Parallel` node; any other tree as the one-element list of itself.
inline constexpr Detail::ToList<ParallelNode> parallelToList{};

namespace Detail {

struct MapElements {
  template <class F, class Elem>
  auto operator()(F f, const T<Elem>& tree) const {
    return Medium::foldList([f = std::move(f)](const Elem& x) { return Primitive(f(x)); }, Serial,
                            Parallel, tree);
  }
};

struct ReplaceElements {
  template <class V, class Elem>
  T<V> operator()(V value, const T<Elem>& tree) const {
    return Medium::foldList([leaf = Primitive(std::move(value))](const Elem&) { return leaf; },
                            Serial, Parallel, tree);
  }
};

struct Traverse {
  template <class F, class Elem>
  auto operator()(F f, const T<Elem>& tree) const {
    // Each composition reads its folded children in order, so f runs in tree order.
    return Medium::foldList([f = std::move(f)](const Elem& x) { return Primitive(f(x)); },
                            [](const auto& cs) { return Serial(Medium::Detail::readAll(cs)); },
                            [](const auto& cs) { return Parallel(Medium::Detail::readAll(cs)); },
                            tree);
  }
};

struct Sequence {
  template <class Elem>
  auto operator()(const T<Elem>& tree) const {
    return Traverse{}([](const Elem& run) { return run(); }, tree);
  }
};

}  // namespace Detail

// mapElements(f, tree): every element x becomes f(x); kinds and child order stay. Lazy: children
// are mapped when read.
inline constexpr Detail::MapElements mapElements{};
// replaceElements(v, tree): one leaf of v in the place of every leaf.
inline constexpr Detail::ReplaceElements replaceElements{};
// traverse(f, tree): calls f on every element in tree order now and gives the tree of results.
inline constexpr Detail::Traverse traverse{};
// sequence(tree): runs a tree of nullary functions in tree order; the tree of their results.
inline constexpr Detail::Sequence sequence{};

// Folds over the elements in tree order: foldMap(g, combine, neutral, tree),
// foldElements(combine, neutral, tree), foldr(f, z, tree), foldl(f, z, tree), foldr1(f, tree)
// and foldl1(f, tree) (these two fail with "foldr1: empty structure" / "foldl1: empty structure"
// on a tree without elements).
using Medium::Detail::foldElements;
using Medium::Detail::foldl;
using Medium::Detail::foldl1;
using Medium::Detail::foldMap;
using Medium::Detail::foldr;
using Medium::Detail::foldr1;

}  // namespace Medium::Plain::List

template <class Elem>
struct Medium::Construct<Medium::Plain::List::T<Elem>> {
  using M = Medium::Plain::List::T<Elem>;
  using Element = Elem;
  template <class Other>
  using WithElement = Medium::Plain::List::T<Other>;

  static M prim(const Elem& x) { return Plain::List::Primitive(x); }
  // One level of `Serial` operands is spliced; the right operand's children are read only once
  // the walk has passed the left one's.
  static M serialPair(const M& a, const M& b) {
    return Plain::List::Serial(
        Lazy::append(Plain::List::serialToList(a), Plain::List::serialToList(b)));
  }
  static M parallelPair(const M& a, const M& b) {
    return Plain::List::Parallel(
        Lazy::append(Plain::List::parallelToList(a), Plain::List::parallelToList(b)));
  }
  // The same with operands computed only when the walk of the children reaches them.
  static M serialPair(Lazy::Value<M> a, Lazy::Value<M> b) {
    return Plain::List::Serial(
        Medium::Detail::appendWhenRead(std::move(a), std::move(b), Plain::List::serialToList));
  }
  static M parallelPair(Lazy::Value<M> a, Lazy::Value<M> b) {
    return Plain::List::Parallel(
        Medium::Detail::appendWhenRead(std::move(a), std::move(b), Plain::List::parallelToList));
  }
  static M serial(Lazy::List<M> ms) { return Plain::List::Serial(std::move(ms)); }
  static M parallel(Lazy::List<M> ms) { return Plain::List::Parallel(std::move(ms)); }
  static M serial1(Lazy::List<M> ms) { return Plain::List::Serial(std::move(ms)); }
  static M parallel1(Lazy::List<M> ms) { return Plain::List::Parallel(std::move(ms)); }
};

template <class Elem>
struct Medium::C<Medium::Plain::List::T<Elem>> {
  using M = Medium::Plain::List::T<Elem>;

  template <class E, class S, class P, class Z>
  static auto switchBinary(E&& element, S&& serial, P&& parallel, Z&& empty, const M& m)
      -> std::common_type_t<std::invoke_result_t<E, const Elem&>, std::invoke_result_t<S, M, M>,
                            std::invoke_result_t<P, M, M>, std::decay_t<Z>> {
    return std::visit(
        [&](const auto& node)
            -> std::common_type_t<std::invoke_result_t<E, const Elem&>,
                                  std::invoke_result_t<S, M, M>, std::invoke_result_t<P, M, M>,
                                  std::decay_t<Z>> {
          using Node = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<Node, Plain::List::PrimitiveNode<Elem>>) {
            return std::invoke(element, node.element);
          } else {
            // Only the first cell is read; the rest shares the node's own tail.
            const auto* cell = node.children.uncons();
            if (!cell) return std::forward<Z>(empty);
            if constexpr (std::is_same_v<Node, Plain::List::SerialNode<Elem>>)
              return std::invoke(serial, cell->head.force(), Plain::List::Serial(cell->tail));
            else
              return std::invoke(parallel, cell->head.force(), Plain::List::Parallel(cell->tail));
          }
        },
        m.node());
  }

  template <class E, class S, class P>
  static auto switchList(E&& element, S&& serial, P&& parallel, const M& m)
      -> std::common_type_t<std::invoke_result_t<E, const Elem&>,
                            std::invoke_result_t<S, const Lazy::List<M>&>,
                            std::invoke_result_t<P, const Lazy::List<M>&>> {
    if (const auto* leaf = std::get_if<Plain::List::PrimitiveNode<Elem>>(&m.node()))
      return std::invoke(element, leaf->element);
    if (const auto* s = std::get_if<Plain::List::SerialNode<Elem>>(&m.node()))
      return std::invoke(serial, s->children);
    return std::invoke(parallel, std::get<Plain::List::ParallelNode<Elem>>(m.node()).children);
  }
};

// Duration: a leaf lasts as its element; a `Serial` the sum of its children (0 when empty); a
// `Parallel` the largest of 0 and its children's durations.
template <Medium::Temporal::IsC Elem>
struct Medium::Temporal::C<Medium::Plain::List::T<Elem>> {
  using M = Medium::Plain::List::T<Elem>;

  static Duration dur(const M& m) {
    return Medium::foldList([](const Elem& x) { return Duration(Medium::Temporal::dur(x)); },
                            [](const Lazy::List<Duration>& ds) {
                              Duration sum = 0;
                              for (const Duration& d : ds) sum += d;
                              return sum;
                            },
                            [](const Lazy::List<Duration>& ds) {
                              Duration longest = 0;
                              for (const Duration& d : ds) longest = Support::maximum(longest, d);
                              return longest;
                            },
                            m);
  }
  static M none(const Duration& d) {
    return Plain::List::Primitive(Medium::Temporal::none<Elem>(d));
  }
};

// "Primitive x", "Serial [..]", "Parallel [..]"; the element at precedence 11, children at 0; the
// whole in parentheses from precedence 11 on.
template <Text::Showable Elem>
struct Text::Show<Medium::Plain::List::T<Elem>> {
  static void showsPrec(int precedence, const Medium::Plain::List::T<Elem>& tree, Sink& sink) {
    showParen(precedence >= 11, sink, [&] {
      std::visit(
          [&](const auto& node) {
            using Node = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<Node, Medium::Plain::List::PrimitiveNode<Elem>>) {
              sink.put("Primitive ");
              Text::showsPrec(11, node.element, sink);
            } else {
              sink.put(std::is_same_v<Node, Medium::Plain::List::SerialNode<Elem>> ? "Serial "
                                                                                   : "Parallel ");
              Support::deep([&] { showList(node.children, sink); });
            }
          },
          tree.node());
    });
  }
};
