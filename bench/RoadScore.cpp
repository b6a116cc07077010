#include "RoadScore.hpp"

#include <array>
#include <cstddef>
#include <ranges>
#include <string>

#include "Lazy/List.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Random/Generator.hpp"
#include "Tunabel/Basic/Duration.hpp"
#include "Tunabel/Melody.hpp"
#include "Tunabel/Melody/Standard.hpp"
#include "Tunabel/Music.hpp"

namespace Bench::Road {

namespace {

namespace D = Tunabel::Basic::Duration;
namespace Melody = Tunabel::Melody;
namespace Music = Tunabel::Music;
namespace Standard = Tunabel::Melody::Standard;
using Midi::GeneralMidi::Instrument;
using Tunabel::Basic::Pitch::Class;

constexpr std::int32_t highestDegree = 14;

// Eighths half of the time, quarters three times in ten, dotted quarters the rest.
constexpr std::array<std::uint8_t, 10> lengths = {1, 1, 1, 1, 1, 2, 2, 2, 3, 3};
constexpr std::array<std::int32_t, 6> steps = {-2, -1, -1, 1, 1, 2};

std::vector<Item> walk(std::int64_t notes, std::uint64_t seed, std::int64_t restEvery,
                       std::uint8_t entry) {
  // SplitMix64 bits drawn in turn: a fixed sequence, the same on every machine.
  ::Random::SplitMix64 random(seed);
  std::vector<Item> items;
  items.reserve(static_cast<std::size_t>(notes + notes / restEvery + 1));
  if (entry > 0 && notes > 0) items.push_back({entry, true, 0});
  std::int32_t degree = 7;
  for (std::int64_t i = 0; i < notes; ++i) {
    const std::uint64_t r = ::Random::draw(random);
    degree += steps[(r >> 8) % steps.size()];
    if (degree < 0) degree = -degree;
    if (degree > highestDegree) degree = 2 * highestDegree - degree;
    items.push_back({lengths[r % lengths.size()], false, static_cast<std::uint8_t>(degree)});
    if ((i + 1) % restEvery == 0)
      items.push_back({static_cast<std::uint8_t>((r >> 16) % 2 + 1), true, 0});
  }
  return items;
}

// The scale from G: classes, semitones above G, and whether the step is in the next octave (the
// octave of a pitch begins at C).
constexpr std::array<Class, 7> classes = {Class::G, Class::A, Class::B, Class::C,
                                          Class::D, Class::E, Class::Fs};
constexpr std::array<std::int32_t, 7> semitones = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<std::int32_t, 7> nextOctave = {0, 0, 0, 1, 1, 1, 1};

// The lowest G: octave 0 (key 55) for the clarinet, octave 1 (key 67) for the violin.
constexpr std::int32_t clarinetOctave = 0, violinOctave = 1;

std::int32_t octave(std::int32_t lowest, std::uint8_t degree) {
  return lowest + degree / 7 + nextOctave[degree % 7];
}

std::uint8_t key(std::int32_t lowest, std::uint8_t degree) {
  return static_cast<std::uint8_t>(12 * lowest + 55 + 12 * (degree / 7) + semitones[degree % 7]);
}

const D::T& duration(std::uint8_t eighths) {
  return eighths == 1 ? D::en() : eighths == 2 ? D::qn() : D::dqn();
}

// The voice as General MIDI music written directly: tones of velocity 1 (the standard attributes'
// velocity), the song's way of giving each note its instrument once.
Music::GeneralMIDI::T voice(Instrument instrument, const std::vector<Item>& items,
                            std::int32_t lowest) {
  using Note = Music::Rhythmic::GeneralMidiNote;
  const auto element = [&](const Item& item) {
    return item.rest ? Music::rest<Note>(duration(item.eighths))
                     : Music::atom<Note>(
                           duration(item.eighths),
                           Note(1, Music::Rhythmic::Tone(instrument, {octave(lowest, item.degree),
                                                                      classes[item.degree % 7]})));
  };
  // Made straight into the line's cells, with no vector of them on the way.
  return Music::changeTempo(Ratio::Rational(2),
                            Music::line(Lazy::List<Music::GeneralMIDI::T>::fromRange(
                                items | std::views::transform(element))));
}

constexpr std::uint32_t ticksPerEighth = 48;

std::vector<NoteTime> noteTimes(const std::vector<Item>& items, std::int32_t lowest) {
  std::vector<NoteTime> result;
  result.reserve(items.size());
  std::uint32_t now = 0;
  for (const Item& item : items) {
    const std::uint32_t end = now + ticksPerEighth * item.eighths;
    if (!item.rest) result.push_back({now, end, key(lowest, item.degree)});
    now = end;
  }
  return result;
}

struct Track {
  const std::vector<NoteTime>& notes;
  std::uint8_t program;
};

// The voices that play, in track order; channels follow the same order.
std::vector<Track> tracks(const Times& times) {
  std::vector<Track> result;
  if (!times.clarinet.empty()) result.push_back({times.clarinet, 71});
  if (!times.violin.empty()) result.push_back({times.violin, 40});
  return result;
}

void appendDelta(Midi::Writer::Bytes& out, std::uint32_t delta) {
  std::uint8_t digits[5];
  int n = 0;
  do {
    digits[n++] = static_cast<std::uint8_t>(delta & 0x7F);
    delta >>= 7;
  } while (delta != 0);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(digits[--n] | 0x80));
  out.push_back(digits[0]);
}

void appendTrack(Midi::Writer::Bytes& out, const Track& track, std::uint8_t channel) {
  out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
  const std::size_t start = out.size();
  out.insert(out.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us a quarter
  const std::uint8_t on = 0x90 | channel, off = 0x80 | channel;
  std::uint32_t now = track.notes.front().on;
  appendDelta(out, now);
  out.insert(out.end(), {static_cast<std::uint8_t>(0xC0 | channel), track.program});
  for (const NoteTime& note : track.notes) {
    appendDelta(out, note.on - now);
    out.insert(out.end(), {on, note.key, 64});
    appendDelta(out, note.off - note.on);
    out.insert(out.end(), {off, note.key, 64});
    now = note.off;
  }
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  const auto length = static_cast<std::uint32_t>(out.size() - start);
  for (int i = 0; i < 4; ++i)
    out[start - 4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

// The ABC spelling of a note of the key of G (F stands for F sharp): octave 1 (middle C's) in
// capitals, octave 2 in small letters, a comma for each octave below, an apostrophe for each above.
void abcNote(std::ostream& out, std::int32_t octave, Class c) {
  static constexpr std::array<char, 7> letters = {'G', 'A', 'B', 'C', 'D', 'E', 'F'};
  char letter = 'G';
  for (std::size_t i = 0; i < classes.size(); ++i)
    if (classes[i] == c) letter = letters[i];
  out << static_cast<char>(octave >= 2 ? letter - 'A' + 'a' : letter);
  for (std::int32_t o = octave; o < 1; ++o) out << ',';
  for (std::int32_t o = octave; o > 2; --o) out << '\'';
}

void abcVoice(std::ostream& out, int number, int program, const std::vector<Item>& items,
              std::int32_t lowest) {
  out << "V:" << number << "\n%%MIDI program " << program << '\n';
  std::size_t i = 0;
  for (const Item& item : items) {
    if (item.rest)
      out << 'z';
    else
      abcNote(out, octave(lowest, item.degree), classes[item.degree % 7]);
    if (item.eighths > 1) out << static_cast<int>(item.eighths);
    ++i;
    out << (i % 32 == 0 ? "|\n" : i % 8 == 0 ? "|" : " ");
  }
  out << "|]\n";
}

}  // namespace

Score generate(std::int64_t notes) {
  return {walk((notes + 1) / 2, 1, 7, 0), walk(notes / 2, 2, 5, 2)};
}

Tunabel::Music::GeneralMIDI::T music(const Score& score) {
  return Music::chord({voice(Instrument::Clarinet, score.clarinet, clarinetOctave),
                       voice(Instrument::Violin, score.violin, violinOctave)});
}

Times times(const Score& score) {
  return {noteTimes(score.clarinet, clarinetOctave), noteTimes(score.violin, violinOctave)};
}

Midi::Writer::Bytes plainBytes(const Times& times) {
  const auto playing = tracks(times);
  Midi::Writer::Bytes out;
  out.reserve(14 + 30 * playing.size() + 10 * (times.clarinet.size() + times.violin.size()));
  out.insert(out.end(), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0,
                         static_cast<std::uint8_t>(playing.size()), 0, 96});
  for (std::size_t i = 0; i < playing.size(); ++i)
    appendTrack(out, playing[i], static_cast<std::uint8_t>(i));
  return out;
}

void writeCsv(const Times& times, std::ostream& out) {
  const auto playing = tracks(times);
  out << "0, 0, Header, 1, " << playing.size() << ", 96\n";
  for (std::size_t i = 0; i < playing.size(); ++i) {
    const std::string track = std::to_string(i + 1) + ", ";
    const std::string channel = ", " + std::to_string(i) + ", ";
    const auto& notes = playing[i].notes;
    out << track << "0, Start_track\n" << track << "0, Tempo, 500000\n";
    out << track << notes.front().on << ", Program_c" << channel
        << static_cast<int>(playing[i].program) << '\n';
    for (const NoteTime& note : notes) {
      out << track << note.on << ", Note_on_c" << channel << static_cast<int>(note.key) << ", 64\n";
      out << track << note.off << ", Note_off_c" << channel << static_cast<int>(note.key)
          << ", 64\n";
    }
    out << track << notes.back().off << ", End_track\n";
  }
  out << "0, 0, End_of_file\n";
}

void writeAbc(const Score& score, std::ostream& out) {
  // The unit note is the eighth; at 120 quarters a minute it lasts a quarter second, as in the
  // file.
  out << "X:1\nT:Road benchmark\nM:none\nL:1/8\nQ:1/4=120\nK:G\n";
  if (!score.clarinet.empty()) abcVoice(out, 1, 71, score.clarinet, clarinetOctave);
  if (!score.violin.empty()) abcVoice(out, 2, 40, score.violin, violinOctave);
}

}  // namespace Bench::Road
