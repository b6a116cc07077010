#pragma once
// Media: elements combined one after another (serial) or at the same time (parallel). This module
// knows nothing of music or time; it shapes trees through two interfaces and builds generic folds,
// conversions and maps on them.
//
// `Medium::Construct<M>` builds media. A specialisation provides, in this order:
//   using Element = ...;                          // what the leaves hold
//   template <class E> using WithElement = ...;   // the same kind of medium over elements E
//   static M prim(const Element&);                // one element
//   static M serialPair(const M& a, const M& b);  // a, then b (spelled +:+ in the docs)
//   static M parallelPair(const M& a, const M& b);  // a and b at once (=:=)
//   static M serialPair(Lazy::Value<M> a, Lazy::Value<M> b);    // the same, each operand computed
//   static M parallelPair(Lazy::Value<M> a, Lazy::Value<M> b);  // when a walk reaches it
//   static M serial(Lazy::List<M>);               // the list one after another, unchanged
//   static M parallel(Lazy::List<M>);             // the list at once, unchanged
//   static M serial1(Lazy::List<M>);              // as serial
//   static M parallel1(Lazy::List<M>);            // as parallel
//
// `Medium::C<M>` takes a medium apart one level at a time (it presumes `Construct<M>`):
//   switchBinary(element, serial, parallel, empty, m): element(x) for a leaf x; for a composition
//     with children c1..cn, n >= 1, serial(c1, rest) or parallel(c1, rest) where rest is the
//     composition of the same kind of c2..cn; `empty` for a composition without children.
//   switchList(element, serial, parallel, m): element(x), serial(children) or parallel(children),
//     the children as a `Lazy::List<M>` (possibly empty or endless).
//
// The generic operations below are function objects (no argument-dependent lookup can pick a
// music-level operation of another handler order); call them qualified: `Medium::foldList(...)`.
// Handlers are taken in the order element, serial, parallel, then the empty value, and are called
// as const. Every fold hands its handlers the folded children on demand: a child is folded only
// when a handler reads it, so handlers that read only a beginning work on endless compositions.

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"

namespace Medium {

template <class M>
struct Construct;

template <class M>
struct C;

template <class M>
concept IsConstruct = requires(const M& m, const typename Construct<M>::Element& x,
                               const Lazy::Value<M>& later, const Lazy::List<M>& ms) {
  { Construct<M>::prim(x) } -> std::same_as<M>;
  { Construct<M>::serialPair(m, m) } -> std::same_as<M>;
  { Construct<M>::parallelPair(m, m) } -> std::same_as<M>;
  { Construct<M>::serialPair(later, later) } -> std::same_as<M>;
  { Construct<M>::parallelPair(later, later) } -> std::same_as<M>;
  { Construct<M>::serial(ms) } -> std::same_as<M>;
  { Construct<M>::parallel(ms) } -> std::same_as<M>;
  { Construct<M>::serial1(ms) } -> std::same_as<M>;
  { Construct<M>::parallel1(ms) } -> std::same_as<M>;
};

namespace Detail {
// A handler that accepts anything, to check the case analyses' signatures.
struct AnyHandler {
  template <class... A>
  int operator()(const A&...) const {
    return 0;
  }
};
}  // namespace Detail

template <class M>
concept IsC = IsConstruct<M> && requires(const M& m, Detail::AnyHandler h) {
  { C<M>::switchBinary(h, h, h, 0, m) } -> std::convertible_to<int>;
  { C<M>::switchList(h, h, h, m) } -> std::convertible_to<int>;
};

template <IsConstruct M>
using ElementOf = typename Construct<M>::Element;

namespace Detail {

template <IsConstruct M>
struct Prim {
  M operator()(const ElementOf<M>& x) const { return Construct<M>::prim(x); }
};

struct SerialPair {
  template <IsConstruct M>
  M operator()(const M& a, const M& b) const {
    return Construct<M>::serialPair(a, b);
  }
};

struct ParallelPair {
  template <IsConstruct M>
  M operator()(const M& a, const M& b) const {
    return Construct<M>::parallelPair(a, b);
  }
};

struct Serial {
  template <IsConstruct M>
  M operator()(Lazy::List<M> ms) const {
    return Construct<M>::serial(std::move(ms));
  }
};

struct Parallel {
  template <IsConstruct M>
  M operator()(Lazy::List<M> ms) const {
    return Construct<M>::parallel(std::move(ms));
  }
};

struct Serial1 {
  template <IsConstruct M>
  M operator()(Lazy::List<M> ms) const {
    return Construct<M>::serial1(std::move(ms));
  }
};

struct Parallel1 {
  template <IsConstruct M>
  M operator()(Lazy::List<M> ms) const {
    return Construct<M>::parallel1(std::move(ms));
  }
};

struct SwitchBinary {
  template <class E, class S, class P, class Z, IsC M>
  decltype(auto) operator()(E&& element, S&& serial, P&& parallel, Z&& empty, const M& m) const {
    return C<M>::switchBinary(std::forward<E>(element), std::forward<S>(serial),
                              std::forward<P>(parallel), std::forward<Z>(empty), m);
  }
};

struct SwitchList {
  template <class E, class S, class P, IsC M>
  decltype(auto) operator()(E&& element, S&& serial, P&& parallel, const M& m) const {
    return C<M>::switchList(std::forward<E>(element), std::forward<S>(serial),
                            std::forward<P>(parallel), m);
  }
};

// The list view `toList` of a, then that of b, as a composition's pair builders splice them; each
// operand is computed only when the walk of the list reaches it.
template <class M, class ToList>
Lazy::List<M> appendWhenRead(Lazy::Value<M> a, Lazy::Value<M> b, ToList toList) {
  return Lazy::List<M>::delay([a = std::move(a), b = std::move(b), toList] {
    return Lazy::append(toList(a.force()),
                        Lazy::List<M>::delay([b, toList] { return toList(b.force()); }));
  });
}

// The result type of a fold: what the element function gives.
template <class E, class M>
using FoldResult = std::decay_t<std::invoke_result_t<const E&, const ElementOf<M>&>>;

// The handlers of one fold, shared by every lazily folded child.
template <class R, class M, class E, class S, class P>
struct ListFolder {
  E element;
  S serial;
  P parallel;

  static R fold(const std::shared_ptr<const ListFolder>& self, const M& m) {
    const auto children = [&self](const Lazy::List<M>& ms) {
      return Lazy::map([self](const M& child) { return fold(self, child); }, ms);
    };
    return C<M>::switchList(
        [&](const ElementOf<M>& x) -> R { return std::invoke(self->element, x); },
        [&](const Lazy::List<M>& ms) -> R { return std::invoke(self->serial, children(ms)); },
        [&](const Lazy::List<M>& ms) -> R { return std::invoke(self->parallel, children(ms)); }, m);
  }
};

// A composition as switchBinary sees it, its first child and the composition of the others,
// walked on the child list itself: the first child is read only when its fold is forced. Shared by
// the binary folds of plain and controlled media (`Folder::fold` folds one medium).
template <bool IsSerial, class Folder, class M>
auto foldPairs(const std::shared_ptr<const Folder>& self, const Lazy::List<M>& children) {
  using R = std::remove_cvref_t<decltype(self->empty)>;
  const auto* cell = children.uncons();
  if (!cell) return self->empty;
  auto first =
      Lazy::Value<R>::delay([self, head = cell->head] { return Folder::fold(self, head.force()); });
  auto rest =
      Lazy::Value<R>::delay([self, tail = cell->tail] { return foldPairs<IsSerial>(self, tail); });
  if constexpr (IsSerial)
    return R(std::invoke(self->serial, std::move(first), std::move(rest)));
  else
    return R(std::invoke(self->parallel, std::move(first), std::move(rest)));
}

template <class R, class M, class E, class S, class P>
struct BinFolder {
  E element;
  S serial;
  P parallel;
  R empty;

  static R fold(const std::shared_ptr<const BinFolder>& self, const M& m) {
    return C<M>::switchList(
        [&](const ElementOf<M>& x) -> R { return std::invoke(self->element, x); },
        [&](const Lazy::List<M>& children) -> R {
          return Medium::Detail::foldPairs<true>(self, children);
        },
        [&](const Lazy::List<M>& children) -> R {
          return Medium::Detail::foldPairs<false>(self, children);
        },
        m);
  }
};

struct FoldList {
  template <class E, class S, class P, IsC M>
  FoldResult<E, M> operator()(E element, S serial, P parallel, const M& m) const {
    using Folder = ListFolder<FoldResult<E, M>, M, E, S, P>;
    return Folder::fold(std::make_shared<const Folder>(
                            Folder{std::move(element), std::move(serial), std::move(parallel)}),
                        m);
  }
};

struct FoldBin {
  template <class E, class S, class P, IsC M>
  FoldResult<E, M> operator()(E element, S serial, P parallel, FoldResult<E, M> empty,
                              const M& m) const {
    using Folder = BinFolder<FoldResult<E, M>, M, E, S, P>;
    return Folder::fold(
        std::make_shared<const Folder>(
            Folder{std::move(element), std::move(serial), std::move(parallel), std::move(empty)}),
        m);
  }
};

}  // namespace Detail

// prim<M>(x): the medium of type M that is the element x.
template <IsConstruct M>
inline constexpr Detail::Prim<M> prim{};
inline constexpr Detail::SerialPair serialPair{};
inline constexpr Detail::ParallelPair parallelPair{};
inline constexpr Detail::Serial serial{};
inline constexpr Detail::Parallel parallel{};
inline constexpr Detail::Serial1 serial1{};
inline constexpr Detail::Parallel1 parallel1{};

// switchBinary(element, serial, parallel, empty, m) and switchList(element, serial, parallel, m):
// the case analyses of `Medium::C`.
inline constexpr Detail::SwitchBinary switchBinary{};
inline constexpr Detail::SwitchList switchList{};

// foldBin(e, s, p, z, m): e(x) for a leaf; s(fold first, fold rest) and p(...) for a composition
// seen as its first child and the composition of the others (each a `Lazy::Value<R>`, folded when
// forced); z for an empty composition. A serial composition of a, b, c gives
// s(fold a, s(fold b, s(fold c, z))). R is the result type of e. A combiner that forces its second
// operand nests one call level per child (safe at any length, on stack taken as needed).
inline constexpr Detail::FoldBin foldBin{};

// foldList(e, s, p, m): e(x) for a leaf; s(folded children) and p(folded children) for the
// compositions, the folded children as a `Lazy::List<R>` whose cells and heads are computed when
// read. R is the result type of e.
inline constexpr Detail::FoldList foldList{};

namespace Detail {

// foldBin with prim, serialPair, parallelPair and `empty`. The pair builders take the folded
// operands as they come, unforced: a child is converted when a walk of the result reaches it, and
// the walk goes on from one child's pair to the next in the list's own loop, never one call level
// deeper per child.
struct BinaryMediumFromAny {
  template <IsConstruct Target, IsC M>
  Target operator()(const Target& empty, const M& m) const {
    return FoldBin{}([](const ElementOf<M>& x) { return Construct<Target>::prim(x); },
                     [](Lazy::Value<Target> a, Lazy::Value<Target> b) {
                       return Construct<Target>::serialPair(std::move(a), std::move(b));
                     },
                     [](Lazy::Value<Target> a, Lazy::Value<Target> b) {
                       return Construct<Target>::parallelPair(std::move(a), std::move(b));
                     },
                     empty, m);
  }
};

template <IsConstruct Target>
struct ListMediumFromAny {
  template <IsC M>
  Target operator()(const M& m) const {
    return FoldList{}(
        [](const ElementOf<M>& x) { return Construct<Target>::prim(x); },
        [](Lazy::List<Target> ms) { return Construct<Target>::serial(std::move(ms)); },
        [](Lazy::List<Target> ms) { return Construct<Target>::parallel(std::move(ms)); }, m);
  }
};

// The medium of M's kind over the elements that f makes.
template <class M, class F>
using Mapped = typename Construct<M>::template WithElement<
    std::decay_t<std::invoke_result_t<const F&, const ElementOf<M>&>>>;

struct MapList {
  template <class F, class G, class H, IsC M, IsConstruct Target = Mapped<M, F>>
  Target operator()(F f, G g, H h, const M& m) const {
    return FoldList{}(
        [f = std::move(f)](const ElementOf<M>& x) { return Construct<Target>::prim(f(x)); },
        [g = std::move(g)](const Lazy::List<Target>& ms) {
          return Construct<Target>::serial(g(ms));
        },
        [h = std::move(h)](const Lazy::List<Target>& ms) {
          return Construct<Target>::parallel(h(ms));
        },
        m);
  }
};

struct MapListFlat {
  template <class F, class G, class H, IsC M, IsConstruct Target = Mapped<M, F>>
  Target operator()(const F& f, const G& g, const H& h, const M& m) const {
    return C<M>::switchList(
        [&](const ElementOf<M>& x) { return Construct<Target>::prim(f(x)); },
        [&](const Lazy::List<M>& ms) { return Construct<Target>::serial(g(ms)); },
        [&](const Lazy::List<M>& ms) { return Construct<Target>::parallel(h(ms)); }, m);
  }
};

}  // namespace Detail

// binaryMediumFromAny(z, m): m rebuilt in z's medium type through foldBin with prim, serialPair,
// parallelPair and z closing every composition: serial [a, b] becomes prim a +:+ (prim b +:+ z).
// Lazy: a child of m is read when the result's walk reaches it, so endless compositions convert.
inline constexpr Detail::BinaryMediumFromAny binaryMediumFromAny{};

// listMediumFromAny<Target>(m): m rebuilt node for node in Target through foldList with prim,
// serial and parallel (empty and one-child compositions stay as they are).
template <IsConstruct Target>
inline constexpr Detail::ListMediumFromAny<Target> listMediumFromAny{};

// mapList(f, g, h, m): every element x becomes f(x), bottom-up; g and h receive each composition's
// already mapped children (`Lazy::List` of the new medium) and give its new children.
inline constexpr Detail::MapList mapList{};

// mapListFlat(f, g, h, m): the top node only: a leaf x becomes prim(f(x)); g and h receive the
// old children unchanged and must give children of the new medium.
inline constexpr Detail::MapListFlat mapListFlat{};

}  // namespace Medium
