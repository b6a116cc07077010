#pragma once
// The list helpers of Tunabel::General::Utility, over lazy lists. Unless a function says otherwise,
// its result is built on demand, cell by cell, and element values are read only when the result's
// elements are, so it works on a beginning of an endless list.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Random/Generator.hpp"
#include "Support/Fatal.hpp"

namespace Tunabel::General::Utility {

namespace Detail {

// Both lists' lengths are compared in step, without reading an element, so that an endless list
// against a finite one fails as well; then the pairs are inserted in order, later keys winning.
template <class T>
std::map<T, T> translationTable(const Lazy::List<T>& keys, const Lazy::List<T>& values) {
  auto k = keys.begin();
  auto v = values.begin();
  while (k != keys.end() && v != values.end()) ++k, ++v;
  if ((k == keys.end()) != (v == values.end()))
    Support::fatal("translate: lists must have equal lengths");
  std::map<T, T> table;
  for (k = keys.begin(), v = values.begin(); k != keys.end(); ++k, ++v)
    table.insert_or_assign(*k, *v);
  return table;
}

}  // namespace Detail

// xs with every element that is a key replaced by the value at the key's position (of equal keys
// the later one counts). Reading the result first fails with "translate: lists must have equal
// lengths" when keys and values differ in length, even when xs is empty.
template <class T>
Lazy::List<T> translate(Lazy::List<T> keys, Lazy::List<T> values, Lazy::List<T> xs) {
  return Lazy::List<T>::delay(
      [keys = std::move(keys), values = std::move(values), xs = std::move(xs)] {
        auto table = std::make_shared<const std::map<T, T>>(Detail::translationTable(keys, values));
        return Lazy::map(
            [table](const T& x) -> T {
              const auto found = table->find(x);
              return found == table->end() ? x : found->second;
            },
            xs);
      });
}

// The greatest element, or 0 when the list is empty or all its elements are below 0. Reads the
// whole list. Of equal elements the later one is the result.
template <class N>
N maximum0(const Lazy::List<N>& xs) {
  N greatest(0);
  for (const N& x : xs)
    if (greatest <= x) greatest = x;
  return greatest;
}

// f applied pairwise. Lists of different lengths fail with "zipWithMatch: lengths of lists differ"
// when the cell after the last pair is read.
template <class A, class B, class F,
          class R = std::decay_t<std::invoke_result_t<const F&, const A&, const B&>>>
Lazy::List<R> zipWithMatch(F f, Lazy::List<A> xs, Lazy::List<B> ys) {
  return Lazy::List<R>::delay([f = std::move(f), xs = std::move(xs), ys = std::move(ys)] {
    const auto* x = xs.uncons();
    const auto* y = ys.uncons();
    if (!x && !y) return Lazy::List<R>();
    if (!x || !y) Support::fatal("zipWithMatch: lengths of lists differ");
    return Lazy::List<R>::cons(
        Lazy::Value<R>::delay([f, a = x->head, b = y->head] { return f(a.force(), b.force()); }),
        zipWithMatch<A, B, F, R>(f, x->tail, y->tail));
  });
}

// f applied to the elements of three lists in step. At every step xs, ys and zs are looked at in
// this order, and the first step at which some but not all have ended fails with "zipWithMatch3:
// lengths of lists differ" (zs is not looked at when xs and ys already disagree).
template <class A, class B, class C, class F,
          class R = std::decay_t<std::invoke_result_t<const F&, const A&, const B&, const C&>>>
Lazy::List<R> zipWithMatch3(F f, Lazy::List<A> xs, Lazy::List<B> ys, Lazy::List<C> zs) {
  return Lazy::List<R>::delay([f = std::move(f), xs = std::move(xs), ys = std::move(ys),
                               zs = std::move(zs)] {
    constexpr auto differ = "zipWithMatch3: lengths of lists differ";
    const auto* x = xs.uncons();
    const auto* y = ys.uncons();
    if (!x != !y) Support::fatal(differ);
    const auto* z = zs.uncons();
    if (!x != !z) Support::fatal(differ);
    if (!x) return Lazy::List<R>();
    return Lazy::List<R>::cons(Lazy::Value<R>::delay([f, a = x->head, b = y->head, c = z->head] {
                                 return f(a.force(), b.force(), c.force());
                               }),
                               zipWithMatch3<A, B, C, F, R>(f, x->tail, y->tail, z->tail));
  });
}

// The first element, or `fallback` when the list is empty.
template <class T>
T headWithDefault(std::type_identity_t<T> fallback, const Lazy::List<T>& xs) {
  const auto* cell = xs.uncons();
  return cell ? cell->head.force() : std::move(fallback);
}

namespace Detail {

// The components of `tuple` in order, in front of `rest`.
template <class A, class Tuple, std::size_t... I>
Lazy::List<A> components(const Lazy::Value<Tuple>& tuple, Lazy::List<A> rest,
                         std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(I);
  ((rest = Lazy::List<A>::cons(
        Lazy::Value<A>::delay([tuple] { return std::get<n - 1 - I>(tuple.force()); }),
        std::move(rest))),
   ...);
  return rest;
}

template <class A, class Tuple>
Lazy::List<A> flattenTuples(Lazy::List<Tuple> tuples) {
  return Lazy::List<A>::delay([tuples = std::move(tuples)] {
    const auto* cell = tuples.uncons();
    if (!cell) return Lazy::List<A>();
    return components<A>(cell->head, flattenTuples<A>(cell->tail),
                         std::make_index_sequence<std::tuple_size_v<Tuple>>());
  });
}

}  // namespace Detail

// The components of every tuple in order, tuple after tuple.
template <class A>
Lazy::List<A> flattenTuples2(Lazy::List<std::pair<A, A>> tuples) {
  return Detail::flattenTuples<A>(std::move(tuples));
}

template <class A>
Lazy::List<A> flattenTuples3(Lazy::List<std::tuple<A, A, A>> tuples) {
  return Detail::flattenTuples<A>(std::move(tuples));
}

template <class A>
Lazy::List<A> flattenTuples4(Lazy::List<std::tuple<A, A, A, A>> tuples) {
  return Detail::flattenTuples<A>(std::move(tuples));
}

namespace Detail {

// One element's coin and the generator after its draw.
template <class T, class G>
struct Toss {
  bool coin;
  Lazy::Value<T> element;
  G after;
};

template <class T, class G>
Lazy::List<Toss<T, G>> tosses(Lazy::List<T> xs, G g) {
  return Lazy::List<Toss<T, G>>::delay([xs = std::move(xs), g = std::move(g)] {
    const auto* cell = xs.uncons();
    if (!cell) return Lazy::List<Toss<T, G>>();
    auto [drawn, after] = Random::range(0, 1, g);
    Toss<T, G> toss{drawn != 0, cell->head, after};
    return Lazy::List<Toss<T, G>>::cons(std::move(toss), tosses(cell->tail, std::move(after)));
  });
}

// The elements whose coin is `coin`, in order; runs of the other coin are skipped in a loop.
template <class T, class G>
Lazy::List<T> withCoin(bool coin, Lazy::List<Toss<T, G>> ts) {
  return Lazy::List<T>::delay([coin, ts = std::move(ts)] {
    const typename Lazy::List<Toss<T, G>>::Cons* cell = ts.uncons();
    while (cell && cell->head.force().coin != coin) cell = cell->tail.uncons();
    if (!cell) return Lazy::List<T>();
    return Lazy::List<T>::cons(cell->head.force().element, withCoin(coin, cell->tail));
  });
}

}  // namespace Detail

// A random two-way split, not a permutation: every element gets a coin, a draw from 0 to 1 with the
// generator threaded along the list (1 is true); the elements with a true coin come first, then the
// others, each group in list order. Returned with the generator after the last draw, one draw per
// element. Element values are never read. The true group streams from an endless list; the false
// group and the generator need the whole list.
template <class T, Random::Generator G>
std::pair<Lazy::List<T>, Lazy::Value<G>> shuffle(Lazy::List<T> xs, G g) {
  auto ts = Detail::tosses(std::move(xs), g);
  auto last = Lazy::Value<G>::delay([ts, g] {
    const G* after = &g;
    for (const auto& toss : ts) after = &toss.after;
    return *after;
  });
  return {Lazy::append(Detail::withCoin(true, ts), Detail::withCoin(false, ts)), std::move(last)};
}

// f x1 (f x2 (... (f xn-1 (g xn)))): g takes the last element and f each earlier one with the
// result for the rest. The empty list fails with "foldrf: list must be non-empty". Reads the whole
// list and folds it in a loop from the end, so long lists do not deepen the stack.
template <class T, class F, class G,
          class R = std::decay_t<std::invoke_result_t<const G&, const T&>>>
R foldrf(const F& f, const G& g, const Lazy::List<T>& xs) {
  std::vector<const T*> elements;  // the cells live as long as xs
  for (const T& x : xs) elements.push_back(&x);
  if (elements.empty()) Support::fatal("foldrf: list must be non-empty");
  R result = g(*elements.back());
  for (auto it = std::next(elements.rbegin()); it != elements.rend(); ++it)
    result = f(**it, std::move(result));
  return result;
}

namespace Detail {

template <class T>
struct Marked {
  Lazy::Value<T> element;
  bool cut;  // the element satisfies the predicate: a piece starts at it
};

// Tests every element once, for both the pieces and the search for the next cut.
template <class T, class P>
Lazy::List<Marked<T>> marked(P p, Lazy::List<T> xs) {
  return Lazy::List<Marked<T>>::delay([p = std::move(p), xs = std::move(xs)] {
    const auto* cell = xs.uncons();
    if (!cell) return Lazy::List<Marked<T>>();
    const bool cut = p(cell->head.force());
    return Lazy::List<Marked<T>>::cons(Marked<T>{cell->head, cut}, marked(p, cell->tail));
  });
}

// The elements up to the next cut.
template <class T>
Lazy::List<T> uncut(Lazy::List<Marked<T>> ms) {
  return Lazy::List<T>::delay([ms = std::move(ms)] {
    const auto* cell = ms.uncons();
    if (!cell || cell->head.force().cut) return Lazy::List<T>();
    return Lazy::List<T>::cons(cell->head.force().element, uncut(cell->tail));
  });
}

// The pieces that start at the cuts of ms; the elements before the first cut are skipped in a loop.
template <class T>
Lazy::List<Lazy::List<T>> pieces(Lazy::List<Marked<T>> ms) {
  return Lazy::List<Lazy::List<T>>::delay([ms = std::move(ms)] {
    const typename Lazy::List<Marked<T>>::Cons* cell = ms.uncons();
    while (cell && !cell->head.force().cut) cell = cell->tail.uncons();
    if (!cell) return Lazy::List<Lazy::List<T>>();
    auto piece = Lazy::List<T>::cons(cell->head.force().element, uncut(cell->tail));
    return Lazy::List<Lazy::List<T>>::cons(std::move(piece), pieces(cell->tail));
  });
}

}  // namespace Detail

// xs cut before every element that satisfies p. The piece before the first such element is kept
// only when it is not empty; every other piece starts with one. The empty list gives no piece.
template <class T, class P>
Lazy::List<Lazy::List<T>> splitBy(P p, Lazy::List<T> xs) {
  auto ms = Detail::marked(std::move(p), std::move(xs));
  return Lazy::List<Lazy::List<T>>::delay([ms] {
    const auto* cell = ms.uncons();
    if (!cell || cell->head.force().cut) return Detail::pieces(ms);
    return Lazy::List<Lazy::List<T>>::cons(Detail::uncut(ms), Detail::pieces(ms));
  });
}

// The endless list of integers drawn uniformly from 0 to n (both included; from n to 0 when n is
// negative) by the standard generator seeded with 0: the same list on every call.
Lazy::List<std::int32_t> randList(std::int32_t n);

// Every byte becomes the character with that code (0 to 255), in UTF-8. Reads the whole list.
std::string stringCharFromByte(const Lazy::List<std::uint8_t>& bytes);

// Every character becomes the low 8 bits of its code. A byte of the text that does not start a
// well-formed UTF-8 sequence counts as the character with that code.
Lazy::List<std::uint8_t> stringByteFromChar(std::string text);

}  // namespace Tunabel::General::Utility
