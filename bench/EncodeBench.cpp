// One track chunk of a 100 000-note group of General MIDI notes, as a multi-track writer makes it:
// the forward encoder (Write/Encode.hpp) against the lazy route (trackFromPfBE of the back-end
// performance, serialised by the writer), at single-precision and exact time. Melody with chords
// and overlapping notes, the converter that of the automatic General MIDI writer. The two routes'
// bytes are compared before timing, and a difference stops the program. Reported per note in
// wall-clock time, with heap allocations per note; the note conversion alone is timed as well.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "Midi/GeneralMidi.hpp"
#include "Midi/Writer.hpp"
#include "PerNote.hpp"
#include "Random/Generator.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Note.hpp"
#include "Tunabel/Interface/MIDI/Write/Encode.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
#include "Tunabel/Music/Rhythmic.hpp"
#include "Tunabel/Performance/BackEnd.hpp"

namespace {

namespace W = Tunabel::Interface::MIDI::Write;
namespace GM = Midi::GeneralMidi;
namespace R = Tunabel::Music::Rhythmic;
namespace P = Tunabel::Performance;
using Ratio::Rational;
using Bench::perNote;

template <class Time>
using Timed = EventList::Timed<Time, P::Event<Time, float, R::GeneralMidiNote>>;

// A clarinet line: eighths to halves, one note in five starting with the one before (a chord),
// durations up to twice the distance to the next note, so offs cross later notes.
template <class Time>
std::vector<Timed<Time>> group(std::int64_t notes) {
  const Rational delays[] = {Rational(1, 8), Rational(1, 4), Rational(1, 4), Rational(1, 2)};
  const Rational durations[] = {Rational(1, 8), Rational(1, 4), Rational(3, 8), Rational(1, 2),
                                Rational(3, 4), 1};
  Random::SplitMix64 state(3);
  std::vector<Timed<Time>> events;
  events.reserve(static_cast<std::size_t>(notes));
  for (std::int64_t i = 0; i < notes; ++i) {
    const std::uint64_t r = Random::draw(state);
    const Rational delay = i == 0 || r % 5 == 0 ? Rational(0) : delays[(r >> 8) % 4];
    const auto octave = static_cast<std::int32_t>((r >> 16) % 2);
    const auto c = static_cast<Tunabel::Basic::Pitch::Class>((r >> 24) % 12);
    events.push_back(
        {P::Number<Time>::fromRational(delay),
         {P::Number<Time>::fromRational(durations[(r >> 32) % 6]), 1.0f, 0,
          R::GeneralMidiNote(1, R::Tone(GM::Instrument::Clarinet, {octave, c}))}});
  }
  return events;
}

const auto convert = [channels = Tunabel::Interface::MIDI::InstrumentMap::fromInstruments(
                          std::vector<GM::Instrument>{GM::Instrument::Clarinet})](
                         const float& loudness, std::int32_t transposition,
                         const R::GeneralMidiNote& note) {
  return Tunabel::Interface::MIDI::Note::fromGMNote(channels, loudness, transposition, note);
};

template <class Time>
Midi::Writer::Bytes lazyRoute(const std::vector<Timed<Time>>& events) {
  return Midi::Writer::trackChunk(W::trackFromPfBE(P::BackEnd::fromPerformance(
      convert, P::T<Time, float, R::GeneralMidiNote>::fromRange(events))));
}

template <class Time>
Midi::Writer::Bytes encoded(const std::vector<Timed<Time>>& events) {
  Midi::Writer::Bytes out;
  W::appendTrackChunk(out, convert, std::span<const Timed<Time>>(events));
  return out;
}

// Built and checked once per time type.
template <class Time>
const std::vector<Timed<Time>>& input(std::int64_t notes) {
  static const std::vector<Timed<Time>> events = [notes] {
    auto events = group<Time>(notes);
    if (lazyRoute(events) != encoded(events)) {
      std::fprintf(stderr, "EncodeBench: the encoder's bytes differ from the lazy route's\n");
      std::abort();
    }
    return events;
  }();
  return events;
}

template <class Time>
void encoder(benchmark::State& state) {
  const auto& events = input<Time>(state.range(0));
  perNote(state, [&] { benchmark::DoNotOptimize(encoded(events)); });
}

template <class Time>
void lazy(benchmark::State& state) {
  const auto& events = input<Time>(state.range(0));
  perNote(state, [&] { benchmark::DoNotOptimize(lazyRoute(events)); });
}

// The note conversion alone, which both routes pay: the encoder's own share is the rest.
template <class Time>
void conversion(benchmark::State& state) {
  const auto& events = input<Time>(state.range(0));
  perNote(state, [&] {
    for (const auto& [delay, e] : events)
      benchmark::DoNotOptimize(convert(e.eventDynamics, e.eventTranspose, e.eventNote));
  });
}

using Float = NonNegative::T<float>;
using Exact = Tunabel::Basic::Duration::T;

void at100k(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(encoder<Float>)->Apply(at100k);
BENCHMARK(lazy<Float>)->Apply(at100k);
BENCHMARK(encoder<Exact>)->Apply(at100k);
BENCHMARK(lazy<Exact>)->Apply(at100k);
BENCHMARK(conversion<Float>)->Apply(at100k);
