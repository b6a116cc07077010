#include "Midi/Readers.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace R = Testing::MidiReaders;
using Bytes = std::vector<std::uint8_t>;

// The failure messages that reading `bytes` adds, one per line.
std::string failuresOf(const Bytes& bytes) {
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    R::read(bytes);
  }
  std::string messages;
  for (int i = 0; i < results.size(); ++i)
    messages += results.GetTestPartResult(i).message() + std::string("\n");
  return messages;
}

// The helper must notice a broken file, not only read good ones.
TEST(MidiReaders, ReportBrokenFiles) {
  const Bytes header = {0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 1, 0, 0x60};
  const Bytes endOnly = {0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(failuresOf([&] {
              Bytes file = header;
              file.insert(file.end(), endOnly.begin(), endOnly.end());
              return file;
            }()),
            "");
  // Both readers stop after the announced track; the layout check sees the second one.
  Bytes twoTracks = header;
  for (int i = 0; i < 2; ++i) twoTracks.insert(twoTracks.end(), endOnly.begin(), endOnly.end());
  EXPECT_EQ(failuresOf(twoTracks), "Failed\nthe header announces 1 tracks, the file holds 2\n");
  // A track cut off in the middle of an event.
  Bytes cut = header;
  cut.insert(cut.end(), {0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 9, 0x00, 0x90, 0x3C});
  const std::string failures = failuresOf(cut);
  EXPECT_NE(failures.find("claims more bytes than the file has"), std::string::npos) << failures;
  EXPECT_NE(failures.find("failed"), std::string::npos) << failures;
}

TEST(MidiReaders, SummariseATrack) {
  const std::vector<R::Event> track = {
      {0, "Tempo", {500000}},          {0, "Program_c", {3, 5}},      {0, "Note_on_c", {3, 60, 64}},
      {10, "Note_off_c", {3, 60, 64}}, {10, "Note_on_c", {4, 62, 0}}, {12, "End_track", {}}};
  EXPECT_EQ(R::summarise(track), (R::TrackSummary{{3, 4}, {{3, 5}}, 2, 1, 12}));
}

}  // namespace
