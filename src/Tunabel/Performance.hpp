#pragma once
// Module Tunabel.Performance: performance events, contexts and players (Performance/Event.hpp,
// Performance/Context.hpp) and the interpretation of music into performances
// (Performance/Interpret.hpp). Generic in the time type, the loudness type and the note type.

#include "Tunabel/Performance/Context.hpp"
#include "Tunabel/Performance/Event.hpp"
#include "Tunabel/Performance/Interpret.hpp"
#include "Tunabel/Performance/Number.hpp"
