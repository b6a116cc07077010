#pragma once
// Test helper for laziness claims: a lazy list whose first cell fails with `message` when read.

#include <string>

#include "Lazy/List.hpp"
#include "Support/Fatal.hpp"

namespace Testing {

template <class X>
Lazy::List<X> poisoned(std::string message = "poisoned") {
  return Lazy::List<X>::delay([message]() -> Lazy::List<X> { Support::fatal(message); });
}

}  // namespace Testing
