// Saving never leaves kx.exe in any state but the old bytes or the new ones,
// whatever fails on the way, and keeps links and permission bits.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "program/program_test.h"
#include "support/mounts.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_and_save = "d0\nYe\nY";

// A target of 60000 bytes, so a save takes two write calls.
Bytes large_target() {
  TargetSpec spec = small_spec();
  spec.total_size = 60000;
  return build_target(spec).bytes;
}

// The save's failure message and its reason, and the end of the session.
std::string save_reported_failed(const std::string& reason) {
  return expect::prompt + expect::write_back + "y\n" + expect::save_write + reason + expect::cancelled + "\n" +
         ends_at_prompt();
}

std::string delete_dialogue() {
  return expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") + expect::delete_trailer +
         "y\n" + "\n";
}

mode_t mode_of(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

ino_t inode_of(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_ino;
}

// --- a file-size limit (ulimit -f) ------------------------------------------

struct SizeLimitCase {
  const char* name;
  rlim_t limit;
  bool hard_link;  // a second name, so the file is rewritten in place
  bool saved;      // the whole new image fits under the limit
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) { *os << c.name; }

const SizeLimitCase size_limit_cases[] = {
    {"sibling_fails_past_the_limit", 40000, false, false},  // the second chunk fails after 8000 bytes
    {"in_place_fails_before_the_block", 500, true, false},
    {"in_place_writes_only_the_block", 30000, true, true},   // the changes lie far below the limit
};

class SizeLimit : public testing::TestWithParam<std::tuple<SizeLimitCase, bool>> {};

TEST_P(SizeLimit, IsAWriteFailureAndTheSessionGoesOn) {
  const auto& [c, signal_ignored] = GetParam();
  Bytes old_bytes = large_target();
  Sandbox sandbox;
  sandbox.write_target(old_bytes);
  if (c.hard_link) fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
  RunOptions options;
  options.file_size_limit = c.limit;
  options.size_signal_ignored = signal_ignored;
  RunResult result = sandbox.run(delete_and_save + "q\nY", options);
  EXPECT_EQ(result.signal, 0) << "the limit must not end the program";
  if (c.saved) {
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n");
    EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_and_save));
  } else {
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        expect::save_write + expect::reason::too_large + expect::cancelled + "\n" + expect::prompt + expect::quit + "y\n");
    EXPECT_EQ(sandbox.target(), old_bytes);
  }
  EXPECT_EQ(result.status, 0);
  if (c.hard_link) {
    EXPECT_EQ(read_file(sandbox.work() / "second-name.exe"), sandbox.target());
  }
  EXPECT_EQ(sandbox.entries().size(), c.hard_link ? 2u : 1u) << "no sibling left behind";
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeLimit, testing::Combine(testing::ValuesIn(size_limit_cases), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_signal_ignored" : "_signal_default");
                         });

// The limit exactly at the end of the changed span lets the write in place
// through; one byte less refuses it before it starts.
TEST(SizeLimit, AtTheEndOfTheChangedSpanIsEnough) {
  Bytes old_bytes = large_target();
  Bytes new_bytes = saved_bytes(old_bytes, delete_and_save);
  std::size_t end = old_bytes.size();
  while (end > 0 && old_bytes[end - 1] == new_bytes[end - 1]) --end;
  ASSERT_GT(end, 0u);
  for (bool enough : {true, false}) {
    Sandbox sandbox;
    sandbox.write_target(old_bytes);
    fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
    RunOptions options;
    options.file_size_limit = enough ? end : end - 1;
    RunResult result = sandbox.run(delete_and_save + "q\nY", options);
    EXPECT_EQ(sandbox.target(), enough ? new_bytes : old_bytes) << enough;
    EXPECT_EQ(result.err.find(expect::save_write) == std::string::npos, enough) << enough;
  }
}

TEST(SafeSave, FailedSaveCanBeRepeatedOrLeft) {
  Bytes old_bytes = large_target();
  Sandbox sandbox;
  sandbox.write_target(old_bytes);
  RunOptions options;
  options.file_size_limit = 40000;
  RunResult result = sandbox.run("e\nYe\nYq\nY", options);
  std::string failed_save = expect::prompt + expect::write_back + "y\n" + expect::save_write +
                            expect::reason::too_large + expect::cancelled + "\n";
  EXPECT_EQ(after_banner(result), failed_save + failed_save + expect::prompt + expect::quit + "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), old_bytes);
}

TEST(SafeSave, PermissionBitsAreKept) {
  for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0604)}) {
    Sandbox sandbox;
    sandbox.write_target(large_target());
    fs::permissions(sandbox.target_path(), mode);
    RunResult result = sandbox.run(delete_and_save);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(mode_of(sandbox.target_path()), static_cast<mode_t>(mode));
    EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
  }
}

TEST(SafeSave, ExtendedAttributesAreKept) {
  SKIP_WITHOUT_ATTRIBUTE_CALLS("rewrites a file that may carry attributes in place");
  Sandbox sandbox;
  sandbox.write_target(large_target());
  ino_t before = inode_of(sandbox.target_path());
  if (::setxattr(sandbox.target_path().c_str(), user_attribute("origin").c_str(), "test", 4, 0) != 0) {
    GTEST_SKIP() << "this filesystem keeps no user attributes";
  }
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
  EXPECT_NE(inode_of(sandbox.target_path()), before) << "replaced through a sibling";
  char value[16] = {};
  EXPECT_EQ(::getxattr(sandbox.target_path().c_str(), user_attribute("origin").c_str(), value, sizeof value), 4);
  EXPECT_EQ(std::string(value), "test");
}

// The link cases, run on both hosts' builds.
class SafeSaveOn : public testing::TestWithParam<Build> {
 protected:
  void SetUp() override { SKIP_WITHOUT_BUILD(GetParam()); }
};

TEST_P(SafeSaveOn, SymbolicLinkStaysALinkAndItsFileIsReplaced) {
  Sandbox sandbox;
  fs::create_directory(sandbox.work() / "real");
  fs::path real = sandbox.work() / "real" / "kx-3.10.exe";
  Bytes old_bytes = large_target();
  write_file(real, std::string(old_bytes.begin(), old_bytes.end()));
  fs::create_symlink("real/kx-3.10.exe", sandbox.target_path());
  RunResult result = sandbox.run(delete_and_save, options_for(GetParam()));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(sandbox.target_path()));
  EXPECT_EQ(fs::read_symlink(sandbox.target_path()), "real/kx-3.10.exe");
  EXPECT_EQ(read_file(real), saved_bytes(large_target(), delete_and_save));
  EXPECT_EQ(sandbox.entries(), (std::vector<std::string>{"kx.exe", "real"}));
}

TEST_P(SafeSaveOn, HardLinksAreRewrittenInPlace) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "backup-name.exe");
  RunResult result = sandbox.run(delete_and_save, options_for(GetParam()));
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes expected = saved_bytes(large_target(), delete_and_save);
  EXPECT_EQ(sandbox.target(), expected);
  EXPECT_EQ(read_file(sandbox.work() / "backup-name.exe"), expected) << "the link must not break";
  EXPECT_EQ(fs::hard_link_count(sandbox.target_path()), 2u);
}

INSTANTIATE_TEST_SUITE_P(Builds, SafeSaveOn, testing::Values(Build::linux_build, Build::windows_under_wine),
                         build_name);

TEST(SafeSave, FolderThatTakesNoNewFileIsRewrittenInPlace) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::permissions(sandbox.target_path(), fs::perms(0666));
  // The work folder is 0755 and, when the tests run as root, owned by root:
  // nobody may write kx.exe but not create a file beside it.
  if (!running_as_root()) fs::permissions(sandbox.work(), fs::perms(0555));
  RunResult result = sandbox.run(delete_and_save, as_nobody());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// --- only over the file that was loaded ---------------------------------------

struct ChangeCase {
  const char* name;
  void (*change)(Sandbox& sandbox);
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

void set_modified_later(const fs::path& path) {
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
}

const ChangeCase change_cases[] = {
    {"replaced_by_another_file",
     [](Sandbox& s) {
       Bytes other = s.target();
       write_file(s.work() / "new.exe", std::string(other.begin(), other.end()));
       fs::rename(s.work() / "new.exe", s.target_path());
     }},
    {"bytes_appended",
     [](Sandbox& s) {
       Bytes grown = s.target();
       grown.push_back('!');
       s.write_target(grown);
     }},
    {"rewritten_at_the_same_size",
     [](Sandbox& s) {
       Bytes other = s.target();
       other[0] ^= 0xFF;
       s.write_target(other);
       set_modified_later(s.target_path());
     }},
    {"link_planted_in_its_place",
     [](Sandbox& s) {
       Bytes same = s.target();
       write_file(s.work().parent_path() / "victim.exe", std::string(same.begin(), same.end()));
       fs::remove(s.target_path());
       fs::create_symlink("../victim.exe", s.target_path());
     }},
    // Another writer within one tick of a coarse clock, or one that puts the
    // time back with touch -d: size and write time are as loaded.
    {"rewritten_at_the_same_size_with_its_time_put_back",
     [](Sandbox& s) {
       fs::file_time_type loaded = fs::last_write_time(s.target_path());
       std::fstream file(s.target_path(), std::ios::in | std::ios::out | std::ios::binary);
       file.seekp(1000);
       file.put('!');
       file.close();
       fs::last_write_time(s.target_path(), loaded);
     }},
    // The file itself moved to another folder, and a link to it left in its
    // place: the save follows no link the name did not have at load.
    {"moved_away_and_linked",
     [](Sandbox& s) {
       fs::rename(s.target_path(), s.work().parent_path() / "victim.exe");
       fs::create_symlink("../victim.exe", s.target_path());
     }},
    {"replaced_by_a_folder",
     [](Sandbox& s) {
       fs::remove(s.target_path());
       fs::create_directory(s.target_path());
     }},
};

class ChangedSinceLoad : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedSinceLoad, IsRefusedAndNothingIsWritten) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::path victim = sandbox.work().parent_path() / "victim.exe";
  Bytes after_change;
  Bytes victim_after_change;
  RunResult result = sandbox.run_after(
      [&] {
        GetParam().change(sandbox);
        if (fs::is_regular_file(sandbox.target_path())) after_change = sandbox.target();
        victim_after_change = read_file(victim);
      },
      delete_and_save + "q\nY");
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                      expect::target_changed + expect::cancelled + "\n" + expect::prompt +
                                      expect::quit + "y\n");
  EXPECT_EQ(result.status, 0);
  if (fs::is_regular_file(sandbox.target_path())) {
    EXPECT_EQ(sandbox.target(), after_change);
  }
  EXPECT_EQ(read_file(victim), victim_after_change) << "nothing written through the planted link";
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedSinceLoad, testing::ValuesIn(change_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file removed during the session is made again where it was, with the
// loaded permission bits, as the first save of a new file would.
TEST(ChangedSinceLoad, RemovedFileIsCreatedAgain) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::permissions(sandbox.target_path(), fs::perms(0640));
  RunResult result = sandbox.run_after([&] { fs::remove(sandbox.target_path()); }, delete_and_save);
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
  EXPECT_EQ(mode_of(sandbox.target_path()), 0640u);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

TEST(ChangedSinceLoad, AnUnchangedFileIsSavedAfterTheWait) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  RunResult result = sandbox.run_after([] {}, delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
}

// --- faults injected at the system calls of the save (strace) --------------

// AddressSanitizer makes write and access calls of its own at start, which
// a count of those calls would hit first; such injections run in the plain
// build only.
bool injection_hits_the_sanitizer(const std::string& injection) {
#ifdef __SANITIZE_ADDRESS__
  // Its own handler takes a fault's signal, and the program's is never set.
  if (injection.find("signal=SEGV") != std::string::npos || injection.find("signal=BUS") != std::string::npos) return true;
  return injection.starts_with("write:") || injection.starts_with("access:");
#else
  (void)injection;
  return false;
#endif
}

// The leak checker of a sanitizer build cannot run under a tracer. strace's
// own record of the run goes to `log`, for fault_fired().
RunOptions under_strace(const std::string& injection, const fs::path& log, Program program = Program::usual) {
  RunOptions options;
  options.program = program;
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "inject=" + injection};
  return options;
}

// Where a run's strace record goes: beside the work folder, not in it.
fs::path strace_log(const Sandbox& sandbox) { return sandbox.work().parent_path() / "strace.log"; }

// True when strace's record shows that the injection took effect: an error
// marked as injected, or the program ended by the injected signal.
bool fault_fired(const fs::path& log, const std::string& injection) {
  Bytes bytes = read_file(log);
  std::string record(bytes.begin(), bytes.end());
  std::size_t signal_at = injection.find("signal=");
  if (signal_at == std::string::npos) return record.find("(INJECTED)") != std::string::npos;
  std::string signal = injection.substr(signal_at + 7, injection.find(':', signal_at) - signal_at - 7);
  return record.find("+++ killed by SIG" + signal + " ") != std::string::npos;
}

// The ways a sibling is made: unnamed and linked in, or named from the start.
enum class Strategy {
  unnamed,
  named_build,       // the build that takes the path of hosts without unnamed files
  fuse_filesystem,   // the shipped program on a filesystem without them (bindfs)
};

const char* strategy_name(Strategy strategy) {
  switch (strategy) {
    case Strategy::unnamed:
      return "unnamed";
    case Strategy::named_build:
      return "named";
    case Strategy::fuse_filesystem:
      return "fuse";
  }
  return "";
}

void PrintTo(Strategy strategy, std::ostream* os) { *os << strategy_name(strategy); }

enum class Outcome { old_bytes, new_bytes };

// What the save reports after the write-back question, before the session
// goes on: nothing (it ended), or the message and the reason.
enum class Report { none, write_failed_no_space, write_failed_io_error, unconfirmed_io_error };

std::string report_text(Report report) {
  switch (report) {
    case Report::none:
      return "";
    case Report::write_failed_no_space:
      return expect::save_write + expect::reason::no_space;
    case Report::write_failed_io_error:
      return expect::save_write + expect::reason::io_error;
    case Report::unconfirmed_io_error:
      return expect::save_unconfirmed + expect::reason::io_error;
  }
  return "";
}

struct FaultCase {
  const char* name;
  const char* injection;  // strace's -e inject= argument
  Outcome outcome;
  Report reported;        // a message follows, and the session goes on
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase fault_cases[] = {
    {"kill_at_write", "write:signal=KILL:when=1", Outcome::old_bytes, Report::none},
    {"kill_at_flush", "fsync:signal=KILL:when=1", Outcome::old_bytes, Report::none},
    {"kill_at_mode", "fchmod:signal=KILL", Outcome::old_bytes, Report::none},
    {"kill_at_rename", "renameat,renameat2:signal=KILL", Outcome::old_bytes, Report::none},
    {"kill_at_folder_flush", "fsync:signal=KILL:when=2", Outcome::new_bytes, Report::none},
    {"write_fails", "write:error=ENOSPC:when=1", Outcome::old_bytes, Report::write_failed_no_space},
    {"flush_fails", "fsync:error=EIO:when=1", Outcome::old_bytes, Report::write_failed_io_error},
    {"mode_fails", "fchmod:error=EIO", Outcome::old_bytes, Report::write_failed_io_error},
    {"rename_fails", "renameat,renameat2:error=EIO", Outcome::old_bytes, Report::write_failed_io_error},
    // A file mounted on its own place (a bind mount) takes no rename: the
    // sibling goes, and the file is rewritten in place.
    {"rename_refused_by_a_mount_rewrites_in_place", "renameat,renameat2:error=EBUSY", Outcome::new_bytes, Report::none},
    {"rename_across_mounts_rewrites_in_place", "renameat,renameat2:error=EXDEV", Outcome::new_bytes, Report::none},
    // The rename is done: the new bytes are in place, but not known to be
    // durable, which the save says in place of a failure.
    {"folder_flush_fails", "fsync:error=EIO:when=2", Outcome::new_bytes, Report::unconfirmed_io_error},
    {"interrupted_write_is_retried", "write:error=EINTR:when=1", Outcome::new_bytes, Report::none},
    {"terminate_at_rename_waits_for_the_save", "renameat,renameat2:signal=TERM", Outcome::new_bytes, Report::none},
    {"hangup_at_rename_waits_for_the_save", "renameat,renameat2:signal=HUP", Outcome::new_bytes, Report::none},
    {"interrupt_at_flush_waits_for_the_save", "fsync:signal=INT:when=1", Outcome::new_bytes, Report::none},
    // Every signal that ends the program waits too, not only the usual few.
    {"user_signal_at_flush_waits_for_the_save", "fsync:signal=USR1:when=1", Outcome::new_bytes, Report::none},
    {"profiling_alarm_at_mode_waits_for_the_save", "fchmod:signal=PROF", Outcome::new_bytes, Report::none},
    {"virtual_alarm_at_write_waits_for_the_save", "write:signal=VTALRM:when=1", Outcome::new_bytes, Report::none},
    // A fault cannot wait: the sibling goes as the program ends. An abort waits.
    {"fault_at_flush_removes_the_sibling", "fsync:signal=SEGV:when=1", Outcome::old_bytes, Report::none},
    {"bus_error_at_mode_removes_the_sibling", "fchmod:signal=BUS", Outcome::old_bytes, Report::none},
    {"abort_at_rename_waits_for_the_save", "renameat,renameat2:signal=ABRT", Outcome::new_bytes, Report::none},
};

// An unnamed sibling is made with kx.exe's permission bits less the umask,
// and takes no fchmod where the umask leaves them: under this one, the
// rows of a mode's step make one, whatever the test's own umask.
constexpr mode_t sibling_needs_a_mode = 077;

// An unnamed sibling is linked in under a name of its own before the
// rename; a named one has its name from the start, so these calls are made
// by the unnamed strategy alone.
const FaultCase unnamed_naming_cases[] = {
    {"kill_at_naming", "linkat:signal=KILL", Outcome::old_bytes, Report::none},
    {"naming_fails", "linkat:error=ENOSPC", Outcome::old_bytes, Report::write_failed_no_space},
    {"fault_at_naming_removes_the_name", "linkat:signal=SEGV", Outcome::old_bytes, Report::none},
};

class InjectedFault : public testing::TestWithParam<std::tuple<Strategy, FaultCase>> {};

TEST_P(InjectedFault, LeavesTheOldBytesOrTheNewOnes) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  const auto& [strategy, c] = GetParam();
  if (strategy == Strategy::unnamed) SKIP_IN_THE_PORTABLE_BUILD("has no unnamed files: the named rows are its own");
  if (injection_hits_the_sanitizer(c.injection)) GTEST_SKIP() << "the sanitizer's own writes come first";
  Sandbox sandbox;
  std::optional<Mount> fuse;
  if (strategy == Strategy::fuse_filesystem) {
    fs::path lower = sandbox.work().parent_path() / "lower";
    fs::create_directory(lower);
    fuse.emplace(Mount::bindfs(lower, sandbox.work()));
    if (!fuse->mounted()) GTEST_SKIP() << Mount::why_not("bindfs");
  }
  Bytes old_bytes = large_target();
  sandbox.write_target(old_bytes);
  Program program = strategy == Strategy::named_build ? Program::named_sibling_only : Program::usual;
  RunOptions options = under_strace(c.injection, strace_log(sandbox), program);
  if (std::string(c.injection).starts_with("fchmod")) options.umask = sibling_needs_a_mode;
  RunResult result = sandbox.run(delete_and_save, options);
  EXPECT_TRUE(fault_fired(strace_log(sandbox), c.injection)) << "the injection never took effect";
  EXPECT_EQ(sandbox.target(), c.outcome == Outcome::new_bytes ? saved_bytes(old_bytes, delete_and_save) : old_bytes);
  bool killed = result.signal == SIGKILL;
  // Only a kill can leave a sibling: an unnamed one has a name only for the rename.
  bool sibling_may_stay = killed && (strategy != Strategy::unnamed || std::string(c.name) == "kill_at_rename");
  if (!sibling_may_stay) {
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left behind";
  }
  if (c.reported != Report::none) {
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        report_text(c.reported) +
                                        (c.reported == Report::unconfirmed_io_error ? "" : expect::cancelled) + "\n" +
                                        ends_at_prompt());
  } else if (!killed && result.signal == 0) {
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n");
  }
}


INSTANTIATE_TEST_SUITE_P(Faults, InjectedFault,
                         testing::Combine(testing::Values(Strategy::unnamed, Strategy::named_build,
                                                          Strategy::fuse_filesystem),
                                          testing::ValuesIn(fault_cases)),
                         [](const auto& info) {
                           return std::string(strategy_name(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(NamingFaults, InjectedFault,
                         testing::Combine(testing::Values(Strategy::unnamed), testing::ValuesIn(unnamed_naming_cases)),
                         [](const auto& info) {
                           return std::string(strategy_name(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A fault just after the swap: the sibling's name holds the old file now,
// which is not the sibling, and an ending never removes it. The target has
// the new bytes, the old file stays whole at that name.
TEST(InjectedFault, FaultAfterTheSwapLeavesTheOldFileWhereTheSiblingWas) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  SKIP_IN_THE_PORTABLE_BUILD("has no swap on Linux: its rename leaves no name behind");
  const std::string injection = "renameat2:signal=SEGV";
  if (injection_hits_the_sanitizer(injection)) GTEST_SKIP() << "the sanitizer takes the fault's signal";
  Sandbox sandbox;
  Bytes old_bytes = large_target();
  sandbox.write_target(old_bytes);
  RunResult result = sandbox.run(delete_and_save, under_strace(injection, strace_log(sandbox)));
  EXPECT_TRUE(fault_fired(strace_log(sandbox), injection)) << "the fault never came";
  EXPECT_EQ(result.signal, SIGSEGV);
  EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_and_save));
  std::vector<std::string> entries = sandbox.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.front().starts_with(".kx.exe.tamiro-")) << entries.front();
  EXPECT_EQ(read_file(sandbox.work() / entries.front()), old_bytes);
}

// A fault while a removed kx.exe is made again under a hidden name: the
// hidden name goes as the program ends, and nothing is left where the user
// removed the file.
TEST(InjectedFault, FaultWhileARemovedFileIsMadeAgainLeavesNoHiddenName) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  const std::string injection = "fsync:signal=SEGV:when=1";
  if (injection_hits_the_sanitizer(injection)) GTEST_SKIP() << "the sanitizer takes the fault's signal";
  Sandbox sandbox;
  sandbox.write_target(large_target());
  RunResult result = sandbox.run_after([&] { fs::remove(sandbox.target_path()); }, delete_and_save,
                                       under_strace(injection, strace_log(sandbox), Program::named_sibling_only));
  EXPECT_TRUE(fault_fired(strace_log(sandbox), injection)) << "the fault never came";
  EXPECT_EQ(result.signal, SIGSEGV);
  EXPECT_TRUE(sandbox.entries().empty()) << "left: " << (sandbox.entries().empty() ? "" : sandbox.entries().front());
}

// --- file systems that refuse a step ------------------------------------------

// A step that the file system refuses whatever the file (an immutable folder,
// bindfs --chmod-deny or --chmod-ignore, fusefat) sends the save to its next
// way, a rewrite in place, and never fails it. A mode already right is not
// set again, so such a file system still gets a sibling there.
struct RefusalCase {
  const char* name;
  const char* injection;  // strace's -e inject= argument
  bool in_the_folder;     // at the sibling's open among the calls on the folder and its names
  unsigned mode;          // kx.exe's permission bits
  bool in_place;          // rewritten in place, else replaced by a sibling
  bool fires;             // the injected call is made at all
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The third open in the folder makes the sibling: after kx.exe's read, which
// gives its status too, and kx.exe for writing. The folder itself is opened
// from outside it, and with the Linux extensions it is listed through that
// descriptor; without them the listing opens it once more.
int sibling_open_in_the_folder() { return linux_extensions ? 3 : 4; }
const RefusalCase refusal_cases[] = {
    {"sibling_refused_EPERM", "openat:error=EPERM", true, 0644, true, true},
    {"sibling_refused_ENOSYS", "openat:error=ENOSYS", true, 0644, true, true},
    {"sibling_refused_EACCES", "openat:error=EACCES", true, 0644, true, true},
    {"mode_refused_ENOSYS", "fchmod:error=ENOSYS", false, 0644, true, true},
    {"mode_refused_EPERM", "fchmod:error=EPERM", false, 0644, true, true},
    {"mode_refused_EACCES", "fchmod:error=EACCES", false, 0644, true, true},
    {"mode_ignored", "fchmod:retval=0", false, 0644, true, true},
    {"mode_already_so_is_not_set", "fchmod:error=ENOSYS", false, 0600, false, false},
};

class RefusedStep : public testing::TestWithParam<std::tuple<Strategy, RefusalCase>> {};

TEST_P(RefusedStep, TakesTheNextWay) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  const auto& [strategy, c] = GetParam();
  if (strategy == Strategy::unnamed) SKIP_IN_THE_PORTABLE_BUILD("has no unnamed files: the named rows are its own");
  Sandbox sandbox;
  Bytes old_bytes = large_target();
  sandbox.write_target(old_bytes);
  fs::permissions(sandbox.target_path(), fs::perms(c.mode));
  ino_t before = inode_of(sandbox.target_path());
  Program program = strategy == Strategy::named_build ? Program::named_sibling_only : Program::usual;
  std::string injection = c.injection;
  if (c.in_the_folder) injection += ":when=" + std::to_string(sibling_open_in_the_folder());
  RunOptions options = under_strace(injection, strace_log(sandbox), program);
  if (c.in_the_folder) options.wrapper.insert(options.wrapper.begin() + 5, {"-P", sandbox.work().string()});
  if (!c.in_the_folder) options.umask = sibling_needs_a_mode;
  RunResult result = sandbox.run(delete_and_save, options);
  EXPECT_EQ(fault_fired(strace_log(sandbox), injection), c.fires);
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_and_save));
  EXPECT_EQ(inode_of(sandbox.target_path()) == before, c.in_place);
  EXPECT_EQ(mode_of(sandbox.target_path()), c.mode);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedStep,
                         testing::Combine(testing::Values(Strategy::unnamed, Strategy::named_build),
                                          testing::ValuesIn(refusal_cases)),
                         [](const auto& info) {
                           return std::string(strategy_name(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A removed kx.exe made again must take the loaded mode: where the file
// system takes a mode without effect, no way can give it, and no file is
// left at the name; a mode already right is not set, so a file system that
// refuses every mode change still gets its 0600 file back.
TEST(RefusedStep, FileMadeAgainHasTheLoadedModeOrIsNotMade) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  struct Case {
    const char* injection;
    unsigned mode;
    bool made;
  };
  for (const Case& c : {Case{"fchmod:retval=0", 0644, false}, Case{"fchmod:error=ENOSYS", 0600, true}}) {
    Sandbox sandbox;
    sandbox.write_target(large_target());
    fs::permissions(sandbox.target_path(), fs::perms(c.mode));
    RunResult result = sandbox.run_after([&] { fs::remove(sandbox.target_path()); }, delete_and_save,
                                         under_strace(c.injection, strace_log(sandbox)));
    EXPECT_EQ(fault_fired(strace_log(sandbox), c.injection), !c.made) << c.injection;
    if (c.made) {
      EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n");
      EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
      EXPECT_EQ(mode_of(sandbox.target_path()), c.mode);
      EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
    } else {
      EXPECT_EQ(after_banner(result), delete_dialogue() + save_reported_failed(expect::reason::mode_not_kept));
      EXPECT_TRUE(sandbox.entries().empty()) << c.injection;
    }
  }
}

// A folder that may not be read cannot be opened to be flushed: its file
// system is flushed instead, and a failure there is an unconfirmed save.
TEST(RefusedStep, UnreadableFolderIsFlushedThroughItsFileSystem) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run as nobody in a folder nobody may not read";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitizer build's leak checker runs in nobody's traced program, where it cannot";
#endif
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  SKIP_IN_THE_PORTABLE_BUILD("flushes every file system with sync, which has no error to inject");
  Sandbox sandbox;
  sandbox.write_target(large_target());
  ASSERT_EQ(::chown(sandbox.target_path().c_str(), 65534, 65534), 0);
  fs::permissions(sandbox.work(), fs::perms(0333));
  fs::path log = sandbox.work() / "strace.log";  // where nobody may write
  RunOptions options = as_nobody();
  const char* injection = "syncfs:error=EIO";
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", std::string("inject=") + injection};
  RunResult result = sandbox.run(delete_and_save + "q\nY", options);
  fs::permissions(sandbox.work(), fs::perms(0755));
  EXPECT_TRUE(fault_fired(log, injection));
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                      expect::save_unconfirmed + expect::reason::io_error + "\n" + expect::prompt +
                                      expect::quit + "y\n");
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
}

// A save that changes nothing still flushes the file, and says when that
// fails: the disk may not hold what an earlier save wrote.
TEST(RefusedStep, UnchangedFileWhoseFlushFailsIsNoSuccess) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
  const char* injection = "fsync:error=EIO";
  RunResult result = sandbox.run("e\nYq\nY", under_strace(injection, strace_log(sandbox)));
  EXPECT_TRUE(fault_fired(strace_log(sandbox), injection));
  EXPECT_EQ(after_banner(result), expect::prompt + expect::write_back + "y\n" + expect::save_write +
                                      expect::reason::io_error + expect::cancelled + "\n" + expect::prompt +
                                      expect::quit + "y\n");
  EXPECT_EQ(sandbox.target(), large_target());
}

// A file with the immutable flag takes no writing, even root's; its reason
// says so. An immutable folder takes no sibling, and its file is rewritten
// in place. Its folder removed, a removed file cannot be made again there.
TEST(RefusedStep, ImmutableFileOrFolderAndRemovedFolder) {
  if (!running_as_root()) GTEST_SKIP() << "needs root for chattr +i";
  // The stand-in reads Linux's immutable flag as Darwin's.
  if (!linux_extensions && !darwin_standin) GTEST_SKIP() << "the portable build without Darwin's calls keeps no flags";
  {
    Sandbox sandbox;
    sandbox.write_target(large_target());
    std::string path = sandbox.target_path().string();
    if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "no chattr +i on this filesystem";
    }
    RunResult result = sandbox.run(delete_and_save + "q\nY");
    ASSERT_EQ(std::system(("chattr -i '" + path + "'").c_str()), 0);
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        expect::save_open + expect::reason::immutable + expect::cancelled + "\n" +
                                        expect::prompt + expect::quit + "y\n");
    EXPECT_EQ(sandbox.target(), large_target());
  }
  {
    // An immutable folder takes no new file (EPERM): the file in it is
    // rewritten in place.
    Sandbox sandbox;
    sandbox.write_target(large_target());
    ino_t before = inode_of(sandbox.target_path());
    std::string folder = sandbox.work().string();
    ASSERT_EQ(std::system(("chattr +i '" + folder + "'").c_str()), 0);
    RunResult result = sandbox.run(delete_and_save);
    ASSERT_EQ(std::system(("chattr -i '" + folder + "'").c_str()), 0);
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n");
    EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
    EXPECT_EQ(inode_of(sandbox.target_path()), before);
  }
  Sandbox sandbox;
  sandbox.write_target(large_target());
  RunResult result = sandbox.run_after(
      [&] {
        fs::remove(sandbox.target_path());
        fs::remove(sandbox.work());
      },
      delete_and_save + "q\nY");
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                      expect::save_write + expect::reason::folder_gone + expect::cancelled + "\n" +
                                      expect::prompt + expect::quit + "y\n");
  fs::create_directory(sandbox.work());
}

// The same refusals from a real file system: bindfs refuses every mode
// change, or takes it without effect. The save rewrites in place where the
// sibling cannot take the mode, and goes through the sibling where the mode
// is already right.
TEST(RefusedStep, OnBindfsThatRefusesModes) {
  struct Case {
    const char* options;
    unsigned mode;
    bool in_place;
  };
  for (const Case& c : {Case{"--chmod-deny", 0644, true}, Case{"--chmod-deny", 0600, false},
                        Case{"--chmod-ignore", 0644, true}}) {
    Sandbox sandbox;
    fs::path lower = sandbox.work().parent_path() / "lower";
    fs::create_directory(lower);
    Bytes old_bytes = large_target();
    write_file(lower / "kx.exe", std::string(old_bytes.begin(), old_bytes.end()));
    fs::permissions(lower / "kx.exe", fs::perms(c.mode));
    ino_t before = inode_of(lower / "kx.exe");
    Mount fuse = Mount::bindfs(lower, sandbox.work(), c.options);
    if (!fuse.mounted()) GTEST_SKIP() << Mount::why_not("bindfs");
    RunResult result = sandbox.run(delete_and_save);
    std::string row = std::string(c.options) + " " + std::to_string(c.mode);
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n") << row;
    EXPECT_EQ(result.status, 0) << row;
    EXPECT_EQ(read_file(lower / "kx.exe"), saved_bytes(old_bytes, delete_and_save)) << row;
    EXPECT_EQ(inode_of(lower / "kx.exe") == before, c.in_place) << row;
    EXPECT_EQ(mode_of(lower / "kx.exe"), c.mode) << row;
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << row;
  }
}

// Where a save of the large target makes `call` with `text` in its record,
// counted among all of its `call`s from 1; 0 when it makes none.
int call_number(const std::string& call, const std::string& text) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::path log = strace_log(sandbox);
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "trace=" + call};
  sandbox.run(delete_and_save, options);
  std::ifstream record(log);
  int number = 0;
  for (std::string line; std::getline(record, line);) {
    if (line.find(call + "(") == std::string::npos) continue;
    ++number;
    if (line.find(text) != std::string::npos) return number;
  }
  return 0;
}

// Without locks (NFS without its lock daemon), the save goes on and says so.
TEST(RefusedStep, NoLocksIsSaidAndTheSaveGoesOn) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  sandbox.write_target(large_target());
  // Both locks fail so: flock, and where the host has one, the record lock,
  // whose fcntl call is found by its place among the run's fcntl calls.
  std::string injection = "flock:error=ENOLCK";
  RunOptions options = under_strace(injection, strace_log(sandbox));
  if (linux_extensions) {
    int record_lock = call_number("fcntl", "F_OFD_SETLK");
    ASSERT_GT(record_lock, 0);
    options.wrapper.insert(options.wrapper.end(),
                           {"-e", "inject=fcntl:error=ENOLCK:when=" + std::to_string(record_lock)});
  }
  RunResult result = sandbox.run(delete_and_save, options);
  EXPECT_TRUE(fault_fired(strace_log(sandbox), injection));
  EXPECT_EQ(after_banner(result),
            delete_dialogue() + expect::prompt + expect::write_back + "y\n" + expect::saved_without_lock);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
}

// --- what interrupted saves left --------------------------------------------------

// A shell that leaves a stale file under the very name this run's first
// sibling would take, its process number being the shell's, then becomes
// the program: 70000 bytes of its own, written at 2026-01-02 03:04 UTC.
RunOptions with_stale_sibling(Program program) {
  RunOptions options;
  options.program = program;
  options.environment = {"TZ=UTC"};
  options.wrapper = {"sh", "-c",
                     "stale=.kx.exe.tamiro-$$-0; head -c 70000 /dev/zero > $stale && "
                     "touch -d '2026-01-02 03:04:00Z' $stale && exec \"$@\"",
                     "sh"};
  return options;
}

// Files that bear a sibling's name are named at load, with their size, time
// and the command that removes them, and are never removed; one under the
// name this run's save would take is passed over, never opened.
TEST(Leftovers, AreNamedAtLoadAndNeverRemoved) {
  for (Program program : {Program::usual, Program::named_sibling_only}) {
    Sandbox sandbox;
    Bytes old_bytes = large_target();
    sandbox.write_target(old_bytes);
    RunResult result = sandbox.run(delete_and_save, with_stale_sibling(program));
    std::vector<std::string> entries = sandbox.entries();
    ASSERT_EQ(entries.size(), 2u) << "kx.exe and the stale file";
    const std::string& stale = entries.front();
    EXPECT_TRUE(stale.starts_with(".kx.exe.tamiro-")) << stale;
    EXPECT_EQ(read_file(sandbox.work() / stale), Bytes(70000, 0)) << "the stale file is as it was";
    EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_and_save)) << "no byte of the stale file in it";
    std::string named = expect::sj("保存途中の一時ファイルがあります（70000 バイト、2026-01-02 03:04）。\n"
                                   "\t\t不要なら削除してください：rm -- '") +
                        stale + "'\n";
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    EXPECT_EQ(result.status, 0);
  }
}

// With a long name, the dialogue's removal command stands on a line of its
// own, whole, so that it can be copied.
TEST(Leftovers, LongRemovalCommandStandsOnALineOfItsOwn) {
  Sandbox sandbox;
  std::string name(56, 'r');
  name += ".exe";
  Bytes old_bytes = large_target();
  write_file(sandbox.work() / name, std::string(old_bytes.begin(), old_bytes.end()));
  std::string stale = "." + name + ".tamiro-1234-0";
  write_file(sandbox.work() / stale, "x");
  RunOptions options;
  options.arguments = {name};
  RunResult result = sandbox.run("q\nY", options);
  EXPECT_NE(result.err.find(expect::sj("\t\t不要なら削除してください：\n\t\trm -- '") + stale + "'\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::exists(sandbox.work() / stale));
  EXPECT_EQ(result.status, 0);
}

// On exfat, which has no unnamed files and ignores case, a file listed as
// KX.EXE is found through kx.exe and saved under the name the folder lists;
// a save killed before its rename leaves its hidden sibling, which the next
// load names.
TEST(Leftovers, OnExfatTheListedNameIsKeptAndAKilledSaveIsNamed) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount an exfat image";
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  Mount exfat = Mount::image("exfat", sandbox.work().parent_path() / "exfat.img", 64, sandbox.work());
  if (!exfat.mounted()) GTEST_SKIP() << Mount::why_not("exfat");
  Bytes old_bytes = large_target();
  write_file(sandbox.work() / "KX.EXE", std::string(old_bytes.begin(), old_bytes.end()));
  RunResult killed = sandbox.run(delete_and_save, under_strace("renameat,renameat2:signal=KILL", strace_log(sandbox)));
  EXPECT_EQ(killed.signal, SIGKILL);
  std::vector<std::string> entries = sandbox.entries();
  ASSERT_EQ(entries.size(), 2u) << "KX.EXE and the killed save's sibling";
  EXPECT_EQ(entries.back(), "KX.EXE");
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_NE(result.err.find(expect::sj("\t\t不要なら削除してください：rm -- '") + entries.front() + "'\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.status, 0);
  entries = sandbox.entries();
  EXPECT_EQ(entries.size(), 2u) << "the leftover is never removed";
  EXPECT_EQ(entries.back(), "KX.EXE") << "the name as the folder lists it";
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), saved_bytes(old_bytes, delete_and_save));
}

// The list modes name them too, in tamiro's own voice, with the path as
// the user gave it.
TEST(Leftovers, AreNamedByTheListModes) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::path leftover = sandbox.work() / ".kx.exe.tamiro-12-0";
  write_file(leftover, "partial");
  ASSERT_EQ(std::system(("touch -d '2026-01-02 03:04:00Z' '" + leftover.string() + "'").c_str()), 0);
  RunOptions options;
  options.arguments = {"--dump", sandbox.work().string()};
  options.environment = {"TZ=UTC", "LC_ALL=C.UTF-8"};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(expect::with_names_joined(result.err),
            "tamiro: a save that was cut short left a file (7 bytes, 2026-01-02 03:04);\n"
            "if it is of no use, remove it with rm -- '" + sandbox.work().string() + "/.kx.exe.tamiro-12-0'\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(leftover));
}

// A save of ours that failed after it changed the file does not make the
// file count as changed by someone else: 'e' again finishes the job.
TEST(RetriedSave, GoesOverWhatTheFailedAttemptLeft) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  for (bool hard_link : {false, true}) {
    Sandbox sandbox;
    sandbox.write_target(large_target());
    if (hard_link) fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
    // The sibling's folder flush fails after the rename; in place, the flush of the file fails.
    const char* injection = hard_link ? "fsync:error=EIO:when=1" : "fsync:error=EIO:when=2";
    RunResult result = sandbox.run("d0\nYe\nYe\nY", under_strace(injection, strace_log(sandbox)));
    EXPECT_TRUE(fault_fired(strace_log(sandbox), injection)) << hard_link;
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        expect::save_unconfirmed + expect::reason::io_error + "\n" +
                                        expect::prompt + expect::write_back + "y\n")
        << hard_link;
    EXPECT_EQ(result.status, 0) << hard_link;
    EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save)) << hard_link;
  }
}

// Attributes that cannot be set on a sibling call for a rewrite in place.
// In place, an edit of two fields is one write, so that no failure or kill
// can leave the new conference name beside the old file name.
TEST(InjectedFaultInPlace, AnEditIsOneWriteThatLandsWholeOrNotAtAll) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  const std::string overwrite = "o0\nNEW CONFERENCE\nNEW.TXT\nYe\nY";
  struct Case {
    const char* injection;
    bool reported;  // the write-failure message, and the session goes on
  };
  for (Case c : {Case{"pwrite64:signal=KILL", false}, Case{"pwrite64:error=EIO", true},
                 Case{"pwrite64:error=ENOSPC", true}}) {
    Sandbox sandbox;
    sandbox.write_target(large_target());
    fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
    RunResult result = sandbox.run(overwrite, under_strace(c.injection, strace_log(sandbox)));
    EXPECT_TRUE(fault_fired(strace_log(sandbox), c.injection)) << c.injection;
    EXPECT_EQ(sandbox.target(), large_target()) << c.injection << ": the old bytes, all of them";
    EXPECT_EQ(result.err.find(expect::save_write) != std::string::npos, c.reported) << c.injection;
  }
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
  RunOptions counted;
  counted.wrapper = {"strace", "-qq", "-f", "-o", strace_log(sandbox).string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "trace=pwrite64"};
  RunResult result = sandbox.run(overwrite, counted);
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes log = read_file(strace_log(sandbox));
  std::string calls(log.begin(), log.end());
  std::size_t writes = 0;
  for (std::size_t at = calls.find("pwrite64("); at != std::string::npos; at = calls.find("pwrite64(", at + 1)) ++writes;
  EXPECT_EQ(writes, 1u) << "one write for both fields:\n" << calls;
  EXPECT_EQ(read_file(sandbox.work() / "second-name.exe"), sandbox.target());
  EXPECT_NE(sandbox.target(), large_target());
}

TEST(InjectedFaultAttributes, UncopiableAttributeRewritesInPlace) {
  SKIP_WITHOUT_ATTRIBUTE_CALLS("copies no attributes");
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  sandbox.write_target(large_target());
  if (::setxattr(sandbox.target_path().c_str(), user_attribute("origin").c_str(), "test", 4, 0) != 0) {
    GTEST_SKIP() << "this filesystem keeps no user attributes";
  }
  ino_t before = inode_of(sandbox.target_path());
  RunResult result = sandbox.run(delete_and_save, under_strace("fsetxattr:error=EPERM", strace_log(sandbox)));
  EXPECT_TRUE(fault_fired(strace_log(sandbox), "fsetxattr:error=EPERM"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved_bytes(large_target(), delete_and_save));
  EXPECT_EQ(inode_of(sandbox.target_path()), before);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// --- a full disk ----------------------------------------------------------------

struct FullDiskCase {
  const char* name;
  const char* options;  // tmpfs options that leave no room for a sibling
  const char* kill;     // strace's -e inject= argument, or none
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name << " " << c.kill; }

constexpr const char* no_inodes = "nr_inodes=2";  // the folder and kx.exe
constexpr const char* no_blocks = "size=64k";     // kx.exe takes 15 of its 16 pages

// The program's own access call, the /proc check: in a dynamic program the
// first is the loader's.
#if TAMIRO_STATIC_PROGRAM
constexpr const char* kill_at_own_access = "access:signal=KILL:when=1";
#else
constexpr const char* kill_at_own_access = "access:signal=KILL:when=2";
#endif

// Each kill lands on a call the save makes before it fails on that disk:
// without inodes the sibling is never made; without blocks its second write
// fails, before the sibling is made the file's twin. The mount-root test
// (statx) and the list of attributes come with the check, after the lock.
const FullDiskCase full_disks[] = {
    {"no_inodes", no_inodes, ""},
    {"no_inodes", no_inodes, "fcntl:signal=KILL:when=1"},
    {"no_inodes", no_inodes, "fcntl:signal=KILL:when=2"},
    {"no_inodes", no_inodes, "flock:signal=KILL"},
    {"no_inodes", no_inodes, "statx:signal=KILL"},
    {"no_inodes", no_inodes, kill_at_own_access},
    {"no_blocks", no_blocks, ""},
    {"no_blocks", no_blocks, "fcntl:signal=KILL:when=1"},
    {"no_blocks", no_blocks, "flock:signal=KILL"},
    {"no_blocks", no_blocks, "statx:signal=KILL"},
    {"no_blocks", no_blocks, "flistxattr:signal=KILL"},
    {"no_blocks", no_blocks, "write:signal=KILL:when=1"},
    {"no_blocks", no_blocks, "write:signal=KILL:when=2"},
};

std::string full_disk_row_name(const FullDiskCase& c) {
  std::string kill = c.kill;
  if (kill.empty()) return std::string(c.name) + "_no_fault";
  std::string name = std::string(c.name) + "_kill_at_" + kill.substr(0, kill.find(':'));
  std::size_t when = kill.find("when=");
  return when == std::string::npos ? name : name + "_" + kill.substr(when + 5);
}

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, SaveFailsAndTheOldFileStaysWhole) {
  const FullDiskCase& disk = GetParam();
  const std::string kill = disk.kill;
  if (!kill.empty() && !strace_available()) GTEST_SKIP() << strace_unavailable();
  if (injection_hits_the_sanitizer(kill)) GTEST_SKIP() << "the sanitizer's own calls come first";
  if (kill == "fcntl:signal=KILL:when=2") {
    SKIP_IN_THE_PORTABLE_BUILD("takes no record lock, so its one fcntl call is the first");
  }
  if (!kill.empty() && !kill.starts_with("fcntl") && !kill.starts_with("flock")) {
    SKIP_IN_THE_PORTABLE_BUILD("makes no /proc check and no statx call, and a kill can leave its hidden sibling");
  }
  Sandbox sandbox;
  Mount full = Mount::tmpfs(sandbox.work(), disk.options);
  if (!full.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  Bytes old_bytes = large_target();
  sandbox.write_target(old_bytes);
  ASSERT_EQ(sandbox.target(), old_bytes) << "the fixture must fit";
  RunResult result = sandbox.run(delete_and_save, kill.empty() ? RunOptions{} : under_strace(kill, strace_log(sandbox)));
  if (!kill.empty()) {
    EXPECT_TRUE(fault_fired(strace_log(sandbox), kill)) << "the kill never came";
    EXPECT_EQ(result.signal, SIGKILL);
  } else {
    EXPECT_EQ(after_banner(result), delete_dialogue() + save_reported_failed(expect::reason::no_space));
  }
  EXPECT_EQ(sandbox.target(), old_bytes);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk, testing::ValuesIn(full_disks),
                         [](const auto& info) { return full_disk_row_name(info.param); });

}  // namespace
