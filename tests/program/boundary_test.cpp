// The save goes only over the file it loaded, at the place found at load:
// what took the name meanwhile is refused, nothing is written outside the
// folder, a change of status alone is no change, and what the save reports
// is what happened.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "program/program_test.h"
#include "support/mounts.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_first = "d0\nY";
const std::string save_then_quit = "e\nYq\nY";

std::string delete_dialogue() {
  return expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") + expect::delete_trailer +
         "y\n" + "\n";
}

std::string refused_as_changed() {
  return delete_dialogue() + expect::prompt + expect::write_back + "y\n" + expect::target_changed +
         expect::cancelled + "\n" + expect::prompt + expect::quit + "y\n";
}

std::string saved_dialogue() { return delete_dialogue() + expect::prompt + expect::write_back + "y\n"; }

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A folder beside the work folder, holding another file, where a planted
// link may point.
struct Elsewhere {
  explicit Elsewhere(const Sandbox& sandbox) : folder(sandbox.work().parent_path() / "elsewhere") {
    fs::create_directory(folder);
    write_file(other(), other_text);
  }
  static constexpr char other_text[] = "another program's file";
  fs::path other() const { return folder / "other.exe"; }
  fs::path planted() const { return folder / "planted.conf"; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  fs::path folder;
};

struct NameChange {
  const char* name;
  std::function<void(const fs::path& target, const Elsewhere& elsewhere)> act;
  bool saved;  // made again; every other change is refused
  mode_t type;  // what the name holds afterwards
};

void PrintTo(const NameChange& c, std::ostream* os) { *os << c.name; }

const NameChange name_changes[] = {
    {"removed", [](const fs::path& target, const Elsewhere&) { fs::remove(target); }, true, S_IFREG},
    {"new_regular_file",
     [](const fs::path& target, const Elsewhere&) {
       write_file(target.parent_path() / "new.exe", "a new file");
       fs::rename(target.parent_path() / "new.exe", target);
     },
     false, S_IFREG},
    {"dangling_link",
     [](const fs::path& target, const Elsewhere& elsewhere) {
       fs::remove(target);
       fs::create_symlink(elsewhere.planted(), target);
     },
     false, S_IFLNK},
    {"link_to_another_file",
     [](const fs::path& target, const Elsewhere& elsewhere) {
       fs::remove(target);
       fs::create_symlink(elsewhere.other(), target);
     },
     false, S_IFLNK},
    {"folder",
     [](const fs::path& target, const Elsewhere&) {
       fs::remove(target);
       fs::create_directory(target);
     },
     false, S_IFDIR},
    {"fifo",
     [](const fs::path& target, const Elsewhere&) {
       fs::remove(target);
       ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
     },
     false, S_IFIFO},
    {"hard_link_to_another_file",
     [](const fs::path& target, const Elsewhere& elsewhere) {
       fs::remove(target);
       fs::create_hard_link(elsewhere.other(), target);
     },
     false, S_IFREG},
};

class NameReplaced : public testing::TestWithParam<NameChange> {};

TEST_P(NameReplaced, IsMadeAgainOnlyWhenRemovedAndElseRefused) {
  const NameChange& c = GetParam();
  Sandbox sandbox;
  Elsewhere elsewhere(sandbox);
  Bytes old_bytes = sandbox.write_target(small_spec());
  RunResult result = sandbox.run_in_steps({{nullptr, delete_first},
                                           {[&] { c.act(sandbox.target_path(), elsewhere); }, save_then_quit}});
  EXPECT_EQ(after_banner(result), c.saved ? saved_dialogue() : refused_as_changed());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(status_of(sandbox.target_path()).st_mode & S_IFMT, c.type);
  if (c.saved) {
    EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_first + "e\nY"));
  }
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "nothing left beside it";
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"other.exe"}) << "nothing made outside the folder";
  Bytes other = read_file(elsewhere.other());
  EXPECT_EQ(std::string(other.begin(), other.end()), Elsewhere::other_text);
}

INSTANTIATE_TEST_SUITE_P(Changes, NameReplaced, testing::ValuesIn(name_changes),
                         [](const auto& info) { return std::string(info.param.name); });

// A name that was a link at load: its file removed meanwhile, with the link
// or without it, is no file to make again, since someone else chose where it
// lies.
TEST(NameReplaced, RemovedFileAtTheEndOfALinkIsAChange) {
  for (bool link_removed_too : {false, true}) {
    Sandbox sandbox;
    Elsewhere elsewhere(sandbox);
    Bytes bytes = build_target(small_spec()).bytes;
    write_file(elsewhere.folder / "kx.exe", std::string(bytes.begin(), bytes.end()));
    fs::create_symlink(elsewhere.folder / "kx.exe", sandbox.target_path());
    auto remove = [&] {
      fs::remove(elsewhere.folder / "kx.exe");
      if (link_removed_too) fs::remove(sandbox.target_path());
    };
    RunResult result = sandbox.run_in_steps({{nullptr, delete_first}, {remove, save_then_quit}});
    EXPECT_EQ(after_banner(result), refused_as_changed()) << link_removed_too;
    EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"other.exe"}) << link_removed_too;
    EXPECT_EQ(sandbox.entries().size(), link_removed_too ? 0u : 1u) << link_removed_too;
  }
}

// --- a change of status alone -------------------------------------------------

struct StatusChange {
  const char* name;
  std::function<bool(const fs::path& target)> act;  // false: cannot be done here
  bool saved;
};

void PrintTo(const StatusChange& c, std::ostream* os) { *os << c.name; }

constexpr uid_t other_user = 4321;

const StatusChange status_changes[] = {
    {"mode", [](const fs::path& target) { return ::chmod(target.c_str(), 0664) == 0; }, true},
    {"owner", [](const fs::path& target) { return running_as_root() && ::chown(target.c_str(), other_user, other_user) == 0; },
     true},
    {"attribute",
     [](const fs::path& target) { return ::setxattr(target.c_str(), user_attribute("note").c_str(), "x", 1, 0) == 0; },
     true},
    // A second name: a rewrite in place would write through it (a backup's snapshot).
    {"new_hard_link",
     [](const fs::path& target) {
       fs::create_hard_link(target, target.parent_path() / "snapshot.exe");
       return true;
     },
     false},
};

class StatusChanged : public testing::TestWithParam<StatusChange> {};

TEST_P(StatusChanged, SavesWhereTheBytesAreTheSame) {
  const StatusChange& c = GetParam();
  if (std::string(c.name) == "attribute") SKIP_WITHOUT_ATTRIBUTE_CALLS("rewrites a file that may carry attributes in place");
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  bool done = true;
  ino_t before = status_of(sandbox.target_path()).st_ino;
  RunResult result = sandbox.run_in_steps(
      {{nullptr, delete_first}, {[&] { done = c.act(sandbox.target_path()); }, save_then_quit}});
  if (!done) GTEST_SKIP() << "this change cannot be made here";
  EXPECT_EQ(after_banner(result), c.saved ? saved_dialogue() : refused_as_changed());
  EXPECT_EQ(sandbox.target(), c.saved ? saved_bytes(old_bytes, delete_first + "e\nY") : old_bytes);
  struct stat after = status_of(sandbox.target_path());
  if (c.saved) {
    EXPECT_NE(after.st_ino, before) << "through a sibling, the file's twin";
  }
  std::string name = c.name;
  if (name == "mode") {
    EXPECT_EQ(after.st_mode & 07777, 0664u);
  } else if (name == "owner") {
    EXPECT_EQ(after.st_uid, other_user) << "the twin keeps the new owner";
  } else if (name == "attribute") {
    EXPECT_EQ(::getxattr(sandbox.target_path().c_str(), user_attribute("note").c_str(), nullptr, 0), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, StatusChanged, testing::ValuesIn(status_changes),
                         [](const auto& info) { return std::string(info.param.name); });

// A read-only file is refused; made writable, the same session saves it.
TEST(StatusChanged, ReadOnlyFileMadeWritableSavesOnTheNextTry) {
  for (bool unprivileged : {false, true}) {
    if (unprivileged && !running_as_root()) continue;
    Sandbox sandbox;
    Bytes old_bytes = sandbox.write_target(small_spec());
    fs::permissions(sandbox.target_path(), fs::perms(0444));
    RunOptions options;
    options.unprivileged = unprivileged;
    RunResult result = sandbox.run_in_steps(
        {{nullptr, delete_first + "e\nY"},
         {[&] { fs::permissions(sandbox.target_path(), fs::perms(0666)); }, save_then_quit}},
        options);
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        expect::save_open + expect::reason::read_only + expect::cancelled + "\n" +
                                        expect::prompt + expect::write_back + "y\n")
        << unprivileged;
    EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_first + "e\nY")) << unprivileged;
  }
}

// In a container's or a live system's overlay, the first write copies the
// file up, which moves its change time: the session that loaded it saves.
TEST(StatusChanged, OverlayLowerLayerFileSaves) {
  Sandbox sandbox;
  fs::path base = sandbox.work().parent_path();
  for (const char* folder : {"lower", "upper", "scratch"}) fs::create_directory(base / folder);
  Bytes old_bytes = build_target(small_spec()).bytes;
  write_file(base / "lower" / "kx.exe", std::string(old_bytes.begin(), old_bytes.end()));
  Mount overlay = Mount::overlay(base / "lower", base / "upper", base / "scratch", sandbox.work());
  if (!overlay.mounted()) GTEST_SKIP() << "no overlay file system can be mounted here";
  RunResult result = sandbox.run(delete_first + "e\nY");
  EXPECT_EQ(after_banner(result), saved_dialogue());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_first + "e\nY"));
  EXPECT_EQ(read_file(base / "lower" / "kx.exe"), old_bytes) << "the lower layer stays as it was";
}

// --- what the save reports -------------------------------------------------------

// Standard output closed by its reader: a finished save is a run with lost
// output (status 3), not one that a broken pipe ended. --dump is a filter,
// and ends as filters do.
TEST(SaveOutcome, ReaderGoneAfterASaveIsLostOutput) {
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  RunOptions options;
  options.output_reader_gone = true;
  RunResult result = sandbox.run("l\n" + delete_first + "e\nY", options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_first + "e\nY"));

  options.arguments = {"--dump"};
  EXPECT_EQ(sandbox.run("", options).signal, SIGPIPE);
}

// SIGABRT, as watchdogs and kill -6 send it, waits for an in-place save to
// set the set-user-id bit again, which the write cleared.
TEST(SaveOutcome, AbortDuringASaveInPlaceWaitsForItsEnd) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
  RunOptions options;
  if (running_as_root()) {
    // Root keeps set-id bits through a write; the file's owner does not.
    options.unprivileged = true;
    ASSERT_EQ(::chown(sandbox.target_path().c_str(), 65534, 65534), 0);
    fs::permissions(sandbox.work(), fs::perms::all);
  }
  ASSERT_EQ(::chmod(sandbox.target_path().c_str(), 04755), 0);
  fs::path log = sandbox.work() / "strace.log";  // where the one who runs it may write
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "inject=pwrite64:signal=ABRT"};
  RunResult result = sandbox.run(delete_first + "e\nY", options);
  Bytes record = read_file(log);
  EXPECT_NE(std::string(record.begin(), record.end()).find("+++ killed by SIGABRT"), std::string::npos)
      << "the signal never came";
  EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_first + "e\nY"));
  EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, 04755u);
}

}  // namespace

// --- a removed file made again ------------------------------------------------

namespace {

// The ways a removed file gets its name back, each forced by making the
// ways before it fail after their data, as a file system without them does.
// Each way writes and flushes its own file, so the n-th way's data is the
// n-th write and flush of the save.
struct Way {
  const char* name;
  int order;                                // 1 for the first way tried
  std::vector<std::string> injections;      // strace's -e inject= arguments
  std::vector<std::string> naming;          // what one line of strace's record shows of the naming
};

const Way linux_ways[] = {
    {"unnamed_then_linked", 1, {}, {"linkat(AT_FDCWD, \"/proc/self/fd/", ") = 0"}},
    {"hidden_then_linked", 2, {"linkat:error=EPERM:when=1"}, {"linkat(", "\".kx.exe.tamiro-", ") = 0"}},
    {"hidden_then_renamed", 3, {"linkat:error=EPERM"}, {"renameat2(", "RENAME_NOREPLACE) = 0"}},
    {"at_the_name", 4, {"linkat:error=EPERM", "renameat2:error=EINVAL"}, {"\"kx.exe\", O_WRONLY|O_CREAT|O_EXCL"}},
};

// Without unnamed files and a rename that keeps a taken name, a hidden file
// linked in comes first, and the name itself last.
const Way portable_ways[] = {
    {"hidden_then_linked", 1, {}, {"linkat(", "\".kx.exe.tamiro-", ") = 0"}},
    {"at_the_name", 2, {"linkat:error=EPERM"}, {"\"kx.exe\", O_WRONLY|O_CREAT|O_EXCL"}},
};

// Darwin has the rename that keeps a taken name (RENAME_EXCL), which the
// stand-in makes through Linux's.
const Way darwin_ways[] = {
    {"hidden_then_linked", 1, {}, {"linkat(", "\".kx.exe.tamiro-", ") = 0"}},
    {"hidden_then_renamed", 2, {"linkat:error=EPERM"}, {"renameat2(", "RENAME_NOREPLACE) = 0"}},
    {"at_the_name", 3, {"linkat:error=EPERM", "renameat2:error=EINVAL"}, {"\"kx.exe\", O_WRONLY|O_CREAT|O_EXCL"}},
};

std::vector<Way> ways() {
  if (linux_extensions) return {std::begin(linux_ways), std::end(linux_ways)};
  if (darwin_standin) return {std::begin(darwin_ways), std::end(darwin_ways)};
  return {std::begin(portable_ways), std::end(portable_ways)};
}

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

enum class MadeAgainFault { none, write_fails, flush_fails };

const char* fault_name(MadeAgainFault fault) {
  switch (fault) {
    case MadeAgainFault::none:
      return "no_fault";
    case MadeAgainFault::write_fails:
      return "write_fails";
    case MadeAgainFault::flush_fails:
      return "flush_fails";
  }
  return "";
}

void PrintTo(MadeAgainFault fault, std::ostream* os) { *os << fault_name(fault); }

std::string strace_record(const fs::path& log) {
  Bytes bytes = read_file(log);
  return std::string(bytes.begin(), bytes.end());
}

// True when one line of the record holds all the parts.
bool has_line_with(const std::string& record, const std::vector<std::string>& parts) {
  for (std::size_t start = 0; start < record.size();) {
    std::size_t end = record.find('\n', start);
    std::string line = record.substr(start, end - start);
    if (std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return line.find(part) != std::string::npos; })) {
      return true;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

class MadeAgain : public testing::TestWithParam<std::tuple<Way, MadeAgainFault>> {};

TEST_P(MadeAgain, IsWholeBeforeItHasTheNameOrNotThereAtAll) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  const auto& [way, fault] = GetParam();
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer's own writes would take the injected fault first.
  if (fault == MadeAgainFault::write_fails) GTEST_SKIP() << "the sanitizer's own writes come first";
#endif
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  fs::path log = sandbox.work().parent_path() / "strace.log";
  std::vector<std::string> injections = way.injections;
  std::string when = ":when=" + std::to_string(way.order);
  if (fault == MadeAgainFault::write_fails) injections.push_back("write:error=ENOSPC" + when);
  if (fault == MadeAgainFault::flush_fails) injections.push_back("fsync:error=EIO" + when);
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-e", "trace=openat,linkat,renameat2,write,fsync",
                     "-E", "ASAN_OPTIONS=detect_leaks=0"};
  for (const std::string& injection : injections) {
    options.wrapper.push_back("-e");
    options.wrapper.push_back("inject=" + injection);
  }
  RunResult result = sandbox.run_in_steps(
      {{nullptr, delete_first}, {[&] { fs::remove(sandbox.target_path()); }, save_then_quit}}, options);
  std::string record = strace_record(log);
  if (fault == MadeAgainFault::none) {
    EXPECT_EQ(after_banner(result), saved_dialogue());
    EXPECT_EQ(sandbox.target(), saved_bytes(old_bytes, delete_first + "e\nY"));
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
    EXPECT_TRUE(has_line_with(record, way.naming)) << "named this way:\n" << record;
    if (!linux_extensions) {
      EXPECT_EQ(record.find("O_TMPFILE"), std::string::npos) << "the plain POSIX path";
    }
  } else {
    EXPECT_NE(record.find("(INJECTED)"), std::string::npos) << "the fault never came";
    std::string reason = fault == MadeAgainFault::write_fails ? expect::reason::no_space : expect::reason::io_error;
    EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                        expect::save_write + reason + expect::cancelled + "\n" + expect::prompt +
                                        expect::quit + "y\n");
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{}) << "no file at the name, nothing hidden";
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, MadeAgain,
                         testing::Combine(testing::ValuesIn(ways()),
                                          testing::Values(MadeAgainFault::none, MadeAgainFault::write_fails,
                                                          MadeAgainFault::flush_fails)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + fault_name(std::get<1>(info.param));
                         });

}  // namespace
