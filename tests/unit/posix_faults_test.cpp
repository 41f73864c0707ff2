// What an errno means to the POSIX host's save. macOS and the BSDs give
// ENOTSUP and EOPNOTSUPP two numbers and say either for a facility a file
// system lacks, so each row that has one has the other.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "host/posix/file_fault.h"
#include "host/posix/files_beside.h"

namespace {

// The name is printed when a row fails, since an errno's number differs between platforms.
struct NamingCase {
  int error;
  const char* name;
  FileFault fault;
};

// Three outcomes are kept apart: the facility is lacking, the name is already taken (EEXIST), or
// the failure is a real one such as a full disk or an I/O error. EPERM and EINVAL fall in the
// first group here.
TEST(PosixFaults, NamingErrorsThatSayTryAnotherWay) {
  // Where EOPNOTSUPP and ENOTSUP are the same number, the first two rows simply repeat each other;
  // as list entries they still compile, which equal case labels in a switch would not.
  for (const NamingCase& c : std::vector<NamingCase>{{EOPNOTSUPP, "EOPNOTSUPP", FileFault::unsupported},
                                                     {ENOTSUP, "ENOTSUP", FileFault::unsupported},
                                                     {EPERM, "EPERM", FileFault::unsupported},
                                                     {EINVAL, "EINVAL", FileFault::unsupported},
                                                     {ENOSYS, "ENOSYS", FileFault::unsupported},
                                                     {EXDEV, "EXDEV", FileFault::unsupported},
                                                     {EMLINK, "EMLINK", FileFault::unsupported},
                                                     {EEXIST, "EEXIST", FileFault::taken},
                                                     {ENOSPC, "ENOSPC", FileFault::no_space},
                                                     {EIO, "EIO", FileFault::io_error}}) {
    EXPECT_EQ(naming_fault_of(c.error), c.fault) << c.name;
  }
}

// EACCES and ENOSPC must not be read as a lack of unnamed files, because they report a different
// trouble.
TEST(PosixFaults, NoUnnamedFilesIsSaidEitherWay) {
  struct Case {
    int error;
    const char* name;
    bool none_here;
  };
  for (const Case& c : std::vector<Case>{{EOPNOTSUPP, "EOPNOTSUPP", true},
                                         {ENOTSUP, "ENOTSUP", true},
                                         {EISDIR, "EISDIR", true},
                                         {EINVAL, "EINVAL", true},
                                         {EACCES, "EACCES", false},
                                         {ENOSPC, "ENOSPC", false}}) {
    EXPECT_EQ(no_unnamed_files(c.error), c.none_here) << c.name;
  }
  EXPECT_TRUE(is_unsupported(ENOTSUP));
  EXPECT_TRUE(is_unsupported(EOPNOTSUPP));
  // EINVAL counts as unsupported only in the two functions above, where the failed operation gives
  // it that meaning; the general check must refuse it.
  EXPECT_FALSE(is_unsupported(EINVAL));
}

}  // namespace
