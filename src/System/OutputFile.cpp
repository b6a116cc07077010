#include "System/OutputFile.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <utility>

#include "System/IOError.hpp"

namespace System {

namespace {

constexpr std::size_t bufferSize = 8192;

// Writes all of bytes, going on after interruptions and short writes. Returns 0, or the errno of
// the failure with `written` telling how many bytes reached the file before it.
int writeAll(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n >= 0) {
      written += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Empties the buffer into the file. After a failure the buffer keeps only the bytes that did not
// reach the file, so a later flush never writes a byte twice.
int drain(int descriptor, std::vector<std::uint8_t>& buffer) {
  std::size_t written = 0;
  const int error = writeAll(descriptor, buffer, written);
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
  return error;
}

int openForWriting(const std::string& path) {
  for (;;) {
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

}  // namespace

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), descriptor_(openForWriting(path_)) {
  if (descriptor_ < 0) throw IOError(path_, "openBinaryFile", errno);
  buffer_.reserve(bufferSize);
}

OutputFile::~OutputFile() {
  if (descriptor_ < 0) return;
  drain(descriptor_, buffer_);
  ::close(descriptor_);
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0) throw IOError(path_, "hPutStr", EBADF);
  while (!bytes.empty()) {
    // A block at least as large as the buffer skips the copy when nothing is waiting before it.
    if (buffer_.empty() && bytes.size() >= bufferSize) {
      std::size_t written = 0;
      if (const int error = writeAll(descriptor_, bytes, written)) {
        throw IOError(path_, "hPutStr", error);
      }
      return;
    }
    const std::size_t taken = std::min(bufferSize - buffer_.size(), bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(),
                   bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    if (buffer_.size() == bufferSize) {
      if (const int error = drain(descriptor_, buffer_)) throw IOError(path_, "hPutStr", error);
    }
  }
}

void OutputFile::close() {
  if (descriptor_ < 0) return;
  const int descriptor = std::exchange(descriptor_, -1);
  const int flushError = drain(descriptor, buffer_);
  buffer_.clear();
  // Linux releases the descriptor even when close is interrupted, so EINTR is no failure and
  // closing again could hit another file.
  const int closeError = ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
  if (flushError) throw IOError(path_, "hClose", flushError);
  if (closeError) throw IOError(path_, "hClose", closeError);
}

}  // namespace System
