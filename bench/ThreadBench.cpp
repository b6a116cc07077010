// Resident memory of two common ways of using the library from several threads, each rendering
// pieces of 4 500 notes (the road's score) to bytes:
//
// - `threadsThatEnd`: waves of eight threads, each building and rendering one piece and ending, the
//   next wave starting as threads of the last one still run;
// - `builderToRenderer`: one thread building pieces and handing them to another that renders them
//   and lets go of them.
//
// Each reports the process's resident bytes, and the bytes the node pool mapped, after a tenth of
// its pieces and after all of them: equal figures mean memory bounded by what is live at once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "RoadScore.hpp"
#include "Support/Pool.hpp"
#include "Tunabel/Interface/MIDI/Render.hpp"

namespace {

namespace Road = Bench::Road;
namespace Render = Tunabel::Interface::MIDI::Render;
using Music = Tunabel::Music::GeneralMIDI::T;

constexpr std::int64_t notes = 4500;
constexpr int pieces = 8000;

struct Memory {
  double resident, pooled;
};

double residentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

Memory memory() {
  return {residentBytes(), static_cast<double>(Support::Pool::mappedBytes())};
}

void report(benchmark::State& state, Memory early) {
  const Memory late = memory();
  state.counters["rssAtTenth"] = early.resident;
  state.counters["rssAtEnd"] = late.resident;
  state.counters["poolAtTenth"] = early.pooled;
  state.counters["poolAtEnd"] = late.pooled;
}

Music piece() {
  return Road::music(Road::generate(notes));
}

void render(Music music) {
  benchmark::DoNotOptimize(Midi::Writer::toBytes(Render::generalMidi(std::move(music))));
}

void threadsThatEnd(benchmark::State& state) {
  Memory early{};
  for (auto _ : state) {
    constexpr int wave = 8;
    std::vector<std::thread> running;
    for (int done = 0; done < pieces; done += wave) {
      // The older half of the threads is joined before the next wave starts: threads end while
      // others run.
      while (running.size() > wave) {
        running.front().join();
        running.erase(running.begin());
      }
      for (int i = 0; i < wave; ++i) running.emplace_back([] { render(piece()); });
      if (done == pieces / 10) early = memory();
    }
    for (std::thread& t : running) t.join();
  }
  report(state, early);
}

void builderToRenderer(benchmark::State& state) {
  Memory early{};
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::optional<Music>> queue;  // none: the last piece was built
    std::thread renderer([&] {
      for (int done = 0;; ++done) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !queue.empty(); });
        std::optional<Music> next = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        changed.notify_all();
        if (!next) return;
        render(std::move(*next));
        if (done == pieces / 10) early = memory();
      }
    });
    for (int i = 0; i <= pieces; ++i) {
      std::optional<Music> next;
      if (i < pieces) next = piece();
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return queue.size() < 4; });
      queue.push_back(std::move(next));
      lock.unlock();
      changed.notify_all();
    }
    renderer.join();
  }
  report(state, early);
}

BENCHMARK(threadsThatEnd)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(builderToRenderer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
