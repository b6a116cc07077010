/*
 * Tests Fallible, which holds either a value or a failure message. attempt runs its function once
 * and keeps a failure raised by Support::fatal, so every later get raises the same message without
 * running the function again. Exceptions of other types pass straight out of attempt, and equality
 * reads both sides, raising a failure held by either.
 */
#include "Support/Fallible.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Testing/Failure.hpp"

namespace {

using Support::Fallible;
using Testing::failureOf;

TEST(Fallible, KeepsAFailureForEveryRead) {
  int runs = 0;
  const auto kept = Fallible<int>::attempt([&]() -> int {
    ++runs;
    Support::fatal("no value");
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(failureOf([&] { kept.get(); }), "no value");
  EXPECT_EQ(failureOf([&] { kept.get(); }), "no value");
  // Still one run: the failure was stored, not recomputed.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(failureOf([] { Fallible<int>::failure("made").get(); }), "made");
}

TEST(Fallible, ValuesAndForeignExceptions) {
  EXPECT_EQ(Fallible<int>::attempt([] { return 7; }).get(), 7);
  EXPECT_EQ(Fallible<std::string>("text").get(), "text");
  // Only the library's own failures are kept; anything else is not a value's failure.
  EXPECT_THROW(Fallible<int>::attempt([]() -> int { throw std::logic_error("bug"); }),
               std::logic_error);
}

TEST(Fallible, ComparisonReadsBothValues) {
  EXPECT_TRUE(Fallible<int>(3) == Fallible<int>(3));
  EXPECT_FALSE(Fallible<int>(3) == Fallible<int>(4));
  EXPECT_EQ(failureOf([] { (void)(Fallible<int>(3) == Fallible<int>::failure("unread")); }),
            "unread");
}

}  // namespace
