// --edit with editors of the tests' own: a change is saved, a failing editor
// and an invalid text write nothing, the user's text outlives a refusal, no
// temporary file stays behind, and Ctrl-C is the editor's key alone.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <fstream>
#include <regex>
#include <sstream>

#include <pty.h>
#include <termios.h>

#include "program/program_test.h"
#include "support/mounts.h"
#include "support/pty_session.h"

namespace fs = std::filesystem;

namespace {

// A run of --edit with the editor command given, a TMPDIR and a HOME of the
// test's own beside the work folder.
class EditMode : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(temporary());
    fs::create_directory(home());
  }
  fs::path temporary() const { return sandbox.work().parent_path() / "tmp"; }
  fs::path home() const { return sandbox.work().parent_path() / "home"; }

  RunResult edit(const std::string& editor, const std::string& input = "") {
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor, "TMPDIR=" + temporary().string(),
                           "HOME=" + home().string()};
    return sandbox.run(input, options);
  }

  // An editor script of the test's own; its path.
  std::string script(const std::string& name, const std::string& body) {
    fs::path path = sandbox.work().parent_path() / name;
    write_file(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return path.string();
  }

  std::vector<fs::path> kept() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(home())) files.push_back(entry.path());
    return files;
  }

  bool temporary_is_empty() const { return fs::is_empty(temporary()); }

  Sandbox sandbox;
};

const std::string waiting = "tamiro: waiting for the editor (";

TEST_F(EditMode, EditorThatChangesTheTextSavesIt) {
  sandbox.write_target(small_spec());
  RunResult result = edit("sed -i s/TARO/JIRO/");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, waiting + "sed -i s/TARO/JIRO/) to close the file\n" + "tamiro: saved; 1 entry changed\n");
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
  EXPECT_TRUE(temporary_is_empty()) << "the private folder is gone";
  EXPECT_TRUE(kept().empty());
}

TEST_F(EditMode, FailingEditorWritesNothing) {
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = edit(script("fails.sh", "sed -i s/TARO/JIRO/ \"$1\"\nexit 3\n"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(expect::with_names_joined(result.err).find(") failed with status 3;\nkx.exe is left as it is\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_TRUE(temporary_is_empty());
  EXPECT_EQ(kept().size(), 1u) << "the changed text is kept";
}

// The command that saves a kept text runs in the shell as it is shown and
// saves into the target edited, whatever the home folder's name and the
// target's path hold; a kx.exe in the folder it runs in stays as it is.
TEST_F(EditMode, KeptTextsCommandRunsAsItIsShown) {
  Bytes decoy = sandbox.write_target(small_spec());
  fs::path folder = sandbox.work() / "Taro's sub";
  fs::create_directory(folder);
  Bytes target = build_target(small_spec()).bytes;
  write_file(folder / "kx.exe", std::string(target.begin(), target.end()));
  fs::path odd_home = sandbox.work().parent_path() / "Taro's home $HOME;x";
  fs::create_directory(odd_home);
  RunOptions options;
  options.arguments = {"--edit", "Taro's sub"};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=",
                         "EDITOR=" + script("fails.sh", "sed -i s/TARO/JIRO/ \"$1\"\nexit 3\n"),
                         "TMPDIR=" + temporary().string(), "HOME=" + odd_home.string()};
  RunResult result = sandbox.run("", options);
  ASSERT_EQ(result.status, 1) << result.err;
  ASSERT_EQ(read_file(folder / "kx.exe"), target);
  std::size_t at = result.err.rfind("\n  tamiro --load ");
  ASSERT_NE(at, std::string::npos) << result.err;
  std::string command = result.err.substr(at + 3, result.err.find('\n', at + 1) - at - 3);
  fs::path copied = sandbox.work().parent_path() / "copied.sh";
  write_file(copied, "cd " + sandbox.work().string() + " && " + command + "\n");
  std::string shell = "LC_ALL=C.UTF-8 PATH=" + program_folder().string() + ":/usr/bin:/bin sh " + copied.string() +
                      " >/dev/null 2>&1";
  EXPECT_EQ(std::system(shell.c_str()), 0) << command;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(read_file(folder / "kx.exe"), build_target(renamed).bytes) << command;
  EXPECT_EQ(sandbox.target(), decoy) << command;
}

// Edits that leave nothing to save end with 0 and write nothing: an editor
// that changed nothing; one that returned at once, which may have handed
// the file to another window, so the user is asked first; and a text the
// user emptied, which cancels as git does.
TEST_F(EditMode, EditsThatLeaveNothingToSaveWriteNothing) {
  struct Case {
    const char* name;
    std::string editor_body;  // the editor script's, after #!/bin/sh
    const char* input;
    const char* shown;        // somewhere on standard error
    const char* last;         // standard error's end
  };
  const Case cases[] = {
      {"unchanged", "sleep 1.2\n", "", "", "tamiro: nothing to change; kx.exe is left as it is\n"},
      {"returned_at_once", "", "n", "the editor returned at once",
       "(Y/N):n\ntamiro: nothing to change; kx.exe is left as it is\n"},
      {"emptied", ": > \"$1\"\n", "", "", "tamiro: the text is empty; nothing is written\n"},
  };
  Bytes target = sandbox.write_target(small_spec());
  for (const Case& c : cases) {
    RunResult result = edit(script(std::string(c.name) + ".sh", c.editor_body), c.input);
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_NE(expect::with_names_joined(result.err).find(c.shown), std::string::npos) << c.name << result.err;
    EXPECT_TRUE(result.err.ends_with(c.last)) << c.name << result.err;
    EXPECT_EQ(sandbox.target(), target) << c.name;
    EXPECT_TRUE(temporary_is_empty()) << c.name;
  }
}

// An invalid text: the problems, then a question; no ends with status 2,
// nothing written, and the text kept where the user finds it.
TEST_F(EditMode, InvalidTextAnsweredNoIsKept) {
  Bytes target = sandbox.write_target(small_spec());
  // Shell text, as git takes it: the quotes keep the backslash for sed.
  RunResult result = edit("sed -i 's/^nickname\\t.*/nickname/'", "n");
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(expect::with_names_joined(result.err).find("kx.txt:10: a field is missing\n"), std::string::npos) << result.err;
  EXPECT_NE(expect::with_names_joined(result.err).find("edit the text again? (Y/N):n\n"), std::string::npos) << result.err;
  EXPECT_EQ(sandbox.target(), target);
  ASSERT_EQ(kept().size(), 1u);
  Bytes text = read_file(kept().front());
  EXPECT_NE(std::string(text.begin(), text.end()).find("\nnickname\n"), std::string::npos);
  EXPECT_NE(expect::with_names_joined(result.err).find("tamiro: your text is kept in " + kept().front().string() + "\n"),
            std::string::npos);
  EXPECT_TRUE(temporary_is_empty());
}

TEST_F(EditMode, InvalidTextAnsweredYesIsEditedAgain) {
  sandbox.write_target(small_spec());
  std::string editor = script("twice.sh",
                              "if grep -q '^nickname$' \"$1\"; then sed -i s/^nickname$/nickname\\\\tJIRO/ \"$1\";"
                              " else sed -i 's/^nickname\\t.*/nickname/' \"$1\"; fi\n");
  RunResult result = edit(editor, "y");
  EXPECT_EQ(result.status, 0) << result.err;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
}

// Someone else changes kx.exe while the editor is open: nothing is written
// over it, and the user's text is kept in a named file.
TEST_F(EditMode, TargetChangedMeanwhileKeepsTheText) {
  sandbox.write_target(small_spec());
  std::string target = sandbox.target_path().string();
  RunResult result = edit(script("meanwhile.sh", "printf X >> '" + target + "'\nsed -i s/TARO/JIRO/ \"$1\"\n"));
  EXPECT_EQ(result.status, 1) << result.err;
  Bytes after = sandbox.target();
  EXPECT_EQ(after.back(), 'X') << "the other program's change stays";
  EXPECT_EQ(kept().size(), 1u);
  EXPECT_TRUE(temporary_is_empty());
}

TEST_F(EditMode, DefaultViNeedsATerminal) {
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = edit("");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tamiro: no editor to use: VISUAL and EDITOR are not set, and vi needs\n"
            "a terminal; set VISUAL or EDITOR\n");
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_TRUE(temporary_is_empty());
}

// Ctrl-C while the editor runs is the editor's key: tamiro goes on, and so
// does a shell between them.
TEST_F(EditMode, CtrlCWhileTheEditorRunsIsTheEditors) {
  std::string editor = script("keys.sh",
                              "trap 'echo editor-got-ctrl-c' INT\n"
                              "echo editor-ready\n"
                              "until read line; do :; done\n"
                              "sed -i s/TARO/JIRO/ \"$1\"\n");
  for (const std::string& command : {editor, "FOO=1 " + editor}) {
    sandbox.write_target(small_spec());
    PtySession session(sandbox.work(), {"LC_ALL=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin", "VISUAL=",
                                        "EDITOR=" + command, "TMPDIR=" + temporary().string(),
                                        "HOME=" + home().string()},
                       nullptr, {program_folder().string() + "/tamiro", "--edit"});
    ASSERT_TRUE(session.wait_for("editor-ready")) << session.screen();
    session.type("\x03");
    ASSERT_TRUE(session.wait_for("editor-got-ctrl-c")) << session.screen();
    session.type("done\n");
    EXPECT_EQ(session.wait_exit(), 0) << command << "\n" << session.screen();
    TargetSpec renamed = small_spec();
    renamed.nickname = "JIRO";
    EXPECT_EQ(sandbox.target(), build_target(renamed).bytes) << command;
  }
}

// Ctrl-Z stops the editor; tamiro stops along with it where a shell has
// job control, and where none has (as here), gives the editor the terminal
// back and lets it go on.
TEST_F(EditMode, CtrlZInTheEditorDoesNotLeaveItStopped) {
  sandbox.write_target(small_spec());
  std::string editor = script("stops.sh", "echo editor-ready\nread line\nsed -i s/TARO/JIRO/ \"$1\"\n");
  PtySession session(sandbox.work(), {"LC_ALL=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin", "VISUAL=",
                                      "EDITOR=" + editor, "TMPDIR=" + temporary().string(),
                                      "HOME=" + home().string()},
                     nullptr, {program_folder().string() + "/tamiro", "--edit"});
  ASSERT_TRUE(session.wait_for("editor-ready")) << session.screen();
  session.type("\x1a");
  session.type("done\n");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
}

// Ctrl-C at the question after an invalid text ends the edit as a signal
// does: the text is kept, and the terminal is given back as it was.
TEST_F(EditMode, CtrlCAtTheQuestionKeepsTheTextAndGivesTheTerminalBack) {
  std::string editor = script("invalid.sh", "sed -i 's/^nickname\\t.*/nickname/' \"$1\"\n");
  // The pty's own settings, and raw ones that another program left.
  termios raw{};
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  tcgetattr(slave, &raw);
  ::close(master);
  ::close(slave);
  cfmakeraw(&raw);
  for (const termios* initial : {static_cast<const termios*>(nullptr), static_cast<const termios*>(&raw)}) {
    Sandbox run;
    run.write_target(small_spec());
    Bytes target = run.target();
    for (const fs::path& left : kept()) fs::remove_all(left);
    PtySession session(run.work(), {"LC_ALL=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin", "VISUAL=",
                                    "EDITOR=" + editor, "TMPDIR=" + temporary().string(),
                                    "HOME=" + home().string()},
                       initial, {program_folder().string() + "/tamiro", "--edit"});
    termios before = session.settings();
    ASSERT_TRUE(session.wait_for("edit the text again? (Y/N):")) << session.screen();
    ASSERT_TRUE(session.waits_for_single_keys()) << session.screen();
    session.type("\x03");
    EXPECT_EQ(session.wait_exit(), -SIGINT) << session.screen();
    termios after = session.settings();
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG)) << (initial != nullptr);
    EXPECT_EQ(run.target(), target);
    ASSERT_EQ(kept().size(), 1u) << session.screen();
    EXPECT_NE(expect::with_names_joined(session.screen()).find("tamiro: your text is kept in " + kept().front().string()), std::string::npos)
        << session.screen();
    EXPECT_TRUE(temporary_is_empty());
  }
}

// $VISUAL and $EDITOR are shell text, as git takes them: a quoted path with
// a space, ~, arguments with quotes and an assignment before the command.
TEST_F(EditMode, EditorVariableIsShellTextAsGitTakesIt) {
  fs::path folder = sandbox.work().parent_path() / "my editors";
  fs::create_directories(folder);
  fs::create_directories(home() / "bin");
  // Edits the last argument, once the words before it are as the case says.
  const std::string body = "for file; do :; done\n"
                           "case \"$1|$2|$FOO\" in $EXPECTED) ;; *) exit 5;; esac\n"
                           "sed -i s/TARO/JIRO/ \"$file\"\n";
  for (const fs::path& at : {folder / "ed.sh", home() / "bin" / "ed.sh"}) {
    write_file(at, "#!/bin/sh\n" + body);
    fs::permissions(at, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  struct Case {
    std::string editor;
    std::string expected;  // a pattern of "$1|$2|$FOO" as the editor sees them
  };
  for (const Case& c : std::vector<Case>{
           {"\"" + (folder / "ed.sh").string() + "\"", "*||"},
           {"~/bin/ed.sh", "*||"},
           {"~/bin/ed.sh -c \"set ft=conf\"", "-c|set ft=conf|"},
           {"FOO=1 ~/bin/ed.sh", "*||1"},
           {(home() / "bin" / "ed.sh").string(), "*||"}}) {
    Sandbox run;
    run.write_target(small_spec());
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + c.editor, "TMPDIR=" + temporary().string(),
                           "HOME=" + home().string(), "EXPECTED=" + c.expected};
    RunResult result = run.run("", options);
    EXPECT_EQ(result.status, 0) << c.editor << "\n" << result.err;
    TargetSpec renamed = small_spec();
    renamed.nickname = "JIRO";
    EXPECT_EQ(run.target(), build_target(renamed).bytes) << c.editor;
  }
  EXPECT_TRUE(temporary_is_empty());
}

// The private folder goes only where nobody else can rename or replace it:
// a TMPDIR that others may write to (and that is not sticky), or that
// another user owns, gives way to /tmp.
TEST_F(EditMode, UnsafeTemporaryFolderIsNotUsed) {
  struct Case {
    const char* name;
    fs::perms mode;
    bool other_owner;
    bool used;
  };
  for (const Case& c : {Case{"writable_by_all", fs::perms(0777), false, false},
                        Case{"sticky", fs::perms(01777), false, true},
                        Case{"another_users", fs::perms(0755), true, false}}) {
    if (c.other_owner && !running_as_root()) continue;
    Sandbox run;
    run.write_target(small_spec());
    fs::path unsafe = run.work().parent_path() / "shared";
    fs::create_directory(unsafe);
    fs::permissions(unsafe, c.mode);
    if (c.other_owner) {
      ASSERT_EQ(::chown(unsafe.c_str(), 4321, 4321), 0);
    }
    fs::path seen = run.work().parent_path() / "seen.txt";
    std::string editor = script("where.sh", "printf %s \"$1\" > '" + seen.string() + "'\nsed -i s/TARO/JIRO/ \"$1\"\n");
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor, "TMPDIR=" + unsafe.string(),
                           "HOME=" + home().string()};
    RunResult result = run.run("", options);
    EXPECT_EQ(result.status, 0) << c.name << "\n" << result.err;
    Bytes where = read_file(seen);
    std::string path(where.begin(), where.end());
    EXPECT_EQ(path.starts_with(unsafe.string() + "/tamiro-"), c.used) << c.name << ": " << path;
    if (!c.used) {
      EXPECT_EQ(fs::path(path).parent_path().parent_path(), "/tmp") << c.name << ": " << path;
    }
    EXPECT_TRUE(fs::is_empty(unsafe)) << c.name;
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path())) << c.name << ": removed afterwards";
  }
}

// Every folder on the way up counts, and every link: a TMPDIR under a
// folder that another user may write in, or owns, or reached through
// another user's link, could be renamed away and replaced by that user
// while the editor runs. Such a TMPDIR is named with the reason and passed
// over for /tmp; the other user's rename-and-plant finds nothing of the
// edit there.
TEST_F(EditMode, TemporaryFolderUnsafeOnTheWayUpIsPassedOver) {
  if (!running_as_root()) GTEST_SKIP() << "needs another user";
  constexpr int other = 65534;
  struct Case {
    const char* name;
    std::string parent_mode;  // of the folder that holds TMPDIR
    bool parent_of_other;     // the parent owned by the other user
    bool link_of_other;       // TMPDIR a link the other user owns
    std::string tmpdir_mode;
    std::string refused;      // the folder named, under the run's base; empty when TMPDIR is used
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{
           {"parent_writable_by_all", "0777", false, false, "0700", "shared", "others may write in it"},
           {"parent_of_another_user", "0755", true, false, "0700", "shared", "another user owns it"},
           {"link_of_another_user", "0755", false, true, "0700", "shared/tmp", "another user owns it"},
           {"group_writable", "0755", false, false, "0770", "shared/tmp", "others may write in it"},
           {"sticky_parent", "1777", false, false, "0700", "", ""}}) {
    Sandbox run;
    run.write_target(small_spec());
    fs::path base = run.work().parent_path();
    fs::path shared = base / "shared";
    fs::path tmpdir = shared / "tmp";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(std::stoi(c.parent_mode, nullptr, 8)));
    if (c.parent_of_other) {
      ASSERT_EQ(::chown(shared.c_str(), other, other), 0);
    }
    if (c.link_of_other) {
      fs::path real = base / "real";
      fs::create_directory(real);
      fs::permissions(real, fs::perms(0700));
      fs::create_directory_symlink(real, tmpdir);
      ASSERT_EQ(::lchown(tmpdir.c_str(), other, other), 0);
    } else {
      fs::create_directory(tmpdir);
      fs::permissions(tmpdir, fs::perms(std::stoi(c.tmpdir_mode, nullptr, 8)));
    }
    // The editor notes where its text is, lets the other user try the
    // rename and the plant, then edits.
    fs::path seen = base / "seen.txt";
    std::string attack = "setpriv --reuid=" + std::to_string(other) + " --regid=" + std::to_string(other) +
                         " --clear-groups sh -c 'mv " + tmpdir.string() + " " + tmpdir.string() + ".moved && mkdir " +
                         tmpdir.string() + "' 2>/dev/null\n";
    std::string editor = script("where.sh", "printf %s \"$1\" > '" + seen.string() + "'\n" + attack +
                                                "sed -i s/TARO/JIRO/ \"$1\"\n");
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor, "TMPDIR=" + tmpdir.string(),
                           "HOME=" + home().string()};
    RunResult result = run.run("", options);
    EXPECT_EQ(result.status, 0) << c.name << "\n" << result.err;
    TargetSpec renamed = small_spec();
    renamed.nickname = "JIRO";
    EXPECT_EQ(run.target(), build_target(renamed).bytes) << c.name << "\n" << result.err;
    std::string path = read_text(seen);
    if (c.refused.empty()) {
      EXPECT_TRUE(path.starts_with(tmpdir.string() + "/tamiro-")) << c.name << ": " << path;
      EXPECT_EQ(expect::with_names_joined(result.err).find("no private directory in"), std::string::npos) << c.name << "\n" << result.err;
      continue;
    }
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), "/tmp") << c.name << ": " << path;
    EXPECT_NE(expect::with_names_joined(result.err).find("tamiro: no private directory in " + (base / c.refused).string() + ": " +
                              c.reason + "\n"),
              std::string::npos)
        << c.name << "\n" << result.err;
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path())) << c.name << ": removed afterwards";
    if (c.parent_mode == "0777" || c.parent_of_other) {
      EXPECT_TRUE(fs::exists(tmpdir.string() + ".moved")) << c.name << ": the other user's rename went through";
    }
  }
}

// A TMPDIR so deep that the text's path would be too long for an editor
// gives way to /tmp.
TEST_F(EditMode, TemporaryFolderTooDeepIsPassedOver) {
  sandbox.write_target(small_spec());
  fs::path deep = temporary();
  // Room for the private folder's name, not for the text's after it.
  while (deep.string().size() < 4096 - 16) {
    deep /= std::string(std::min<std::size_t>(200, 4096 - 16 - deep.string().size() - 1), 'd');
  }
  fs::create_directories(deep);
  fs::path seen = sandbox.work().parent_path() / "seen.txt";
  std::string editor = script("where.sh", "printf %s \"$1\" > '" + seen.string() + "'\nsed -i s/TARO/JIRO/ \"$1\"\n");
  RunOptions options;
  options.arguments = {"--edit"};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor, "TMPDIR=" + deep.string(),
                         "HOME=" + home().string()};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fs::path(read_text(seen)).parent_path().parent_path(), "/tmp") << read_text(seen);
  EXPECT_NE(expect::with_names_joined(result.err).find("tamiro: no private directory in " + deep.string() + ": its path is too long\n"),
            std::string::npos)
      << result.err;
}

// A TMPDIR where no folder can be made (a full file system here) is named
// with the reason, and /tmp takes the private folder.
TEST_F(EditMode, TemporaryFolderThatTakesNoFolderIsNamedWithTheReason) {
  sandbox.write_target(small_spec());
  // No inode for the folder; or room for the folder, none for the text.
  for (bool folder_made : {false, true}) {
    Mount full = Mount::tmpfs(temporary(), folder_made ? "size=64k" : "nr_inodes=1");
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    if (folder_made) {
      std::string filler = "head -c 1000000 /dev/zero > '" + (temporary() / "filler").string() + "' 2>/dev/null";
      ASSERT_NE(std::system(filler.c_str()), -1);
    }
    fs::path seen = sandbox.work().parent_path() / "seen.txt";
    std::string editor =
        script("where.sh", "printf %s \"$1\" > '" + seen.string() + "'\nsed -i s/TARO/JIRO/ \"$1\"\n");
    RunResult result = edit(editor);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fs::path(read_text(seen)).parent_path().parent_path(), "/tmp") << read_text(seen);
    EXPECT_TRUE(expect::with_names_joined(result.err)
                    .starts_with("tamiro: cannot make a private directory in " + temporary().string() +
                                 ": no space left on the disk\n"))
        << result.err;
    if (folder_made) {
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(temporary())) left.push_back(entry.path().filename());
      EXPECT_EQ(left, std::vector<std::string>{"filler"}) << "the folder that took no text is gone";
    }
    sandbox.write_target(small_spec());
  }
}

// The text is read through the folder the session made, whatever now has
// its name: a folder renamed away and a text planted in its place change
// nothing in kx.exe.
TEST_F(EditMode, FolderReplacedDuringTheEditFeedsNothing) {
  Bytes target = sandbox.write_target(small_spec());
  std::string editor = script("swap.sh",
                              "folder=$(dirname \"$1\")\n"
                              "mv \"$folder\" \"$folder.moved\"\n"
                              "mkdir \"$folder\"\n"
                              "printf 'nickname\\tEVIL\\n' > \"$1\"\n");
  RunResult result = edit(editor, "n");
  EXPECT_EQ(sandbox.target(), target) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  // The session's own folder, moved away, was emptied through its
  // descriptor; the planted one is not the session's, and stays as it is.
  for (const auto& entry : fs::directory_iterator(temporary())) {
    bool moved = entry.path().filename().string().ends_with(".moved");
    EXPECT_EQ(fs::is_empty(entry.path()), moved) << entry.path();
  }
}

// What the editor leaves in place of the text, if no regular file, is not
// read: a FIFO cannot hang the read, a link cannot lead elsewhere.
TEST_F(EditMode, EditorThatLeavesNoRegularFileChangesNothing) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    std::string message;
  };
  fs::path planted = sandbox.work().parent_path() / "planted.txt";
  write_file(planted, "nickname\tEVIL\n");
  for (const Case& c : std::vector<Case>{
           {"fifo", "rm \"$1\"; mkfifo \"$1\"\n", 1,
            "tamiro: kx.txt is no longer a regular file; nothing is written\n"},
           {"link", "rm \"$1\"; ln -s '" + planted.string() + "' \"$1\"\n", 1,
            "tamiro: kx.txt is no longer a regular file; nothing is written\n"},
           {"folder", "rm \"$1\"; mkdir \"$1\"\n", 1,
            "tamiro: kx.txt is no longer a regular file; nothing is written\n"},
           {"two_mebibytes", "head -c 2097152 /dev/zero | tr '\\0' '#' >> \"$1\"\n", 2,
            "tamiro: kx.txt is larger than 1 MiB, far more than any list text\n"}}) {
    Sandbox run;
    Bytes target = run.write_target(small_spec());
    std::string editor = script(std::string(c.name) + ".sh", c.body);
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor, "TMPDIR=" + temporary().string(),
                           "HOME=" + home().string()};
    RunResult result = run.run("", options);
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
    EXPECT_NE(expect::with_names_joined(result.err).find(c.message), std::string::npos) << c.name << "\n" << result.err;
    EXPECT_EQ(run.target(), target) << c.name;
    EXPECT_TRUE(temporary_is_empty()) << c.name;
  }
}

// A closed terminal, a logout or a service manager: SIGTERM or SIGHUP while
// the editor runs reaches the editor too, keeps what would be lost (the text,
// or the whole folder where the editor left its own files in it), removes
// the rest, and ends tamiro by that signal.
TEST_F(EditMode, EndingSignalDuringTheEditKeepsTheTextAndEndsByIt) {
  for (int signal : {SIGTERM, SIGHUP}) {
    for (bool swap_file : {false, true}) {
      Sandbox run;
      Bytes target = run.write_target(small_spec());
      fs::path base = run.work().parent_path();
      fs::path tmp = base / "tmp";
      fs::path own = base / "home";
      fs::create_directories(tmp);
      fs::create_directories(own);
      fs::path started = base / "started";
      fs::path ended = base / "ended";
      std::string body = "trap 'echo ended > " + ended.string() + "; exit 0' TERM HUP\n"
                         "sed -i s/TARO/JIRO/ \"$1\"\n" +
                         std::string(swap_file ? "echo unsaved > \"$(dirname \"$1\")/.kx.txt.swp\"\n" : "") +
                         "echo $PPID > " + started.string() + "\n"
                         "while :; do sleep 0.05; done\n";
      fs::path editor = base / "waits.sh";
      write_file(editor, "#!/bin/sh\n" + body);
      fs::permissions(editor, fs::perms::owner_all);
      std::thread sender([&] {
        for (int tries = 0; tries < 400 && !fs::exists(started); ++tries) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Bytes pid = read_file(started);
        ::kill(std::stoi(std::string(pid.begin(), pid.end())), signal);
      });
      RunOptions options;
      options.arguments = {"--edit"};
      options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor.string(), "TMPDIR=" + tmp.string(),
                             "HOME=" + own.string()};
      RunResult result = run.run("", options);
      sender.join();
      std::string name = std::to_string(signal) + (swap_file ? " with a swap file" : "");
      EXPECT_EQ(result.signal, signal) << name << "\n" << result.err;
      EXPECT_TRUE(fs::exists(ended)) << name << ": the editor got the signal";
      EXPECT_TRUE(fs::is_empty(tmp)) << name;
      EXPECT_EQ(run.target(), target) << name;
      std::vector<fs::path> kept;
      for (const auto& entry : fs::directory_iterator(own)) kept.push_back(entry.path());
      ASSERT_EQ(kept.size(), 1u) << name << "\n" << result.err;
      fs::path text = swap_file ? kept.front() / "kx.txt" : kept.front();
      EXPECT_EQ(fs::is_directory(kept.front()), swap_file) << name;
      if (swap_file) {
        EXPECT_TRUE(fs::exists(kept.front() / ".kx.txt.swp")) << name;
      }
      Bytes bytes = read_file(text);
      EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("nickname\tJIRO"), std::string::npos) << name;
      std::string told = swap_file ? "tamiro: your text and the editor's own files are kept in "
                                   : "tamiro: your text is kept in ";
      EXPECT_NE(expect::with_names_joined(result.err).find(told + kept.front().string() + "\n"), std::string::npos)
          << name << "\n" << result.err;
    }
  }
}

// The count is of the entries that differ, not of the slots that moved: a
// definition removed is one, one changed is one, two swapped are two.
TEST_F(EditMode, SummaryCountsTheEntriesThatDiffer) {
  struct Case {
    const char* editor;
    const char* said;
  };
  for (const Case& c : {Case{"sed -i /^definition.AAA/d", "tamiro: saved; 1 entry changed\n"},
                        Case{"sed -i s/B.TXT/Z.TXT/", "tamiro: saved; 1 entry changed\n"},
                        Case{"sed -i -e s/AAA.A.TXT/SWAP/ -e 's/BBB.B.TXT/AAA\\tA.TXT/' -e 's/SWAP/BBB\\tB.TXT/'",
                             "tamiro: saved; 2 entries changed\n"},
                        Case{"sed -i -e s/TARO/JIRO/ -e /^definition.CCC/d", "tamiro: saved; 2 entries changed\n"}}) {
    Sandbox run;
    run.write_target(small_spec());
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", std::string("EDITOR=") + c.editor,
                           "TMPDIR=" + temporary().string(), "HOME=" + home().string()};
    RunResult result = run.run("", options);
    EXPECT_EQ(result.status, 0) << c.editor << "\n" << result.err;
    EXPECT_TRUE(result.err.ends_with(c.said)) << c.editor << "\n" << result.err;
  }
}

// What the editor made in the folder goes with it, subfolders and all
// (backup folders, undo trees), once the text is saved.
TEST_F(EditMode, EditorsSubfoldersGoWithTheFolder) {
  sandbox.write_target(small_spec());
  std::string editor = script("nests.sh", "mkdir -p \"$(dirname \"$1\")/undo/deeper\"\n"
                                          "echo x > \"$(dirname \"$1\")/undo/deeper/kx.txt~\"\n"
                                          "sed -i s/TARO/JIRO/ \"$1\"\n");
  RunResult result = edit(editor);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(temporary_is_empty());
  EXPECT_TRUE(kept().empty());
}

// vi needs a terminal on both ends: with standard output sent elsewhere,
// none is chosen, and nothing is run.
TEST_F(EditMode, ViIsNotChosenWithoutATerminalForItsOutput) {
  sandbox.write_target(small_spec());
  fs::path out = sandbox.work().parent_path() / "out";
  PtySession session(sandbox.work(), {"LC_ALL=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin", "VISUAL=", "EDITOR=",
                                      "TMPDIR=" + temporary().string(), "HOME=" + home().string()},
                     nullptr, {"/bin/sh", "-c", "exec \"$0\" --edit > " + out.string(),
                               program_folder().string() + "/tamiro"});
  EXPECT_EQ(session.wait_exit(), 1) << session.screen();
  EXPECT_NE(session.screen().find("tamiro: no editor to use: VISUAL and EDITOR are not set, and vi needs\n"
                                  "a terminal; set VISUAL or EDITOR\n"),
            std::string::npos)
      << session.screen();
  EXPECT_TRUE(temporary_is_empty());
}

// Two ending signals: the first decides how tamiro ends.
TEST_F(EditMode, FirstOfTwoSignalsEndsTheRun) {
  sandbox.write_target(small_spec());
  fs::path started = sandbox.work().parent_path() / "started";
  std::string editor = script("waits.sh", "trap 'exit 0' TERM HUP\nsed -i s/TARO/JIRO/ \"$1\"\n"
                                          "echo $PPID > " + started.string() + "\n"
                                          "while :; do sleep 0.05; done\n");
  std::thread sender([&] {
    for (int tries = 0; tries < 400 && !fs::exists(started); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_t tamiro = std::stoi(read_text(started));
    ::kill(tamiro, SIGHUP);
    ::kill(tamiro, SIGTERM);
  });
  RunResult result = edit(editor);
  sender.join();
  EXPECT_EQ(result.signal, SIGHUP) << result.err;
  EXPECT_EQ(kept().size(), 1u) << result.err;
}

// A finished --edit says what it did, in the user's language.
TEST_F(EditMode, FinishedEditSaysHowManyEntriesChanged) {
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=ja_JP.UTF-8"}) {
    Sandbox run;
    run.write_target(small_spec());
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {locale, "VISUAL=", "EDITOR=sed -i -e s/TARO/JIRO/ -e s/AAA/ZZZ/",
                           "TMPDIR=" + temporary().string(), "HOME=" + home().string()};
    RunResult result = run.run("", options);
    EXPECT_EQ(result.status, 0) << result.err;
    std::string said = std::string(locale).find("ja") != std::string::npos
                           ? "tamiro: 2 件の項目を変更して保存しました。\n"
                           : "tamiro: saved; 2 entries changed\n";
    EXPECT_TRUE(result.err.ends_with(said)) << result.err;
  }
}

// The signal sent on reaches the editor's own process however the command
// runs it: directly, through /bin/sh as one command (exec'd past an
// assignment), or through /bin/sh as a list (the editor's process group);
// no editor process outlives tamiro.
TEST_F(EditMode, ForwardedSignalReachesTheEditorThroughAnyShell) {
  sandbox.write_target(small_spec());
  fs::path started = sandbox.work().parent_path() / "started";
  fs::path ended = sandbox.work().parent_path() / "ended";
  std::string editor = script("waits.sh", "trap 'echo $$ > " + ended.string() + "; exit 0' TERM\n"
                                          "echo $$ > " + started.string() + "\n"
                                          "while :; do sleep 0.05; done\n");
  for (const std::string& command : {editor, "FOO=1 " + editor, "true; " + editor}) {
    fs::remove(started);
    fs::remove(ended);
    std::thread sender([&] {
      for (int tries = 0; tries < 400 && !fs::exists(started); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // tamiro is the editor's parent, or the shell's.
      std::string pid = read_text(started);
      std::ifstream status("/proc/" + std::to_string(std::stoi(pid)) + "/stat");
      std::string self, name, state;
      pid_t parent = 0;
      status >> self >> name >> state >> parent;
      std::ifstream parent_status("/proc/" + std::to_string(parent) + "/comm");
      std::string parent_name;
      parent_status >> parent_name;
      if (parent_name != "tamiro") {
        std::ifstream shell("/proc/" + std::to_string(parent) + "/stat");
        shell >> self >> name >> state >> parent;
      }
      ::kill(parent, SIGTERM);
    });
    RunResult result = edit(command);
    sender.join();
    EXPECT_EQ(result.signal, SIGTERM) << command << "\n" << result.err;
    ASSERT_TRUE(fs::exists(ended)) << command << ": the editor itself got the signal\n" << result.err;
    std::ifstream editor_status("/proc/" + std::to_string(std::stoi(read_text(ended))) + "/stat");
    std::string self, name, state;
    editor_status >> self >> name >> state;
    EXPECT_TRUE(!editor_status || state == "Z") << command << ": no editor outlives tamiro";
  }
}

// An editor that ignores the signal is named as still running, with its
// process id, and its folder stays; it is never "cannot start".
TEST_F(EditMode, EditorStillRunningAfterTheGracePeriodIsNamed) {
  sandbox.write_target(small_spec());
  fs::path started = sandbox.work().parent_path() / "started";
  std::string editor = script("stays.sh", "trap '' TERM\nsed -i s/TARO/JIRO/ \"$1\"\n"
                                          "echo $PPID $$ > " + started.string() + "\n"
                                          "while :; do sleep 0.05; done\n");
  pid_t editor_pid = 0;
  std::thread sender([&] {
    for (int tries = 0; tries < 400 && !fs::exists(started); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::istringstream pids(read_text(started));
    pid_t tamiro = 0;
    pids >> tamiro >> editor_pid;
    ::kill(tamiro, SIGTERM);
  });
  RunResult result = edit(editor);
  sender.join();
  ::kill(-editor_pid, SIGKILL);
  EXPECT_EQ(result.signal, SIGTERM) << result.err;
  EXPECT_NE(expect::with_names_joined(result.err).find(") is still running, as process " + std::to_string(editor_pid) + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(expect::with_names_joined(result.err).find("cannot start"), std::string::npos) << result.err;
  EXPECT_FALSE(temporary_is_empty()) << "the running editor's folder stays";
  EXPECT_NE(expect::with_names_joined(result.err).find("tamiro: your text and the editor's own files are left in " + temporary().string() +
                            "/tamiro-"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("tamiro: to write it into kx.exe, run\n  tamiro --load '" + temporary().string() + "/tamiro-"),
            std::string::npos)
      << result.err;
}

// What the editor's run says when it did not edit: the reason it could not
// start, directly or through the shell; `:`, git's editor that changes
// nothing, and the shell's own commands; a text the editor removed.
TEST_F(EditMode, EditorThatDidNotEditIsToldApart) {
  struct Case {
    std::string editor;
    int status;
    std::string said;
  };
  Bytes target = sandbox.write_target(small_spec());
  for (const Case& c : std::vector<Case>{
           {"/no/such/editor", 1, "tamiro: cannot start the editor (/no/such/editor): not found\n"},
           {"/no/such/editor -f", 1, "tamiro: cannot start the editor (/no/such/editor -f): not found\n"},
           {":", 0, "tamiro: nothing to change; kx.exe is left as it is\n"},
           // The shell's own commands, which exec would not find.
           {" : ", 0, "tamiro: nothing to change; kx.exe is left as it is\n"},
           {"command " + script("unchanged.sh", "exit 0\n"), 0, "tamiro: nothing to change; kx.exe is left as it is\n"},
           {script("removes.sh", "rm \"$1\"\n"), 1, "tamiro: the editor removed kx.txt; kx.exe is left as it is\n"}}) {
    RunResult result = edit(c.editor);
    EXPECT_EQ(result.status, c.status) << c.editor << "\n" << result.err;
    EXPECT_TRUE(result.err.ends_with(c.said)) << c.editor << "\n" << result.err;
    EXPECT_EQ(sandbox.target(), target);
    EXPECT_TRUE(temporary_is_empty()) << c.editor;
    EXPECT_TRUE(kept().empty()) << c.editor;
  }
}

// A shell's 126 and 127 also end an editor that ran a command it could not
// find or run after it changed the text: the editor ran, and the change is
// kept, never taken for an editor that could not start.
TEST_F(EditMode, ShellStatusOfAnEditorThatChangedTheTextKeepsIt) {
  Bytes target = sandbox.write_target(small_spec());
  for (int status : {126, 127}) {
    std::string editor = "LANG=C " + script("ends_" + std::to_string(status) + ".sh",
                                            "sed -i s/TARO/JIRO/ \"$1\"\nexit " + std::to_string(status) + "\n");
    RunResult result = edit(editor);
    EXPECT_EQ(result.status, 1) << result.err;
    std::string said = expect::with_names_joined(result.err);
    EXPECT_NE(said.find(") failed with status " + std::to_string(status) + ";\nkx.exe is left as it is\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("cannot start"), std::string::npos) << said;
    EXPECT_EQ(sandbox.target(), target);
    std::vector<fs::path> files = kept();
    ASSERT_EQ(files.size(), 1u) << said;
    EXPECT_NE(read_text(files.front()).find("nickname\tJIRO"), std::string::npos) << "the change, whole";
    fs::remove(files.front());
  }
}

// Standard error a file: the waiting line is there while the editor runs,
// and the question before the answer is read.
TEST_F(EditMode, LinesAreWrittenOutBeforeTheWait) {
  sandbox.write_target(small_spec());
  fs::path seen = sandbox.work().parent_path() / "seen";
  fs::path pid = sandbox.work().parent_path() / "pid";
  std::string editor = script("looks.sh", "echo $PPID > " + pid.string() + "\ncat /proc/$PPID/fd/2 > " +
                                              seen.string() + "\nsed -i 's/^nickname\\t.*/nickname/' \"$1\"\n");
  std::string before_the_answer;
  RunOptions options;
  options.arguments = {"--edit"};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor, "TMPDIR=" + temporary().string(),
                         "HOME=" + home().string()};
  RunResult result = sandbox.run_after(
      [&] { before_the_answer = read_text("/proc/" + std::to_string(std::stoi(read_text(pid))) + "/fd/2"); }, "n",
      options);
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(expect::with_names_joined(read_text(seen)), waiting + editor + ") to close the file\n");
  EXPECT_TRUE(before_the_answer.ends_with("tamiro: edit the text again? (Y/N):")) << before_the_answer;
}

// An editor that leaves the terminal raw, or dies in it: the user's own
// settings come back, for the lines that follow and after the end.
TEST_F(EditMode, TerminalSettingsComeBackAfterTheEditor) {
  sandbox.write_target(small_spec());
  std::string editor = script("raw.sh", "stty raw -echo\nsed -i s/TARO/JIRO/ \"$1\"\nsleep 1.1\n");
  PtySession session(sandbox.work(), {"LC_ALL=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin", "VISUAL=",
                                      "EDITOR=" + editor, "TMPDIR=" + temporary().string(),
                                      "HOME=" + home().string()},
                     nullptr, {program_folder().string() + "/tamiro", "--edit"});
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  termios after = session.settings();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_NE(session.screen().find("tamiro: saved; 1 entry changed\n"), std::string::npos) << session.screen();
}

}  // namespace

namespace {

// A save of --edit cut short, by a failure or a signal, from within the
// program (strace acts on tamiro's own calls, not the editor's).
struct SaveCutShort {
  const char* name;
  const char* injection;  // strace's -e inject= argument
  int signal;             // what ends the run, or 0
  bool saved;             // the target has the edited text
  bool kept;              // the text is kept in HOME, and said so
  bool left_in_the_folder;  // the private folder stays with the text, unsaid
};

void PrintTo(const SaveCutShort& row, std::ostream* out) { *out << row.name; }

const SaveCutShort saves_cut_short[] = {
    {"save_fails", "renameat,renameat2:error=EIO", 0, false, true, false},
    {"signal_during_the_save", "fsync:signal=TERM:when=1", SIGTERM, true, false, false},
    {"signal_during_a_save_that_fails", "renameat,renameat2:error=EIO:signal=TERM", SIGTERM, false, true, false},
    // A fault cannot wait for the text to be kept: the sibling goes, and the
    // text stays where the editor left it.
    {"fault_during_the_save", "fsync:signal=SEGV:when=1", SIGSEGV, false, false, true},
};

class EditSaveCutShort : public EditMode, public testing::WithParamInterface<SaveCutShort> {};

// However the save stops, no temporary file of the run stays behind: the
// work folder holds the target alone, TMPDIR nothing but what the user's
// text needs, and a kept text is where the message says.
TEST_P(EditSaveCutShort, LeavesNoTemporaryFileAndTheTextWhereItIsSaid) {
  const SaveCutShort& row = GetParam();
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
#ifdef __SANITIZE_ADDRESS__
  if (row.signal == SIGSEGV) GTEST_SKIP() << "the sanitizer takes the fault's signal";
#endif
  Bytes target = sandbox.write_target(small_spec());
  fs::path witness = sandbox.work().parent_path() / "witness";
  RunOptions options;
  options.program = Program::named_sibling_only;
  options.arguments = {"--edit"};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=",
                         "EDITOR=" + script("changes.sh", "sed -i s/TARO/JIRO/ \"$1\"\ncp \"$1\" '" +
                                                              witness.string() + "'\n"),
                         "TMPDIR=" + temporary().string(), "HOME=" + home().string()};
  fs::path log = sandbox.work().parent_path() / "strace.log";
  options.wrapper = {"strace", "-qq", "-o", log.string(), "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                     std::string("inject=") + row.injection};
  RunResult result = sandbox.run("", options);
  std::string record = read_text(log);
  EXPECT_NE(record.find(row.signal != 0 ? "+++ killed by SIG" : "(INJECTED)"), std::string::npos)
      << "the fault never came\n" << record;
  EXPECT_EQ(result.signal, row.signal) << result.err;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), row.saved ? build_target(renamed).bytes : target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << "no sibling left behind";
  std::string said = expect::with_names_joined(result.err);
  if (row.kept) {
    ASSERT_EQ(kept().size(), 1u) << result.err;
    EXPECT_EQ(read_file(kept().front()), read_file(witness));
    EXPECT_NE(said.find("tamiro: your text is kept in " + kept().front().string() + "\n"), std::string::npos)
        << result.err;
    std::string name = kept().front().filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("tamiro-kept-[A-Za-z0-9]{6}\\.txt"))) << name;
  } else {
    EXPECT_TRUE(kept().empty()) << result.err;
  }
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(temporary())) left.push_back(entry.path());
  if (!row.left_in_the_folder) {
    EXPECT_TRUE(left.empty()) << "the private folder is gone";
    return;
  }
  ASSERT_EQ(left.size(), 1u);
  std::string name = left.front().filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("tamiro-[A-Za-z0-9]{6}"))) << name;
  EXPECT_EQ(read_file(left.front() / "kx.txt"), read_file(witness)) << "the text the user typed stays";
}

INSTANTIATE_TEST_SUITE_P(Rows, EditSaveCutShort, testing::ValuesIn(saves_cut_short),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
