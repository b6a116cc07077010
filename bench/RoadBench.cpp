// The song program's road over a generated two-voice score (RoadScore.hpp) of 10 000, 100 000 and
// 1 000 000 notes: `generalMidi` to the file's bytes in memory and `fileFromGeneralMIDIMusic` to a
// temporary file, beside the plain writer of the same bytes from the note times (in memory and to a
// file). Reported per note in wall-clock time, with the heap allocations per note. The music is
// built once per size, outside the timing (`scoreBuilding` times that); before a size is timed,
// the road's bytes are checked against the plain writer's, and a difference stops the program.
//
// At 100 000 notes the road is also timed in stages: performing alone (every event read), then
// performing and grouping (the file value made, its tracks not yet read), on the music built once
// and on music built afresh for each run.
//
// `endlessRepeat` reads a million events of the song repeated forever through the fancy player and
// reports the heap blocks alive after 100 000 and after 1 000 000 events: equal figures mean
// constant memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "Allocations.hpp"
#include "PerNote.hpp"
#include "RoadScore.hpp"
#include "Song/Lirvanta3.hpp"
#include "Tunabel/Interface/MIDI/Render.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance/Cursor.hpp"
#include "Tunabel/Performance/Fancy.hpp"

namespace {

namespace Road = Bench::Road;
using Bench::perNote;
namespace Render = Tunabel::Interface::MIDI::Render;
namespace Fancy = Tunabel::Performance::Fancy;
using Music = Tunabel::Music::GeneralMIDI::T;

struct Input {
  Road::Score score;
  Road::Times times;
  Music music;
};

void checkSameBytes(std::int64_t notes, const Midi::Writer::Bytes& road,
                    const Midi::Writer::Bytes& plain) {
  if (road == plain) return;
  std::size_t i = 0;
  while (i < road.size() && i < plain.size() && road[i] == plain[i]) ++i;
  std::fprintf(stderr,
               "RoadBench: at %lld notes the road wrote %zu bytes and the plain writer %zu; they "
               "differ from byte %zu on\n",
               static_cast<long long>(notes), road.size(), plain.size(), i);
  std::abort();
}

// Built on first use for each size, checked, and kept for the whole run.
const Input& input(std::int64_t notes) {
  static std::map<std::int64_t, Input> inputs;
  if (const auto found = inputs.find(notes); found != inputs.end()) return found->second;
  Road::Score score = Road::generate(notes);
  Road::Times times = Road::times(score);
  Music music = Road::music(score);
  checkSameBytes(notes, Midi::Writer::toBytes(Render::generalMidi(music)), Road::plainBytes(times));
  return inputs.emplace(notes, Input{std::move(score), std::move(times), std::move(music)})
      .first->second;
}

std::string temporaryFile() {
  return (std::filesystem::temp_directory_path() / "tunabel_road_bench.mid").string();
}

// The file of the run before, written out to the disk. Cutting a file whose bytes are still on
// their way there waits for them, and a writer that opens its file first (as the road must, to fail
// as the lazy route does) would be timed waiting for the previous run's disk writes.
void settle(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

void roadToBytes(benchmark::State& state) {
  const Input& in = input(state.range(0));
  perNote(state,
          [&] { benchmark::DoNotOptimize(Midi::Writer::toBytes(Render::generalMidi(in.music))); });
}

void roadToFile(benchmark::State& state) {
  const Input& in = input(state.range(0));
  const std::string path = temporaryFile();
  perNote(state, [&] { Render::fileFromGeneralMIDIMusic(path, in.music); }, [&] { settle(path); });
  std::filesystem::remove(path);
}

void plainToBytes(benchmark::State& state) {
  const Input& in = input(state.range(0));
  perNote(state, [&] { benchmark::DoNotOptimize(Road::plainBytes(in.times)); });
}

void plainToFile(benchmark::State& state) {
  const Input& in = input(state.range(0));
  const std::string path = temporaryFile();
  perNote(
      state,
      [&] {
        const auto bytes = Road::plainBytes(in.times);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0)
          state.SkipWithError("cannot write the temporary file");
      },
      [&] { settle(path); });
  std::filesystem::remove(path);
}

void scoreBuilding(benchmark::State& state) {
  const Input& in = input(state.range(0));
  perNote(state, [&] { benchmark::DoNotOptimize(Road::music(in.score)); });
}

// Read as the file route reads it: through a cursor.
void stagePerform(benchmark::State& state) {
  const Input& in = input(state.range(0));
  using Note = Tunabel::Music::Rhythmic::GeneralMidiNote;
  using Time = NonNegative::T<float>;
  perNote(state, [&] {
    Tunabel::Performance::Cursor<Time, float, Note> events(
        &Fancy::map<Time, float, Note>, Fancy::context<Time, float, Note>(), in.music);
    while (const auto* e = events.next()) benchmark::DoNotOptimize(e);
  });
}

void stagePerformAndGroup(benchmark::State& state) {
  const Input& in = input(state.range(0));
  perNote(state, [&] { benchmark::DoNotOptimize(Render::generalMidi(in.music)); });
}

// The same on music built afresh for every run (untimed), as a program performs it: the notes'
// conversions to General MIDI notes happen while it is performed.
void stagePerformAndGroupFresh(benchmark::State& state) {
  const Input& in = input(state.range(0));
  perNote(state, [&] {
    state.PauseTiming();
    Music music = Road::music(in.score);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Render::generalMidi(std::move(music)));
  });
}

void endlessRepeat(benchmark::State& state) {
  constexpr std::int64_t early = 100000, late = 1000000;
  std::int64_t atEarly = 0, atLate = 0;
  const Music& song = Main::song();  // built once, before anything is counted
  for (auto _ : state) {
    const std::int64_t before = Bench::liveBlocks();
    auto performance = Fancy::floatFromMusic(Tunabel::Music::repeat(song));
    std::int64_t events = 0;
    while (const auto* cell = performance.uncons()) {
      benchmark::DoNotOptimize(cell->head.force());
      if (++events == early) atEarly = Bench::liveBlocks() - before;
      if (events == late) break;
      auto next = cell->tail;
      performance = std::move(next);
    }
    atLate = Bench::liveBlocks() - before;
  }
  state.counters["liveBlocks@100k"] = static_cast<double>(atEarly);
  state.counters["liveBlocks@1M"] = static_cast<double>(atLate);
  state.counters["time/event"] =
      benchmark::Counter(static_cast<double>(late), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Wall-clock time: writing a file waits for the system.
void atSizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void at100k(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(roadToBytes)->Apply(atSizes);
BENCHMARK(roadToFile)->Apply(atSizes);
BENCHMARK(plainToBytes)->Apply(atSizes);
BENCHMARK(plainToFile)->Apply(atSizes);
BENCHMARK(scoreBuilding)->Apply(at100k);
BENCHMARK(stagePerform)->Apply(at100k);
BENCHMARK(stagePerformAndGroup)->Apply(at100k);
BENCHMARK(stagePerformAndGroupFresh)->Apply(at100k);
BENCHMARK(endlessRepeat)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
