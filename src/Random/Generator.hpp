#pragma once
// Pseudo-random generators as immutable values: every draw returns the value drawn and the
// generator to continue with, so the same generator always gives the same draw. A generator yields
// 64 uniformly distributed bits through `Traits<G>::next`; ranged draws are made from those bits
// with integer arithmetic only, so a seed gives the same draws on every machine.

#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace Random {

// Specialised per generator: `next(g)` gives 64 uniform bits and the generator after them.
template <class G>
struct Traits;

template <class G>
concept Generator = std::copyable<G> && requires(const G& g) {
  { Traits<G>::next(g) } -> std::same_as<std::pair<std::uint64_t, G>>;
};

// SplitMix64: a counter stepped by a fixed odd constant and passed through a mixing function. Its
// whole state is the 64-bit counter, which starts at the seed.
class SplitMix64 {
 public:
  explicit constexpr SplitMix64(std::uint64_t seed) : state_(seed) {}

  constexpr std::pair<std::uint64_t, SplitMix64> next() const {
    const std::uint64_t state = state_ + 0x9e3779b97f4a7c15U;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9U;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebU;
    return {z ^ (z >> 31), SplitMix64(state)};
  }

  friend bool operator==(const SplitMix64&, const SplitMix64&) = default;

 private:
  std::uint64_t state_;
};

template <>
struct Traits<SplitMix64> {
  static constexpr std::pair<std::uint64_t, SplitMix64> next(const SplitMix64& g) {
    return g.next();
  }
};

// 64 uniform bits, the generator advanced in place: for callers that draw many times in a row.
template <Generator G>
std::uint64_t draw(G& g) {
  auto [bits, after] = Traits<G>::next(g);
  g = std::move(after);
  return bits;
}

// An integer drawn uniformly from those between `lo` and `hi`, both included (the bounds may come
// in either order), and the generator after the draw. Raw values from the short last stretch of
// 2^64 are drawn again, so every result is equally likely.
template <std::integral I, Generator G>
std::pair<I, G> range(I lo, I hi, G g) {
  if (hi < lo) std::swap(lo, hi);
  // hi - lo is exact modulo 2^64 however wide I is, and never more than 2^64 - 1.
  const auto base = static_cast<std::uint64_t>(lo);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - base;
  if (span == std::numeric_limits<std::uint64_t>::max()) {
    auto [bits, after] = Traits<G>::next(g);
    return {static_cast<I>(base + bits), std::move(after)};
  }
  const std::uint64_t count = span + 1;
  const std::uint64_t rejected = (0 - count) % count;  // 2^64 mod count
  for (;;) {
    auto [bits, after] = Traits<G>::next(g);
    if (bits >= rejected) return {static_cast<I>(base + bits % count), std::move(after)};
    g = std::move(after);
  }
}

}  // namespace Random
