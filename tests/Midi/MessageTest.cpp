/*
 * Checks the bounded value types and channel messages of Midi::Message. Each to- constructor must
 * refuse out-of-range input with a message naming the type, the value and both bounds, and
 * in-range values must read back unchanged. ifInRange gives an empty optional instead of failing.
 * Values and messages print in record syntax through Text::show. precedes together with == orders
 * messages strictly.
 */
#include "Midi/Message.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Testing/Failure.hpp"
#include "Text/Show.hpp"

namespace {

namespace M = Midi::Message;
using Testing::failureOf;

// Each case runs a constructor that must fail. failureOf gives the failure's message text, as the
// expected strings show, and the whole text is compared, so the printed bounds are checked as well
// as the refusal itself.
TEST(MidiValue, GuardsFailWithTheRangeMessage) {
  struct Case {
    std::function<void()> build;
    std::string message;
  };
  const Case cases[] = {
      {[] { M::toPitch(130); },
       "Pitch: value 130 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})"},
      {[] { M::toPitch(128); },
       "Pitch: value 128 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})"},
      {[] { M::toPitch(-1); },
       "Pitch: value -1 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})"},
      {[] { M::toVelocity(128); },
       "Velocity: value 128 outside range (Velocity {fromVelocity = 0},Velocity {fromVelocity = "
       "127})"},
      {[] { M::toVelocity(-5); },
       "Velocity: value -5 outside range (Velocity {fromVelocity = 0},Velocity {fromVelocity = "
       "127})"},
      {[] { M::toProgram(128); },
       "Program: value 128 outside range (Program {fromProgram = 0},Program {fromProgram = 127})"},
      {[] { M::toChannel(16); },
       "Channel: value 16 outside range (Channel {fromChannel = 0},Channel {fromChannel = 15})"},
      {[] { M::toChannel(-1); },
       "Channel: value -1 outside range (Channel {fromChannel = 0},Channel {fromChannel = 15})"},
      {[] { M::toController(120); },
       "Controller: value 120 outside range (Controller {fromController = 0},Controller "
       "{fromController = 119})"},
      {[] { M::toBend(16384); },
       "Bend: value 16384 outside range (Bend {fromBend = 0},Bend {fromBend = 16383})"},
      // Values far beyond the stored width are rejected, not wrapped into range.
      {[] { M::toPitch(65536 + 60); },
       "Pitch: value 65596 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})"},
      {[] { M::toPitch(std::numeric_limits<std::int64_t>::min()); },
       "Pitch: value -9223372036854775808 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = "
       "127})"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.build), c.message);
}

// Both ends of each range are accepted, such as 0 and 127 for Pitch, 15 for Channel and 16383 for
// Bend, so the bounds printed in the messages above are inclusive.
TEST(MidiValue, BoundsPassAndReadBack) {
  EXPECT_EQ(M::fromPitch(M::toPitch(0)), 0);
  EXPECT_EQ(M::fromPitch(M::toPitch(127)), 127);
  EXPECT_EQ(M::fromVelocity(M::toVelocity(127)), 127);
  EXPECT_EQ(M::fromProgram(M::toProgram(71)), 71);
  EXPECT_EQ(M::fromChannel(M::toChannel(15)), 15);
  EXPECT_EQ(M::fromBend(M::toBend(16383)), 16383);
  // Values compare by their number: Pitch 60 is below Pitch 62, and two Channel 9 values are
  // equal.
  EXPECT_LT(M::toPitch(60), M::toPitch(62));
  EXPECT_EQ(M::toChannel(9), M::toChannel(9));
}

// ifInRange applies the same bounds as the to- constructors but reports a miss as std::nullopt, so
// a value can be tested without a failure being raised; the int64 minimum is rejected too.
TEST(MidiValue, IfInRangeGivesNoneOutsideTheBounds) {
  EXPECT_EQ(M::Pitch::ifInRange(0), M::toPitch(0));
  EXPECT_EQ(M::Pitch::ifInRange(127), M::toPitch(127));
  EXPECT_EQ(M::Pitch::ifInRange(128), std::nullopt);
  EXPECT_EQ(M::Channel::ifInRange(-1), std::nullopt);
  EXPECT_EQ(M::Pitch::ifInRange(std::numeric_limits<std::int64_t>::min()), std::nullopt);
}

// A value prints as its type's name with its single field, named after its accessor.
TEST(MidiValue, ShowsAsRecord) {
  EXPECT_EQ(Text::show(M::toPitch(60)), "Pitch {fromPitch = 60}");
  EXPECT_EQ(Text::show(M::toChannel(9)), "Channel {fromChannel = 9}");
}

// A message prints its channel and its body. A body whose payload has fields is parenthesised; one
// without fields, like AllNotesOff, is not.
TEST(MidiMessage, ShowsAsRecord) {
  EXPECT_EQ(Text::show(M::noteOn(M::toChannel(3), M::toPitch(60), M::toVelocity(64))),
            "T {channel = Channel {fromChannel = 3}, body = Voice (NoteOn {pitch = Pitch "
            "{fromPitch = 60}, velocity = Velocity {fromVelocity = 64}})}");
  EXPECT_EQ(Text::show(M::T{M::toChannel(0), M::Mode(M::AllNotesOff{})}),
            "T {channel = Channel {fromChannel = 0}, body = Mode AllNotesOff}");
  EXPECT_EQ(Text::show(M::T{M::toChannel(0), M::Mode(M::MonoOn{M::toChannelCount(4)})}),
            "T {channel = Channel {fromChannel = 0}, body = Mode (MonoOn {channels = "
            "ChannelCount {fromChannelCount = 4}})}");
}

// The order that places simultaneous messages: channel, voice before mode, kind, then fields.
TEST(MidiMessage, PrecedenceOrder) {
  // Short helpers keep the list below readable; each still goes through the range-checked
  // constructor.
  const auto ch = [](int c) { return M::toChannel(c); };
  const auto key = [](int k) { return M::toPitch(k); };
  const auto vel = [](int v) { return M::toVelocity(v); };
  // Listed in strictly ascending order, and the pairs show the rule. Channel 0 comes before 1, and
  // 1 before 15. Voice bodies come before mode bodies. Then comes the body's kind: note-off,
  // note-on, poly aftertouch, program, control, bend, channel aftertouch, and for modes
  // all-sound-off before poly-on. Only then do fields count, pitch before velocity, so note-off
  // 60/64 < 60/65 < 61/0.
  const std::vector<M::T> ascending = {
      M::noteOff(ch(0), key(60), vel(64)),
      M::noteOff(ch(0), key(60), vel(65)),
      M::noteOff(ch(0), key(61), vel(0)),
      M::noteOn(ch(0), key(0), vel(0)),
      M::noteOn(ch(0), key(60), vel(64)),
      {ch(0), M::Voice(M::PolyAftertouch{key(0), M::toPressure(0)})},
      M::programChange(ch(0), M::toProgram(0)),
      M::programChange(ch(0), M::toProgram(71)),
      {ch(0), M::Voice(M::ControlChange{M::toController(7), M::toControllerValue(100)})},
      {ch(0), M::Voice(M::PitchBend{M::toBend(8192)})},
      {ch(0), M::Voice(M::ChannelAftertouch{M::toPressure(127)})},
      {ch(0), M::Mode(M::AllSoundOff{})},
      {ch(0), M::Mode(M::PolyOn{})},
      M::noteOff(ch(1), key(0), vel(0)),
      M::programChange(ch(15), M::toProgram(0)),
  };
  // Every ordered pair is checked, the diagonal included. precedes must be false for a message and
  // itself, and == must hold only on the diagonal, so the fifteen messages are all distinct and
  // strictly ordered.
  for (std::size_t i = 0; i < ascending.size(); ++i)
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(M::precedes(ascending[i], ascending[j]), i < j) << i << " " << j;
      EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " " << j;
    }
}

}  // namespace
