#pragma once
// Performances of rhythmic notes as Standard MIDI Files with one track per instrument (all drums in
// one track), format 1, 96 ticks per quarter note.
//
// The groups come in the order in which their instruments first sound. A group keeps its events in
// performance order at their times: the delay of an event in its group is the sum, left to right,
// of the delays since the group's previous event. Grouping repeats a stable partition of the
// remaining events, so each event's delay in its group is summed exactly as that partition sums it.
// The header counts the tracks, so the whole performance is read (it must be finite) before the
// header is handed on. A file value's tracks are then made one after another, as they are read,
// and the MIDI notes of a track (and their failures) only with it; the writer straight to bytes
// encodes every track while it reads, and meets their failures in the same order.

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "EventList/Timed.hpp"
#include "Lazy/List.hpp"
#include "Midi/File.hpp"
#include "Midi/GeneralMidi.hpp"
#include "Support/Pool.hpp"
#include "Tunabel/Interface/MIDI/InstrumentMap.hpp"
#include "Tunabel/Interface/MIDI/Note.hpp"
#include "Tunabel/Interface/MIDI/Write/Encode.hpp"
#include "Tunabel/Interface/MIDI/Write/Track.hpp"
#include "Tunabel/Music/Rhythmic.hpp"
#include "Tunabel/Performance/BackEnd.hpp"
#include "Tunabel/Performance/Context.hpp"
#include "Tunabel/Performance/Cursor.hpp"

namespace Tunabel::Interface::MIDI::Write {

namespace Detail {

// Reads a lazy performance event by event, as `Performance::Cursor` reads music, releasing the
// cells it has passed. Each event may be moved from until the next is read.
template <class Time, class Dyn, class NoteT>
class ListReader {
 public:
  using Timed = EventList::Timed<Time, Performance::Event<Time, Dyn, NoteT>>;

  explicit ListReader(Performance::T<Time, Dyn, NoteT> events) : rest_(std::move(events)) {}

  Timed* next() {
    const auto* c = rest_.uncons();
    if (!c) return nullptr;
    current_.emplace(c->head.force());
    auto tail = c->tail;
    rest_ = std::move(tail);
    return &*current_;
  }

 private:
  Performance::T<Time, Dyn, NoteT> rest_;
  std::optional<Timed> current_;
};

template <class Time, class Dyn, class NoteT>
ListReader<Time, Dyn, NoteT> reader(Performance::T<Time, Dyn, NoteT> events) {
  return ListReader<Time, Dyn, NoteT>(std::move(events));
}

template <class Time, class Dyn, class NoteT>
Performance::Cursor<Time, Dyn, NoteT> reader(Performance::Cursor<Time, Dyn, NoteT> cursor) {
  return cursor;
}

// Events kept in blocks of a few KiB taken from the node pool as they come: nothing is copied as
// a group grows.
template <class X>
class Blocks {
  static_assert(alignof(X) <= Support::Pool::granule);

 public:
  using value_type = X;
  // A power of two, so that finding an element's block is a shift.
  static constexpr std::size_t perBlock =
      std::bit_floor(std::max<std::size_t>(1, Support::Pool::largest / sizeof(X)));
  static constexpr std::size_t blockBytes = perBlock * sizeof(X);

  class iterator {
   public:
    using value_type = X;
    using difference_type = std::ptrdiff_t;
    using reference = const X&;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    iterator(X* const* blocks, std::size_t i) : blocks_(blocks), i_(i) {}
    const X& operator*() const { return blocks_[i_ / perBlock][i_ % perBlock]; }
    const X* operator->() const { return &**this; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++i_;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

   private:
    X* const* blocks_ = nullptr;
    std::size_t i_ = 0;
  };

  Blocks() = default;
  Blocks(Blocks&& other) noexcept
      : blocks_(std::move(other.blocks_)),
        size_(std::exchange(other.size_, 0)),
        free_(std::exchange(other.free_, 0)) {
    other.blocks_.clear();
  }
  Blocks& operator=(Blocks&& other) noexcept {
    Blocks taken(std::move(other));
    std::swap(blocks_, taken.blocks_);
    std::swap(size_, taken.size_);
    std::swap(free_, taken.free_);
    return *this;
  }
  ~Blocks() {
    std::size_t left = size_;
    for (X* block : blocks_) {
      const std::size_t here = std::min(left, perBlock);
      for (std::size_t i = 0; i < here; ++i) block[i].~X();
      left -= here;
      Support::Pool::deallocate(block, blockBytes);
    }
  }

  void push_back(X&& x) {
    if (free_ == 0) {
      X* block = static_cast<X*>(Support::Pool::allocate(blockBytes));
      try {
        blocks_.push_back(block);
      } catch (...) {
        Support::Pool::deallocate(block, blockBytes);
        throw;
      }
      free_ = perBlock;
    }
    new (blocks_.back() + (perBlock - free_)) X(std::move(x));
    --free_;
    ++size_;
  }

  std::size_t size() const { return size_; }
  iterator begin() const { return iterator(blocks_.data(), 0); }
  iterator end() const { return iterator(blocks_.data(), size_); }

  // Equal to any sized range of the same elements in the same order.
  template <std::ranges::sized_range R>
  requires std::same_as<std::ranges::range_value_t<R>, X>
  friend bool operator==(const Blocks& a, const R& b) {
    return a.size() == std::ranges::size(b) && std::ranges::equal(a, b);
  }

 private:
  std::vector<X*> blocks_;
  std::size_t size_ = 0;
  std::size_t free_ = 0;  // places left in the last block
};

// A group: the instrument (none for the drums) and its events with their delays in the group.
template <class Timed>
struct Group {
  using Instrument =
      decltype(Music::Rhythmic::maybeInstrument(std::declval<const Timed&>().body.eventNote.body));
  Instrument instrument;
  Blocks<Timed> events;
};

template <class Time>
void addTo(std::optional<Time>& carry, const Time& t) {
  carry = carry ? *carry + t : t;
}

// Which group each event joins, by instrument in order of first appearance, and its delay in that
// group: an event goes down the groups until its own, and at each group it passes it is summed as
// that group's partition of the events reaching it would sum it.
template <class Timed>
class Partition {
  using Time = decltype(Timed::delay);

 public:
  using Instrument = typename Group<Timed>::Instrument;

  // The group of `e`, a new one after the others if its instrument is new; `e.delay` becomes its
  // delay in the group.
  std::size_t place(Timed& e) {
    const auto instrument = Music::Rhythmic::maybeInstrument(e.body.eventNote.body);
    for (std::size_t g = 0;; ++g) {
      if (g == groups_.size()) groups_.push_back({instrument, {}, {}});
      Skipped& group = groups_[g];
      const auto& key = group.instrument;
      const bool matches = key ? instrument && *instrument == *key : !instrument;
      auto& own = matches ? group.byGroup : group.byOthers;
      auto& other = matches ? group.byOthers : group.byGroup;
      addTo(other, e.delay);
      if (own) e.delay = *own + e.delay;
      own.reset();
      if (matches) return g;
    }
  }

  const Instrument& instrument(std::size_t g) const { return groups_[g].instrument; }

 private:
  struct Skipped {
    Instrument instrument;
    std::optional<Time> byGroup, byOthers;
  };
  std::vector<Skipped> groups_;
};

// The events split into their groups in one pass.
template <class Reader,
          class Timed = std::remove_cvref_t<decltype(*std::declval<Reader&>().next())>>
std::vector<Group<Timed>> groups(Reader reader) {
  std::vector<Group<Timed>> result;
  Partition<Timed> partition;
  while (Timed* e = reader.next()) {
    const std::size_t g = partition.place(*e);
    if (g == result.size()) result.push_back({partition.instrument(g), {}});
    result[g].events.push_back(std::move(*e));
  }
  return result;
}

}  // namespace Detail

namespace Detail {

// The groups of a performance and the note converter that `build` makes of their instruments.
template <class Build, class Performed>
auto grouped(const Build& build, Performed performance) {
  auto groups = Detail::groups(Detail::reader(std::move(performance)));
  using Group = typename decltype(groups)::value_type;
  std::vector<typename Group::Instrument::value_type> instruments;
  for (const auto& g : groups)
    if (g.instrument) instruments.push_back(*g.instrument);
  auto convert = build(instruments);
  return std::pair(std::move(groups), std::move(convert));
}

// The chunks of the groups' tracks, each encoded from its group when it is written and not kept:
// the file holds the events anyway, and the bytes would only add to them.
template <class Events, class Convert>
class EncodedGroups final : public Midi::File::Encoded {
 public:
  EncodedGroups(Lazy::List<Midi::File::Track> tracks,
                std::vector<std::shared_ptr<const Events>> groups, Convert convert)
      : Encoded(std::move(tracks)), groups_(std::move(groups)), convert_(std::move(convert)) {}

  void appendChunk(Midi::Writer::Bytes& out, std::size_t index) const override {
    Write::appendTrackChunk(out, convert_, *groups_[index]);
  }

 private:
  std::vector<std::shared_ptr<const Events>> groups_;
  Convert convert_;
};

}  // namespace Detail

// The file of one track per group; `build` makes the note converter (loudness, transposition,
// rhythmic note) -> MIDI note from the list of instruments in group order (drums left out), once.
// The performance is a lazy list or a `Performance::Cursor`. Each group's events are held once,
// by its lazy track and by the file's chunks (Write/Encode.hpp), which have its bytes and failures.
template <class Build, class Performed>
Midi::File::T fromRhythmicPerformanceBase(const Build& build, Performed performance) {
  auto [groups, convert] = Detail::grouped(build, std::move(performance));
  using Events = decltype(groups.front().events);
  using Timed = std::ranges::range_value_t<Events>;
  std::vector<std::shared_ptr<const Events>> shared;
  shared.reserve(groups.size());
  for (auto& g : groups) shared.push_back(std::make_shared<const Events>(std::move(g.events)));
  Lazy::List<Midi::File::Track> tracks;
  for (auto group = shared.rbegin(); group != shared.rend(); ++group) {
    tracks = Lazy::List<Midi::File::Track>::cons(
        Lazy::Value<Midi::File::Track>::delay([events = *group, convert = convert] {
          return trackFromPfBE(Performance::BackEnd::fromPerformance(
              convert, Lazy::List<Timed>::fromRange(*events)));
        }),
        std::move(tracks));
  }
  auto encoded = std::make_shared<const Detail::EncodedGroups<Events, decltype(convert)>>(
      tracks, std::move(shared), std::move(convert));
  return {Midi::File::Format::Parallel, Midi::File::TicksPerQuarter(96), std::move(tracks),
          std::move(encoded)};
}

// The bytes that `Midi::Writer::write` hands to `sink` for `fromRhythmicPerformanceBase(build,
// performance)`, in the same order, each track's chunk in one or more pieces: the tracks are
// encoded as the performance is read (Write/Encode.hpp), so that only their bytes are held. `build`
// is called again with each new instrument, and must convert the notes of the instruments it was
// given as it converts them once more instruments follow (channels given in order of appearance,
// say). Failures come as the file's would: a failing performance before anything is handed on, then
// the header, and the tracks up to the first that failed.
template <class Build, class Performed>
void writeRhythmicPerformanceBase(const Build& build, Performed performance,
                                  const Midi::Writer::Sink& sink) {
  auto reader = Detail::reader(std::move(performance));
  using Timed = std::remove_cvref_t<decltype(*reader.next())>;
  using Track = Detail::StreamedTrack<decltype(Timed::delay)>;
  Detail::Partition<Timed> partition;
  std::vector<typename Detail::Partition<Timed>::Instrument::value_type> instruments;
  std::optional<decltype(build(instruments))> convert;
  std::vector<Track> tracks;
  while (Timed* e = reader.next()) {
    const std::size_t g = partition.place(*e);
    if (g == tracks.size()) {
      const auto& instrument = partition.instrument(g);
      if (instrument) instruments.push_back(*instrument);
      if (instrument || !convert) convert.emplace(build(instruments));
      tracks.emplace_back();
    }
    tracks[g].event(*convert, *e);
  }
  for (auto& track : tracks) track.finish();
  sink(Midi::Writer::header(Midi::File::Format::Parallel, tracks.size(),
                            Midi::File::TicksPerQuarter(96)));
  for (auto& track : tracks) track.handOn(sink);
}

namespace Detail {

// A channel map that tells an instrument's channel, or none exactly where asking it would fail.
template <class Channels>
concept FindsChannels = requires(const Channels& c) {
  {
    c.find(Midi::GeneralMidi::Instrument{})
  } -> std::same_as<std::optional<Midi::Message::Channel>>;
};

// The General MIDI note converter over a channel map (`Note::fromGMNote`). A map that can tell an
// unknown instrument without failing (`FindsChannels`, as `InstrumentMap::ChannelMap` does) lets
// it give the track encoder a note's fields directly.
template <class Channels>
class GMConverter {
 public:
  explicit GMConverter(Channels channels) : channels_(std::move(channels)) {}

  template <class Loudness>
  Note::T operator()(const Loudness& loudness, std::int32_t transposition,
                     const Music::Rhythmic::GeneralMidiNote& note) const {
    return Note::fromGMNote(channels_, loudness, transposition, note);
  }

  // The same note's fields, or none when any of them fails.
  template <class Loudness>
  std::optional<Note::Fields> fields(const Loudness& loudness, std::int32_t transposition,
                                     const Music::Rhythmic::GeneralMidiNote& note) const
    requires FindsChannels<Channels>
  {
    return Note::gmFields(channels_, loudness, transposition, note);
  }

 private:
  Channels channels_;
};

// General MIDI with automatic channels: the instruments get channels 0 to 8 and 10 to 15 in order
// of first appearance, the drums channel 9.
inline auto gmAuto(const std::vector<Midi::GeneralMidi::Instrument>& instruments) {
  return GMConverter(InstrumentMap::fromInstruments(instruments));
}

}  // namespace Detail

template <class Performed>
Midi::File::T fromGMPerformanceAuto(Performed performance) {
  return fromRhythmicPerformanceBase(&Detail::gmAuto, std::move(performance));
}

// The bytes of `fromGMPerformanceAuto(performance)`, as `writeRhythmicPerformanceBase` hands them
// on.
template <class Performed>
void writeGMPerformanceAuto(Performed performance, const Midi::Writer::Sink& sink) {
  writeRhythmicPerformanceBase(&Detail::gmAuto, std::move(performance), sink);
}

}  // namespace Tunabel::Interface::MIDI::Write
