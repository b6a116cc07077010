#pragma once
// Media that can hold control nodes (a control value over a subtree: a tempo change, a
// transposition), their case analysis and the two folds that carry every whole-tree walk of music.
//
// `Medium::Controlled::C<M>` is specialised by such media; it provides, in this order:
//   using Control = ...; using Element = ...;
//   static M control(const Control&, const M&);  // the medium under the control value
//   switchBinary(element, serial, parallel, control, empty, m): element(x) for a leaf x;
//     serial(first, rest) / parallel(first, rest) for a composition with at least one child, rest
//     being the composition of the same kind of the other children; control(value, subtree) for a
//     control node; `empty` for a composition without children.
//   switchList(element, serial, parallel, control, m): element(x); serial(children) or
//     parallel(children) with the children as a `Lazy::List<M>`; control(value, subtree).
//
// The operations are function objects; call them qualified (`Medium::Controlled::foldList`).
// Handlers come in the order element, serial, parallel, control, then the empty value, and are
// called as const.

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Medium.hpp"

namespace Medium::Controlled {

template <class M>
struct C;

template <class M>
concept IsC = requires(const M& m, const typename C<M>::Control& v, Medium::Detail::AnyHandler h) {
  typename C<M>::Element;
  { C<M>::control(v, m) } -> std::same_as<M>;
  { C<M>::switchBinary(h, h, h, h, 0, m) } -> std::convertible_to<int>;
  { C<M>::switchList(h, h, h, h, m) } -> std::convertible_to<int>;
};

template <IsC M>
using ControlOf = typename C<M>::Control;
template <IsC M>
using ElementOf = typename C<M>::Element;

namespace Detail {

struct Control {
  template <IsC M>
  M operator()(const ControlOf<M>& value, const M& m) const {
    return C<M>::control(value, m);
  }
};

struct SwitchBinary {
  template <class E, class S, class P, class K, class Z, IsC M>
  decltype(auto) operator()(E&& element, S&& serial, P&& parallel, K&& control, Z&& empty,
                            const M& m) const {
    return C<M>::switchBinary(std::forward<E>(element), std::forward<S>(serial),
                              std::forward<P>(parallel), std::forward<K>(control),
                              std::forward<Z>(empty), m);
  }
};

struct SwitchList {
  template <class E, class S, class P, class K, IsC M>
  decltype(auto) operator()(E&& element, S&& serial, P&& parallel, K&& control, const M& m) const {
    return C<M>::switchList(std::forward<E>(element), std::forward<S>(serial),
                            std::forward<P>(parallel), std::forward<K>(control), m);
  }
};

template <class E, class M>
using FoldResult = std::decay_t<std::invoke_result_t<const E&, const ElementOf<M>&>>;

// The handlers of one fold, shared by every lazily folded child and subtree.
template <class R, class M, class E, class S, class P, class K>
struct ListFolder {
  E element;
  S serial;
  P parallel;
  K control;

  static R fold(const std::shared_ptr<const ListFolder>& self, const M& m) {
    const auto children = [&self](const Lazy::List<M>& ms) {
      return Lazy::map([self](const M& child) { return fold(self, child); }, ms);
    };
    return C<M>::switchList(
        [&](const ElementOf<M>& x) -> R { return std::invoke(self->element, x); },
        [&](const Lazy::List<M>& ms) -> R { return std::invoke(self->serial, children(ms)); },
        [&](const Lazy::List<M>& ms) -> R { return std::invoke(self->parallel, children(ms)); },
        [&](const ControlOf<M>& value, const M& subtree) -> R {
          return std::invoke(self->control, value, Lazy::Value<R>::delay([self, subtree] {
                               return fold(self, subtree);
                             }));
        },
        m);
  }
};

template <class R, class M, class E, class S, class P, class K>
struct BinFolder {
  E element;
  S serial;
  P parallel;
  K control;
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
        [&](const ControlOf<M>& value, const M& subtree) -> R {
          return std::invoke(self->control, value, Lazy::Value<R>::delay([self, subtree] {
                               return fold(self, subtree);
                             }));
        },
        m);
  }
};

struct FoldList {
  template <class E, class S, class P, class K, IsC M>
  FoldResult<E, M> operator()(E element, S serial, P parallel, K control, const M& m) const {
    using Folder = ListFolder<FoldResult<E, M>, M, E, S, P, K>;
    return Folder::fold(
        std::make_shared<const Folder>(
            Folder{std::move(element), std::move(serial), std::move(parallel), std::move(control)}),
        m);
  }
};

struct FoldBin {
  template <class E, class S, class P, class K, IsC M>
  FoldResult<E, M> operator()(E element, S serial, P parallel, K control, FoldResult<E, M> empty,
                              const M& m) const {
    using Folder = BinFolder<FoldResult<E, M>, M, E, S, P, K>;
    return Folder::fold(std::make_shared<const Folder>(
                            Folder{std::move(element), std::move(serial), std::move(parallel),
                                   std::move(control), std::move(empty)}),
                        m);
  }
};

}  // namespace Detail

// control(value, m): m under the control value.
inline constexpr Detail::Control control{};
inline constexpr Detail::SwitchBinary switchBinary{};
inline constexpr Detail::SwitchList switchList{};

// foldList(e, s, p, c, m), bottom-up with whole child lists:
//   leaf x              -> e(x)
//   serial children     -> s(folded children), a `Lazy::List<R>` read on demand
//   parallel children   -> p(folded children)
//   control v over sub  -> c(v, folded sub), the folded subtree a `Lazy::Value<R>`
// R is the result type of e. Nothing below a node is folded before a handler reads it, so a
// serial handler that reads only a beginning works on an endless composition.
inline constexpr Detail::FoldList foldList{};

// foldBin(e, s, p, c, z, m), bottom-up in pairs: a composition is its first child and the
// composition of the others, so serial [a, b, c] gives s(fold a, s(fold b, s(fold c, z))); a
// control node gives c(v, fold sub). Every folded operand is a `Lazy::Value<R>`; R is the result
// type of e. A combiner that forces its second operand nests one call level per child (safe at any
// length, on stack taken as needed).
inline constexpr Detail::FoldBin foldBin{};

}  // namespace Medium::Controlled
