#include "Support/Fatal.hpp"

namespace Support {

void fatal(const std::string& message) {
  throw Failure(message);
}

}  // namespace Support
