#pragma once
// A memoised lazy value: its computation runs at most once, on first `force`, and the result is
// shared by every copy. A computation that throws leaves the value unevaluated, so forcing it again
// runs the computation again and fails again. Closures are stored beyond the call that made them:
// capture by value.
//
// A value given already evaluated is held in place (copies copy it; it is immutable), so building
// one allocates nothing; a deferred one is one allocation holding its closure and, once forced, its
// result. `force` returns a reference that lives as long as the value it was read from, or any
// copy of a deferred value. Values whose computations force one another, and closures that own
// further values, may chain as deep as memory allows: forcing and destruction go through
// `Support::deep`.

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "Support/Count.hpp"
#include "Support/Pool.hpp"
#include "Support/Stack.hpp"

namespace Lazy {

template <class T>
class Value {
 public:
  // An already evaluated value.
  Value(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design

  // A value computed by `compute()` when first forced.
  template <std::invocable F>
  static Value delay(F compute) {
    return Value(Handle(new Computation<F>(std::move(compute))));
  }

  const T& force() const {
    if (const T* value = std::get_if<0>(&state_)) return *value;
    Deferred& deferred = *std::get<1>(state_).deferred;
    if (!deferred.result) {
      // The computation is replaced by its result only once it has succeeded.
      T result = Support::deep([&] { return deferred.compute(); });
      deferred.result.emplace(std::move(result));
      deferred.release();
    }
    return *deferred.result;
  }

  bool evaluated() const {
    return state_.index() == 0 || std::get<1>(state_).deferred->result.has_value();
  }

 private:
  struct Deferred : Support::Pool::Pooled {
    Deferred() = default;
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;
    virtual ~Deferred() = default;
    virtual T compute() = 0;
    virtual void release() = 0;  // drops the closure once the result is known
    Support::Count::T count{1};
    std::optional<T> result;
  };

  template <class F>
  struct Computation final : Deferred {
    explicit Computation(F f) : f(std::move(f)) {}
    Computation(const Computation&) = delete;
    Computation& operator=(const Computation&) = delete;
    ~Computation() override {
      Support::whenDeep([this] {
        f.reset();
        this->result.reset();
      });
    }
    T compute() override { return T((*f)()); }
    void release() override {
      Support::whenDeep([this] { f.reset(); });
      f.reset();
    }
    std::optional<F> f;
  };

  // A counted pointer to a deferred computation: one word, where a shared_ptr takes two.
  struct Handle {
    explicit Handle(Deferred* d) noexcept : deferred(d) {}
    Handle(const Handle& other) noexcept : deferred(other.deferred) {
      Support::Count::retain(deferred->count);
    }
    Handle(Handle&& other) noexcept : deferred(std::exchange(other.deferred, nullptr)) {}
    Handle& operator=(Handle other) noexcept {
      std::swap(deferred, other.deferred);
      return *this;
    }
    ~Handle() {
      if (deferred && Support::Count::release(deferred->count)) delete deferred;
    }
    Deferred* deferred;  // null only once moved from
  };

  explicit Value(Handle deferred) : state_(std::in_place_index<1>, std::move(deferred)) {}

  std::variant<T, Handle> state_;
};

}  // namespace Lazy
