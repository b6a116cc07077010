#include "Midi/File.hpp"

#include <gtest/gtest.h>

#include "Midi/Message.hpp"
#include "Text/Show.hpp"

namespace {

namespace F = Midi::File;
namespace M = Midi::Message;

// Tracks compare and show element by element, so track builders can be tested on values.
TEST(MidiFile, TracksCompareAndShow) {
  const auto make = [](int key) {
    return F::Track::fromVector(
        {{0, F::SetTempo{F::Tempo(500000)}},
         {96, M::noteOn(M::toChannel(0), M::toPitch(key), M::toVelocity(64))}});
  };
  EXPECT_EQ(make(60), make(60));
  EXPECT_NE(make(60), make(62));
  EXPECT_EQ(Text::show(make(60)),
            "[(0,SetTempo {tempo = Tempo {fromTempo = 500000}}),(96,T {channel = Channel "
            "{fromChannel = 0}, body = Voice (NoteOn {pitch = Pitch {fromPitch = 60}, velocity = "
            "Velocity {fromVelocity = 64}})})]");
}

}  // namespace
