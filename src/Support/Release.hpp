#pragma once
// Dropping the last handle on a deeply nested tree destroys its children, whose handles drop theirs
// in turn: one call level per level of nesting. Handles that let go through `release` destroy the
// first levels directly and queue the deeper ones for the outermost release, which destroys them in
// a loop, so nesting of any depth is released without growing the stack.

#include <memory>
#include <utility>
#include <vector>

namespace Support {

// Empties `handle`, destroying what it held alone now or, when nested deep inside another release,
// soon after in that release's loop.
template <class X>
void release(std::shared_ptr<X>& handle) {
  constexpr int directLevels = 32;
  // Trivially destructible, so trees destroyed at exit after this thread's objects are still safe.
  thread_local std::vector<std::shared_ptr<X>>* queue = nullptr;
  thread_local int level = 0;
  if (handle.use_count() != 1) {
    handle.reset();
    return;
  }
  if (queue && level >= directLevels) {
    queue->push_back(std::move(handle));
    return;
  }
  if (queue) {
    ++level;
    handle.reset();
    --level;
    return;
  }
  std::vector<std::shared_ptr<X>> pending;
  queue = &pending;
  level = 1;
  handle.reset();
  while (!pending.empty()) {
    std::shared_ptr<X> next = std::move(pending.back());
    pending.pop_back();
    next.reset();
  }
  queue = nullptr;
  level = 0;
}

}  // namespace Support
