// Every walk of the library on music nested as deep as the test depth (a million levels; a hundred
// thousand in the sanitized build): a line in a line, controls over controls, a chord in a chord.
// Each walk recurses once per level somewhere (a fold forcing the folded subtree, a comparison or
// text form descending into a child, a cut of a control's subtree, a destructor releasing one), so
// each is a stack overflow unless the recursion continues on fresh stack segments.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Lazy/Value.hpp"
#include "Medium.hpp"
#include "Medium/Controlled/List.hpp"
#include "Medium/Plain/List.hpp"
#include "Medium/Temporal.hpp"
#include "Testing/Depth.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Music/Fixture.hpp"
#include "Tunabel/Performance/Fancy.hpp"

namespace {

using namespace MusicTest;
using Duration = D::T;
using Atom = M::Primitive<int>;

// A shape of nesting: `wrap` puts music one level deeper. Every level adds a quarter note of pitch
// 1 beside the music below (lines and chords) or a transposition above it (controls); at the bottom
// lies a quarter note of pitch 0. `backwards` is what reversal makes of one level.
struct Shape {
  const char* name;
  Music (*wrap)(const Music& below);
  Music (*backwards)(const Music& below);
  int notesPerLevel;
  Duration (*duration)(int depth);
};

const Music& quarter() {
  static const Music q = note(D::qn(), 1);
  return q;
}

Music inLine(const Music& below) {
  return M::line({quarter(), below});
}
Music inLineBackwards(const Music& below) {
  return M::line({below, quarter()});
}
Music transposed(const Music& below) {
  return M::transpose(1, below);
}
Music inChord(const Music& below) {
  return M::chord({quarter(), below});
}
Duration aQuarterPerLevel(int depth) {
  return Duration(depth + 1) * D::qn();
}
Duration aQuarter(int) {
  return D::qn();
}

const Shape shapes[] = {
    {"LineInLine", inLine, inLineBackwards, 1, aQuarterPerLevel},
    {"ControlOverControl", transposed, transposed, 0, aQuarter},
    // The children last as long as each other, so reversal adds no delay.
    {"ChordInChord", inChord, inChord, 1, aQuarter},
};

Music bottom(int pitch = 0) {
  return note(D::qn(), pitch);
}

Music nested(Music (*wrap)(const Music&), Music m = bottom()) {
  for (int level = 0; level < Testing::depth; ++level) m = wrap(m);
  return m;
}

Music nested(const Shape& shape) {
  return nested(shape.wrap);
}

std::int64_t notesOf(const Shape& shape) {
  return std::int64_t(shape.notesPerLevel) * Testing::depth + 1;
}

Duration durationOf(const Shape& shape) {
  return shape.duration(Testing::depth);
}

// The sum of the pitches, each element seen once in tree order.
template <class Tree>
std::int64_t pitchSum(const Tree& m) {
  return Medium::Controlled::List::foldl(
      [](std::int64_t sum, const Atom& a) { return sum + a.note.value_or(0); }, std::int64_t(0), m);
}

const auto one = [](const Duration&, const std::optional<int>&) -> std::int64_t { return 1; };
const auto inner = [](const M::Control&, const Lazy::Value<std::int64_t>& x) { return x.force(); };

struct Walk {
  const char* name;
  void (*check)(const Shape& shape);
};

const Walk walks[] = {
    {"Measure", [](const Shape& shape) { EXPECT_EQ(M::dur(nested(shape)), durationOf(shape)); }},
    {"Compare",
     [](const Shape& shape) {
       const Music a = nested(shape), b = nested(shape);
       EXPECT_TRUE(a == b);
       EXPECT_EQ(b <=> a, std::strong_ordering::equal);
       const Music higher = nested(shape.wrap, bottom(2));
       EXPECT_FALSE(a == higher);
       EXPECT_TRUE(a < higher);
     }},
    {"Show",
     [](const Shape& shape) {
       // One level's text around the text of what it holds, repeated at every level.
       const std::string below = Text::show(bottom());
       const std::string level = Text::show(shape.wrap(bottom()));
       const std::size_t at = level.rfind(below);
       const std::string open = level.substr(0, at), close = level.substr(at + below.size());
       std::string expected;
       for (int i = 0; i < Testing::depth; ++i) expected += open;
       expected += below;
       for (int i = 0; i < Testing::depth; ++i) expected += close;
       const Music m = nested(shape);
       EXPECT_TRUE(Text::show(m) == expected);
       EXPECT_EQ(Text::showPrefix(m, open.size()), open);
     }},
    {"Take",
     [](const Shape& shape) {
       const Duration half = durationOf(shape) / Duration(2);
       EXPECT_EQ(M::dur(M::take(half, nested(shape))), half);
     }},
    {"Drop",
     [](const Shape& shape) {
       const Duration half = durationOf(shape) / Duration(2);
       EXPECT_EQ(M::dur(M::drop(half, nested(shape))), durationOf(shape) - half);
     }},
    {"Reverse",
     [](const Shape& shape) {
       // Reversal also gives each level's duration, a computation over the level below that is
       // released unread.
       EXPECT_TRUE(M::reverse(nested(shape)) == nested(shape.backwards));
     }},
    {"MapNotes",
     [](const Shape& shape) {
       const Music higher = M::mapNote([](int pitch) { return pitch + 1; }, nested(shape));
       EXPECT_EQ(pitchSum(higher), 2 * notesOf(shape) - 1);
     }},
    {"EvaluateAll",
     [](const Shape& shape) {
       const Music higher = M::mapNote([](int pitch) { return pitch + 1; }, nested(shape));
       Lazy::evaluateAll(higher);
       EXPECT_TRUE(Lazy::evaluateAll(higher));
       EXPECT_EQ(pitchSum(higher), 2 * notesOf(shape) - 1);
     }},
    {"Partition",
     [](const Shape& shape) {
       const auto parts = M::partition([](int pitch) { return pitch > 0; }, nested(shape));
       EXPECT_EQ(pitchSum(parts.first), notesOf(shape) - 1);
     }},
    {"FoldList",
     [](const Shape& shape) {
       const auto count = [](const Lazy::List<std::int64_t>& xs) {
         std::int64_t sum = 0;
         for (std::int64_t x : xs) sum += x;
         return sum;
       };
       EXPECT_EQ(M::foldList(one, inner, count, count, nested(shape)), notesOf(shape));
     }},
    {"FoldBin",
     [](const Shape& shape) {
       const auto add = [](const Lazy::Value<std::int64_t>& a, const Lazy::Value<std::int64_t>& b) {
         return a.force() + b.force();
       };
       EXPECT_EQ(M::foldBin(one, inner, add, add, std::int64_t(0), nested(shape)), notesOf(shape));
     }},
    {"LazyValuesForcingOneAnother",
     [](const Shape& shape) {
       // Every level's value is a computation over the values below; nothing runs while folding.
       using Count = Lazy::Value<std::int64_t>;
       const auto sum = [](const Lazy::List<Count>& xs) {
         return Count::delay([xs] {
           std::int64_t total = 0;
           for (const Count& x : xs) total += x.force();
           return total;
         });
       };
       const auto fold = [&](const Music& m) {
         return M::foldList([](const Duration&, const std::optional<int>&) { return Count(1); },
                            [](const M::Control&, const Lazy::Value<Count>& x) {
                              return Count::delay([x] { return x.force().force(); });
                            },
                            sum, sum, m);
       };
       EXPECT_EQ(fold(nested(shape)).force(), notesOf(shape));
     }},
    {"ToPlain",
     [](const Shape& shape) {
       EXPECT_EQ(Medium::Temporal::dur(Medium::Controlled::List::toMediumList(nested(shape))),
                 durationOf(shape));
     }},
    {"FromPlain",
     [](const Shape& shape) {
       const auto plain = Medium::Controlled::List::toMediumList(nested(shape));
       EXPECT_EQ(pitchSum(Medium::Controlled::List::fromMedium<M::Control>(plain)),
                 notesOf(shape) - 1);
     }},
    {"PlainCopy",
     [](const Shape& shape) {
       const auto plain = Medium::Controlled::List::toMediumList(nested(shape));
       EXPECT_TRUE(Medium::listMediumFromAny<std::decay_t<decltype(plain)>>(plain) == plain);
     }},
    {"Perform",
     [](const Shape& shape) {
       // At one instant every event of a chord's lower levels must be ordered against each level's
       // own note, so a chord in a chord performs in time quadratic in its depth, as its order
       // demands; its depth is covered by the interpretation's own tests.
       if (shape.wrap == inChord) GTEST_SKIP() << "quadratic by the merge order";
       auto events = Tunabel::Performance::Fancy::floatFromMusic(nested(shape));
       std::int64_t count = 0;
       while (const auto* cell = events.uncons()) {
         ++count;
         auto rest = cell->tail;
         events = std::move(rest);
       }
       EXPECT_EQ(count, notesOf(shape));
     }},
    {"BinaryMediumFromAny",
     [](const Shape& shape) {
       const auto plain = Medium::Controlled::List::toMediumList(nested(shape));
       EXPECT_EQ(M::dur(Medium::binaryMediumFromAny(M::line<int>({}), plain)), durationOf(shape));
     }},
};

// A case's parameters by name in gtest's reports, not as bytes.
void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.name;
}
void PrintTo(const Walk& walk, std::ostream* out) {
  *out << walk.name;
}

class Depth : public testing::TestWithParam<std::tuple<Walk, Shape>> {};

TEST_P(Depth, GivesTheRightAnswer) {
  const auto& [walk, shape] = GetParam();
  walk.check(shape);
}

INSTANTIATE_TEST_SUITE_P(Walks, Depth,
                         testing::Combine(testing::ValuesIn(walks), testing::ValuesIn(shapes)),
                         [](const testing::TestParamInfo<std::tuple<Walk, Shape>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
