#pragma once
// One track of a Standard MIDI File from a back-end performance of MIDI notes: a tempo event,
// then for every note a program change where its channel must change program (each track starts
// with no program set), its note-on and its note-off, the times quantised to 192 ticks per unit
// of performance time (96 ticks per quarter note at 500000 microseconds per quarter note).
//
// Built on demand: the events are expanded from the last to the first, each note-off inserted
// into the expansion of the following events (which reads them only up to the note-off's time),
// and quantisation carries one remainder, so an endless performance gives an endless track.
// Times are compared, subtracted and quantised in the performance time type.

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "Lazy/List.hpp"
#include "Midi/File.hpp"
#include "Midi/Message.hpp"
#include "NonNegative/Number.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Fatal.hpp"
#include "Tunabel/Interface/MIDI/Note.hpp"
#include "Tunabel/Performance/BackEnd.hpp"
#include "Tunabel/Performance/Number.hpp"

namespace Tunabel::Interface::MIDI::Write {

namespace Detail {

// The whole ticks of a non-negative time and the time they stand for.
template <std::floating_point F>
std::pair<Midi::File::Delta, NonNegative::T<F>> wholeTicks(const NonNegative::T<F>& x) {
  const F v = x.toNumber();
  if (!std::isfinite(v)) Support::fatal("Write.trackFromPfBE: time is not finite");
  const F whole = std::floor(v);
  return {Midi::File::Delta(static_cast<double>(whole)), NonNegative::T<F>::unchecked(whole)};
}

inline std::pair<Midi::File::Delta, NonNegative::T<Ratio::Rational>> wholeTicks(
    const NonNegative::T<Ratio::Rational>& x) {
  Ratio::Integer whole = Ratio::divMod(x.toNumber().numerator(), x.toNumber().denominator()).first;
  Ratio::Rational asTime(whole);
  return {std::move(whole), NonNegative::T<Ratio::Rational>::unchecked(std::move(asTime))};
}

template <class Time>
using Message = std::pair<Time, Midi::Message::T>;
template <class Time>
using Messages = Lazy::List<Message<Time>>;

// m inserted at relative time t: before the first message of that instant that it precedes in the
// channel message order, else after all of them.
template <class Time>
Messages<Time> insert(Midi::Message::T m, Time t, Messages<Time> xs) {
  return Messages<Time>::delay([m = std::move(m), t = std::move(t), xs = std::move(xs)] {
    const auto* c = xs.uncons();
    if (!c) return Messages<Time>::cons(Message<Time>{t, m}, {});
    const auto& [t1, m1] = c->head.force();
    if (t < t1)
      return Messages<Time>::cons(Message<Time>{t, m},
                                  Messages<Time>::cons(Message<Time>{t1 - t, m1}, c->tail));
    if (t1 < t) return Messages<Time>::cons(Message<Time>{t1, m1}, insert(m, t - t1, c->tail));
    if (Midi::Message::precedes(m, m1))
      return Messages<Time>::cons(Message<Time>{t, m},
                                  Messages<Time>::cons(Message<Time>{Time{}, m1}, c->tail));
    return Messages<Time>::cons(Message<Time>{t1, m1}, insert(m, Time{}, c->tail));
  });
}

using TrackEvent = std::pair<Midi::File::Delta, Midi::File::Event>;

using Programs = std::array<std::optional<Midi::Message::Program>, 16>;

// The messages of the events with the program state before them.
template <class Time>
Messages<Time> expand(Performance::BackEnd::T<Time, Note::T> events, Programs programs) {
  return Messages<Time>::delay([events = std::move(events), programs]() mutable -> Messages<Time> {
    const auto* c = events.uncons();
    if (!c) return {};
    const auto& [delay, event] = c->head.force();
    const Note::T& note = event.eventNote();
    const Midi::Message::Channel channel = Note::channel(note);
    const Midi::Message::Program program = Note::program(note);
    auto& current = programs[static_cast<std::size_t>(Midi::Message::fromChannel(channel))];
    const bool change = current != program;
    current = program;
    auto [on, off] = Note::toMIDIEvents(note);
    Messages<Time> following = insert(std::move(off), event.eventDur(), expand(c->tail, programs));
    if (!change)
      return Messages<Time>::cons(Message<Time>{delay, std::move(on)}, std::move(following));
    return Messages<Time>::cons(
        Message<Time>{delay, Midi::Message::programChange(channel, program)},
        Messages<Time>::cons(Message<Time>{Time{}, std::move(on)}, std::move(following)));
  });
}

// Each delay times the rate plus the carried remainder, rounded down.
template <class Time>
Midi::File::Track quantise(Messages<Time> messages, Time rate, Time carry) {
  return Midi::File::Track::delay([messages = std::move(messages), rate = std::move(rate),
                                   carry = std::move(carry)]() -> Midi::File::Track {
    const auto* c = messages.uncons();
    if (!c) return {};
    const auto& [delay, message] = c->head.force();
    const Time x = rate * delay + carry;
    auto [ticks, whole] = wholeTicks(x);
    return Midi::File::Track::cons(TrackEvent{std::move(ticks), Midi::File::Event(message)},
                                   quantise(c->tail, rate, x - whole));
  });
}

}  // namespace Detail

template <class Time>
Midi::File::Track trackFromPfBE(Performance::BackEnd::T<Time, Note::T> performance) {
  using Number = Performance::Number<Time>;
  const Time rate = Number::fromInteger(2) * Number::fromInteger(96);
  return Midi::File::Track::cons(
      Detail::TrackEvent{Midi::File::Delta(0), Midi::File::SetTempo{Midi::File::Tempo(500000)}},
      Detail::quantise(Detail::expand(std::move(performance), Detail::Programs{}), rate,
                       Number::fromRational(Ratio::Rational(1, 2))));
}

}  // namespace Tunabel::Interface::MIDI::Write
