#pragma once
// Maps and filters over the notes of music. Each keeps the tree's shape: every node kind, child
// order, control value and atom duration stays; only the notes inside atoms change, and a removed
// note leaves a rest of its duration, so results last as long as the input. Rests never reach the
// caller's function.
//
// The results are built as they are read, one child at a time, so endless music (`repeat`) is
// mapped, filtered and partitioned as far as it is consumed; a note's function runs when the atom
// holding it is first read. `partition` and `partitionMaybe` walk the music once for both results:
// the caller's function runs once per note, and each result can be read on its own.
//
// The operations are function objects: mapNote(f, m), mapDurNote(f, m), filter(p, m),
// partition(p, m), partitionMaybe(f, m).

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Medium/Controlled.hpp"
#include "Medium/Controlled/List.hpp"
#include "Tunabel/Music/Construction.hpp"
#include "Tunabel/Music/Tree.hpp"
#include "Tunabel/Music/Vocabulary.hpp"

namespace Tunabel::Music {

namespace Detail {

// Music over the notes that f makes of a Note.
template <class F, class Note>
using MappedNote = std::decay_t<std::invoke_result_t<const F&, const Note&>>;

struct MapNote {
  // Every note n becomes f(n).
  template <class F, class Note, class Result = MappedNote<F, Note>>
  T<Result> operator()(F f, const T<Note>& m) const {
    return Medium::Controlled::List::mapElements(
        [f = std::move(f)](const Primitive<Note>& atom) {
          if (!atom.note) return Atom<Result>(atom.duration, std::nullopt);
          return Atom<Result>(atom.duration, std::invoke(f, *atom.note));
        },
        m);
  }
};

struct MapDurNote {
  // Every note n of an atom lasting d becomes f(d, n).
  template <class F, class Note,
            class Result = std::decay_t<
                std::invoke_result_t<const F&, const Basic::Duration::T&, const Note&>>>
  T<Result> operator()(F f, const T<Note>& m) const {
    return Medium::Controlled::List::mapElements(
        [f = std::move(f)](const Primitive<Note>& atom) {
          if (!atom.note) return Atom<Result>(atom.duration, std::nullopt);
          return Atom<Result>(atom.duration, std::invoke(f, atom.duration, *atom.note));
        },
        m);
  }
};

struct Filter {
  // Notes failing p become rests.
  template <class P, class Note>
  T<Note> operator()(P p, const T<Note>& m) const {
    return Medium::Controlled::List::mapElements(
        [p = std::move(p)](const Primitive<Note>& atom) {
          if (atom.note && !std::invoke(p, *atom.note))
            return Atom<Note>(atom.duration, std::nullopt);
          return atom;
        },
        m);
  }
};

// Splits m into two musics of its shape: `leaf` gives both halves of each atom. Every composition's
// children are folded once, into pairs that both halves read, so `leaf` runs once per atom.
template <class A, class B, class Leaf, class Note>
std::pair<T<A>, T<B>> split(Leaf leaf, const T<Note>& m) {
  using Halves = std::pair<T<A>, T<B>>;
  const auto composition = [](auto node) {
    return [node](const Lazy::List<Halves>& children) {
      return Halves(node(Lazy::map([](const Halves& h) { return h.first; }, children)),
                    node(Lazy::map([](const Halves& h) { return h.second; }, children)));
    };
  };
  return Medium::Controlled::foldList(
      std::move(leaf), composition(Medium::Controlled::List::Serial),
      composition(Medium::Controlled::List::Parallel),
      [](const Control& value, const Lazy::Value<Halves>& subtree) {
        const Halves& halves = subtree.force();
        return Halves(control(value, halves.first), control(value, halves.second));
      },
      m);
}

// The atom as music of its own.
template <class Note>
T<Note> leafOf(const Primitive<Note>& atom) {
  return Medium::Controlled::List::Primitive<Control>(atom);
}

struct Partition {
  // (the music with the notes satisfying p, the music with the others), each with rests in the
  // other's places.
  template <class P, class Note>
  std::pair<T<Note>, T<Note>> operator()(P p, const T<Note>& m) const {
    return split<Note, Note>(
        [p = std::move(p)](const Primitive<Note>& atom) {
          const T<Note> same = leafOf(atom);
          if (!atom.note) return std::pair(same, same);
          const T<Note> silent = rest<Note>(atom.duration);
          return std::invoke(p, *atom.note) ? std::pair(same, silent) : std::pair(silent, same);
        },
        m);
  }
};

struct PartitionMaybe {
  // (the notes that f converts, converted; the notes it gives nothing for, unchanged), each with
  // rests in the other's places.
  template <class F, class Note, class Result = typename MappedNote<F, Note>::value_type>
  std::pair<T<Result>, T<Note>> operator()(F f, const T<Note>& m) const {
    return split<Result, Note>(
        [f = std::move(f)](const Primitive<Note>& atom) -> std::pair<T<Result>, T<Note>> {
          if (!atom.note) return {rest<Result>(atom.duration), leafOf(atom)};
          std::optional<Result> converted = std::invoke(f, *atom.note);
          if (!converted) return {rest<Result>(atom.duration), leafOf(atom)};
          return {Music::atom(atom.duration, std::move(converted)), rest<Note>(atom.duration)};
        },
        m);
  }
};

}  // namespace Detail

inline constexpr Detail::MapNote mapNote{};
inline constexpr Detail::MapDurNote mapDurNote{};
inline constexpr Detail::Filter filter{};
inline constexpr Detail::Partition partition{};
inline constexpr Detail::PartitionMaybe partitionMaybe{};

}  // namespace Tunabel::Music
