#pragma once
// Test helper: the size of a large-input test. Sanitized builds run several times slower, so there
// a tenth of it, still far beyond what a walk that recursed per element or kept every cell would
// survive.

#include <cstddef>

namespace Testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t largeDivisor = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr std::size_t largeDivisor = 10;
#else
inline constexpr std::size_t largeDivisor = 1;
#endif
#else
inline constexpr std::size_t largeDivisor = 1;
#endif

constexpr std::size_t large(std::size_t n) { return n / largeDivisor; }

}  // namespace Testing
