#pragma once
// Runs `body` once per benchmark iteration and reports the time and the heap allocations per note,
// the number of notes being the benchmark's argument.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Allocations.hpp"

namespace Bench {

namespace Detail {

inline void countPerNote(benchmark::State& state, std::int64_t allocationsBefore) {
  const std::int64_t notes = state.range(0);
  state.counters["time/note"] =
      benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["allocs/note"] = static_cast<double>(allocations() - allocationsBefore) /
                                  static_cast<double>(notes * state.iterations());
}

}  // namespace Detail

template <class Body>
void perNote(benchmark::State& state, const Body& body) {
  const std::int64_t before = allocations();
  for (auto _ : state) body();
  Detail::countPerNote(state, before);
}

// The same with `between` run before each iteration, outside the time.
template <class Body, class Between>
void perNote(benchmark::State& state, const Body& body, const Between& between) {
  const std::int64_t before = allocations();
  for (auto _ : state) {
    state.PauseTiming();
    between();
    state.ResumeTiming();
    body();
  }
  Detail::countPerNote(state, before);
}

}  // namespace Bench
