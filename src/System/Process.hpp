#pragma once
// Running another program and waiting for it.

#include <string>
#include <vector>

namespace System {

// Runs `program` with `arguments` (its argv[0] is `program` itself) directly, without a shell; a
// program name without a slash is looked up in PATH. The child inherits the working directory,
// the environment and the standard streams. Blocks until the child ends and returns its exit
// status unexamined: the exit code (0 for success), or minus the signal number when a signal
// ended it (-15 for SIGTERM).
//
// A program that cannot be started fails with `System::IOError` naming the program and the
// operation "startProcess": "mplayer: startProcess: does not exist (No such file or directory)".
// A failure of the wait itself names the operation "waitForProcess".
int runProcess(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace System
