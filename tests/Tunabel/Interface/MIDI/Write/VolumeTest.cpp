/*
 * Checks both conversions between a volume factor and a MIDI volume in 0..127. The cases fit
 * volume = 64 + 16 * log2(factor), rounded and clamped: factor 2 gives 64 + 16 = 80, and 16 would
 * give 128, which clamps to 127. Infinities clamp to the ends and NaN gives 0. The reverse
 * direction is 2^((v - 64) / 16), and every MIDI volume must survive the round trip.
 */
#include "Tunabel/Interface/MIDI/Write/Volume.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace W = Tunabel::Interface::MIDI::Write;

TEST(Volume, FactorsToVolumes) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double factor;
    std::int32_t volume;
  } cases[] = {{1, 64},
               {2, 80},
               {0.5, 48},
               {16, 127},
               {15.9, 127},
               {1e300, 127},
               {inf, 127},
               {0, 0},
               {0.0625, 0},
               {1e-300, 0},
               {-1, 0},
               {-inf, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               // Either side of 2^(1/32), where the volume steps from 64 to 65.
               {1.0218, 64},
               {1.0220, 65}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(W::volumeTunabelToMIDI(c.factor), c.volume);
    // The float overload must agree with the double one on every case.
    EXPECT_EQ(W::volumeTunabelToMIDI(static_cast<float>(c.factor)), c.volume);
  }
}

TEST(Volume, VolumesToFactors) {
  EXPECT_EQ(W::volumeMIDIToTunabel<double>(64), 1.0);
  EXPECT_EQ(W::volumeMIDIToTunabel<double>(80), 2.0);
  EXPECT_EQ(W::volumeMIDIToTunabel<double>(48), 0.5);
  EXPECT_EQ(W::volumeMIDIToTunabel<float>(0), 0.0625f);
  // Far outside the MIDI range the exponent is still computed without overflow.
  EXPECT_EQ(W::volumeMIDIToTunabel<double>(std::numeric_limits<std::int32_t>::min()), 0.0);
}

TEST(Volume, RoundTripOverEveryVolume) {
  for (std::int32_t v = 0; v <= 127; ++v)
    EXPECT_EQ(W::volumeTunabelToMIDI(W::volumeMIDIToTunabel<double>(v)), v) << v;
}

}  // namespace
