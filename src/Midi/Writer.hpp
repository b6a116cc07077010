#pragma once
// Serialises a Standard MIDI File value into its bytes:
//   - header: "MThd", length 6, then format, track count and division, each two bytes big-endian
//     (ticks per quarter as a number; a time code as the byte 256 - frames per second, then the
//     ticks per frame);
//   - per track: "MTrk", the body's length as four bytes big-endian, the body: every event's delta
//     as a variable-length quantity (base 128, most significant digit first, bit 7 set on all bytes
//     but the last) followed by the event, then 00 FF 2F 00 (End of Track), always appended;
//   - channel messages with their full status byte every time (no running status), a note-off as a
//     real note-off; Set Tempo as FF 51 03 and three bytes big-endian.
// A chunk's length comes before its body, so each track is encoded into a compact byte buffer
// before it is handed on; only one track is held at a time. Encoders that make a track chunk
// without a `File::Track` value build it from the same pieces (`beginTrackChunk`, `appendTicks` or
// `putTicks`, `appendMessage` or the status bytes of notes' messages, `checkTrackBody`, then
// `endTrackChunk`, or `endOfTrack` and `putChunkLength` for one that writes through a pointer); one
// that writes messages' bytes itself is held to `appendMessage` by a test.
//
// Whatever a file cannot hold stops the program with a message of the form "Midi.Writer: ...",
// never a wrapped field: a delta below 0 or above 0x0FFFFFFF ticks, a track body of 2^32 bytes or
// more, more than 65535 tracks, or a single-track file without exactly one track.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Midi/File.hpp"
#include "Midi/Message.hpp"

namespace Midi::Writer {

using Bytes = std::vector<std::uint8_t>;

// The event that ends every track body.
inline constexpr std::array<std::uint8_t, 4> endOfTrack = {0x00, 0xFF, 0x2F, 0x00};

namespace Detail {
[[noreturn]] void bodyTooLong(std::uint64_t largestBody);
}  // namespace Detail

// Four bytes of seven bits.
inline constexpr std::uint32_t largestDelta = 0x0FFFFFFF;
// What the four-byte length field of a chunk can hold.
inline constexpr std::uint64_t largestBody = 0xFFFFFFFF;

// Receives the bytes of a file in order: `write` hands on one chunk at a time, other writers may
// hand a chunk on in several pieces.
using Sink = std::function<void(std::span<const std::uint8_t>)>;

// Hands the header to `sink` once the track list's length is known, then every track chunk as
// soon as its body is complete. A failure while a track is computed leaves the chunks before it
// written. Pass the file by moving it in, so that events already written can be released. The
// chunks the file carries for its tracks (`File::Encoded`) are used in place of the tracks; what
// they are encoded from is then held until the last chunk is written.
void write(File::T file, const Sink& sink);

// The whole file in memory.
Bytes toBytes(File::T file);

// The pieces of `write`.
Bytes header(File::Format format, std::size_t trackCount, const File::Division& division);
Bytes trackChunk(File::Track track);
// `checkedTicks` then `appendTicks`.
void appendDelta(Bytes& out, const File::Delta& delta);
void appendEvent(Bytes& out, const File::Event& event);

// The pieces of a track chunk.
// The delta as ticks a file can hold; a negative or too large one fails with its exact value.
std::uint32_t checkedTicks(const File::Delta& delta);
// The most bytes that the ticks of a delta and that a channel message take.
inline constexpr std::size_t longestTicks = 4;
inline constexpr std::size_t longestMessage = 3;
// Ticks of at most `largestDelta` as a variable-length quantity, written at `at`, which has room
// for `longestTicks` bytes; returns the end of what was written.
inline std::uint8_t* putTicks(std::uint8_t* at, std::uint32_t ticks) {
  // Most deltas of a track take one byte or two.
  if (ticks < 0x80) {
    *at = static_cast<std::uint8_t>(ticks);
    return at + 1;
  }
  if (ticks < 0x4000) {
    at[0] = static_cast<std::uint8_t>(0x80 | ticks >> 7);
    at[1] = static_cast<std::uint8_t>(ticks & 0x7F);
    return at + 2;
  }
  int shift = 21;
  while (shift > 0 && (ticks >> shift) == 0) shift -= 7;
  for (; shift > 0; shift -= 7) *at++ = static_cast<std::uint8_t>(0x80 | (ticks >> shift));
  *at++ = static_cast<std::uint8_t>(ticks & 0x7F);
  return at;
}
// `putTicks` at the end of `out`.
void appendTicks(Bytes& out, std::uint32_t ticks);
// The status bytes of the messages of notes, before the channel is added, for encoders that keep
// messages as their bytes.
inline constexpr std::uint8_t noteOffStatus = 0x80, noteOnStatus = 0x90, programChangeStatus = 0xC0;
void appendMessage(Bytes& out, const Message::T& message);
// Appends "MTrk" and room for the length; returns where the body starts.
std::size_t beginTrackChunk(Bytes& out);
// Fails when a body of `size` bytes so far, with End of Track, would be longer than `largestBody`.
inline void checkTrackBody(std::uint64_t size, std::uint64_t largestBody) {
  if (size + endOfTrack.size() > largestBody) [[unlikely]]
    Detail::bodyTooLong(largestBody);
}
// Appends End of Track and fills in the length of the body from `bodyStart` on.
void endTrackChunk(Bytes& out, std::size_t bodyStart);
// Writes a chunk's length field, four bytes big-endian, at `at`.
inline void putChunkLength(std::uint8_t* at, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

namespace Detail {
// `trackChunk` with a smaller limit on the body's size, so that the limit can be tested.
Bytes trackChunk(File::Track track, std::uint64_t largestBody);
}  // namespace Detail

}  // namespace Midi::Writer
