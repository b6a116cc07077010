// tunabel_road: writes the road benchmarks' score of a given number of notes to one file in one
// process, so that whole processes can be timed against other programs that write the same music
// (bench/compare.sh).
//
//   tunabel_road [--peak] FORM NOTES FILE
//
// FORM is `road` (the song program's road, `Render::fileFromGeneralMIDIMusic`), `plain` (the same
// bytes from the note times by one plain loop), `csv` (the events as csvmidi reads them) or `abc`
// (the score for abc2midi). With --peak it prints one JSON line of the process's resident memory
// in bytes: at the start, once the input is built, and its peak at the end.

#include <sys/resource.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "RoadScore.hpp"
#include "Tunabel/Interface/MIDI/Render.hpp"

namespace {

namespace Road = Bench::Road;

std::int64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::int64_t{usage.ru_maxrss} * 1024;  // kibibytes on Linux
}

void writeText(const std::string& path, const auto& write) {
  std::ofstream out(path, std::ios::binary);
  write(out);
  if (!out.flush()) throw std::runtime_error(path + ": cannot write");
}

int usage() {
  std::cerr << "usage: tunabel_road [--peak] road|plain|csv|abc NOTES FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t start = peakResidentBytes();
  int first = 1;
  const bool peak = argc > 1 && std::string_view(argv[1]) == "--peak";
  if (peak) ++first;
  if (argc - first != 3) return usage();
  const std::string_view form = argv[first], count = argv[first + 1];
  const std::string path = argv[first + 2];
  std::int64_t notes = 0;
  if (std::from_chars(count.data(), count.data() + count.size(), notes).ec != std::errc() ||
      notes < 0)
    return usage();
  std::int64_t built = 0;
  try {
    const Road::Score score = Road::generate(notes);
    if (form == "road") {
      auto music = Road::music(score);
      built = peakResidentBytes();
      Tunabel::Interface::MIDI::Render::fileFromGeneralMIDIMusic(path, std::move(music));
    } else if (form == "plain") {
      const Road::Times times = Road::times(score);
      built = peakResidentBytes();
      const auto bytes = Road::plainBytes(times);
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
          std::fclose(file) != 0)
        throw std::runtime_error(path + ": cannot write");
    } else if (form == "csv") {
      writeText(path, [&](std::ostream& out) { Road::writeCsv(Road::times(score), out); });
    } else if (form == "abc") {
      writeText(path, [&](std::ostream& out) { Road::writeAbc(score, out); });
    } else {
      return usage();
    }
  } catch (const std::exception& e) {
    std::cerr << "tunabel_road: " << e.what() << '\n';
    return 1;
  }
  if (peak)
    std::cout << "{\"notes\": " << notes << ", \"start\": " << start << ", \"built\": " << built
              << ", \"peak\": " << peakResidentBytes() << "}\n";
  return 0;
}
