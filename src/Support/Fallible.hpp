#pragma once
// A value, or the failure that computing it met. Record fields that may fail only when they are
// read hold one: the computation runs when the record is built, and a failure is kept and thrown
// again, unchanged, by every read, so a field nobody reads never stops the program.
//
// `attempt` is the one place where the library catches its own failure type, and only to throw it
// again on the read; every other exception passes through at once.

#include <concepts>
#include <string>
#include <utility>
#include <variant>

#include "Support/Fatal.hpp"

namespace Support {

template <class X>
class Fallible {
 public:
  Fallible(X value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a plain value

  static Fallible failure(const std::string& message) { return Fallible(Failure(message)); }

  // Runs `compute()` now and keeps either its result or its failure.
  template <std::invocable F>
  static Fallible attempt(F&& compute) {
    try {
      return Fallible(std::forward<F>(compute)());
    } catch (const Failure& failure) {
      return Fallible(failure);
    }
  }

  // The value; a kept failure is thrown again.
  const X& get() const {
    if (const auto* failure = std::get_if<Failure>(&state_)) throw *failure;
    return std::get<0>(state_);
  }

  // Whether `get` gives a value rather than throwing.
  bool holdsValue() const { return state_.index() == 0; }

  // Compares the values, so a kept failure is thrown by the comparison.
  friend bool operator==(const Fallible& a, const Fallible& b) { return a.get() == b.get(); }

 private:
  explicit Fallible(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}
  std::variant<X, Failure> state_;
};

}  // namespace Support
