// Interpreting music into a performance: a line of n notes, a two-voice score of n notes and a
// chord of 100 voices, at exact and single-precision time. Reported per event, with the heap
// allocations per event.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Allocations.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Performance.hpp"

namespace {

namespace M = Tunabel::Music;
namespace D = Tunabel::Basic::Duration;
namespace P = Tunabel::Performance;
using Music = M::T<int>;


// One player for every name: each note becomes one event, and phrase attributes are ignored.
template <class Time, class Dyn>
struct Setup {
  using Ctx = P::Context<Time, Dyn, int>;
  static P::PlayerT<Time, Dyn, int> player() {
    return P::PlayerCons<Time, Dyn, int>(
        "Plain",
        [](const Ctx& c, const D::T& d, const int& n) {
          // An event lasts the note's length times the context's duration: with the context below
          // (4), a quarter note (1/4) lasts 1. Its onset delay is zero.
          P::Event<Time, Dyn, int> e{P::Number<Time>::fromRational(d.toNumber()) * c.contextDur(),
                                     c.contextDynamics(), c.contextTranspose(), n};
          return P::T<Time, Dyn, int>::cons(EventList::Timed<Time, P::Event<Time, Dyn, int>>{Time{}, e}, {});
        },
        [](const M::PhraseAttribute&, const P::PerformanceMonad<Time, Dyn, int>& m, const Ctx& c) {
          // The phrase is performed in the same context, so its attribute has no effect.
          return m(c);
        },
        Support::Unit{});
  }
  static P::PlayerMap<Time, Dyn, int> map() {
    return [](const std::string&) { return player(); };
  }
  static Ctx context() {
    // Context duration 4, transposition 0 and loudness 1.
    return Ctx(P::Number<Time>::fromInteger(4), player(), std::int32_t{0}, P::Number<Dyn>::fromInteger(1));
  }
};

// Lengths cycle eighth, quarter, dotted quarter, eighth, shifted by offset; note i is a rest when
// i % 7 == 3 and otherwise has pitch 60 + i % 12 (note 4 is 64).
Music voice(std::int64_t n, int offset) {
  const D::T lengths[] = {D::en(), D::qn(), D::dqn(), D::en()};
  std::vector<Music> notes;
  notes.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const D::T& d = lengths[(i + offset) % 4];
    notes.push_back(i % 7 == 3 ? M::rest<int>(d) : M::atom<int>(d, static_cast<int>(60 + i % 12)));
  }
  return M::line(std::move(notes));
}

template <class Time, class Dyn>
void perform(benchmark::State& state, const Music& music) {
  std::int64_t events = 0;
  const std::int64_t before = Bench::allocations();
  for (auto _ : state) {
    auto performance = P::fromMusic(Setup<Time, Dyn>::map(), Setup<Time, Dyn>::context(), music);
    // The tail is copied out before the assignment, which may free the cell it was read from.
    while (const auto* cell = performance.uncons()) {
      ++events;
      auto next = cell->tail;
      performance = std::move(next);
    }
  }
  // Allocations and events are totals over all iterations, so their ratio is per event; the
  // inverted rate counter reports seconds per event.
  state.counters["allocs/event"] =
      static_cast<double>(Bench::allocations() - before) / static_cast<double>(events);
  state.counters["events"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Time, class Dyn>
void line(benchmark::State& state) {
  perform<Time, Dyn>(state, voice(state.range(0), 0));
}

template <class Time, class Dyn>
void twoVoices(benchmark::State& state) {
  // Each voice has half the notes (an odd argument drops one); the second starts one length later
  // in the cycle and an octave lower.
  const std::int64_t n = state.range(0) / 2;
  perform<Time, Dyn>(state, M::chord({voice(n, 0), M::transpose(-12, voice(n, 1))}));
}

template <class Time, class Dyn>
void chord100(benchmark::State& state) {
  std::vector<Music> voices;
  // 100 quarter notes at once, pitches 40 up to 139.
  for (int i = 0; i < 100; ++i) voices.push_back(M::atom<int>(D::qn(), 40 + i));
  perform<Time, Dyn>(state, M::chord(std::move(voices)));
}

using Float = NonNegative::T<float>;

}  // namespace

BENCHMARK(line<Float, float>)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(line<D::T, Ratio::Rational>)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(twoVoices<Float, float>)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(twoVoices<D::T, Ratio::Rational>)->Arg(100000)->Unit(benchmark::kMillisecond);
// chord100 reads no argument, so it is registered without one.
BENCHMARK(chord100<Float, float>)->Unit(benchmark::kMicrosecond);
