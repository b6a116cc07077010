#pragma once
// Which MIDI channel and program play an instrument or a drum. A table is an ordered list of rows
// (key, value); every lookup scans from the first row and the first match wins, so a later row
// with the same key is never reached. Tables are lazy lists: a table made from names yields its
// rows on demand, and a row that cannot be made fails only when it is reached.
//
// Three kinds of table:
// - `ChannelProgramAssignment`: instrument -> (channel, program). The program may hold a failure
//   (a name that is no General MIDI instrument), thrown only when the program is read;
// - `ChannelAssignment`: instrument -> channel, the program following from the instrument;
// - `ChannelProgramPitchAssignment`: drum -> (channel, program, key).

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Midi/Message.hpp"
#include "Support/Fallible.hpp"
#include "Support/Fatal.hpp"

namespace Tunabel::Interface::MIDI::InstrumentMap {

using Midi::Message::Channel;
using Midi::Message::Pitch;
using Midi::Message::Program;

template <class Key, class Value>
using Table = Lazy::List<std::pair<Key, Value>>;

using ChannelProgram = std::pair<Channel, Support::Fallible<Program>>;

template <class Instrument>
using ChannelProgramAssignment = Table<Instrument, ChannelProgram>;

template <class Instrument>
using ChannelAssignment = Table<Instrument, Channel>;

template <class Drum>
using ChannelProgramPitchAssignment = Table<Drum, std::tuple<Channel, Program, Pitch>>;

// A row of the default table.
struct DefaultInstrumentRow {
  std::string name;
  Channel channel;
  Midi::GeneralMidi::Instrument instrument;
};

// "piano" 1 Acoustic Grand Piano, "vibes" 2 Vibraphone, "bass" 3 Acoustic Bass, "flute" 4 Flute,
// "sax" 5 Tenor Sax, "guitar" 6 Acoustic Guitar (steel), "violin" 7 Viola (not Violin),
// "violins" 8 String Ensemble 1, "drums" 9 Acoustic Grand Piano.
const std::vector<DefaultInstrumentRow>& defltTable();

// Views of the default table, one row per default row. Acoustic Grand Piano stands in the first
// and the last row, so the instrument views always find it on channel 1.
const ChannelProgramAssignment<std::string>& deflt();
const ChannelProgramAssignment<Midi::GeneralMidi::Instrument>& defltGM();
const ChannelAssignment<Midi::GeneralMidi::Instrument>& defltCMap();

// "percussion", "perc", "drum", "drums".
std::span<const std::string_view, 4> drumNames();

// 0 to 8 and 10 to 15: every channel but the percussion channel 9.
const Lazy::List<Channel>& melodicChannels();

// The value of the first row with the key; none fails with "InstrumentMap.lookup: Instrument
// unknown".
template <class Key, class Value>
Value lookup(const Table<Key, Value>& table, const std::type_identity_t<Key>& key) {
  for (const auto& [rowKey, value] : table)
    if (rowKey == key) return value;
  Support::fatal("InstrumentMap.lookup: Instrument unknown");
}

// The key of the first row with the value. Values compare field by field, so a program holding a
// failure is read, and fails, only in a row whose channel matches.
template <class Key, class Value>
std::optional<Key> reverseLookupMaybe(const Table<Key, Value>& table,
                                      const std::type_identity_t<Value>& value) {
  for (const auto& [key, rowValue] : table)
    if (rowValue == value) return key;
  return std::nullopt;
}

// Fails with "InstrumentMap.reverseLookup: channel+program not found" when no row has the value.
template <class Key, class Value>
Key reverseLookup(const Table<Key, Value>& table, const std::type_identity_t<Value>& value) {
  if (auto key = reverseLookupMaybe(table, value)) return std::move(*key);
  Support::fatal("InstrumentMap.reverseLookup: channel+program not found");
}

// The channel of each instrument that was given one; asking for any other fails with "More
// instruments than channels". Copies share the table.
template <class Instrument>
class ChannelMap {
 public:
  explicit ChannelMap(std::map<Instrument, Channel> channels)
      : channels_(std::make_shared<const std::map<Instrument, Channel>>(std::move(channels))) {}

  Channel operator()(const Instrument& instrument) const {
    const auto found = channels_->find(instrument);
    if (found == channels_->end()) Support::fatal("More instruments than channels");
    return found->second;
  }

 private:
  std::shared_ptr<const std::map<Instrument, Channel>> channels_;
};

// General MIDI instruments are found by their program number, as every note asks. The table spans
// every value the instrument type can hold, not only the 128 named ones: a value beyond them gets
// its channel here and fails with the program's own range message when its note is converted.
template <>
class ChannelMap<Midi::GeneralMidi::Instrument> {
 public:
  explicit ChannelMap(const std::map<Midi::GeneralMidi::Instrument, Channel>& channels) {
    channels_.fill(none);
    for (const auto& [instrument, channel] : channels)
      channels_[static_cast<std::size_t>(Midi::GeneralMidi::program(instrument))] =
          static_cast<std::int8_t>(channel.value());
  }

  Channel operator()(Midi::GeneralMidi::Instrument instrument) const {
    if (const auto channel = find(instrument)) return *channel;
    Support::fatal("More instruments than channels");
  }

  // The channel, or none for an instrument that was given none.
  std::optional<Channel> find(Midi::GeneralMidi::Instrument instrument) const {
    const auto program = static_cast<std::size_t>(Midi::GeneralMidi::program(instrument));
    if (channels_[program] == none) return std::nullopt;
    return Midi::Message::toChannel(channels_[program]);
  }

 private:
  static constexpr std::int8_t none = -1;
  std::array<std::int8_t,
             std::size_t{std::numeric_limits<
                 std::underlying_type_t<Midi::GeneralMidi::Instrument>>::max()} + 1>
      channels_;
};

// The melodic channels in order for the first fifteen instruments; an instrument listed twice
// keeps the channel of its last place among them. The map is built here, once. Reads no
// instrument after the fifteenth.
template <std::ranges::input_range Instruments>
ChannelMap<std::ranges::range_value_t<Instruments>> fromInstruments(
    const Instruments& instruments) {
  using Instrument = std::ranges::range_value_t<Instruments>;
  std::map<Instrument, Channel> channels;
  auto it = std::ranges::begin(instruments);
  const auto end = std::ranges::end(instruments);
  for (auto channel = melodicChannels().begin(); it != end && channel != melodicChannels().end();) {
    channels.insert_or_assign(*it, *channel);
    // After the last channel the next instrument is not even read.
    if (++channel != melodicChannels().end()) ++it;
  }
  return ChannelMap<Instrument>(std::move(channels));
}

// One (channel, program) per name, in order, made on demand:
// - a name whose lower case is a drum name gets (9, 0) and takes no channel;
// - any other name takes the next free channel, with the program of the General MIDI instrument of
//   exactly that standard name ("Acoustic Guitar (steel)"). Without one the program holds the
//   failure "unknown instrument <<name>>", while the channel stays readable.
// A name met when no channel is free, a drum name too, fails with "Too many instruments; not enough
// MIDI channels." as its element is reached.
Lazy::List<ChannelProgram> assignChannels(Lazy::List<Channel> channels,
                                          Lazy::List<std::string> names);

// Each name with its assignment over the melodic channels.
ChannelProgramAssignment<std::string> tableFromInstruments(Lazy::List<std::string> names);

// Whether a user's name may stand for a row's name: either is a prefix of the other, case
// ignored character by character ("vio" and "Violin", "" and anything); besides, exactly "piano"
// stands for exactly "Acoustic Grand Piano".
bool partialMatch(std::string_view name, std::string_view rowName);

// Every name partially matches some row's name (true for no names).
template <class Value>
bool allValid(const Table<std::string, Value>& table, const Lazy::List<std::string>& names) {
  for (const std::string& name : names) {
    bool found = false;
    for (const auto& row : table)
      if ((found = partialMatch(name, row.first))) break;
    if (!found) return false;
  }
  return true;
}

// The table when it knows every name, else the table made from the names.
ChannelProgramAssignment<std::string> repair(Lazy::List<std::string> names,
                                             ChannelProgramAssignment<std::string> table);

// The value of the first row whose name the given name partially matches; none fails with
// "InstrumentMap.lookupIName: Instrument <name> unknown".
template <class Value>
Value lookupIName(const Table<std::string, Value>& table, std::string_view name) {
  for (const auto& [rowName, value] : table)
    if (partialMatch(name, rowName)) return value;
  Support::fatal("InstrumentMap.lookupIName: Instrument " + std::string(name) + " unknown");
}

}  // namespace Tunabel::Interface::MIDI::InstrumentMap
