/*
 * Checks the song's score by flattening each music tree into timed atoms. collect walks primitive,
 * serial, parallel and control nodes: it advances time through serial children, takes the latest
 * end among parallel ones, and divides durations by the product of the enclosing tempo factors.
 * The tests compare note counts per duration, octaves, pitch classes, rests, instruments and total
 * length against fixed figures for the four phrases, the two voices and the whole song. Several
 * checks compare node addresses, which shows that repeated phrases and the voices' three cycles
 * reuse the same nodes, and that the song's two children are the voices themselves.
 */
#include "Song/Lirvanta3.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Lazy/List.hpp"
#include "Medium/Controlled/List.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Ratio/Rational.hpp"
#include "Tunabel/Music.hpp"

namespace {

namespace D = Tunabel::Basic::Duration;
namespace L = Medium::Controlled::List;
namespace M = Tunabel::Music;
namespace Standard = Tunabel::Melody::Standard;
using Midi::GeneralMidi::Instrument;
using Ratio::Rational;
using Tunabel::Basic::Pitch::Class;
using GmNote = M::Rhythmic::GeneralMidiNote;
using StdNote = Tunabel::Melody::Note<Standard::NoteAttributes>;

// An atom of the music with its onset and length in whole notes as played, that is with the
// durations divided by the tempo factors around it.
template <class Note>
struct Sounding {
  Rational onset;
  Rational length;
  // Empty for a rest.
  std::optional<Note> note;
};

// Appends the atoms of m started at `start` under the speed `speed`; returns where m ends.
template <class Note>
Rational collect(const M::T<Note>& m, const Rational& start, const Rational& speed,
                 std::vector<Sounding<Note>>& out) {
  using Ctl = M::Control;
  using Elem = M::Primitive<Note>;
  // A primitive is a leaf: its length is its duration divided by the speed, so under tempo factor
  // 2 a quarter note lasts 1/8.
  if (const auto* atom = std::get_if<L::PrimitiveNode<Ctl, Elem>>(&m.node())) {
    const Rational length = D::toRatio(atom->element.duration) / speed;
    out.push_back({start, length, atom->element.note});
    return start + length;
  }
  if (const auto* serial = std::get_if<L::SerialNode<Ctl, Elem>>(&m.node())) {
    Rational time = start;
    // Each serial child starts at the end time returned for the child before it.
    for (const auto& child : Lazy::toVector(serial->children))
      time = collect(child, time, speed, out);
    return time;
  }
  if (const auto* parallel = std::get_if<L::ParallelNode<Ctl, Elem>>(&m.node())) {
    Rational end = start;
    for (const auto& child : Lazy::toVector(parallel->children)) {
      // Every parallel child starts at the same time, and the node ends when its longest child
      // ends; with no children it ends at start.
      end = std::max(end, collect(child, start, speed, out));
    }
    return end;
  }
  // Any node that is not primitive, serial or parallel is taken to be a control node; std::get
  // throws if it is not.
  const auto& control = std::get<L::ControlNode<Ctl, Elem>>(m.node());
  const auto* tempo = std::get_if<Ctl::Tempo>(&*control.control);
  if (!tempo) ADD_FAILURE() << "the score has only tempo controls";
  // A non-tempo control is recorded as a failure and passed through at the unchanged speed, so the
  // walk still finishes. Nested tempos multiply: factor 2 inside factor 2 plays at speed 4.
  return collect(control.subtree, start, tempo ? speed * tempo->factor() : speed, out);
}

template <class Note>
std::vector<Sounding<Note>> soundings(const M::T<Note>& m) {
  std::vector<Sounding<Note>> out;
  // The root starts at time 0 at speed 1.
  collect(m, Rational(0), Rational(1), out);
  return out;
}

std::vector<Sounding<StdNote>> soundings(const Main::Phrase& phrase) {
  // The phrase is first turned into one music value with M::line.
  return soundings(M::line(phrase));
}

TEST(Lirvanta3, PhrasesHaveTheirNotesDurationsOctavesAndLastTwoWholeNotes) {
  // Durations in whole notes: eighth, quarter, dotted quarter, half.
  const Rational e(1, 8), q(1, 4), dq(3, 8), h(1, 2);
  const struct {
    const char* name;
    const Main::Phrase& phrase;
    std::map<Rational, int> notesByDuration;
    std::set<std::int32_t> octaves;
    bool leadingEighthRest;
  } cases[] = {
      {"openingPhrase1", Main::openingPhrase1(), {{dq, 2}, {e, 6}, {q, 2}}, {0, 1}, false},
      {"openingPhrase2", Main::openingPhrase2(), {{dq, 2}, {e, 6}, {h, 1}}, {1}, false},
      {"refrainPhrase1", Main::refrainPhrase1(), {{q, 5}, {e, 6}}, {1, 2}, false},
      {"refrainPhrase2", Main::refrainPhrase2(), {{dq, 1}, {q, 1}, {e, 6}, {h, 1}}, {1, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each phrase lasts two whole notes; for openingPhrase1, 2 * 3/8 + 6 * 1/8 + 2 * 1/4 = 3/4 +
    // 3/4 + 1/2 = 2.
    EXPECT_EQ(M::dur(M::line(c.phrase)), D::T::fromInteger(2));
    std::map<Rational, int> notesByDuration;
    std::set<std::int32_t> octaves;
    std::vector<Rational> rests;
    for (const auto& atom : soundings(c.phrase)) {
      // Rests must be eighths. For refrainPhrase2, the notes 3/8 + 1/4 + 6/8 + 1/2 = 15/8 plus one
      // eighth rest at time 0 fill the two whole notes.
      if (!atom.note) {
        rests.push_back(atom.onset);
        EXPECT_EQ(atom.length, e);
        continue;
      }
      ++notesByDuration[atom.length];
      octaves.insert(atom.note->notePitch_.octave);
      // Every note carries the default standard attributes.
      EXPECT_EQ(atom.note->noteAttrs_, Standard::na());
    }
    EXPECT_EQ(notesByDuration, c.notesByDuration);
    EXPECT_EQ(octaves, c.octaves);
    EXPECT_EQ(rests, c.leadingEighthRest ? std::vector{Rational(0)} : std::vector<Rational>{});
  }
}

TEST(Lirvanta3, PhrasesAreATuneInGMajorEndingOnTheTonicChord) {
  // G major: the seven classes, with F sharp.
  const std::set<Class> scale = {Class::G, Class::A, Class::B, Class::C,
                                 Class::D, Class::E, Class::Fs};
  const std::set<Class> chord = {Class::G, Class::B, Class::D};
  for (const Main::Phrase* phrase : {&Main::openingPhrase1(), &Main::openingPhrase2(),
                                     &Main::refrainPhrase1(), &Main::refrainPhrase2()}) {
    std::optional<Class> last;
    // last ends as the class of the final note in the order collect visits them.
    for (const auto& atom : soundings(*phrase)) {
      if (!atom.note) continue;
      last = atom.note->notePitch_.pitchClass;
      EXPECT_TRUE(scale.contains(*last));
    }
    // A phrase with no notes fails here before the empty optional is dereferenced.
    ASSERT_TRUE(last);
    EXPECT_TRUE(chord.contains(*last));
  }
}

TEST(Lirvanta3, RepeatPhraseGivesNCopiesAndTheListItselfForOneOrLess) {
  const Main::Phrase& list = Main::openingPhrase2();
  const struct {
    std::int32_t n;
    std::size_t copies;
  } cases[] = {{3, 3}, {2, 2}, {1, 1}, {0, 1}, {-4, 1}};
  for (const auto& c : cases) {
    const Main::Phrase repeated = Main::repeatPhrase(list, c.n);
    // Counts of one, zero and negative all give a single copy, so these inputs never yield an
    // empty phrase.
    ASSERT_EQ(repeated.size(), c.copies * list.size()) << c.n;
    for (std::size_t i = 0; i < repeated.size(); ++i) {
      // Comparing node addresses, not values, shows that each copy reuses the original nodes in
      // order.
      EXPECT_EQ(&repeated[i].node(), &list[i % list.size()].node()) << c.n;
    }
  }
}

TEST(Lirvanta3, VoicesHaveTheirNotesRestsInstrumentsAndLength) {
  const struct {
    const char* name;
    const M::GeneralMIDI::T& voice;
    Instrument instrument;
    std::size_t notes, rests;
    Rational firstOnset;
  } cases[] = {
      {"clarinet", Main::clarinetVoice(), Instrument::Clarinet, 177, 6, Rational(0)},
      {"violin", Main::violinVoice(), Instrument::Violin, 120, 12, Rational(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& control =
        std::get<L::ControlNode<M::Control, M::Primitive<GmNote>>>(c.voice.node());
    // Each voice wraps its notes in a tempo-2 control: the inner music spans 36 whole notes and
    // plays in 36 / 2 = 18.
    EXPECT_EQ(std::get<M::Control::Tempo>(*control.control).factor(), Rational(2));
    EXPECT_EQ(M::dur(control.subtree), D::T::fromInteger(36));
    EXPECT_EQ(M::dur(c.voice), D::T::fromInteger(18));
    std::size_t notes = 0, rests = 0;
    std::optional<Rational> firstOnset;
    Rational end(0);
    for (const auto& atom : soundings(c.voice)) {
      if (!atom.note) {
        ++rests;
        continue;
      }
      ++notes;
      if (!firstOnset) firstOnset = atom.onset;
      // end is overwritten at each note, so it finishes as the end of the last note visited.
      end = atom.onset + atom.length;
      EXPECT_EQ(atom.note->velocity, Rational(1));
      EXPECT_EQ(M::Rhythmic::instrument(atom.note->body), c.instrument);
    }
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(rests, c.rests);
    // The clarinet starts at once; the violin's first note sounds 2 whole notes in.
    EXPECT_EQ(firstOnset, c.firstOnset);
    // The last note ends with the voice: at 18 whole notes of 4 seconds, tick 13824 at 192 a
    // second.
    EXPECT_EQ(end, Rational(18));
    EXPECT_EQ(end * 4 * 192, Rational(13824));
  }
}

// The voices are built with their instrument already given, and their three cycles share the
// converted notes: converting while performing made every note of every cycle anew.
TEST(Lirvanta3, EachVoicesThreeCyclesShareTheirConvertedNotes) {
  for (const M::GeneralMIDI::T* voice : {&Main::clarinetVoice(), &Main::violinVoice()}) {
    const auto& control = std::get<L::ControlNode<M::Control, M::Primitive<GmNote>>>(voice->node());
    const auto* serial =
        std::get_if<L::SerialNode<M::Control, M::Primitive<GmNote>>>(&control.subtree.node());
    ASSERT_NE(serial, nullptr);
    // The serial children must already be evaluated when the voice is read, before toVector
    // touches them.
    ASSERT_TRUE(serial->children.evaluated());
    const auto notes = Lazy::toVector(serial->children);
    ASSERT_EQ(notes.size() % 3, 0u);
    const std::size_t cycle = notes.size() / 3;
    using Atom = L::PrimitiveNode<M::Control, M::Primitive<GmNote>>;
    // The notes split into three equal cycles: note i of the first cycle must be a primitive atom
    // and the same node object as note i of the second and third.
    for (std::size_t i = 0; i < cycle; ++i) {
      EXPECT_TRUE(std::holds_alternative<Atom>(notes[i].node())) << i;
      EXPECT_EQ(&notes[i].node(), &notes[i + cycle].node()) << i;
      EXPECT_EQ(&notes[i].node(), &notes[i + 2 * cycle].node()) << i;
    }
  }
}

TEST(Lirvanta3, TheSongPlaysClarinetAndViolinTogether) {
  const auto& parallel =
      std::get<L::ParallelNode<M::Control, M::Primitive<GmNote>>>(Main::song().node());
  const auto voices = Lazy::toVector(parallel.children);
  // The song is a parallel node with exactly two children, and by node address each child is the
  // voice object itself, in the order clarinet then violin.
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(&voices[0].node(), &Main::clarinetVoice().node());
  EXPECT_EQ(&voices[1].node(), &Main::violinVoice().node());
  EXPECT_EQ(M::dur(Main::song()), D::T::fromInteger(18));
  EXPECT_EQ(Main::outputFileName(), "Lirvanta3.midi");
}

}  // namespace
