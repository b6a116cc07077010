/*
 * Builds a null-terminated argument vector from the program name and arguments, starts the child
 * with `posix_spawnp` using this process's environment, then waits for it and folds its wait
 * status into a single int.
 */
#include "System/Process.hpp"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <cerrno>

#include "System/IOError.hpp"

extern char** environ;

namespace System {

int runProcess(const std::string& program, const std::vector<std::string>& arguments) {
  // posix_spawnp takes the argument vector as non-const for C's sake; it does not change it.
  std::vector<char*> argv;
  // One extra slot holds argv[0], the program name, and the other holds the terminating null
  // pointer.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  if (const int error =
          posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    throw IOError(program, "startProcess", error);
  }
  int status = 0;
  // A wait cut short by a signal (EINTR) is retried; any other failure throws.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw IOError(program, "waitForProcess", errno);
  }
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace System
