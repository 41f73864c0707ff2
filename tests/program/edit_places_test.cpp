// Where --edit puts the user's text and what the command it prints does: no
// link or folder of another user on the way to TMPDIR or HOME can take the
// text, even re-pointed during the edit, and the printed command, run in
// another folder by the user's shell, saves into the target edited.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t user = 40001;   // the one who runs tamiro
constexpr uid_t other = 40002;  // another user of the machine

// The command the run printed to write the text into the target, from the
// line that offers it ("to write it into TARGET, run", the command under it).
std::string printed_command(const std::string& err) {
  std::string said = expect::with_names_joined(err);
  std::size_t at = said.find("to write it into ");
  if (at != std::string::npos) at = said.find(", run ", at);
  if (at == std::string::npos) return {};
  at += std::string_view(", run ").size();
  return said.substr(at, said.find('\n', at) - at);
}

// Runs the command in `shell` from `folder`, as `uid`, the built tamiro first in PATH.
int run_in_shell(const std::string& shell, const std::string& command, const fs::path& folder, uid_t uid = 0) {
  std::string path = program_folder().string() + ":/usr/bin:/bin";
  std::string as = uid == 0 ? "" : "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(uid) +
                                       " --clear-groups ";
  fs::path script = folder / "printed-command";
  write_file(script, command + "\n");
  fs::permissions(script, fs::perms(0644));
  std::string line = "cd '" + folder.string() + "' && PATH=" + path + " LC_ALL=C.UTF-8 " + as + shell + " '" +
                     script.string() + "' >/dev/null 2>&1";
  int status = std::system(line.c_str());
  fs::remove(script);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool shell_present(const std::string& shell) {
  return std::system(("command -v " + shell + " >/dev/null 2>&1").c_str()) == 0;
}

Bytes renamed_target() {
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  return build_target(renamed).bytes;
}

// An editor that changes the text and fails, so that the text is kept.
const std::string changes_and_fails = "#!/bin/sh\nsed -i s/TARO/JIRO/ \"$1\"\nexit 3\n";

class PrintedCommand : public testing::TestWithParam<const char*> {};

// Run on ./kx.exe, on the folder itself, by no path, and on a kx.exe in a
// folder named in Shift_JIS bytes (as a copy from a DOS disk gives) or with
// a newline and a leading dash: each time the command, run in another folder
// that holds a kx.exe of its own, saves into the target that was edited.
TEST_P(PrintedCommand, RunInAnotherFolderSavesIntoTheTargetEdited) {
  std::string shell = GetParam();
  if (!shell_present(shell)) GTEST_SKIP() << "needs package " << shell;
  for (std::string given : {"", "./kx.exe", ".", "\x93\xFA\x96{/kx.exe", "-new\nline/kx.exe"}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    fs::path edited = sandbox.target_path();
    if (std::size_t slash = given.find('/'); slash != std::string::npos && given[0] != '.') {
      fs::create_directory(sandbox.work() / given.substr(0, slash));
      edited = sandbox.work() / given;
      fs::rename(sandbox.target_path(), edited);
    }
    fs::path base = sandbox.work().parent_path();
    fs::create_directory(base / "home");
    fs::create_directory(base / "tmp");
    fs::path elsewhere = base / "elsewhere";
    fs::create_directory(elsewhere);
    write_file(elsewhere / "kx.exe", std::string(target.begin(), target.end()));
    write_file(base / "editor.sh", changes_and_fails);
    fs::permissions(base / "editor.sh", fs::perms(0755));
    RunOptions options;
    options.arguments = {"--edit"};
    if (!given.empty()) options.arguments.push_back(given.starts_with('-') ? "./" + given : given);
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + (base / "editor.sh").string(),
                           "TMPDIR=" + (base / "tmp").string(), "HOME=" + (base / "home").string(),
                           "TAMIRO_EDIT_WAIT=0"};
    RunResult result = sandbox.run("", options);
    ASSERT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(read_file(edited), target);
    std::string command = printed_command(result.err);
    ASSERT_FALSE(command.empty()) << result.err;
    EXPECT_EQ(run_in_shell(shell, command, elsewhere), 0) << command;
    EXPECT_EQ(read_file(edited), renamed_target()) << given << ": " << command;
    EXPECT_EQ(read_file(elsewhere / "kx.exe"), target) << "the other folder's kx.exe is not the target";
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, PrintedCommand, testing::Values("bash", "dash", "zsh"));

// The user's folders, another user's, and links between them, under a
// folder of root's that only root may write in.
class OtherUsersLinks : public testing::Test {
 protected:
  void SetUp() override {
    if (!running_as_root() || !shell_present("setpriv")) GTEST_SKIP() << "needs root and setpriv";
    fs::permissions(base(), fs::perms(0755));
    for (const char* name : {"u", "u/home", "u/tmp", "u/real", "u/realhome", "marks"}) folder(name, user);
    fs::permissions(base() / "u", fs::perms(0755));
    for (const char* name : {"v", "v/evil"}) folder(name, other);
    fs::permissions(base() / "v" / "evil", fs::perms(0777));
    ::chown(sandbox.work().c_str(), user, user);
    target_ = sandbox.write_target(small_spec());
    ::chown(sandbox.target_path().c_str(), user, user);
  }
  void TearDown() override {
    if (mover_.joinable()) mover_.join();
  }

  fs::path base() const { return sandbox.work().parent_path(); }
  void folder(const std::string& name, uid_t owner) {
    fs::create_directory(base() / name);
    fs::permissions(base() / name, fs::perms(0700));
    ::chown((base() / name).c_str(), owner, owner);
  }
  void link(const std::string& name, const fs::path& to, uid_t owner) {
    fs::remove(base() / name);
    fs::create_symlink(to, base() / name);
    ::lchown((base() / name).c_str(), owner, owner);
  }
  std::vector<fs::path> entries(const std::string& name) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(base() / name)) found.push_back(entry.path());
    return found;
  }

  // An editor that marks that it has the text, waits until the test has
  // re-pointed the link, changes the text and ends with `status`.
  std::string editor(int status) {
    fs::path script = base() / "editor.sh";
    write_file(script, "#!/bin/sh\ndirname \"$1\" > " + (base() / "marks" / "editing").string() +
                           "\ni=0; while [ ! -e " + (base() / "marks" / "moved").string() +
                           " ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n"
                           "sed -i s/TARO/JIRO/ \"$1\"\nexit " + std::to_string(status) + "\n");
    fs::permissions(script, fs::perms(0755));
    return script.string();
  }
  // Once the editor has the text, `name` is re-pointed at the other user's folder.
  void re_point_during_the_edit(const std::string& name, uid_t owner) {
    mover_ = std::thread([this, name, owner] {
      for (int waited = 0; waited < 500 && !fs::exists(base() / "marks" / "editing"); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      link(name, base() / "v" / "evil", owner);
      write_file(base() / "marks" / "moved", "");
    });
  }

  RunResult edit(const std::string& tmpdir, const std::string& home, int status) {
    RunOptions options;
    options.arguments = {"--edit"};
    options.wrapper = {"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                       "--clear-groups", "--"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor(status), "TMPDIR=" + tmpdir,
                           "HOME=" + home, "TAMIRO_EDIT_WAIT=0"};
    return sandbox.run("", options);
  }

  // The printed command, run by the user from their home folder, saves their own text.
  void printed_command_loads_the_users_text(const RunResult& result) {
    std::string command = printed_command(result.err);
    ASSERT_FALSE(command.empty()) << result.err;
    EXPECT_EQ(sandbox.target(), target_);
    EXPECT_EQ(run_in_shell("bash", command, base() / "u" / "home", user), 0) << command;
    EXPECT_EQ(sandbox.target(), renamed_target()) << command;
  }

  Sandbox sandbox;
  Bytes target_;
  std::thread mover_;
};

// TMPDIR is the user's own link to a link of the other user's: that second
// link could be re-pointed, so TMPDIR is passed over, naming it, and the
// private folder goes to /tmp.
TEST_F(OtherUsersLinks, AnotherUsersLinkAtTheSecondLevelOfTmpdirIsPassedOver) {
  link("vl", base() / "u" / "real", other);
  link("u/t", base() / "vl", user);
  re_point_during_the_edit("vl", other);
  RunResult result = edit((base() / "u" / "t").string(), (base() / "u" / "home").string(), 3);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(expect::with_names_joined(result.err)
                .find("tamiro: no private directory in " + (base() / "vl").string() + ": another user owns it\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(read_text(base() / "marks" / "editing").starts_with("/tmp/tamiro-")) << read_text(base() / "marks" / "editing");
  EXPECT_TRUE(entries("v").size() == 1 && entries("u/real").empty()) << "nothing reaches the other user";
  ASSERT_EQ(entries("u/home").size(), 1u) << result.err;
  printed_command_loads_the_users_text(result);
}

// HOME the same way: the kept text goes to the user's TMPDIR instead, and
// nothing of it to where the other user's link leads, then or once the
// link is re-pointed after the run.
TEST_F(OtherUsersLinks, AnotherUsersLinkAtTheSecondLevelOfHomeKeepsNoText) {
  link("vh", base() / "u" / "realhome", other);
  link("u/h", base() / "vh", user);
  write_file(base() / "marks" / "moved", "");
  RunResult result = edit((base() / "u" / "tmp").string(), (base() / "u" / "h").string(), 3);
  EXPECT_EQ(result.status, 1) << result.err;
  link("vh", base() / "v" / "evil", other);
  EXPECT_TRUE(entries("v").size() == 1 && entries("u/realhome").empty()) << result.err;
  ASSERT_EQ(entries("u/tmp").size(), 1u) << result.err;
  EXPECT_TRUE(entries("u/tmp").front().filename().string().starts_with("tamiro-kept-"));
  printed_command_loads_the_users_text(result);
}

// The user's own link, re-pointed while the editor runs: the editor has the
// real path that was checked, so its text still reaches the private folder
// and is saved.
TEST_F(OtherUsersLinks, LinkRePointedDuringTheEditLeadsTheEditorNowhereElse) {
  link("u/t", base() / "u" / "real", user);
  re_point_during_the_edit("u/t", user);
  RunResult result = edit((base() / "u" / "t").string(), (base() / "u" / "home").string(), 0);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_text(base() / "marks" / "editing").rfind((base() / "u" / "real").string(), 0), 0u)
      << read_text(base() / "marks" / "editing");
  EXPECT_EQ(sandbox.target(), renamed_target()) << result.err;
  EXPECT_TRUE(entries("v").size() == 1 && entries("u/real").empty());
}

// A home folder of another user's, even one that any user may write in
// (sticky, as /tmp), takes no kept text: the text goes to TMPDIR.
TEST_F(OtherUsersLinks, HomeOfAnotherUserTakesNoText) {
  folder("vhome", other);
  fs::permissions(base() / "vhome", fs::perms(01777));
  write_file(base() / "marks" / "moved", "");
  RunResult result = edit((base() / "u" / "tmp").string(), (base() / "vhome").string(), 3);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_TRUE(fs::is_empty(base() / "vhome")) << result.err;
  ASSERT_EQ(entries("u/tmp").size(), 1u) << result.err;
  printed_command_loads_the_users_text(result);
}

}  // namespace
