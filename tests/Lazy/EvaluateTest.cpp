#include "Lazy/Evaluate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"

namespace {

// Cells and heads of a list, and values inside a pair and an optional, are each computed once; the
// walk tells whether any was left.
TEST(LazyEvaluate, ComputesEveryCellAndValueOnceAndTellsWhetherAnyWasLeft) {
  int computed = 0;
  const auto counted = [&computed](int x) {
    return Lazy::Value<int>::delay([&computed, x] {
      ++computed;
      return x;
    });
  };
  const auto xs = Lazy::List<int>::delay(
      [&] { return Lazy::List<int>::cons(counted(1), Lazy::List<int>::cons(counted(2), {})); });
  const std::pair<Lazy::List<int>, std::optional<Lazy::Value<int>>> value{xs, counted(3)};
  EXPECT_FALSE(Lazy::evaluateAll(value));
  EXPECT_EQ(computed, 3);
  EXPECT_TRUE(xs.evaluated() && xs.tail().evaluated() && xs.tail().tail().evaluated());
  EXPECT_TRUE(Lazy::evaluateAll(value));
  EXPECT_EQ(computed, 3);
  EXPECT_TRUE(Lazy::evaluateAll(Lazy::List<int>::fromVector({1, 2, 3})));
}

}  // namespace
