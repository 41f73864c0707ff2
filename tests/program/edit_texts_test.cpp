// What --edit says and does around the editor: no waiting line for an
// editor that never started, SIGINT and SIGQUIT sent to tamiro passed on to
// the editor, the grace for a launcher that returns early, and VISUAL
// before EDITOR.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

class EditTexts : public testing::Test {
 protected:
  void SetUp() override {
    target_ = sandbox.write_target(small_spec());
    fs::create_directory(base() / "tmp");
    fs::create_directory(base() / "home");
  }
  fs::path base() const { return sandbox.work().parent_path(); }

  RunResult edit(const std::string& visual, const std::string& editor, std::vector<std::string> more = {}) {
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=" + visual, "EDITOR=" + editor,
                           "TMPDIR=" + (base() / "tmp").string(), "HOME=" + (base() / "home").string()};
    options.environment.insert(options.environment.end(), more.begin(), more.end());
    return sandbox.run("", options);
  }

  std::string script(const std::string& name, const std::string& body) {
    fs::path path = base() / name;
    write_file(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms(0755));
    return path.string();
  }

  Bytes named(const char* nickname) {
    TargetSpec spec = small_spec();
    spec.nickname = nickname;
    return build_target(spec).bytes;
  }

  void nothing_left() {
    EXPECT_TRUE(fs::is_empty(base() / "tmp"));
    EXPECT_TRUE(fs::is_empty(base() / "home"));
  }

  Sandbox sandbox;
  Bytes target_;
};

TEST_F(EditTexts, EditorThatNeverStartedGetsNoWaitingLine) {
  for (const char* editor : {"nonexistent", "nonexistent -f", "/nonexistent/editor"}) {
    RunResult result = edit("", editor);
    EXPECT_EQ(result.status, 1) << editor;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tamiro: cannot start the editor (" + std::string(editor) + "): not found\n");
    EXPECT_EQ(sandbox.target(), target_);
    nothing_left();
  }
}

// The editor changes the text when the signal reaches it, and ends; else
// it gives up after three seconds.
TEST_F(EditTexts, InterruptsSentToTamiroGoOnToTheEditor) {
  for (int signal : {SIGINT, SIGQUIT}) {
    fs::path pid = base() / "pid";
    fs::remove(pid);
    std::string editor = script("editor.sh", "exec 2>/dev/null\necho $PPID > '" + pid.string() + "'\n"
                                             "trap 'sed -i s/TARO/JIRO/ \"$1\"; exit 0' INT QUIT\n"
                                             "i=0; while [ $i -lt 300 ]; do sleep 0.01; i=$((i+1)); done\nexit 7\n");
    std::thread sender([&] {
      for (int waited = 0; waited < 300 && read_file(pid).empty(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::kill(std::stoi(read_text(pid)), signal);
    });
    RunResult result = edit("", editor);
    sender.join();
    EXPECT_EQ(result.status, 0) << signal << result.err;
    EXPECT_EQ(expect::with_names_joined(result.err), "tamiro: waiting for the editor (" + editor +
                                                         ") to close the file\ntamiro: saved; 1 entry changed\n");
    EXPECT_EQ(sandbox.target(), named("JIRO"));
    sandbox.write_target(small_spec());
    nothing_left();
  }
}

// An unchanged text back after a second and more: within the default grace
// of 5 s the question comes, and not past a grace of 1 s.
TEST_F(EditTexts, UnchangedTextBackWithinTheGraceGetsTheQuestion) {
  std::string editor = script("slow.sh", "sleep 1.2\n");
  std::string waiting = "tamiro: waiting for the editor (" + editor + ") to close the file\n";
  RunResult asked = edit("", editor);
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(expect::with_names_joined(asked.err),
            waiting +
                "tamiro: the editor returned at once, and the text is unchanged.\n"
                "Save it in the editor, then answer Y; N leaves kx.exe as it is (Y/N):n\n"
                "tamiro: nothing to change; kx.exe is left as it is\n");
  RunResult past = edit("", editor, {"TAMIRO_EDIT_WAIT=1"});
  EXPECT_EQ(past.status, 0);
  EXPECT_EQ(expect::with_names_joined(past.err), waiting + "tamiro: nothing to change; kx.exe is left as it is\n");
  EXPECT_EQ(sandbox.target(), target_);
  nothing_left();
}

TEST_F(EditTexts, VisualComesBeforeEditor) {
  RunResult result = edit("sed -i s/TARO/JIRO/", "sed -i s/TARO/SABURO/");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "tamiro: waiting for the editor (sed -i s/TARO/JIRO/) to close the file\n"
                        "tamiro: saved; 1 entry changed\n");
  EXPECT_EQ(sandbox.target(), named("JIRO"));
  nothing_left();
}

// SIGTERM at the very call that makes the private folder: it waits until
// the session catches it, which then removes the folder before it ends.
TEST_F(EditTexts, SignalWhileThePrivateFolderIsMadeLeavesNothing) {
  if (!strace_available()) GTEST_SKIP() << "needs strace that can inject faults";
  RunOptions options;
  options.arguments = {"--edit"};
  options.wrapper = {"strace", "-o", "/dev/null", "-e", "trace=mkdir,mkdirat", "-e",
                     "inject=mkdir,mkdirat:signal=SIGTERM"};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=true",
                         "TMPDIR=" + (base() / "tmp").string(), "HOME=" + (base() / "home").string()};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.signal, SIGTERM) << result.err;  // as strace passes it on
  EXPECT_EQ(sandbox.target(), target_);
  nothing_left();
}

}  // namespace
