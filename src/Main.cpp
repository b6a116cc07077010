// The song program: writes the song to "Lirvanta3.midi" in the current working directory. It reads
// no arguments and prints nothing when it succeeds; a failure of the library or of the output file
// ends it with one line on standard error, the program's name, ": " and the message, and exit
// code 1.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string_view>

#include "Song/Lirvanta3.hpp"
#include "Tunabel/Interface/MIDI/Render.hpp"

namespace Main {

void main() {
  Tunabel::Interface::MIDI::Render::fileFromGeneralMIDIMusic(outputFileName(), song());
}

}  // namespace Main

namespace {

// The name the program was started under, without its directory.
std::string_view programName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr) return "lirvanta3";
  const std::string_view path = argv[0];
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit or into a pipe without a reader would end the program by a
  // signal, without its line; ignored, the write fails with EFBIG or EPIPE and is reported.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  try {
    Main::main();
    return 0;
  } catch (const std::exception& e) {
    // Library failures (Support::Failure) and file errors (System::IOError) both land here. C's
    // stdio rather than iostreams, whose set-up before main is a measurable part of this short
    // program's run.
    const std::string_view name = programName(argc, argv);
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), e.what());
    return 1;
  }
}
