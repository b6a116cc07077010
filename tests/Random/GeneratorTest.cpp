/*
 * Tests the value-style random generator: SplitMix64's next returns the drawn bits together with a
 * new generator and leaves the old one as it was. Random::range maps raw 64-bit draws onto an
 * inclusive integer range and rejects raw values that would bias the result. A scripted generator,
 * plugged in through a Traits specialisation, feeds chosen raw values to range, so the tests see
 * which ones it rejects and how many it consumes. Seeded loops then confirm that every value of
 * small ranges is reached, that reversed bounds work, and that the full int32 range yields both
 * signs.
 */
#include "Random/Generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

using Random::SplitMix64;

TEST(SplitMix64, GivesTheSameBitsOnEveryMachine) {
  // The published first outputs of this algorithm for seed 0.
  const std::vector<std::uint64_t> expected = {0xe220a8397b1dcdafU, 0x6e789e6aa1b965f4U,
                                               0x06c45d188009454fU};
  SplitMix64 g(0);
  for (const std::uint64_t bits : expected) {
    const auto [drawn, after] = g.next();
    EXPECT_EQ(drawn, bits);
    EXPECT_EQ(g.next().first, bits) << "a generator is a value: drawing again repeats the draw";
    // Without this assignment each iteration would redraw from the same state.
    g = after;
  }
}

// A generator that replays fixed raw values: shows exactly which ones a ranged draw uses.
struct Script {
  // Shared so that every successor Script made by next points at the same values; only the index
  // moves.
  std::shared_ptr<const std::vector<std::uint64_t>> values;
  // Index of the next raw value. vector::at throws when a script supplies too few values, so an
  // over-eager draw fails loudly.
  std::size_t at = 0;
  // Defaulted equality compares the shared pointer itself, not the vector contents, plus the
  // index.
  bool operator==(const Script&) const = default;
};

}  // namespace

template <>
struct Random::Traits<Script> {
  // Returns the value at the current index with a Script one step further, leaving g untouched, as
  // SplitMix64 does.
  static std::pair<std::uint64_t, Script> next(const Script& g) {
    return {g.values->at(g.at), Script{g.values, g.at + 1}};
  }
};

namespace {

Script script(std::vector<std::uint64_t> values) {
  return Script{std::make_shared<const std::vector<std::uint64_t>>(std::move(values))};
}

TEST(Range, RejectsTheRawValuesThatWouldBiasTheResult) {
  constexpr auto top = std::numeric_limits<std::uint64_t>::max();
  // 2^64 = 1 (mod 3): raw 0 would make 0 likelier than 1 and 2, so it is drawn again.
  const auto [drawn, after] = Random::range(0, 2, script({0, top}));
  // The result is top mod 3 because raw 0 was rejected and top was used; at == 2 shows exactly two
  // raw values were consumed.
  EXPECT_EQ(drawn, static_cast<int>(top % 3));
  EXPECT_EQ(after.at, 2U);
  // A range of one value or of all 2^64 values uses exactly one raw value.
  EXPECT_EQ(Random::range(7, 7, script({0})).first, 7);
  // With all 2^64 values in range nothing is rejected, so the raw value comes out unchanged.
  EXPECT_EQ(Random::range(std::uint64_t{0}, top, script({12345})).first, 12345U);
  // Over the full int64 range, raw 0 lands on the lowest bound.
  EXPECT_EQ(Random::range(std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max(), script({0}))
                .first,
            std::numeric_limits<std::int64_t>::min());
}

TEST(Range, StaysWithinTheBoundsAndReachesEveryValue) {
  struct Case {
    std::int32_t lo, hi;
  };
  // {2, -3} gives the bounds in reverse; the checks compare against the sorted low and high, so
  // range must accept either order.
  const std::vector<Case> cases = {{0, 1}, {-3, 2}, {2, -3}, {5, 5}};
  for (const auto& [lo, hi] : cases) {
    const std::int32_t low = std::min(lo, hi), high = std::max(lo, hi);
    std::set<std::int32_t> seen;
    SplitMix64 g(42);
    for (int i = 0; i < 500; ++i) {
      auto [drawn, after] = Random::range(lo, hi, g);
      ASSERT_GE(drawn, low);
      ASSERT_LE(drawn, high);
      seen.insert(drawn);
      g = after;
    }
    // With the fixed seed the 500 draws are repeatable, and every value from low to high must
    // appear; for -3..2 that is 6 values.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(high - low + 1)) << lo << ".." << hi;
  }
}

// The width max - min + 1 = 2^32 does not fit in int32.
TEST(Range, HandlesTheWidestMachineIntegerRange) {
  constexpr auto min = std::numeric_limits<std::int32_t>::min();
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  bool negative = false, positive = false;
  SplitMix64 g(1);
  for (int i = 0; i < 64; ++i) {
    auto [drawn, after] = Random::range(min, max, g);
    negative |= drawn < 0;
    positive |= drawn > 0;
    g = after;
  }
  EXPECT_TRUE(negative && positive);
}

}  // namespace
