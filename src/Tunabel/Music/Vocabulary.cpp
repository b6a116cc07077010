/*
 * Turns music vocabulary values into text. Each sum type keeps a table of constructor names in the
 * order of its variant's alternatives. showForm picks the name by the alternative index, then
 * prints it alone for a form without fields, or passes it with the single field and the caller's
 * precedence to showConstructor. Note heads, shown without precedence, index their table by the
 * enumerator's value.
 */
#include "Tunabel/Music/Vocabulary.hpp"

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace Music = Tunabel::Music;

namespace Text {

namespace {

// Declared only and used unevaluated: its return type carries the number of alternatives of a
// variant.
template <class... Forms>
std::integral_constant<std::size_t, sizeof...(Forms)> formCount(const std::variant<Forms...>&);

// A form prints its constructor's name (`names` in constructor order), then its one field if it
// has one.
template <class Sum, std::size_t N>
void showForm(int precedence, const Sum& value, const std::array<std::string_view, N>& names,
              Sink& sink) {
  // A name table shorter or longer than the variant fails to compile, so value.index() always
  // lands inside names.
  static_assert(decltype(formCount(std::declval<const Sum&>()))::value == N);
  const std::string_view name = names[value.index()];
  std::visit(
      [&](const auto& form) {
        // A form with no fields prints only its name, so precedence never adds parentheses here.
        if constexpr (std::is_empty_v<std::decay_t<decltype(form)>>) {
          sink.put(name);
        } else if constexpr (std::is_same_v<std::decay_t<decltype(form)>, Music::Control::Tempo>) {
          // A tempo control's form is shown through its factor() accessor rather than by unpacking
          // a field.
          showConstructor(precedence, name, sink, form.factor());
        } else {
          // Every other form must hold exactly one field that a structured binding can reach, or
          // this fails to compile.
          const auto& [field] = form;
          showConstructor(precedence, name, sink, field);
        }
      },
      value);
}

}  // namespace

void Show<Music::NoteHead>::showsPrec(int, Music::NoteHead head, Sink& sink) {
  static constexpr std::array<std::string_view, 8> names = {
      "DiamondHead", "SquareHead", "XHead",       "TriangleHead",
      "TremoloHead", "SlashHead",  "ArtHarmonic", "NoHead"};
  // The cast uses the head's underlying value as the index, so the enumerators must number 0 to 7
  // in the table's order.
  sink.put(names[static_cast<std::size_t>(head)]);
}

void Show<Music::Ornament>::showsPrec(int precedence, const Music::Ornament& ornament, Sink& sink) {
  static constexpr std::array<std::string_view, 12> names = {
      "Trill",      "Mordent",  "InvMordent", "DoubleMordent", "Turn",        "TrilledTurn",
      "ShortTrill", "Arpeggio", "ArpeggioUp", "ArpeggioDown",  "Instruction", "Head"};
  showForm(precedence, ornament, names, sink);
}

void Show<Music::Articulation>::showsPrec(int precedence, const Music::Articulation& articulation,
                                          Sink& sink) {
  static constexpr std::array<std::string_view, 19> names = {
      "Staccato",    "Legato", "Slurred", "Tenuto", "Marcato",  "Pedal",     "Fermata",
      "FermataDown", "Breath", "DownBow", "UpBow",  "Harmonic", "Pizzicato", "LeftPizz",
      "BartokPizz",  "Swell",  "Wedge",   "Thumb",  "Stopped"};
  showForm(precedence, articulation, names, sink);
}

void Show<Music::Tempo>::showsPrec(int precedence, const Music::Tempo& tempo, Sink& sink) {
  static constexpr std::array<std::string_view, 2> names = {"Ritardando", "Accelerando"};
  showForm(precedence, tempo, names, sink);
}

void Show<Music::Dynamic>::showsPrec(int precedence, const Music::Dynamic& dynamic, Sink& sink) {
  static constexpr std::array<std::string_view, 4> names = {"Loudness", "Accent", "Crescendo",
                                                            "Diminuendo"};
  showForm(precedence, dynamic, names, sink);
}

void Show<Music::PhraseAttribute>::showsPrec(int precedence,
                                             const Music::PhraseAttribute& attribute, Sink& sink) {
  static constexpr std::array<std::string_view, 4> names = {"Dyn", "Tmp", "Art", "Orn"};
  showForm(precedence, attribute, names, sink);
}

void Show<Music::Control>::showsPrec(int precedence, const Music::Control& control, Sink& sink) {
  static constexpr std::array<std::string_view, 4> names = {"Tempo", "Transpose", "Player",
                                                            "Phrase"};
  showForm(precedence, control, names, sink);
}

}  // namespace Text
