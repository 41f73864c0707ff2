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

#include <filesystem>

#include "program/program_test.h"
#include "support/mounts.h"
#include "support/save_begun.h"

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

// --- acts during the save ----------------------------------------------------------

enum class Act { same_size_write, chmod, chown, attribute, record_lock };

const char* name_of(Act act) {
  switch (act) {
    case Act::same_size_write:
      return "a same-size write, its time put back";
    case Act::chmod:
      return "chmod u-s";
    case Act::chown:
      return "chown";
    case Act::attribute:
      return "setfattr";
    case Act::record_lock:
      return "a record lock";
  }
  return "";
}

// A byte written in place, and the times put back as touch -r does.
void write_keeping_times(const fs::path& path) {
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "!", 1, 1000), 1);
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  EXPECT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

// Where a save is held while another program acts.
enum class Hold { in_the_flush, at_the_exchange };

RunOptions held(Hold hold) {
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  if (hold == Hold::in_the_flush) {
    options.wrapper.insert(options.wrapper.end(), {"-e", "inject=fsync:delay_enter=1000000:when=1"});
  } else {
    options.wrapper.insert(options.wrapper.end(), {"-P", "kx.exe", "-e",
                                                   "inject=renameat,renameat2:delay_enter=1000000:when=1"});
  }
  return options;
}

// The run, without the line strace prints about the path it resolved.
RunResult without_strace_notice(RunResult result) {
  if (result.err.starts_with("strace: ")) result.err.erase(0, result.err.find('\n') + 1);
  return result;
}

struct FileSystemRow {
  const char* name;
  bool swaps;       // the file system swaps two names in one step
  bool keeps_status;  // it keeps modes, owners and attributes of its own
};

void PrintTo(const FileSystemRow& row, std::ostream* os) { *os << row.name; }

// The file system `row` names, over the sandbox's work folder; `lower` is
// where bindfs takes its files from, and where its rows write underneath.
std::optional<Mount> mounted(const FileSystemRow& row, Sandbox& sandbox, fs::path& lower) {
  fs::path beside = sandbox.work().parent_path();
  std::string name = row.name;
  if (name == "tmpfs") return Mount::tmpfs(sandbox.work(), "size=16m");
  if (name == "bindfs") {
    lower = beside / "lower";
    fs::create_directory(lower);
    return Mount::bindfs(lower, sandbox.work());
  }
  return Mount::image(name, beside / (name + ".img"), name == "xfs" ? 320 : name == "btrfs" ? 128 : 64,
                      sandbox.work());
}

class DuringTheSave : public testing::TestWithParam<FileSystemRow> {};

// Another program writes a byte and puts the time back, changes the mode,
// the owner or an attribute, or tries a record lock, while the save is held
// in the flush of its new file (before the twin's last re-check and the last
// look) or at the exchange of names (after the last look). The write is
// never lost: the save stops, and kx.exe holds it. A status change in the
// flush goes into the twin; one at the exchange stops the save, and kx.exe
// keeps it. The lock is refused while the save holds its own. Where there is
// no swap, the moment from the last look to the rename is left open (the
// README says so): only the flush is held there. On bindfs the write goes to
// the folder underneath, which the mount's cache does not see.
TEST_P(DuringTheSave, NothingAnotherProgramDidIsLost) {
  const FileSystemRow& row = GetParam();
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount and to chown";
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  for (Hold hold : {Hold::in_the_flush, Hold::at_the_exchange}) {
    if (hold == Hold::at_the_exchange && (!row.swaps || !linux_extensions)) continue;
    for (Act act : {Act::same_size_write, Act::chmod, Act::chown, Act::attribute, Act::record_lock}) {
      if (act != Act::same_size_write && act != Act::record_lock && !row.keeps_status) continue;
      if ((act == Act::record_lock || act == Act::attribute) && !linux_extensions) continue;  // neither is kept there
      std::string label = std::string(name_of(act)) + (hold == Hold::in_the_flush ? " in the flush" : " at the exchange");
      Sandbox sandbox;
      fs::path lower;
      std::optional<Mount> mount = mounted(row, sandbox, lower);
      if (!mount || !mount->mounted()) GTEST_SKIP() << Mount::why_not(row.name);
      Bytes target = sized_target();
      sandbox.write_target(target);
      fs::path theirs = lower.empty() ? sandbox.target_path() : lower / "kx.exe";
      if (row.keeps_status) {
        ASSERT_EQ(::chmod(theirs.c_str(), 04755), 0);
      }
      bool lock_refused = false;
      RunResult result;
      {
        WhenTheSaveHasBegun meddle(sandbox.target_path(), [&] {
          switch (act) {
            case Act::same_size_write:
              write_keeping_times(theirs);
              break;
            case Act::chmod:
              EXPECT_EQ(::chmod(sandbox.target_path().c_str(), 0755), 0);
              break;
            case Act::chown:
              EXPECT_EQ(::chown(sandbox.target_path().c_str(), 1234, 1234), 0);
              break;
            case Act::attribute:
              EXPECT_EQ(::setxattr(sandbox.target_path().c_str(), "user.tag", "1", 1, 0), 0);
              break;
            case Act::record_lock: {
              int fd = ::open(sandbox.target_path().c_str(), O_RDWR | O_CLOEXEC);
              struct flock range {};
              range.l_type = F_WRLCK;
              lock_refused = ::fcntl(fd, F_SETLK, &range) != 0 && (errno == EAGAIN || errno == EACCES);
              ::close(fd);
              break;
            }
          }
        });
        result = without_strace_notice(sandbox.run(delete_save_and_quit, held(hold)));
      }
      struct stat after;
      ASSERT_EQ(::stat(sandbox.target_path().c_str(), &after), 0) << label;
      bool saved = act == Act::record_lock || (act != Act::same_size_write && hold == Hold::in_the_flush);
      EXPECT_EQ(result.status, 0) << label << result.err;
      std::vector<std::string> entries = sandbox.entries();
      std::erase(entries, "lost+found");  // ext4's own
      EXPECT_EQ(entries, std::vector<std::string>{"kx.exe"}) << label;
      if (saved) {
        EXPECT_EQ(sandbox.target(), saved_bytes(target, delete_save_and_quit)) << label << result.err;
      } else {
        // A change of status alone leaves the bytes a second e would save.
        std::string said = act == Act::same_size_write
                               ? expect::target_changed_during_save
                               : expect::sj("保存中にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n"
                                            "\t\tファイルの内容は変更されていないため、e でもう一度保存できます。\n");
        EXPECT_NE(result.err.find(said), std::string::npos) << label << result.err;
        Bytes kept = target;
        if (act == Act::same_size_write) kept[1000] = '!';
        EXPECT_EQ(sandbox.target(), kept) << label;
      }
      switch (act) {
        case Act::same_size_write:
        case Act::record_lock:
          break;
        case Act::chmod:
          EXPECT_EQ(after.st_mode & 07777, 0755u) << label;
          break;
        case Act::chown:
          EXPECT_EQ(after.st_uid, 1234u) << label;
          EXPECT_EQ(after.st_gid, 1234u) << label;
          break;
        case Act::attribute: {
          char value[4] = {};
          EXPECT_EQ(::getxattr(sandbox.target_path().c_str(), "user.tag", value, sizeof value), 1) << label;
          break;
        }
      }
      if (act == Act::record_lock) {
        EXPECT_TRUE(lock_refused) << label << ": the save holds its own";
      }
    }
  }
}

// The old copy that the swap left at the sibling's name, which cannot be
// removed (unlinkat fails): the save is done, and says at once where the
// copy is and how to remove it.
TEST(OtherPrograms, OldCopyThatCannotBeRemovedIsNamedAtOnce) {
  SKIP_IN_THE_PORTABLE_BUILD("swaps no names, and leaves no old copy");
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  Bytes target = sized_target();
  sandbox.write_target(target);
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "inject=unlinkat:error=EBUSY:when=1"};
  RunResult result = without_strace_notice(sandbox.run("d0\nYe\nY", options));
  std::vector<std::string> entries = sandbox.entries();
  ASSERT_EQ(entries.size(), 2u) << result.err;
  const std::string& copy = entries.front();
  EXPECT_TRUE(copy.starts_with(".kx.exe.tamiro-")) << copy;
  EXPECT_EQ(read_file(sandbox.work() / copy), target);
  EXPECT_EQ(sandbox.target(), saved_bytes(target, "d0\nYe\nY"));
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                      expect::sj("保存前のＫＸ．ＥＸＥを削除できませんでした。\n"
                                                 "\t\t不要なら削除してください：rm -- '") +
                                      copy + "'\n");
  EXPECT_EQ(result.status, 0);
}

// vfat through fusefat, which never moves a file's write time and refuses
// a new file's mode: the save is a rewrite in place under the name the
// folder lists, and a same-size write another program made after the load
// is seen by its bytes and kept.
TEST(OtherPrograms, OnFusefatTheListedNameAndAnotherProgramsWriteAreKept) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount an image";
  for (bool written_meanwhile : {false, true}) {
    Sandbox sandbox;
    Mount vfat = Mount::image("vfat", sandbox.work().parent_path() / "vfat.img", 32, sandbox.work());
    if (!vfat.mounted()) GTEST_SKIP() << Mount::why_not("vfat");
    Bytes target = sized_target();
    fs::path listed = sandbox.work() / "KX.EXE";
    write_file(listed, std::string(target.begin(), target.end()));
    RunResult result = sandbox.run_after(
        [&] {
          if (written_meanwhile) write_keeping_times(listed);
        },
        delete_save_and_quit);
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"KX.EXE"}) << written_meanwhile;
    EXPECT_EQ(result.status, 0) << written_meanwhile << result.err;
    if (written_meanwhile) {
      Bytes theirs = target;
      theirs[1000] = '!';
      EXPECT_EQ(read_file(listed), theirs);
      EXPECT_NE(result.err.find(expect::target_changed), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(read_file(listed), saved_bytes(target, delete_save_and_quit));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DuringTheSave,
                         testing::Values(FileSystemRow{"ext4", true, true}, FileSystemRow{"xfs", true, true},
                                         FileSystemRow{"btrfs", true, true}, FileSystemRow{"tmpfs", true, true},
                                         FileSystemRow{"bindfs", false, true}, FileSystemRow{"exfat", false, false}),
                         [](const testing::TestParamInfo<FileSystemRow>& info) { return std::string(info.param.name); });

}  // namespace
