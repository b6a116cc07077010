/*
 * Checks how System::IOError builds its message from a subject, an operation name and an errno
 * value, and how errorKind and errorDescription map an errno value to a kind phrase and to the
 * system's text.
 */
#include "System/IOError.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(IOError, MessageNamesSubjectOperationKindAndDescription) {
  const System::IOError error("Lirvanta3.midi", "openBinaryFile", EACCES);
  // The message is the subject, the operation and the kind joined by ": ", then the system's
  // description in parentheses; the errno value stays readable on its own through errorNumber.
  EXPECT_STREQ(error.what(),
               "Lirvanta3.midi: openBinaryFile: permission denied (Permission denied)");
  EXPECT_EQ(error.errorNumber(), EACCES);
  EXPECT_STREQ(System::IOError("a b.mid", "hClose", ENOSPC).what(),
               "a b.mid: hClose: resource exhausted (No space left on device)");
}

TEST(IOError, ErrnoValuesFallIntoKinds) {
  const struct {
    int errorNumber;
    const char* kind;
  } cases[] = {
      {EACCES, "permission denied"},
      {EPERM, "permission denied"},
      {EROFS, "permission denied"},
      {ENOENT, "does not exist"},
      {ENOTDIR, "does not exist"},
      {ENOSPC, "resource exhausted"},
      {EDQUOT, "resource exhausted"},
      {EMFILE, "resource exhausted"},
      {ENOMEM, "resource exhausted"},
      {EEXIST, "already exists"},
      {EBUSY, "resource busy"},
      {ETXTBSY, "resource busy"},
      {EINVAL, "invalid argument"},
      {EBADF, "invalid argument"},
      {ENAMETOOLONG, "invalid argument"},
      {ELOOP, "invalid argument"},
      {EIO, "hardware fault"},
      {EISDIR, "inappropriate type"},
      {ENOEXEC, "inappropriate type"},
      {ENOSYS, "unsupported operation"},
      {EPIPE, "resource vanished"},
      {ETIMEDOUT, "timeout"},
      {EINTR, "interrupted"},
      {0, "failed"},
      {99999, "failed"},
  };
  // Several errno values share one kind; 0 and an unknown number such as 99999 both fall back to
  // "failed".
  for (const auto& c : cases) EXPECT_EQ(System::errorKind(c.errorNumber), c.kind) << c.errorNumber;
}

TEST(IOError, DescriptionIsTheSystemsEnglishText) {
  EXPECT_EQ(System::errorDescription(ENOENT), "No such file or directory");
  EXPECT_EQ(System::errorDescription(EISDIR), "Is a directory");
  // An errno with no system text still gets a description, one that names the number.
  EXPECT_EQ(System::errorDescription(99999), "Unknown error 99999");
}

}  // namespace
