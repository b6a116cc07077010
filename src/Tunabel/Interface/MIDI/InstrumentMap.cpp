/*
 * Provides the default instrument assignments for MIDI output. One table of rows (name, channel,
 * General MIDI instrument) feeds three derived assignments: keyed by name, keyed by instrument,
 * and channel only. Each is built by projecting every row in order, on its function's first call,
 * and is kept in a function-local static for later calls. The drum names and the list of melodic
 * channels are kept the same way.
 */
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"

#include <array>

#include "Lazy/Evaluate.hpp"

namespace Tunabel::Interface::MIDI::InstrumentMap {

namespace {

using Midi::GeneralMidi::Instrument;

template <class Key, class Value, class MakeRow>
Table<Key, Value> view(MakeRow makeRow) {
  std::vector<std::pair<Key, Value>> rows;
  // Builds one table row per default row, in the default table's order, from the projection
  // makeRow.
  rows.reserve(defltTable().size());
  for (const DefaultInstrumentRow& r : defltTable()) rows.push_back(makeRow(r));
  return Table<Key, Value>::fromVector(std::move(rows));
}

ChannelProgram channelProgram(const DefaultInstrumentRow& row) {
  // Pairs the row's channel with the General MIDI program number of its instrument, converted to
  // the message's program type.
  return {row.channel, Midi::Message::toProgram(Midi::GeneralMidi::program(row.instrument))};
}

}  // namespace

const std::vector<DefaultInstrumentRow>& defltTable() {
  // The language initialises a function-local static once, even when the first calls come from
  // several threads.
  static const std::vector<DefaultInstrumentRow> table = [] {
    using enum Instrument;
    using Midi::Message::toChannel;
    return std::vector<DefaultInstrumentRow>{
        {"piano", toChannel(1), AcousticGrandPiano},
        {"vibes", toChannel(2), Vibraphone},
        {"bass", toChannel(3), AcousticBass},
        {"flute", toChannel(4), Flute},
        {"sax", toChannel(5), TenorSax},
        {"guitar", toChannel(6), AcousticGuitarSteel},
        {"violin", toChannel(7), Viola},
        {"violins", toChannel(8), StringEnsemble1},
        {"drums", toChannel(9), AcousticGrandPiano},
    };
  }();
  return table;
}

const ChannelProgramAssignment<std::string>& deflt() {
  static const auto table = Lazy::fullyEvaluated(view<std::string, ChannelProgram>(
      [](const DefaultInstrumentRow& row) { return std::pair(row.name, channelProgram(row)); }));
  return table;
}

// The piano and drums rows both carry AcousticGrandPiano, so this view and defltCMap hold that key
// twice, with different channels.
const ChannelProgramAssignment<Instrument>& defltGM() {
  static const auto table =
      Lazy::fullyEvaluated(view<Instrument, ChannelProgram>([](const DefaultInstrumentRow& row) {
        return std::pair(row.instrument, channelProgram(row));
      }));
  return table;
}

const ChannelAssignment<Instrument>& defltCMap() {
  static const auto table = Lazy::fullyEvaluated(view<Instrument, Channel>(
      [](const DefaultInstrumentRow& row) { return std::pair(row.instrument, row.channel); }));
  return table;
}

// The span has the fixed extent 4 and views string literals, so its elements stay valid for the
// whole program.
std::span<const std::string_view, 4> drumNames() {
  static constexpr std::array<std::string_view, 4> names = {"percussion", "perc", "drum", "drums"};
  return names;
}

const Lazy::List<Channel>& melodicChannels() {
  static const Lazy::List<Channel> channels = Lazy::fullyEvaluated([] {
    std::vector<Channel> all;
    // Covers the sixteen channel numbers 0 to 15 in rising order, leaving out the number that
    // percussionChannel returns.
    for (std::int32_t channel = 0; channel < 16; ++channel)
      if (channel != Midi::GeneralMidi::percussionChannel())
        all.push_back(Midi::Message::toChannel(channel));
    return Lazy::List<Channel>::fromVector(std::move(all));
  }());
  return channels;
}

}  // namespace Tunabel::Interface::MIDI::InstrumentMap
