// Other programs that hold the target's lock, or write to it, change its
// mode, owner or attributes while a save is held in its flush or at its
// exchange of names, on the file systems a target lives on: nothing they
// did is undone or lost, whatever the save reports.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "program/program_test.h"
#include "support/mounts.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_save_and_quit = "d0\nYe\nYq\nY";

Bytes sized_target() {
  TargetSpec spec = small_spec();
  spec.total_size = 60000;
  return build_target(spec).bytes;
}

std::string delete_dialogue() {
  return expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") + expect::delete_trailer + "y\n" +
         "\n";
}

// After the save's own lines: the cancellation, then q and its yes.
std::string then_quit() { return expect::cancelled + "\n" + expect::prompt + expect::quit + "y\n"; }

// --- locks ----------------------------------------------------------------------

enum class Lock { whole_file, record, open_file_description };

const char* name_of(Lock lock) {
  switch (lock) {
    case Lock::whole_file:
      return "flock";
    case Lock::record:
      return "F_SETLK";
    case Lock::open_file_description:
      return "F_OFD_SETLK";
  }
  return "";
}

// Takes `lock` on the open file `fd`, as another program would: true when
// it was had.
bool take(Lock lock, int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  switch (lock) {
    case Lock::whole_file:
      return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    case Lock::record:
      return ::fcntl(fd, F_SETLK, &range) == 0;
    case Lock::open_file_description:
      return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
  }
  return false;
}

// Another program holds a lock of each kind on kx.exe for the whole run: the
// save waits for it, then stops with the lock's reason and, where the
// system names one, the holder's process; the file is as it was, and the
// session goes on.
TEST(OtherPrograms, LockOfEveryKindKeepsTheSaveOut) {
  for (Lock lock : {Lock::whole_file, Lock::record, Lock::open_file_description}) {
    // Beside flock, only Linux's own lock is seen by a record lock's holder.
    if (!linux_extensions && lock != Lock::whole_file) continue;
    Sandbox sandbox;
    Bytes target = sized_target();
    sandbox.write_target(target);
    int fd = ::open(sandbox.target_path().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(take(lock, fd)) << name_of(lock);
    RunResult result = sandbox.run(delete_save_and_quit);
    ::close(fd);
    std::string holder = lock == Lock::record
                             ? expect::sj("\t\tロックしているプロセス：ID ") + std::to_string(::getpid()) + "\n"
                             : "";
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        expect::save_write + expect::reason::locked + holder + then_quit())
        << name_of(lock);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0) << name_of(lock);
    EXPECT_EQ(sandbox.target(), target) << name_of(lock);
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << name_of(lock);
  }
}

}  // namespace
