/*
 * Tests the melody note type and operations on melodies built from it. A note pairs attributes
 * with a pitch of octave and class; notes order by attributes, then octave, then class, and print
 * as a record. Inversion mirrors each note's absolute pitch about a reference note and respells
 * it; the reference is the first note of a lazy sequence of labelled elements, where an empty note
 * is a rest. Retro reverses such a sequence without reading its elements. Builders make single
 * notes and C-major forms, and two conversions swap attributes between Unit and other types.
 */
#include "Tunabel/Melody.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Lazy/Show.hpp"
#include "Medium/Temporal.hpp"
#include "Support/Unit.hpp"
#include "Testing/Failure.hpp"
#include "Tunabel/Music/Fixture.hpp"

namespace Tunabel::Melody {
// Lets gtest print notes in their text form.
template <class Attr>
void PrintTo(const Note<Attr>& n, std::ostream* os) {
  *os << Text::show(n);
}
}  // namespace Tunabel::Melody

namespace {

using namespace Tunabel::Melody;
using MusicTest::children;
using Support::Unit;
using Tunabel::Basic::Pitch::Class;
using Tunabel::Basic::Pitch::T;
using enum Tunabel::Basic::Pitch::Class;
namespace Dur = Tunabel::Basic::Duration;
namespace Music = Tunabel::Music;

using Plain = Note<Unit>;
using Element = std::pair<std::string, std::optional<Plain>>;

Plain plain(T p) {
  return Plain{Unit(), p};
}

// A labelled element holding a note with Unit attributes.
Element sounding(std::string label, T p) {
  return {std::move(label), plain(p)};
}

// A labelled rest: the element holds no note.
Element silent(std::string label) {
  return {std::move(label), std::nullopt};
}

// Builds a lazy sequence of the elements in the given order.
Sequence<std::string, Unit> sequence(std::vector<Element> elements) {
  return Sequence<std::string, Unit>::fromVector(std::move(elements));
}

TEST(MelodyNote, OrderedByAttributesThenOctaveThenClass) {
  // Each pair is (lower, higher); the pitch's sound plays no part.
  const std::vector<std::pair<Note<std::int32_t>, Note<std::int32_t>>> ascending = {
      {{1, {9, Bs}}, {2, {-5, Cf}}},  // attributes first
      {{0, {4, Bs}}, {0, {5, Cf}}},   // higher sound, lower octave
      {{0, {4, Cs}}, {0, {4, Df}}},   // same sound, class order
      {{0, {-1, B}}, {0, {0, C}}},
  };
  for (const auto& [lower, higher] : ascending) {
    EXPECT_LT(lower, higher);
    EXPECT_GT(higher, lower);
    EXPECT_NE(lower, higher);
  }
  // Deduction gives Note<Unit> here, the same type plain builds.
  EXPECT_EQ(plain({4, Cs}), (Note{Unit(), T{4, Cs}}));
  EXPECT_NE(plain({4, Cs}), plain({4, Df}));
}

TEST(MelodyNote, AccessorsReadAndReplaceOneField) {
  // get reads one field and set returns a new note with one field replaced; n keeps both of its
  // fields.
  const Note<std::int32_t> n{7, {4, C}};
  EXPECT_EQ(notePitch<std::int32_t>().get(n), (T{4, C}));
  EXPECT_EQ(noteAttrs<std::int32_t>().get(n), 7);
  EXPECT_EQ(notePitch<std::int32_t>().set({-2, Gs}, n), (Note<std::int32_t>{7, {-2, Gs}}));
  EXPECT_EQ(noteAttrs<std::int32_t>().set(-1, n), (Note<std::int32_t>{-1, {4, C}}));
  EXPECT_EQ(n, (Note<std::int32_t>{7, {4, C}}));
}

TEST(MelodyNote, TextForm) {
  // The record form gains parentheses above precedence 10: 10 gives none and 11 gives them.
  const struct {
    int precedence;
    Plain note;
    std::string text;
  } cases[] = {
      {0, plain({4, C}), "Note {noteAttrs_ = (), notePitch_ = (4,C)}"},
      {0, plain({-1, Bs}), "Note {noteAttrs_ = (), notePitch_ = (-1,Bs)}"},
      {10, plain({-1, Bs}), "Note {noteAttrs_ = (), notePitch_ = (-1,Bs)}"},
      {11, plain({-1, Bs}), "(Note {noteAttrs_ = (), notePitch_ = (-1,Bs)})"},
  };
  for (const auto& [precedence, note, text] : cases) {
    Text::Sink sink;
    Text::showsPrec(precedence, note, sink);
    EXPECT_EQ(sink.text(), text) << precedence;
  }
  // Attributes are shown at precedence 0: a negative number has no parentheses.
  EXPECT_EQ(Text::show(Note<std::int32_t>{-3, {0, Ef}}),
            "Note {noteAttrs_ = -3, notePitch_ = (0,Ef)}");
  EXPECT_EQ(Text::show(std::vector<Plain>()), "[]");
  EXPECT_EQ(Text::show(std::vector<Plain>{plain({4, C}), plain({0, Fs})}),
            "[Note {noteAttrs_ = (), notePitch_ = (4,C)},"
            "Note {noteAttrs_ = (), notePitch_ = (0,Fs)}]");
}

TEST(MelodyInversion, InvertNoteMirrorsAbsolutePitchAndRespells) {
  // A pitch counts as 12 * octave plus its class's semitone, so (4, C) is 48 and (4, E) is 52. The
  // mirror is 2 * reference - pitch, split back into an octave by floor division by 12; the cases
  // spell results with sharps, not flats. The reference itself can change spelling: (4, Ef)
  // becomes (4, Ds), and (4, Cf), which is 47, becomes (3, B). Attributes pass through.
  const struct {
    T reference;
    T pitch;
    T mirrored;
  } cases[] = {
      {{4, C}, {4, E}, {3, Gs}},  // 2 * 48 - 52 = 44
      {{4, C}, {4, G}, {3, F}},   // 2 * 48 - 55 = 41
      {{4, Ef}, {4, Ef}, {4, Ds}},
      {{4, Cf}, {4, Cf}, {3, B}},
      {{4, Bs}, {4, Bs}, {5, C}},
      {{0, C}, {0, Cs}, {-1, B}},  // -1 floors to octave -1
      {{-3, D}, {2, A}, {-9, G}},  // 2 * -34 - 33 = -101
      // 2 * 1073741828 overflows and wraps to -2147483640 = 12 * -178956970.
      {{89478485, Gs}, {0, C}, {-178956970, C}},
  };
  for (const auto& [reference, pitch, mirrored] : cases) {
    const Note<std::int32_t> n{5, pitch};
    EXPECT_EQ(invertNote(reference, n), (Note<std::int32_t>{5, mirrored}))
        << Text::show(reference) << " " << Text::show(pitch);
  }
}

TEST(MelodyInversion, InvertMirrorsAboutTheFirstNote) {
  // The first note, (4, C), is the reference and maps to itself, while the rest passes through
  // untouched.
  const auto inverted = Lazy::toVector(invert(sequence(
      {sounding("x", {4, C}), silent("r"), sounding("y", {4, E}), sounding("z", {4, G})})));
  EXPECT_EQ(inverted, (std::vector<Element>{sounding("x", {4, C}), silent("r"),
                                            sounding("y", {3, Gs}), sounding("z", {3, F})}));
}

TEST(MelodyInversion, ReverseFormsTakeTheirReferenceFromEitherEnd) {
  const auto arpeggio = [] {
    return sequence({sounding("c", {4, C}), sounding("e", {4, E}), sounding("g", {4, G})});
  };
  // retro only reverses. retroInvert mirrors about the first note and then reverses; invertRetro
  // reverses first, so it mirrors about the last note.
  EXPECT_EQ(
      Lazy::toVector(retro(arpeggio())),
      (std::vector<Element>{sounding("g", {4, G}), sounding("e", {4, E}), sounding("c", {4, C})}));
  // About (4, C): 48, 44, 41, reversed.
  EXPECT_EQ(
      Lazy::toVector(retroInvert(arpeggio())),
      (std::vector<Element>{sounding("g", {3, F}), sounding("e", {3, Gs}), sounding("c", {4, C})}));
  // About (4, G) = 55: 55, 58, 62.
  EXPECT_EQ(
      Lazy::toVector(invertRetro(arpeggio())),
      (std::vector<Element>{sounding("g", {4, G}), sounding("e", {4, As}), sounding("c", {5, D})}));
}

TEST(MelodyInversion, WithoutNotesNothingIsMirroredOrFails) {
  // Without notes no reference is needed: an empty sequence stays empty and rests come back as
  // they were, reversed by retroInvert.
  EXPECT_TRUE(invert(sequence({})).isEmpty());
  EXPECT_TRUE(invertRetro(sequence({})).isEmpty());
  const std::vector<Element> rests = {silent("a"), silent("b")};
  EXPECT_EQ(Lazy::toVector(invert(sequence(rests))), rests);
  EXPECT_EQ(Lazy::toVector(retroInvert(sequence(rests))),
            (std::vector<Element>{silent("b"), silent("a")}));
}

TEST(MelodyInversion, ARestFirstFailsOnlyWhenANoteIsMirrored) {
  // Inversion is lazy. The rests before and after the note read fine, and the missing reference
  // fails only when the note's mirrored value is read.
  const auto inverted = invert(sequence({silent("a"), sounding("b", {4, E}), silent("c")}));
  EXPECT_EQ(inverted.head(), silent("a"));
  EXPECT_EQ(inverted.tail().tail().head(), silent("c"));
  Testing::expectFailure("invert: first atom must be a note",
                         [&] { (void)inverted.tail().head(); });
  // With the rest last, invertRetro fails in the same way.
  Testing::expectFailure("invert: first atom must be a note", [] {
    (void)Lazy::toVector(invertRetro(sequence({sounding("a", {4, C}), silent("b")})));
  });
}

TEST(MelodyInversion, RetroReadsNoElement) {
  // An element that fails as soon as it is forced, placed first in the sequence.
  const auto poisoned = Lazy::Value<Element>::delay([]() -> Element { Support::fatal("read"); });
  const auto reversed = retro(Sequence<std::string, Unit>::cons(
      poisoned, Sequence<std::string, Unit>::cons(silent("b"), {})));
  // Reversing must not force any element: the new head comes from the second element, and only
  // reading the first element reaches the failure.
  EXPECT_EQ(reversed.head(), silent("b"));
  Testing::expectFailure("read", [&] { (void)reversed.tail().head(); });
}

TEST(MelodyBuilders, MakersTakeOctaveDurationAttributesAndFixTheirClass) {
  using Maker =
      std::function<Tunabel::Melody::T<std::int32_t>(std::int32_t, const Dur::T&, std::int32_t)>;
  // In class order, so the position of each maker is its class's number.
  const Maker makers[] = {cf, c,  cs, df, d,  ds, ef, e,  es, ff, f,
                          fs, gf, g,  gs, af, a,  as, bf, b,  bs};
  // Case k uses class number k with octave -2 + k, duration (k + 1)/8 and attributes 100 + k, so
  // every field differs between cases. Each maker, note and notePrime must build the same atom.
  for (std::int32_t k = 0; k < 21; ++k) {
    const T pitch{-2 + k, static_cast<Class>(k)};
    const auto expected =
        Music::atom(Dur::fraction(k + 1, 8), std::optional(Note<std::int32_t>{100 + k, pitch}));
    EXPECT_TRUE(makers[k](-2 + k, Dur::fraction(k + 1, 8), 100 + k) == expected) << k;
    EXPECT_TRUE(note(pitch, Dur::fraction(k + 1, 8), 100 + k) == expected) << k;
    EXPECT_TRUE(notePrime(pitch.pitchClass, -2 + k, Dur::fraction(k + 1, 8), 100 + k) == expected)
        << k;
  }
  EXPECT_TRUE(note<Unit>({4, C}, Dur::qn(), Unit()) == c(4, Dur::qn(), Unit()));
  EXPECT_TRUE(notePrime(C, 4, Dur::qn(), Unit()) == c(4, Dur::qn(), Unit()));
}

TEST(MelodyBuilders, CMajorAsLineAndChord) {
  // C major is quarter notes C, E and G in octave 4: the line lasts their sum, 3/4, and the chord
  // lasts the longest, 1/4.
  const std::vector<Tunabel::Melody::T<Unit>> notes = {
      Music::atom(Dur::qn(), std::optional(plain({4, C}))),
      Music::atom(Dur::qn(), std::optional(plain({4, E}))),
      Music::atom(Dur::qn(), std::optional(plain({4, G})))};
  EXPECT_TRUE(cMaj() == notes);
  EXPECT_TRUE(cMajArp() == Music::line(notes));
  EXPECT_TRUE(cMajChd() == Music::chord(notes));
  EXPECT_EQ(Medium::Temporal::dur(cMajArp()), Dur::fraction(3, 4));
  EXPECT_EQ(Medium::Temporal::dur(cMajChd()), Dur::fraction(1, 4));
  EXPECT_TRUE(MusicTest::same(children(cMajArp())[1], children(cMajChd())[1]));
}

TEST(MelodyBuilders, NoteToPitchNeedsASingleNote) {
  EXPECT_EQ(noteToPitch(c(4, Dur::qn(), Unit())), (T{4, C}));
  // A zero duration and a negative octave are accepted.
  EXPECT_EQ(noteToPitch(bf(-3, Dur::fraction(0, 1), 9)), (T{-3, Bf}));
  // Each of these is more than a bare note, even a line or a transpose around a single note, so
  // each must fail with the message below.
  const Tunabel::Melody::T<Unit> others[] = {
      cMajArp(),
      cMajChd(),
      Music::rest<Note<Unit>>(Dur::qn()),
      Music::transpose(0, c(4, Dur::qn(), Unit())),
      Music::line<Note<Unit>>({c(4, Dur::qn(), Unit())}),
  };
  for (const auto& m : others)
    Testing::expectFailure("leastVaryingInversions: melody must consist of a note",
                           [&] { (void)noteToPitch(m); });
}

TEST(MelodyBuilders, ToMelodyNullAttrKeepsEverythingButTheAttributes) {
  // A note, a rest, and a tempo change over a chord of a note and an empty line; only the
  // attributes differ between calls.
  const auto score = [](auto attributes) {
    using Attr = decltype(attributes);
    return Music::line<Note<Attr>>(
        {fs(2, Dur::qn(), attributes), Music::rest<Note<Attr>>(Dur::en()),
         Music::changeTempo(2, Music::chord<Note<Attr>>(
                                   {a(1, Dur::hn(), attributes), Music::line<Note<Attr>>({})}))});
  };
  EXPECT_TRUE(toMelodyNullAttr(score(std::int32_t{7})) == score(Unit()));
  // Also lazy: an endless repeat converts and its third child can be read.
  const auto endless = toMelodyNullAttr(Music::repeat(g(0, Dur::en(), std::int32_t{1})));
  EXPECT_TRUE(children(endless, 3)[2] == g(0, Dur::en(), Unit()));
}

}  // namespace
