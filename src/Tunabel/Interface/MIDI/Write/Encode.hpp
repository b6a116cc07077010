#pragma once
// One track chunk straight from a finite group of performance events: the bytes of
//   Midi::Writer::trackChunk(trackFromPfBE(Performance::BackEnd::fromPerformance(convert, events)))
// (Write/Track.hpp), made in one forward pass with machine-integer ticks and no allocation per
// event, appended to a caller's buffer so that a file is assembled without copies.
//
// The lazy route inserts each note-off into the expansion of the events after its note. Here the
// note-offs not yet placed wait in a chain, oldest first, each holding its time left relative to
// the last message that passed it. Every message (an event's program change and note-on, or a
// note-off leaving the chain) passes the waiting offs from the newest to the oldest, because an off
// is inserted into a stream that already holds the later notes' offs; at each it is compared and
// subtracted exactly as `Detail::insert` does it:
//   - the off's time t before the message's delay d: the off leaves first, at t, and the message
//     goes on at d - t;
//   - d before t: the message goes on at d, the off waits t - d more;
//   - equal: the off leaves first at t, the message going on at zero, when the off precedes it in
//     the channel message order; otherwise the message goes on at d and the off waits zero more.
// A message past the oldest off is quantised as `Detail::quantise` does (192 ticks per time unit,
// the remainder carried, starting at one half) and encoded as the writer encodes it (its ticks, its
// status bytes; the messages' bytes held to `appendMessage` by a test). So every
// comparison, subtraction and rounding is the lazy route's, in the time type and in its order.
// Messages wait and pass as their bytes in one word, which orders as the messages do, and are
// written through a pointer into room made ahead for each event.
//
// The failures are the lazy route's, met in its order: an event's note is converted and its fields
// read (channel, program, then `Note::toMIDIEvents`) when the event is reached, after every message
// that does not depend on it was written; a time that is not finite fails with
// "Write.trackFromPfBE: time is not finite"; a delta a file cannot hold, and a body too long for
// the length field, with the writer's messages. After a failure `out` is as it was before the call.
//
// Times are those of the lazy route (non-negative float, double or exact fractions) and the plain
// numbers under them, for which a negative time fails as the writer's negative delta.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "EventList/Timed.hpp"
#include "Midi/File.hpp"
#include "Midi/Message.hpp"
#include "Midi/Writer.hpp"
#include "NonNegative/Number.hpp"
#include "Ratio/Rational.hpp"
#include "Support/Fatal.hpp"
#include "Tunabel/Interface/MIDI/Note.hpp"
#include "Tunabel/Performance/Event.hpp"
#include "Tunabel/Performance/Number.hpp"

namespace Tunabel::Interface::MIDI::Write {

namespace Detail {

// The number inside a time type: the time itself, or what a non-negative time wraps.
template <class Time>
struct TimeNumber {
  using Number = Time;
  static const Number& of(const Time& t) { return t; }
  static Time from(Number n) { return n; }
};

template <class N>
struct TimeNumber<NonNegative::T<N>> {
  using Number = N;
  static const Number& of(const NonNegative::T<N>& t) { return t.toNumber(); }
  static NonNegative::T<N> from(N n) { return NonNegative::T<N>::unchecked(std::move(n)); }
};

// The whole part of a quantised time and its tick count. A count a file cannot hold is made into a
// GMP integer only to fail with the writer's message and its exact value.
template <class N>
struct WholeTicks {
  std::uint32_t ticks;
  N whole;
};

template <std::floating_point F>
WholeTicks<F> anyWholeFileTicks(F x) {
  if (!std::isfinite(x)) Support::fatal("Write.trackFromPfBE: time is not finite");
  const F whole = std::floor(x);
  // Compared in double, which holds every count up to the largest (a float rounds it up to 2^28).
  const double ticks = whole;
  if (ticks >= 0 && ticks <= Midi::Writer::largestDelta)
    return {static_cast<std::uint32_t>(ticks), whole};
  return {Midi::Writer::checkedTicks(Midi::File::Delta(ticks)), whole};
}

template <std::floating_point F>
WholeTicks<F> wholeFileTicks(F x) {
  // A positive time below the largest count truncates to its floor, which the count holds exactly
  // (zero keeps its sign through floor, so it takes the general way).
  if (x > F(0) && x < F(Midi::Writer::largestDelta)) [[likely]] {
    const auto ticks = static_cast<std::int32_t>(x);
    return {static_cast<std::uint32_t>(ticks), static_cast<F>(ticks)};
  }
  return anyWholeFileTicks(x);
}

inline WholeTicks<Ratio::Rational> wholeFileTicks(const Ratio::Rational& x) {
  Ratio::Rational whole = Ratio::floor(x);
  const std::optional<std::int64_t> ticks = whole.toWord();
  if (ticks && *ticks >= 0 && *ticks <= Midi::Writer::largestDelta)
    return {static_cast<std::uint32_t>(*ticks), std::move(whole)};
  return {Midi::Writer::checkedTicks(whole.numerator()), std::move(whole)};
}

// A note-off, note-on or program change as its bytes in one word: channel << 24 | status << 16 |
// data bytes, a program change's second one zero. The words order as `Midi::Message::precedes`
// orders these messages: by channel, then by kind (the status bytes rise in the kinds' order),
// then by the fields in order. Held so, a waiting message is copied and compared as an integer.
class ShortMessage {
 public:
  static ShortMessage noteOff(Midi::Message::Channel channel, Midi::Message::Pitch key,
                              Midi::Message::Velocity velocity) {
    return {channel, Midi::Writer::noteOffStatus, key.value(), velocity.value()};
  }
  static ShortMessage noteOn(Midi::Message::Channel channel, Midi::Message::Pitch key,
                             Midi::Message::Velocity velocity) {
    return {channel, Midi::Writer::noteOnStatus, key.value(), velocity.value()};
  }
  static ShortMessage programChange(Midi::Message::Channel channel,
                                    Midi::Message::Program program) {
    return {channel, Midi::Writer::programChangeStatus, program.value(), 0};
  }

  friend bool precedes(ShortMessage a, ShortMessage b) { return a.word_ < b.word_; }

  // Writes the message's bytes at `at`, which has room for `Midi::Writer::longestMessage`;
  // returns their end.
  std::uint8_t* put(std::uint8_t* at) const {
    at[0] = static_cast<std::uint8_t>(word_ >> 16);
    at[1] = static_cast<std::uint8_t>(word_ >> 8);
    at[2] = static_cast<std::uint8_t>(word_);
    return at + ((word_ >> 20 & 0xF) == Midi::Writer::programChangeStatus >> 4 ? 2 : 3);
  }

 private:
  ShortMessage(Midi::Message::Channel channel, std::uint8_t status, std::int32_t first,
               std::int32_t second)
      : word_(static_cast<std::uint32_t>(channel.value()) << 24 |
              static_cast<std::uint32_t>(status | channel.value()) << 16 |
              static_cast<std::uint32_t>(first) << 8 | static_cast<std::uint32_t>(second)) {}

  std::uint32_t word_;
};

// An off waiting in the chain; a placed one has left and lets everything pass unchanged.
template <class Time>
struct WaitingOff {
  Time left;
  ShortMessage off;
  bool placed;
};

// A message on its way out, still to pass the waiting offs below `below` in the chain.
template <class Time>
struct PassingMessage {
  Time delay;
  ShortMessage message;
  std::size_t below;
};

// Writes through a pointer into room made in `out` ahead of the messages: an event makes room
// for all it can write (its two messages and every waiting off), so a message needs no check.
template <class Time>
class TrackEncoder {
 public:
  // `room` bytes are made at the start.
  TrackEncoder(Midi::Writer::Bytes& out, std::size_t room, std::uint64_t largestBody)
      : out_(out), bodyStart_(Midi::Writer::beginTrackChunk(out)), largestBody_(largestBody) {
    Midi::Writer::appendTicks(out_, 0);
    Midi::Writer::appendEvent(out_, Midi::File::SetTempo{Midi::File::Tempo(500000)});
    Midi::Writer::checkTrackBody(out_.size() - bodyStart_, largestBody_);
    const std::size_t written = out_.size();
    out_.resize(written + room);
    at(written);
  }

  // The fields are read in the order of the lazy route's expansion.
  void event(const Time& delay, const Time& duration, const Note::T& note) {
    if (!Note::readable(note)) [[unlikely]]
      readAsTheLazyRoute(note);
    const Midi::Message::Channel channel = Note::channel(note);
    const Midi::Message::Program program = Note::program(note);
    const Midi::Message::Pitch key = Note::pitch(note);
    auto& current = programs_[static_cast<std::size_t>(Midi::Message::fromChannel(channel))];
    const bool change = current != program;
    current = program;
    makeRoom(waiting_.size() + 2);
    const ShortMessage on = ShortMessage::noteOn(channel, key, Note::velocityOn(note));
    if (change) {
      pass({delay, ShortMessage::programChange(channel, program), waiting_.size()});
      pass({Time{}, on, waiting_.size()});
    } else {
      pass({delay, on, waiting_.size()});
    }
    if (placed_) dropPlaced();
    waiting_.push_back(
        {duration, ShortMessage::noteOff(channel, key, Note::velocityOff(note)), false});
  }

  // A timed performance event, its MIDI note made by `convert` from (loudness, transposition,
  // note).
  template <class Convert, class Timed>
  void event(const Convert& convert, const Timed& timed) {
    const auto& e = timed.body;
    event(timed.delay, e.eventDur, convert(e.eventDynamics, e.eventTranspose, e.eventNote));
  }

  // The input ends at each waiting off from the newest on: the offs still waiting leave in turn.
  void finish() {
    makeRoom(waiting_.size());
    for (std::size_t i = waiting_.size(); i-- > 0;) {
      if (waiting_[i].placed) continue;
      waiting_[i].placed = true;
      pass({std::move(waiting_[i].left), waiting_[i].off, i});
    }
    out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    Midi::Writer::endTrackChunk(out_, bodyStart_);
  }

 private:
  // Reads the fields as the lazy route does, so that a note that cannot be read fails with the
  // failure that route meets first.
  static void readAsTheLazyRoute(const Note::T& note) {
    Note::channel(note);
    Note::program(note);
    Note::toMIDIEvents(note);
  }

  // Compacts the chain with no branch per off: which offs were placed follows the times, which no
  // branch predictor foresees.
  void dropPlaced() {
    std::size_t kept = 0;
    for (WaitingOff<Time>& w : waiting_) {
      const bool placed = w.placed;
      waiting_[kept] = std::move(w);
      kept += placed ? 0 : 1;
    }
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(kept), waiting_.end());
    placed_ = false;
  }

  // Room for `messages` more messages with their deltas, at least doubling the buffer if it must
  // grow.
  void makeRoom(std::size_t messages) {
    const std::size_t bytes =
        messages * (Midi::Writer::longestTicks + Midi::Writer::longestMessage);
    if (static_cast<std::size_t>(end_ - at_) >= bytes) [[likely]]
      return;
    const auto written = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(std::max(written + bytes, 2 * out_.size()));
    at(written);
  }

  void at(std::size_t written) {
    body_ = out_.data() + bodyStart_;
    at_ = out_.data() + written;
    end_ = out_.data() + out_.size();
  }

  // Runs the message and every off it sends ahead of itself out of the chain, in stream order: an
  // off that leaves goes on first, the message after it is kept on the stack.
  void pass(PassingMessage<Time> m) {
    for (;;) {
      while (m.below > 0) {
        WaitingOff<Time>& w = waiting_[--m.below];
        if (w.placed) continue;
        if (w.left < m.delay) {
          pending_.push_back({m.delay - w.left, m.message, m.below});
        } else if (m.delay < w.left) {
          w.left = w.left - m.delay;
          continue;
        } else if (precedes(w.off, m.message)) {
          pending_.push_back({Time{}, m.message, m.below});
        } else {
          w.left = Time{};
          continue;
        }
        w.placed = placed_ = true;
        m.delay = std::move(w.left);
        m.message = w.off;
      }
      write(m.delay, m.message);
      if (pending_.empty()) return;
      m = std::move(pending_.back());
      pending_.pop_back();
    }
  }

  void write(const Time& delay, ShortMessage message) {
    using Number = TimeNumber<Time>;
    const Time x = rate_ * delay + carry_;
    WholeTicks<typename Number::Number> ticks = wholeFileTicks(Number::of(x));
    carry_ = x - Number::from(std::move(ticks.whole));
    at_ = message.put(Midi::Writer::putTicks(at_, ticks.ticks));
    Midi::Writer::checkTrackBody(static_cast<std::uint64_t>(at_ - body_), largestBody_);
  }

  Midi::Writer::Bytes& out_;
  std::size_t bodyStart_;
  std::uint64_t largestBody_;
  // Where the body starts, where the next byte goes and the end of the room in `out_`.
  std::uint8_t* body_ = nullptr;
  std::uint8_t* at_ = nullptr;
  std::uint8_t* end_ = nullptr;
  Time rate_ =
      Performance::Number<Time>::fromInteger(2) * Performance::Number<Time>::fromInteger(96);
  Time carry_ = Performance::Number<Time>::fromRational(Ratio::Rational(1, 2));
  // The program of each channel so far; none at the start of a track.
  std::array<std::optional<Midi::Message::Program>, 16> programs_{};
  // Placed offs are dropped from the chain between events, so indices hold while messages pass.
  std::vector<WaitingOff<Time>> waiting_;
  bool placed_ = false;
  std::vector<PassingMessage<Time>> pending_;
};

// Cuts `out` back to its size before the track unless the track was completed.
class Rollback {
 public:
  explicit Rollback(Midi::Writer::Bytes& out) : out_(out), size_(out.size()) {}
  Rollback(const Rollback&) = delete;
  Rollback& operator=(const Rollback&) = delete;
  ~Rollback() {
    if (!kept_) out_.resize(size_);
  }
  void keep() { kept_ = true; }

 private:
  Midi::Writer::Bytes& out_;
  std::size_t size_;
  bool kept_ = false;
};

// `appendTrackChunk` with a smaller limit on the body's size, so that the limit can be tested.
template <class Convert, std::ranges::sized_range Events>
void appendTrackChunk(Midi::Writer::Bytes& out, const Convert& convert, const Events& events,
                      std::uint64_t largestBody) {
  using Time = decltype(std::ranges::range_value_t<Events>::delay);
  Rollback rollback(out);
  // A note takes some ten bytes; growing at least twofold keeps many tracks' growth linear.
  const std::size_t room = 12 * std::ranges::size(events) + 64;
  const std::size_t least = out.size() + room + 32;
  if (out.capacity() < least) out.reserve(std::max(least, 2 * out.capacity()));
  TrackEncoder<Time> encoder(out, room, largestBody);
  for (const auto& timed : events) encoder.event(convert, timed);
  encoder.finish();
  rollback.keep();
}

// A track chunk encoded event by event as a group's events come, for writers that read several
// groups at once. A failure is kept, and thrown when the chunk is asked for, so that the tracks'
// failures are met in track order, as when each is encoded whole in its turn; a track that failed
// takes no more events and lets go of its bytes.
template <class Time>
class StreamedTrack {
 public:
  StreamedTrack() { encoder_.emplace(bytes_, 4096, Midi::Writer::largestBody); }
  StreamedTrack(const StreamedTrack&) = delete;  // the encoder writes into `bytes_`
  StreamedTrack& operator=(const StreamedTrack&) = delete;

  template <class Convert, class Timed>
  void event(const Convert& convert, const Timed& e) {
    if (failure_) return;
    try {
      encoder_->event(convert, e);
    } catch (...) {
      fail();
    }
  }

  void finish() {
    if (failure_) return;
    try {
      encoder_->finish();
    } catch (...) {
      fail();
    }
  }

  // The whole chunk, once finished, or the failure met on the way.
  const Midi::Writer::Bytes& chunk() const {
    if (failure_) std::rethrow_exception(failure_);
    return bytes_;
  }

 private:
  void fail() {
    failure_ = std::current_exception();
    encoder_.reset();
    bytes_ = {};
  }

  Midi::Writer::Bytes bytes_;
  std::optional<TrackEncoder<Time>> encoder_;
  std::exception_ptr failure_;
};

}  // namespace Detail

// The track chunk ("MTrk", length, body, End of Track) of the events, `convert` making each MIDI
// note from (loudness, transposition, note), appended to `out`. The events are any sized range of
// `EventList::Timed<Time, Performance::Event<...>>`, read once in order.
template <class Convert, std::ranges::sized_range Events>
void appendTrackChunk(Midi::Writer::Bytes& out, const Convert& convert, const Events& events) {
  Detail::appendTrackChunk(out, convert, events, Midi::Writer::largestBody);
}

}  // namespace Tunabel::Interface::MIDI::Write
