#pragma once
// Recursion of any depth. Trees may be nested as deep as memory allows, and every walk of them
// (measuring, comparing, showing, cutting, folding, forcing lazy values, destroying) recurses once
// per level. Such a recursion passes through `Support::deep(f)` once per level: it calls f at once
// while enough of the current stack is left, and otherwise runs f on a fresh stack segment of its
// own, returns to the old stack with f's result, or rethrows there what f threw. A walk therefore
// uses stack in proportion to its depth, taken segment by segment, and never overflows.
//
// The check is one compare of the frame address with a thread-local limit; segments are mapped
// only when a walk goes deep. Each thread has its own limit and segments. The segment switch is
// announced to AddressSanitizer, so sanitized builds see every segment as a proper stack.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

namespace Support {

namespace Stack {

// Frames at or below this address continue on a fresh segment. The largest address until this
// thread's stack has first been looked at, so that the first check takes the slow path.
inline thread_local std::uintptr_t limit = std::numeric_limits<std::uintptr_t>::max();

// Runs job(context) on a fresh segment, or right here when the first look at this thread's stack
// finds room, and rethrows on this stack whatever the job threw.
void runElsewhere(void (*job)(void*), void* context);

template <class Job>
void runElsewhere(Job& job) {
  runElsewhere([](void* context) { (*static_cast<Job*>(context))(); }, &job);
}

// f() through `runElsewhere`, its result carried back.
template <class F>
std::invoke_result_t<F&> callElsewhere(F& f) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    auto job = [&] { std::invoke(f); };
    runElsewhere(job);
  } else if constexpr (std::is_reference_v<R>) {
    std::remove_reference_t<R>* result = nullptr;
    auto job = [&] { result = std::addressof(std::invoke(f)); };
    runElsewhere(job);
    return static_cast<R>(*result);
  } else {
    std::optional<R> result;
    auto job = [&] { result.emplace(std::invoke(f)); };
    runElsewhere(job);
    return std::move(*result);
  }
}

}  // namespace Stack

// f(), on this stack while room is left, else on a fresh segment. Place it on every path by which
// a walk recurses into a deeper level.
template <class F>
inline std::invoke_result_t<F&> deep(F&& f) {
  if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) > Stack::limit) [[likely]]
    return std::invoke(f);
  return Stack::callElsewhere(f);
}

// For a destructor whose members may own nesting of any depth: when this stack is low, f (which
// destroys what the members hold) runs on a fresh segment; otherwise nothing happens here and the
// members are destroyed as usual, with room to spare.
template <class F>
inline void whenDeep(F&& f) {
  if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) <= Stack::limit) [[unlikely]]
    Stack::callElsewhere(f);
}

}  // namespace Support
