#pragma once
// Test helper: runs an action as a user without privileges. Permission checks do not bind root,
// and tests often run as root, so the action runs in a forked child that has become the user
// nobody (65534) when it was root.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace Testing {

// The text the action returns, or none when the child could not give up root's privileges.
template <class Action>
std::optional<std::string> asUnprivileged(Action&& action) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    constexpr uid_t nobody = 65534;
    const bool unprivileged = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 &&
                                                   ::setresgid(nobody, nobody, nobody) == 0 &&
                                                   ::setresuid(nobody, nobody, nobody) == 0);
    std::string report = "-";
    if (unprivileged) {
      try {
        report = "+" + action();
      } catch (...) {
        report = "+unexpected exception";
      }
    }
    for (std::size_t sent = 0; sent < report.size();) {
      const ssize_t n = ::write(channel[1], report.data() + sent, report.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char block[256];
  for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) > 0;) report.append(block, n);
  ::close(channel[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  if (report.empty() || report[0] != '+') return std::nullopt;
  return report.substr(1);
}

}  // namespace Testing
