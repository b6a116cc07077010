#pragma once
// General MIDI music: rhythmic music over the General MIDI percussion and instrument tables, the
// music that the General MIDI renderers take.

#include "Midi/GeneralMidi.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Melody/Standard.hpp"
#include "Tunabel/Music/Rhythmic.hpp"

namespace Tunabel::Music::GeneralMIDI {

using T = Rhythmic::T<Midi::GeneralMidi::Drum, Midi::GeneralMidi::Instrument>;

inline T fromStdMelody(Midi::GeneralMidi::Instrument instrument, const Melody::Standard::T& m) {
  return Rhythmic::fromStdMelody<Midi::GeneralMidi::Drum>(instrument, m);
}

inline T fromMelodyNullAttr(Midi::GeneralMidi::Instrument instrument,
                            const Melody::T<Support::Unit>& m) {
  return Rhythmic::fromMelodyNullAttr<Midi::GeneralMidi::Drum>(instrument, m);
}

}  // namespace Tunabel::Music::GeneralMIDI
