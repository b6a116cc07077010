/*
 * Tests conversion between musical notes and MIDI note records. This covers pitch and velocity
 * scaling both ways, and records built from General MIDI notes or from name-based rhythmic notes
 * through instrument and drum maps. It also covers the gmFields shortcut, note-on/note-off pairs
 * in both directions, and reading records back as General MIDI or rhythmic notes. Record fields
 * are fallible, so a failing channel, program or pitch leaves the others readable, and `fields`
 * shows each field as its number or its failure message. The PrintTo overloads let gtest print
 * notes and messages through Text::show.
 */
#include "Tunabel/Interface/MIDI/Note.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Lazy/List.hpp"
#include "Testing/Failure.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"

namespace Tunabel::Music::Rhythmic {
// gtest finds PrintTo by argument-dependent lookup, so it has to sit in the note's namespace to be
// used in failure output.
template <class D, class I>
void PrintTo(const Note<D, I>& note, std::ostream* os) {
  *os << Text::show(note);
}
}  // namespace Tunabel::Music::Rhythmic

namespace Midi::Message {
// The same for MIDI messages, so failed comparisons of messages print readably.
inline void PrintTo(const T& message, std::ostream* os) {
  *os << Text::show(message);
}
}  // namespace Midi::Message

namespace {

namespace N = Tunabel::Interface::MIDI::Note;
namespace IM = Tunabel::Interface::MIDI::InstrumentMap;
namespace M = Midi::Message;
namespace R = Tunabel::Music::Rhythmic;
using Midi::GeneralMidi::Drum;
using Midi::GeneralMidi::Instrument;
using Ratio::Rational;
using Testing::failureOf;
using Tunabel::Basic::Pitch::T;
using enum Tunabel::Basic::Pitch::Class;

// The key is 64-bit so keys past the 32-bit range, as the overflow cases need, are written out
// exactly.
std::string keyMessage(std::int64_t key) {
  return "Pitch: value " + std::to_string(key) +
         " outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})";
}

// A field as its number, or as the message of the failure it holds.
template <class Read>
std::string field(Read read) {
  // A readable number never prints as an empty string, so an empty `value` means .value() failed
  // and the failure message is returned instead.
  std::string value;
  const std::string failure = failureOf([&] { value = std::to_string(read().value()); });
  return value.empty() ? failure : value;
}

// Keeping numbers and failure messages alike as strings lets one expected value say which fields
// fail and how.
struct Fields {
  std::string velocityOn, velocityOff, channel, program, pitch;
  friend bool operator==(const Fields&, const Fields&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "{" << f.velocityOn << ", " << f.velocityOff << ", " << f.channel << ", "
              << f.program << ", " << f.pitch << "}";
  }
};

// Each field is read in its own failureOf, so a failing field does not hide the others.
Fields fields(const N::T& note) {
  return {field([&] { return N::velocityOn(note); }), field([&] { return N::velocityOff(note); }),
          field([&] { return N::channel(note); }), field([&] { return N::program(note); }),
          field([&] { return N::pitch(note); })};
}

R::GeneralMidiNote tone(Rational velocity, Instrument instrument, T pitch) {
  return {std::move(velocity), R::Tone(instrument, pitch)};
}

R::GeneralMidiNote drum(Drum sound) {
  return {Rational(1), R::Drum(sound)};
}

// The key is 12 * octave + the class's step + 48 + transposition. For example, (1, A) gives 12 + 9
// + 48 = 69, and (3, Bs) gives 36 + 12 + 48 = 96, the same as (4, C). Keys outside 0..127 fail
// with the range message.
TEST(PitchFromStd, KeysAtTheEdgesOfTheRange) {
  struct Case {
    std::int32_t transposition;
    T pitch;
    std::string key;
  };
  const std::int32_t most = std::numeric_limits<std::int32_t>::max();
  const std::int32_t least = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {0, {1, C}, "60"},
      {0, {1, A}, "69"},
      {0, {4, C}, "96"},
      {0, {-4, C}, "0"},
      {0, {-4, Cf}, keyMessage(-1)},
      {0, {6, G}, "127"},
      {0, {6, Gs}, keyMessage(128)},
      {12, {5, G}, "127"},
      {-1, {-4, C}, keyMessage(-1)},
      {0, {3, Bs}, "96"},
      // In 32-bit arithmetic 12 * 1073741825 wraps to 12 and the key would pass as 60.
      {0, {1073741825, C}, keyMessage(12884901948)},
      {most, {most, Bs}, keyMessage(std::int64_t{12} * most + 12 + most + 48)},
      {least, {least, Cf}, keyMessage(std::int64_t{12} * least - 1 + least + 48)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(field([&] { return N::pitchFromStd(c.transposition, c.pitch); }), c.key)
        << Text::show(c.pitch) << " + " << c.transposition;
}

// pitchToStd spells keys with naturals and sharps: 61 is (1, Cs), and 59 is (0, B) since 0 + 11 +
// 48 = 59.
TEST(PitchFromStd, PitchToStdIsItsInverseOnEveryKey) {
  for (std::int32_t key = 0; key <= 127; ++key)
    EXPECT_EQ(M::fromPitch(N::pitchFromStd(0, N::pitchToStd(M::toPitch(key)))), key);
  struct Case {
    std::int32_t key;
    T pitch;
  };
  const Case cases[] = {{60, {1, C}},  {61, {1, Cs}}, {69, {1, A}}, {59, {0, B}},
                        {47, {-1, B}}, {0, {-4, C}},  {127, {6, G}}};
  for (const Case& c : cases) EXPECT_EQ(N::pitchToStd(M::toPitch(c.key)), c.pitch) << c.key;
}

// The MIDI velocity is loudness * velocity * 64, clipped to 0..127 and then rounded half to even.
// So 3/128 * 64 = 1.5 and 5/128 * 64 = 2.5 both give 2. 255/128 * 64 = 127.5 is clipped to 127
// before rounding could reach 128.
TEST(VelocityFromStd, ScaledClippedAndRoundedHalfToEven) {
  struct Case {
    double loudness;  // exact in all three loudness types
    Rational velocity;
    std::int32_t midi;
  };
  const Case cases[] = {
      {1, 1, 64},
      {0.5, 1, 32},
      {1, 2, 127},
      {1.5, 2, 127},
      {-1, 1, 0},
      {1, Rational(1, 128), 0},       // 0.5
      {1, Rational(3, 128), 2},       // 1.5
      {1, Rational(5, 128), 2},       // 2.5
      {1, Rational(127, 128), 64},    // 63.5
      {1, Rational(253, 128), 126},   // 126.5
      {1, Rational(8127, 8192), 63},  // 63.4921875
      {1, Rational(255, 128), 127},   // 127.5, clipped first
      {0, 5, 0},
      {1, -1, 0},
  };
  for (const Case& c : cases) {
    const auto f = static_cast<float>(c.loudness);
    EXPECT_EQ(M::fromVelocity(N::velocityFromStd(f, c.velocity)), c.midi) << c.loudness;
    EXPECT_EQ(M::fromVelocity(N::velocityFromStd(c.loudness, c.velocity)), c.midi) << c.loudness;
    // Every loudness in the table is a multiple of 1/2, so doubling it and dividing by 2 gives the
    // same value exactly as a Rational.
    EXPECT_EQ(M::fromVelocity(
                  N::velocityFromStd(Rational(static_cast<long>(c.loudness * 2), 2), c.velocity)),
              c.midi)
        << c.loudness;
  }
}

// NaN gives 0, infinities clip to 0 or 127, and the largest float clips to 127 like any large
// value.
TEST(VelocityFromStd, NonFiniteLoudnessNeverReachesAnIntegerConversion) {
  const float infinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(M::fromVelocity(N::velocityFromStd(nan, 1)), 0);
  EXPECT_EQ(M::fromVelocity(N::velocityFromStd(infinity, 1)), 127);
  EXPECT_EQ(M::fromVelocity(N::velocityFromStd(-infinity, 1)), 0);
  EXPECT_EQ(M::fromVelocity(N::velocityFromStd(infinity, 0)), 0);  // infinity times 0 is NaN
  EXPECT_EQ(M::fromVelocity(N::velocityFromStd(std::numeric_limits<double>::quiet_NaN(), 1)), 0);
  EXPECT_EQ(M::fromVelocity(N::velocityFromStd(std::numeric_limits<float>::max(), 1)), 127);
}

// The unused map fails if it is read, so drums take channel 9 and program 0 without it. The pitch
// is the drum's own key, and the transposition, even -200, is ignored.
TEST(FromGMNote, DrumsOnThePercussionChannelUntransposed) {
  const std::function<M::Channel(Instrument)> unused = [](Instrument) -> M::Channel {
    Support::fatal("channel map read");
  };
  EXPECT_EQ(fields(N::fromGMNote(unused, 1.0f, 0, drum(Drum::AcousticBassDrum))),
            (Fields{"64", "64", "9", "0", "35"}));
  EXPECT_EQ(fields(N::fromGMNote(unused, 1.0f, 12, drum(Drum::OpenTriangle))),
            (Fields{"64", "64", "9", "0", "81"}));
  EXPECT_EQ(fields(N::fromGMNote(unused, 0.5f, -200, drum(Drum::ClosedHiHat))),
            (Fields{"32", "32", "9", "0", "42"}));
}

// Clarinet takes channel 1 from its place in the map, with its own program 71 and untransposed key
// 60. Tuba is not in the map, so its channel fails while program 58 stays readable and its key 60
// + 100 = 160 fails the range on its own.
TEST(FromGMNote, TonesTakeTheMapsChannelAndTheirOwnProgram) {
  const auto channelOf = IM::fromInstruments(std::vector{Instrument::Violin, Instrument::Clarinet});
  EXPECT_EQ(fields(N::fromGMNote(channelOf, 1.0f, 0, tone(1, Instrument::Clarinet, {1, C}))),
            (Fields{"64", "64", "1", "71", "60"}));
  // Violin has channel 0 and program 40; (1, A) + 2 is key 71, and velocity 1/2 at loudness 1
  // gives 32.
  EXPECT_EQ(
      fields(N::fromGMNote(channelOf, 1.0, 2, tone(Rational(1, 2), Instrument::Violin, {1, A}))),
      (Fields{"32", "32", "0", "40", "71"}));
  // Each failure stays in its own field.
  EXPECT_EQ(fields(N::fromGMNote(channelOf, 1.0f, 100, tone(1, Instrument::Tuba, {1, C}))),
            (Fields{"64", "64", "More instruments than channels", "58", keyMessage(160)}));
}

// The fields straight from a General MIDI note are the record's when none of them fails, and none
// otherwise (also when making the record fails), in every loudness type.
template <class Loudness>
void expectTheRecordsFields(const IM::ChannelMap<Instrument>& channels, const Loudness& loudness,
                            std::int32_t transposition, const R::GeneralMidiNote& note,
                            std::size_t index) {
  // A failure while building the record is caught here, which leaves `record` empty.
  std::optional<N::T> record;
  const std::string failure =
      failureOf([&] { record.emplace(N::fromGMNote(channels, loudness, transposition, note)); });
  const std::optional<N::Fields> direct = N::gmFields(channels, loudness, transposition, note);
  const auto trace = "note " + std::to_string(index) + " at " + Text::show(loudness) +
                     ", transposed by " + std::to_string(transposition) + ": " + failure;
  // gmFields must give a value exactly when the record was built and every field is readable.
  ASSERT_EQ(direct.has_value(), record && N::readable(*record)) << trace;
  if (!direct) return;
  const auto number = [](auto value) { return std::to_string(value.value()); };
  EXPECT_EQ((Fields{number(direct->velocityOn), number(direct->velocityOff),
                    number(direct->channel), number(direct->program), number(direct->pitch)}),
            fields(*record))
      << trace;
}

// beyondTheNamed gets a channel but no program, and Tuba gets no channel, so some records hold
// failures. Every note is checked under five transpositions and three loudness types.
TEST(GMFields, TheRecordsFieldsOrNone) {
  const auto beyondTheNamed = static_cast<Instrument>(200);  // a channel, but no program at all
  const auto channels =
      IM::fromInstruments(std::vector{Instrument::Violin, Instrument::Clarinet, beyondTheNamed});
  const std::vector<R::GeneralMidiNote> notes = {
      tone(1, Instrument::Clarinet, {1, C}),  tone(Rational(1, 2), Instrument::Violin, {1, A}),
      tone(3, Instrument::Violin, {-4, C}),   tone(1, Instrument::Tuba, {1, C}),
      tone(1, beyondTheNamed, {1, C}),        drum(Drum::AcousticBassDrum),
      drum(Drum::OpenTriangle)};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t i = 0; i < notes.size(); ++i)
    for (const std::int32_t transposition : {0, 2, -60, 67, 68}) {  // keys from 0 to 128
      // NaN loudness gives velocity 0, and 100 clips to 127.
      for (const float loudness : {1.0f, 0.5f, 100.0f, nan})
        expectTheRecordsFields(channels, loudness, transposition, notes[i], i);
      expectTheRecordsFields(channels, 0.75, transposition, notes[i], i);
      expectTheRecordsFields(channels, Rational(3, 4), transposition, notes[i], i);
    }
}

// Tones go through a table built from names, and drums through a lookup in the drum list; Flute,
// piano and Tuba take channels 0, 1 and 2.
TEST(FromRhyNote, ToneThroughTheInstrumentMapDrumThroughTheDrumMap) {
  using Note = R::Note<Drum, std::string>;
  const auto drums =
      Lazy::List<std::pair<Drum, std::tuple<M::Channel, M::Program, M::Pitch>>>::fromVector(
          {{Drum::AcousticSnare, {M::toChannel(9), M::toProgram(3), M::toPitch(40)}}});
  const auto drumMap = [&](Drum d) { return IM::lookup(drums, d); };
  const auto instruments =
      IM::tableFromInstruments(Lazy::List<std::string>::fromVector({"Flute", "piano", "Tuba"}));
  const auto instrumentMap = [&](const std::string& name) { return IM::lookup(instruments, name); };
  const auto convert = [&](std::int32_t transposition, const Note& note) {
    return fields(N::fromRhyNote(drumMap, instrumentMap, 1.0f, transposition, note));
  };
  // Tuba's key is 60 + 2 = 62 on channel 2 with program 58.
  EXPECT_EQ(convert(2, Note(1, R::Tone(std::string("Tuba"), T{1, C}))),
            (Fields{"64", "64", "2", "58", "62"}));
  // The snare takes channel 9, program 3 and key 40 straight from the drum list, untransposed, at
  // velocity 1/2 * 64 = 32.
  EXPECT_EQ(convert(12, Note(Rational(1, 2), R::Drum(Drum::AcousticSnare))),
            (Fields{"32", "32", "9", "3", "40"}));
  // A name that is no General MIDI instrument fails in the program only.
  EXPECT_EQ(convert(0, Note(1, R::Tone(std::string("piano"), T{1, C}))),
            (Fields{"64", "64", "1", "unknown instrument <<piano>>", "60"}));
  // A name missing from the table fails the lookup, which fails channel and program alike but
  // leaves the pitch; a drum missing from the drum list fails all three.
  const std::string unknown = "InstrumentMap.lookup: Instrument unknown";
  EXPECT_EQ(convert(0, Note(1, R::Tone(std::string("Oboe"), T{1, C}))),
            (Fields{"64", "64", unknown, unknown, "60"}));
  EXPECT_EQ(convert(0, Note(1, R::Drum(Drum::Claves))),
            (Fields{"64", "64", unknown, unknown, unknown}));
}

// The note-off carries the record's own off velocity 30, rather than being a note-on with velocity
// 0.
TEST(ToMIDIEvents, ARealNoteOffAfterTheNoteOn) {
  const auto [on, off] = N::toMIDIEvents(N::Cons(
      M::toVelocity(64), M::toVelocity(30), M::toChannel(3), M::toProgram(71), M::toPitch(60)));
  EXPECT_EQ(on, M::noteOn(M::toChannel(3), M::toPitch(60), M::toVelocity(64)));
  EXPECT_EQ(off, M::noteOff(M::toChannel(3), M::toPitch(60), M::toVelocity(30)));
  // The program is not part of either message.
  const auto undetermined =
      N::Cons(M::toVelocity(0), M::toVelocity(0), M::toChannel(0),
              Support::Fallible<M::Program>::failure("unread"), M::toPitch(0));
  // A failing program still lets the messages be built.
  EXPECT_EQ(N::toMIDIEvents(undetermined).second,
            M::noteOff(M::toChannel(0), M::toPitch(0), M::toVelocity(0)));
}

// 127 / 64 = 1.984375 is exact in float.
TEST(VelocityToStd, DividedBy64) {
  EXPECT_EQ(N::velocityToStd(M::toVelocity(127)), Rational(127, 64));
  EXPECT_EQ(N::velocityToStd(M::toVelocity(64)), Rational(1));
  EXPECT_EQ(N::velocityToStd(M::toVelocity(32)), Rational(1, 2));
  EXPECT_EQ(N::velocityToStd(M::toVelocity(0)), Rational(0));
  EXPECT_EQ(N::velocityToStd<float>(M::toVelocity(127)), 1.984375f);
}

// The velocities come from the note-on and note-off; the program is in neither event, so the
// record holds it as a failure with the message shown.
TEST(FromMIDIEvents, ANoteOnThenANoteOffOfOneChannelAndKey) {
  const M::T on = M::noteOn(M::toChannel(0), M::toPitch(60), M::toVelocity(100));
  const M::T off = M::noteOff(M::toChannel(0), M::toPitch(60), M::toVelocity(40));
  const auto note = N::fromMIDIEvents({on, off});
  ASSERT_TRUE(note);
  EXPECT_EQ(fields(*note),
            (Fields{"100", "40", "0", "program depends on channel settings - still not determined",
                    "60"}));

  struct Case {
    const char* why;
    M::T first, second;
  };
  // Anything but a note-on followed by a note-off with the same channel and key gives no note; a
  // second note-on of velocity 0 does not count as a note-off.
  const Case misfits[] = {
      {"swapped", off, on},
      {"channels differ", on, M::noteOff(M::toChannel(1), M::toPitch(60), M::toVelocity(40))},
      {"keys differ", on, M::noteOff(M::toChannel(0), M::toPitch(61), M::toVelocity(40))},
      {"note-on of velocity 0", on, M::noteOn(M::toChannel(0), M::toPitch(60), M::toVelocity(0))},
      {"program change", M::programChange(M::toChannel(0), M::toProgram(1)), off},
      {"mode message", on, M::T{M::toChannel(0), M::Mode(M::AllNotesOff{})}},
  };
  for (const Case& c : misfits) EXPECT_FALSE(N::fromMIDIEvents({c.first, c.second})) << c.why;
}

// Velocity 100 reads back as 100 / 64 = 25/16.
N::T note(std::int32_t channel, std::int32_t program, std::int32_t key) {
  return N::Cons(M::toVelocity(100), M::toVelocity(0), M::toChannel(channel), M::toProgram(program),
                 M::toPitch(key));
}

// On channel 9 the key picks the drum and the program is ignored; keys 35 to 81 map to tags 0 to
// 46, so 34 and 82 fail. Elsewhere program and key give the tone: key 35 is (-2, B), since -24 +
// 11 + 48 = 35.
TEST(ToGMNote, TheChannelAloneDecidesDrumOrTone) {
  EXPECT_EQ(N::toGMNote(note(9, 40, 35)),
            R::GeneralMidiNote(Rational(25, 16), R::Drum(Drum::AcousticBassDrum)));
  EXPECT_EQ(N::toGMNote(note(0, 40, 69)), tone(Rational(25, 16), Instrument::Violin, {1, A}));
  EXPECT_EQ(N::toGMNote(note(3, 71, 35)), tone(Rational(25, 16), Instrument::Clarinet, {-2, B}));
  EXPECT_EQ(failureOf([] { N::toGMNote(note(9, 0, 34)); }),
            "toEnum{Drum}: tag (-1) is outside of enumeration's range (0,46)");
  EXPECT_EQ(failureOf([] { N::toGMNote(note(9, 0, 82)); }),
            "toEnum{Drum}: tag (47) is outside of enumeration's range (0,46)");
}

// The drum map looks up the whole (channel, program, key) in the drum list, and the instrument map
// looks up the (channel, program) pair in the default GM view. The velocity is always readable;
// only the body fails, when neither or both maps answer.
TEST(ToRhyNote, ExactlyOneMapMustAnswerAndOnlyTheBodyFails) {
  const auto drums =
      Lazy::List<std::pair<Drum, std::tuple<M::Channel, M::Program, M::Pitch>>>::fromVector(
          {{Drum::AcousticSnare, {M::toChannel(10), M::toProgram(0), M::toPitch(38)}},
           {Drum::Claves, {M::toChannel(1), M::toProgram(0), M::toPitch(75)}}});
  const auto drumMap = [&](const std::tuple<M::Channel, M::Program, M::Pitch>& key) {
    return IM::reverseLookupMaybe(drums, key);
  };
  const auto instrumentMap = [](const std::pair<M::Channel, M::Program>& key) {
    return IM::reverseLookupMaybe(IM::defltGM(), key);
  };
  using Body = R::NoteBody<Drum, Instrument>;
  const std::string neither = "MidiNote.toRhyNote: channel+program not found";
  const std::string both = "MidiNote.toRhyNote: note can be drum or instrument";
  struct Case {
    const char* why;
    N::T note;
    std::optional<Body> body;
    std::string failure;
  };
  // (1, 0, 75) is Claves in the drum list, and (1, 0) is AcousticGrandPiano in the default view,
  // hence "both". (9, 0, 40) is no drum in this list, so only the instrument map answers, and key
  // 40 becomes (-1, E), -12 + 4 + 48.
  const Case cases[] = {
      {"neither", note(0, 0, 60), std::nullopt, neither},
      {"instrument", note(7, 41, 61), Body(R::Tone(Instrument::Viola, T{1, Cs})), ""},
      {"drum", note(10, 0, 38), Body(R::Drum(Drum::AcousticSnare)), ""},
      {"both", note(1, 0, 75), std::nullopt, both},
      // Channel 9 with program 0 is also the default row "drums", so other keys are tones.
      {"drum row of the default table", note(9, 0, 40),
       Body(R::Tone(Instrument::AcousticGrandPiano, T{-1, E})), ""},
  };
  for (const Case& c : cases) {
    const auto read = N::toRhyNote(drumMap, instrumentMap, c.note);
    EXPECT_EQ(read.velocity, Rational(25, 16)) << c.why;
    if (c.body) {
      EXPECT_EQ(read.body(), *c.body) << c.why;
      // Conversion to a General MIDI note keeps the velocity and body, and when the body fails it
      // fails with the same message.
      EXPECT_EQ(R::GeneralMidiNote(read), R::GeneralMidiNote(Rational(25, 16), *c.body)) << c.why;
    } else {
      EXPECT_EQ(failureOf([&] { read.body(); }), c.failure) << c.why;
      EXPECT_EQ(failureOf([&] { R::GeneralMidiNote converted = read; }), c.failure) << c.why;
    }
  }
}

// A note read from MIDI events has no program, so its body fails with the program's message, while
// its velocity 32 / 64 = 1/2 stays readable.
TEST(ToRhyNote, AnUndeterminedProgramFailsTheBodyOnly) {
  const auto note =
      N::fromMIDIEvents({M::noteOn(M::toChannel(7), M::toPitch(60), M::toVelocity(32)),
                         M::noteOff(M::toChannel(7), M::toPitch(60), M::toVelocity(0))});
  // The drum map never answers here, so only the instrument map, which needs the program, decides
  // the body.
  const auto read = N::toRhyNote([](const auto&) -> std::optional<Drum> { return std::nullopt; },
                                 [](const std::pair<M::Channel, M::Program>& key) {
                                   return IM::reverseLookupMaybe(IM::defltGM(), key);
                                 },
                                 *note);
  EXPECT_EQ(read.velocity, Rational(1, 2));
  EXPECT_EQ(failureOf([&] { read.body(); }),
            "program depends on channel settings - still not determined");
}

}  // namespace
