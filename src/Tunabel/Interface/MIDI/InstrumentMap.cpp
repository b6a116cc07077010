#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "Text/Show.hpp"

namespace Tunabel::Interface::MIDI::InstrumentMap {

namespace {

using Midi::GeneralMidi::Instrument;

template <class Key, class Value, class MakeRow>
Table<Key, Value> view(MakeRow makeRow) {
  std::vector<std::pair<Key, Value>> rows;
  rows.reserve(defltTable().size());
  for (const DefaultInstrumentRow& r : defltTable()) rows.push_back(makeRow(r));
  return Table<Key, Value>::fromVector(std::move(rows));
}

ChannelProgram channelProgram(const DefaultInstrumentRow& row) {
  return {row.channel, Midi::Message::toProgram(Midi::GeneralMidi::program(row.instrument))};
}

// The code point at byte `i` in lower case, moving `i` past it. A byte that starts no well-formed
// sequence gives a value above every code point, so it equals only the same byte.
char32_t nextLowerCase(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  const char32_t c = Text::nextCodePoint(text, i);
  if (i - start == 1 && c >= 0x80) return 0x110000 + c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

bool isDrumName(std::string_view name) {
  return std::ranges::any_of(drumNames(), [name](std::string_view drumName) {
    std::size_t i = 0;
    for (const char expected : drumName)
      if (i == name.size() || nextLowerCase(name, i) != static_cast<char32_t>(expected))
        return false;
    return i == name.size();
  });
}

Support::Fallible<Program> programNamed(const std::string& name) {
  for (const Instrument instrument : Midi::GeneralMidi::allInstruments())
    if (Midi::GeneralMidi::name(instrument) == name)
      return Midi::Message::toProgram(Midi::GeneralMidi::program(instrument));
  return Support::Fallible<Program>::failure("unknown instrument <<" + name + ">>");
}

// The rows of `tableFromInstruments`, over any channels: the walk carries the channels still free.
ChannelProgramAssignment<std::string> assignedRows(Lazy::List<Channel> channels,
                                                   Lazy::List<std::string> names) {
  using Rows = ChannelProgramAssignment<std::string>;
  return Rows::delay([channels = std::move(channels), names = std::move(names)]() -> Rows {
    const auto* name = names.uncons();
    if (!name) return Rows();
    const auto* channel = channels.uncons();
    if (!channel) Support::fatal("Too many instruments; not enough MIDI channels.");
    const std::string& text = name->head.force();
    if (isDrumName(text)) {
      const ChannelProgram drums{Midi::Message::toChannel(Midi::GeneralMidi::percussionChannel()),
                                 Midi::Message::toProgram(Midi::GeneralMidi::drumProgram())};
      return Rows::cons(std::pair(text, drums), assignedRows(channels, name->tail));
    }
    return Rows::cons(std::pair(text, ChannelProgram{channel->head.force(), programNamed(text)}),
                      assignedRows(channel->tail, name->tail));
  });
}

}  // namespace

const std::vector<DefaultInstrumentRow>& defltTable() {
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
  static const auto table = view<std::string, ChannelProgram>(
      [](const DefaultInstrumentRow& row) { return std::pair(row.name, channelProgram(row)); });
  return table;
}

const ChannelProgramAssignment<Instrument>& defltGM() {
  static const auto table = view<Instrument, ChannelProgram>([](const DefaultInstrumentRow& row) {
    return std::pair(row.instrument, channelProgram(row));
  });
  return table;
}

const ChannelAssignment<Instrument>& defltCMap() {
  static const auto table = view<Instrument, Channel>(
      [](const DefaultInstrumentRow& row) { return std::pair(row.instrument, row.channel); });
  return table;
}

std::span<const std::string_view, 4> drumNames() {
  static constexpr std::array<std::string_view, 4> names = {"percussion", "perc", "drum", "drums"};
  return names;
}

const Lazy::List<Channel>& melodicChannels() {
  static const Lazy::List<Channel> channels = [] {
    std::vector<Channel> all;
    for (std::int32_t channel = 0; channel < 16; ++channel)
      if (channel != Midi::GeneralMidi::percussionChannel())
        all.push_back(Midi::Message::toChannel(channel));
    return Lazy::List<Channel>::fromVector(std::move(all));
  }();
  return channels;
}

Lazy::List<ChannelProgram> assignChannels(Lazy::List<Channel> channels,
                                          Lazy::List<std::string> names) {
  return Lazy::map([](const std::pair<std::string, ChannelProgram>& row) { return row.second; },
                   assignedRows(std::move(channels), std::move(names)));
}

ChannelProgramAssignment<std::string> tableFromInstruments(Lazy::List<std::string> names) {
  return assignedRows(melodicChannels(), std::move(names));
}

bool partialMatch(std::string_view name, std::string_view rowName) {
  if (name == "piano" && rowName == "Acoustic Grand Piano") return true;
  std::size_t i = 0, j = 0;
  while (i < name.size() && j < rowName.size())
    if (nextLowerCase(name, i) != nextLowerCase(rowName, j)) return false;
  return true;
}

ChannelProgramAssignment<std::string> repair(Lazy::List<std::string> names,
                                             ChannelProgramAssignment<std::string> table) {
  if (allValid(table, names)) return table;
  return tableFromInstruments(std::move(names));
}

}  // namespace Tunabel::Interface::MIDI::InstrumentMap
