#pragma once
// The Standard MIDI File value: a format, a division and a list of tracks, a track being a list of
// (delta ticks, event) pairs. Tracks and their events are lazy lists, so a file can be written
// while its tracks are still being computed (Midi/Writer.hpp). A track never holds an End of Track
// event: the writer appends it once, after the last event.
//
// A file may also carry its tracks' chunks, encoded by whoever built the tracks straight from what
// they were built of (`Encoded`), so that writing needs neither the pairs nor their allocations.
// They are no part of the value, only a faster way to its bytes.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Lazy/List.hpp"
#include "Lazy/Show.hpp"
#include "Midi/Message.hpp"
#include "Midi/Ranged.hpp"
#include "Ratio/Rational.hpp"
#include "Text/Record.hpp"
#include "Text/Show.hpp"

namespace Midi::File {

// Single-track 0, parallel 1 (tracks played together), serial 2 (independent patterns).
enum class Format : std::uint8_t { Single, Parallel, Serial };

struct TicksPerQuarterTag {
  static constexpr std::string_view name = "TicksPerQuarter", field = "fromTicksPerQuarter";
  // Bit 15 of the field tells the SMPTE form, so 15 bits remain.
  static constexpr std::int32_t minimum = 1, maximum = 0x7FFF;
};
using TicksPerQuarter = Ranged<TicksPerQuarterTag>;

struct TicksPerFrameTag {
  static constexpr std::string_view name = "TicksPerFrame", field = "fromTicksPerFrame";
  static constexpr std::int32_t minimum = 1, maximum = 0xFF;
};
using TicksPerFrame = Ranged<TicksPerFrameTag>;

// Frames per second of a time code; 29 stands for 30 drop-frame.
enum class FrameRate : std::uint8_t { Fps24, Fps25, Fps29, Fps30 };

constexpr std::int32_t framesPerSecond(FrameRate rate) {
  constexpr std::int32_t rates[] = {24, 25, 29, 30};
  return rates[static_cast<std::size_t>(rate)];
}

// Time code division: frames per second and ticks per frame.
struct Smpte {
  FrameRate rate;
  TicksPerFrame ticksPerFrame;
  friend auto operator<=>(const Smpte&, const Smpte&) = default;
};

using Division = std::variant<TicksPerQuarter, Smpte>;

// Microseconds per quarter note, a 24-bit field.
struct TempoTag {
  static constexpr std::string_view name = "Tempo", field = "fromTempo";
  static constexpr std::int32_t minimum = 0, maximum = 0xFFFFFF;
};
using Tempo = Ranged<TempoTag>;

// The meta event Set Tempo.
struct SetTempo {
  Tempo tempo;
  friend auto operator<=>(const SetTempo&, const SetTempo&) = default;
};

// What a track holds: channel messages and Set Tempo.
using Event = std::variant<Message::T, SetTempo>;

// Ticks since the previous event of the track (for the first: since the start). Any integer can be
// stored; the writer rejects what a file cannot hold (negative, or more than 0x0FFFFFFF).
using Delta = Ratio::Integer;

using Track = Lazy::List<std::pair<Delta, Event>>;

// The chunks ("MTrk", length, body with End of Track) of one list of tracks, each with the bytes
// and the failures of writing its track. They stand only for the list they were made for: a file
// whose `tracks` was replaced is written from its tracks. The list is held here, so that its node
// is never reused for another list while this lives. The format and the division do not enter the
// chunks.
class Encoded {
 public:
  explicit Encoded(Lazy::List<Track> tracks) : tracks_(std::move(tracks)) {}
  Encoded(const Encoded&) = delete;
  Encoded& operator=(const Encoded&) = delete;
  virtual ~Encoded() = default;

  bool encodes(const Lazy::List<Track>& tracks) const { return tracks_.sameAs(tracks); }
  // Appends the chunk of the track at `index` to `out`, which is unchanged when that fails.
  virtual void appendChunk(std::vector<std::uint8_t>& out, std::size_t index) const = 0;

 private:
  Lazy::List<Track> tracks_;
};

struct T {
  Format format;
  Division division;
  Lazy::List<Track> tracks;
  // The chunks of `tracks` when their builder made them; used only while `encodes(tracks)`.
  std::shared_ptr<const Encoded> encoded = nullptr;
};

}  // namespace Midi::File

template <>
struct Text::Show<Midi::File::SetTempo> {
  static void showsPrec(int precedence, const Midi::File::SetTempo& event, Sink& sink) {
    showRecord(precedence, "SetTempo", sink, field("tempo", event.tempo));
  }
};

// An event shows as its channel message or its meta event.
template <>
struct Text::Show<Midi::File::Event> {
  static void showsPrec(int precedence, const Midi::File::Event& event, Sink& sink) {
    std::visit([&](const auto& e) { Text::showsPrec(precedence, e, sink); }, event);
  }
};
