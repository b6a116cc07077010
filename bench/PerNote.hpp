#pragma once
// Runs `body` once per benchmark iteration and reports the time and the heap allocations per note,
// the number of notes being the benchmark's argument.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Allocations.hpp"

namespace Bench {

template <class Body>
void perNote(benchmark::State& state, const Body& body) {
  const std::int64_t notes = state.range(0);
  const std::int64_t before = allocations();
  for (auto _ : state) body();
  state.counters["time/note"] =
      benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["allocs/note"] = static_cast<double>(allocations() - before) /
                                  static_cast<double>(notes * state.iterations());
}

}  // namespace Bench
