/*
 * Tests the General MIDI instrument and drum tables: sample entries both ways between value and
 * number, whole-table checks of order, numbering, round trips and unique identifiers and names,
 * the messages for numbers outside the tables, and the text form of the values.
 */
#include "Midi/GeneralMidi.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Fatal.hpp"
#include "Testing/Failure.hpp"

namespace {

namespace GM = Midi::GeneralMidi;
using GM::Drum;
using GM::Instrument;

using Testing::failureOf;

// Capitalised words of the name run together, punctuation and blanks dropped.
std::string oneWord(std::string_view name) {
  // A non-alphanumeric character is dropped and makes the next letter start a word, uppercased;
  // other characters are kept as they are, so Lead 8 (bass + lead) becomes Lead8BassLead.
  std::string word;
  bool start = true;
  for (const char c : name) {
    // The cast to unsigned char keeps std::isalnum and std::toupper defined for negative char
    // values.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      start = true;
      continue;
    }
    word += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    start = false;
  }
  return word;
}

TEST(GeneralMidiInstrument, KnownPrograms) {
  struct Case {
    Instrument instrument;
    std::int32_t program;
    std::string_view identifier;
    std::string_view name;
  };
  const Case cases[] = {
      {Instrument::AcousticGrandPiano, 0, "AcousticGrandPiano", "Acoustic Grand Piano"},
      {Instrument::HonkyTonkPiano, 3, "HonkyTonkPiano", "Honky-tonk Piano"},
      {Instrument::Vibraphone, 11, "Vibraphone", "Vibraphone"},
      {Instrument::AcousticGuitarSteel, 25, "AcousticGuitarSteel", "Acoustic Guitar (steel)"},
      {Instrument::AcousticBass, 32, "AcousticBass", "Acoustic Bass"},
      {Instrument::Violin, 40, "Violin", "Violin"},
      {Instrument::Viola, 41, "Viola", "Viola"},
      {Instrument::StringEnsemble1, 48, "StringEnsemble1", "String Ensemble 1"},
      {Instrument::Tuba, 58, "Tuba", "Tuba"},
      {Instrument::TenorSax, 66, "TenorSax", "Tenor Sax"},
      {Instrument::Clarinet, 71, "Clarinet", "Clarinet"},
      {Instrument::Flute, 73, "Flute", "Flute"},
      {Instrument::Lead8BassLead, 87, "Lead8BassLead", "Lead 8 (bass + lead)"},
      {Instrument::Gunshot, 127, "Gunshot", "Gunshot"},
  };
  // Each sample is checked in both directions between value and number, plus its identifier and
  // its name.
  for (const Case& c : cases) {
    // Labels any failure with the entry's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GM::program(c.instrument), c.program);
    EXPECT_EQ(GM::instrumentFromProgram(c.program), c.instrument);
    EXPECT_EQ(GM::identifier(c.instrument), c.identifier);
    EXPECT_EQ(GM::name(c.instrument), c.name);
  }
}

TEST(GeneralMidiDrum, KnownKeys) {
  struct Case {
    Drum drum;
    std::int32_t key;
    std::string_view identifier;
    std::string_view name;
  };
  const Case cases[] = {
      {Drum::AcousticBassDrum, 35, "AcousticBassDrum", "Acoustic Bass Drum"},
      {Drum::AcousticSnare, 38, "AcousticSnare", "Acoustic Snare"},
      {Drum::ClosedHiHat, 42, "ClosedHiHat", "Closed Hi Hat"},
      {Drum::PedalHiHat, 44, "PedalHiHat", "Pedal Hi-Hat"},
      {Drum::LowMidTom, 47, "LowMidTom", "Low-Mid Tom"},
      {Drum::CrashCymbal1, 49, "CrashCymbal1", "Crash Cymbal 1"},
      {Drum::HiBongo, 60, "HiBongo", "Hi Bongo"},
      {Drum::Claves, 75, "Claves", "Claves"},
      {Drum::OpenTriangle, 81, "OpenTriangle", "Open Triangle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GM::key(c.drum), c.key);
    // Drum keys start at 35, so AcousticBassDrum is 35 and OpenTriangle, last of the 47, is 81.
    EXPECT_EQ(GM::drumFromKey(c.key), c.drum);
    EXPECT_EQ(GM::identifier(c.drum), c.identifier);
    EXPECT_EQ(GM::name(c.drum), c.name);
  }
}

// Every value: in order, numbered by its position, found again from its number, its identifier
// the one-word form of its name, and both unique.
template <class Value, class Number, class FromNumber>
void checkWholeTable(std::span<const Value> all, std::int32_t first, Number number,
                     FromNumber fromNumber) {
  std::set<std::string_view> identifiers, names;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Value value = all[i];
    SCOPED_TRACE(GM::name(value));
    if (i > 0) {
      // Strictly ascending values rule out repeats and reorderings.
      EXPECT_LT(all[i - 1], value);
    }
    // Position i must carry number first + i: drum 46 has key 35 + 46 = 81.
    EXPECT_EQ(number(value), first + static_cast<std::int32_t>(i));
    EXPECT_EQ(fromNumber(number(value)), value);
    EXPECT_EQ(GM::identifier(value), oneWord(GM::name(value)));
    // An insert whose second is false marks a duplicate identifier or name.
    EXPECT_TRUE(identifiers.insert(GM::identifier(value)).second);
    EXPECT_TRUE(names.insert(GM::name(value)).second);
  }
}

TEST(GeneralMidiInstrument, WholeTable) {
  // ASSERT stops the test here when the count is wrong, before the loop walks a table of the wrong
  // size.
  ASSERT_EQ(GM::allInstruments().size(), 128u);
  checkWholeTable<Instrument>(
      GM::allInstruments(), 0, [](Instrument i) { return GM::program(i); },
      [](std::int32_t p) { return GM::instrumentFromProgram(p); });
}

TEST(GeneralMidiDrum, WholeTable) {
  ASSERT_EQ(GM::allDrums().size(), 47u);
  checkWholeTable<Drum>(
      GM::allDrums(), 35, [](Drum d) { return GM::key(d); },
      [](std::int32_t k) { return GM::drumFromKey(k); });
}

TEST(GeneralMidi, NumbersOutsideTheTablesFail) {
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  struct Case {
    // std::function lets lambdas of different types share one array; failureOf runs the action and
    // its result is compared to the expected message.
    std::function<void()> action;
    std::string message;
  };
  // Drum tags are keys less 35: key 34 gives -1, key 82 gives 47, and the lowest int32 gives
  // -2147483683, which does not wrap to 32 bits; showing or naming an unnamed value fails the same
  // way.
  const Case cases[] = {
      {[] { GM::instrumentFromProgram(-1); },
       "toEnum{Instrument}: tag (-1) is outside of enumeration's range (0,127)"},
      {[] { GM::instrumentFromProgram(128); },
       "toEnum{Instrument}: tag (128) is outside of enumeration's range (0,127)"},
      {[] { GM::drumFromKey(34); },
       "toEnum{Drum}: tag (-1) is outside of enumeration's range (0,46)"},
      {[] { GM::drumFromKey(82); },
       "toEnum{Drum}: tag (47) is outside of enumeration's range (0,46)"},
      {[] { GM::drumFromKey(lowest); },
       "toEnum{Drum}: tag (-2147483683) is outside of enumeration's range (0,46)"},
      // The types hold values beyond the enumerations, which have no name.
      {[] { Text::show(static_cast<Instrument>(200)); },
       "toEnum{Instrument}: tag (200) is outside of enumeration's range (0,127)"},
      {[] { GM::name(static_cast<Drum>(47)); },
       "toEnum{Drum}: tag (47) is outside of enumeration's range (0,46)"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.action), c.message);
}

TEST(GeneralMidi, ShownAsIdentifierAtEveryPrecedence) {
  // At precedence 0 and 11 alike the identifier is printed bare, with no parentheses.
  for (const int precedence : {0, 11}) {
    Text::Sink sink;
    Text::showsPrec(precedence, Instrument::AcousticGuitarSteel, sink);
    sink.put(' ');
    Text::showsPrec(precedence, Drum::ClosedHiHat, sink);
    EXPECT_EQ(sink.text(), "AcousticGuitarSteel ClosedHiHat");
  }
  // A vector shows as its elements in brackets, separated by commas.
  EXPECT_EQ(Text::show(std::vector{Instrument::Violin, Instrument::Clarinet}), "[Violin,Clarinet]");
}

}  // namespace
