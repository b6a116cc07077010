#pragma once
// Test helper: changes the process's working directory for the life of the helper and then goes
// back to the one before, even when that step's directory has been removed meanwhile.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace Testing {

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& path)
      : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || ::chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    if (previous_ < 0) return;
    if (::fchdir(previous_) != 0) ADD_FAILURE() << "cannot return to the working directory";
    ::close(previous_);
  }

 private:
  int previous_;
};

}  // namespace Testing
