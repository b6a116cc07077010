#pragma once
// Performances of rhythmic notes as Standard MIDI Files with one track per instrument (all drums in
// one track), format 1, 96 ticks per quarter note.
//
// The groups come in the order in which their instruments first sound. A group keeps its events in
// performance order at their times: the delay of an event in its group is the sum, left to right,
// of the delays since the group's previous event. Grouping repeats a stable partition of the
// remaining events, so each event's delay in its group is summed exactly as that partition sums it.
// The header counts the tracks, so the whole performance is read (it must be finite) before the
// first track is made; the tracks are then made one after another, as they are read, and the MIDI
// notes of a track (and their failures) only with it.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "EventList/Timed.hpp"
#include "Lazy/List.hpp"
#include "Midi/File.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Note.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
#include "Tunabel/Music/Rhythmic.hpp"
#include "Tunabel/Performance/BackEnd.hpp"
#include "Tunabel/Performance/Context.hpp"

namespace Tunabel::Interface::MIDI::Write {

namespace Detail {

template <class Time, class Dyn, class DrumT, class InstrumentT>
using Timed = EventList::Timed<Time, Performance::Event<Time, Dyn, Music::Rhythmic::Note<DrumT, InstrumentT>>>;

// A group: the instrument (none for the drums) and its events with their delays in the group.
template <class Time, class Dyn, class DrumT, class InstrumentT>
struct Group {
  std::optional<InstrumentT> instrument;
  std::vector<Timed<Time, Dyn, DrumT, InstrumentT>> events;
};

template <class Time>
void addTo(std::optional<Time>& carry, const Time& t) {
  carry = carry ? *carry + t : t;
}

// The events split into groups by instrument, in order of first appearance.
template <class Time, class Dyn, class DrumT, class InstrumentT>
std::vector<Group<Time, Dyn, DrumT, InstrumentT>> groups(
    Performance::T<Time, Dyn, Music::Rhythmic::Note<DrumT, InstrumentT>> performance) {
  using Event = Timed<Time, Dyn, DrumT, InstrumentT>;
  std::vector<Event> remaining;
  while (const auto* c = performance.uncons()) {  // consumed as it is read
    remaining.push_back(c->head.force());
    auto rest = c->tail;
    performance = std::move(rest);
  }
  std::vector<Group<Time, Dyn, DrumT, InstrumentT>> result;
  while (!remaining.empty()) {
    auto key = Music::Rhythmic::maybeInstrument(remaining.front().body.eventNote.body);
    Group<Time, Dyn, DrumT, InstrumentT> group{key, {}};
    std::vector<Event> others;
    std::optional<Time> skippedByGroup, skippedByOthers;
    for (Event& e : remaining) {
      const auto instrument = Music::Rhythmic::maybeInstrument(e.body.eventNote.body);
      const bool matches = key ? instrument && *instrument == *key : !instrument;
      auto& own = matches ? skippedByGroup : skippedByOthers;
      auto& other = matches ? skippedByOthers : skippedByGroup;
      addTo(other, e.delay);
      if (own) e.delay = *own + e.delay;
      own.reset();
      (matches ? group.events : others).push_back(std::move(e));
    }
    result.push_back(std::move(group));
    remaining = std::move(others);
  }
  return result;
}

}  // namespace Detail

// The file of one track per group; `build` makes the note converter (loudness, transposition,
// rhythmic note) -> MIDI note from the list of instruments in group order (drums left out), once.
template <class Build, class Time, class Dyn, class DrumT, class InstrumentT>
Midi::File::T fromRhythmicPerformanceBase(
    const Build& build,
    Performance::T<Time, Dyn, Music::Rhythmic::Note<DrumT, InstrumentT>> performance) {
  auto groups = Detail::groups(std::move(performance));
  std::vector<InstrumentT> instruments;
  for (const auto& g : groups)
    if (g.instrument) instruments.push_back(*g.instrument);
  auto convert = build(instruments);
  Lazy::List<Midi::File::Track> tracks;
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    auto events = std::make_shared<const std::vector<Detail::Timed<Time, Dyn, DrumT, InstrumentT>>>(
        std::move(g->events));
    tracks = Lazy::List<Midi::File::Track>::cons(
        Lazy::Value<Midi::File::Track>::delay([events, convert] {
          return trackFromPfBE(Performance::BackEnd::fromPerformance(
              convert, Performance::T<Time, Dyn, Music::Rhythmic::Note<DrumT, InstrumentT>>::fromRange(*events)));
        }),
        std::move(tracks));
  }
  return {Midi::File::Format::Parallel, Midi::File::TicksPerQuarter(96), std::move(tracks)};
}

// General MIDI with automatic channels: the instruments get channels 0 to 8 and 10 to 15 in order
// of first appearance, the drums channel 9.
template <class Time, class Dyn>
Midi::File::T fromGMPerformanceAuto(
    Performance::T<Time, Dyn, Music::Rhythmic::GeneralMidiNote> performance) {
  return fromRhythmicPerformanceBase(
      [](const std::vector<Midi::GeneralMidi::Instrument>& instruments) {
        return [channels = InstrumentMap::fromInstruments(instruments)](
                   const Dyn& loudness, std::int32_t transposition,
                   const Music::Rhythmic::GeneralMidiNote& note) {
          return Note::fromGMNote(channels, loudness, transposition, note);
        };
      },
      std::move(performance));
}

}  // namespace Tunabel::Interface::MIDI::Write
