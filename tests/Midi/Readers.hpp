#pragma once
// Test helper: reads Standard MIDI File bytes with two independent readers, `midicsv` and Python's
// `mido` (both Debian packages installed by scripts/setup.sh; mido runs under Debian's own
// /usr/bin/python3), and checks that they agree.
//
//   const Testing::MidiReaders::Reading r = Testing::MidiReaders::read(Midi::Writer::toBytes(f));
//   EXPECT_EQ(r.tracks.size(), 2u);
//   const Testing::MidiReaders::TrackSummary s = Testing::MidiReaders::summarise(r.tracks[0]);
//   EXPECT_EQ(s.programChanges, (std::vector<std::pair<int, int>>{{0, 71}}));
//
// `read` writes the bytes to a fresh temporary file, runs both readers on it (no shell: the
// programs are started directly), and adds a GoogleTest failure when a reader is missing, fails,
// or reads anything differently from the other; the temporary files are removed afterwards. As
// neither reader looks past the tracks that the header announces, `read` also checks the chunk
// layout itself: the chunks' lengths must add up to the file's size exactly, and the number of
// track chunks must be the header's track count.

#include <cstdint>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Testing::MidiReaders {

// One event of a track as read, in midicsv's words: `kind` is "Note_on_c", "Note_off_c",
// "Program_c", "Control_c" (mode messages included, controllers 120 to 127), "Pitch_bend_c"
// (0 to 16383), "Poly_aftertouch_c", "Channel_aftertouch_c", "Tempo" or "End_track" (another meta
// event reads differently in the two readers, and so is reported as a disagreement). `values` are
// the event's numbers in the order midicsv prints them: the channel first for channel messages,
// then key and velocity, program, controller and value, ...
struct Event {
  std::int64_t tick;  // absolute
  std::string kind;
  std::vector<std::int64_t> values;
  friend bool operator==(const Event&, const Event&) = default;
};

struct Reading {
  int format = -1;
  int division = -1;                       // the header's raw division field
  std::vector<std::vector<Event>> tracks;  // every track ends with its End_track
  friend bool operator==(const Reading&, const Reading&) = default;
};

// What most tests look at in a track.
struct TrackSummary {
  std::set<int> channels;                           // of all channel messages
  std::vector<std::pair<int, int>> programChanges;  // (channel, program), in file order
  int noteOns = 0;                                  // note-on messages, whatever their velocity
  int noteOffs = 0;                                 // real note-off messages
  std::int64_t lastTick = 0;                        // of the last event (the End_track)
  friend bool operator==(const TrackSummary&, const TrackSummary&) = default;
};

// Both readers' common reading of the file; on any failure or disagreement a test failure is
// added and midicsv's reading (possibly empty) is returned.
Reading read(std::span<const std::uint8_t> bytes);

TrackSummary summarise(const std::vector<Event>& track);

std::ostream& operator<<(std::ostream& out, const Event& event);
std::ostream& operator<<(std::ostream& out, const TrackSummary& summary);

}  // namespace Testing::MidiReaders
