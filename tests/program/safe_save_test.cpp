// Saving never leaves kx.exe in any state but the old bytes or the new ones,
// whatever fails on the way, and keeps links and permission bits.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_and_save = "d0\nYe\nY";

// A target of 60000 bytes, so a save takes two write calls.
Bytes large_target() {
  TargetSpec spec = small_spec();
  spec.total_size = 60000;
  return build_target(spec).bytes;
}

// What a clean run of `input` leaves in kx.exe.
Bytes saved_bytes(const Bytes& target, const std::string& input) {
  Sandbox sandbox;
  sandbox.write_target(target);
  RunResult result = sandbox.run(input);
  EXPECT_EQ(result.status, 0) << result.err;
  return sandbox.target();
}

const std::string save_reported_failed = expect::prompt + expect::write_back + "y\n" + expect::save_write +
                                         expect::cancelled + "\n" + ends_at_prompt();

std::string delete_dialogue() {
  return expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") + expect::delete_trailer +
         "y\n" + "\n";
}

mode_t mode_of(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(SafeSave, WriteFailingPartWayKeepsTheOldFileWhole) {
  Bytes old_bytes = large_target();
  Sandbox sandbox;
  sandbox.write_target(old_bytes);
  RunOptions options;
  options.file_size_limit = 40000;  // the second chunk fails after 8000 bytes
  RunResult result = sandbox.run(delete_and_save, options);
  EXPECT_EQ(after_banner(result), delete_dialogue() + save_reported_failed);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), old_bytes);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left behind";
}

TEST(SafeSave, FailedSaveCanBeRepeatedOrLeft) {
  Bytes old_bytes = large_target();
  Sandbox sandbox;
  sandbox.write_target(old_bytes);
  RunOptions options;
  options.file_size_limit = 40000;
  RunResult result = sandbox.run("e\nYe\nYq\nY", options);
  std::string failed_save = expect::prompt + expect::write_back + "y\n" + expect::save_write + expect::cancelled + "\n";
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

TEST(SafeSave, SymbolicLinkStaysALinkAndItsFileIsReplaced) {
  Sandbox sandbox;
  fs::create_directory(sandbox.work() / "real");
  fs::path real = sandbox.work() / "real" / "kx-3.10.exe";
  Bytes old_bytes = large_target();
  write_file(real, std::string(old_bytes.begin(), old_bytes.end()));
  fs::create_symlink("real/kx-3.10.exe", sandbox.target_path());
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(sandbox.target_path()));
  EXPECT_EQ(fs::read_symlink(sandbox.target_path()), "real/kx-3.10.exe");
  EXPECT_EQ(read_file(real), saved_bytes(large_target(), delete_and_save));
  EXPECT_EQ(sandbox.entries(), (std::vector<std::string>{"kx.exe", "real"}));
}

TEST(SafeSave, HardLinksAreRewrittenInPlace) {
  Sandbox sandbox;
  sandbox.write_target(large_target());
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "backup-name.exe");
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes expected = saved_bytes(large_target(), delete_and_save);
  EXPECT_EQ(sandbox.target(), expected);
  EXPECT_EQ(read_file(sandbox.work() / "backup-name.exe"), expected) << "the link must not break";
  EXPECT_EQ(fs::hard_link_count(sandbox.target_path()), 2u);
}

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

// --- faults injected at the system calls of the save (strace) --------------

// The leak checker of a sanitizer build cannot run under a tracer.
RunOptions under_strace(const std::string& injection) {
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "inject=" + injection};
  return options;
}

bool strace_available() { return ::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

struct FaultCase {
  const char* name;
  const char* injection;  // strace's -e inject= argument
  bool saved;             // the new bytes are in place afterwards
  std::string err_after_dialogue;  // empty: not compared (the run was killed)
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase fault_cases[] = {
    {"kill_at_flush", "fsync:signal=KILL:when=1", false, ""},
    {"kill_at_naming", "linkat:signal=KILL", false, ""},
    {"flush_fails", "fsync:error=EIO:when=1", false, save_reported_failed},
    {"naming_fails", "linkat:error=ENOSPC", false, save_reported_failed},
    {"rename_fails", "renameat:error=EXDEV", false, save_reported_failed},
    {"interrupted_write_is_retried", "write:error=EINTR:when=1", true, ""},
    {"terminate_at_rename_waits_for_the_save", "renameat:signal=TERM", true, ""},
    {"interrupt_at_flush_waits_for_the_save", "fsync:signal=INT:when=1", true, ""},
};

class InjectedFault : public testing::TestWithParam<FaultCase> {};

TEST_P(InjectedFault, LeavesTheOldBytesOrTheNewOnes) {
  if (!strace_available()) GTEST_SKIP() << "strace cannot trace here";
  const FaultCase& c = GetParam();
  Bytes old_bytes = large_target();
  Sandbox sandbox;
  sandbox.write_target(old_bytes);
  RunResult result = sandbox.run(delete_and_save, under_strace(c.injection));
  EXPECT_EQ(sandbox.target(), c.saved ? saved_bytes(old_bytes, delete_and_save) : old_bytes);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left behind";
  if (!c.err_after_dialogue.empty()) {
    EXPECT_EQ(after_banner(result), delete_dialogue() + c.err_after_dialogue);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, InjectedFault, testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill in the two calls between naming the sibling and renaming it leaves
// the named sibling behind; kx.exe itself still holds the old bytes.
TEST(InjectedFaultWindow, KillAtRenameKeepsTheOldBytes) {
  if (!strace_available()) GTEST_SKIP() << "strace cannot trace here";
  Bytes old_bytes = large_target();
  Sandbox sandbox;
  sandbox.write_target(old_bytes);
  sandbox.run(delete_and_save, under_strace("renameat:signal=KILL"));
  EXPECT_EQ(sandbox.target(), old_bytes);
}

}  // namespace
