// --edit under a real interactive bash in a tmux window, as a user runs it:
// Ctrl-Z in the editor, then bg, fg or kill %1; run from a `bash -c`
// script; standard input from /dev/null. After each the shell takes the
// next command, and the terminal's settings are what they were.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "program/program_test.h"
#include "support/tmux_terminal.h"

namespace fs = std::filesystem;

namespace {

class JobControl : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "needs package tmux";
    if (std::system("command -v vim >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs package vim";
    target_ = sandbox.write_target(small_spec());
    fs::create_directory(base() / "home");
    fs::create_directory(base() / "tmp");
    fs::permissions(base() / "tmp", fs::perms(0700));
    std::string shell = "cd '" + sandbox.work().string() + "' && exec env -i HOME='" + (base() / "home").string() +
                        "' PATH='" + program_folder().string() +
                        "':/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 TMPDIR='" + (base() / "tmp").string() +
                        "' EDITOR=vim TAMIRO_EDIT_WAIT=0 PS1='shell$ ' bash --norc --noprofile -i";
    terminal_ = std::make_unique<TmuxTerminal>(shell);
    ASSERT_TRUE(terminal_->started());
    ASSERT_TRUE(terminal_->wait_for("shell$")) << terminal_->screen();
    run("stty -a > ../before; echo before-$((1+1))", "before-2");
  }

  fs::path base() const { return sandbox.work().parent_path(); }

  // Types a command line and waits for what it prints.
  void run(const std::string& line, const std::string& shown) {
    terminal_->type(line);
    terminal_->press("Enter");
    ASSERT_TRUE(terminal_->wait_for(shown)) << line << "\n" << terminal_->screen();
  }
  void press(const std::string& key, const std::string& shown) {
    terminal_->press(key);
    ASSERT_TRUE(terminal_->wait_for(shown)) << key << "\n" << terminal_->screen();
  }

  // The shell is alive, takes a command, and the terminal is as it was.
  void shell_is_as_before() {
    run("stty -a > ../after; echo after-$((2+2))", "after-4");
    EXPECT_EQ(read_text(base() / "after"), read_text(base() / "before"));
    EXPECT_EQ(sandbox.target(), target_);
    EXPECT_TRUE(fs::is_empty(base() / "tmp")) << terminal_->screen();
  }

  Sandbox sandbox;
  Bytes target_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

TEST_F(JobControl, CtrlZThenBgThenFg) {
  run("tamiro --edit", "CCC");
  press("C-z", "Stopped");
  // In the background the editor would only stop at the terminal: the job stops again.
  run("bg; sleep 0.3; jobs; echo jobs-$((3+3))", "jobs-6");
  std::string screen = terminal_->screen();
  std::string after_bg = screen.substr(screen.rfind("bg; sleep"));
  EXPECT_NE(after_bg.find("Stopped"), std::string::npos) << screen;
  EXPECT_EQ(after_bg.find("Running"), std::string::npos) << screen;
  run("fg", "CCC");
  run(":q", "nothing to change");
  shell_is_as_before();
}

// The editor, stopped in a job that is now in the background, cannot end
// until it has the terminal again: the private folder is left, with the
// command that saves its text, and the editor ends once tamiro has gone.
// An editor that stops itself without touching the terminal: continued in
// the background, the job stops again and the editor waits for fg.
TEST_F(JobControl, EditorThatStopsItselfWaitsForFgAfterBg) {
  fs::path editor = base() / "stops.sh";
  write_file(editor, "#!/bin/sh\nkill -TSTP $$\nsed -i s/TARO/JIRO/ \"$1\"\n");
  fs::permissions(editor, fs::perms(0755));
  run("EDITOR=" + editor.string() + " tamiro --edit", "Stopped");
  run("bg; sleep 0.3; jobs; echo jobs-$((3+3))", "jobs-6");
  std::string screen = terminal_->screen();
  std::string after_bg = screen.substr(screen.rfind("bg; sleep"));
  EXPECT_NE(after_bg.find("Stopped"), std::string::npos) << screen;
  EXPECT_EQ(after_bg.find("saved"), std::string::npos) << screen;
  EXPECT_EQ(sandbox.target(), target_);
  run("fg", "saved; 1 entry changed");
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  target_ = build_target(renamed).bytes;
  shell_is_as_before();
}

// Started in the background, the editor stops at the terminal, and the job
// with it; fg brings both.
TEST_F(JobControl, StartedInTheBackgroundThenFg) {
  run("tamiro --edit & sleep 0.5; jobs; echo started-$((5+5))", "started-10");
  EXPECT_NE(terminal_->screen().find("Stopped"), std::string::npos) << terminal_->screen();
  run("fg", "CCC");
  run(":q", "nothing to change");
  shell_is_as_before();
}

TEST_F(JobControl, CtrlZThenKill) {
  run("tamiro --edit", "CCC");
  press("C-z", "Stopped");
  run("kill %1; sleep 0.5; echo killed-$((4+4))", "killed-8");
  std::string screen = terminal_->screen();
  EXPECT_NE(screen.find("is still running"), std::string::npos) << screen;
  EXPECT_NE(screen.find("files are left in"), std::string::npos) << screen;
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(base() / "tmp")) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(fs::exists(left.front() / "kx.txt"));
  fs::remove_all(left.front());
  shell_is_as_before();
}

TEST_F(JobControl, CtrlZInAScriptStopsTheScript) {
  run("bash -c 'tamiro --edit; echo edit-ended-$?'", "CCC");
  press("C-z", "Stopped");
  run("fg", "CCC");
  run(":q", "edit-ended-0");
  shell_is_as_before();
}

// The terminal is standard output's: the editor has it, and is not stopped.
TEST_F(JobControl, InputFromDevNull) {
  run("tamiro --edit < /dev/null; echo edit-ended-$?", "CCC");
  run(":q", "edit-ended-0");
  EXPECT_EQ(terminal_->screen().find("Stopped"), std::string::npos) << terminal_->screen();
  shell_is_as_before();
}

}  // namespace
