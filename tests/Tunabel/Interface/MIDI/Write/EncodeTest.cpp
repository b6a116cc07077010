#include "Tunabel/Interface/MIDI/Write/Encode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Midi/Writer.hpp"
#include "Ratio/Rational.hpp"
#include "Testing/Failure.hpp"
#include "Testing/HeapCount.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Interface/MIDI/Write/Fixture.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
#include "Tunabel/Performance/BackEnd.hpp"

namespace {

namespace W = Tunabel::Interface::MIDI::Write;
namespace N = Tunabel::Interface::MIDI::Note;
namespace BE = Tunabel::Performance::BackEnd;
namespace P = Tunabel::Performance;
namespace M = Midi::Message;
using Bytes = Midi::Writer::Bytes;
using Ratio::Rational;
using Support::Fallible;
using WriteTest::hex;

// A performance note that names its MIDI fields; a value out of range makes that field fail.
struct Spec {
  int channel, program, key, velocityOn, velocityOff;
};

// The transposition moves the key, so it is seen to reach the note function.
N::T convert(float, std::int32_t transposition, const Spec& s) {
  return N::Cons(Fallible<M::Velocity>::attempt([&] { return M::toVelocity(s.velocityOn); }),
                 Fallible<M::Velocity>::attempt([&] { return M::toVelocity(s.velocityOff); }),
                 Fallible<M::Channel>::attempt([&] { return M::toChannel(s.channel); }),
                 Fallible<M::Program>::attempt([&] { return M::toProgram(s.program); }),
                 Fallible<M::Pitch>::attempt([&] { return M::toPitch(s.key + transposition); }));
}
const auto converter = [](const float& loudness, std::int32_t transposition, const Spec& s) {
  return convert(loudness, transposition, s);
};

// The same converter giving the fields of a note when none fails, which the encoder then takes
// instead of the record.
struct FieldsConverter {
  N::T operator()(float loudness, std::int32_t transposition, const Spec& s) const {
    return convert(loudness, transposition, s);
  }
  std::optional<N::Fields> fields(float loudness, std::int32_t transposition, const Spec& s) const {
    const N::T note = convert(loudness, transposition, s);
    if (!N::readable(note)) return std::nullopt;
    return N::readFields(note);
  }
};

// An event in exact terms, made into any time type; an infinite time only in floating point.
struct Played {
  Rational delay, duration;
  Spec spec;
  std::int32_t transposition = 0;
  bool infiniteDelay = false, infiniteDuration = false;
};

template <class Time>
using Timed = EventList::Timed<Time, P::Event<Time, float, Spec>>;

template <class Time>
using NumberOf = typename W::Detail::TimeNumber<Time>::Number;

template <class Time>
Time timeOf(const Rational& x, bool infinite) {
  if constexpr (std::floating_point<NumberOf<Time>>)
    if (infinite)
      return W::Detail::TimeNumber<Time>::from(std::numeric_limits<NumberOf<Time>>::infinity());
  return P::Number<Time>::fromRational(x);
}

template <class Time>
std::vector<Timed<Time>> eventsOf(const std::vector<Played>& played) {
  std::vector<Timed<Time>> events;
  for (const Played& p : played)
    events.push_back(
        {timeOf<Time>(p.delay, p.infiniteDelay),
         {timeOf<Time>(p.duration, p.infiniteDuration), 1.0f, p.transposition, p.spec}});
  return events;
}

// The lazy route knows only non-negative times; for non-negative values plain times compute the
// same, so the plain encoder is held to the wrapped lazy route.
template <class Time>
struct Reference {
  using type = Time;
};
template <>
struct Reference<float> {
  using type = NonNegative::T<float>;
};
template <>
struct Reference<double> {
  using type = NonNegative::T<double>;
};
template <>
struct Reference<Rational> {
  using type = NonNegative::T<Rational>;
};

// The bytes made, or the failure met.
struct Outcome {
  std::string failure;
  Bytes bytes;
};

template <class Time>
Outcome lazyRoute(const std::vector<Played>& played,
                  std::uint64_t largestBody = Midi::Writer::largestBody) {
  using Ref = typename Reference<Time>::type;
  const auto events = eventsOf<Ref>(played);
  Outcome o;
  o.failure = Testing::failureOf([&] {
    o.bytes = Midi::Writer::Detail::trackChunk(
        W::trackFromPfBE(BE::fromPerformance(converter, P::T<Ref, float, Spec>::fromRange(events))),
        largestBody);
  });
  return o;
}

template <class Time, class Convert = decltype(converter)>
Outcome encoded(const std::vector<Played>& played,
                std::uint64_t largestBody = Midi::Writer::largestBody,
                const Convert& convert = converter) {
  const auto events = eventsOf<Time>(played);
  Outcome o;
  o.failure = Testing::failureOf([&] {
    W::Detail::appendTrackChunk(o.bytes, convert, std::span<const Timed<Time>>(events),
                                largestBody);
  });
  return o;
}

// Whether the lazy route failed. The encoder is held to it with notes as records and as fields.
template <class Time>
bool expectSameOutcome(const std::vector<Played>& played, std::uint64_t largestBody,
                       const std::string& trace) {
  const Outcome expected = lazyRoute<Time>(played, largestBody);
  for (const Outcome& actual : {encoded<Time>(played, largestBody),
                                encoded<Time>(played, largestBody, FieldsConverter{})}) {
    EXPECT_EQ(actual.failure, expected.failure) << trace;
    EXPECT_EQ(hex(actual.bytes), hex(expected.bytes)) << trace;
  }
  return expected.failure != "no failure";
}

Spec plain(int channel, int program, int key) {
  return {channel, program, key, 64, 64};
}

// Seeded groups: delays and durations from a pool rich in zeros and shared instants, notes on a
// few channels, programs and keys so that equal messages and ties between kinds occur; with
// `failing`, now and then a field out of range, a time beyond what a delta holds, an infinite
// time (floating point only) and a small limit on the body.
struct RandomGroup {
  std::vector<Played> played;
  std::uint64_t largestBody = Midi::Writer::largestBody;
};

RandomGroup randomGroup(std::uint64_t seed, bool failing, bool infinities) {
  std::mt19937_64 g(seed);
  const auto pick = [&](std::uint64_t n) { return static_cast<int>(g() % n); };
  const Rational delays[] = {0,
                             0,
                             0,
                             0,
                             Rational(1, 8),
                             Rational(1, 4),
                             Rational(1, 2),
                             1,
                             Rational(1, 3),
                             Rational(2, 3),
                             Rational(1, 7),
                             Rational(1, 384),
                             Rational(1, 192),
                             Rational(5, 384),
                             Rational(3, 2),
                             Rational(3001, 3),
                             Rational(123456, 7)};
  const Rational durations[] = {0,
                                0,
                                Rational(1, 8),
                                Rational(1, 4),
                                Rational(1, 2),
                                1,
                                Rational(1, 3),
                                Rational(1, 384),
                                3,
                                Rational(7, 2),
                                Rational(1, 7),
                                Rational(9, 4)};
  const Rational tooLong(1398102);  // 268435584 ticks
  RandomGroup group;
  const int n = pick(41);
  for (int i = 0; i < n; ++i) {
    Played p{delays[pick(std::size(delays))], durations[pick(std::size(durations))],
             Spec{pick(4) == 0 ? 3 : pick(2), pick(3), 60 + pick(4), pick(2) ? 64 : 100,
                  pick(2) ? 64 : 0},
             pick(4) == 0 ? pick(3) - 1 : 0};
    if (failing) {
      switch (pick(150)) {
        case 0:
          p.spec.channel = 16;
          break;
        case 1:
          p.spec.program = 128;
          break;
        case 2:
          p.spec.key = 200;
          break;
        case 3:
          p.spec.velocityOn = 128;
          break;
        case 4:
          p.spec.velocityOff = -1;
          break;
        case 5:
          p.delay = tooLong;
          break;
        case 6:
          p.duration = tooLong;
          break;
        case 7:
          p.infiniteDelay = infinities;
          break;
        case 8:
          p.infiniteDuration = infinities;
          break;
        default:
          break;
      }
    }
    group.played.push_back(p);
  }
  if (failing && pick(4) == 0)
    group.largestBody = 11 + static_cast<std::uint64_t>(pick(12 * n + 1));
  return group;
}

template <class Time>
class Encoding : public ::testing::Test {};
using TimeTypes = ::testing::Types<NonNegative::T<float>, NonNegative::T<double>,
                                   Tunabel::Basic::Duration::T, float, double, Rational>;
TYPED_TEST_SUITE(Encoding, TimeTypes);

TYPED_TEST(Encoding, SameBytesAsTheLazyRoute) {
  for (std::uint64_t seed = 1; seed <= 600; ++seed) {
    const RandomGroup group = randomGroup(seed, false, false);
    expectSameOutcome<TypeParam>(group.played, group.largestBody, "seed " + std::to_string(seed));
    if (this->HasFailure()) return;
  }
}

TYPED_TEST(Encoding, SameFailuresAsTheLazyRoute) {
  int failures = 0, successes = 0;
  for (std::uint64_t seed = 1; seed <= 600; ++seed) {
    const RandomGroup group = randomGroup(seed, true, std::floating_point<NumberOf<TypeParam>>);
    const bool failed = expectSameOutcome<TypeParam>(group.played, group.largestBody,
                                                     "seed " + std::to_string(seed));
    if (this->HasFailure()) return;
    ++(failed ? failures : successes);
  }
  // Both kinds of group are common enough to matter.
  EXPECT_GT(failures, 150);
  EXPECT_GT(successes, 150);
}

// The body after the Set Tempo event, checked to be framed as a track chunk.
std::string body(const Bytes& chunk) {
  const std::string all = hex(chunk);
  const std::string head = "4D 54 72 6B ", tempo = "00 FF 51 03 07 A1 20", end = " 00 FF 2F 00";
  EXPECT_EQ(all.substr(0, head.size()), head);
  EXPECT_EQ(all.substr(head.size() + 12, tempo.size()), tempo);
  EXPECT_EQ(all.substr(all.size() - end.size()), end);
  const std::size_t from = head.size() + 12 + tempo.size() + 1;
  const std::size_t to = all.size() - end.size();
  return from >= to ? "" : all.substr(from, to - from);
}

struct Fixture {
  std::string name;
  std::vector<Played> played;
  std::string body;
};

// Times in whole units are 192 ticks (81 40); half units 96 (60).
TEST(Encoding, OrderAtOneInstant) {
  const Fixture fixtures[] = {
      {"empty", {}, ""},
      {"a later note's off and an earlier note's off at one instant go by key",
       {{0, 2, plain(0, 0, 64)}, {1, 1, plain(0, 0, 60)}},
       "00 C0 00 00 90 40 40 81 40 90 3C 40 81 40 80 3C 40 00 80 40 40"},
      {"the earlier note's off first when its key is lower",
       {{0, 2, plain(0, 0, 60)}, {1, 1, plain(0, 0, 64)}},
       "00 C0 00 00 90 3C 40 81 40 90 40 40 81 40 80 3C 40 00 80 40 40"},
      {"an off on channel 1 after the program change and note-on of channel 0",
       {{0, 1, plain(1, 0, 60)}, {1, 1, plain(0, 0, 62)}},
       "00 C1 00 00 91 3C 40 81 40 C0 00 00 90 3E 40 00 81 3C 40 81 40 80 3E 40"},
      {"a program change waits for the off on its own channel",
       {{0, 1, plain(0, 0, 60)}, {1, 1, plain(0, 1, 62)}},
       "00 C0 00 00 90 3C 40 81 40 80 3C 40 00 C0 01 00 90 3E 40 81 40 80 3E 40"},
      {"an off held at zero lets a later zero-length note's off by, then leaves before a later "
       "note-on",
       {{0, 1, plain(2, 0, 60)}, {1, 0, plain(0, 0, 60)}, {Rational(1, 2), 0, plain(0, 0, 61)}},
       "00 C2 00 00 92 3C 40 81 40 C0 00 00 90 3C 40 00 80 3C 40 00 82 3C 40 60 90 3D 40 00 80 3D "
       "40"},
      {"the transposition reaches the key",
       {{0, 0, plain(0, 0, 60), 2}},
       "00 C0 00 00 90 3E 40 00 80 3E 40"},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(body(encoded<Tunabel::Basic::Duration::T>(f.played).bytes), f.body);
    EXPECT_EQ(body(encoded<NonNegative::T<float>>(f.played).bytes), f.body);
    EXPECT_EQ(body(lazyRoute<Tunabel::Basic::Duration::T>(f.played).bytes), f.body);
  }
}

struct FailureCase {
  std::string name;
  std::vector<Played> played;
  std::string message;
};

const std::string tooLarge = " ticks exceeds the largest a file can hold, 268435455";

template <class Time>
void expectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoded<Time>(c.played).failure, c.message);
    EXPECT_EQ(lazyRoute<Time>(c.played).failure, c.message);
  }
}

TEST(Encoding, FailuresOfTimes) {
  Played infiniteDelay{0, 1, plain(0, 0, 60)}, infiniteDuration{0, 1, plain(0, 0, 60)};
  infiniteDelay.infiniteDelay = true;
  infiniteDuration.infiniteDuration = true;
  using Float = NonNegative::T<float>;
  expectFailures<Float>({
      {"an infinite delay", {infiniteDelay}, "Write.trackFromPfBE: time is not finite"},
      {"an infinite duration", {infiniteDuration}, "Write.trackFromPfBE: time is not finite"},
      // 192 * 1398101.375 rounds to 2^28 in single precision, which rounds the largest delta
      // up to the same number.
      {"one tick beyond the largest delta in single precision",
       {{Rational(11184811, 8), 0, plain(0, 0, 60)}},
       "Midi.Writer: delta time of 268435456" + tooLarge},
      {"a single-precision tick count written out exactly",
       {{Rational(Ratio::Integer("5000000000000000000000000000")), 0, plain(0, 0, 60)}},
       "Midi.Writer: delta time of 959999984222422080715891933184" + tooLarge},
  });
  using Exact = Tunabel::Basic::Duration::T;
  expectFailures<Exact>({
      {"one tick beyond the largest delta",
       {{Rational(268435456, 192), 0, plain(0, 0, 60)}},
       "Midi.Writer: delta time of 268435456" + tooLarge},
      {"an exact tick count beyond a machine word",
       {{Rational(Ratio::Integer("1180591620717411303424")), 0, plain(0, 0, 60)}},
       "Midi.Writer: delta time of 226673591177742970257408" + tooLarge},
      {"a note-off too far after its note-on",
       {{0, Rational(268435456, 192), plain(0, 0, 60)}},
       "Midi.Writer: delta time of 268435456" + tooLarge},
  });
  // The largest delta fits: FF FF FF 7F.
  EXPECT_EQ(body(encoded<Exact>({{Rational(268435455, 192), 0, plain(0, 0, 60)}}).bytes),
            "FF FF FF 7F C0 00 00 90 3C 40 00 80 3C 40");
  // Plain times may be negative; the writer refuses the negative delta.
  EXPECT_EQ(encoded<Rational>({{0, -1, plain(0, 0, 60)}}).failure,
            "Midi.Writer: negative delta time of -192 ticks");
}

const std::string keyOutOfRange =
    "Pitch: value 200 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})";
const std::string channelOutOfRange =
    "Channel: value 16 outside range (Channel {fromChannel = 0},Channel {fromChannel = 15})";

// A note's fields are read channel, program, then the note-on's and the note-off's (the order of
// key and velocity within a message is the compiler's), and only once the messages that do not
// depend on the note are written.
TEST(Encoding, FailuresOfNotesInTheLazyRoutesOrder) {
  const Spec channelAndKey{16, 0, 200, 64, 64}, programAndKey{0, 128, 200, 64, 64},
      key{0, 0, 200, 64, 64}, velocities{0, 0, 60, 128, -1}, velocityOff{0, 0, 60, 64, -1};
  const Rational huge(1398102);
  expectFailures<NonNegative::T<float>>({
      {"channel before key", {{0, 0, channelAndKey}}, channelOutOfRange},
      {"program before key",
       {{0, 0, programAndKey}},
       "Program: value 128 outside range (Program {fromProgram = 0},Program {fromProgram = 127})"},
      {"key", {{0, 0, key}}, keyOutOfRange},
      {"velocity on before velocity off",
       {{0, 0, velocities}},
       "Velocity: value 128 outside range (Velocity {fromVelocity = 0},Velocity {fromVelocity = "
       "127})"},
      {"velocity off",
       {{0, 0, velocityOff}},
       "Velocity: value -1 outside range (Velocity {fromVelocity = 0},Velocity {fromVelocity = "
       "127})"},
      {"the next note is read before a waiting off is written",
       {{0, huge, plain(0, 0, 60)}, {1, 1, channelAndKey}},
       channelOutOfRange},
      {"a delta already due fails before the next note is read",
       {{huge, 1, plain(0, 0, 60)}, {1, 1, channelAndKey}},
       "Midi.Writer: delta time of 268435584" + tooLarge},
      {"an off due before the next note still waits for that note to be read",
       {{0, huge, plain(0, 0, 60)}, {huge + 1, 1, channelAndKey}},
       channelOutOfRange},
  });
}

// Every limit from nothing to the whole body, the same failure or the same bytes.
TEST(Encoding, TrackBodyLimit) {
  const std::vector<Played> played = {
      {0, 2, plain(0, 0, 64)}, {1, 1, plain(1, 0, 60)}, {Rational(1, 3), 0, plain(0, 1, 61)}};
  const std::uint64_t whole = lazyRoute<Tunabel::Basic::Duration::T>(played).bytes.size() - 8;
  for (std::uint64_t limit = 0; limit <= whole + 1; ++limit)
    expectSameOutcome<Tunabel::Basic::Duration::T>(played, limit, "limit " + std::to_string(limit));
  EXPECT_EQ(encoded<Tunabel::Basic::Duration::T>(played, whole - 1).failure,
            "Midi.Writer: a track body longer than " + std::to_string(whole - 1) +
                " bytes does not fit its length field");
}

// The chain keeps its messages as bytes: they must order as `Midi::Message::precedes` orders the
// messages, and write as the writer writes them.
TEST(Encoding, ShortMessagesOrderAndWriteAsTheirMessages) {
  using W::Detail::ShortMessage;
  std::vector<std::pair<ShortMessage, M::T>> all;
  for (const int c : {0, 1, 9, 15}) {
    const M::Channel channel = M::toChannel(c);
    for (const int k : {0, 60, 61, 127})
      for (const int v : {0, 64, 127}) {
        const M::Pitch key = M::toPitch(k);
        const M::Velocity velocity = M::toVelocity(v);
        all.push_back(
            {ShortMessage::noteOff(channel, key, velocity), M::noteOff(channel, key, velocity)});
        all.push_back(
            {ShortMessage::noteOn(channel, key, velocity), M::noteOn(channel, key, velocity)});
      }
    for (const int p : {0, 1, 127})
      all.push_back({ShortMessage::programChange(channel, M::toProgram(p)),
                     M::programChange(channel, M::toProgram(p))});
  }
  for (const auto& [shortA, a] : all) {
    Bytes written(Midi::Writer::longestMessage);
    written.resize(static_cast<std::size_t>(shortA.put(written.data()) - written.data()));
    Bytes expected;
    Midi::Writer::appendMessage(expected, a);
    ASSERT_EQ(hex(written), hex(expected));
    for (const auto& [shortB, b] : all)
      ASSERT_EQ(precedes(shortA, shortB), M::precedes(a, b))
          << Text::show(a) << " against " << Text::show(b);
  }
}

// A chunk goes after what the buffer holds; a failed one leaves the buffer as it was.
TEST(Encoding, AppendsToTheCallersBuffer) {
  using Exact = Tunabel::Basic::Duration::T;
  const auto good = eventsOf<Exact>({{0, 1, plain(0, 0, 60)}});
  const auto bad = eventsOf<Exact>({{0, 1, plain(0, 0, 60)}, {1, 1, plain(16, 0, 60)}});
  Bytes out = {1, 2, 3};
  W::appendTrackChunk(out, converter, std::span<const Timed<Exact>>(good));
  const Bytes chunk = lazyRoute<Exact>({{0, 1, plain(0, 0, 60)}}).bytes;
  Bytes expected = {1, 2, 3};
  expected.insert(expected.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(Testing::failureOf(
                [&] { W::appendTrackChunk(out, converter, std::span<const Timed<Exact>>(bad)); }),
            channelOutOfRange);
  EXPECT_EQ(out, expected);
}

// A streamed track with many notes sounding asks, at each note, for room for all their offs and
// writes a few bytes: a new piece must hold many such notes, not one.
TEST(Encoding, PiecesOutgrowTheRoomAskedFor) {
  W::Detail::Pieced room;
  const std::size_t asked = 3 * W::Detail::Pieced::largestPiece / 2;
  Bytes expected;
  for (int note = 0; note < 100; ++note) {
    if (static_cast<std::size_t>(room.end - room.at) < asked) room.grow(asked);
    for (int i = 0; i < 7; ++i) expected.push_back(static_cast<std::uint8_t>(note + i));
    room.at = std::copy(expected.end() - 7, expected.end(), room.at);
  }
  room.close();
  Bytes written;
  int pieces = 0;
  room.forEach([&](std::span<const std::uint8_t> piece) {
    written.insert(written.end(), piece.begin(), piece.end());
    ++pieces;
  });
  EXPECT_EQ(written, expected);
  EXPECT_LE(pieces, 2);  // the first, too small for what is asked, and one more
}

// The pieces of a chunk let go of serve the next chunks of the thread: a program that writes file
// after file takes no fresh memory for them. What is kept is bounded, and freed with the thread.
TEST(Encoding, PiecesOfAChunkLetGoOfServeTheNext) {
  using W::Detail::Pieced;
  const auto starts = [](int pieces) {
    std::set<const std::uint8_t*> seen;
    Pieced room;
    seen.insert(room.at);
    for (int i = 1; i < pieces; ++i) {
      room.grow(1);
      seen.insert(room.at);
    }
    return seen;
  };
  const std::ptrdiff_t before = Testing::liveHeapBlocks();
  std::thread([&] {
    const auto first = starts(16);
    EXPECT_EQ(starts(16), first);
    // Far more than is kept: at most `keptBytes` stay, most of them in pieces of the largest size.
    const std::ptrdiff_t held = Testing::liveHeapBlocks();
    const int many = static_cast<int>(2 * Pieced::keptBytes / Pieced::largestPiece);
    (void)starts(many);
    EXPECT_LE(Testing::liveHeapBlocks() - held,
              static_cast<std::ptrdiff_t>(Pieced::keptBytes / Pieced::largestPiece) + 16);
  }).join();
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}

// A chunk written as a thread ends, after the thread's kept pieces were let go of, takes pieces of
// its own and frees them.
TEST(Encoding, AChunkWrittenAfterTheKeptPiecesEndedFreesItsOwn) {
  using W::Detail::Pieced;
  struct WritesAtTheEnd {
    ~WritesAtTheEnd() {
      Pieced room;
      room.grow(1);
    }
  };
  const std::ptrdiff_t before = Testing::liveHeapBlocks();
  std::thread([] {
    // Made before the kept pieces, so let go of after them.
    thread_local WritesAtTheEnd last;
    (void)&last;
    const Pieced first;
  }).join();
  EXPECT_EQ(Testing::liveHeapBlocks(), before);
}

}  // namespace
