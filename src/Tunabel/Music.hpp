#pragma once
// Music: trees of notes and rests (`T<Note>`, over any note type) under tempo, transposition,
// player and phrase controls. This header gathers the module: its vocabulary, the tree, writing
// music (rests, notes, controls, lines, chords, repetition, named rests), walking it (case
// analyses, folds and structure maps that take the handlers element, control, serial, parallel)
// and the maps and filters over its notes.

#include "Tunabel/Music/Construction.hpp"
#include "Tunabel/Music/Notes.hpp"
#include "Tunabel/Music/Traversal.hpp"
#include "Tunabel/Music/Tree.hpp"
#include "Tunabel/Music/Vocabulary.hpp"
