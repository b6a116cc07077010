#pragma once
// Loudness factors and MIDI volumes: 16 volume steps per doubling, factor 1 at volume 64.
//
// - `volumeTunabelToMIDI(x)`: log2(x) * 16 + 64 in x's type, clipped to 0..127 and rounded to the
//   nearest integer, a tie to the even one; 1 gives 64, 2 gives 80, 0 gives 0, 16 and more 127.
//   A factor without a logarithm (negative, NaN) gives 0, as silence, so no value that is not a
//   finite number in range meets the integer conversion.
// - `volumeMIDIToTunabel<F>(v)`: 2 to the power (v - 64) / 16 in F; 64 gives 1, 0 gives 0.0625.
// Both round trips over 0..127 give the volume back at double precision.

#include <cmath>
#include <concepts>
#include <cstdint>

namespace Tunabel::Interface::MIDI::Write {

template <std::floating_point F>
std::int32_t volumeTunabelToMIDI(F x) {
  const F y = std::log2(x) * F(16) + F(64);
  if (!(y > F(0))) return 0;  // NaN too
  if (!(y < F(127))) return 127;
  // Half to even, written out so that it does not depend on the rounding mode.
  const F whole = std::floor(y);
  const F fraction = y - whole;  // exact below 127
  const auto n = static_cast<std::int32_t>(whole);
  return fraction > F(0.5) || (fraction == F(0.5) && n % 2 != 0) ? n + 1 : n;
}

template <std::floating_point F>
F volumeMIDIToTunabel(std::int32_t v) {
  // The difference is taken in 64 bits, so no volume overflows it.
  return std::pow(F(2), static_cast<F>(std::int64_t{v} - 64) / F(16));
}

}  // namespace Tunabel::Interface::MIDI::Write
