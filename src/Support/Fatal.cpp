/*
 * Both overloads of fatal throw a Support::Failure holding the given message, so neither returns.
 */
#include "Support/Fatal.hpp"

namespace Support {

void fatal(const std::string& message) {
  throw Failure(message);
}

void fatal(const char* message) {
  throw Failure(message);
}

}  // namespace Support
