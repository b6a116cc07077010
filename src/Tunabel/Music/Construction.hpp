#pragma once
// Writing music: rests and notes, control nodes (tempo, transposition, player, phrase attributes),
// lines, chords and repetition, and the named rests.
//
// Nothing here checks or normalises its arguments: a zero tempo factor, an empty line or a line
// nested in a line is stored as given. `line` and `chord` keep their list as the node's children;
// only `serialPair` and `parallelPair` splice (one level, never through a control node). Subtrees
// are shared, never copied.
//
// A rest has no note to tell its note type, so it is given explicitly: `rest<Note>(en())`,
// `qnr<Note>()`, `line<Note>({})`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Medium.hpp"
#include "Medium/Controlled/List.hpp"
#include "Ratio/Rational.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Music/Tree.hpp"
#include "Tunabel/Music/Vocabulary.hpp"

namespace Tunabel::Music {

namespace Detail {
// The constant controls of the default phrase marks, built once and shared.
const Control& defltStaccatoControl();  // Phrase (Art (Staccato 1/16))
const Control& defltLegatoControl();    // Phrase (Art (Legato 1/16))
const Control& defltAccentControl();    // Phrase (Dyn (Accent 6/5))
const Control& bigAccentControl();      // Phrase (Dyn (Accent 3/2))
}  // namespace Detail

// Leaves.

template <class Note>
T<Note> atom(const Basic::Duration::T& duration, std::optional<Note> note) {
  // Built in place in the node: a note moves once on its way into the tree.
  return T<Note>(Medium::Controlled::List::PrimitiveNode<Control, Primitive<Note>>{
      Primitive<Note>{duration, std::move(note)}});
}

template <class Note>
T<Note> rest(const Basic::Duration::T& duration) {
  return atom<Note>(duration, std::nullopt);
}

// Control nodes.

template <class Note>
T<Note> control(Control value, T<Note> m) {
  return Medium::Controlled::List::Control(std::move(value), std::move(m));
}

// Control (f(x)) m.
template <class F, class X, class Note>
T<Note> mkControl(const F& f, const X& x, T<Note> m) {
  return control(Control(std::invoke(f, x)), std::move(m));
}

// The music plays `factor` times as fast.
template <class Note>
T<Note> changeTempo(Ratio::Rational factor, T<Note> m) {
  return control(Control::Tempo(std::move(factor)), std::move(m));
}

template <class Note>
T<Note> transpose(std::int32_t semitones, T<Note> m) {
  return control(Control::Transpose(semitones), std::move(m));
}

template <class Note>
T<Note> setPlayer(std::string name, T<Note> m) {
  return control(Control::Player(std::move(name)), std::move(m));
}

template <class Note>
T<Note> phrase(PhraseAttribute attribute, T<Note> m) {
  return control(Control::Phrase(std::move(attribute)), std::move(m));
}

// Phrase attributes.

template <class Note>
T<Note> dynamic(Dynamic d, T<Note> m) {
  return phrase(Dyn(std::move(d)), std::move(m));
}

template <class Note>
T<Note> loudness1(Ratio::Rational x, T<Note> m) {
  return dynamic(Loudness(std::move(x)), std::move(m));
}

template <class Note>
T<Note> accent(Ratio::Rational x, T<Note> m) {
  return dynamic(Accent(std::move(x)), std::move(m));
}

template <class Note>
T<Note> crescendo(Ratio::Rational x, T<Note> m) {
  return dynamic(Crescendo(std::move(x)), std::move(m));
}

template <class Note>
T<Note> diminuendo(Ratio::Rational x, T<Note> m) {
  return dynamic(Diminuendo(std::move(x)), std::move(m));
}

// The phrase tempo (a ritardando or accelerando), not the speed factor of `changeTempo`.
template <class Note>
T<Note> tempo(Tempo t, T<Note> m) {
  return phrase(Tmp(std::move(t)), std::move(m));
}

template <class Note>
T<Note> ritardando(Ratio::Rational x, T<Note> m) {
  return tempo(Ritardando(std::move(x)), std::move(m));
}

template <class Note>
T<Note> accelerando(Ratio::Rational x, T<Note> m) {
  return tempo(Accelerando(std::move(x)), std::move(m));
}

template <class Note>
T<Note> articulation(Articulation a, T<Note> m) {
  return phrase(Art(std::move(a)), std::move(m));
}

template <class Note>
T<Note> staccato(Ratio::Rational x, T<Note> m) {
  return articulation(Staccato(std::move(x)), std::move(m));
}

template <class Note>
T<Note> legato(Ratio::Rational x, T<Note> m) {
  return articulation(Legato(std::move(x)), std::move(m));
}

template <class Note>
T<Note> ornament(Ornament o, T<Note> m) {
  return phrase(Orn(std::move(o)), std::move(m));
}

// Staccato and legato by a sixteenth note.
template <class Note>
T<Note> defltStaccato(T<Note> m) {
  return control(Detail::defltStaccatoControl(), std::move(m));
}

template <class Note>
T<Note> defltLegato(T<Note> m) {
  return control(Detail::defltLegatoControl(), std::move(m));
}

// Accents by 6/5 and by 3/2.
template <class Note>
T<Note> defltAccent(T<Note> m) {
  return control(Detail::defltAccentControl(), std::move(m));
}

template <class Note>
T<Note> bigAccent(T<Note> m) {
  return control(Detail::bigAccentControl(), std::move(m));
}

// Compositions. `line` plays its musics one after another, `chord` at the same time; both take a
// lazy list (possibly endless), a vector or a braced list.

template <class Note>
T<Note> line(Lazy::List<T<Note>> ms) {
  return Medium::Controlled::List::Serial(std::move(ms));
}

template <class Note>
T<Note> line(std::vector<T<Note>> ms) {
  return line(Lazy::List<T<Note>>::fromVector(std::move(ms)));
}

template <class Note>
T<Note> line(std::initializer_list<T<Note>> ms) {
  return line(Lazy::List<T<Note>>::fromRange(ms));
}

template <class Note>
T<Note> chord(Lazy::List<T<Note>> ms) {
  return Medium::Controlled::List::Parallel(std::move(ms));
}

template <class Note>
T<Note> chord(std::vector<T<Note>> ms) {
  return chord(Lazy::List<T<Note>>::fromVector(std::move(ms)));
}

template <class Note>
T<Note> chord(std::initializer_list<T<Note>> ms) {
  return chord(Lazy::List<T<Note>>::fromRange(ms));
}

namespace Detail {
// m, m, m, ... read on demand; no cell refers back to an earlier one.
template <class Note>
Lazy::List<T<Note>> forever(T<Note> m) {
  return Lazy::cycle(Lazy::List<T<Note>>::cons(std::move(m), {}));
}
}  // namespace Detail

// m without end: a line whose children are produced as they are read. A walk that does not hold
// the line itself runs in constant memory.
template <class Note>
T<Note> repeat(T<Note> m) {
  return line(Detail::forever(std::move(m)));
}

// A line of n times m (none when n is 0 or negative), produced as it is read.
template <class Note>
T<Note> replicate(std::int32_t n, T<Note> m) {
  if (n <= 0) return line(Lazy::List<T<Note>>());
  return line(Lazy::take(static_cast<std::size_t>(n), Detail::forever(std::move(m))));
}

// a then b, and a with b, splicing a line (a chord) operand's children into the result.
template <class Note>
T<Note> serialPair(const T<Note>& a, const T<Note>& b) {
  return Medium::serialPair(a, b);
}

template <class Note>
T<Note> parallelPair(const T<Note>& a, const T<Note>& b) {
  return Medium::parallelPair(a, b);
}

// The named rests: one shared value per note type, built on first use.

namespace Detail {
template <class Note, const Basic::Duration::T& (*duration)()>
const T<Note>& namedRest() {
  static const T<Note> value = Lazy::fullyEvaluated(rest<Note>(duration()));
  return value;
}
}  // namespace Detail

template <class Note>
const T<Note>& bnr() {
  return Detail::namedRest<Note, Basic::Duration::bn>();
}
template <class Note>
const T<Note>& wnr() {
  return Detail::namedRest<Note, Basic::Duration::wn>();
}
template <class Note>
const T<Note>& hnr() {
  return Detail::namedRest<Note, Basic::Duration::hn>();
}
template <class Note>
const T<Note>& qnr() {
  return Detail::namedRest<Note, Basic::Duration::qn>();
}
template <class Note>
const T<Note>& enr() {
  return Detail::namedRest<Note, Basic::Duration::en>();
}
template <class Note>
const T<Note>& snr() {
  return Detail::namedRest<Note, Basic::Duration::sn>();
}
template <class Note>
const T<Note>& tnr() {
  return Detail::namedRest<Note, Basic::Duration::tn>();
}
template <class Note>
const T<Note>& sfnr() {
  return Detail::namedRest<Note, Basic::Duration::sfn>();
}
template <class Note>
const T<Note>& dwnr() {
  return Detail::namedRest<Note, Basic::Duration::dwn>();
}
template <class Note>
const T<Note>& dhnr() {
  return Detail::namedRest<Note, Basic::Duration::dhn>();
}
template <class Note>
const T<Note>& dqnr() {
  return Detail::namedRest<Note, Basic::Duration::dqn>();
}
template <class Note>
const T<Note>& denr() {
  return Detail::namedRest<Note, Basic::Duration::den>();
}
template <class Note>
const T<Note>& dsnr() {
  return Detail::namedRest<Note, Basic::Duration::dsn>();
}
template <class Note>
const T<Note>& dtnr() {
  return Detail::namedRest<Note, Basic::Duration::dtn>();
}
template <class Note>
const T<Note>& ddhnr() {
  return Detail::namedRest<Note, Basic::Duration::ddhn>();
}
template <class Note>
const T<Note>& ddqnr() {
  return Detail::namedRest<Note, Basic::Duration::ddqn>();
}
template <class Note>
const T<Note>& ddenr() {
  return Detail::namedRest<Note, Basic::Duration::dden>();
}

}  // namespace Tunabel::Music
