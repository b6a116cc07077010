#pragma once
// Test helper: runs an action and checks that it fails with exactly the given message.

#include <gtest/gtest.h>

#include <string>

#include "Support/Fatal.hpp"

namespace Testing {

template <class Action>
void expectFailure(const std::string& message, Action&& action) {
  try {
    action();
    ADD_FAILURE() << "expected the failure \"" << message << "\"";
  } catch (const Support::Failure& e) {
    EXPECT_EQ(e.what(), message);
  }
}

}  // namespace Testing

namespace Testing {

// The message an action fails with, or "no failure": for tables of failing cases.
template <class Action>
std::string failureOf(Action&& action) {
  try {
    action();
  } catch (const Support::Failure& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace Testing
