#pragma once
// A memoised lazy value: its computation runs at most once, on first `force`, and the result is
// shared by every copy. A computation that throws leaves the value unevaluated, so forcing it again
// runs the computation again and fails again. Closures are stored beyond the call that made them:
// capture by value. Values whose computations force one another, and values that own one another,
// may chain as deep as memory allows: forcing and destruction go through `Support::deep`.

#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "Support/Stack.hpp"

namespace Lazy {

template <class T>
class Value {
 public:
  // An already evaluated value.
  Value(T value)
      : state_(std::make_shared<State>(std::move(value))) {}  // NOLINT: implicit by design

  // A value computed by `compute()` when first forced.
  template <std::invocable F>
  static Value delay(F compute) {
    return Value(std::make_shared<State>(std::function<T()>(std::move(compute))));
  }

  const T& force() const {
    auto& state = state_->state;
    if (auto* compute = std::get_if<std::function<T()>>(&state)) {
      // The computation is replaced by its result only once it has succeeded.
      T result = Support::deep(*compute);
      state.template emplace<T>(std::move(result));
    }
    return std::get<T>(state);
  }

  bool evaluated() const { return std::holds_alternative<T>(state_->state); }

 private:
  struct State {
    explicit State(T v) : state(std::in_place_type<T>, std::move(v)) {}
    explicit State(std::function<T()> f) : state(std::move(f)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
      Support::whenDeep([this] { state.template emplace<0>(); });
    }
    std::variant<std::function<T()>, T> state;
  };
  explicit Value(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace Lazy
