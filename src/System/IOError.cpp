#include "System/IOError.hpp"

#include <locale.h>
#include <cerrno>
#include <cstring>

namespace System {

IOError::IOError(std::string_view subject, std::string_view operation, int errorNumber)
    : std::runtime_error(std::string(subject) + ": " + std::string(operation) + ": " +
                         std::string(errorKind(errorNumber)) + " (" +
                         errorDescription(errorNumber) + ")"),
      errorNumber_(errorNumber) {}

std::string_view errorKind(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "permission denied";
    // A path through a file that is not a directory names nothing that exists.
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ESRCH:
    case ECHILD:
      return "does not exist";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENOBUFS:
    case EAGAIN:
    case EMLINK:
    case E2BIG:
      return "resource exhausted";
    case EEXIST:
      return "already exists";
    case EBUSY:
    case ETXTBSY:
    case EDEADLK:
      return "resource busy";
    case EINVAL:
    case EBADF:
    case ENAMETOOLONG:
    case ELOOP:
    case EFAULT:
      return "invalid argument";
    case EIO:
      return "hardware fault";
    // The file exists but is of a kind the operation cannot use (a directory, a terminal, a
    // file without an executable format).
    case EISDIR:
    case ENOTTY:
    case ENOEXEC:
    case ESPIPE:
      return "inappropriate type";
    case ENOSYS:
    case EOPNOTSUPP:
    case EXDEV:
      return "unsupported operation";
    case EPIPE:
    case ECONNRESET:
    case ESTALE:
      return "resource vanished";
    case ENOTEMPTY:
      return "unsatisfied constraints";
    case ETIMEDOUT:
      return "timeout";
    case EINTR:
      return "interrupted";
    default:
      return "failed";
  }
}

std::string errorDescription(int errorNumber) {
  // The C locale is made once and kept for the life of the process.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale == locale_t{}) return "error " + std::to_string(errorNumber);
  return strerror_l(errorNumber, cLocale);
}

}  // namespace System
