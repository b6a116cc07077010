#pragma once
// The General MIDI Level 1 sound set: the 128 melodic instruments in program order and the 47
// percussion sounds in key order, with their standard names and one-word identifiers. Values are
// equal only to themselves and ordered by position, as enumerations are.

#include <cstdint>
#include <span>
#include <string_view>

#include "Text/Show.hpp"

namespace Midi::GeneralMidi {

// Position = program number.
enum class Instrument : std::uint8_t {
  // Piano, 0-7
  AcousticGrandPiano,
  BrightAcousticPiano,
  ElectricGrandPiano,
  HonkyTonkPiano,
  ElectricPiano1,
  ElectricPiano2,
  Harpsichord,
  Clavi,
  // Chromatic percussion, 8-15
  Celesta,
  Glockenspiel,
  MusicBox,
  Vibraphone,
  Marimba,
  Xylophone,
  TubularBells,
  Dulcimer,
  // Organ, 16-23
  DrawbarOrgan,
  PercussiveOrgan,
  RockOrgan,
  ChurchOrgan,
  ReedOrgan,
  Accordion,
  Harmonica,
  TangoAccordion,
  // Guitar, 24-31
  AcousticGuitarNylon,
  AcousticGuitarSteel,
  ElectricGuitarJazz,
  ElectricGuitarClean,
  ElectricGuitarMuted,
  OverdrivenGuitar,
  DistortionGuitar,
  GuitarHarmonics,
  // Bass, 32-39
  AcousticBass,
  ElectricBassFinger,
  ElectricBassPick,
  FretlessBass,
  SlapBass1,
  SlapBass2,
  SynthBass1,
  SynthBass2,
  // Strings, 40-47
  Violin,
  Viola,
  Cello,
  Contrabass,
  TremoloStrings,
  PizzicatoStrings,
  OrchestralHarp,
  Timpani,
  // Ensemble, 48-55
  StringEnsemble1,
  StringEnsemble2,
  SynthStrings1,
  SynthStrings2,
  ChoirAahs,
  VoiceOohs,
  SynthVoice,
  OrchestraHit,
  // Brass, 56-63
  Trumpet,
  Trombone,
  Tuba,
  MutedTrumpet,
  FrenchHorn,
  BrassSection,
  SynthBrass1,
  SynthBrass2,
  // Reed, 64-71
  SopranoSax,
  AltoSax,
  TenorSax,
  BaritoneSax,
  Oboe,
  EnglishHorn,
  Bassoon,
  Clarinet,
  // Pipe, 72-79
  Piccolo,
  Flute,
  Recorder,
  PanFlute,
  BlownBottle,
  Shakuhachi,
  Whistle,
  Ocarina,
  // Synth lead, 80-87
  Lead1Square,
  Lead2Sawtooth,
  Lead3Calliope,
  Lead4Chiff,
  Lead5Charang,
  Lead6Voice,
  Lead7Fifths,
  Lead8BassLead,
  // Synth pad, 88-95
  Pad1NewAge,
  Pad2Warm,
  Pad3Polysynth,
  Pad4Choir,
  Pad5Bowed,
  Pad6Metallic,
  Pad7Halo,
  Pad8Sweep,
  // Synth effects, 96-103
  FX1Rain,
  FX2Soundtrack,
  FX3Crystal,
  FX4Atmosphere,
  FX5Brightness,
  FX6Goblins,
  FX7Echoes,
  FX8SciFi,
  // Ethnic, 104-111
  Sitar,
  Banjo,
  Shamisen,
  Koto,
  Kalimba,
  BagPipe,
  Fiddle,
  Shanai,
  // Percussive, 112-119
  TinkleBell,
  Agogo,
  SteelDrums,
  Woodblock,
  TaikoDrum,
  MelodicTom,
  SynthDrum,
  ReverseCymbal,
  // Sound effects, 120-127
  GuitarFretNoise,
  BreathNoise,
  Seashore,
  BirdTweet,
  TelephoneRing,
  Helicopter,
  Applause,
  Gunshot,
};

// Position = key - 35.
enum class Drum : std::uint8_t {
  AcousticBassDrum,  // key 35
  BassDrum1,
  SideStick,
  AcousticSnare,
  HandClap,
  ElectricSnare,  // 40
  LowFloorTom,
  ClosedHiHat,
  HighFloorTom,
  PedalHiHat,
  LowTom,  // 45
  OpenHiHat,
  LowMidTom,
  HiMidTom,
  CrashCymbal1,
  HighTom,  // 50
  RideCymbal1,
  ChineseCymbal,
  RideBell,
  Tambourine,
  SplashCymbal,  // 55
  Cowbell,
  CrashCymbal2,
  Vibraslap,
  RideCymbal2,
  HiBongo,  // 60
  LowBongo,
  MuteHiConga,
  OpenHiConga,
  LowConga,
  HighTimbale,  // 65
  LowTimbale,
  HighAgogo,
  LowAgogo,
  Cabasa,
  Maracas,  // 70
  ShortWhistle,
  LongWhistle,
  ShortGuiro,
  LongGuiro,
  Claves,  // 75
  HiWoodBlock,
  LowWoodBlock,
  MuteCuica,
  OpenCuica,
  MuteTriangle,  // 80
  OpenTriangle,
};

constexpr std::int32_t instrumentCount() {
  return 128;
}
constexpr std::int32_t drumCount() {
  return 47;
}
constexpr std::int32_t firstDrumKey() {
  return 35;
}

// The channel reserved for percussion, and the program it is given.
constexpr std::int32_t percussionChannel() {
  return 9;
}
constexpr std::int32_t drumProgram() {
  return 0;
}

constexpr std::int32_t program(Instrument instrument) {
  return static_cast<std::int32_t>(instrument);
}
constexpr std::int32_t key(Drum drum) {
  return firstDrumKey() + static_cast<std::int32_t>(drum);
}

// A program outside 0..127 fails with "toEnum{Instrument}: tag (<program>) is outside of
// enumeration's range (0,127)".
Instrument instrumentFromProgram(std::int32_t program);
// A key outside 35..81 fails with "toEnum{Drum}: tag (<key - 35>) is outside of enumeration's
// range (0,46)": the message names the position, not the key.
Drum drumFromKey(std::int32_t key);

// The standard name: "Acoustic Guitar (steel)", "Closed Hi Hat".
std::string_view name(Instrument instrument);
std::string_view name(Drum drum);
// The one-word identifier, as the enumerator is spelled: "AcousticGuitarSteel", "ClosedHiHat".
std::string_view identifier(Instrument instrument);
std::string_view identifier(Drum drum);
// A value the types hold beyond the enumerations has neither: asking fails with the message of
// `instrumentFromProgram` or `drumFromKey` for its position.

// Every value, in order.
std::span<const Instrument, instrumentCount()> allInstruments();
std::span<const Drum, drumCount()> allDrums();

}  // namespace Midi::GeneralMidi

// The identifier alone, never in parentheses.
template <>
struct Text::Show<Midi::GeneralMidi::Instrument> {
  static void showsPrec(int, Midi::GeneralMidi::Instrument instrument, Sink& sink) {
    sink.put(Midi::GeneralMidi::identifier(instrument));
  }
};

template <>
struct Text::Show<Midi::GeneralMidi::Drum> {
  static void showsPrec(int, Midi::GeneralMidi::Drum drum, Sink& sink) {
    sink.put(Midi::GeneralMidi::identifier(drum));
  }
};
