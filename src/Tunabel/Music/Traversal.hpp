#pragma once
// Walking music: one-level case analyses, folds and structure maps whose element function takes an
// atom's duration and optional note directly.
//
// Handlers always come in the order element, control, serial, parallel, then the value for empty
// compositions where there is one; the generic walks of `Medium::Controlled` put the control
// handler after the parallel one, and these forward to them reordered. The walks are function
// objects, so argument-dependent lookup never finds a generic walk in their place. Handlers are
// called as const.
//
// switchList(e, k, s, p, m), one level:
//   atom (d, n) -> e(d, n);  Control c m' -> k(c, m');  Serial xs -> s(xs);  Parallel xs -> p(xs)
//   with the children as the node's own `Lazy::List<T<Note>>`, unread.
// switchBinary(e, k, s, p, z, m), one level, compositions in pairs:
//   Serial [x, ...rest] -> s(x, Serial rest), Parallel likewise with p; an empty one gives z.
// foldList(e, k, s, p, m), bottom-up: s and p receive the folded children as a `Lazy::List<R>`,
//   k the control value and the folded subtree as a `Lazy::Value<R>`; R is e's result type.
//   Children are folded when read, so a handler that reads a beginning works on endless music.
// foldBin(e, k, s, p, z, m), bottom-up in pairs: Serial [a, b] gives s(fold a, s(fold b, z)); every
//   folded operand is a `Lazy::Value<R>`.
// mapListFlat(e, k, s, p, m), the top node only, and mapList(e, k, s, p, m), bottom-up: e(d, n)
//   gives the new atom's duration and optional note as a pair (the note type may change);
//   Serial xs becomes Serial(s(children)), Parallel likewise with p, Control c m' becomes
//   Control c (k(c, subtree)). mapListFlat hands over the old children, mapList the mapped ones.

#include <functional>
#include <utility>

#include "Medium/Controlled.hpp"
#include "Medium/Controlled/List.hpp"
#include "Tunabel/Music/Tree.hpp"
#include "Tunabel/Music/Vocabulary.hpp"

namespace Tunabel::Music {

// f(duration, optional note) of an atom.
template <class F, class Note>
decltype(auto) applyPrimitive(F&& f, const Primitive<Note>& atom) {
  return std::invoke(std::forward<F>(f), atom.duration, atom.note);
}

namespace Detail {

// The atom made of a structure map's (duration, optional note) pair.
template <class Pair>
auto atomOf(const Pair& fields) {
  const auto& [duration, note] = fields;
  return Atom(duration, note);
}

struct SwitchList {
  template <class E, class K, class S, class P, class Note>
  auto operator()(const E& element, const K& control, const S& serial, const P& parallel,
                  const T<Note>& m) const {
    return Medium::Controlled::switchList(
        [&](const Primitive<Note>& atom) { return applyPrimitive(element, atom); }, serial,
        parallel, control, m);
  }
};

struct SwitchBinary {
  template <class E, class K, class S, class P, class Z, class Note>
  auto operator()(const E& element, const K& control, const S& serial, const P& parallel,
                  const Z& empty, const T<Note>& m) const {
    return Medium::Controlled::switchBinary(
        [&](const Primitive<Note>& atom) { return applyPrimitive(element, atom); }, serial,
        parallel, control, empty, m);
  }
};

struct FoldList {
  template <class E, class K, class S, class P, class Note>
  auto operator()(E element, K control, S serial, P parallel, const T<Note>& m) const {
    return Medium::Controlled::foldList(
        [element = std::move(element)](const Primitive<Note>& atom) {
          return applyPrimitive(element, atom);
        },
        std::move(serial), std::move(parallel), std::move(control), m);
  }
};

struct FoldBin {
  template <class E, class K, class S, class P, class Z, class Note>
  auto operator()(E element, K control, S serial, P parallel, Z empty, const T<Note>& m) const {
    return Medium::Controlled::foldBin(
        [element = std::move(element)](const Primitive<Note>& atom) {
          return applyPrimitive(element, atom);
        },
        std::move(serial), std::move(parallel), std::move(control), std::move(empty), m);
  }
};

struct MapListFlat {
  template <class E, class K, class S, class P, class Note>
  auto operator()(const E& element, const K& control, const S& serial, const P& parallel,
                  const T<Note>& m) const {
    return Medium::Controlled::List::mapListFlat(
        [&](const Primitive<Note>& atom) { return atomOf(applyPrimitive(element, atom)); }, serial,
        parallel, control, m);
  }
};

struct MapList {
  template <class E, class K, class S, class P, class Note>
  auto operator()(E element, K control, S serial, P parallel, const T<Note>& m) const {
    return Medium::Controlled::List::mapList(
        [element = std::move(element)](const Primitive<Note>& atom) {
          return atomOf(applyPrimitive(element, atom));
        },
        std::move(serial), std::move(parallel), std::move(control), m);
  }
};

}  // namespace Detail

inline constexpr Detail::SwitchList switchList{};
inline constexpr Detail::SwitchBinary switchBinary{};
inline constexpr Detail::FoldList foldList{};
inline constexpr Detail::FoldBin foldBin{};
inline constexpr Detail::MapListFlat mapListFlat{};
inline constexpr Detail::MapList mapList{};

}  // namespace Tunabel::Music
