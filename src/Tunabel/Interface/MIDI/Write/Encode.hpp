#pragma once
// One track chunk straight from a finite group of performance events: the bytes of
//   Midi::Writer::trackChunk(trackFromPfBE(Performance::BackEnd::fromPerformance(convert, events)))
// (Write/Track.hpp), made in one forward pass with machine-integer ticks and no allocation per
// event, appended to a caller's buffer so that a file is assembled without copies; or, for a track
// whose length is not known ahead (`Detail::StreamedTrack`), kept in pieces that are never moved.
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
// A converter may also give a note's fields as plain values, `convert.fields(loudness,
// transposition, note)`, or none when any of them would fail (as `Detail::GMConverter` does): a
// note that converts cleanly then takes no record with a failure slot per field, and any other is
// converted as a record.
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
#include <memory>
#include <optional>
#include <ranges>
#include <span>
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

// Where an encoder's chunk goes: room made ahead of the bytes, `at` where the next one goes and
// `end` the end of the room. The chunk so far is `at - origin` bytes, counted in addresses, so
// that one count spans pieces.
struct Room {
  std::uint8_t* at = nullptr;
  std::uint8_t* end = nullptr;
  std::uintptr_t origin = 0;

  std::uint64_t written() const { return reinterpret_cast<std::uintptr_t>(at) - origin; }
};

// The end of a caller's buffer, grown at least twofold: the chunk in one piece.
class Appended : public Room {
 public:
  // `room` bytes are made at the start.
  Appended(Midi::Writer::Bytes& out, std::size_t room) : out_(out), start_(out.size()) {
    out_.resize(start_ + room);
    point(start_);
  }

  // Room for at least `bytes` more.
  void grow(std::size_t bytes) {
    const auto written = static_cast<std::size_t>(at - out_.data());
    out_.resize(std::max(written + bytes, 2 * out_.size()));
    point(written);
  }

  // The chunk's first byte; the chunk ends at `at`.
  std::uint8_t* first() { return out_.data() + start_; }
  void close() { out_.resize(static_cast<std::size_t>(at - out_.data())); }

 private:
  void point(std::size_t written) {
    at = out_.data() + written;
    end = out_.data() + out_.size();
    origin = reinterpret_cast<std::uintptr_t>(out_.data() + start_);
  }

  Midi::Writer::Bytes& out_;
  std::size_t start_;
};

// Pieces of their own, twice as large each time up to `largestPiece`, never moved once written: a
// chunk of unknown length grows without copies, and each byte's memory is touched once. The pieces
// of a chunk let go of are kept for the next chunks of the thread, up to `keptBytes`: a program
// that writes file after file reuses that memory, where the system's allocator gave it back and
// took fresh pages again for every file (a tenth of the time of a file of a million notes).
class Pieced : public Room {
 public:
  static constexpr std::size_t firstPiece = std::size_t{4} << 10;
  static constexpr std::size_t largestPiece = std::size_t{1} << 20;
  static constexpr std::size_t keptBytes = std::size_t{32} << 20;

  Pieced() { add(firstPiece); }
  Pieced(Pieced&&) noexcept = default;
  Pieced& operator=(Pieced&&) = delete;
  ~Pieced() {
    for (Piece& piece : pieces_) Kept::give(std::move(piece));
  }

  // A new piece of at least twice `bytes`: an event asks for room for every waiting off, which may
  // pass half a piece, and writes a few bytes; a piece of just that much would hold a note or two.
  void grow(std::size_t bytes) {
    close();
    add(std::max(2 * bytes, std::min(2 * pieces_.back().capacity, largestPiece)));
  }

  std::uint8_t* first() { return pieces_.front().bytes.get(); }
  void close() { pieces_.back().size = static_cast<std::size_t>(at - pieces_.back().bytes.get()); }

  // The chunk in order, once closed.
  template <class F>
  void forEach(const F& f) const {
    for (const Piece& piece : pieces_)
      f(std::span<const std::uint8_t>(piece.bytes.get(), piece.size));
  }

 private:
  struct Piece {
    std::unique_ptr<std::uint8_t[]> bytes;  // not zeroed: only what was written is read
    std::size_t size = 0;
    std::size_t capacity = 0;
  };

  // The pieces kept by a thread: a chunk asks for the same sizes as the one before it.
  class Kept {
   public:
    // Keeps the piece while there is room, or frees it.
    static void give(Piece&& piece) {
      Kept* kept = mine();
      if (!kept || !piece.bytes || kept->held_ + piece.capacity > keptBytes) return;
      kept->held_ += piece.capacity;
      piece.size = 0;
      kept->pieces_.push_back(std::move(piece));
    }
    // The smallest kept piece of at least `capacity` bytes, or a new one of `capacity`.
    static Piece take(std::size_t capacity) {
      Kept* kept = mine();
      if (!kept) return fresh(capacity);
      auto& pieces = kept->pieces_;
      auto best = pieces.end();
      for (auto it = pieces.begin(); it != pieces.end(); ++it)
        if (it->capacity >= capacity && (best == pieces.end() || it->capacity < best->capacity))
          best = it;
      if (best == pieces.end()) return fresh(capacity);
      Piece piece = std::move(*best);
      pieces.erase(best);
      kept->held_ -= piece.capacity;
      return piece;
    }

    ~Kept() { ended = true; }

   private:
    // The thread's kept pieces; none once they were let go of as the thread ends, for chunks
    // written by destructors that run after that (`ended` is plain data, readable to the end).
    static Kept* mine() {
      thread_local Kept kept;
      return ended ? nullptr : &kept;
    }
    static Piece fresh(std::size_t capacity) {
      return {std::unique_ptr<std::uint8_t[]>(new std::uint8_t[capacity]), 0, capacity};
    }

    static inline thread_local bool ended = false;
    std::vector<Piece> pieces_;
    std::size_t held_ = 0;
  };

  void add(std::size_t capacity) {
    const std::uint64_t before = pieces_.empty() ? 0 : written();
    pieces_.push_back(Kept::take(capacity));
    at = pieces_.back().bytes.get();
    end = at + pieces_.back().capacity;
    origin = reinterpret_cast<std::uintptr_t>(at) - before;
  }

  std::vector<Piece> pieces_;
};

// Writes through a pointer into room made ahead of the messages: an event makes room for all it
// can write (its two messages and every waiting off), so a message needs no check.
template <class Time, class Out>
class TrackEncoder {
 public:
  TrackEncoder(Out out, std::uint64_t largestBody)
      : out_(std::move(out)), largestBody_(largestBody) {
    Midi::Writer::Bytes start;
    bodyStart_ = Midi::Writer::beginTrackChunk(start);
    Midi::Writer::appendTicks(start, 0);
    Midi::Writer::appendEvent(start, Midi::File::SetTempo{Midi::File::Tempo(500000)});
    roomFor(start.size());
    out_.at = std::copy(start.begin(), start.end(), out_.at);
    checkBody();
  }

  const Out& out() const { return out_; }

  // A note with a field that fails meets the failure that the lazy route meets first.
  void event(const Time& delay, const Time& duration, const Note::T& note) {
    if (!Note::readable(note)) [[unlikely]]
      readAsTheLazyRoute(note);
    event(delay, duration, Note::readFields(note));
  }

  void event(const Time& delay, const Time& duration, const Note::Fields& note) {
    const Midi::Message::Channel channel = note.channel;
    const Midi::Message::Program program = note.program;
    const Midi::Message::Pitch key = note.pitch;
    auto& current = programs_[static_cast<std::size_t>(Midi::Message::fromChannel(channel))];
    const bool change = current != program;
    current = program;
    makeRoom(waiting_.size() + 2);
    const ShortMessage on = ShortMessage::noteOn(channel, key, note.velocityOn);
    if (change) {
      pass({delay, ShortMessage::programChange(channel, program), waiting_.size()});
      pass({Time{}, on, waiting_.size()});
    } else {
      pass({delay, on, waiting_.size()});
    }
    if (placed_) dropPlaced();
    waiting_.push_back({duration, ShortMessage::noteOff(channel, key, note.velocityOff), false});
  }

  // A timed performance event, its MIDI note made by `convert` from (loudness, transposition,
  // note): its fields, when `convert` gives them and none fails, else the record.
  template <class Convert, class Timed>
  void event(const Convert& convert, const Timed& timed) {
    const auto& e = timed.body;
    if constexpr (requires { convert.fields(e.eventDynamics, e.eventTranspose, e.eventNote); }) {
      const auto fields = convert.fields(e.eventDynamics, e.eventTranspose, e.eventNote);
      if (fields) [[likely]]
        return event(timed.delay, e.eventDur, *fields);
    }
    event(timed.delay, e.eventDur, convert(e.eventDynamics, e.eventTranspose, e.eventNote));
  }

  // The input ends at each waiting off from the newest on: the offs still waiting leave in turn.
  void finish() {
    makeRoom(waiting_.size() + 1);  // End of Track is shorter than a message
    for (std::size_t i = waiting_.size(); i-- > 0;) {
      if (waiting_[i].placed) continue;
      waiting_[i].placed = true;
      pass({std::move(waiting_[i].left), waiting_[i].off, i});
    }
    out_.at = std::copy(Midi::Writer::endOfTrack.begin(), Midi::Writer::endOfTrack.end(), out_.at);
    Midi::Writer::putChunkLength(out_.first() + bodyStart_ - 4,
                                 static_cast<std::uint32_t>(out_.written() - bodyStart_));
    out_.close();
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

  // Room for `messages` more messages with their deltas.
  void makeRoom(std::size_t messages) {
    roomFor(messages * (Midi::Writer::longestTicks + Midi::Writer::longestMessage));
  }
  void roomFor(std::size_t bytes) {
    if (static_cast<std::size_t>(out_.end - out_.at) < bytes) [[unlikely]]
      out_.grow(bytes);
  }

  void checkBody() const {
    Midi::Writer::checkTrackBody(out_.written() - bodyStart_, largestBody_);
  }

  // Runs the message and every off it sends ahead of itself out of the chain, in stream order: an
  // off that leaves goes on first, the message after it is kept on the stack.
  void pass(PassingMessage<Time> m) {
    for (;;) {
      while (m.below > 0) {
        WaitingOff<Time>& w = waiting_[--m.below];
        if (w.placed) continue;
        Time after{};  // the message's delay after the off: none when they are at one time
        if (w.left < m.delay) {
          after = m.delay - w.left;
        } else if (m.delay < w.left) {
          w.left = w.left - m.delay;
          continue;
        } else if (!precedes(w.off, m.message)) {
          w.left = Time{};
          continue;
        }
        w.placed = placed_ = true;
        if (m.below == 0) {  // the off has nothing older to pass: it goes out, then the message
          write(w.left, w.off);
          m.delay = std::move(after);
          continue;
        }
        pending_.push_back({std::move(after), m.message, m.below});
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
    out_.at = message.put(Midi::Writer::putTicks(out_.at, ticks.ticks));
    checkBody();
  }

  Out out_;
  std::size_t bodyStart_ = 0;  // in the chunk
  std::uint64_t largestBody_;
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
  const std::size_t least = out.size() + room;
  if (out.capacity() < least) out.reserve(std::max(least, 2 * out.capacity()));
  TrackEncoder<Time, Appended> encoder(Appended(out, room), largestBody);
  for (const auto& timed : events) encoder.event(convert, timed);
  encoder.finish();
  rollback.keep();
}

// A track chunk encoded event by event as a group's events come, in pieces, for writers that read
// several groups at once. A failure is kept, and thrown when the chunk is handed on, so that the
// tracks' failures are met in track order, as when each is encoded whole in its turn; a track that
// failed takes no more events and lets go of its bytes.
template <class Time>
class StreamedTrack {
 public:
  StreamedTrack() { encoder_.emplace(Pieced(), Midi::Writer::largestBody); }
  // Moved, never copied: the pieces stay where they are.
  StreamedTrack(const StreamedTrack&) = delete;
  StreamedTrack& operator=(const StreamedTrack&) = delete;
  StreamedTrack(StreamedTrack&&) noexcept = default;
  StreamedTrack& operator=(StreamedTrack&&) noexcept = default;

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

  // Hands the whole chunk to `sink` piece by piece, once finished, and lets go of it; or throws
  // the failure met on the way.
  void handOn(const Midi::Writer::Sink& sink) {
    if (failure_) std::rethrow_exception(failure_);
    encoder_->out().forEach(sink);
    encoder_.reset();
  }

 private:
  void fail() {
    failure_ = std::current_exception();
    encoder_.reset();
  }

  std::optional<TrackEncoder<Time, Pieced>> encoder_;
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
