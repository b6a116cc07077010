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
