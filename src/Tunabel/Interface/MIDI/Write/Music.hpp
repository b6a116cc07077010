#pragma once
// Music as Standard MIDI File values: the music is performed with the fancy player map under the
// caller's context (its player, time of a whole note, transposition and loudness, at its number
// types), then written by a performance writer. Every player name in the music gives a fancy
// player.
//
// - `fromRhythmicMusicBase(writer, context, music)`: writer(performance).
// - The music writers take one `std::tuple`: the tables first (when they take any), then the
//   context, then the music:
//   - `fromRhythmicMusic` (drums, instruments, context, music): `fromRhythmicPerformance`;
//   - `fromGMMusic` (channel table, context, music): `fromGMPerformance`, channels by `lookup`;
//   - `fromGMMusicAuto` (context, music): `fromGMPerformanceAuto`;
//   - `fromRhythmicMusicMixed`, `fromGMMusicMixed`, `fromGMMusicMixedAuto`: the same tuples,
//     written by the single-track writers.
//
// The music is handed on by value: moved in, nothing here keeps it while it is performed.

#include <tuple>
#include <utility>

#include "Midi/File.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Write/Multitrack.hpp"
#include "Tunabel/Interface/MIDI/Write/Variants.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"
#include "Tunabel/Music/Rhythmic.hpp"
#include "Tunabel/Performance.hpp"
#include "Tunabel/Performance/Fancy.hpp"

namespace Tunabel::Interface::MIDI::Write {

template <class DrumT, class InstrumentT, class Time, class Dyn>
using RhythmicMusicInput =
    std::tuple<InstrumentMap::ChannelProgramPitchAssignment<DrumT>,
               InstrumentMap::ChannelProgramAssignment<InstrumentT>,
               Performance::Context<Time, Dyn, Music::Rhythmic::Note<DrumT, InstrumentT>>,
               Music::Rhythmic::T<DrumT, InstrumentT>>;

template <class Time, class Dyn>
using GMMusicInput = std::tuple<InstrumentMap::ChannelAssignment<Midi::GeneralMidi::Instrument>,
                                Performance::Context<Time, Dyn, Music::Rhythmic::GeneralMidiNote>,
                                Music::GeneralMIDI::T>;

template <class Time, class Dyn>
using GMMusicAutoInput =
    std::tuple<Performance::Context<Time, Dyn, Music::Rhythmic::GeneralMidiNote>,
               Music::GeneralMIDI::T>;

template <class Writer, class Time, class Dyn, class Note>
Midi::File::T fromRhythmicMusicBase(const Writer& writer,
                                    const Performance::Context<Time, Dyn, Note>& context,
                                    Music::T<Note> music) {
  return writer(Performance::fromMusic<Time, Dyn, Note>(&Performance::Fancy::map<Time, Dyn, Note>,
                                                        context, std::move(music)));
}

namespace Detail {

// The channel function of a channel table.
inline auto lookupIn(InstrumentMap::ChannelAssignment<Midi::GeneralMidi::Instrument> table) {
  return [table = std::move(table)](const Midi::GeneralMidi::Instrument& instrument) {
    return InstrumentMap::lookup(table, instrument);
  };
}

}  // namespace Detail

template <class DrumT, class InstrumentT, class Time, class Dyn>
Midi::File::T fromRhythmicMusic(RhythmicMusicInput<DrumT, InstrumentT, Time, Dyn> input) {
  return fromRhythmicMusicBase(
      [&input](auto performance) {
        return fromRhythmicPerformance(std::get<0>(std::move(input)), std::get<1>(std::move(input)),
                                       std::move(performance));
      },
      std::get<2>(input), std::get<3>(std::move(input)));
}

template <class DrumT, class InstrumentT, class Time, class Dyn>
Midi::File::T fromRhythmicMusicMixed(RhythmicMusicInput<DrumT, InstrumentT, Time, Dyn> input) {
  return fromRhythmicMusicBase(
      [&input](auto performance) {
        return fromRhythmicPerformanceMixed(std::get<0>(std::move(input)),
                                            std::get<1>(std::move(input)), std::move(performance));
      },
      std::get<2>(input), std::get<3>(std::move(input)));
}

template <class Time, class Dyn>
Midi::File::T fromGMMusic(GMMusicInput<Time, Dyn> input) {
  return fromRhythmicMusicBase(
      [&input](auto performance) {
        return fromGMPerformance(Detail::lookupIn(std::get<0>(std::move(input))),
                                 std::move(performance));
      },
      std::get<1>(input), std::get<2>(std::move(input)));
}

template <class Time, class Dyn>
Midi::File::T fromGMMusicMixed(GMMusicInput<Time, Dyn> input) {
  return fromRhythmicMusicBase(
      [&input](auto performance) {
        return fromGMPerformanceMixed(Detail::lookupIn(std::get<0>(std::move(input))),
                                      std::move(performance));
      },
      std::get<1>(input), std::get<2>(std::move(input)));
}

template <class Time, class Dyn>
Midi::File::T fromGMMusicAuto(GMMusicAutoInput<Time, Dyn> input) {
  return fromRhythmicMusicBase(
      [](auto performance) { return fromGMPerformanceAuto(std::move(performance)); },
      std::get<0>(input), std::get<1>(std::move(input)));
}

template <class Time, class Dyn>
Midi::File::T fromGMMusicMixedAuto(GMMusicAutoInput<Time, Dyn> input) {
  return fromRhythmicMusicBase(
      [](auto performance) { return fromGMPerformanceMixedAuto(std::move(performance)); },
      std::get<0>(input), std::get<1>(std::move(input)));
}

}  // namespace Tunabel::Interface::MIDI::Write
