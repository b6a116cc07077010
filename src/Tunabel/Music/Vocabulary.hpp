#pragma once
// The vocabulary of music: the leaf of a music tree (an atom, a note or a rest of some duration),
// the controls that change the music beneath them, and the phrase attributes with their dynamics,
// phrase tempos, articulations, ornaments and note heads.
//
// Each type with several constructors is a struct deriving from a `std::variant` of one struct per
// constructor, listed in constructor order, so:
// - a constructor is built by its struct, which converts to the type: `Loudness(x)`, `Tenuto()`,
//   `Control::Tempo(x)`; note heads are enumerators (`NoteHead::XHead`, also `XHead`);
// - `index()` is the constructor number, and a form is told apart with `std::visit`,
//   `std::get_if<Staccato>(&articulation)` or `std::holds_alternative`;
// - `==` and `<=>` order by constructor number first and then by the fields in order (fractions by
//   value, texts by character code), stopping at the first difference.
// The types are defined innermost first; none refers to itself, so values are held directly.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "Lazy/Evaluate.hpp"
#include "Lazy/Value.hpp"
#include "Ratio/Rational.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"

namespace Tunabel::Music {

// The head drawn for a note.
enum class NoteHead : std::uint8_t {
  DiamondHead,
  SquareHead,
  XHead,
  TriangleHead,
  TremoloHead,
  SlashHead,
  ArtHarmonic,
  NoHead
};
using enum NoteHead;

// Ornaments.
struct Trill {
  friend auto operator<=>(const Trill&, const Trill&) = default;
};
struct Mordent {
  friend auto operator<=>(const Mordent&, const Mordent&) = default;
};
struct InvMordent {
  friend auto operator<=>(const InvMordent&, const InvMordent&) = default;
};
struct DoubleMordent {
  friend auto operator<=>(const DoubleMordent&, const DoubleMordent&) = default;
};
struct Turn {
  friend auto operator<=>(const Turn&, const Turn&) = default;
};
struct TrilledTurn {
  friend auto operator<=>(const TrilledTurn&, const TrilledTurn&) = default;
};
struct ShortTrill {
  friend auto operator<=>(const ShortTrill&, const ShortTrill&) = default;
};
struct Arpeggio {
  friend auto operator<=>(const Arpeggio&, const Arpeggio&) = default;
};
struct ArpeggioUp {
  friend auto operator<=>(const ArpeggioUp&, const ArpeggioUp&) = default;
};
struct ArpeggioDown {
  friend auto operator<=>(const ArpeggioDown&, const ArpeggioDown&) = default;
};
// A free-text playing instruction.
struct Instruction {
  explicit Instruction(std::string text) : text(std::move(text)) {}
  std::string text;
  friend auto operator<=>(const Instruction&, const Instruction&) = default;
};
struct Head {
  explicit Head(NoteHead head) : head(head) {}
  NoteHead head;
  friend auto operator<=>(const Head&, const Head&) = default;
};

struct Ornament : std::variant<Trill, Mordent, InvMordent, DoubleMordent, Turn, TrilledTurn,
                               ShortTrill, Arpeggio, ArpeggioUp, ArpeggioDown, Instruction, Head> {
  using variant::variant;
};

// Articulations. Only the first three carry an amount, whose meaning the interpreting player
// decides.
struct Staccato {
  explicit Staccato(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Staccato&, const Staccato&) = default;
};
struct Legato {
  explicit Legato(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Legato&, const Legato&) = default;
};
struct Slurred {
  explicit Slurred(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Slurred&, const Slurred&) = default;
};
struct Tenuto {
  friend auto operator<=>(const Tenuto&, const Tenuto&) = default;
};
struct Marcato {
  friend auto operator<=>(const Marcato&, const Marcato&) = default;
};
struct Pedal {
  friend auto operator<=>(const Pedal&, const Pedal&) = default;
};
struct Fermata {
  friend auto operator<=>(const Fermata&, const Fermata&) = default;
};
struct FermataDown {
  friend auto operator<=>(const FermataDown&, const FermataDown&) = default;
};
struct Breath {
  friend auto operator<=>(const Breath&, const Breath&) = default;
};
struct DownBow {
  friend auto operator<=>(const DownBow&, const DownBow&) = default;
};
struct UpBow {
  friend auto operator<=>(const UpBow&, const UpBow&) = default;
};
struct Harmonic {
  friend auto operator<=>(const Harmonic&, const Harmonic&) = default;
};
struct Pizzicato {
  friend auto operator<=>(const Pizzicato&, const Pizzicato&) = default;
};
struct LeftPizz {
  friend auto operator<=>(const LeftPizz&, const LeftPizz&) = default;
};
struct BartokPizz {
  friend auto operator<=>(const BartokPizz&, const BartokPizz&) = default;
};
struct Swell {
  friend auto operator<=>(const Swell&, const Swell&) = default;
};
struct Wedge {
  friend auto operator<=>(const Wedge&, const Wedge&) = default;
};
struct Thumb {
  friend auto operator<=>(const Thumb&, const Thumb&) = default;
};
struct Stopped {
  friend auto operator<=>(const Stopped&, const Stopped&) = default;
};

struct Articulation : std::variant<Staccato, Legato, Slurred, Tenuto, Marcato, Pedal, Fermata,
                                   FermataDown, Breath, DownBow, UpBow, Harmonic, Pizzicato,
                                   LeftPizz, BartokPizz, Swell, Wedge, Thumb, Stopped> {
  using variant::variant;
};

// The tempo change of a phrase (not the `Control::Tempo` speed factor).
struct Ritardando {
  explicit Ritardando(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Ritardando&, const Ritardando&) = default;
};
struct Accelerando {
  explicit Accelerando(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Accelerando&, const Accelerando&) = default;
};

struct Tempo : std::variant<Ritardando, Accelerando> {
  using variant::variant;
};

// Dynamics of a phrase.
struct Loudness {
  explicit Loudness(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Loudness&, const Loudness&) = default;
};
struct Accent {
  explicit Accent(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Accent&, const Accent&) = default;
};
struct Crescendo {
  explicit Crescendo(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Crescendo&, const Crescendo&) = default;
};
struct Diminuendo {
  explicit Diminuendo(Ratio::Rational amount) : amount(std::move(amount)) {}
  Ratio::Rational amount;
  friend auto operator<=>(const Diminuendo&, const Diminuendo&) = default;
};

struct Dynamic : std::variant<Loudness, Accent, Crescendo, Diminuendo> {
  using variant::variant;
};

// What a phrase control applies to its music.
struct Dyn {
  explicit Dyn(Dynamic dynamic) : dynamic(std::move(dynamic)) {}
  Dynamic dynamic;
  friend auto operator<=>(const Dyn&, const Dyn&) = default;
};
struct Tmp {
  explicit Tmp(Tempo tempo) : tempo(std::move(tempo)) {}
  Tempo tempo;
  friend auto operator<=>(const Tmp&, const Tmp&) = default;
};
struct Art {
  explicit Art(Articulation articulation) : articulation(std::move(articulation)) {}
  Articulation articulation;
  friend auto operator<=>(const Art&, const Art&) = default;
};
struct Orn {
  explicit Orn(Ornament ornament) : ornament(std::move(ornament)) {}
  Ornament ornament;
  friend auto operator<=>(const Orn&, const Orn&) = default;
};

struct PhraseAttribute : std::variant<Dyn, Tmp, Art, Orn> {
  using variant::variant;
};

// The forms of `Control`, reached as `Control::Tempo` and so on: their names would clash with the
// phrase tempo `Tempo` at namespace level.
namespace ControlForm {
// The enclosed music plays `factor()` times as fast: its durations are divided by it. The factor
// may be a deferred computation (a quotient of two note values), which then runs, and fails, only
// when the factor is first read: by a duration, a comparison or the text form.
class Tempo {
 public:
  explicit Tempo(Ratio::Rational factor) : factor_(std::move(factor)) {}
  explicit Tempo(Lazy::Value<Ratio::Rational> factor) : factor_(std::move(factor)) {}
  const Ratio::Rational& factor() const { return factor_.force(); }
  const Lazy::Value<Ratio::Rational>& deferredFactor() const { return factor_; }
  friend bool operator==(const Tempo& a, const Tempo& b) { return a.factor() == b.factor(); }
  friend std::strong_ordering operator<=>(const Tempo& a, const Tempo& b) {
    return a.factor() <=> b.factor();
  }

 private:
  Lazy::Value<Ratio::Rational> factor_;
};
// The enclosed notes are shifted by `semitones`.
struct Transpose {
  explicit Transpose(std::int32_t semitones) : semitones(semitones) {}
  std::int32_t semitones;
  friend auto operator<=>(const Transpose&, const Transpose&) = default;
};
// The enclosed music is played by the player called `name`.
struct Player {
  explicit Player(std::string name) : name(std::move(name)) {}
  std::string name;
  friend auto operator<=>(const Player&, const Player&) = default;
};
// The attribute applies to the enclosed music as one phrase.
struct Phrase {
  explicit Phrase(PhraseAttribute attribute) : attribute(std::move(attribute)) {}
  PhraseAttribute attribute;
  friend auto operator<=>(const Phrase&, const Phrase&) = default;
};
}  // namespace ControlForm

// The control value of a music tree's control node.
struct Control : std::variant<ControlForm::Tempo, ControlForm::Transpose, ControlForm::Player,
                              ControlForm::Phrase> {
  using Tempo = ControlForm::Tempo;
  using Transpose = ControlForm::Transpose;
  using Player = ControlForm::Player;
  using Phrase = ControlForm::Phrase;
  using variant::variant;
};

// The leaf of a music tree: a note sounding for `duration`, or a rest of that duration when `note`
// is absent. Equal and ordered when the note type is: by duration first, then a rest before any
// note, then by the note.
template <class Note>
struct Primitive {
  Basic::Duration::T duration;
  std::optional<Note> note;
  friend bool operator==(const Primitive&, const Primitive&) = default;
  friend auto operator<=>(const Primitive&, const Primitive&) = default;
};

// The one constructor of `Primitive`; the note type is given explicitly for a rest:
// `Atom<Note>(qn(), std::nullopt)`.
template <class Note>
Primitive<Note> Atom(Basic::Duration::T duration, std::optional<Note> note) {
  return Primitive<Note>{std::move(duration), std::move(note)};
}

}  // namespace Tunabel::Music

// The lazy parts of music's values: a tempo control's factor, and whatever a note holds.
template <>
struct Lazy::Evaluate<Tunabel::Music::ControlForm::Tempo> {
  static bool all(const Tunabel::Music::ControlForm::Tempo& tempo) {
    return Lazy::evaluateAll(tempo.deferredFactor());
  }
};
template <>
struct Lazy::Evaluate<Tunabel::Music::Control> {
  static bool all(const Tunabel::Music::Control& control) {
    return Lazy::evaluateAll(static_cast<const Tunabel::Music::Control::variant&>(control));
  }
};
template <class Note>
struct Lazy::Evaluate<Tunabel::Music::Primitive<Note>> {
  static bool all(const Tunabel::Music::Primitive<Note>& atom) {
    return Lazy::evaluateAll(atom.note);
  }
};

// Text forms: a constructor prints its name, followed by its fields at precedence 11 with the
// whole in parentheses from precedence 11 on; texts print as quoted literals.
namespace Text {

template <>
struct Show<Tunabel::Music::NoteHead> {
  static void showsPrec(int precedence, Tunabel::Music::NoteHead head, Sink& sink);
};
template <>
struct Show<Tunabel::Music::Ornament> {
  static void showsPrec(int precedence, const Tunabel::Music::Ornament& ornament, Sink& sink);
};
template <>
struct Show<Tunabel::Music::Articulation> {
  static void showsPrec(int precedence, const Tunabel::Music::Articulation& articulation,
                        Sink& sink);
};
template <>
struct Show<Tunabel::Music::Tempo> {
  static void showsPrec(int precedence, const Tunabel::Music::Tempo& tempo, Sink& sink);
};
template <>
struct Show<Tunabel::Music::Dynamic> {
  static void showsPrec(int precedence, const Tunabel::Music::Dynamic& dynamic, Sink& sink);
};
template <>
struct Show<Tunabel::Music::PhraseAttribute> {
  static void showsPrec(int precedence, const Tunabel::Music::PhraseAttribute& attribute,
                        Sink& sink);
};
template <>
struct Show<Tunabel::Music::Control> {
  static void showsPrec(int precedence, const Tunabel::Music::Control& control, Sink& sink);
};

// "Atom (1 % 4) Nothing"; needs the note type's text form.
template <Showable Note>
struct Show<Tunabel::Music::Primitive<Note>> {
  static void showsPrec(int precedence, const Tunabel::Music::Primitive<Note>& atom, Sink& sink) {
    showConstructor(precedence, "Atom", sink, atom.duration, atom.note);
  }
};

}  // namespace Text
