#pragma once
// The MIDI note: how the MIDI layer carries one performed note between a performance and the
// messages of a track. It is made from a rhythmic note with a loudness and a transposition, gives
// its note-on and note-off messages, and can be read back into a rhythmic note.
//
// Each field is computed when the note is built, but a field whose computation fails (a key out of
// range, an instrument a caller's map does not know, a program that MIDI messages do not tell)
// keeps its failure and throws it only when the field is read, so a field nobody reads never stops
// the program. The record has no comparison and no text form.

#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "Midi/GeneralMidi.hpp"
#include "Midi/Message.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Fallible.hpp"
#include "Support/Fatal.hpp"
#include "Tunabel/Basic/Pitch.hpp"
#include "Tunabel/Music/Rhythmic.hpp"

namespace Tunabel::Interface::MIDI::Note {

using Midi::Message::Channel;
using Midi::Message::Pitch;
using Midi::Message::Program;
using Midi::Message::Velocity;

struct T {
  Support::Fallible<Velocity> velocityOn_;
  Support::Fallible<Velocity> velocityOff_;
  Support::Fallible<Channel> channel_;
  // The program the channel must play for this note.
  Support::Fallible<Program> program_;
  // The key of both messages.
  Support::Fallible<Pitch> pitch_;
};

inline T Cons(Support::Fallible<Velocity> velocityOn, Support::Fallible<Velocity> velocityOff,
              Support::Fallible<Channel> channel, Support::Fallible<Program> program,
              Support::Fallible<Pitch> pitch) {
  return {std::move(velocityOn), std::move(velocityOff), std::move(channel), std::move(program),
          std::move(pitch)};
}

// Reading a field throws the failure it holds.
inline Velocity velocityOn(const T& note) {
  return note.velocityOn_.get();
}
inline Velocity velocityOff(const T& note) {
  return note.velocityOff_.get();
}
inline Channel channel(const T& note) {
  return note.channel_.get();
}
inline Program program(const T& note) {
  return note.program_.get();
}
inline Pitch pitch(const T& note) {
  return note.pitch_.get();
}

// Whether every field reads without failing.
inline bool readable(const T& note) {
  return note.velocityOn_.holdsValue() && note.velocityOff_.holdsValue() &&
         note.channel_.holdsValue() && note.program_.holdsValue() && note.pitch_.holdsValue();
}

// The key of a pitch: its absolute number plus the transposition plus 48, so (1, C) is 60. The sum
// is exact however large octave and transposition are; a key outside 0 to 127 fails with
// "Pitch: value <key> outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})".
Pitch pitchFromStd(std::int32_t transposition, const Basic::Pitch::T& pitch);
// That key before the range is checked.
inline std::int64_t keyFromStd(std::int32_t transposition, const Basic::Pitch::T& pitch) {
  // 64 bits hold every sum of 32-bit octaves and transpositions.
  return std::int64_t{12} * pitch.octave + Basic::Pitch::classToInt(pitch.pitchClass) +
         transposition + 48;
}

// Loudness times note velocity times 64, clipped to 0..127 and rounded to the nearest integer, a
// tie to the even one; loudness 1 and velocity 1 give 64. The product is computed in the loudness
// type (single or double precision or an exact fraction), the velocity first converted into it.
// NaN gives 0 like a negative product, and infinity 127, so no non-finite number is converted.
Velocity velocityFromStd(float loudness, const Ratio::Rational& velocity);
Velocity velocityFromStd(double loudness, const Ratio::Rational& velocity);
Velocity velocityFromStd(const Ratio::Rational& loudness, const Ratio::Rational& velocity);

// Both velocities are `velocityFromStd` of the loudness and the note's velocity. A tone takes its
// (channel, program) from `instrumentMap` and its key from `pitchFromStd`; a drum takes (channel,
// program, key) from `drumMap` as they are, untransposed. A map's failure is kept in the fields
// that depend on it. (Here and in `fromGMNote` the fields are made in place, with the record's
// braces: a note is converted for every event a file holds, and `Cons` would move each once more.)
template <class DrumMap, class InstrumentMap, class Loudness, class DrumT, class InstrumentT>
T fromRhyNote(const DrumMap& drumMap, const InstrumentMap& instrumentMap, const Loudness& loudness,
              std::int32_t transposition, const Music::Rhythmic::Note<DrumT, InstrumentT>& note) {
  using Support::Fallible;
  const auto velocity =
      Fallible<Velocity>::attempt([&] { return velocityFromStd(loudness, note.velocity); });
  if (const auto* tone = std::get_if<Music::Rhythmic::Tone<InstrumentT>>(&note.body)) {
    using Assignment = std::decay_t<decltype(instrumentMap(tone->instrument))>;
    const auto assigned =
        Fallible<Assignment>::attempt([&] { return instrumentMap(tone->instrument); });
    return T{velocity, velocity,
             Fallible<Channel>::attempt([&] { return std::get<0>(assigned.get()); }),
             Fallible<Program>::attempt([&] { return std::get<1>(assigned.get()); }),
             Fallible<Pitch>::attempt([&] { return pitchFromStd(transposition, tone->pitch); })};
  }
  const auto& drum = std::get<Music::Rhythmic::Drum<DrumT>>(note.body).drum;
  using Assignment = std::decay_t<decltype(drumMap(drum))>;
  const auto assigned = Fallible<Assignment>::attempt([&] { return drumMap(drum); });
  return T{velocity, velocity,
           Fallible<Channel>::attempt([&] { return std::get<0>(assigned.get()); }),
           Fallible<Program>::attempt([&] { return std::get<1>(assigned.get()); }),
           Fallible<Pitch>::attempt([&] { return std::get<2>(assigned.get()); })};
}

// General MIDI: a tone gets its channel from `channelMap` and its instrument's program; a drum
// plays on channel 9 with program 0 and its own key (35 + its position), untransposed.
template <class ChannelMap, class Loudness>
T fromGMNote(const ChannelMap& channelMap, const Loudness& loudness, std::int32_t transposition,
             const Music::Rhythmic::GeneralMidiNote& note) {
  using Support::Fallible;
  namespace GM = Midi::GeneralMidi;
  const auto velocity =
      Fallible<Velocity>::attempt([&] { return velocityFromStd(loudness, note.velocity); });
  if (const auto* tone = std::get_if<Music::Rhythmic::Tone<GM::Instrument>>(&note.body)) {
    return T{velocity, velocity,
             Fallible<Channel>::attempt([&] { return channelMap(tone->instrument); }),
             Midi::Message::toProgram(GM::program(tone->instrument)),
             Fallible<Pitch>::attempt([&] { return pitchFromStd(transposition, tone->pitch); })};
  }
  const GM::Drum drum = std::get<Music::Rhythmic::Drum<GM::Drum>>(note.body).drum;
  return T{velocity, velocity, Midi::Message::toChannel(GM::percussionChannel()),
           Midi::Message::toProgram(GM::drumProgram()), Midi::Message::toPitch(GM::key(drum))};
}

// A note's fields as plain values, for a note none of whose fields fails: what a track encoder
// writes.
struct Fields {
  Velocity velocityOn;
  Velocity velocityOff;
  Channel channel;
  Program program;
  Pitch pitch;
};

// The fields of a record; a field that fails throws as it is read, velocities first.
inline Fields readFields(const T& note) {
  return {velocityOn(note), velocityOff(note), channel(note), program(note), pitch(note)};
}

// The fields of `fromGMNote(channelMap, loudness, transposition, note)` when none of them fails,
// found without making the record (a file converts a note for every event); none otherwise.
// `channelMap.find` gives an instrument's channel or none.
template <class ChannelMap, class Loudness>
std::optional<Fields> gmFields(const ChannelMap& channelMap, const Loudness& loudness,
                               std::int32_t transposition,
                               const Music::Rhythmic::GeneralMidiNote& note) {
  namespace GM = Midi::GeneralMidi;
  const Velocity velocity = velocityFromStd(loudness, note.velocity);
  if (const auto* tone = std::get_if<Music::Rhythmic::Tone<GM::Instrument>>(&note.body)) {
    const std::optional<Channel> channel = channelMap.find(tone->instrument);
    const auto program = Program::ifInRange(GM::program(tone->instrument));
    const auto key = Pitch::ifInRange(keyFromStd(transposition, tone->pitch));
    if (!channel || !program || !key) return std::nullopt;
    return Fields{velocity, velocity, *channel, *program, *key};
  }
  const GM::Drum drum = std::get<Music::Rhythmic::Drum<GM::Drum>>(note.body).drum;
  return Fields{velocity, velocity, Midi::Message::toChannel(GM::percussionChannel()),
                Midi::Message::toProgram(GM::drumProgram()), Midi::Message::toPitch(GM::key(drum))};
}

// (note-on, note-off) on the note's channel and key, with its two velocities; the note-off is a
// real note-off, never a note-on of velocity 0.
std::pair<Midi::Message::T, Midi::Message::T> toMIDIEvents(const T& note);

// The way back.

// The pitch of a key, spelled with naturals and sharps: 60 gives (1, C), 61 (1, Cs).
Basic::Pitch::T pitchToStd(Pitch key);

// The velocity divided by 64 in a fractional type: 64 gives 1, 127 gives 127/64.
template <class F = Ratio::Rational>
F velocityToStd(Velocity velocity) {
  return static_cast<F>(Midi::Message::fromVelocity(velocity)) / static_cast<F>(64);
}

// The note of a note-on and a note-off on one channel and key, in this order; nothing for any
// other pair (a note-on of velocity 0 is no note-off). The messages do not tell the program: the
// note's program fails with "program depends on channel settings - still not determined".
std::optional<T> fromMIDIEvents(const std::pair<Midi::Message::T, Midi::Message::T>& messages);

// Velocity `velocityOn` / 64. The channel alone decides the body: on channel 9 the drum of the key
// (a key outside 35 to 81 fails with the drum enumeration's message), elsewhere a tone of the
// program's instrument at `pitchToStd` of the key.
Music::Rhythmic::GeneralMidiNote toGMNote(const T& note);

// A rhythmic note read back through caller maps: the velocity is always readable, the body throws
// its failure only when read.
template <class DrumT, class InstrumentT>
struct RhythmicNote {
  Ratio::Rational velocity;
  Support::Fallible<Music::Rhythmic::NoteBody<DrumT, InstrumentT>> body_;

  const Music::Rhythmic::NoteBody<DrumT, InstrumentT>& body() const { return body_.get(); }
  // The plain rhythmic note; reads the body.
  operator Music::Rhythmic::Note<DrumT, InstrumentT>() const {  // NOLINT: a rhythmic note
    return {velocity, body()};
  }
};

// Velocity `velocityOn` / 64. The body asks `drumMap` with (channel, program, key) and
// `instrumentMap` with (channel, program); exactly one of them must answer: a drum, or a tone at
// `pitchToStd` of the key. Neither fails with "MidiNote.toRhyNote: channel+program not found",
// both with "MidiNote.toRhyNote: note can be drum or instrument".
template <class DrumMap, class InstrumentMap>
auto toRhyNote(const DrumMap& drumMap, const InstrumentMap& instrumentMap, const T& note) {
  using DrumT = typename std::invoke_result_t<const DrumMap&,
                                              std::tuple<Channel, Program, Pitch>>::value_type;
  using InstrumentT =
      typename std::invoke_result_t<const InstrumentMap&, std::pair<Channel, Program>>::value_type;
  using Body = Music::Rhythmic::NoteBody<DrumT, InstrumentT>;
  auto body = Support::Fallible<Body>::attempt([&]() -> Body {
    auto drum = drumMap(std::tuple(channel(note), program(note), pitch(note)));
    auto instrument = instrumentMap(std::pair(channel(note), program(note)));
    if (drum && instrument) Support::fatal("MidiNote.toRhyNote: note can be drum or instrument");
    if (drum) return Music::Rhythmic::Drum(std::move(*drum));
    if (instrument) return Music::Rhythmic::Tone(std::move(*instrument), pitchToStd(pitch(note)));
    Support::fatal("MidiNote.toRhyNote: channel+program not found");
  });
  return RhythmicNote<DrumT, InstrumentT>{velocityToStd(velocityOn(note)), std::move(body)};
}

}  // namespace Tunabel::Interface::MIDI::Note
