// What an errno means to the POSIX host's save. macOS and the BSDs give
// ENOTSUP and EOPNOTSUPP two numbers and say either for a facility a file
// system lacks, so each row that has one has the other.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "host/posix/file_fault.h"
#include "host/posix/files_beside.h"

namespace {

struct NamingCase {
  int error;
  const char* name;
  FileFault fault;
};

TEST(PosixFaults, NamingErrorsThatSayTryAnotherWay) {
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
  EXPECT_FALSE(is_unsupported(EINVAL));
}

// A folder's unlink is refused with EISDIR on Linux and EPERM on macOS and
// the BSDs; EPERM for a file says only that it may not be removed.
TEST(PosixFaults, UnlinkThatMetAFolderIsSaidEitherWay) {
  struct Case {
    int error;
    const char* name;
    bool entry_is_folder;
    bool met_a_folder;
  };
  for (const Case& c : std::vector<Case>{{EISDIR, "EISDIR", true, true},
                                         {EPERM, "EPERM", true, true},
                                         {EPERM, "EPERM", false, false},
                                         {EACCES, "EACCES", true, false},
                                         {EBUSY, "EBUSY", true, false}}) {
    EXPECT_EQ(unlink_met_a_folder(c.error, c.entry_is_folder), c.met_a_folder) << c.name << " " << c.entry_is_folder;
  }
}

}  // namespace
