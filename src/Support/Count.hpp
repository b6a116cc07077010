#pragma once
// The counts of holds on shared immutable nodes (trees, lazy lists, lazy values). They are atomic
// like a shared_ptr's, so that nodes shared by constants may be held from several threads.

#include <atomic>
#include <cstdint>

namespace Support::Count {

using T = std::atomic<std::uint32_t>;

// Takes one more hold; the caller holds one already.
inline void retain(T& count) {
  count.fetch_add(1, std::memory_order_relaxed);
}

// Lets go of one hold; true when it was the last, and the node is to be disposed of.
inline bool release(T& count) {
  return count.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

}  // namespace Support::Count
