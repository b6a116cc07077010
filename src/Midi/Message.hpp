#pragma once
// MIDI channel messages and the small numbers they carry.
//
// Every number of a message (key, velocity, program, channel, ...) is its own `Midi::Ranged` type:
// `toPitch(130)` stops the program with
//   "Pitch: value 130 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})",
// `fromPitch` reads the integer back, and a key shows as "Pitch {fromPitch = 60}".
//
// A channel message is a channel and a body; a body is a voice message or a mode message. The
// alternatives below are declared in their standard order, so `operator<=>` gives the total order
// in which simultaneous messages are placed: channel first, then voice before mode, then the kind
// of body, then its fields in order.

#include <compare>
#include <cstdint>
#include <string_view>
#include <variant>

#include "Midi/Ranged.hpp"
#include "Text/Record.hpp"
#include "Text/Show.hpp"

namespace Midi::Message {

// A key: 60 is middle C.
struct PitchTag {
  static constexpr std::string_view name = "Pitch", field = "fromPitch";
  static constexpr std::int32_t minimum = 0, maximum = 127;
};
using Pitch = Ranged<PitchTag>;
inline Pitch toPitch(std::int64_t value) {
  return Pitch(value);
}
inline std::int32_t fromPitch(Pitch x) {
  return x.value();
}

struct VelocityTag {
  static constexpr std::string_view name = "Velocity", field = "fromVelocity";
  static constexpr std::int32_t minimum = 0, maximum = 127;
};
using Velocity = Ranged<VelocityTag>;
inline Velocity toVelocity(std::int64_t value) {
  return Velocity(value);
}
inline std::int32_t fromVelocity(Velocity x) {
  return x.value();
}

struct ProgramTag {
  static constexpr std::string_view name = "Program", field = "fromProgram";
  static constexpr std::int32_t minimum = 0, maximum = 127;
};
using Program = Ranged<ProgramTag>;
inline Program toProgram(std::int64_t value) {
  return Program(value);
}
inline std::int32_t fromProgram(Program x) {
  return x.value();
}

struct ChannelTag {
  static constexpr std::string_view name = "Channel", field = "fromChannel";
  static constexpr std::int32_t minimum = 0, maximum = 15;
};
using Channel = Ranged<ChannelTag>;
inline Channel toChannel(std::int64_t value) {
  return Channel(value);
}
inline std::int32_t fromChannel(Channel x) {
  return x.value();
}

// Controller numbers 120 to 127 are the mode messages, which have bodies of their own.
struct ControllerTag {
  static constexpr std::string_view name = "Controller", field = "fromController";
  static constexpr std::int32_t minimum = 0, maximum = 119;
};
using Controller = Ranged<ControllerTag>;
inline Controller toController(std::int64_t value) {
  return Controller(value);
}
inline std::int32_t fromController(Controller x) {
  return x.value();
}

struct ControllerValueTag {
  static constexpr std::string_view name = "ControllerValue", field = "fromControllerValue";
  static constexpr std::int32_t minimum = 0, maximum = 127;
};
using ControllerValue = Ranged<ControllerValueTag>;
inline ControllerValue toControllerValue(std::int64_t value) {
  return ControllerValue(value);
}
inline std::int32_t fromControllerValue(ControllerValue x) {
  return x.value();
}

struct PressureTag {
  static constexpr std::string_view name = "Pressure", field = "fromPressure";
  static constexpr std::int32_t minimum = 0, maximum = 127;
};
using Pressure = Ranged<PressureTag>;
inline Pressure toPressure(std::int64_t value) {
  return Pressure(value);
}
inline std::int32_t fromPressure(Pressure x) {
  return x.value();
}

// Pitch bend, 14 bits; 8192 is the centre.
struct BendTag {
  static constexpr std::string_view name = "Bend", field = "fromBend";
  static constexpr std::int32_t minimum = 0, maximum = 16383;
};
using Bend = Ranged<BendTag>;
inline Bend toBend(std::int64_t value) {
  return Bend(value);
}
inline std::int32_t fromBend(Bend x) {
  return x.value();
}

// The channel count of a mono-mode request; 0 asks for as many as the receiver has voices.
struct ChannelCountTag {
  static constexpr std::string_view name = "ChannelCount", field = "fromChannelCount";
  static constexpr std::int32_t minimum = 0, maximum = 16;
};
using ChannelCount = Ranged<ChannelCountTag>;
inline ChannelCount toChannelCount(std::int64_t value) {
  return ChannelCount(value);
}
inline std::int32_t fromChannelCount(ChannelCount x) {
  return x.value();
}

// Voice bodies, in their order.
struct NoteOff {
  Pitch pitch;
  Velocity velocity;
  friend auto operator<=>(const NoteOff&, const NoteOff&) = default;
};
struct NoteOn {
  Pitch pitch;
  Velocity velocity;
  friend auto operator<=>(const NoteOn&, const NoteOn&) = default;
};
struct PolyAftertouch {
  Pitch pitch;
  Pressure pressure;
  friend auto operator<=>(const PolyAftertouch&, const PolyAftertouch&) = default;
};
struct ProgramChange {
  Program program;
  friend auto operator<=>(const ProgramChange&, const ProgramChange&) = default;
};
struct ControlChange {
  Controller controller;
  ControllerValue value;
  friend auto operator<=>(const ControlChange&, const ControlChange&) = default;
};
struct PitchBend {
  Bend bend;
  friend auto operator<=>(const PitchBend&, const PitchBend&) = default;
};
struct ChannelAftertouch {
  Pressure pressure;
  friend auto operator<=>(const ChannelAftertouch&, const ChannelAftertouch&) = default;
};
using Voice = std::variant<NoteOff, NoteOn, PolyAftertouch, ProgramChange, ControlChange, PitchBend,
                           ChannelAftertouch>;

// Mode bodies, in the order of their controller numbers 120 to 127.
struct AllSoundOff {
  friend auto operator<=>(const AllSoundOff&, const AllSoundOff&) = default;
};
struct ResetAllControllers {
  friend auto operator<=>(const ResetAllControllers&, const ResetAllControllers&) = default;
};
struct LocalControl {
  bool on;
  friend auto operator<=>(const LocalControl&, const LocalControl&) = default;
};
struct AllNotesOff {
  friend auto operator<=>(const AllNotesOff&, const AllNotesOff&) = default;
};
struct OmniOff {
  friend auto operator<=>(const OmniOff&, const OmniOff&) = default;
};
struct OmniOn {
  friend auto operator<=>(const OmniOn&, const OmniOn&) = default;
};
struct MonoOn {
  ChannelCount channels;
  friend auto operator<=>(const MonoOn&, const MonoOn&) = default;
};
struct PolyOn {
  friend auto operator<=>(const PolyOn&, const PolyOn&) = default;
};
using Mode = std::variant<AllSoundOff, ResetAllControllers, LocalControl, AllNotesOff, OmniOff,
                          OmniOn, MonoOn, PolyOn>;

using Body = std::variant<Voice, Mode>;

// A channel message.
struct T {
  Channel channel;
  Body body;
  friend auto operator<=>(const T&, const T&) = default;
};

inline T noteOff(Channel channel, Pitch pitch, Velocity velocity) {
  return {channel, Voice(NoteOff{pitch, velocity})};
}
inline T noteOn(Channel channel, Pitch pitch, Velocity velocity) {
  return {channel, Voice(NoteOn{pitch, velocity})};
}
inline T programChange(Channel channel, Program program) {
  return {channel, Voice(ProgramChange{program})};
}

// Whether `a` goes strictly before `b` among messages of one instant.
inline bool precedes(const T& a, const T& b) {
  return a < b;
}

}  // namespace Midi::Message

// Record forms: "T {channel = Channel {fromChannel = 0}, body = Voice (NoteOn {pitch = ...})}".
// Bodies show as their records, a voice body as "Voice (NoteOn {...})", a mode body as
// "Mode AllNotesOff" or "Mode (MonoOn {channels = ...})".
template <>
struct Text::Show<Midi::Message::Body> {
  static void showsPrec(int precedence, const Midi::Message::Body& body, Sink& sink);
};

template <>
struct Text::Show<Midi::Message::T> {
  static void showsPrec(int precedence, const Midi::Message::T& message, Sink& sink) {
    showRecord(precedence, "T", sink, field("channel", message.channel),
               field("body", message.body));
  }
};
