#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Usage: scripts/test.sh [--sanitize | --thread-sanitize]   (their builds live in build-asan/ and
# build-tsan/)
# With TUNABEL_WARNINGS_AS_ERRORS=ON (as CI runs it) a warning in the project's code fails the build.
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
# The song script configures build/ alike, so that each reuses what the other compiled.
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTUNABEL_SANITIZE=ON -DTUNABEL_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
fi
# Warnings stop only CI: a newer compiler's new warning must not stop a user's build.
args+=(-DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON
  "-DCMAKE_COMPILE_WARNING_AS_ERROR=${TUNABEL_WARNINGS_AS_ERRORS:-OFF}")
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
status=0
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure || status=$?
# CTest names skipped tests without their reasons; gtest's, in CTest's log, follow.
awk '/^[^ ]+:[0-9]+: Skipped$/ { reading = 1; reason = ""; next }
  reading && /^\[  SKIPPED \] / { reasons = reasons "\t" $4 ": " reason "\n"; reading = 0; next }
  reading { reason = reason (reason == "" ? "" : " ") $0 }
  END { if (reasons != "") printf "\nWhy tests were skipped:\n%s", reasons }' \
  "$dir/Testing/Temporary/LastTest.log"
exit "$status"
