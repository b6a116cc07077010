#include "Lazy/Value.hpp"

#include <gtest/gtest.h>

#include "Testing/Depth.hpp"

namespace {

using Count = Lazy::Value<int>;

// Each value one more than the one it was made from, computed when forced.
Count chain(int length) {
  Count top(0);
  for (int i = 0; i < length; ++i) top = Count::delay([below = top] { return below.force() + 1; });
  return top;
}

TEST(LazyValue, ComputationsForceOneAnotherToAnyDepth) {
  const Count forced = chain(Testing::depth);
  EXPECT_EQ(forced.force(), Testing::depth);
  EXPECT_TRUE(forced.evaluated());
  // Unforced, each computation owns the next: released one level at a time to any depth.
  EXPECT_FALSE(chain(Testing::depth).evaluated());
}

}  // namespace
