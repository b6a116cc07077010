/*
 * Maps the General MIDI instruments and drums to their standard names and one-word identifiers
 * through two constant tables indexed by enumerator position. It also turns program numbers and
 * keys into enumerators. Each lookup first goes through `position`, which stops the program
 * through `Support::fatal` when a value lies beyond its table; the two conversions use the same
 * failure functions, so both paths give the same message. Static assertions tie each table's last
 * row to its enumeration's last value. The spans of every value point into arrays built at compile
 * time.
 */
#include "Midi/GeneralMidi.hpp"

#include <array>
#include <cstddef>
#include <string>

#include "Support/Fatal.hpp"

namespace Midi::GeneralMidi {

namespace {

// `identifier` is spelled as the enumerator, and `name` is the text shown to people. Both view
// string literals, so the views returned outlive any call.
struct Entry {
  std::string_view identifier;
  std::string_view name;
};

// Rows in enumeration order.
constexpr std::array<Entry, instrumentCount()> instrumentTable{{
    {"AcousticGrandPiano", "Acoustic Grand Piano"},
    {"BrightAcousticPiano", "Bright Acoustic Piano"},
    {"ElectricGrandPiano", "Electric Grand Piano"},
    {"HonkyTonkPiano", "Honky-tonk Piano"},
    {"ElectricPiano1", "Electric Piano 1"},
    {"ElectricPiano2", "Electric Piano 2"},
    {"Harpsichord", "Harpsichord"},
    {"Clavi", "Clavi"},
    {"Celesta", "Celesta"},
    {"Glockenspiel", "Glockenspiel"},
    {"MusicBox", "Music Box"},
    {"Vibraphone", "Vibraphone"},
    {"Marimba", "Marimba"},
    {"Xylophone", "Xylophone"},
    {"TubularBells", "Tubular Bells"},
    {"Dulcimer", "Dulcimer"},
    {"DrawbarOrgan", "Drawbar Organ"},
    {"PercussiveOrgan", "Percussive Organ"},
    {"RockOrgan", "Rock Organ"},
    {"ChurchOrgan", "Church Organ"},
    {"ReedOrgan", "Reed Organ"},
    {"Accordion", "Accordion"},
    {"Harmonica", "Harmonica"},
    {"TangoAccordion", "Tango Accordion"},
    {"AcousticGuitarNylon", "Acoustic Guitar (nylon)"},
    {"AcousticGuitarSteel", "Acoustic Guitar (steel)"},
    {"ElectricGuitarJazz", "Electric Guitar (jazz)"},
    {"ElectricGuitarClean", "Electric Guitar (clean)"},
    {"ElectricGuitarMuted", "Electric Guitar (muted)"},
    {"OverdrivenGuitar", "Overdriven Guitar"},
    {"DistortionGuitar", "Distortion Guitar"},
    {"GuitarHarmonics", "Guitar harmonics"},
    {"AcousticBass", "Acoustic Bass"},
    {"ElectricBassFinger", "Electric Bass (finger)"},
    {"ElectricBassPick", "Electric Bass (pick)"},
    {"FretlessBass", "Fretless Bass"},
    {"SlapBass1", "Slap Bass 1"},
    {"SlapBass2", "Slap Bass 2"},
    {"SynthBass1", "Synth Bass 1"},
    {"SynthBass2", "Synth Bass 2"},
    {"Violin", "Violin"},
    {"Viola", "Viola"},
    {"Cello", "Cello"},
    {"Contrabass", "Contrabass"},
    {"TremoloStrings", "Tremolo Strings"},
    {"PizzicatoStrings", "Pizzicato Strings"},
    {"OrchestralHarp", "Orchestral Harp"},
    {"Timpani", "Timpani"},
    {"StringEnsemble1", "String Ensemble 1"},
    {"StringEnsemble2", "String Ensemble 2"},
    {"SynthStrings1", "SynthStrings 1"},
    {"SynthStrings2", "SynthStrings 2"},
    {"ChoirAahs", "Choir Aahs"},
    {"VoiceOohs", "Voice Oohs"},
    {"SynthVoice", "Synth Voice"},
    {"OrchestraHit", "Orchestra Hit"},
    {"Trumpet", "Trumpet"},
    {"Trombone", "Trombone"},
    {"Tuba", "Tuba"},
    {"MutedTrumpet", "Muted Trumpet"},
    {"FrenchHorn", "French Horn"},
    {"BrassSection", "Brass Section"},
    {"SynthBrass1", "SynthBrass 1"},
    {"SynthBrass2", "SynthBrass 2"},
    {"SopranoSax", "Soprano Sax"},
    {"AltoSax", "Alto Sax"},
    {"TenorSax", "Tenor Sax"},
    {"BaritoneSax", "Baritone Sax"},
    {"Oboe", "Oboe"},
    {"EnglishHorn", "English Horn"},
    {"Bassoon", "Bassoon"},
    {"Clarinet", "Clarinet"},
    {"Piccolo", "Piccolo"},
    {"Flute", "Flute"},
    {"Recorder", "Recorder"},
    {"PanFlute", "Pan Flute"},
    {"BlownBottle", "Blown Bottle"},
    {"Shakuhachi", "Shakuhachi"},
    {"Whistle", "Whistle"},
    {"Ocarina", "Ocarina"},
    {"Lead1Square", "Lead 1 (square)"},
    {"Lead2Sawtooth", "Lead 2 (sawtooth)"},
    {"Lead3Calliope", "Lead 3 (calliope)"},
    {"Lead4Chiff", "Lead 4 (chiff)"},
    {"Lead5Charang", "Lead 5 (charang)"},
    {"Lead6Voice", "Lead 6 (voice)"},
    {"Lead7Fifths", "Lead 7 (fifths)"},
    {"Lead8BassLead", "Lead 8 (bass + lead)"},
    {"Pad1NewAge", "Pad 1 (new age)"},
    {"Pad2Warm", "Pad 2 (warm)"},
    {"Pad3Polysynth", "Pad 3 (polysynth)"},
    {"Pad4Choir", "Pad 4 (choir)"},
    {"Pad5Bowed", "Pad 5 (bowed)"},
    {"Pad6Metallic", "Pad 6 (metallic)"},
    {"Pad7Halo", "Pad 7 (halo)"},
    {"Pad8Sweep", "Pad 8 (sweep)"},
    {"FX1Rain", "FX 1 (rain)"},
    {"FX2Soundtrack", "FX 2 (soundtrack)"},
    {"FX3Crystal", "FX 3 (crystal)"},
    {"FX4Atmosphere", "FX 4 (atmosphere)"},
    {"FX5Brightness", "FX 5 (brightness)"},
    {"FX6Goblins", "FX 6 (goblins)"},
    {"FX7Echoes", "FX 7 (echoes)"},
    {"FX8SciFi", "FX 8 (sci-fi)"},
    {"Sitar", "Sitar"},
    {"Banjo", "Banjo"},
    {"Shamisen", "Shamisen"},
    {"Koto", "Koto"},
    {"Kalimba", "Kalimba"},
    {"BagPipe", "Bag pipe"},
    {"Fiddle", "Fiddle"},
    {"Shanai", "Shanai"},
    {"TinkleBell", "Tinkle Bell"},
    {"Agogo", "Agogo"},
    {"SteelDrums", "Steel Drums"},
    {"Woodblock", "Woodblock"},
    {"TaikoDrum", "Taiko Drum"},
    {"MelodicTom", "Melodic Tom"},
    {"SynthDrum", "Synth Drum"},
    {"ReverseCymbal", "Reverse Cymbal"},
    {"GuitarFretNoise", "Guitar Fret Noise"},
    {"BreathNoise", "Breath Noise"},
    {"Seashore", "Seashore"},
    {"BirdTweet", "Bird Tweet"},
    {"TelephoneRing", "Telephone Ring"},
    {"Helicopter", "Helicopter"},
    {"Applause", "Applause"},
    {"Gunshot", "Gunshot"},
}};

// Rows are in enumeration order, so row i is key 35 + i: row 7, ClosedHiHat, is key 42.
constexpr std::array<Entry, drumCount()> drumTable{{
    {"AcousticBassDrum", "Acoustic Bass Drum"},
    {"BassDrum1", "Bass Drum 1"},
    {"SideStick", "Side Stick"},
    {"AcousticSnare", "Acoustic Snare"},
    {"HandClap", "Hand Clap"},
    {"ElectricSnare", "Electric Snare"},
    {"LowFloorTom", "Low Floor Tom"},
    {"ClosedHiHat", "Closed Hi Hat"},
    {"HighFloorTom", "High Floor Tom"},
    {"PedalHiHat", "Pedal Hi-Hat"},
    {"LowTom", "Low Tom"},
    {"OpenHiHat", "Open Hi-Hat"},
    {"LowMidTom", "Low-Mid Tom"},
    {"HiMidTom", "Hi-Mid Tom"},
    {"CrashCymbal1", "Crash Cymbal 1"},
    {"HighTom", "High Tom"},
    {"RideCymbal1", "Ride Cymbal 1"},
    {"ChineseCymbal", "Chinese Cymbal"},
    {"RideBell", "Ride Bell"},
    {"Tambourine", "Tambourine"},
    {"SplashCymbal", "Splash Cymbal"},
    {"Cowbell", "Cowbell"},
    {"CrashCymbal2", "Crash Cymbal 2"},
    {"Vibraslap", "Vibraslap"},
    {"RideCymbal2", "Ride Cymbal 2"},
    {"HiBongo", "Hi Bongo"},
    {"LowBongo", "Low Bongo"},
    {"MuteHiConga", "Mute Hi Conga"},
    {"OpenHiConga", "Open Hi Conga"},
    {"LowConga", "Low Conga"},
    {"HighTimbale", "High Timbale"},
    {"LowTimbale", "Low Timbale"},
    {"HighAgogo", "High Agogo"},
    {"LowAgogo", "Low Agogo"},
    {"Cabasa", "Cabasa"},
    {"Maracas", "Maracas"},
    {"ShortWhistle", "Short Whistle"},
    {"LongWhistle", "Long Whistle"},
    {"ShortGuiro", "Short Guiro"},
    {"LongGuiro", "Long Guiro"},
    {"Claves", "Claves"},
    {"HiWoodBlock", "Hi Wood Block"},
    {"LowWoodBlock", "Low Wood Block"},
    {"MuteCuica", "Mute Cuica"},
    {"OpenCuica", "Open Cuica"},
    {"MuteTriangle", "Mute Triangle"},
    {"OpenTriangle", "Open Triangle"},
}};

// Casts each index 0..n-1 to E, giving every enumerator in order; the loop assigns every element.
template <class E, std::size_t n>
constexpr std::array<E, n> enumerate() {
  std::array<E, n> values{};
  for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<E>(i);
  return values;
}

// These namespace-scope constant arrays are the storage that `allInstruments` and `allDrums`
// return spans into, so the spans stay valid for the whole program.
constexpr auto instruments = enumerate<Instrument, instrumentCount()>();
constexpr auto drums = enumerate<Drum, drumCount()>();

// Enumeration and table end on the same value, so a row added or lost on either side shows here.
static_assert(program(Instrument::Gunshot) == instrumentCount() - 1);
static_assert(instrumentTable.back().identifier == "Gunshot");
// Together with the assertion below, this pins the last drum, OpenTriangle, to position 46, which
// is key 35 + 46 = 81.
static_assert(static_cast<std::int32_t>(Drum::OpenTriangle) == drumCount() - 1);
static_assert(drumTable.back().identifier == "OpenTriangle");

// The tag is 64-bit so that `drumFromKey` can pass its widened index unchanged. Because it never
// returns, callers can cast right after the check with no else branch.
[[noreturn]] void outsideInstruments(std::int64_t tag) {
  Support::fatal("toEnum{Instrument}: tag (" + std::to_string(tag) +
                 ") is outside of enumeration's range (0,127)");
}
// The tag is a position in the drum table, not a key: key 90 reports tag 55.
[[noreturn]] void outsideDrums(std::int64_t tag) {
  Support::fatal("toEnum{Drum}: tag (" + std::to_string(tag) +
                 ") is outside of enumeration's range (0,46)");
}

// A row of the tables; the enumerations' types hold values beyond them, which have none.
std::size_t position(Instrument instrument) {
  // The enumeration stores a uint8, so 128..255 can be held: `static_cast<Instrument>(200)` gives
  // index 200, which fails with tag 200.
  const auto index = static_cast<std::size_t>(instrument);
  if (index >= instrumentCount()) outsideInstruments(static_cast<std::int64_t>(index));
  return index;
}
// Drum values 47..255 fail here; 47 reports tag 47.
std::size_t position(Drum drum) {
  const auto index = static_cast<std::size_t>(drum);
  if (index >= drumCount()) outsideDrums(static_cast<std::int64_t>(index));
  return index;
}

}  // namespace

// Both bounds are checked because the program is signed: -1 fails with tag -1, 128 with tag 128,
// and 60 gives Trumpet... no, 56 gives Trumpet and 60 gives FrenchHorn.
Instrument instrumentFromProgram(std::int32_t program) {
  if (program < 0 || program >= instrumentCount()) outsideInstruments(program);
  return static_cast<Instrument>(program);
}

// Subtracts the first drum key: key 42 gives index 7, ClosedHiHat; key 34 gives -1 and key 82
// gives 47, and both fail.
Drum drumFromKey(std::int32_t key) {
  // Widened: a key near the lowest int32 must not overflow on the way to its position.
  const std::int64_t index = std::int64_t{key} - firstDrumKey();
  if (index < 0 || index >= drumCount()) outsideDrums(index);
  return static_cast<Drum>(index);
}

// Going through `position` makes an out-of-range value fail with its message before the array is
// indexed.
std::string_view name(Instrument instrument) {
  return instrumentTable[position(instrument)].name;
}
std::string_view name(Drum drum) {
  return drumTable[position(drum)].name;
}

// The same check as `name`, reading the other column of the row.
std::string_view identifier(Instrument instrument) {
  return instrumentTable[position(instrument)].identifier;
}
std::string_view identifier(Drum drum) {
  return drumTable[position(drum)].identifier;
}

// The constant array converts to a span of the same static extent, so the count is part of the
// returned type.
std::span<const Instrument, instrumentCount()> allInstruments() {
  return instruments;
}
std::span<const Drum, drumCount()> allDrums() {
  return drums;
}

}  // namespace Midi::GeneralMidi
