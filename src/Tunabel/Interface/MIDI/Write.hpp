#pragma once
// Module Tunabel.Interface.MIDI.Write: performances and music as Standard MIDI File values. Track
// building (Write/Track.hpp), one track per instrument with automatic or caller-given channels
// (Write/Multitrack.hpp), single tracks, music writers and volume conversions
// (Write/Variants.hpp).

#include "Tunabel/Interface/MIDI/Write/Multitrack.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
