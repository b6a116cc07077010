#pragma once
// Input-output failures of the operating system, in the one line the program reports:
// "Lirvanta3.midi: openBinaryFile: permission denied (Permission denied)", that is the subject (a
// file name or a program), the failed operation, the kind of failure and, in parentheses, the
// system's description. The text never depends on the process locale.

#include <stdexcept>
#include <string>
#include <string_view>

namespace System {

class IOError : public std::runtime_error {
 public:
  // errorNumber is the errno value the operation failed with.
  IOError(std::string_view subject, std::string_view operation, int errorNumber);

  int errorNumber() const noexcept { return errorNumber_; }

 private:
  int errorNumber_;
};

// The kind of failure an errno value stands for: "permission denied", "does not exist",
// "resource exhausted", ...; "failed" for a value that fits no kind.
std::string_view errorKind(int errorNumber);

// The system's description of an errno value in the C locale: "No such file or directory".
std::string errorDescription(int errorNumber);

}  // namespace System
