#pragma once
// Test helper: how deep the depth tests nest. A million levels in the normal build; sanitized walks
// are several times slower, so there a hundred thousand, still far more than the few thousand
// levels that plain recursion survives in that build.

#if defined(__SANITIZE_ADDRESS__)
#define TUNABEL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUNABEL_TEST_SANITIZED 1
#endif
#endif

namespace Testing {

#ifdef TUNABEL_TEST_SANITIZED
inline constexpr int depth = 100000;
#else
inline constexpr int depth = 1000000;
#endif

}  // namespace Testing
