#pragma once
// Violated preconditions end the run: the library throws one exception type and never catches it;
// only the program's entry turns it into a message on standard error.

#include <stdexcept>
#include <string>

namespace Support {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fatal(const std::string& message);
// The same for a fixed message: the string is made only on the failing path, out of the caller.
[[noreturn]] void fatal(const char* message);

}  // namespace Support
