#pragma once
// Module Tunabel.Interface.MIDI.Write: performances and music as Standard MIDI File values. Track
// building (Write/Track.hpp), one track per instrument with automatic channels
// (Write/Multitrack.hpp), caller tables, channel functions and single tracks (Write/Variants.hpp),
// music performed by the fancy player and then written (Write/Music.hpp), and loudness factors as
// MIDI volumes (Write/Volume.hpp).

#include "Tunabel/Interface/MIDI/Write/Multitrack.hpp"
#include "Tunabel/Interface/MIDI/Write/Music.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
#include "Tunabel/Interface/MIDI/Write/Variants.hpp"
#include "Tunabel/Interface/MIDI/Write/Volume.hpp"
