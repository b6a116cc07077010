#pragma once
// Rhythmic notes, the notes of music meant for MIDI: a velocity and a body, the body being a tone
// (an instrument playing a pitch) or a drum (an unpitched percussion sound). Notes are generic over
// a drum type and an instrument type; General MIDI music uses the General MIDI tables.
//
// The order decides which of two simultaneous events of a performance comes first:
// - every tone is below every drum;
// - tones compare by instrument, then octave, then pitch class as spelled, so (4, Bs) is below
//   (5, Cf) although it sounds higher, and Cs and Df differ;
// - notes compare by body first and by velocity only when the bodies are equal.
// Equality agrees with it, provided the element types' own order and equality agree. For the tie
// rule of maximum and minimum use `Support::maximum` and `Support::minimum`.
//
// The body's alternatives are `Tone<InstrumentT>` and `Drum<DrumT>`, in this order, each holding
// only its own element type, so the two stay apart even when both element types are one type.
// Built by deduction: `Note<D, I>(velocity, Tone(instrument, pitch))`, `Drum(drum)`.

#include <compare>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

#include "Midi/GeneralMidi.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Fatal.hpp"
#include "Support/Unit.hpp"
#include "Text/Record.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Pitch.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Melody/Standard.hpp"
#include "Tunabel/Music.hpp"

namespace Tunabel::Music::Rhythmic {

template <class InstrumentT>
struct Tone {
  Tone(InstrumentT instrument, Basic::Pitch::T pitch)
      : instrument(std::move(instrument)), pitch(pitch) {}
  InstrumentT instrument;
  Basic::Pitch::T pitch;
  friend bool operator==(const Tone&, const Tone&) = default;
  friend auto operator<=>(const Tone&, const Tone&) = default;
};

template <class DrumT>
struct Drum {
  explicit Drum(DrumT drum) : drum(std::move(drum)) {}
  DrumT drum;
  friend bool operator==(const Drum&, const Drum&) = default;
  friend auto operator<=>(const Drum&, const Drum&) = default;
};

// The variant's own `==` and `<=>` compare the alternative's number first: tones before drums.
template <class DrumT, class InstrumentT>
struct NoteBody : std::variant<Tone<InstrumentT>, Drum<DrumT>> {
  using Base = std::variant<Tone<InstrumentT>, Drum<DrumT>>;
  using Base::Base;
};

template <class DrumT, class InstrumentT>
struct Note {
  Note(Ratio::Rational velocity, NoteBody<DrumT, InstrumentT> body)
      : velocity(std::move(velocity)), body(std::move(body)) {}
  Ratio::Rational velocity;
  NoteBody<DrumT, InstrumentT> body;

  friend bool operator==(const Note&, const Note&) = default;
  // Unlike the fields' order: the body decides, the velocity only breaks ties.
  friend auto operator<=>(const Note& a, const Note& b) {
    return std::tie(a.body, a.velocity) <=> std::tie(b.body, b.velocity);
  }
};

using GeneralMidiNote = Note<Midi::GeneralMidi::Drum, Midi::GeneralMidi::Instrument>;

template <class DrumT, class InstrumentT>
const Ratio::Rational& velocity(const Note<DrumT, InstrumentT>& note) {
  return note.velocity;
}

template <class DrumT, class InstrumentT>
const NoteBody<DrumT, InstrumentT>& body(const Note<DrumT, InstrumentT>& note) {
  return note.body;
}

// Fails with "No match in record selector instrument" on a drum.
template <class DrumT, class InstrumentT>
const InstrumentT& instrument(const NoteBody<DrumT, InstrumentT>& body) {
  if (const auto* tone = std::get_if<Tone<InstrumentT>>(&body)) return tone->instrument;
  Support::fatal("No match in record selector instrument");
}

// Fails with "No match in record selector pitch" on a drum.
template <class DrumT, class InstrumentT>
const Basic::Pitch::T& pitch(const NoteBody<DrumT, InstrumentT>& body) {
  if (const auto* tone = std::get_if<Tone<InstrumentT>>(&body)) return tone->pitch;
  Support::fatal("No match in record selector pitch");
}

// Fails with "No match in record selector drum" on a tone.
template <class DrumT, class InstrumentT>
const DrumT& drum(const NoteBody<DrumT, InstrumentT>& body) {
  if (const auto* percussion = std::get_if<Drum<DrumT>>(&body)) return percussion->drum;
  Support::fatal("No match in record selector drum");
}

// The instrument of a tone, nothing for a drum: how instrument notes are told from drum notes.
template <class DrumT, class InstrumentT>
std::optional<InstrumentT> maybeInstrument(const NoteBody<DrumT, InstrumentT>& body) {
  if (const auto* tone = std::get_if<Tone<InstrumentT>>(&body)) return tone->instrument;
  return std::nullopt;
}

}  // namespace Tunabel::Music::Rhythmic

// Field syntax: "Note {velocity = 1 % 1, body = Tone {instrument = Clarinet, pitch = (4,C)}}".
template <class InstrumentT>
struct Text::Show<Tunabel::Music::Rhythmic::Tone<InstrumentT>> {
  static void showsPrec(int precedence, const Tunabel::Music::Rhythmic::Tone<InstrumentT>& tone,
                        Sink& sink) {
    showRecord(precedence, "Tone", sink, field("instrument", tone.instrument),
               field("pitch", tone.pitch));
  }
};

template <class DrumT>
struct Text::Show<Tunabel::Music::Rhythmic::Drum<DrumT>> {
  static void showsPrec(int precedence, const Tunabel::Music::Rhythmic::Drum<DrumT>& drum,
                        Sink& sink) {
    showRecord(precedence, "Drum", sink, field("drum", drum.drum));
  }
};

template <class DrumT, class InstrumentT>
struct Text::Show<Tunabel::Music::Rhythmic::NoteBody<DrumT, InstrumentT>> {
  static void showsPrec(int precedence,
                        const Tunabel::Music::Rhythmic::NoteBody<DrumT, InstrumentT>& body,
                        Sink& sink) {
    std::visit([&](const auto& alternative) { Text::showsPrec(precedence, alternative, sink); },
               body);
  }
};

template <class DrumT, class InstrumentT>
struct Text::Show<Tunabel::Music::Rhythmic::Note<DrumT, InstrumentT>> {
  static void showsPrec(int precedence,
                        const Tunabel::Music::Rhythmic::Note<DrumT, InstrumentT>& note,
                        Sink& sink) {
    showRecord(precedence, "Note", sink, field("velocity", note.velocity),
               field("body", note.body));
  }
};

// Melodies as rhythmic music: every melody note becomes a tone, with a velocity and an instrument
// taken from its attributes; durations, rests, controls and structure stay. The results hold tones
// only, so their drum type is the caller's choice. Conversions are lazy like `Music::mapNote`.
namespace Tunabel::Music::Rhythmic {

template <class DrumT, class InstrumentT>
using T = Music::T<Note<DrumT, InstrumentT>>;

// `attributes` gives the pair (velocity, instrument) of a note's attributes; it runs once per note.
template <class DrumT, class Attr, class F>
auto noteFromMelodyNote(const F& attributes, const Melody::Note<Attr>& n) {
  auto [velocity, instrument] = attributes(n.noteAttrs_);
  using InstrumentT = decltype(instrument);
  return Note<DrumT, InstrumentT>(std::move(velocity), Tone(std::move(instrument), n.notePitch_));
}

template <class DrumT, class Attr, class F>
auto fromMelody(F attributes, const Melody::T<Attr>& m) {
  return Music::mapNote(
      [attributes = std::move(attributes)](const Melody::Note<Attr>& n) {
        return noteFromMelodyNote<DrumT>(attributes, n);
      },
      m);
}

// The note with the pair's velocity and the body; the pair's second component is ignored.
template <class DrumT, class InstrumentT, class Ignored>
Note<DrumT, InstrumentT> noteFromAttrs(const std::pair<Ratio::Rational, Ignored>& attributes,
                                       NoteBody<DrumT, InstrumentT> body) {
  return Note<DrumT, InstrumentT>(attributes.first, std::move(body));
}

// Vibrato and tremolo have no place in a rhythmic note and are dropped.
template <class DrumT, class InstrumentT>
Note<DrumT, InstrumentT> noteFromStdMelodyNote(
    const InstrumentT& instrument, const Melody::Note<Melody::Standard::NoteAttributes>& n) {
  return Note<DrumT, InstrumentT>(n.noteAttrs_.velocity_, Tone(instrument, n.notePitch_));
}

template <class DrumT, class InstrumentT>
T<DrumT, InstrumentT> fromStdMelody(const InstrumentT& instrument, const Melody::Standard::T& m) {
  return Music::mapNote(
      [instrument](const Melody::Note<Melody::Standard::NoteAttributes>& n) {
        return noteFromStdMelodyNote<DrumT>(instrument, n);
      },
      m);
}

// Every note gets the default attributes first, so every tone has velocity 1.
template <class DrumT, class InstrumentT>
T<DrumT, InstrumentT> fromMelodyNullAttr(const InstrumentT& instrument,
                                         const Melody::T<Support::Unit>& m) {
  return fromStdMelody<DrumT>(instrument, Melody::Standard::fromMelodyNullAttr(m));
}

}  // namespace Tunabel::Music::Rhythmic
