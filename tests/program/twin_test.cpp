// The saved file is the old one's twin: no access that the old file did not
// grant, the same group in a setgid folder, and the set-id bits and the
// capability kept, through a sibling and in place. A file mounted on its own
// place, and one whose name leaves no room for a sibling's, are saved too.
// These need root (or nobody's runs made by root) and the acl and setcap
// tools; each test says when it skips.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "program/program_test.h"
#include "support/mounts.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_and_save = "d0\nYe\nY";

Bytes small_target() { return build_target(small_spec()).bytes; }

Bytes saved(const Bytes& target) { return saved_bytes(target, delete_and_save); }

std::string delete_dialogue() {
  return expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") + expect::delete_trailer + "y\n" +
         "\n";
}

bool run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool has_attribute(const fs::path& path, const char* name) {
  return ::getxattr(path.c_str(), name, nullptr, 0) >= 0;
}

// The file's ACL as getfacl prints it, without the heading that names it.
std::string acl_of(const fs::path& path) {
  fs::path out = path.parent_path().parent_path() / "acl.txt";
  std::system(("getfacl --omit-header '" + path.string() + "' > '" + out.string() + "' 2>/dev/null").c_str());
  return read_text(out);
}

struct stat status_of(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

// A default ACL on the folder would give the new file an access ACL that
// the old one lacked, and with it rights the old file gave nobody.
TEST(Twin, FolderDefaultAclDoesNotReachTheSavedFile) {
  SKIP_IN_THE_PORTABLE_BUILD("sees no Linux ACL, so it cannot take away an inherited one");
  if (!running_as_root()) GTEST_SKIP() << "needs root to give the folder an ACL for nobody";
  Sandbox sandbox;
  sandbox.write_target(small_target());
  fs::permissions(sandbox.target_path(), fs::perms(0640));
  if (!run_quietly("setfacl -d -m u:nobody:rwx '" + sandbox.work().string() + "'")) {
    GTEST_SKIP() << "needs package acl (setfacl), and ACLs on this file system";
  }
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved(small_target()));
  EXPECT_FALSE(has_attribute(sandbox.target_path(), "system.posix_acl_access")) << "no inherited ACL";
  EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, 0640u);
}

TEST(Twin, SetgidFolderDoesNotChangeTheGroup) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to give the folder another group";
  group* daemon = ::getgrnam("daemon");
  if (daemon == nullptr) GTEST_SKIP() << "no daemon group";
  Sandbox sandbox;
  sandbox.write_target(small_target());
  ASSERT_EQ(::chown(sandbox.work().c_str(), 0, daemon->gr_gid), 0);
  fs::permissions(sandbox.work(), fs::perms::set_gid, fs::perm_options::add);
  gid_t before = status_of(sandbox.target_path()).st_gid;
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(status_of(sandbox.target_path()).st_gid, before);
  EXPECT_EQ(sandbox.target(), saved(small_target()));
}

// A set-user-id file of nobody's, saved by nobody: the write clears the bit,
// so it is set after the data, through a sibling and in place.
TEST(Twin, SetUserIdBitIsKept) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run as nobody";
  for (bool hard_link : {false, true}) {
    Sandbox sandbox;
    sandbox.write_target(small_target());
    ASSERT_EQ(::chown(sandbox.target_path().c_str(), 65534, 65534), 0);
    fs::permissions(sandbox.target_path(), fs::perms(04755));
    fs::permissions(sandbox.work(), fs::perms(0777));
    if (hard_link) fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
    ino_t before = status_of(sandbox.target_path()).st_ino;
    RunResult result = sandbox.run(delete_and_save, as_nobody());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, 04755u) << hard_link;
    EXPECT_EQ(status_of(sandbox.target_path()).st_ino == before, hard_link) << "a sibling, unless linked";
    EXPECT_EQ(sandbox.target(), saved(small_target())) << hard_link;
  }
}

// Privileges that a save by nobody could not set again after a write: the
// save is refused before it writes, and says which.
TEST(Twin, PrivilegeThatCannotBeSetAgainIsRefusedWithItsReason) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run as nobody";
  struct Case {
    const char* name;
    unsigned mode;
    bool capability;
    std::string reason;
  };
  for (const Case& c : {Case{"set_user_id_of_root", 04777, false, expect::reason::owned_by_another},
                        Case{"capability", 0777, true, expect::reason::capability_held}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    fs::permissions(sandbox.work(), fs::perms::all);
    ASSERT_EQ(::chmod(sandbox.target_path().c_str(), c.mode), 0);
    if (c.capability) {
      SKIP_IN_THE_PORTABLE_BUILD("keeps no Linux capability");
      if (!run_quietly("setcap cap_net_raw+ep '" + sandbox.target_path().string() + "'")) {
        GTEST_SKIP() << "needs package libcap2-bin (setcap), and capabilities on this file system";
      }
    }
    RunResult result = sandbox.run(delete_and_save + "q\nY", as_nobody());
    EXPECT_NE(result.err.find(expect::save_write + c.reason + expect::cancelled), std::string::npos)
        << c.name << result.err;
    EXPECT_EQ(sandbox.target(), target) << c.name;
    EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << c.name;
  }
}

// Root without CAP_SETFCAP (as capsh --drop leaves it) cannot set a
// capability again after a write: a hard-linked file that carries one,
// which only a rewrite in place can save, is refused up front with the
// reason, and nothing is written.
TEST(Twin, CapabilityRootCannotSetAgainIsRefusedUpFront) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no extended attributes, capabilities among them");
  if (!running_as_root()) GTEST_SKIP() << "needs root to set a capability and to drop CAP_SETFCAP";
  if (!run_quietly("command -v setpriv >/dev/null")) GTEST_SKIP() << "needs package util-linux (setpriv)";
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
  if (!run_quietly("setcap cap_net_raw+ep '" + sandbox.target_path().string() + "'")) {
    GTEST_SKIP() << "needs package libcap2-bin (setcap), and capabilities on this file system";
  }
  RunOptions options;
  options.wrapper = {"setpriv", "--bounding-set", "-setfcap", "--"};
  RunResult result = sandbox.run(delete_and_save + "q\nY", options);
  EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" +
                                      expect::save_write + expect::reason::capability_held + expect::cancelled +
                                      "\n" + expect::prompt + expect::quit + "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_TRUE(run_quietly("getcap '" + sandbox.target_path().string() + "' | grep -q cap_net_raw"));
}

// Root's save through a sibling, which root's own file starts as: the owner,
// the group alone where only it differs, and the mode with its set-id bits
// after the owner, whose change would clear them. Each is the sibling's,
// not a rewrite in place's.
TEST(Twin, OwnerGroupAndModeAreTheSiblings) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to give a file another owner";
  group* daemon = ::getgrnam("daemon");
  if (daemon == nullptr) GTEST_SKIP() << "no daemon group";
  struct Case {
    uid_t owner;
    gid_t group;
    unsigned mode;
  };
  for (const Case& c : {Case{0, daemon->gr_gid, 0644}, Case{65534, 65534, 04755}, Case{0, daemon->gr_gid, 02755}}) {
    Sandbox sandbox;
    sandbox.write_target(small_target());
    ASSERT_EQ(::chown(sandbox.target_path().c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(sandbox.target_path().c_str(), c.mode), 0);
    ino_t before = status_of(sandbox.target_path()).st_ino;
    RunResult result = sandbox.run(delete_and_save);
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat now = status_of(sandbox.target_path());
    EXPECT_NE(now.st_ino, before) << c.mode << ": through a sibling";
    EXPECT_EQ(now.st_uid, c.owner) << c.mode;
    EXPECT_EQ(now.st_gid, c.group) << c.mode;
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(sandbox.target(), saved(small_target())) << c.mode;
  }
}

// A set-user-ID kx.exe of nobody's with a second name, so that its save is
// a rewrite in place, in a folder anyone may write in.
void make_setuid_target_of_nobody(Sandbox& sandbox) {
  sandbox.write_target(small_target());
  ASSERT_EQ(::chown(sandbox.target_path().c_str(), 65534, 65534), 0);
  fs::permissions(sandbox.target_path(), fs::perms(04755));
  fs::permissions(sandbox.work(), fs::perms::all);
  fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
}

// Run as nobody, where every fchmod is refused, traced into `log`.
RunOptions as_nobody_without_fchmod(const fs::path& log) {
  RunOptions options = as_nobody();
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "inject=fchmod:error=EPERM"};
  return options;
}

// A rewrite in place whose set-user-id bit cannot be set again after the
// write (the file system refuses the mode): the bytes are new, and the save
// says so and names what went, never "cannot save". The dialogue goes on;
// --load ends with status 3, as for an unconfirmed save.
TEST(Twin, PrivilegeLostInPlaceIsSaidAsSuch) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run as nobody";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitizer build's leak checker runs in nobody's traced program, where it cannot";
#endif
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  for (bool list_mode : {false, true}) {
    Sandbox sandbox;
    make_setuid_target_of_nobody(sandbox);
    fs::path log = sandbox.work() / "strace.log";  // where nobody may write
    RunOptions options = as_nobody_without_fchmod(log);
    std::string input = delete_and_save + "q\nY";
    if (list_mode) {
      options.arguments = {"--load", "-"};
      options.environment = {"LC_ALL=C.UTF-8"};
      input = "nickname\tJIRO\n";
    }
    if (!list_mode) input = delete_and_save + "e\nYq\nY";  // a second e tries again
    RunResult result = sandbox.run(input, options);
    Bytes record = read_file(log);
    std::string calls(record.begin(), record.end());
    EXPECT_NE(calls.find("(INJECTED)"), std::string::npos) << list_mode;
    EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, 0755u) << list_mode << ": the write took the bit";
    if (list_mode) {
      EXPECT_EQ(result.status, 3);
      EXPECT_EQ(result.err,
                "tamiro: kx.exe is saved, but these could not be restored:\nthe set-user-ID bit\n");
      EXPECT_NE(sandbox.target(), small_target());
    } else {
      // Said after each e, and again at q before its own lines; no command
      // was cancelled, since the file was written.
      std::string lost = expect::saved_privileges_lost + expect::sj("\t\t戻せなかった権限：setuid ビット\n");
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(after_banner(result), delete_dialogue() + expect::prompt + expect::write_back + "y\n" + lost + "\n" +
                                          expect::prompt + expect::write_back + "y\n" + lost + "\n" +
                                          expect::prompt + lost + expect::quit + "y\n");
      std::size_t refused_modes = 0;
      for (std::size_t at = calls.find("(INJECTED)"); at != std::string::npos; at = calls.find("(INJECTED)", at + 1)) {
        ++refused_modes;
      }
      EXPECT_GE(refused_modes, 2u) << "the second e set the bit again";
      EXPECT_EQ(sandbox.target(), saved(small_target()));
    }
  }
}

// In --edit the text of a save that lost a privilege is not kept: the file
// holds every change, and loading the text again would change nothing.
TEST(Twin, PrivilegeLostInAnEditKeepsNoText) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run as nobody";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitizer build's leak checker runs in nobody's traced program, where it cannot";
#endif
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  make_setuid_target_of_nobody(sandbox);
  fs::path home = sandbox.work() / "home";
  fs::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  fs::permissions(home, fs::perms::owner_all);
  fs::path log = sandbox.work() / "strace.log";
  RunOptions options = as_nobody_without_fchmod(log);
  options.arguments = {"--edit"};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=sed -i s/TARO/JIRO/", "HOME=" + home.string(),
                         "TMPDIR=" + home.string()};
  RunResult result = sandbox.run("", options);
  Bytes record = read_file(log);
  EXPECT_NE(std::string(record.begin(), record.end()).find("(INJECTED)"), std::string::npos);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("tamiro: kx.exe is saved, but these could not be restored:\n"
                            "the set-user-ID bit\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("kept"), std::string::npos) << result.err;
  EXPECT_NE(sandbox.target(), small_target());
  EXPECT_TRUE(fs::is_empty(home)) << "no text kept, no folder left";
}

TEST(Twin, CapabilityIsKept) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no Linux capability");
  if (!running_as_root()) GTEST_SKIP() << "needs root to set a capability";
  for (bool hard_link : {false, true}) {
    Sandbox sandbox;
    sandbox.write_target(small_target());
    if (!run_quietly("setcap cap_net_raw+ep '" + sandbox.target_path().string() + "'")) {
      GTEST_SKIP() << "needs package libcap2-bin (setcap), and capabilities on this file system";
    }
    if (hard_link) fs::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
    ino_t before = status_of(sandbox.target_path()).st_ino;
    RunResult result = sandbox.run(delete_and_save);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(has_attribute(sandbox.target_path(), "security.capability")) << hard_link;
    EXPECT_EQ(status_of(sandbox.target_path()).st_ino == before, hard_link) << "a sibling, unless linked";
    EXPECT_EQ(sandbox.target(), saved(small_target())) << hard_link;
  }
}

// More user attributes than a first short listing takes (their names come
// to over 1,800 bytes): each is on the saved file, with its value, and the
// file was replaced through a sibling.
TEST(Twin, LongListOfUserAttributesIsKeptWhole) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no extended attributes");
  Sandbox sandbox;
  sandbox.write_target(small_target());
  std::vector<std::string> names;
  for (int n = 10; n < 50; ++n) names.push_back("user.tamiro-test-attribute-with-a-long-name-" + std::to_string(n));
  for (const std::string& name : names) {
    if (::setxattr(sandbox.target_path().c_str(), name.c_str(), name.data() + name.size() - 2, 2, 0) != 0) {
      GTEST_SKIP() << "no user attributes on this filesystem";
    }
  }
  ino_t before = status_of(sandbox.target_path()).st_ino;
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(status_of(sandbox.target_path()).st_ino, before) << "replaced through a sibling";
  EXPECT_EQ(sandbox.target(), saved(small_target()));
  for (const std::string& name : names) {
    char value[128];
    ssize_t length = ::getxattr(sandbox.target_path().c_str(), name.c_str(), value, sizeof value);
    ASSERT_GE(length, 0) << name;
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(length)), name.substr(name.size() - 2));
  }
}

// Given by the file's owner who is not in its group, a set-group-id bit is
// dropped by fchmod without an error: no twin can be made, and a rewrite in
// place, which would clear it too, is refused before it writes.
TEST(Twin, SetGroupIdBitThatCannotBeKeptIsRefused) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run as nobody";
  group* daemon = ::getgrnam("daemon");
  if (daemon == nullptr) GTEST_SKIP() << "no daemon group";
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  ASSERT_EQ(::chown(sandbox.target_path().c_str(), 65534, daemon->gr_gid), 0);
  fs::permissions(sandbox.target_path(), fs::perms(02755));
  // The new file gets the folder's group, so only the mode can drop the bit.
  ASSERT_EQ(::chown(sandbox.work().c_str(), 0, daemon->gr_gid), 0);
  fs::permissions(sandbox.work(), fs::perms(02777));
  RunResult result = sandbox.run(delete_and_save + "q\nY", as_nobody());
  EXPECT_NE(result.err.find(expect::save_write + expect::reason::group_not_joined), std::string::npos) << result.err;
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, 02755u);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// A mode changed by someone else while the sibling is made: the sibling is
// made the twin of the file as it is just before the rename.
TEST(Twin, ModeChangedDuringTheSaveIsTheOneKept) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunOptions held;
  held.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                  "-e", "inject=fsync:delay_enter=1500000:when=1"};
  std::thread chmod_meanwhile;
  RunResult result = sandbox.run_in_steps(
      {{nullptr, "d0\nY"},
       {[&] {
          chmod_meanwhile = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            fs::permissions(sandbox.target_path(), fs::perms(0600));
          });
        },
        "e\nY"}},
      held);
  chmod_meanwhile.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved(small_target()));
  EXPECT_EQ(status_of(sandbox.target_path()).st_mode & 07777, 0600u);
}

// The inode flags a user sets with chattr (here: no dump) stay with the
// file saved through a sibling.
TEST(Twin, InodeFlagIsKept) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no Linux inode flags");
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  if (!run_quietly("chattr +d '" + sandbox.target_path().string() + "'")) {
    GTEST_SKIP() << "needs package e2fsprogs (chattr), and inode flags on this file system";
  }
  ino_t before = status_of(sandbox.target_path()).st_ino;
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved(small_target()));
  EXPECT_NE(status_of(sandbox.target_path()).st_ino, before) << "through a sibling";
  EXPECT_TRUE(run_quietly("lsattr -d '" + sandbox.target_path().string() + "' | grep -q '^[^ ]*d'"));
}

// The same save of a file that carries nothing, whose streams a row's must
// match.
RunResult plain_save() {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  return sandbox.run(delete_and_save);
}

// What a user's file may carry beyond its bytes and mode: a user attribute,
// an ACL entry and an inode flag (no dump). Each is kept, and the group's
// access stays what the mode gave it, not the ACL's mask: through a sibling
// where the host sees them, in place where it has no attribute calls.
TEST(Twin, AttributeAclAndInodeFlagAreKeptWithTheGroupsAccess) {
  if (darwin_standin) GTEST_SKIP() << "Linux's own attributes are not Darwin's: the stand-in's rows carry Darwin's";
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  std::string path = "'" + sandbox.target_path().string() + "'";
  fs::permissions(sandbox.target_path(), fs::perms(0640));
  ASSERT_EQ(::setxattr(sandbox.target_path().c_str(), "user.comment", "kept", 4, 0), 0);
  if (!run_quietly("setfacl -m u:nobody:rw " + path)) GTEST_SKIP() << "no setfacl, or no ACLs on this filesystem";
  if (!run_quietly("chattr +d " + path)) GTEST_SKIP() << "no chattr, or no inode flags on this filesystem";
  std::string acl_before = acl_of(sandbox.target_path());
  struct stat before = status_of(sandbox.target_path());
  RunOptions options;
  options.program = Program::unseen_attributes;
  fs::path log = sandbox.work().parent_path() / "strace.log";
  if (no_attribute_calls && strace_available()) {
    options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-e", "trace=openat", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  }
  RunResult result = sandbox.run(delete_and_save, options);
  RunResult plain = plain_save();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, plain.err);
  EXPECT_EQ(sandbox.target(), saved(small_target()));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  char comment[16] = {};
  EXPECT_EQ(::getxattr(sandbox.target_path().c_str(), "user.comment", comment, sizeof comment), 4);
  EXPECT_STREQ(comment, "kept");
  EXPECT_EQ(acl_of(sandbox.target_path()), acl_before);
  EXPECT_NE(acl_before.find("group::r--"), std::string::npos) << acl_before;
  EXPECT_EQ(status_of(sandbox.target_path()).st_mode, before.st_mode) << "the ACL's mask in the group's bits";
  EXPECT_TRUE(run_quietly("lsattr -d " + path + " | grep -q '^[^ ]*d'"));
  if (no_attribute_calls) {
    EXPECT_EQ(status_of(sandbox.target_path()).st_ino, before.st_ino) << "in place";
    if (strace_available()) {
      EXPECT_EQ(read_text(log).find(".kx.exe.tamiro-"), std::string::npos) << "no sibling made first";
    }
  }
}

// The file's inode flags (FS_IOC_GETFLAGS), or -1. Read and set here rather
// than through chattr and lsattr, which know btrfs's no compression (m)
// only from e2fsprogs 1.47.1 on.
int inode_flags(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = -1;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = -1;
  if (fd >= 0) ::close(fd);
  return flags;
}

bool add_inode_flags(const fs::path& path, int added) {
  int flags = inode_flags(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  flags |= added;
  bool set = flags != -1 && fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return set;
}

// btrfs's no copy-on-write (C), which a file takes only while it is empty,
// and no compression (m): both outside the flags chattr lets most file
// systems change, and each kept by a save through a sibling. Each has a file
// of its own, since btrfs refuses the two together.
TEST(Twin, BtrfsNoCopyOnWriteAndNoCompressionAreKept) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no Linux inode flags");
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount a btrfs image";
  struct Flag {
    const char* name;
    int bit;
    bool while_empty;
  };
  for (Flag flag : {Flag{"C", FS_NOCOW_FL, true}, Flag{"m", FS_NOCOMP_FL, false}}) {
    Sandbox sandbox;
    Mount btrfs = Mount::image("btrfs", sandbox.work().parent_path() / "btrfs.img", 128, sandbox.work());
    if (!btrfs.mounted()) GTEST_SKIP() << Mount::why_not("btrfs");
    Bytes target = small_target();
    write_file(sandbox.target_path(), "");
    if (flag.while_empty) {
      ASSERT_TRUE(add_inode_flags(sandbox.target_path(), flag.bit)) << flag.name;
    }
    write_file(sandbox.target_path(), std::string(target.begin(), target.end()));
    if (!flag.while_empty) {
      ASSERT_TRUE(add_inode_flags(sandbox.target_path(), flag.bit)) << flag.name;
    }
    ino_t before = status_of(sandbox.target_path()).st_ino;
    RunResult result = sandbox.run(delete_and_save);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(sandbox.target(), saved(target)) << flag.name;
    EXPECT_NE(status_of(sandbox.target_path()).st_ino, before) << "through a sibling";
    EXPECT_NE(inode_flags(sandbox.target_path()) & flag.bit, 0) << flag.name;
  }
}

// xfs's extent size hint, which a file takes only while it is empty, and
// its project id: kept by a save through a sibling.
TEST(Twin, XfsExtentSizeAndProjectAreKept) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no Linux inode flags");
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount an xfs image and set a project";
  if (!run_quietly("command -v xfs_io")) GTEST_SKIP() << "needs package xfsprogs (xfs_io)";
  Sandbox sandbox;
  Mount xfs = Mount::image("xfs", sandbox.work().parent_path() / "xfs.img", 320, sandbox.work());
  if (!xfs.mounted()) GTEST_SKIP() << Mount::why_not("xfs");
  std::string path = "'" + sandbox.target_path().string() + "'";
  write_file(sandbox.target_path(), "");
  ASSERT_TRUE(run_quietly("xfs_io -c 'extsize 1m' -c 'chproj 42' " + path));
  Bytes target = small_target();
  write_file(sandbox.target_path(), std::string(target.begin(), target.end()));
  ino_t before = status_of(sandbox.target_path()).st_ino;
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved(target));
  EXPECT_NE(status_of(sandbox.target_path()).st_ino, before) << "through a sibling";
  EXPECT_TRUE(run_quietly("xfs_io -c 'extsize' " + path + " | grep -q '^\\[1048576\\]'"));
  EXPECT_TRUE(run_quietly("xfs_io -c 'lsproj' " + path + " | grep -q 'projid = 42'"));
}

// DAX (chattr +x), which the owner may set on ext4 and xfs, stays with the
// file saved through a sibling.
TEST(Twin, DaxIsKeptOnExt4AndXfs) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no inode flags");
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount an image";
  for (const char* type : {"ext4", "xfs"}) {
    Sandbox sandbox;
    Mount mount = Mount::image(type, sandbox.work().parent_path() / "fs.img", 320, sandbox.work());
    if (!mount.mounted()) GTEST_SKIP() << Mount::why_not(type);
    Bytes target = small_target();
    sandbox.write_target(target);
    ASSERT_TRUE(add_inode_flags(sandbox.target_path(), FS_DAX_FL)) << type;
    ino_t before = status_of(sandbox.target_path()).st_ino;
    RunResult result = sandbox.run(delete_and_save);
    EXPECT_EQ(result.status, 0) << type << result.err;
    EXPECT_EQ(sandbox.target(), saved(target)) << type;
    EXPECT_NE(status_of(sandbox.target_path()).st_ino, before) << type << ": through a sibling";
    EXPECT_NE(inode_flags(sandbox.target_path()) & FS_DAX_FL, 0) << type;
  }
}

// What a folder gives a new file that the target lacks is taken off the
// sibling, and the save goes through it: on xfs, the access ACL of a
// folder's default, whose attribute xfs lists but will not remove
// (ENODATA); on btrfs, the folder's no copy-on-write, taken off while the
// sibling is empty.
TEST(Twin, WhatTheFolderGivesIsTakenOffTheSibling) {
  SKIP_IN_THE_PORTABLE_BUILD("keeps no extended attributes and no inode flags");
  if (!running_as_root()) GTEST_SKIP() << "needs root to mount an image";
  for (const char* type : {"xfs", "btrfs"}) {
    Sandbox sandbox;
    Mount mount = Mount::image(type, sandbox.work().parent_path() / "fs.img", 320, sandbox.work());
    if (!mount.mounted()) GTEST_SKIP() << Mount::why_not(type);
    Bytes target = small_target();
    sandbox.write_target(target);
    std::string folder = "'" + sandbox.work().string() + "'";
    std::string file = "'" + sandbox.target_path().string() + "'";
    if (std::string(type) == "xfs") {
      if (!run_quietly("command -v setfacl")) GTEST_SKIP() << "needs package acl";
      ASSERT_TRUE(run_quietly("setfacl -d -m u::rwx,g::r-x,o::r-x,u:1234:rwx " + folder));
    } else {
      ASSERT_TRUE(run_quietly("chattr +C " + folder));
    }
    ino_t before = status_of(sandbox.target_path()).st_ino;
    RunResult result = sandbox.run(delete_and_save);
    EXPECT_EQ(result.status, 0) << type << result.err;
    EXPECT_EQ(sandbox.target(), saved(target)) << type;
    EXPECT_NE(status_of(sandbox.target_path()).st_ino, before) << type << ": through a sibling";
    if (std::string(type) == "xfs") {
      EXPECT_FALSE(run_quietly("getfacl -cp " + file + " | grep -q 1234")) << "no ACL the file did not have";
    } else {
      EXPECT_EQ(inode_flags(sandbox.target_path()) & FS_NOCOW_FL, 0) << "no C the file did not have";
    }
  }
}

// The small target in a file beside the work folder, bind-mounted on
// kx.exe, as containers mount single files; its path.
fs::path bind_mounted_target(Sandbox& sandbox) {
  fs::path source = sandbox.work().parent_path() / "mounted.exe";
  Bytes target = small_target();
  write_file(source, std::string(target.begin(), target.end()));
  sandbox.write_target(Bytes{});
  return source;
}

// As containers mount single files: no rename reaches a mount point.
TEST(Twin, BindMountedFileIsSavedInPlace) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to bind-mount (unshare -rm elsewhere)";
  Sandbox sandbox;
  fs::path source = bind_mounted_target(sandbox);
  Mount mounted = Mount::bind(source, sandbox.target_path());
  if (!mounted.mounted()) GTEST_SKIP() << "cannot bind-mount here";
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(source), saved(small_target()));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left";
}

// With the Linux extensions the mount point is known (statx) before any
// sibling is made: the save writes in place without a rename to be refused.
TEST(Twin, BindMountedFileIsKnownBeforeASiblingIsMade) {
#if !TAMIRO_LINUX_EXTENSIONS
  GTEST_SKIP() << "the portable host cannot tell a mount point before the rename";
#endif
  if (!running_as_root()) GTEST_SKIP() << "needs root to bind-mount (unshare -rm elsewhere)";
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  fs::path source = bind_mounted_target(sandbox);
  Mount mounted = Mount::bind(source, sandbox.target_path());
  if (!mounted.mounted()) GTEST_SKIP() << "cannot bind-mount here";
  fs::path log = sandbox.work().parent_path() / "trace";
  RunOptions options;
  // LeakSanitizer cannot run under a tracer.
  options.wrapper = {"strace", "-qq", "-e", "signal=none", "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "trace=renameat,renameat2,linkat", "-o", log.string()};
  RunResult result = sandbox.run(delete_and_save, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(source), saved(small_target()));
  EXPECT_EQ(read_text(log), "") << "no sibling named or renamed";
}

// A name that leaves no room for the sibling's suffix gets a short one.
TEST(Twin, LongNameIsSavedThroughAShortSiblingName) {
  Sandbox sandbox;
  std::string name = std::string(240, 'K') + ".EXE";
  Bytes target = small_target();
  write_file(sandbox.work() / name, std::string(target.begin(), target.end()));
  RunOptions options;
  options.arguments = {name};
  RunResult result = sandbox.run(delete_and_save, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(sandbox.work() / name), saved(target));
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{name});
}

}  // namespace
