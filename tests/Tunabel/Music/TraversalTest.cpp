/*
 * Checks the traversals over music trees, each taking one handler per node kind. The switches
 * dispatch on the top node alone. The folds work bottom-up and pass lazy results to their
 * handlers, and the maps rebuild a tree of text notes. Each handler names itself in its output, so
 * the expected strings show which handler ran where and the order in which the children arrived.
 */
#include "Tunabel/Music/Traversal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/Order.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Music/Fixture.hpp"

namespace {

using namespace MusicTest;
using namespace Tunabel::Music;
using Ratio::Rational;

// Each handler names itself, so a walk that passes one handler in another's place shows it.
std::string element(const D::T& d, const std::optional<int>& n) {
  // A rest has no note, so a dash takes the number's place: an eighth rest gives "e en -".
  return "e " + D::toString(d) + (n ? " " + std::to_string(*n) : " -");
}
std::string controlName(const Control& c) {
  return Text::show(c);
}
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  // The comma goes before every part but the first, so no parts give an empty string and one part
  // gives just that part.
  for (const auto& part : parts) out += (out.empty() ? "" : ",") + part;
  return out;
}

// transpose 3 (line [q 60, chord [e 62, e rest], line []])
Music sample() {
  // The trailing empty line checks how each traversal handles a serial node with no children.
  return transpose(
      3, line({note(D::qn(), 60), chord({note(D::en(), 62), rest(D::en())}), line<int>({})}));
}

TEST(MusicSwitch, SwitchListCallsTheHandlerOfTheTopNodeOnly) {
  const auto describe = [](const Music& m) {
    // The control handler gets its child as an untouched tree, which is why that case shows a raw
    // Primitive form rather than an element string. The list handlers count children without
    // looking into them.
    return switchList(
        element,
        [](const Control& c, const Music& sub) { return controlName(c) + " " + Text::show(sub); },
        [](const Lazy::List<Music>& xs) { return "serial " + std::to_string(Lazy::length(xs)); },
        [](const Lazy::List<Music>& xs) { return "parallel " + std::to_string(Lazy::length(xs)); },
        m);
  };
  const struct {
    Music m;
    std::string seen;
  } cases[] = {
      {note(D::qn(), 60), "e qn 60"},
      {rest(D::dhn()), "e dhn -"},
      {setPlayer("p", rest(D::en())), "Player \"p\" Primitive (Atom (1 % 8) Nothing)"},
      {line({rest(D::en()), rest(D::en())}), "serial 2"},
      {chord({rest(D::en())}), "parallel 1"},
      {line<int>({}), "serial 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.m), c.seen);
  EXPECT_EQ(applyPrimitive(element, Atom<int>(D::sn(), 7)), "e sn 7");
}

TEST(MusicSwitch, SwitchBinarySeesTheFirstChildAndTheRestOfTheSameKind) {
  const auto describe = [](const Music& m) {
    const auto pair = [](const char* kind) {
      return [kind](const Music& x, const Music& rest) {
        return std::string(kind) + " " + Text::show(x) + " | " + Text::show(rest);
      };
    };
    // An empty serial node and an empty parallel node both take the shared empty value instead of
    // their pair handler.
    return switchBinary(
        element, [](const Control& c, const Music&) { return controlName(c); }, pair("serial"),
        pair("parallel"), std::string("empty"), m);
  };
  const Music x = rest(D::en()), y = rest(D::qn());
  const struct {
    Music m;
    std::string seen;
  } cases[] = {
      {note(D::qn(), 60), "e qn 60"},
      {transpose(2, x), "Transpose 2"},
      {line({x}), "serial Primitive (Atom (1 % 8) Nothing) | Serial []"},
      {chord({x, y}),
       "parallel Primitive (Atom (1 % 8) Nothing) | Parallel [Primitive (Atom (1 % 4) Nothing)]"},
      {chord<int>({}), "empty"},
      {line<int>({}), "empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.m), c.seen);
}

TEST(MusicFolds, FoldListHandsEachNodeKindToItsHandler) {
  const auto all = [](const char* kind) {
    return [kind](const Lazy::List<std::string>& xs) {
      return std::string(kind) + "[" + joined(Lazy::toVector(xs)) + "]";
    };
  };
  // The control handler forces the folded child itself, while the list handlers get the children
  // already folded and in order.
  const std::string folded = foldList(
      element,
      [](const Control& c, const Lazy::Value<std::string>& sub) {
        return controlName(c) + " (" + sub.force() + ")";
      },
      all("s"), all("p"), sample());
  EXPECT_EQ(folded, "Transpose 3 (s[e qn 60,p[e en 62,e en -],s[]])");
}

TEST(MusicFolds, FoldListReadsOnlyWhatItsHandlersRead) {
  const auto first = [](const Lazy::List<std::string>& xs) { return xs.head(); };
  // Every handler here reads at most the first child, so the fold reaches only note 1. The
  // poisoned child list and everything past the first note are never forced; if they were, the
  // test would fail.
  const Music endless = repeat(line({note(D::qn(), 1), line(poisoned<Music>())}));
  const std::string folded = foldList(
      element, [](const Control&, const Lazy::Value<std::string>& sub) { return sub.force(); },
      first, first, endless);
  EXPECT_EQ(folded, "e qn 1");
}

TEST(MusicFolds, FoldBinNestsPairsToTheRightEndingInTheEmptyValue) {
  const auto pairOf = [](const char* kind) {
    return [kind](const Lazy::Value<std::string>& a, const Lazy::Value<std::string>& b) {
      return std::string(kind) + "(" + a.force() + ", " + b.force() + ")";
    };
  };
  // Each list becomes right-nested pairs ending in z: [a, b, c] folds to s(a, s(b, s(c, z))). The
  // empty line inside sample() folds to z alone, which gives the inner s(z, z).
  const std::string folded = foldBin(
      element,
      [](const Control& c, const Lazy::Value<std::string>& sub) {
        return controlName(c) + " (" + sub.force() + ")";
      },
      pairOf("s"), pairOf("p"), std::string("z"), sample());
  EXPECT_EQ(folded, "Transpose 3 (s(e qn 60, s(p(e en 62, p(e en -, z)), s(z, z))))");
}

TEST(MusicFolds, FoldBinSumsDurations) {
  using Operand = Lazy::Value<D::T>;
  const auto duration = [](const Music& m) {
    // Serial parts add, parallel parts take the maximum, and 0 is the empty value. A control
    // scales its child's duration through controlDur.
    return foldBin(
        [](const D::T& d, const std::optional<int>&) { return d; },
        [](const Control& c, const Operand& d) {
          return Medium::Temporal::controlDur(c, d.force());
        },
        [](const Operand& a, const Operand& b) { return a.force() + b.force(); },
        [](const Operand& a, const Operand& b) { return Support::maximum(a.force(), b.force()); },
        D::T(0), m);
  };
  EXPECT_EQ(duration(line({note(D::qn(), 1), rest(D::en()), note(D::hn(), 2)})), D::fraction(7, 8));
  // The chord lasts max(1/4, 1) = 1, and a tempo of 2 halves that to a half note.
  EXPECT_EQ(duration(changeTempo(2, chord({note(D::qn(), 1), rest(D::wn())}))), D::hn());
  EXPECT_EQ(duration(line<int>({})), D::T(0));
}

// The structure maps turn notes into texts; serial reverses children, parallel keeps only the
// first, control wraps the new subtree in a line with a sixteenth rest.
using Texts = M::T<std::string>;

std::pair<D::T, std::optional<std::string>> doubled(const D::T& d, const std::optional<int>& n) {
  return {d * 2, n ? std::optional(std::to_string(*n)) : std::nullopt};
}
Lazy::List<Texts> reversed(const Lazy::List<Texts>& xs) {
  // Copying into a vector forces every child, so this handler only suits finite lists.
  auto v = Lazy::toVector(xs);
  std::reverse(v.begin(), v.end());
  return Lazy::List<Texts>::fromVector(std::move(v));
}
Lazy::List<Texts> firstOnly(const Lazy::List<Texts>& xs) {
  // Keeps only the first child, so a chord of several notes maps to a chord of one.
  return Lazy::take(1, xs);
}
Texts padded(const Control&, const Texts& sub) {
  // The map keeps the control node itself; this handler only decides what becomes its child.
  return line({sub, rest<std::string>(D::sn())});
}
Texts text(const D::T& d, const std::string& s) {
  return atom<std::string>(d, s);
}

TEST(MusicMaps, MapListRebuildsBottomUpWithEachHandlerInItsPlace) {
  // The children come out reversed and doubled. The empty line is first, then the chord cut to its
  // note 62 with the eighth doubled to a quarter, then note 60 doubled to a half. The sixteenth
  // rest comes from padded.
  const Texts expected = transpose(
      3, line({line({line<std::string>({}), chord({text(D::qn(), "62")}), text(D::hn(), "60")}),
               rest<std::string>(D::sn())}));
  EXPECT_EQ(mapList(doubled, padded, reversed, firstOnly, sample()), expected);
}

TEST(MusicMaps, MapListFlatRebuildsTheTopNodeOnly) {
  const Music inner = line({note(D::qn(), 1), note(D::en(), 2)});
  const auto keepOld = [](const Lazy::List<Music>& xs) {
    // mapListFlat passes the serial handler the old children, so this handler runs the full
    // mapList on each one itself.
    return Lazy::map(
        [](const Music& m) { return mapList(doubled, padded, reversed, firstOnly, m); }, xs);
  };
  const auto flat = [&](const Music& m) {
    return mapListFlat(
        doubled, [](const Control&, const Music&) { return text(D::wn(), "k"); }, keepOld,
        [](const Lazy::List<Music>&) { return Lazy::List<Texts>(); }, m);
  };
  EXPECT_EQ(flat(note(D::en(), 5)), text(D::qn(), "5"));
  EXPECT_EQ(flat(rest(D::en())), rest<std::string>(D::qn()));
  // The control is kept, and the handler's result, which ignores the old child, takes its place.
  EXPECT_EQ(flat(transpose(1, inner)), transpose(1, text(D::wn(), "k")));
  // The serial handler gets the old children: here it maps each on its own.
  EXPECT_EQ(flat(line({inner, rest(D::en())})),
            line({line({text(D::qn(), "2"), text(D::hn(), "1")}), rest<std::string>(D::qn())}));
  // The parallel handler drops every child, so the chord comes back empty.
  EXPECT_EQ(flat(chord({inner})), chord<std::string>({}));
}

}  // namespace
