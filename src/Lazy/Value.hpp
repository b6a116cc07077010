#pragma once
// A memoised lazy value: its computation runs at most once, on first `force`, and the result is
// shared by every copy. A computation that throws leaves the value unevaluated, so forcing it again
// runs the computation again and fails again. Closures are stored beyond the call that made them:
// capture by value.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Lazy {

template <class T>
class Value {
 public:
  // An already evaluated value.
  Value(T value) : state_(std::make_shared<State>(std::move(value))) {}  // NOLINT: implicit by design

  // A value computed by `compute()` when first forced.
  template <std::invocable F>
  static Value delay(F compute) {
    return Value(std::make_shared<State>(std::function<T()>(std::move(compute))));
  }

  const T& force() const {
    State& s = *state_;
    if (!s.value) {
      s.value.emplace(s.compute());
      s.compute = nullptr;  // free what the computation held
    }
    return *s.value;
  }

  bool evaluated() const { return state_->value.has_value(); }

 private:
  struct State {
    explicit State(T v) : value(std::move(v)) {}
    explicit State(std::function<T()> f) : compute(std::move(f)) {}
    std::optional<T> value;
    std::function<T()> compute;
  };
  explicit Value(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace Lazy
