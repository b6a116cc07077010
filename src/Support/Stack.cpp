#include "Support/Stack.hpp"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define TUNABEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUNABEL_ASAN 1
#endif
#endif

#ifdef TUNABEL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace Support::Stack {

namespace {

// What a walk may use between two checks, and what the code below its last check may need (number
// arithmetic, text, throwing). Sanitized frames are several times larger.
#ifdef TUNABEL_ASAN
constexpr std::size_t reserve = std::size_t(1) << 20;
#else
constexpr std::size_t reserve = std::size_t(256) << 10;
#endif
// What is counted on of a main thread's stack with a larger limit or none: the kernel keeps other
// mappings further away than that from a stack that had no limit at the start.
constexpr std::size_t mainStackTaken = std::size_t(64) << 20;
// Mapped, not committed: only the pages a walk reaches take memory.
constexpr std::size_t segmentSize = std::size_t(32) << 20;
// An inaccessible band below each segment turns a miscounted reserve into a fault, not corruption.
constexpr std::size_t guardSize = std::size_t(64) << 10;

struct Segment {
  char* mapping = nullptr;  // the guard band, then the stack
  char* bottom() const { return mapping + guardSize; }
  static constexpr std::size_t size = segmentSize - guardSize;
};

// A couple of segments kept for the next deep walk, so that a walk hovering at a segment's end does
// not map and unmap on every step. Trivially destructible, so that trees destroyed at exit after
// this thread's objects can still use it; `SpareRelease` unmaps what it holds when the thread ends.
struct Spares {
  std::array<Segment, 2> kept;
  std::size_t count;
};
thread_local Spares spares{};

struct SpareRelease {
  ~SpareRelease() {
    while (spares.count > 0) munmap(spares.kept[--spares.count].mapping, segmentSize);
  }
};
thread_local SpareRelease spareRelease;

Segment acquire() {
  (void)&spareRelease;  // registers the release at thread end
  Segment segment;
  if (spares.count > 0) {
    segment = spares.kept[--spares.count];
  } else {
    void* mapping = mmap(nullptr, segmentSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    segment.mapping = static_cast<char*>(mapping);
    mprotect(segment.mapping, guardSize, PROT_NONE);
  }
#ifdef TUNABEL_ASAN
  // Frames left behind by an earlier walk may still be marked as redzones.
  ASAN_UNPOISON_MEMORY_REGION(segment.bottom(), Segment::size);
#endif
  return segment;
}

void giveBack(const Segment& segment) {
  if (spares.count < spares.kept.size())
    spares.kept[spares.count++] = segment;
  else
    munmap(segment.mapping, segmentSize);
}

rlim_t stackLimitNow() {
  rlimit size{};
  return getrlimit(RLIMIT_STACK, &size) == 0 ? size.rlim_cur : 0;
}
// The kernel keeps other mappings at least the stack limit it saw at the start below the main
// thread's stack; a limit raised later may reach them.
const rlim_t startLimit = stackLimitNow();

// The main thread's stack ends just above the program's file name, which the kernel places first
// at its top, and grows down by at most its size limit: the bounds glibc finds by reading
// /proc/self/maps, which is a noticeable part of a short program's run. None when the name is not
// at the page-aligned top with nothing mapped above it (the loader run as a program points it at
// the program's path, lower in the stack) or the frame is not in the range (a fork from another
// thread).
std::optional<std::uintptr_t> mainThreadLowest(std::uintptr_t here) {
  if (getpid() != gettid()) return std::nullopt;
  const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!name) return std::nullopt;
  const std::uintptr_t top =
      reinterpret_cast<std::uintptr_t>(name) + std::strlen(name) + 1 + sizeof(void*);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t taken =
      std::min<rlim_t>({stackLimitNow(), startLimit, rlim_t{mainStackTaken}});
  if (top % page != 0 || top <= taken || here <= top - taken || here >= top) return std::nullopt;
  unsigned char resident;
  if (mincore(reinterpret_cast<void*>(top), page, &resident) == 0 || errno != ENOMEM)
    return std::nullopt;
  return top - taken;
}

// The lowest frame address of this thread's own stack that leaves the reserve; for an unknown
// stack the current frame, so that every deeper level moves to segments.
std::uintptr_t threadLimit(std::uintptr_t here) {
  if (const auto lowest = mainThreadLowest(here)) return *lowest + reserve;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return here;
  void* lowest = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
  pthread_attr_destroy(&attributes);
  if (!known) return here;
  return reinterpret_cast<std::uintptr_t>(lowest) + reserve;
}

// What passes between a walk's stack and its new segment.
struct Transfer {
  void (*job)(void*);
  void* context;
  std::exception_ptr failure;
  const void* callerBottom = nullptr;  // the walk's stack, as the sanitizer knows it
  std::size_t callerSize = 0;
};
thread_local Transfer* transfer = nullptr;

// The first frame of a segment. Nothing may escape it: returning resumes the walk's stack.
void enterSegment() {
  Transfer& t = *transfer;
#ifdef TUNABEL_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &t.callerBottom, &t.callerSize);
#endif
  try {
    t.job(t.context);
  } catch (...) {
    t.failure = std::current_exception();
  }
#ifdef TUNABEL_ASAN
  __sanitizer_start_switch_fiber(nullptr, t.callerBottom, t.callerSize);
#endif
}

// Runs `enterSegment` on the segment and comes back here when it returns. getcontext returns twice
// (now, and when the segment's context ends), so this stays apart from its caller, whose variables
// would otherwise be at risk. The switch is getcontext and setcontext rather than swapcontext,
// which the sanitizer intercepts only to warn that it cannot follow it; the switch is announced to
// it instead.
[[gnu::noinline]] void runOn(const Segment& segment) {
  ucontext_t callee, caller;
  getcontext(&callee);
  callee.uc_stack.ss_sp = segment.bottom();
  callee.uc_stack.ss_size = Segment::size;
  callee.uc_link = &caller;
  makecontext(&callee, enterSegment, 0);
  volatile bool returned = false;
  getcontext(&caller);
  if (returned) return;
  returned = true;
  setcontext(&callee);
}

}  // namespace

void runElsewhere(void (*job)(void*), void* context) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (limit == std::numeric_limits<std::uintptr_t>::max()) {
    limit = threadLimit(here);
    if (here > limit) return job(context);
  }
  const Segment segment = acquire();
  Transfer t{job, context, nullptr};

  Transfer* const outer = transfer;
  const std::uintptr_t outerLimit = limit;
  transfer = &t;
  limit = reinterpret_cast<std::uintptr_t>(segment.bottom()) + reserve;
#ifdef TUNABEL_ASAN
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, segment.bottom(), Segment::size);
#endif
  runOn(segment);
#ifdef TUNABEL_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
  limit = outerLimit;
  transfer = outer;
  giveBack(segment);
  if (t.failure) std::rethrow_exception(t.failure);
}

}  // namespace Support::Stack
