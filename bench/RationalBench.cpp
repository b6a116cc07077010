// The exact fraction on the values durations take (small numerators and denominators) and on values
// beyond 64 bits: addition, multiplication, comparison, conversion to float and double, and
// building a note's duration from two machine integers.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "Ratio/Rational.hpp"
#include "Tunabel/Basic/Duration.hpp"

namespace {

using Ratio::Rational;

constexpr std::size_t count = 1024;

// Note values, dotted ones and tuplets, as music holds them: sums of them stay far from 64 bits.
std::vector<Rational> durations() {
  constexpr long denominators[] = {1, 2, 4, 8, 16, 32, 64, 3, 6, 12, 24, 5, 10};
  std::vector<Rational> xs;
  xs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) xs.emplace_back(1 + i % 3, denominators[i % 13]);
  return xs;
}

// Fractions of about 100-bit numerators and denominators, where GMP does the work.
std::vector<Rational> large() {
  std::vector<Rational> xs;
  xs.reserve(count);
  const Ratio::Integer big("1267650600228229401496703205653");  // 2^100 + 21
  for (std::size_t i = 0; i < count; ++i)
    xs.emplace_back(Ratio::Integer(big + static_cast<unsigned long>(i)),
                    Ratio::Integer(big - static_cast<unsigned long>(3 * i + 1)));
  return xs;
}

template <class Operation>
void pairwise(benchmark::State& state, const std::vector<Rational>& xs, Operation operation) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(xs[i], xs[(i + 1) % count]));
    i = (i + 1) % count;
  }
}

template <class Operation>
void each(benchmark::State& state, const std::vector<Rational>& xs, Operation operation) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(xs[i]));
    i = (i + 1) % count;
  }
}

const auto plus = [](const Rational& a, const Rational& b) { return a + b; };
const auto times = [](const Rational& a, const Rational& b) { return a * b; };
const auto less = [](const Rational& a, const Rational& b) { return a < b; };
const auto toFloat = [](const Rational& a) { return a.to<float>(); };
const auto toDouble = [](const Rational& a) { return a.to<double>(); };

void AddSmall(benchmark::State& state) {
  pairwise(state, durations(), plus);
}
void AddLarge(benchmark::State& state) {
  pairwise(state, large(), plus);
}
void MultiplySmall(benchmark::State& state) {
  pairwise(state, durations(), times);
}
void MultiplyLarge(benchmark::State& state) {
  pairwise(state, large(), times);
}
void CompareSmall(benchmark::State& state) {
  pairwise(state, durations(), less);
}
void CompareLarge(benchmark::State& state) {
  pairwise(state, large(), less);
}
void ToFloatSmall(benchmark::State& state) {
  each(state, durations(), toFloat);
}
void ToFloatLarge(benchmark::State& state) {
  each(state, large(), toFloat);
}
void ToDoubleSmall(benchmark::State& state) {
  each(state, durations(), toDouble);
}

// A running total of note values, as a serial walk sums its children.
void Accumulate(benchmark::State& state) {
  const std::vector<Rational> xs = durations();
  for (auto _ : state) {
    Rational total;
    for (std::size_t i = 0; i < 64; ++i) total += xs[i];
    benchmark::DoNotOptimize(total);
  }
}

void DurationFraction(benchmark::State& state) {
  long i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Tunabel::Basic::Duration::fraction(1, 1 + i % 7));
    ++i;
  }
}

BENCHMARK(AddSmall);
BENCHMARK(AddLarge);
BENCHMARK(MultiplySmall);
BENCHMARK(MultiplyLarge);
BENCHMARK(CompareSmall);
BENCHMARK(CompareLarge);
BENCHMARK(ToFloatSmall);
BENCHMARK(ToFloatLarge);
BENCHMARK(ToDoubleSmall);
BENCHMARK(Accumulate);
BENCHMARK(DurationFraction);

}  // namespace
