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
//
// A value of a type that is one pointer (`onePointer<T>`, said by the type itself) takes one word:
// a deferred one is told from an evaluated one by the pointer's low bit. Trees of music are held so
// in the cells of their child lists.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "Support/Count.hpp"
#include "Support/Pool.hpp"
#include "Support/Stack.hpp"

namespace Lazy {

// Whether every value of T is held as one pointer, null or to memory aligned to at least two bytes,
// and nothing else: its bytes are that pointer's. A type says so by specialising it.
template <class T>
inline constexpr bool onePointer = false;

namespace Detail {

// An evaluated value or a counted pointer to a deferred computation, as a variant.
template <class T, class Deferred>
class Either {
 public:
  explicit Either(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  explicit Either(Deferred* deferred) : state_(std::in_place_index<1>, deferred) {}

  const T* value() const { return std::get_if<0>(&state_); }
  Deferred* deferred() const { return std::get<1>(state_).deferred; }  // precondition: no value

 private:
  // One word, where a shared_ptr takes two.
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

  std::variant<T, Handle> state_;
};

// The same in one word, for a one-pointer T: the value itself, or the computation's address with
// the low bit set (which no value's pointer has). A moved-from computation is the bit alone.
template <class T, class Deferred>
requires onePointer<T>
class Either<T, Deferred> {
  static_assert(sizeof(T) == sizeof(std::uintptr_t) && std::is_nothrow_move_constructible_v<T>);
  static_assert(alignof(Deferred) >= 2);

 public:
  explicit Either(T value) { new (&value_) T(std::move(value)); }
  explicit Either(Deferred* deferred) : tagged_(reinterpret_cast<std::uintptr_t>(deferred) | 1) {}
  Either(const Either& other) {
    if (Deferred* d = other.deferredOrNull()) {
      Support::Count::retain(d->count);
      tagged_ = other.tagged_;
    } else if (other.isDeferred()) {
      tagged_ = 1;
    } else {
      new (&value_) T(other.value_);
    }
  }
  Either(Either&& other) noexcept {
    if (other.isDeferred())
      tagged_ = std::exchange(other.tagged_, 1);
    else
      new (&value_) T(std::move(other.value_));
  }
  Either& operator=(const Either& other) {
    if (this != &other) *this = Either(other);
    return *this;
  }
  // The new value is taken before the old one is let go, as it may own the new one.
  Either& operator=(Either&& other) noexcept {
    if (this != &other) {
      Either taken(std::move(other));
      this->~Either();
      new (this) Either(std::move(taken));
    }
    return *this;
  }
  ~Either() {
    if (!isDeferred())
      value_.~T();
    else if (Deferred* d = deferredOrNull(); d && Support::Count::release(d->count))
      delete d;
  }

  const T* value() const { return isDeferred() ? nullptr : &value_; }
  Deferred* deferred() const { return deferredOrNull(); }  // precondition: no value

 private:
  // The word's bits, read as bytes: a value's are its pointer's.
  bool isDeferred() const {
    std::uintptr_t bits;
    std::memcpy(&bits, static_cast<const void*>(this), sizeof bits);
    return (bits & 1) != 0;
  }
  Deferred* deferredOrNull() const {
    return isDeferred() ? reinterpret_cast<Deferred*>(tagged_ & ~std::uintptr_t{1}) : nullptr;
  }

  union {
    T value_;
    std::uintptr_t tagged_;
  };
};

}  // namespace Detail

template <class T>
class Value {
 public:
  // An already evaluated value.
  Value(T value) : state_(std::move(value)) {}  // NOLINT: implicit by design

  // A value computed by `compute()` when first forced.
  template <std::invocable F>
  static Value delay(F compute) {
    return Value(std::in_place, new Computation<F>(std::move(compute)));
  }

  const T& force() const {
    if (const T* value = state_.value()) return *value;
    Deferred& deferred = *state_.deferred();
    if (!deferred.result) {
      // The computation is replaced by its result only once it has succeeded.
      T result = Support::deep([&] { return deferred.compute(); });
      deferred.result.emplace(std::move(result));
      deferred.release();
    }
    return *deferred.result;
  }

  bool evaluated() const { return state_.value() || state_.deferred()->result.has_value(); }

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

  Value(std::in_place_t, Deferred* deferred) : state_(deferred) {}  // takes over its one count

  Detail::Either<T, Deferred> state_;
};

}  // namespace Lazy
