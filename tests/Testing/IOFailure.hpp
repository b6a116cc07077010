#pragma once
// Test helper: the message of the input-output failure an action ends in, or "no failure".

#include <string>

#include "System/IOError.hpp"

namespace Testing {

template <class Action>
std::string ioFailureOf(Action&& action) {
  try {
    action();
  } catch (const System::IOError& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace Testing
