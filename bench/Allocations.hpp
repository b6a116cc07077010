#pragma once
// Heap allocations made through the global operator new since the program started, counted by the
// benchmark program's own replacement of it; benchmarks report them per item.

#include <cstdint>

namespace Bench {

std::int64_t allocations();

}  // namespace Bench
