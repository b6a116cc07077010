// A process that forks while its threads render, as a server that renders and spawns helpers does.
// The child has only the thread that forked; whatever the other threads were doing at that moment,
// it must be able to render and to end.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Midi/GeneralMidi.hpp"
#include "Midi/Writer.hpp"
#include "Support/Pool.hpp"
#include "Tunabel/Interface/MIDI/Render.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"

namespace {

namespace Melody = Tunabel::Melody;
namespace Music = Tunabel::Music;
using Tunabel::Basic::Duration::en;

// 300 eighth notes rising and falling over two octaves, built anew each time.
std::string renderPiece() {
  constexpr int notesOfAPiece = 300;
  std::vector<Melody::T<Support::Unit>> notes;
  notes.reserve(notesOfAPiece);
  for (int i = 0; i < notesOfAPiece; ++i) {
    const int step = i % 48;
    notes.push_back(
        Music::transpose(step < 24 ? step : 48 - step, Melody::c(0, en(), Support::Unit{})));
  }
  const auto music = Music::GeneralMIDI::fromMelodyNullAttr(Midi::GeneralMidi::Instrument::Flute,
                                                            Music::line(std::move(notes)));
  const auto bytes = Midi::Writer::toBytes(Tunabel::Interface::MIDI::Render::generalMidi(music));
  return std::string(bytes.begin(), bytes.end());
}

enum class Outcome { ended, failed, hung };

// Forks a child that runs `child` and exits with its status through `std::exit`, so that the
// thread's and the process's last destructors run; waits for it at most `patience`.
Outcome inChild(const std::function<int()>& child) {
  using namespace std::chrono_literals;
  // A child renders in a few milliseconds, in about a second under ThreadSanitizer.
  constexpr auto patience = 20s;
  std::fflush(nullptr);  // what the parent has buffered is not the child's to write
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return Outcome::failed;
  if (pid == 0) {
    // A hung child does not outlive a test run that is stopped.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) _exit(3);
    int status = 2;
    try {
      status = child();
    } catch (...) {
    }
    std::exit(status);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  pid_t waited;
  while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  if (waited == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return Outcome::hung;
  }
  return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::ended
                                                                        : Outcome::failed;
}

struct Tally {
  int hung = 0, failed = 0;
  void add(Outcome outcome) {
    hung += outcome == Outcome::hung;
    failed += outcome == Outcome::failed;
  }
};

// A thread that renders a piece and ends. Its last destructors make and drop notes, as those of a
// thread-local cache may: after the thread's lists were handed on, every node they make or drop
// goes through the pool's shared lists, under its lock.
void renderAndEnd() {
  struct MakesNotesLast {
    ~MakesNotesLast() {
      for (int i = 0; i < 20'000; ++i)
        static_cast<void>(Music::transpose(i % 12, Melody::c(0, en(), Support::Unit{})));
    }
  };
  thread_local MakesNotesLast last;  // made before the thread's first node: destroyed after
  static_cast<void>(&last);
  renderPiece();
}

// Four threads keep starting threads that render and end, while the main thread forks children
// that render, and a thread that has rendered forks children that only end, handing its lists on
// as they do. Before the pool held its lock across fork, about one child in three of each kind
// waited for ever on the lock another thread held at the moment of the fork; each kind stops at
// its first hung child.
TEST(Fork, ChildrenOfAProcessWhoseThreadsRenderRenderAndEnd) {
  if (!Support::Pool::Detail::enabled)
    GTEST_SKIP() << "the pool forwards to operator new in this build, and the sanitizer's own "
                    "allocator can hang a child forked while threads run";
  const std::string expected = renderPiece();
  std::atomic<bool> stop{false};
  std::vector<std::thread> starters;
  for (int i = 0; i < 4; ++i)
    starters.emplace_back([&stop] {
      while (!stop.load()) std::thread(renderAndEnd).join();
    });
  Tally rendering, ending;
  constexpr int forks = 100;
  for (int i = 0; i < forks && rendering.hung == 0; ++i)
    rendering.add(inChild([&expected] { return renderPiece() == expected ? 0 : 1; }));
  std::thread([&ending] {
    renderPiece();
    for (int i = 0; i < forks && ending.hung == 0; ++i) ending.add(inChild([] { return 0; }));
  }).join();
  stop.store(true);
  for (std::thread& t : starters) t.join();
  EXPECT_EQ(rendering.hung, 0) << "of " << forks << " children that render";
  EXPECT_EQ(rendering.failed, 0) << "of " << forks << " children that render";
  EXPECT_EQ(ending.hung, 0) << "of " << forks << " children that only end";
  EXPECT_EQ(ending.failed, 0) << "of " << forks << " children that only end";
}

}  // namespace
