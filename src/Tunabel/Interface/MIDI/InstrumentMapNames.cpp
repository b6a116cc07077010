// The instrument tables made from names, apart from the default tables: names are compared
// ignoring case through ICU, which a program that only renders General MIDI music should not link.

#include <unicode/uchar.h>

#include <algorithm>

#include "Text/Show.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"

namespace Tunabel::Interface::MIDI::InstrumentMap {

namespace {

using Midi::GeneralMidi::Instrument;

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
