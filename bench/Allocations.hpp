#pragma once
// Heap allocations made through the global operator new and through GMP since the program started,
// counted by the benchmark program's own replacements of them, and blocks taken from the node pool
// (Support/Pool.hpp); benchmarks report them per item.
// `liveBlocks` is the number of those blocks not yet freed, the measure of constant memory.

#include <cstdint>

namespace Bench {

std::int64_t allocations();
std::int64_t liveBlocks();

}  // namespace Bench
