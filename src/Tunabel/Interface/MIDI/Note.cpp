#include "Tunabel/Interface/MIDI/Note.hpp"

#include <cfloat>
#include <concepts>
#include <cstdint>
#include <limits>

namespace Tunabel::Interface::MIDI::Note {

namespace {

// Velocities are rounded by the arithmetic of their own type, not of a wider one.
static_assert(FLT_EVAL_METHOD == 0, "velocity rounding needs float arithmetic in its own precision");

// y in 0..127 rounded to the nearest integer, a tie to the even one: added to 2^(digits - 1), y
// keeps no fraction, and the sum rounds as the default rounding mode does (to nearest, ties to
// even; the power is even); taking the power away again is exact.
template <std::floating_point F>
std::int32_t roundHalfEven(F y) {
  constexpr F shift = F(std::uint64_t{1} << (std::numeric_limits<F>::digits - 1));
  return static_cast<std::int32_t>((y + shift) - shift);
}

std::int32_t roundHalfEven(const Ratio::Rational& y) {
  const auto [below, remainder] = Ratio::divMod(y.numerator(), y.denominator());
  auto n = static_cast<std::int32_t>(below.get_si());
  const int twice = cmp(Ratio::Integer(2 * remainder), y.denominator());
  if (twice > 0 || (twice == 0 && n % 2 != 0)) ++n;
  return n;
}

// The usual velocity, 1, is exact in every loudness type and skips the general conversion.
template <class Loudness>
Loudness velocityAs(const Ratio::Rational& velocity) {
  if (velocity == Ratio::Rational(1)) return Loudness(1);
  return Ratio::fromRational<Loudness>(velocity);
}

template <class Loudness>
Velocity velocityIn(const Loudness& loudness, const Ratio::Rational& velocity) {
  const Loudness x = (loudness * velocityAs<Loudness>(velocity)) * Loudness(64);
  // Written so that NaN takes the first branch.
  if (!(x >= Loudness(0))) return Midi::Message::toVelocity(0);
  if (x > Loudness(127)) return Midi::Message::toVelocity(127);
  return Midi::Message::toVelocity(roundHalfEven(x));
}

}  // namespace

Pitch pitchFromStd(std::int32_t transposition, const Basic::Pitch::T& pitch) {
  return Midi::Message::toPitch(keyFromStd(transposition, pitch));
}

Velocity velocityFromStd(float loudness, const Ratio::Rational& velocity) {
  return velocityIn(loudness, velocity);
}

Velocity velocityFromStd(double loudness, const Ratio::Rational& velocity) {
  return velocityIn(loudness, velocity);
}

Velocity velocityFromStd(const Ratio::Rational& loudness, const Ratio::Rational& velocity) {
  return velocityIn(loudness, velocity);
}

std::pair<Midi::Message::T, Midi::Message::T> toMIDIEvents(const T& note) {
  return {Midi::Message::noteOn(channel(note), pitch(note), velocityOn(note)),
          Midi::Message::noteOff(channel(note), pitch(note), velocityOff(note))};
}

Basic::Pitch::T pitchToStd(Pitch key) {
  return Basic::Pitch::fromInt(Midi::Message::fromPitch(key) - 48);
}

std::optional<T> fromMIDIEvents(const std::pair<Midi::Message::T, Midi::Message::T>& messages) {
  using namespace Midi::Message;
  const auto* onVoice = std::get_if<Voice>(&messages.first.body);
  const auto* on = onVoice ? std::get_if<NoteOn>(onVoice) : nullptr;
  if (!on) return std::nullopt;
  const auto* offVoice = std::get_if<Voice>(&messages.second.body);
  const auto* off = offVoice ? std::get_if<NoteOff>(offVoice) : nullptr;
  if (!off) return std::nullopt;
  if (messages.first.channel != messages.second.channel || on->pitch != off->pitch)
    return std::nullopt;
  return Cons(on->velocity, off->velocity, messages.first.channel,
              Support::Fallible<Program>::failure(
                  "program depends on channel settings - still not determined"),
              on->pitch);
}

Music::Rhythmic::GeneralMidiNote toGMNote(const T& note) {
  namespace GM = Midi::GeneralMidi;
  Ratio::Rational velocity = velocityToStd(velocityOn(note));
  const std::int32_t key = Midi::Message::fromPitch(pitch(note));
  if (Midi::Message::fromChannel(channel(note)) == GM::percussionChannel())
    return {std::move(velocity), Music::Rhythmic::Drum(GM::drumFromKey(key))};
  return {
      std::move(velocity),
      Music::Rhythmic::Tone(GM::instrumentFromProgram(Midi::Message::fromProgram(program(note))),
                            pitchToStd(pitch(note)))};
}

}  // namespace Tunabel::Interface::MIDI::Note
