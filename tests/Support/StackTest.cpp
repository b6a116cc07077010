#include "Support/Stack.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "Support/Fatal.hpp"
#include "Testing/Depth.hpp"
#include "Testing/Failure.hpp"

namespace {

// A recursion that takes real stack at every level: a million levels need far more than a thread's
// own stack.
int descend(int levels) {
  volatile char frame[256];
  frame[levels % 256] = 1;
  if (levels == 0) return frame[0];
  return frame[levels % 256] + Support::deep([levels] { return descend(levels - 1); });
}

TEST(Deep, RecursesFarBeyondTheThreadsStack) {
  EXPECT_EQ(descend(Testing::depth), Testing::depth + 1);
  EXPECT_EQ(descend(Testing::depth), Testing::depth + 1);  // and again, on the kept segments
}

// The main thread's bounds are found without the system's reading of the process's mappings, and
// must be the same: a limit below the stack's end would let a walk overflow it.
TEST(Deep, KnowsWhereTheMainThreadsStackEnds) {
  rlimit size{};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &size), 0);
  if (getpid() != gettid() || size.rlim_cur > (rlim_t{64} << 20))
    GTEST_SKIP() << "not on the main thread, or a stack limit above what walks count on";
  Support::deep([] {});  // the first look at this thread's stack
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
  void* lowest = nullptr;
  std::size_t bytes = 0;
  ASSERT_EQ(pthread_attr_getstack(&attributes, &lowest, &bytes), 0);
  pthread_attr_destroy(&attributes);
  const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
  EXPECT_GT(Support::Stack::limit, bottom);
  EXPECT_LE(Support::Stack::limit - bottom, std::uintptr_t{1} << 20);  // the reserve at most
}

int failAtTheBottom(int levels) {
  if (levels == 0) Support::fatal("at the bottom");
  return 1 + Support::deep([levels] { return failAtTheBottom(levels - 1); });
}

TEST(Deep, AFailureOnASegmentReachesTheCallerUnchanged) {
  Testing::expectFailure("at the bottom", [] { failAtTheBottom(Testing::depth); });
  EXPECT_EQ(descend(1000), 1001);  // the unwound segments serve again
}

TEST(Deep, RunsOnEveryThreadWithItsOwnStack) {
  int result = 0;
  std::thread walker([&result] { result = descend(Testing::depth); });
  walker.join();
  EXPECT_EQ(result, Testing::depth + 1);
}

// Results of every kind come back across a segment switch: none, references and move-only values;
// the callable may be const.
void countDown(int levels, int& reached) {
  if (levels == 0) return;
  ++reached;
  const auto next = [&] { countDown(levels - 1, reached); };
  Support::deep(next);
}

const std::string& pick(int levels, const std::string& found) {
  if (levels == 0) return found;
  return Support::deep([&]() -> const std::string& { return pick(levels - 1, found); });
}

std::unique_ptr<int> build(int levels) {
  if (levels == 0) return std::make_unique<int>(0);
  auto inner = Support::deep([levels] { return build(levels - 1); });
  ++*inner;
  return inner;
}

TEST(Deep, CarriesEveryKindOfResult) {
  int reached = 0;
  countDown(Testing::depth, reached);
  EXPECT_EQ(reached, Testing::depth);
  const std::string found = "found";
  EXPECT_EQ(&pick(Testing::depth, found), &found);
  EXPECT_EQ(*build(Testing::depth), Testing::depth);
}

}  // namespace
