#pragma once
// Test helper for constant-memory claims: the number of heap blocks allocated through the global
// operator new and not yet freed, counted by the test program's own replacement of it, and the
// calling thread's blocks held from the node pool.

#include <cstddef>

namespace Testing {

std::ptrdiff_t liveHeapBlocks();

}  // namespace Testing
