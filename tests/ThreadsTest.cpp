// The library's constants read by several threads at once. Each is built evaluated through and
// through before it is shared, so that readers only read it: eight threads started together read
// every constant and get what one thread alone gets, also when theirs are the first reads.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Lazy/Evaluate.hpp"
#include "Lazy/List.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Midi/Writer.hpp"
#include "NonNegative/Number.hpp"
#include "Song/Lirvanta3.hpp"
#include "Support/Fallible.hpp"
#include "Text/Show.hpp"
#include "Tunabel/Basic/Tempo.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Render.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Music.hpp"
#include "Tunabel/Music/GeneralMIDI.hpp"
#include "Tunabel/Performance/Default.hpp"
#include "Tunabel/Performance/Fancy.hpp"

namespace {

namespace GeneralMIDI = Tunabel::Music::GeneralMIDI;
namespace InstrumentMap = Tunabel::Interface::MIDI::InstrumentMap;
namespace Music = Tunabel::Music;
namespace Performance = Tunabel::Performance;
using Midi::GeneralMidi::Instrument;
using GmNote = Music::Rhythmic::GeneralMidiNote;
using UnitNote = Tunabel::Melody::Note<Support::Unit>;
using Time = NonNegative::T<float>;

// What a reader gets of a value: the bytes of music rendered, the text form of anything else.
std::string bytes(GeneralMIDI::T music) {
  const auto file =
      Midi::Writer::toBytes(Tunabel::Interface::MIDI::Render::generalMidi(std::move(music)));
  return std::string(file.begin(), file.end());
}
std::string bytes(const Tunabel::Melody::T<Support::Unit>& melody) {
  return bytes(GeneralMIDI::fromMelodyNullAttr(Instrument::Flute, melody));
}
std::string bytes(const Main::Phrase& phrase) {
  return bytes(GeneralMIDI::fromStdMelody(Instrument::Clarinet, Music::line(phrase)));
}

template <class X>
std::string text(const X& x);
template <class X>
std::string text(const Support::Fallible<X>& x);
template <class A, class B>
std::string text(const std::pair<A, B>& x);
template <class X>
std::string text(const Lazy::List<X>& xs);

template <class X>
std::string text(const X& x) {
  return Text::show(x);
}
template <class X>
std::string text(const Support::Fallible<X>& x) {
  return text(x.get());
}
template <class A, class B>
std::string text(const std::pair<A, B>& x) {
  return text(x.first) + " " + text(x.second);
}
template <class X>
std::string text(const Lazy::List<X>& xs) {
  std::string rows;
  for (const X& x : xs) rows += text(x) + "; ";
  return rows;
}

// A shared constant: whether nothing in it is left to evaluate, and what a reader gets of it.
struct Constant {
  std::string name;
  std::function<bool()> evaluated;
  std::function<std::string()> read;
};

template <class X, class Read>
Constant constant(std::string name, const X& (*get)(), Read read) {
  return {std::move(name), [get] { return Lazy::evaluateAll(get()); },
          [get, read] { return read(get()); }};
}

template <class X>
Constant music(std::string name, const X& (*get)()) {
  return constant(std::move(name), get, [](const X& x) { return bytes(x); });
}

template <class X>
Constant shown(std::string name, const X& (*get)()) {
  return constant(std::move(name), get, [](const X& x) { return text(x); });
}

// Performed by the default player, whose context and player are constants of their own; the fancy
// player's are read by every rendering.
std::string performedPlainly(const Performance::Context<Time, float, GmNote>&) {
  std::string events;
  for (const auto& [delay, event] : Performance::Default::floatFromMusic(
           GeneralMIDI::fromMelodyNullAttr(Instrument::Flute, Tunabel::Basic::Tempo::pr12())))
    events += Text::show(delay) + " " + Text::show(event) + "; ";
  return events;
}

const std::vector<Constant>& constants() {
  namespace Melody = Tunabel::Melody;
  static const std::vector<Constant> all = {
      music("Tempo::pr12", &Tunabel::Basic::Tempo::pr12),
      constant("Melody::cMaj", &Melody::cMaj,
               [](const auto& notes) { return bytes(Music::line(notes)); }),
      music("Melody::cMajArp", &Melody::cMajArp),
      music("Melody::cMajChd", &Melody::cMajChd),
      music("Main::openingPhrase1", &Main::openingPhrase1),
      music("Main::openingPhrase2", &Main::openingPhrase2),
      music("Main::refrainPhrase1", &Main::refrainPhrase1),
      music("Main::refrainPhrase2", &Main::refrainPhrase2),
      music("Main::clarinetVoice", &Main::clarinetVoice),
      music("Main::violinVoice", &Main::violinVoice),
      music("Main::song", &Main::song),
      shown("Music::qnr", &Music::qnr<GmNote>),
      shown("Music::dwnr", &Music::dwnr<UnitNote>),
      shown("Music::Detail::defltStaccatoControl", &Music::Detail::defltStaccatoControl),
      shown("Music::Detail::bigAccentControl", &Music::Detail::bigAccentControl),
      shown("Default::player", &Performance::Default::player<Time, float, GmNote>),
      shown("Default::context", &Performance::Default::context<Time, float, GmNote>),
      constant("Default::context performing", &Performance::Default::context<Time, float, GmNote>,
               performedPlainly),
      shown("Fancy::player", &Performance::Fancy::player<Time, float, GmNote>),
      shown("Fancy::context", &Performance::Fancy::context<Time, float, GmNote>),
      shown("InstrumentMap::deflt", &InstrumentMap::deflt),
      shown("InstrumentMap::defltGM", &InstrumentMap::defltGM),
      shown("InstrumentMap::defltCMap", &InstrumentMap::defltCMap),
      shown("InstrumentMap::melodicChannels", &InstrumentMap::melodicChannels),
      shown("Render::gmUpm", &Tunabel::Interface::MIDI::Render::gmUpm),
  };
  return all;
}

constexpr std::size_t threads = 8;

// What each of eight threads read of every constant, each constant read by all of them together.
std::vector<std::vector<std::string>> readTogether() {
  const std::vector<Constant>& all = constants();
  std::vector<std::vector<std::string>> read(threads, std::vector<std::string>(all.size()));
  std::barrier start(threads);
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < threads; ++t)
    readers.emplace_back([&all, &read, &start, t] {
      for (std::size_t c = 0; c < all.size(); ++c) {
        start.arrive_and_wait();
        read[t][c] = all[c].read();
      }
    });
  for (std::thread& reader : readers) reader.join();
  return read;
}

std::vector<std::string> readAlone() {
  std::vector<std::string> read;
  for (const Constant& c : constants()) read.push_back(c.read());
  return read;
}

void expectAgreement(const std::vector<std::vector<std::string>>& read,
                     const std::vector<std::string>& alone, const std::string& round) {
  for (std::size_t t = 0; t < read.size(); ++t)
    for (std::size_t c = 0; c < alone.size(); ++c)
      EXPECT_EQ(read[t][c], alone[c]) << constants()[c].name << ", thread " << t << ", " << round;
}

// Strings handed through a pipe, each after its length.
void send(int fd, const std::string& s) {
  const std::uint64_t size = s.size();
  std::string framed(reinterpret_cast<const char*>(&size), sizeof size);
  framed += s;
  for (std::size_t done = 0; done < framed.size();) {
    const ssize_t n = ::write(fd, framed.data() + done, framed.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<std::size_t>(n);
  }
}

std::string receiveAll(int fd) {
  std::string all;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
  return all;
}

std::vector<std::string> unframe(const std::string& all) {
  std::vector<std::string> items;
  for (std::size_t at = 0; at + sizeof(std::uint64_t) <= all.size();) {
    std::uint64_t size;
    std::memcpy(&size, all.data() + at, sizeof size);
    at += sizeof size;
    items.push_back(all.substr(at, size));
    at += size;
  }
  return items;
}

// A constant is built on its first read, once a process: each round is a new process whose eight
// threads read every constant first, together. One thread then reads them alone.
TEST(Threads, FirstReadsOfSharedConstantsTogetherAgreeWithOneThread) {
  // A first read that is not safe crashed in more than half of such rounds.
  constexpr int rounds = 10;
  std::vector<std::vector<std::string>> handedBack;
  for (int round = 0; round < rounds; ++round) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      for (const auto& thread : readTogether())
        for (const std::string& read : thread) send(channel[1], read);
      _exit(0);
    }
    ::close(channel[1]);
    handedBack.push_back(unframe(receiveAll(channel[0])));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "round " << round << ": "
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status)));
  }
  const std::vector<std::string> alone = readAlone();
  for (int round = 0; round < rounds; ++round) {
    const std::vector<std::string>& items = handedBack[static_cast<std::size_t>(round)];
    ASSERT_EQ(items.size(), threads * alone.size());
    std::vector<std::vector<std::string>> read(threads);
    for (std::size_t t = 0; t < threads; ++t)
      read[t].assign(items.begin() + static_cast<std::ptrdiff_t>(t * alone.size()),
                     items.begin() + static_cast<std::ptrdiff_t>((t + 1) * alone.size()));
    expectAgreement(read, alone, "first reads in round " + std::to_string(round));
  }
}

TEST(Threads, SharedConstantsReadTogetherAgreeWithOneThread) {
  const std::vector<std::string> alone = readAlone();
  constexpr int rounds = 20;
  for (int round = 0; round < rounds; ++round)
    expectAgreement(readTogether(), alone, "round " + std::to_string(round));
}

// A lazy constant, or one whose lazy parts the walk does not reach, fails here.
TEST(SharedConstants, AreBuiltEvaluatedThroughAndThrough) {
  for (const Constant& c : constants()) EXPECT_TRUE(c.evaluated()) << c.name;
}

}  // namespace
