/*
 * Encodes a MIDI file value into its chunk bytes and stops the program on anything the format
 * cannot hold. `write` hands on the header first, which needs only the track count. It then hands
 * on either the chunks the file already carries, copied one index at a time into one reused
 * buffer, or each track of the lazy list encoded by `trackChunk`. A track chunk is opened by
 * `beginTrackChunk`, filled per event by `appendDelta` and `appendEvent` with a size check after
 * each, and closed by `endTrackChunk`, which fills in the length once the body is known. Visitor
 * structs send message, event and division variants to their byte layouts.
 */
#include "Midi/Writer.hpp"

#include <array>
#include <string>
#include <utility>

#include "Support/Fatal.hpp"

namespace Midi::Writer {

namespace {

// The track count field is two bytes, so 65535 is the most it can hold.
constexpr std::size_t largestTrackCount = 0xFFFF;

// Writes the low `bytes` bytes of `value`, most significant first; for example 500000 with 3 bytes
// gives 07 A1 20.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint8_t byte(std::int32_t value) {
  return static_cast<std::uint8_t>(value);
}

// The bytes of a channel message after its status: voice bodies by kind, mode bodies as the
// control change of their controller number 120 to 127.
struct ChannelMessage {
  Bytes& out;
  // ORed into every status byte by `status`.
  std::uint8_t channel;

  void status(std::uint8_t kind) const { out.push_back(static_cast<std::uint8_t>(kind | channel)); }
  void data(std::int32_t a) const { out.push_back(byte(a)); }
  void data(std::int32_t a, std::int32_t b) const { out.insert(out.end(), {byte(a), byte(b)}); }
  // Mode messages share status 0xB0 with control change; all but local control and mono on carry
  // the value 0.
  void mode(std::int32_t controller, std::int32_t value = 0) const {
    status(0xB0);
    data(controller, value);
  }

  // Nested variants are visited again with this same object, so every alternative reaches its own
  // overload.
  void operator()(const Message::Voice& voice) const { std::visit(*this, voice); }
  void operator()(const Message::Mode& mode) const { std::visit(*this, mode); }

  void operator()(const Message::NoteOff& m) const {
    status(noteOffStatus);
    data(m.pitch.value(), m.velocity.value());
  }
  void operator()(const Message::NoteOn& m) const {
    status(noteOnStatus);
    data(m.pitch.value(), m.velocity.value());
  }
  void operator()(const Message::PolyAftertouch& m) const {
    status(0xA0);
    data(m.pitch.value(), m.pressure.value());
  }
  void operator()(const Message::ControlChange& m) const {
    status(0xB0);
    data(m.controller.value(), m.value.value());
  }
  void operator()(const Message::ProgramChange& m) const {
    status(programChangeStatus);
    data(m.program.value());
  }
  void operator()(const Message::ChannelAftertouch& m) const {
    status(0xD0);
    data(m.pressure.value());
  }
  // Least significant seven bits first.
  void operator()(const Message::PitchBend& m) const {
    status(0xE0);
    // For example bend 8192 gives 00 40: 8192 & 0x7F is 0 and 8192 >> 7 is 64.
    data(m.bend.value() & 0x7F, m.bend.value() >> 7);
  }
  void operator()(const Message::AllSoundOff&) const { mode(120); }
  void operator()(const Message::ResetAllControllers&) const { mode(121); }
  void operator()(const Message::LocalControl& m) const { mode(122, m.on ? 127 : 0); }
  void operator()(const Message::AllNotesOff&) const { mode(123); }
  void operator()(const Message::OmniOff&) const { mode(124); }
  void operator()(const Message::OmniOn&) const { mode(125); }
  // Mono on sends its channel count as the controller value.
  void operator()(const Message::MonoOn& m) const { mode(126, m.channels.value()); }
  void operator()(const Message::PolyOn&) const { mode(127); }
};

struct EventBytes {
  Bytes& out;

  void operator()(const Message::T& message) const { appendMessage(out, message); }
  void operator()(const File::SetTempo& event) const {
    out.insert(out.end(), {0xFF, 0x51, 0x03});
    // For example tempo 500000 gives FF 51 03 07 A1 20.
    appendBigEndian(out, static_cast<std::uint32_t>(event.tempo.value()), 3);
  }
};

struct DivisionBytes {
  Bytes& out;

  void operator()(File::TicksPerQuarter ticks) const {
    appendBigEndian(out, static_cast<std::uint32_t>(ticks.value()), 2);
  }
  void operator()(const File::Smpte& smpte) const {
    // The time-code rate is stored as a negative frame count in two's complement; 25 frames per
    // second gives 256 - 25 = 231, byte E7.
    out.push_back(byte(256 - File::framesPerSecond(smpte.rate)));
    out.push_back(byte(smpte.ticksPerFrame.value()));
  }
};

}  // namespace

std::uint32_t checkedTicks(const File::Delta& delta) {
  // Both checks run on the exact delta before it is narrowed, so a value past 32 bits fails here
  // instead of wrapping into range.
  if (sgn(delta) < 0)
    Support::fatal("Midi.Writer: negative delta time of " + delta.get_str() + " ticks");
  if (cmp(delta, largestDelta) > 0)
    Support::fatal("Midi.Writer: delta time of " + delta.get_str() +
                   " ticks exceeds the largest a file can hold, " + std::to_string(largestDelta));
  // The checks above keep the delta within 0 to 0x0FFFFFFF, so this conversion is exact.
  return static_cast<std::uint32_t>(delta.get_ui());
}

void appendTicks(Bytes& out, std::uint32_t ticks) {
  // Left uninitialised: `putTicks` writes at most `longestTicks` bytes, and only those up to the
  // end it returns are copied.
  std::array<std::uint8_t, longestTicks> bytes;
  out.insert(out.end(), bytes.data(), putTicks(bytes.data(), ticks));
}

void appendDelta(Bytes& out, const File::Delta& delta) {
  appendTicks(out, checkedTicks(delta));
}

void appendMessage(Bytes& out, const Message::T& message) {
  // The channel byte is computed once and then used for every status byte the visitor writes.
  std::visit(ChannelMessage{out, byte(message.channel.value())}, message.body);
}

void appendEvent(Bytes& out, const File::Event& event) {
  std::visit(EventBytes{out}, event);
}

std::size_t beginTrackChunk(Bytes& out) {
  out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});  // the length is filled in at the end
  // The offset is just past the four length bytes, which `endTrackChunk` finds again at bodyStart
  // - 4.
  return out.size();
}

void Detail::bodyTooLong(std::uint64_t largestBody) {
  Support::fatal("Midi.Writer: a track body longer than " + std::to_string(largestBody) +
                 " bytes does not fit its length field");
}

void endTrackChunk(Bytes& out, std::size_t bodyStart) {
  out.insert(out.end(), endOfTrack.begin(), endOfTrack.end());
  // The length counts the body including End of Track, but not "MTrk" or the length field itself.
  putChunkLength(out.data() + bodyStart - 4, static_cast<std::uint32_t>(out.size() - bodyStart));
}

Bytes header(File::Format format, std::size_t trackCount, const File::Division& division) {
  if (trackCount > largestTrackCount)
    Support::fatal("Midi.Writer: " + std::to_string(trackCount) +
                   " tracks exceed the largest count a file can hold, " +
                   std::to_string(largestTrackCount));
  if (format == File::Format::Single && trackCount != 1)
    Support::fatal("Midi.Writer: a single-track file needs exactly one track, not " +
                   std::to_string(trackCount));
  // The header body is always 6 bytes: format, track count and division, two bytes each.
  Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  appendBigEndian(out, static_cast<std::uint32_t>(format), 2);
  appendBigEndian(out, static_cast<std::uint32_t>(trackCount), 2);
  // Both kinds of division take two bytes, which matches the header length of 6.
  std::visit(DivisionBytes{out}, division);
  return out;
}

Bytes Detail::trackChunk(File::Track track, std::uint64_t largestBody) {
  Bytes out;
  const std::size_t start = beginTrackChunk(out);
  // The iterator owns the rest of the track, so events already encoded can be released.
  for (File::Track::iterator event(std::move(track)); event != std::default_sentinel; ++event) {
    appendDelta(out, event->first);
    appendEvent(out, event->second);
    // Checked after every event, with End of Track counted in advance, so an overlong body fails
    // before another event is encoded.
    checkTrackBody(out.size() - start, largestBody);
  }
  endTrackChunk(out, start);
  return out;
}

Bytes trackChunk(File::Track track) {
  return Detail::trackChunk(std::move(track), largestBody);
}

void write(File::T file, const Sink& sink) {
  // The header must come before every chunk, so the count is taken first.
  const std::size_t trackCount = Lazy::length(file.tracks);
  sink(header(file.format, trackCount, file.division));
  // The carried chunks are used only when `encodes` accepts these tracks; otherwise every track is
  // encoded afresh below.
  if (file.encoded && file.encoded->encodes(file.tracks)) {
    Bytes chunk;  // one buffer for all chunks
    for (std::size_t index = 0; index < trackCount; ++index) {
      chunk.clear();
      file.encoded->appendChunk(chunk, index);
      sink(chunk);
    }
    return;
  }
  file.encoded.reset();  // the chunks of other tracks: what only they held can go
  Lazy::List<File::Track> rest = std::move(file.tracks);
  while (!rest.isEmpty()) {
    File::Track track = rest.head();
    rest = rest.tail();
    // Each track is encoded whole and handed to the sink before the next one is taken.
    sink(trackChunk(std::move(track)));
  }
}

Bytes toBytes(File::T file) {
  Bytes out;
  // Appends each chunk the sink receives, in order, so the buffer ends up holding the whole file.
  write(std::move(file), [&out](std::span<const std::uint8_t> chunk) {
    out.insert(out.end(), chunk.begin(), chunk.end());
  });
  return out;
}

}  // namespace Midi::Writer
