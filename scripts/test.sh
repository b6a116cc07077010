#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Usage: scripts/test.sh [--sanitize]   (the sanitizer build lives in build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ "${1:-}" = "--thread-sanitize" ]; then
  # --thread-sanitize: ThreadSanitizer over the tests that run several threads, in build-tsan/;
  # not part of CI.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DTUNABEL_THREAD_SANITIZE=ON -DTUNABEL_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$(nproc)" --target tunabel_tests
  # Not the walks a million levels deep (Deep.*): ThreadSanitizer's record of the call stack is
  # bounded, and it does not follow the switches to fresh stack segments.
  TSAN_OPTIONS=halt_on_error=1 exec build-tsan/tunabel_tests --gtest_filter='*Thread*:-Deep.*'
fi
dir=build
# Line tables only (-g1): full debug information made the template-heavy tests compile 60% slower,
# and failures and sanitizer reports still name files and lines.
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTUNABEL_SANITIZE=ON -DTUNABEL_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
fi
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure
