#pragma once
// What the plain and the controlled tree share: the ordering category of their comparison and the
// folds over their elements. A tree here is a handle whose `node()` is a variant of node kinds with
// the members `element` (a leaf), `children` (a `Lazy::List` of trees) or `subtree` (a control
// node). Elements are met in tree order: depth first, children in list order, a control node's
// subtree in its place; control values are not elements. The walk keeps its own stack, so neither
// long child lists nor deep nesting use the call stack.

#include <compare>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Lazy/List.hpp"
#include "Support/Fatal.hpp"

namespace Medium::Detail {

// The result category of comparing trees over these types; void where one cannot be compared.
template <class... Xs>
struct OrderingOf {
  using type = void;
};

template <class... Xs>
requires(std::three_way_comparable<Xs>&&...) struct OrderingOf<Xs...> {
  using type = std::common_comparison_category_t<std::compare_three_way_result_t<Xs>...,
                                                 std::strong_ordering>;
};

// Calls visit(element) for every element of `root` in tree order.
template <class Tree, class Visit>
void forEachElement(const Tree& root, Visit&& visit) {
  std::vector<typename Lazy::List<Tree>::iterator> lists;  // child lists being walked
  const Tree* next = &root;
  for (;;) {
    while (next) {
      const Tree* tree = next;
      next = nullptr;
      std::visit(
          [&](const auto& node) {
            if constexpr (requires { node.element; })
              visit(node.element);
            else if constexpr (requires { node.children; })
              lists.push_back(node.children.begin());
            else
              next = &node.subtree;
          },
          tree->node());
    }
    while (!lists.empty() && lists.back() == std::default_sentinel) lists.pop_back();
    if (lists.empty()) return;
    // The tree keeps its evaluated cells, so the child outlives the iterator's step.
    next = &*lists.back();
    ++lists.back();
  }
}

// The list read through now, in order, as an evaluated list.
template <class X>
Lazy::List<X> readAll(const Lazy::List<X>& xs) {
  return Lazy::List<X>::fromRange(xs);
}

template <class Tree>
using ElementOfTree = typename Tree::Element;

struct FoldMap {
  // g(e1) combined with g(e2) ... with g(en), in order; `neutral` when there is no element.
  template <class Tree, class G, class Combine, class R>
  R operator()(const G& g, const Combine& combine, R neutral, const Tree& tree) const {
    forEachElement(
        tree, [&](const ElementOfTree<Tree>& x) { neutral = combine(std::move(neutral), g(x)); });
    return neutral;
  }
};

struct FoldElements {
  // e1 combined with e2 ... with en; `neutral` when there is no element.
  template <class Tree, class Combine>
  ElementOfTree<Tree> operator()(const Combine& combine, ElementOfTree<Tree> neutral,
                                 const Tree& tree) const {
    forEachElement(tree,
                   [&](const ElementOfTree<Tree>& x) { neutral = combine(std::move(neutral), x); });
    return neutral;
  }
};

// The elements in tree order, for the folds from the right.
template <class Tree>
std::vector<const ElementOfTree<Tree>*> elements(const Tree& tree) {
  std::vector<const ElementOfTree<Tree>*> out;
  forEachElement(tree, [&](const ElementOfTree<Tree>& x) { out.push_back(&x); });
  return out;
}

struct Foldr {
  // f(e1, f(e2, ... f(en, z))).
  template <class Tree, class F, class R>
  R operator()(const F& f, R z, const Tree& tree) const {
    const auto xs = elements(tree);
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) z = f(**it, std::move(z));
    return z;
  }
};

struct Foldl {
  // f(... f(f(z, e1), e2) ..., en).
  template <class Tree, class F, class R>
  R operator()(const F& f, R z, const Tree& tree) const {
    forEachElement(tree, [&](const ElementOfTree<Tree>& x) { z = f(std::move(z), x); });
    return z;
  }
};

struct Foldr1 {
  // f(e1, f(e2, ... f(en-1, en))); fails with "foldr1: empty structure" without elements.
  template <class Tree, class F>
  ElementOfTree<Tree> operator()(const F& f, const Tree& tree) const {
    const auto xs = elements(tree);
    if (xs.empty()) Support::fatal("foldr1: empty structure");
    ElementOfTree<Tree> result = *xs.back();
    for (auto it = std::next(xs.rbegin()); it != xs.rend(); ++it)
      result = f(**it, std::move(result));
    return result;
  }
};

struct Foldl1 {
  // f(... f(f(e1, e2), e3) ..., en); fails with "foldl1: empty structure" without elements.
  template <class Tree, class F>
  ElementOfTree<Tree> operator()(const F& f, const Tree& tree) const {
    std::optional<ElementOfTree<Tree>> result;
    forEachElement(tree, [&](const ElementOfTree<Tree>& x) {
      if (result)
        result = f(std::move(*result), x);
      else
        result = x;
    });
    if (!result) Support::fatal("foldl1: empty structure");
    return std::move(*result);
  }
};

inline constexpr FoldMap foldMap{};
inline constexpr FoldElements foldElements{};
inline constexpr Foldr foldr{};
inline constexpr Foldl foldl{};
inline constexpr Foldr1 foldr1{};
inline constexpr Foldl1 foldl1{};

}  // namespace Medium::Detail
