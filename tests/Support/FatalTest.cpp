/*
 * Checks that Support::fatal throws a Support::Failure whose what() is the message, and which
 * argument Support::maximum and minimum return on a tie.
 */
#include "Support/Fatal.hpp"

#include <gtest/gtest.h>

#include "Support/Order.hpp"

namespace {

TEST(Fatal, ThrowsTheMessage) {
  try {
    Support::fatal("Utility.divide: rationals are indivisible");
    FAIL();
  } catch (const Support::Failure& e) {
    EXPECT_STREQ(e.what(), "Utility.divide: rationals are indivisible");
  }
}

struct Keyed {
  int key;
  int tag;
  // Compares the key only, so equal keys with different tags reveal which argument a tie yields.
  bool operator<=(const Keyed& other) const { return key <= other.key; }
};

TEST(Order, TiesGiveSecondAsMaximumAndFirstAsMinimum) {
  const Keyed a{1, 0}, b{1, 1};
  EXPECT_EQ(Support::maximum(a, b).tag, 1);
  EXPECT_EQ(Support::minimum(a, b).tag, 0);
  EXPECT_EQ(Support::maximum(Keyed{2, 0}, b).tag, 0);
  EXPECT_EQ(Support::minimum(Keyed{2, 0}, b).tag, 1);
}

}  // namespace
