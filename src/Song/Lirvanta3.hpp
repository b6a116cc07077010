#pragma once
// The score of the song the program renders: a tune in G major for a clarinet and a violin. Each
// phrase is a list of notes and rests lasting two whole notes. The clarinet opens with two phrases
// of its own; then both voices play the refrain (the same phrase values) together, twice. Each
// voice plays its twelve-whole-note cycle three times at twice the written speed, so the song
// lasts 18 whole notes. Every note carries the default attributes `na`.
//
// The values are built once, on first use, and shared.

#include <cstdint>
#include <string>
#include <vector>

#include "Tunabel/Melody/Standard.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"

namespace Main {

// Notes and rests to be played one after another.
using Phrase = std::vector<Tunabel::Melody::Standard::T>;

// "Lirvanta3.midi", in the current working directory.
const std::string& outputFileName();

// The clarinet's opening, octaves 0 and 1: 2 dotted quarters, 6 eighths, 2 quarters.
const Phrase& openingPhrase1();
// Its answer, octave 1: 2 dotted quarters, 6 eighths, a half.
const Phrase& openingPhrase2();
// The refrain, octaves 1 and 2: 5 quarters and 6 eighths; then an eighth rest, a dotted quarter,
// a quarter, 6 eighths and a half.
const Phrase& refrainPhrase1();
const Phrase& refrainPhrase2();

// n copies of the list one after another; the list itself, once, when n is 1 or less.
Phrase repeatPhrase(const Phrase& list, std::int32_t n);

// The two voices: 177 clarinet notes (General MIDI program 71) and 120 violin notes (program 40),
// each under a tempo control of factor 2 over 36 written whole notes.
const Tunabel::Music::GeneralMIDI::T& clarinetVoice();
const Tunabel::Music::GeneralMIDI::T& violinVoice();

// Both voices at once, clarinet first.
const Tunabel::Music::GeneralMIDI::T& song();

}  // namespace Main
