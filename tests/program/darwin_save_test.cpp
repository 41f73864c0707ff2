// The save of the Darwin branch, run against the stand-in of Darwin's calls:
// the way each file system's renames allow, what a Mac file carries beside
// its bytes kept on the saved file, and the flags that no sibling may take.
// The stand-in keeps Darwin's flags, creation date, attributes and ACL in
// user.standin.* attributes, which these rows read after the program ends.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "program/program_test.h"
#include "standin_calls.h"
#include "support/mounts.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_and_save = "d0\nYe\nY";

Bytes saved(const Bytes& target) { return saved_bytes(target, delete_and_save); }

// The same save of a file that carries nothing, whose streams each row's
// must match.
RunResult plain_save() {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  return sandbox.run(delete_and_save);
}

ino_t inode_of(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_ino;
}

void set_value(const fs::path& path, const std::string& name, const std::string& value) {
  ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

std::optional<std::string> value_of(const fs::path& path, const std::string& name) {
  ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(length), '\0');
  length = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
  if (length < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(length));
  return value;
}

// Every stand-in attribute of the file, by name.
std::map<std::string, std::string> standin_values(const fs::path& path) {
  std::string names(8192, '\0');
  ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  std::map<std::string, std::string> values;
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names.c_str() + at)) + 1) {
    std::string name(names.c_str() + at);
    if (name.rfind("user.standin.", 0) == 0) values[name] = value_of(path, name).value_or("");
  }
  return values;
}

RunOptions on_file_system(const std::string& name, const fs::path& log) {
  RunOptions options;
  options.environment = {std::string(standin_file_system_variable) + "=" + name};
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-e", "trace=renameat,renameat2,fsync",
                     "-E", "ASAN_OPTIONS=detect_leaks=0"};
  return options;
}

// APFS swaps the names at the last look; HFS+, exFAT and SMB refuse the
// swap with ENOTSUP, and the save renames over the file after the look.
// exFAT keeps no attributes (its listing says ENOTSUP: none to keep) and
// SMB refuses F_FULLFSYNC (fsync is then the flush).
struct FileSystemCase {
  const char* name;
  bool swapped;
};

class DarwinFileSystem : public testing::TestWithParam<FileSystemCase> {};

TEST_P(DarwinFileSystem, SavesThroughASiblingTheWayItsRenamesAllow) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  const FileSystemCase& c = GetParam();
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  ino_t before = inode_of(sandbox.target_path());
  fs::path log = sandbox.work().parent_path() / "strace.log";
  RunResult result = sandbox.run(delete_and_save, on_file_system(c.name, log));
  RunResult plain = plain_save();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, plain.err);
  EXPECT_EQ(sandbox.target(), saved(old_bytes));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  EXPECT_NE(inode_of(sandbox.target_path()), before) << "through a sibling";
  std::string record = read_text(log);
  bool swap = record.find("RENAME_EXCHANGE) = 0") != std::string::npos;
  bool renamed = record.find("renameat(") != std::string::npos && record.find("\"kx.exe\") = 0") != std::string::npos;
  EXPECT_EQ(swap, c.swapped) << record;
  EXPECT_EQ(renamed, !c.swapped) << record;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DarwinFileSystem,
                         testing::Values(FileSystemCase{"apfs", true}, FileSystemCase{"hfs+", false},
                                         FileSystemCase{"exfat", false}, FileSystemCase{"smb", false}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           return name == "hfs+" ? std::string("hfs_plus") : name;
                         });

std::string attribute(const char* darwin_name) { return std::string(standin_attribute_prefix) + darwin_name; }

// A file from a download, as a Mac keeps it: a resource fork, Finder's
// information, the quarantine flag, an ACL entry and its creation date, and
// the sandbox's record of the apps that opened it, which macOS keeps itself.
// The first five are the saved file's; the last is left to the system, and
// does not keep the save from its sibling.
TEST(DarwinSave, KeepsTheResourceForkFinderInfoQuarantineAclAndCreationDate) {
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  fs::path path = sandbox.target_path();
  std::string fork;
  for (int at = 0; at < 1500; ++at) fork.push_back(static_cast<char>(at * 7 % 256));
  set_value(path, attribute(XATTR_RESOURCEFORK_NAME), fork);
  set_value(path, attribute(XATTR_FINDERINFO_NAME), std::string("APPLkxex") + std::string(24, '\0'));
  set_value(path, attribute("com.apple.quarantine"), "0083;65f1a2b3;Safari;");
  set_value(path, standin_acl_attribute, "user:FFFFEEEE-DDDD-CCCC-BBBB-AAAA0000000C:taro:501:allow:read\n");
  set_value(path, standin_creation_attribute, "946684800.250000000");
  std::map<std::string, std::string> kept = standin_values(path);
  set_value(path, attribute("com.apple.macl"), std::string(72, '\1'));
  ino_t before = inode_of(path);
  RunResult result = sandbox.run(delete_and_save);
  RunResult plain = plain_save();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, plain.err);
  EXPECT_EQ(sandbox.target(), saved(old_bytes));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  EXPECT_NE(inode_of(path), before) << "through a sibling";
  EXPECT_EQ(standin_values(path), kept);
  EXPECT_EQ(kept.size(), 5u);
}

// A resource fork longer than one piece of the host's, read and written at
// its positions. The stand-in keeps it in pieces of Linux attributes, which
// only a tmpfs holds this many of.
TEST(DarwinSave, LongResourceForkIsCopiedPieceByPiece) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount a tmpfs";
  Sandbox sandbox;
  Mount room = Mount::tmpfs(sandbox.work(), "size=8m");
  if (!room.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  Bytes old_bytes = sandbox.write_target(small_spec());
  fs::path path = sandbox.target_path();
  std::string fork;
  for (int at = 0; at < 200000; ++at) fork.push_back(static_cast<char>((at / 3) % 251));
  set_value(path, attribute(XATTR_RESOURCEFORK_NAME), fork.substr(0, 32768));
  for (std::size_t piece = 1; piece * 32768 < fork.size(); ++piece) {
    set_value(path, standin_fork_piece_prefix + std::to_string(piece), fork.substr(piece * 32768, 32768));
  }
  std::map<std::string, std::string> kept = standin_values(path);
  ino_t before = inode_of(path);
  RunResult result = sandbox.run(delete_and_save);
  RunResult plain = plain_save();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, plain.err);
  EXPECT_EQ(sandbox.target(), saved(old_bytes));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  EXPECT_NE(inode_of(path), before) << "through a sibling";
  std::map<std::string, std::string> now = standin_values(path);
  now.erase(standin_creation_attribute);
  kept.erase(standin_creation_attribute);
  EXPECT_EQ(now.size(), 7u);
  EXPECT_TRUE(now == kept) << "the fork as it was, piece by piece";
}

// A file of no attributes, saved through a sibling, gets no creation date
// of the old file's but its own, and nothing else: what the row above sees
// kept came from the old file.
TEST(DarwinSave, FileWithoutAttributesGetsNone) {
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved(old_bytes));
  std::map<std::string, std::string> values = standin_values(sandbox.target_path());
  values.erase(standin_creation_attribute);
  EXPECT_EQ(values, (std::map<std::string, std::string>{}));
}

// Flags that stop the rename over the file or the removal of a name, and
// the system's own, which no program may be trusted to set again: such a
// file is rewritten in place, keeping them, and no sibling is left. The
// owner's no dump goes with a sibling.
struct FlagCase {
  const char* name;
  unsigned int flags;
  bool in_place;
};

class DarwinFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(DarwinFlag, StopsTheSiblingOrGoesWithIt) {
  const FlagCase& c = GetParam();
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  fs::path path = sandbox.target_path();
  set_value(path, standin_flags_attribute, std::to_string(c.flags));
  ino_t before = inode_of(path);
  RunResult result = sandbox.run(delete_and_save);
  RunResult plain = plain_save();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, plain.err);
  EXPECT_EQ(sandbox.target(), saved(old_bytes));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left";
  EXPECT_EQ(inode_of(path) == before, c.in_place);
  EXPECT_EQ(value_of(path, standin_flags_attribute), std::to_string(c.flags));
}

INSTANTIATE_TEST_SUITE_P(Flags, DarwinFlag,
                         testing::Values(FlagCase{"user_no_unlink", UF_NOUNLINK | UF_NODUMP, true},
                                         FlagCase{"system_no_unlink", SF_NOUNLINK, true},
                                         FlagCase{"system_archived", SF_ARCHIVED, true},
                                         FlagCase{"user_no_dump", UF_NODUMP, false},
                                         FlagCase{"user_hidden", UF_HIDDEN, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flag that stops a rename, given by another program while the sibling
// is flushed: the twin made again just before the rename sees it and asks
// for the rewrite in place, which finds the file's status moved since it
// was checked. The save is refused as a change, nothing is written, and no
// sibling is left.
TEST(DarwinSave, FlagGivenDuringTheSaveIsRefusedAsAChange) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  Bytes old_bytes = sandbox.write_target(small_spec());
  fs::path path = sandbox.target_path();
  RunOptions held;
  held.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                  "-e", "inject=fsync:delay_enter=1500000:when=1"};
  std::thread flag_meanwhile;
  RunResult result = sandbox.run_in_steps(
      {{nullptr, "d0\nY"},
       {[&] {
          flag_meanwhile = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            set_value(path, standin_flags_attribute, std::to_string(UF_NOUNLINK));
          });
        },
        "e\nYq\nY"}},
      held);
  flag_meanwhile.join();
  std::string deleted = expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") +
                        expect::delete_trailer + "y\n\n";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(after_banner(result), deleted + expect::prompt + expect::write_back + "y\n" + expect::target_changed +
                                      expect::cancelled + "\n" + expect::prompt + expect::quit + "y\n");
  EXPECT_EQ(sandbox.target(), old_bytes);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left";
  EXPECT_EQ(value_of(path, standin_flags_attribute), std::to_string(UF_NOUNLINK));
}

}  // namespace
