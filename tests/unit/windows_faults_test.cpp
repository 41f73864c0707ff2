// What a GetLastError means to the Windows host's save.
#include <gtest/gtest.h>

#include <vector>

#include "host/windows/error_classifier.h"

namespace {

TEST(WindowsFaults, EachErrorHasItsFault) {
  struct Case {
    DWORD error;
    const char* name;
    FileFault fault;
  };
  for (const Case& c : std::vector<Case>{{ERROR_SUCCESS, "SUCCESS", FileFault::none},
                                         {ERROR_FILE_NOT_FOUND, "FILE_NOT_FOUND", FileFault::not_found},
                                         {ERROR_PATH_NOT_FOUND, "PATH_NOT_FOUND", FileFault::path_not_found},
                                         {ERROR_FILE_EXISTS, "FILE_EXISTS", FileFault::taken},
                                         {ERROR_ALREADY_EXISTS, "ALREADY_EXISTS", FileFault::taken},
                                         {ERROR_SHARING_VIOLATION, "SHARING_VIOLATION", FileFault::in_use},
                                         {ERROR_HANDLE_DISK_FULL, "HANDLE_DISK_FULL", FileFault::no_space},
                                         {ERROR_NOT_SAME_DEVICE, "NOT_SAME_DEVICE", FileFault::unsupported},
                                         {ERROR_INVALID_FUNCTION, "INVALID_FUNCTION", FileFault::failed}}) {
    EXPECT_EQ(file_fault_of(c.error), c.fault) << c.name;
  }
}

TEST(WindowsFaults, BothNamesOfATakenNameAndEachWayALockIsRefused) {
  EXPECT_TRUE(name_taken(ERROR_FILE_EXISTS));
  EXPECT_TRUE(name_taken(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(name_taken(ERROR_ACCESS_DENIED));
  EXPECT_EQ(refused_lock(ERROR_LOCK_VIOLATION), LockTry::held_elsewhere);
  EXPECT_EQ(refused_lock(ERROR_IO_PENDING), LockTry::held_elsewhere);
  EXPECT_EQ(refused_lock(ERROR_NOT_SUPPORTED), LockTry::no_locks);
  EXPECT_EQ(refused_lock(ERROR_ACCESS_DENIED), LockTry::failed);
}

}  // namespace
