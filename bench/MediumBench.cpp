// A serial composition of n leaves: building, measuring, folding, comparing, showing and
// destroying it, and building it by a chain of compositions. Each should grow linearly with n.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Lazy/List.hpp"
#include "Medium.hpp"
#include "Medium/Controlled.hpp"
#include "Medium/Controlled/List.hpp"
#include "Medium/Temporal.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"

namespace {

using Duration = Tunabel::Basic::Duration::T;

struct Beat {
  Duration length;
  friend bool operator==(const Beat&, const Beat&) = default;
};

// Steady has no members, so any two compare equal and show alike.
struct Steady {  // a control that leaves time alone
  friend bool operator==(const Steady&, const Steady&) = default;
};

}  // namespace

// dur reads a leaf's length and none builds a leaf of a given length, so a filler made by none is
// a Beat like any other.
template <>
struct Medium::Temporal::C<Beat> {
  static Duration dur(const Beat& b) { return b.length; }
  static Beat none(const Duration& d) { return {d}; }
};

// Both directions return the duration unchanged, so wrapping a subtree in Steady never rescales
// the time of what it holds.
template <>
struct Medium::Temporal::Control<Steady> {
  static Duration controlDur(const Steady&, const Duration& d) { return d; }
  static Duration anticontrolDur(const Steady&, const Duration& d) { return d; }
};

// A Beat shows as its length alone, with the caller's precedence passed through, so brackets are
// those the duration itself would take.
template <>
struct Text::Show<Beat> {
  static void showsPrec(int precedence, const Beat& b, Sink& sink) {
    Text::showsPrec(precedence, b.length, sink);
  }
};

template <>
struct Text::Show<Steady> {
  static void showsPrec(int, const Steady&, Sink& sink) { sink.put("Steady"); }
};

namespace {

using Tree = Medium::Controlled::List::T<Steady, Beat>;
namespace L = Medium::Controlled::List;

// Leaf i lasts 1/(1 + i % 7), cycling through 1, 1/2 up to 1/7 (leaf 9 lasts 1/3); all n leaves
// are gathered first and then wrapped in one Serial, giving a tree one level deep with n children.
Tree build(long n) {
  std::vector<Tree> leaves;
  leaves.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i)
    leaves.push_back(L::Primitive<Steady>(Beat{Tunabel::Basic::Duration::fraction(1, 1 + i % 7)}));
  return L::Serial(Lazy::List<Tree>::fromVector(std::move(leaves)));
}

void BuildAndDestroy(benchmark::State& state) {
  // The built tree is a temporary, so its destruction falls inside each timed iteration too.
  for (auto _ : state) benchmark::DoNotOptimize(build(state.range(0)));
  state.SetComplexityN(state.range(0));
}

void Measure(benchmark::State& state) {
  const Tree tree = build(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Medium::Temporal::dur(tree));
  state.SetComplexityN(state.range(0));
}

void FoldCount(benchmark::State& state) {
  const Tree tree = build(state.range(0));
  const auto count = [](const Lazy::List<long>& xs) {
    long total = 0;
    for (long x : xs) total += x;
    return total;
  };
  // Every leaf counts 1, both list combiners sum their children and a control passes its forced
  // child on, so the fold yields n.
  for (auto _ : state)
    benchmark::DoNotOptimize(Medium::Controlled::foldList(
        [](const Beat&) { return 1L; }, count, count,
        [](const Steady&, const Lazy::Value<long>& x) { return x.force(); }, tree));
  state.SetComplexityN(state.range(0));
}

void Compare(benchmark::State& state) {
  // Two trees built apart, so the comparison walks equal but distinct leaves.
  const Tree a = build(state.range(0)), b = build(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
  state.SetComplexityN(state.range(0));
}

void Show(benchmark::State& state) {
  const Tree tree = build(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Text::show(tree));
  state.SetComplexityN(state.range(0));
}

// (((a +:+ b) +:+ c) ...) built and read through once.
void ChainLeftAndMeasure(benchmark::State& state) {
  // Each step makes the chain so far the left operand of a new pair; timing n steps and one dur
  // under oN checks that this stays linear.
  for (auto _ : state) {
    Tree chain = L::Serial(Lazy::List<Tree>());
    for (long i = 0; i < state.range(0); ++i)
      chain = Medium::serialPair(chain, L::Primitive<Steady>(Beat{1}));
    benchmark::DoNotOptimize(Medium::Temporal::dur(chain));
  }
  state.SetComplexityN(state.range(0));
}

// Sizes 10 000, 100 000 and 1 000 000 leaves, and a linear curve fitted to the three.
#define SIZES                         \
  RangeMultiplier(10)                 \
      ->Range(10000, 1000000)         \
      ->Unit(benchmark::kMillisecond) \
      ->Complexity(benchmark::oN)
BENCHMARK(BuildAndDestroy)->SIZES;
BENCHMARK(Measure)->SIZES;
BENCHMARK(FoldCount)->SIZES;
BENCHMARK(Compare)->SIZES;
BENCHMARK(Show)->SIZES;
BENCHMARK(ChainLeftAndMeasure)->SIZES;

}  // namespace
