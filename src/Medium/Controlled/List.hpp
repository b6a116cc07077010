#pragma once
// The tree under all music: `Medium::Controlled::List::T<Control, Element>` is, in this order, a
// leaf holding an element (`Primitive`), children played one after another (`Serial`) or at the
// same time (`Parallel`), or a control value over one subtree (`Control`). Child lists are
// `Lazy::List`s: they may be empty or endless and are read on demand. Nothing normalises a tree:
// a composition with one child or none is a tree of its own, and only `serialPair` /
// `parallelPair` splice, one level deep and never through a control node.
//
// Building: the node kinds `Primitive<Control>(x)`, `Serial(children)`, `Parallel(children)`,
// `Control(value, subtree)`, the module functions `prim<Control>`, `serial`, `parallel`, or the
// generic `Medium::Construct` (`Medium::serialPair(a, b)` is a followed by b).
// Walking: `Medium::Controlled::switchList` / `switchBinary` / `foldList` / `foldBin`.
// Measuring: `Medium::Temporal::dur(tree)` once the element type specialises
// `Medium::Temporal::C` and the control type `Medium::Temporal::Control`.
// Trees compare with == and <=> (node kind first, then contents: child lists lexicographically, a
// control node by its value, then its subtree) and have a text form through `Text::Show`. A tree
// is an immutable handle sharing its nodes; all functions here are function objects, to be called
// qualified.

#include <compare>
#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Show.hpp"
#include "Medium.hpp"
#include "Medium/Controlled.hpp"
#include "Medium/Detail/Tree.hpp"
#include "Medium/Plain/List.hpp"
#include "Medium/Temporal.hpp"
#include "Support/Count.hpp"
#include "Support/Order.hpp"
#include "Support/Pool.hpp"
#include "Support/Stack.hpp"
#include "Text/Show.hpp"

namespace Medium::Controlled::List {

template <class Ctl, class Elem>
class T;

template <class Ctl, class Elem>
struct PrimitiveNode {
  Elem element;
};

template <class Ctl, class Elem>
struct SerialNode {
  Lazy::List<T<Ctl, Elem>> children;
};

template <class Ctl, class Elem>
struct ParallelNode {
  Lazy::List<T<Ctl, Elem>> children;
};

template <class Ctl, class Elem>
struct ControlNode;  // the control value, then the subtree

// The node kinds in their order: the variant's index is the kind's number.
template <class Ctl, class Elem>
using Node = std::variant<PrimitiveNode<Ctl, Elem>, SerialNode<Ctl, Elem>, ParallelNode<Ctl, Elem>,
                          ControlNode<Ctl, Elem>>;

// One of the node kinds of trees over Ctl and Elem.
template <class Kind, class Ctl, class Elem>
concept NodeKind =
    std::same_as<Kind, PrimitiveNode<Ctl, Elem>> || std::same_as<Kind, SerialNode<Ctl, Elem>> ||
    std::same_as<Kind, ParallelNode<Ctl, Elem>> || std::same_as<Kind, ControlNode<Ctl, Elem>>;

template <class Ctl, class Elem>
class T {
 public:
  using Control = Ctl;
  using Element = Elem;
  using Ordering = typename Medium::Detail::OrderingOf<Elem, Ctl>::type;

  // The tree of one node; the node kinds below (`Serial(children)`, ...) read better.
  explicit T(Node<Ctl, Elem> node) : block_(new Block(std::move(node))) {}
  // The same, the node built in place from its kind.
  template <NodeKind<Ctl, Elem> Kind>
  explicit T(Kind kind) : block_(new Block(std::in_place_type<Kind>, std::move(kind))) {}
  T(const T& other) noexcept : block_(other.block_) { Support::Count::retain(block_->count); }
  T(T&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  // The new node is held before the old one is let go, so a tree may take its own subtree.
  T& operator=(const T& other) noexcept {
    T copy(other);
    std::swap(block_, copy.block_);
    return *this;
  }
  T& operator=(T&& other) noexcept {
    T taken(std::move(other));
    std::swap(block_, taken.block_);
    return *this;
  }
  // Destruction, comparison and text form recurse once per level of nesting, through
  // `Support::deep`, so trees of any depth are safe.
  ~T() {
    if (block_ && Support::Count::release(block_->count))
      Support::deep([block = block_] { delete block; });
  }

  // The top node, for callers that match on its kind (variant index = kind number).
  const Node<Ctl, Elem>& node() const { return block_->node; }

  friend bool operator==(const T& a, const T& b) requires std::equality_comparable<Elem> &&
      std::equality_comparable<Ctl> {
    if (a.node().index() != b.node().index()) return false;
    return Support::deep([&] { return a.sameContents(b); });
  }

  friend Ordering operator<=>(const T& a, const T& b) requires std::three_way_comparable<Elem> &&
      std::three_way_comparable<Ctl> {
    if (const auto kinds = a.node().index() <=> b.node().index(); kinds != 0) return kinds;
    return Support::deep([&] { return a.compareContents(b); });
  }

 private:
  // Two nodes of the same kind.
  bool sameContents(const T& b) const {
    return std::visit(
        [&b](const auto& x) -> bool {
          const auto& y = std::get<std::decay_t<decltype(x)>>(b.node());
          if constexpr (requires { x.element; })
            return x.element == y.element;
          else if constexpr (requires { x.children; })
            return x.children == y.children;
          else
            return *x.control == *y.control && x.subtree == y.subtree;
        },
        node());
  }

  Ordering compareContents(const T& b) const {
    return std::visit(
        [&b](const auto& x) -> Ordering {
          const auto& y = std::get<std::decay_t<decltype(x)>>(b.node());
          if constexpr (requires { x.element; }) {
            return std::compare_three_way{}(x.element, y.element);
          } else if constexpr (requires { x.children; }) {
            return x.children <=> y.children;
          } else {
            if (const auto c = std::compare_three_way{}(*x.control, *y.control); c != 0) return c;
            return x.subtree <=> y.subtree;
          }
        },
        node());
  }

  // A node and its count (Support/Count.hpp) in one block from the node pool. The count sits in
  // the padding after the variant's index, where it costs no room: a music leaf takes 48 bytes of
  // the pool, not 64.
  struct Block : Support::Pool::Pooled {
    template <class... A>
    explicit Block(A&&... a) : node(std::forward<A>(a)...) {}
    [[no_unique_address]] const Node<Ctl, Elem> node;
    Support::Count::T count{1};
  };

  Block* block_;  // null only once moved from
};

}  // namespace Medium::Controlled::List

// A tree is one pointer to a pooled block: the lazy values of its child lists hold it in one word.
template <class Ctl, class Elem>
inline constexpr bool Lazy::onePointer<Medium::Controlled::List::T<Ctl, Elem>> = true;

// A tree's lazy parts: its child lists, their trees, its elements' and control values' own. The
// trees of a list are reached through its lazy values, a control's subtree through `Support::deep`.
template <class Ctl, class Elem>
struct Lazy::Evaluate<Medium::Controlled::List::T<Ctl, Elem>> {
  static bool all(const Medium::Controlled::List::T<Ctl, Elem>& tree) {
    return std::visit(
        [](const auto& node) -> bool {
          if constexpr (requires { node.element; }) {
            return Lazy::evaluateAll(node.element);
          } else if constexpr (requires { node.children; }) {
            return Lazy::evaluateAll(node.children);
          } else {
            const bool control = Lazy::evaluateAll(*node.control);
            return Support::deep([&node] { return Lazy::evaluateAll(node.subtree); }) && control;
          }
        },
        tree.node());
  }
};

namespace Medium::Controlled::List {

// A control value kept apart from its node, so that a control type larger than the elements (text,
// phrase attributes) does not widen every node of the tree: control nodes are few, leaves many.
// `*box` and `box->` read the value; a copy copies it.
template <class Ctl>
class Boxed {
 public:
  Boxed(Ctl value) : value_(std::make_unique<const Ctl>(std::move(value))) {}  // NOLINT: implicit
  Boxed(const Boxed& other) : Boxed(*other) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) { return *this = Boxed(other); }
  Boxed& operator=(Boxed&&) noexcept = default;
  const Ctl& operator*() const { return *value_; }
  const Ctl* operator->() const { return value_.get(); }

 private:
  std::unique_ptr<const Ctl> value_;  // null only once moved from
};

template <class Ctl, class Elem>
struct ControlNode {
  Boxed<Ctl> control;
  T<Ctl, Elem> subtree;
};

namespace Detail {

template <class Ctl>
struct MakePrimitive {
  template <class Elem>
  T<Ctl, Elem> operator()(Elem element) const {
    return T<Ctl, Elem>(PrimitiveNode<Ctl, Elem>{std::move(element)});
  }
};

struct MakeSerial {
  template <class Ctl, class Elem>
  T<Ctl, Elem> operator()(Lazy::List<T<Ctl, Elem>> children) const {
    return T<Ctl, Elem>(SerialNode<Ctl, Elem>{std::move(children)});
  }
};

struct MakeParallel {
  template <class Ctl, class Elem>
  T<Ctl, Elem> operator()(Lazy::List<T<Ctl, Elem>> children) const {
    return T<Ctl, Elem>(ParallelNode<Ctl, Elem>{std::move(children)});
  }
};

struct MakeControl {
  template <class Ctl, class Elem>
  T<Ctl, Elem> operator()(Ctl control, T<Ctl, Elem> subtree) const {
    return T<Ctl, Elem>(ControlNode<Ctl, Elem>{std::move(control), std::move(subtree)});
  }
};

template <template <class, class> class Kind>
struct ToList {
  template <class Ctl, class Elem>
  Lazy::List<T<Ctl, Elem>> operator()(const T<Ctl, Elem>& tree) const {
    if (const auto* node = std::get_if<Kind<Ctl, Elem>>(&tree.node())) return node->children;
    return Lazy::List<T<Ctl, Elem>>::cons(tree, {});
  }
};

}  // namespace Detail

// The node kinds as functions: Primitive<Control>(x), Serial(children), Parallel(children),
// Control(value, subtree).
template <class Ctl>
inline constexpr Detail::MakePrimitive<Ctl> Primitive{};
inline constexpr Detail::MakeSerial Serial{};
inline constexpr Detail::MakeParallel Parallel{};
inline constexpr Detail::MakeControl Control{};

// The module's builders: the same nodes (serial and parallel keep the list unchanged).
template <class Ctl>
inline constexpr Detail::MakePrimitive<Ctl> prim{};
inline constexpr Detail::MakeSerial serial{};
inline constexpr Detail::MakeParallel parallel{};

// The children of a `Serial` node; any other tree as the one-element list of itself.
inline constexpr Detail::ToList<SerialNode> serialToList{};
// The children of a `Parallel` node; any other tree as the one-element list of itself.
inline constexpr Detail::ToList<ParallelNode> parallelToList{};

namespace Detail {

template <class Ctl>
struct FromMedium {
  template <Medium::IsC M>
  T<Ctl, Medium::ElementOf<M>> operator()(const M& m) const {
    using Tree = T<Ctl, Medium::ElementOf<M>>;
    return Medium::foldList([](const Medium::ElementOf<M>& x) { return Primitive<Ctl>(x); },
                            [](Lazy::List<Tree> children) { return Serial(std::move(children)); },
                            [](Lazy::List<Tree> children) { return Parallel(std::move(children)); },
                            m);
  }
};

struct ToMediumList {
  template <class Ctl, class Elem>
  Plain::List::T<Elem> operator()(const T<Ctl, Elem>& tree) const {
    using Flat = Plain::List::T<Elem>;
    return Controlled::foldList(
        [](const Elem& x) { return Plain::List::Primitive(x); }, Plain::List::Serial,
        Plain::List::Parallel,
        [](const Ctl&, const Lazy::Value<Flat>& subtree) { return subtree.force(); }, tree);
  }
};

template <class Ctl, class Elem, class F>
using Mapped = T<Ctl, std::decay_t<std::invoke_result_t<const F&, const Elem&>>>;

struct MapList {
  template <class F, class G, class H, class K, class Ctl, class Elem,
            class Result = Mapped<Ctl, Elem, F>>
  Result operator()(F f, G g, H h, K k, const T<Ctl, Elem>& tree) const {
    return Controlled::foldList(
        [f = std::move(f)](const Elem& x) { return Primitive<Ctl>(f(x)); },
        [g = std::move(g)](const Lazy::List<Result>& children) { return Serial(g(children)); },
        [h = std::move(h)](const Lazy::List<Result>& children) { return Parallel(h(children)); },
        [k = std::move(k)](const Ctl& value, const Lazy::Value<Result>& subtree) {
          return Control(value, k(value, subtree.force()));
        },
        tree);
  }
};

struct MapListFlat {
  template <class F, class G, class H, class K, class Ctl, class Elem,
            class Result = Mapped<Ctl, Elem, F>>
  Result operator()(const F& f, const G& g, const H& h, const K& k,
                    const T<Ctl, Elem>& tree) const {
    return Controlled::switchList(
        [&](const Elem& x) { return Primitive<Ctl>(f(x)); },
        [&](const Lazy::List<T<Ctl, Elem>>& children) { return Serial(g(children)); },
        [&](const Lazy::List<T<Ctl, Elem>>& children) { return Parallel(h(children)); },
        [&](const Ctl& value, const T<Ctl, Elem>& subtree) {
          return Control(value, k(value, subtree));
        },
        tree);
  }
};

struct MapControl {
  template <class F, class Ctl, class Elem,
            class Result = T<std::decay_t<std::invoke_result_t<const F&, const Ctl&>>, Elem>>
  Result operator()(F f, const T<Ctl, Elem>& tree) const {
    using NewControl = typename Result::Control;
    return Controlled::foldList(
        [](const Elem& x) { return Primitive<NewControl>(x); }, Serial, Parallel,
        [f = std::move(f)](const Ctl& value, const Lazy::Value<Result>& subtree) {
          return Control(f(value), subtree.force());
        },
        tree);
  }
};

}  // namespace Detail

// fromMedium<Control>(m): any `Medium::C` medium node for node as this tree (no control nodes).
template <class Ctl>
inline constexpr Detail::FromMedium<Ctl> fromMedium{};
// toMediumList(tree): the plain tree of the same shape without controls: a control node gives way
// to its converted subtree; nothing is flattened.
inline constexpr Detail::ToMediumList toMediumList{};
// mapList(f, g, h, k, tree), bottom-up: a leaf x becomes Primitive(f(x)); a Serial becomes
// Serial(g(mapped children)), a Parallel Parallel(h(mapped children)); Control c m becomes
// Control c (k(c, mapped m)).
inline constexpr Detail::MapList mapList{};
// mapListFlat(f, g, h, k, tree): the same for the top node only; g, h and k receive the old
// children or subtree as they are.
inline constexpr Detail::MapListFlat mapListFlat{};
// mapControl(f, tree): every control value c becomes f(c), at every depth.
inline constexpr Detail::MapControl mapControl{};

namespace Detail {

struct MapElements {
  template <class F, class Ctl, class Elem>
  auto operator()(F f, const T<Ctl, Elem>& tree) const {
    return MapList{}(std::move(f), Id{}, Id{}, Second{}, tree);
  }
  struct Id {
    template <class X>
    const X& operator()(const X& x) const {
      return x;
    }
  };
  struct Second {
    template <class X, class Y>
    const Y& operator()(const X&, const Y& y) const {
      return y;
    }
  };
};

struct ReplaceElements {
  template <class V, class Ctl, class Elem>
  T<Ctl, V> operator()(V value, const T<Ctl, Elem>& tree) const {
    return Controlled::foldList(
        [leaf = Primitive<Ctl>(std::move(value))](const Elem&) { return leaf; }, Serial, Parallel,
        [](const Ctl& c, const Lazy::Value<T<Ctl, V>>& subtree) {
          return Control(c, subtree.force());
        },
        tree);
  }
};

struct Traverse {
  template <class F, class Ctl, class Elem>
  auto operator()(F f, const T<Ctl, Elem>& tree) const {
    // Each composition reads its folded children in order, so f runs in tree order.
    return Controlled::foldList(
        [f = std::move(f)](const Elem& x) { return Primitive<Ctl>(f(x)); },
        [](const auto& children) { return Serial(Medium::Detail::readAll(children)); },
        [](const auto& children) { return Parallel(Medium::Detail::readAll(children)); },
        [](const Ctl& c, const auto& subtree) { return Control(c, subtree.force()); }, tree);
  }
};

struct Sequence {
  template <class Ctl, class Elem>
  auto operator()(const T<Ctl, Elem>& tree) const {
    return Traverse{}([](const Elem& run) { return run(); }, tree);
  }
};

}  // namespace Detail

// mapElements(f, tree): every element x becomes f(x); kinds, child order and control values stay.
// Lazy: children are mapped when read.
inline constexpr Detail::MapElements mapElements{};
// replaceElements(v, tree): one leaf of v in the place of every leaf.
inline constexpr Detail::ReplaceElements replaceElements{};
// traverse(f, tree): calls f on every element in tree order now and gives the tree of results.
inline constexpr Detail::Traverse traverse{};
// sequence(tree): runs a tree of nullary functions in tree order; the tree of their results.
inline constexpr Detail::Sequence sequence{};

// Folds over the elements in tree order (control values are not elements):
// foldMap(g, combine, neutral, tree), foldElements(combine, neutral, tree), foldr(f, z, tree),
// foldl(f, z, tree), foldr1(f, tree) and foldl1(f, tree) (these two fail with
// "foldr1: empty structure" / "foldl1: empty structure" on a tree without elements).
using Medium::Detail::foldElements;
using Medium::Detail::foldl;
using Medium::Detail::foldl1;
using Medium::Detail::foldMap;
using Medium::Detail::foldr;
using Medium::Detail::foldr1;

}  // namespace Medium::Controlled::List

template <class Ctl, class Elem>
struct Medium::Construct<Medium::Controlled::List::T<Ctl, Elem>> {
  using M = Medium::Controlled::List::T<Ctl, Elem>;
  using Element = Elem;
  template <class Other>
  using WithElement = Medium::Controlled::List::T<Ctl, Other>;

  static M prim(const Elem& x) { return Controlled::List::Primitive<Ctl>(x); }
  // One level of `Serial` operands is spliced (never a control node); the right operand's
  // children are read only once the walk has passed the left one's.
  static M serialPair(const M& a, const M& b) {
    return Controlled::List::Serial(
        Lazy::append(Controlled::List::serialToList(a), Controlled::List::serialToList(b)));
  }
  static M parallelPair(const M& a, const M& b) {
    return Controlled::List::Parallel(
        Lazy::append(Controlled::List::parallelToList(a), Controlled::List::parallelToList(b)));
  }
  // The same with operands computed only when the walk of the children reaches them.
  static M serialPair(Lazy::Value<M> a, Lazy::Value<M> b) {
    return Controlled::List::Serial(
        Medium::Detail::appendWhenRead(std::move(a), std::move(b), Controlled::List::serialToList));
  }
  static M parallelPair(Lazy::Value<M> a, Lazy::Value<M> b) {
    return Controlled::List::Parallel(Medium::Detail::appendWhenRead(
        std::move(a), std::move(b), Controlled::List::parallelToList));
  }
  static M serial(Lazy::List<M> ms) { return Controlled::List::Serial(std::move(ms)); }
  static M parallel(Lazy::List<M> ms) { return Controlled::List::Parallel(std::move(ms)); }
  static M serial1(Lazy::List<M> ms) { return Controlled::List::Serial(std::move(ms)); }
  static M parallel1(Lazy::List<M> ms) { return Controlled::List::Parallel(std::move(ms)); }
};

template <class Ctl, class Elem>
struct Medium::Controlled::C<Medium::Controlled::List::T<Ctl, Elem>> {
  using M = Medium::Controlled::List::T<Ctl, Elem>;
  using Control = Ctl;
  using Element = Elem;

  static M control(const Ctl& value, const M& m) { return List::Control(value, m); }

  template <class E, class S, class P, class K, class Z>
  using BinaryResult =
      std::common_type_t<std::invoke_result_t<E, const Elem&>, std::invoke_result_t<S, M, M>,
                         std::invoke_result_t<P, M, M>,
                         std::invoke_result_t<K, const Ctl&, const M&>, std::decay_t<Z>>;

  template <class E, class S, class P, class K, class Z>
  static BinaryResult<E, S, P, K, Z> switchBinary(E&& element, S&& serial, P&& parallel,
                                                  K&& control, Z&& empty, const M& m) {
    return std::visit(
        [&](const auto& node) -> BinaryResult<E, S, P, K, Z> {
          if constexpr (requires { node.element; }) {
            return std::invoke(element, node.element);
          } else if constexpr (requires { node.children; }) {
            // Only the first cell is read; the rest shares the node's own tail.
            const auto* cell = node.children.uncons();
            if (!cell) return std::forward<Z>(empty);
            using Node = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<Node, List::SerialNode<Ctl, Elem>>)
              return std::invoke(serial, cell->head.force(), List::Serial(cell->tail));
            else
              return std::invoke(parallel, cell->head.force(), List::Parallel(cell->tail));
          } else {
            return std::invoke(control, *node.control, node.subtree);
          }
        },
        m.node());
  }

  template <class E, class S, class P, class K>
  using ListResult = std::common_type_t<
      std::invoke_result_t<E, const Elem&>, std::invoke_result_t<S, const Lazy::List<M>&>,
      std::invoke_result_t<P, const Lazy::List<M>&>, std::invoke_result_t<K, const Ctl&, const M&>>;

  template <class E, class S, class P, class K>
  static ListResult<E, S, P, K> switchList(E&& element, S&& serial, P&& parallel, K&& control,
                                           const M& m) {
    return std::visit(
        [&](const auto& node) -> ListResult<E, S, P, K> {
          using Node = std::decay_t<decltype(node)>;
          if constexpr (requires { node.element; })
            return std::invoke(element, node.element);
          else if constexpr (std::is_same_v<Node, List::SerialNode<Ctl, Elem>>)
            return std::invoke(serial, node.children);
          else if constexpr (std::is_same_v<Node, List::ParallelNode<Ctl, Elem>>)
            return std::invoke(parallel, node.children);
          else
            return std::invoke(control, *node.control, node.subtree);
        },
        m.node());
  }
};

// Duration: a leaf lasts as its element; a `Serial` the sum of its children from the first on
// (0 when empty); a `Parallel` the largest of 0 and its children's durations (on ties the later
// one); a `Control` node `controlDur` of its value applied to its subtree's duration.
template <Medium::Temporal::IsControl Ctl, Medium::Temporal::IsC Elem>
struct Medium::Temporal::C<Medium::Controlled::List::T<Ctl, Elem>> {
  using M = Medium::Controlled::List::T<Ctl, Elem>;

  static Duration dur(const M& m) {
    return Controlled::foldList([](const Elem& x) { return Duration(Temporal::dur(x)); },
                                [](const Lazy::List<Duration>& ds) {
                                  Duration sum = 0;
                                  for (const Duration& d : ds) sum += d;
                                  return sum;
                                },
                                [](const Lazy::List<Duration>& ds) {
                                  Duration longest = 0;
                                  for (const Duration& d : ds)
                                    longest = Support::maximum(longest, d);
                                  return longest;
                                },
                                [](const Ctl& c, const Lazy::Value<Duration>& d) {
                                  return Temporal::controlDur(c, d.force());
                                },
                                m);
  }
  static M none(const Duration& d) {
    return Controlled::List::Primitive<Ctl>(Temporal::none<Elem>(d));
  }
};

// "Primitive x", "Serial [..]", "Parallel [..]", "Control c m": element, control value and subtree
// at precedence 11, children at 0; the whole in parentheses from precedence 11 on.
template <Text::Showable Ctl, Text::Showable Elem>
struct Text::Show<Medium::Controlled::List::T<Ctl, Elem>> {
  static void showsPrec(int precedence, const Medium::Controlled::List::T<Ctl, Elem>& tree,
                        Sink& sink) {
    Support::deep([&] { showNode(precedence, tree, sink); });
  }

 private:
  static void showNode(int precedence, const Medium::Controlled::List::T<Ctl, Elem>& tree,
                       Sink& sink) {
    showParen(precedence >= 11, sink, [&] {
      std::visit(
          [&](const auto& node) {
            using Node = std::decay_t<decltype(node)>;
            if constexpr (requires { node.element; }) {
              sink.put("Primitive ");
              Text::showsPrec(11, node.element, sink);
            } else if constexpr (requires { node.children; }) {
              sink.put(std::is_same_v<Node, Medium::Controlled::List::SerialNode<Ctl, Elem>>
                           ? "Serial "
                           : "Parallel ");
              showList(node.children, sink);
            } else {
              sink.put("Control ");
              Text::showsPrec(11, *node.control, sink);
              sink.put(' ');
              Text::showsPrec(11, node.subtree, sink);
            }
          },
          tree.node());
    });
  }
};
