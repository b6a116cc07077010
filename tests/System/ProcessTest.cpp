#include "System/Process.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Testing/IOFailure.hpp"
#include "Testing/TemporaryDirectory.hpp"
#include "Testing/WorkingDirectory.hpp"

namespace {

// A directory of stand-in programs put in front of PATH for the life of the fixture.
class Process : public ::testing::Test {
 protected:
  Process() {
    const char* path = std::getenv("PATH");
    previousPath_ = path ? path : "";
    ::setenv("PATH", (bin_.path().string() + ":" + previousPath_).c_str(), 1);
  }
  ~Process() override { ::setenv("PATH", previousPath_.c_str(), 1); }

  // A program named `name` on the PATH, made of the text with the given permissions.
  void program(const std::string& name, const std::string& text, mode_t mode = 0755) {
    // The temporary stream closes at the end of the statement, so the text is on disk before chmod
    // and before any run.
    std::ofstream(bin_ / name) << text;
    ::chmod((bin_ / name).c_str(), mode);
  }

  // A shell script that runs `body` and writes what it prints into the record file.
  void script(const std::string& name, const std::string& body) {
    // The whole brace group's output is redirected, so each run replaces the record rather than
    // appending to it.
    program(name, "#!/bin/sh\n{ " + body + "\n} > '" + record() + "'\n");
  }

  std::string record() const { return bin_ / "record"; }
  std::string recorded() const {
    std::ostringstream text;
    text << std::ifstream(record()).rdbuf();
    return text.str();
  }

  Testing::TemporaryDirectory bin_;
  std::string previousPath_;
};

TEST_F(Process, PassesEachArgumentAsItIsWithoutAShell) {
  script("tunabel-stand-in", R"(printf '%s|' "$#" "$@")");
  EXPECT_EQ(System::runProcess("tunabel-stand-in", {"-p 128:0", "", "$HOME", "a'b;c", "test.mid"}),
            0);
  // "$#" shows that five arguments arrived, the empty one included; "$HOME", the quote and the
  // semicolon arrive literally, where a shell would have expanded or split them.
  EXPECT_EQ(recorded(), "5|-p 128:0||$HOME|a'b;c|test.mid|");
  EXPECT_EQ(System::runProcess("tunabel-stand-in", {}), 0);
  EXPECT_EQ(recorded(), "0|");
}

TEST_F(Process, ReturnsTheExitStatusUnexamined) {
  const struct {
    std::string body;
    int status;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -TERM $$", -15}};
  for (const auto& c : cases) {
    script("tunabel-stand-in", c.body);
    EXPECT_EQ(System::runProcess("tunabel-stand-in", {}), c.status) << c.body;
  }
}

TEST_F(Process, TheChildInheritsWorkingDirectoryAndEnvironment) {
  script("tunabel-stand-in", R"(pwd; printf '%s\n' "$TUNABEL_MARK")");
  const Testing::TemporaryDirectory elsewhere;
  const Testing::WorkingDirectory inside(elsewhere.path());
  ::setenv("TUNABEL_MARK", "inherited", 1);
  // The directory and the variable are set only around the run, so the child takes them from the
  // parent as they are when it starts.
  EXPECT_EQ(System::runProcess("tunabel-stand-in", {}), 0);
  ::unsetenv("TUNABEL_MARK");
  EXPECT_EQ(recorded(), elsewhere.path().string() + "\ninherited\n");
}

TEST_F(Process, AProgramThatCannotStartIsAnInputOutputFailure) {
  // Mode 0644 gives no execute permission, hence EACCES; a file with neither a #! line nor a
  // binary format gives ENOEXEC.
  program("tunabel-not-executable", "#!/bin/sh\nexit 0\n", 0644);
  program("tunabel-no-format", "neither a script nor a binary\n");
  const struct {
    std::string program;
    std::string message;
  } cases[] = {
      {"tunabel-no-such-program",
       "tunabel-no-such-program: startProcess: does not exist (No such file or directory)"},
      {"tunabel-not-executable",
       "tunabel-not-executable: startProcess: permission denied (Permission denied)"},
      {"tunabel-no-format",
       "tunabel-no-format: startProcess: inappropriate type (Exec format error)"},
  };
  for (const auto& c : cases) {
    // The message names the program as given, not the path it resolved to.
    EXPECT_EQ(Testing::ioFailureOf([&] { System::runProcess(c.program, {"test.mid"}); }),
              c.message);
  }
}

}  // namespace
