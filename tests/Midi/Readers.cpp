/*
 * Writes MIDI bytes to a file in a fresh temporary directory and checks the chunk layout directly.
 * It then runs midicsv, and a small Python script using mido, on the file through posix_spawn.
 * Both outputs are parsed by one parser, since the script prints midicsv's row format. Each
 * reader's output and error output go to files in the same directory, which the directory's
 * destructor removes when read returns. Problems are added as GoogleTest failures rather than
 * thrown, so the calling test continues and still receives midicsv's reading.
 */
#include "Midi/Readers.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// environ is passed to posix_spawn as the readers' environment.
extern char** environ;

namespace Testing::MidiReaders {

namespace {

namespace fs = std::filesystem;

// Prints mido's reading in midicsv's form, so that one parser reads both.
constexpr const char* midoScript = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('0, 0, Header, %d, %d, %d' % (f.type, len(f.tracks), f.ticks_per_beat))
for number, track in enumerate(f.tracks, 1):
    print('%d, 0, Start_track' % number)
    tick = 0
    for m in track:
        tick += m.time
        if m.type == 'note_on': row = ['Note_on_c', m.channel, m.note, m.velocity]
        elif m.type == 'note_off': row = ['Note_off_c', m.channel, m.note, m.velocity]
        elif m.type == 'program_change': row = ['Program_c', m.channel, m.program]
        elif m.type == 'control_change': row = ['Control_c', m.channel, m.control, m.value]
        elif m.type == 'pitchwheel': row = ['Pitch_bend_c', m.channel, m.pitch + 8192]
        elif m.type == 'polytouch': row = ['Poly_aftertouch_c', m.channel, m.note, m.value]
        elif m.type == 'aftertouch': row = ['Channel_aftertouch_c', m.channel, m.value]
        elif m.type == 'set_tempo': row = ['Tempo', m.tempo]
        elif m.type == 'end_of_track': row = ['End_track']
        else: row = ['mido_' + m.type]
        print(', '.join([str(number), str(tick)] + [str(x) for x in row]))
)";

// A private temporary directory, removed with everything in it.
class TemporaryDirectory {
 public:
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern's buffer must be writable and
  // end in exactly those characters. It creates the directory with owner-only permissions.
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "tunabel-midi-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = pattern;
  }
  // Removal errors go into an error code, so the destructor never throws, even while a failure
  // unwinds.
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Copying is deleted because two copies would each remove the same directory.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Run {
  bool ok;
  std::string out;
  std::string problem;  // why it failed: the program's error output or the spawn error
};

// Starts `argv[0]` (an absolute path) with standard output and error sent to files.
Run run(std::vector<std::string> argv, const fs::path& dir, const std::string& name) {
  // Output and error files are named after the reader, so the two runs in one directory don't
  // overwrite each other.
  const std::string outPath = (dir / (name + ".out")).string();
  const std::string errPath = (dir / (name + ".err")).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so a reader can never wait on the test's own input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // posix_spawn needs a null-terminated array of mutable char pointers. argv is taken by value so
  // its strings can lend their buffers, and they outlive the spawn.
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // args[0] is used as the path directly, with no PATH search, hence the absolute paths the
  // callers pass.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, so strerror is given spawned.
  if (spawned != 0)
    return {false, "", argv[0] + ": " + std::strerror(spawned) + " (run scripts/setup.sh)"};
  int status = 0;
  // waitpid is retried when a signal interrupts it; otherwise status would stay 0 and the run
  // would pass as a success.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A reader killed by a signal, or exiting non-zero, counts as failed. Its error output becomes
  // the problem, and its partial output is still kept.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {false, contents(outPath), name + " failed: " + contents(errPath)};
  return {true, contents(outPath), ""};
}

// Parses midicsv's lines (and mido's lines printed in the same form).
Reading parse(const std::string& text) {
  Reading reading;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    // Fields are split on commas and stripped of leading spaces only. For example, the row "2, 96,
    // Note_on_c, 0, 60, 64" gives the fields 2, 96, Note_on_c, 0, 60 and 64.
    for (std::string field; std::getline(parts, field, ',');) {
      const auto start = field.find_first_not_of(' ');
      fields.push_back(start == std::string::npos ? "" : field.substr(start));
    }
    // Rows too short to have a kind, such as blank lines, are skipped.
    if (fields.size() < 3) continue;
    const std::string& kind = fields[2];
    if (kind == "Header") {
      // A Header row holds format, track count and division in fields 3 to 5. The count is not
      // kept, since tracks itself counts the Start_track rows. at throws on a header row that is
      // too short.
      reading.format = std::stoi(fields.at(3));
      reading.division = std::stoi(fields.at(5));
    } else if (kind == "Start_track") {
      reading.tracks.emplace_back();
    } else if (kind != "End_of_file" && !reading.tracks.empty()) {
      // Field 0, the track number, is not read: each event goes to the most recently started
      // track. stoll throws on any value field that is not a number.
      Event event{std::stoll(fields[1]), kind, {}};
      for (std::size_t i = 3; i < fields.size(); ++i) event.values.push_back(std::stoll(fields[i]));
      reading.tracks.back().push_back(std::move(event));
    }
  }
  return reading;
}

void report(const char* reader, const Reading& reading, std::ostream& out) {
  out << reader << ": format " << reading.format << ", division " << reading.division << "\n";
  for (std::size_t t = 0; t < reading.tracks.size(); ++t)
    for (const Event& e : reading.tracks[t]) out << "  track " << t + 1 << ": " << e << "\n";
}

// What is wrong with the chunk layout, or "".
std::string layoutProblem(std::span<const std::uint8_t> bytes) {
  // Reads size bytes starting at at as a big-endian unsigned number: the bytes 0, 0, 0, 6 give 6.
  const auto field = [&](std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
    return value;
  };
  // The final check reads the track count at offsets 10 and 11, which needs at least 14 bytes.
  if (bytes.size() < 14) return "no complete header";
  std::size_t tracks = 0;
  std::size_t at = 0;
  // Steps from chunk to chunk by 8 bytes of tag and length plus the stated length. The loop only
  // ends cleanly when the lengths add up exactly to the file's size.
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return "a chunk header is cut off at byte " + std::to_string(at);
    const std::string tag(bytes.begin() + at, bytes.begin() + at + 4);
    // Only chunks tagged MTrk count as tracks; other chunks are stepped over but must still fit.
    if (tag == "MTrk") ++tracks;
    const std::uint64_t length = field(at + 4, 4);
    // The subtraction cannot wrap, because the check above leaves at least 8 bytes.
    if (length > bytes.size() - at - 8)
      return "the chunk at byte " + std::to_string(at) + " claims more bytes than the file has";
    at += 8 + length;
  }
  // For example, a header announcing 1 track followed by two MTrk chunks reports 1 against 2.
  if (tracks != field(10, 2))
    return "the header announces " + std::to_string(field(10, 2)) + " tracks, the file holds " +
           std::to_string(tracks);
  return "";
}

}  // namespace

Reading read(std::span<const std::uint8_t> bytes) {
  // The directory outlives the file and both readers' outputs, and is removed when read returns.
  const TemporaryDirectory dir;
  const fs::path file = dir.path() / "file.mid";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // A layout problem is reported but does not stop the readers, so one broken file can add several
  // failures.
  if (const std::string problem = layoutProblem(bytes); !problem.empty()) ADD_FAILURE() << problem;
  const Run csv = run({"/usr/bin/midicsv", file.string()}, dir.path(), "midicsv");
  // -I: Debian's own modules only, whatever PYTHONPATH or the user's site says.
  const Run mido =
      run({"/usr/bin/python3", "-I", "-c", midoScript, file.string()}, dir.path(), "mido");
  if (!csv.ok) ADD_FAILURE() << csv.problem;
  if (!mido.ok) ADD_FAILURE() << mido.problem;
  // If either reader fails, an empty Reading is returned, with format and division at -1 and no
  // tracks.
  if (!csv.ok || !mido.ok) return {};
  const Reading fromCsv = parse(csv.out);
  const Reading fromMido = parse(mido.out);
  // The default == compares format, division and every event of every track. Any difference in
  // tick, kind or value prints both full readings.
  if (fromCsv != fromMido) {
    std::ostringstream both;
    report("midicsv", fromCsv, both);
    report("mido", fromMido, both);
    ADD_FAILURE() << "the MIDI readers disagree:\n" << both.str();
  }
  // midicsv's reading is returned even when the two readers disagree.
  return fromCsv;
}

// lastTick takes every event's tick in turn, so it ends at the last event's tick, whatever its
// kind.
TrackSummary summarise(const std::vector<Event>& track) {
  TrackSummary summary;
  for (const Event& e : track) {
    summary.lastTick = e.tick;
    // Meta rows such as Tempo and End_track lack the _c suffix, so they add only their tick. A
    // channel row's first value is its channel.
    if (!e.kind.ends_with("_c") || e.values.empty()) continue;
    const int channel = static_cast<int>(e.values[0]);
    summary.channels.insert(channel);
    // Note-ons count whatever their velocity; a velocity-0 note-on is not counted as a note-off.
    if (e.kind == "Note_on_c") ++summary.noteOns;
    if (e.kind == "Note_off_c") ++summary.noteOffs;
    // at throws if a Program_c row has no program value.
    if (e.kind == "Program_c") summary.programChanges.emplace_back(channel, e.values.at(1));
  }
  return summary;
}

// Prints an event as a midicsv row without its track number, for example "96, Note_on_c, 0, 60,
// 64".
std::ostream& operator<<(std::ostream& out, const Event& event) {
  out << event.tick << ", " << event.kind;
  for (const std::int64_t v : event.values) out << ", " << v;
  return out;
}

// Channels print in ascending order, as the set holds them; programs print in file order as
// channel:program.
std::ostream& operator<<(std::ostream& out, const TrackSummary& s) {
  out << "{channels";
  for (const int c : s.channels) out << ' ' << c;
  out << "; programs";
  for (const auto& [c, p] : s.programChanges) out << ' ' << c << ':' << p;
  return out << "; " << s.noteOns << " on, " << s.noteOffs << " off; last tick " << s.lastTick
             << '}';
}

}  // namespace Testing::MidiReaders
