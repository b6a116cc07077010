#pragma once
// The other performance writers beside `fromGMPerformanceAuto`: channels and programs from caller
// tables or a caller's channel function, and single-track files (format 0) in place of one track
// per instrument.
//
// - `fromRhythmicPerformance(drums, instruments, p)`: a tone takes (channel, program) from the
// first
//   row of `instruments` for its instrument, a drum (channel, program, key) from the first row of
//   `drums`; one track per instrument (drums one track), format 1.
// - `fromGMPerformance(channels, p)`: General MIDI notes, a tone on `channels(instrument)` with its
//   own program, drums on channel 9; one track per instrument, format 1.
// - `fromRhythmicPerformanceMixed`, `fromGMPerformanceMixed`: the same notes in one track.
// - `fromGMPerformanceMixedAuto(p)`: automatic channels as `fromGMPerformanceAuto` gives them, in
//   one track.
// A single track keeps the performance order: it is `trackFromPfBE` of the whole performance, which
// keeps a program state per channel. It is made on demand as the performance is read, except under
// automatic channels, whose channel map needs the instruments of the whole (finite) performance
// first. A row missing from a table fails with "InstrumentMap.lookup: Instrument unknown" when the
// note's channel, program or key is first used.

#include <array>
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Midi/File.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Note.hpp"
#include "Tunabel/Interface/MIDI/Write/Multitrack.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
#include "Tunabel/Music/Rhythmic.hpp"
#include "Tunabel/Performance/BackEnd.hpp"
#include "Tunabel/Performance/Context.hpp"

namespace Tunabel::Interface::MIDI::Write {

// A channel for every General MIDI instrument it is asked about.
template <class F>
concept ChannelFunction = std::invocable<const F&, const Midi::GeneralMidi::Instrument&> &&
    std::convertible_to<std::invoke_result_t<const F&, const Midi::GeneralMidi::Instrument&>,
                        Midi::Message::Channel>;

namespace Detail {

// The note converter of two caller tables.
template <class DrumT, class InstrumentT>
auto tableConverter(InstrumentMap::ChannelProgramPitchAssignment<DrumT> drums,
                    InstrumentMap::ChannelProgramAssignment<InstrumentT> instruments) {
  return [drums = std::move(drums), instruments = std::move(instruments)](
             const auto& loudness, std::int32_t transposition,
             const Music::Rhythmic::Note<DrumT, InstrumentT>& note) {
    return Note::fromRhyNote(
        [&](const DrumT& d) { return InstrumentMap::lookup(drums, d); },
        [&](const InstrumentT& i) { return InstrumentMap::lookup(instruments, i); }, loudness,
        transposition, note);
  };
}

// The note converter of a channel function.
template <ChannelFunction Channels>
auto gmConverter(Channels channels) {
  return GMConverter<Channels>(std::move(channels));
}

// A converter builder that ignores the instrument list.
template <class Convert>
auto always(Convert convert) {
  return [convert = std::move(convert)](const auto&) { return convert; };
}

// Format 0: the whole performance, converted event by event, as one track.
template <class Convert, class Time, class Dyn, class NoteT>
Midi::File::T singleTrack(Convert convert, Performance::T<Time, Dyn, NoteT> performance) {
  return {Midi::File::Format::Single, Midi::File::TicksPerQuarter(96),
          Lazy::List<Midi::File::Track>::cons(trackFromPfBE(Performance::BackEnd::fromPerformance(
                                                  std::move(convert), std::move(performance))),
                                              {})};
}

}  // namespace Detail

// The performance is a lazy list or a `Performance::Cursor` of the tables' rhythmic notes.
template <class DrumT, class InstrumentT, class Performed>
Midi::File::T fromRhythmicPerformance(
    InstrumentMap::ChannelProgramPitchAssignment<DrumT> drums,
    InstrumentMap::ChannelProgramAssignment<InstrumentT> instruments, Performed performance) {
  return fromRhythmicPerformanceBase(
      Detail::always(Detail::tableConverter(std::move(drums), std::move(instruments))),
      std::move(performance));
}

template <ChannelFunction Channels, class Performed>
Midi::File::T fromGMPerformance(Channels channels, Performed performance) {
  return fromRhythmicPerformanceBase(Detail::always(Detail::gmConverter(std::move(channels))),
                                     std::move(performance));
}

template <class DrumT, class InstrumentT, class Time, class Dyn>
Midi::File::T fromRhythmicPerformanceMixed(
    InstrumentMap::ChannelProgramPitchAssignment<DrumT> drums,
    InstrumentMap::ChannelProgramAssignment<InstrumentT> instruments,
    Performance::T<Time, Dyn, Music::Rhythmic::Note<DrumT, InstrumentT>> performance) {
  return Detail::singleTrack(Detail::tableConverter(std::move(drums), std::move(instruments)),
                             std::move(performance));
}

template <ChannelFunction Channels, class Time, class Dyn>
Midi::File::T fromGMPerformanceMixed(
    Channels channels, Performance::T<Time, Dyn, Music::Rhythmic::GeneralMidiNote> performance) {
  return Detail::singleTrack(Detail::gmConverter(std::move(channels)), std::move(performance));
}

// Reads the whole performance when called, for the instruments in order of first appearance.
template <class Time, class Dyn>
Midi::File::T fromGMPerformanceMixedAuto(
    Performance::T<Time, Dyn, Music::Rhythmic::GeneralMidiNote> performance) {
  using Events = Performance::T<Time, Dyn, Music::Rhythmic::GeneralMidiNote>;
  namespace GM = Midi::GeneralMidi;
  std::vector<
      EventList::Timed<Time, Performance::Event<Time, Dyn, Music::Rhythmic::GeneralMidiNote>>>
      events;
  std::vector<GM::Instrument> instruments;
  std::array<bool, GM::instrumentCount()> seen{};
  while (const auto* c = performance.uncons()) {  // consumed as it is read
    events.push_back(c->head.force());
    if (const auto instrument =
            Music::Rhythmic::maybeInstrument(events.back().body.eventNote.body)) {
      auto& known = seen[static_cast<std::size_t>(GM::program(*instrument))];
      if (!known) instruments.push_back(*instrument);
      known = true;
    }
    auto rest = c->tail;
    performance = std::move(rest);
  }
  return Detail::singleTrack(Detail::gmConverter(InstrumentMap::fromInstruments(instruments)),
                             Events::fromVector(std::move(events)));
}

}  // namespace Tunabel::Interface::MIDI::Write
