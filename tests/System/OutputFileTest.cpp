/*
 * Tests System::OutputFile, which opens a path with truncation, buffers the blocks written to it
 * and writes them out, and reports failures as System::IOError naming the path, the operation and
 * the kind. Failures while opening report openBinaryFile, while writing hPutStr, and while closing
 * hClose. The tests read files back byte for byte, compare modes under different umasks, and count
 * the process's open descriptors through /proc/self/fd to see that none leaks. /dev/full makes
 * writes fail, showing when buffered bytes actually go out.
 */
#include "System/OutputFile.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Testing/IOFailure.hpp"
#include "Testing/TemporaryDirectory.hpp"
#include "Testing/Unprivileged.hpp"
#include "Testing/WorkingDirectory.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The process's open descriptors, to see that none is left behind.
std::size_t openDescriptors() {
  // The iterator's own open directory descriptor is among the entries, but it is there in every
  // count, so comparing two counts cancels it.
  const std::filesystem::directory_iterator entries("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(OutputFile, WritesEveryByteUnchangedWhateverTheBlockSizes) {
  const Testing::TemporaryDirectory dir;
  const std::string path = dir / "bytes.mid";
  // Blocks smaller than, equal to and larger than the buffer, empty ones, and every byte value.
  const std::size_t sizes[] = {0, 1, 8191, 1, 8192, 3, 20000, 0, 8190, 5};
  // Gathers every block in order, as the reference for the final file.
  Bytes expected;
  {
    System::OutputFile file(path);
    for (const std::size_t size : sizes) {
      Bytes block(size);
      for (std::size_t i = 0; i < size; ++i) {
        // Each byte depends on its position in the whole stream: positions 0, 1, 2 hold 0, 7, 14,
        // and position 37 gives 259 % 256 = 3. A block dropped, repeated or reordered shows as a
        // mismatch.
        block[i] = static_cast<std::uint8_t>((expected.size() + i) * 7 % 256);
      }
      file.write(block);
      expected.insert(expected.end(), block.begin(), block.end());
    }
    // Closing before the read-back is needed so that buffered bytes reach the file.
    file.close();
  }
  EXPECT_EQ(contents(path), expected);
}

TEST(OutputFile, TruncatesAnExistingFileWhenOpening) {
  const Testing::TemporaryDirectory dir;
  const std::string path = dir / "old.mid";
  std::ofstream(path) << "a longer file that was here before";
  System::OutputFile file(path);
  // Opening alone truncates the file to zero length, before anything is written.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  file.write(text("ab"));
  file.close();
  EXPECT_EQ(contents(path), text("ab"));
}

TEST(OutputFile, CreatesTheFileReadableAndWritableAsTheUmaskAllows) {
  const Testing::TemporaryDirectory dir;
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {027, 0640}, {0, 0666}};
  for (const auto& c : cases) {
    const std::string path = dir / ("mode" + std::to_string(c.umask));
    // The umask is process-wide, so the previous value is restored right after each open.
    const mode_t previous = ::umask(c.umask);
    System::OutputFile(path).close();
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The cases show the requested mode 0666 less the umask bits: 0666 & ~022 = 0644 and 0666 &
    // ~027 = 0640.
    EXPECT_EQ(status.st_mode & 07777, c.mode) << "umask " << c.umask;
  }
}

TEST(OutputFile, AFailureOnTheWayOutClosesTheFileAndKeepsWhatWasWritten) {
  const Testing::TemporaryDirectory dir;
  const std::string path = dir / "partial.mid";
  const std::size_t before = openDescriptors();
  // The exception leaves the scope while the file is open; the destructor must close it and write
  // out the buffered bytes without replacing the exception.
  EXPECT_THROW(
      {
        System::OutputFile file(path);
        file.write(text("MThd"));
        throw std::runtime_error("rendering failed");
      },
      std::runtime_error);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(contents(path), text("MThd"));
}

TEST(OutputFile, ClosingTwiceClosesOnce) {
  const Testing::TemporaryDirectory dir;
  const std::size_t before = openDescriptors();
  System::OutputFile file(dir / "twice.mid");
  file.close();
  // A second close must do nothing, leaving the descriptor count unchanged.
  file.close();
  EXPECT_EQ(openDescriptors(), before);
  // A write after close fails with EBADF's kind and text, showing that the descriptor is gone.
  EXPECT_EQ(Testing::ioFailureOf([&] { file.write(text("x")); }),
            dir / "twice.mid" + ": hPutStr: invalid argument (Bad file descriptor)");
}

TEST(OutputFile, OpeningFailuresNameThePathAndTheKind) {
  const Testing::TemporaryDirectory dir;
  std::ofstream(dir / "plain") << "x";
  // 300 characters exceed the length allowed for one path component, giving ENAMETOOLONG.
  const std::string longName(300, 'a');
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir / "missing/x.mid", ": openBinaryFile: does not exist (No such file or directory)"},
      {dir / "plain/x.mid", ": openBinaryFile: does not exist (Not a directory)"},
      {dir.path().string(), ": openBinaryFile: inappropriate type (Is a directory)"},
      {dir / longName, ": openBinaryFile: invalid argument (File name too long)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Testing::ioFailureOf([&] { System::OutputFile file(c.path); }), c.path + c.message);
  }
  // A failed open inside a missing directory must not create that directory.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(OutputFile, OpeningInARemovedWorkingDirectoryFindsNothing) {
  const Testing::TemporaryDirectory dir;
  std::filesystem::create_directory(dir / "gone");
  const Testing::WorkingDirectory inside(dir / "gone");
  // The process still stands in the removed directory, so a relative path resolves nowhere and the
  // open reports ENOENT's kind.
  std::filesystem::remove(dir / "gone");
  EXPECT_EQ(Testing::ioFailureOf([] { System::OutputFile file("Lirvanta3.midi"); }),
            "Lirvanta3.midi: openBinaryFile: does not exist (No such file or directory)");
}

TEST(OutputFile, OpeningInADirectoryWithoutWritePermissionIsDeniedAndCreatesNothing) {
  const Testing::TemporaryDirectory dir;
  const std::string locked = dir / "locked";
  std::filesystem::create_directory(locked);
  // Others may pass through the parent but not write into the directory.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(locked, std::filesystem::perms(0555));
  const std::string path = locked + "/Lirvanta3.midi";
  // Permission bits do not bind root, so the open runs in a forked unprivileged child, and the
  // failure message comes back as text.
  const auto message = Testing::asUnprivileged(
      [&] { return Testing::ioFailureOf([&] { System::OutputFile f(path); }); });
  // No message means the child could not drop its privileges, so nothing was tested.
  if (!message) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(*message, path + ": openBinaryFile: permission denied (Permission denied)");
  // A denied open must leave no file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(OutputFile, AFullDeviceFailsWhenTheBufferIsWrittenOut) {
  // A block that fills the buffer is written at once; a small one only when the file is closed.
  EXPECT_EQ(Testing::ioFailureOf([] {
              System::OutputFile file("/dev/full");
              // 10000 bytes exceed the buffer, so they go out at once and the failure surfaces
              // inside write.
              file.write(Bytes(10000, 0x4D));
            }),
            "/dev/full: hPutStr: resource exhausted (No space left on device)");
  EXPECT_EQ(Testing::ioFailureOf([] {
              System::OutputFile file("/dev/full");
              file.write(Bytes(8191, 0x4D));
              // 8191 bytes and then 1 byte fill the buffer exactly, so the second write writes it
              // out and fails, still as hPutStr.
              file.write(Bytes(1, 0x4D));
            }),
            "/dev/full: hPutStr: resource exhausted (No space left on device)");
  const std::size_t before = openDescriptors();
  System::OutputFile file("/dev/full");
  // Four bytes stay in the buffer, so nothing fails until close writes them out.
  file.write(text("MThd"));
  EXPECT_EQ(Testing::ioFailureOf([&] { file.close(); }),
            "/dev/full: hClose: resource exhausted (No space left on device)");
  // Even a failing close releases the descriptor.
  EXPECT_EQ(openDescriptors(), before);
  // After that failed close, a second close reports nothing.
  EXPECT_EQ(Testing::ioFailureOf([&] { file.close(); }), "no failure");
}

}  // namespace
