#pragma once
// A file opened for writing bytes: created, or truncated when it exists, with the permissions
// 0666 less the process's umask. Bytes go through a block buffer unchanged and reach the file
// when the buffer is full and on closing. Every failure throws `System::IOError` naming the path
// and the operation: "openBinaryFile" for opening, "hPutStr" for a write, "hClose" for closing
// (which flushes the buffer).
//
// The file is closed on every path. Call `close` to learn whether the last bytes reached the file;
// a file destroyed while still open (an exception on its way out) flushes what it can and closes
// without reporting anything, so the bytes written before the failure stay in the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace System {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Appends the bytes; a write after `close` fails as the system does ("invalid argument").
  void write(std::span<const std::uint8_t> bytes);
  // Flushes and closes. The file counts as closed afterwards even when this fails; closing a
  // closed file does nothing.
  void close();

  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
  int descriptor_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace System
