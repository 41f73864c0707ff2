// The Windows build, run under Wine with redirected streams: it must write
// what the Linux build writes, byte for byte, but for each newline leaving
// as CR LF, and leave kx.exe as the Linux build leaves it. Skipped unless
// the build was configured with TAMIRO_WINDOWS_EXE and Wine is installed.
// Wine checks the bytes and the console logic; the file semantics of a real
// Windows machine (attributes, links, ReplaceFileW) it shows only in part.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

class OnWindows : public testing::Test {
 protected:
  void SetUp() override {
    if (!wine_available()) GTEST_SKIP() << "no Windows build or no Wine (configure with TAMIRO_WINDOWS_EXE)";
  }
};

struct SameCase {
  const char* name;
  std::function<Bytes()> target;  // empty bytes and no file when null
  std::string input;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

const SameCase same_cases[] = {
    {"missing_target", nullptr, ""},
    {"too_large", [] { return built([](TargetSpec& s) { s.total_size = 60001; }); }, ""},
    {"no_signature", [] { return Bytes(5000, 'Q'); }, ""},
    {"layout_diagnostic_on_standard_output", [] { return built([](TargetSpec& s) { s.marker_shift_slots = 1; }); }, ""},
    {"wrong_version", [] { return built([](TargetSpec& s) { s.version = '4'; }); }, ""},
    {"help_and_quit", [] { return built([](TargetSpec&) {}); }, "?\nq\nY"},
    {"end_of_input_at_the_prompt", [] { return built([](TargetSpec&) {}); }, "l\n"},
    {"crlf_lines_and_a_ctrl_z", [] { return built([](TargetSpec&) {}); }, "l1\r\nx\r\n\x1a" "q\nY"},
    {"nickname_first_then_a_whole_session", [] { return build_target(sample_spec()).bytes; },
     "taro\nYl\ni2\n" "\x93\xfa\x96\x7b" "\nNIHON.TXT\nYd0\nYo1\nOVER\nO.TXT\nYn\nJIRO\nYl\ne\nY"},
    {"refusals_and_no_answers", [] { return built([](TargetSpec&) {}); },
     "l9\ni-1\nd3\no3\ni0\nNAME\nF.TXT\nnd0\nNq\nN"},
    {"long_names_asked_again", [] { return built([](TargetSpec&) {}); },
     "i0\n" + std::string(31, 'C') + "\n" + std::string(30, 'C') + "\n" + std::string(13, 'F') + "\nFILE\nYe\nY"},
    {"large_target_saved_unchanged", [] { return built([](TargetSpec& s) { s.total_size = 60000; }); }, "e\nY"},
    {"script_saved_as_utf8_at_the_nickname", [] { return build_target(sample_spec()).bytes; },
     "\xEF\xBB\xBFtaro\nYd0\nYe\nY"},
    {"script_saved_as_utf8_at_the_prompt", [] { return built([](TargetSpec&) {}); }, "\xEF\xBB\xBF" "d0\nYe\nY"},
};

class SameAsLinux : public testing::TestWithParam<SameCase> {
 protected:
  void SetUp() override {
    if (!wine_available()) GTEST_SKIP() << "no Windows build or no Wine (configure with TAMIRO_WINDOWS_EXE)";
  }
};

TEST_P(SameAsLinux, WritesTheSameBytesWithCrLf) {
  const SameCase& c = GetParam();
  Sandbox linux_run;
  Sandbox windows_run;
  if (c.target) {
    linux_run.write_target(c.target());
    windows_run.write_target(c.target());
  }
  RunResult expected = linux_run.run(c.input);
  RunResult result = windows_run.run(c.input, under_wine());
  EXPECT_EQ(result.err, with_crlf(expected.err));
  EXPECT_EQ(result.out, with_crlf(expected.out));
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(windows_run.entries(), linux_run.entries());
  if (c.target) {
    EXPECT_EQ(windows_run.target(), linux_run.target());
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SameAsLinux, testing::ValuesIn(same_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnWindows, BannerIsShiftJisWithCrLf) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunResult result = sandbox.run("q\nY", under_wine());
  EXPECT_EQ(result.err, with_crlf(expect::banner + expect::prompt + expect::quit + "y\n"));
  EXPECT_EQ(result.status, 0);
}

TEST_F(OnWindows, SavedThroughASiblingThatIsGoneAfterwards) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run("d0\nYe\nY", under_wine());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(sandbox.target(), target);
  EXPECT_EQ(sandbox.target().size(), target.size());
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// The Windows form of a path on Wine's Z: drive.
std::string wine_path_of(const fs::path& path) {
  std::string windows = "Z:" + fs::absolute(path).string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Wine's drive C, in the prefix the tests' Wine runs in.
fs::path wine_drive_c() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return fs::path(prefix) / "drive_c";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".wine" / "drive_c";
}

RunOptions under_wine_with(std::vector<std::string> arguments) {
  RunOptions options = under_wine();
  options.arguments = std::move(arguments);
  return options;
}

// Outside the dialogue, a redirected stream carries UTF-8 on Windows, whatever
// the code page: the help, and a list mode's message with its reason.
TEST_F(OnWindows, OwnTextsAreUtf8WhenRedirected) {
  Sandbox sandbox;
  RunOptions help = under_wine_with({"/?"});
  help.environment.push_back("LC_ALL=ja_JP.UTF-8");
  RunResult shown = sandbox.run("", help);
  EXPECT_TRUE(shown.out.starts_with("使い方: tamiro [-h | --help | --version | --dump | --load ファイル | --edit]\r\n"))
      << shown.out;
  EXPECT_NE(shown.out.find("  --edit          %VISUAL%、%EDITOR% かメモ帳で編集し、検査して保存します。\r\n"),
            std::string::npos);
  EXPECT_NE(shown.out.find("のあるフォルダーを指定できます。"), std::string::npos);
  RunOptions dump = under_wine_with({"--dump"});
  dump.environment.push_back("LC_ALL=ja_JP.UTF-8");
  RunResult missing = sandbox.run("", dump);
  EXPECT_EQ(missing.err, with_crlf("ＫＸ．ＥＸＥのオープンに失敗しました。\n\t\tファイル：kx.exe\n\t\t理由：見つかりません。\n"));
  EXPECT_EQ(missing.status, 1);
}

// Explorer passes the full path of a dropped file, spaces and Japanese in it.
TEST_F(OnWindows, FullPathWithSpacesAndJapaneseFolders) {
  Sandbox sandbox;
  fs::path folder = sandbox.work() / "古い ディスク" / "KX 3.10";
  fs::create_directories(folder);
  Bytes target = build_target(small_spec()).bytes;
  write_file(folder / "KX.EXE", std::string(target.begin(), target.end()));
  for (const fs::path& path : {folder / "KX.EXE", folder}) {
    RunResult result = sandbox.run("q\nY", under_wine_with({wine_path_of(path)}));
    EXPECT_EQ(result.err, with_crlf(expect::banner + expect::prompt + expect::quit + "y\n")) << path;
    EXPECT_EQ(result.status, 0) << path;
  }
  RunResult saved = sandbox.run("d0\nYe\nY", under_wine_with({wine_path_of(folder / "KX.EXE")}));
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(read_file(folder / "KX.EXE"), target);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no sibling left";
}

// A drive with no folder after it is that drive's current folder, as
// Windows resolves it, not its root; a name after it is in that folder.
TEST_F(OnWindows, DriveRelativePathsAreInTheDrivesCurrentFolder) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  for (const char* path : {"Z:", "Z:."}) {
    RunResult result = sandbox.run("q\nY", under_wine_with({path}));
    EXPECT_EQ(result.err, with_crlf(expect::banner + expect::prompt + expect::quit + "y\n")) << path;
    EXPECT_EQ(result.status, 0) << path;
  }
  RunResult saved = sandbox.run("d0\nYe\nY", under_wine_with({"Z:kx.exe"}));
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(sandbox.target(), target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  // Drive C's current folder is its root here, where no kx.exe is: the one
  // in this folder, on Z:, is not read.
  ASSERT_FALSE(fs::exists(wine_drive_c() / "kx.exe"));
  Bytes saved_target = sandbox.target();
  RunResult other_drive = sandbox.run("", under_wine_with({"--dump", "C:kx.exe"}));
  EXPECT_EQ(other_drive.err, "tamiro: cannot open C:kx.exe: not found\r\n");
  EXPECT_EQ(other_drive.out, "");
  EXPECT_EQ(other_drive.status, 1);
  EXPECT_EQ(sandbox.target(), saved_target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// A folder on the way that is missing, and a folder where kx.exe should be,
// each say so, and nothing is made.
TEST_F(OnWindows, MissingFolderAndAFolderInThePlaceOfTheFileSayWhy) {
  Sandbox sandbox;
  std::string missing = wine_path_of(sandbox.work() / "missing" / "kx.exe");
  RunOptions dump = under_wine_with({"--dump", missing});
  dump.environment.push_back("LC_ALL=ja_JP.UTF-8");
  RunResult result = sandbox.run("", dump);
  EXPECT_EQ(result.err, with_crlf("ＫＸ．ＥＸＥのオープンに失敗しました。\n\t\tファイル：" + missing +
                                  "\n\t\t理由：パスの途中のフォルダーが見つかりません。\n"));
  EXPECT_EQ(result.status, 1);
  fs::create_directory(sandbox.target_path());
  RunOptions here = under_wine_with({"--dump"});
  here.environment.push_back("LC_ALL=ja_JP.UTF-8");
  result = sandbox.run("", here);
  EXPECT_EQ(result.err, with_crlf("ＫＸ．ＥＸＥのオープンに失敗しました。\n\t\tファイル：kx.exe\n"
                                  "\t\t理由：ファイルではなくフォルダーです。\n"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// Past MAX_PATH (260) the long-path form is used. Wine ignores the limit, so
// this shows that such a path works, not that the prefix was needed.
TEST_F(OnWindows, PathLongerThan260Characters) {
  Sandbox sandbox;
  fs::path folder = sandbox.work();
  for (int level = 0; level < 6; ++level) folder /= std::string(50, static_cast<char>('a' + level));
  fs::create_directories(folder);
  Bytes target = build_target(small_spec()).bytes;
  write_file(folder / "kx.exe", std::string(target.begin(), target.end()));
  std::string path = wine_path_of(folder / "kx.exe");
  ASSERT_GT(path.size(), 260u);
  RunResult result = sandbox.run("d0\nYe\nY", under_wine_with({path}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(read_file(folder / "kx.exe"), target);
  EXPECT_EQ(read_file(folder / "kx.exe").size(), target.size());
}

// "/?", "/h" and "/help" in any case are the Windows ways to ask for help;
// the usage points to README.txt.
TEST_F(OnWindows, SlashQuestionMarkPrintsTheHelp) {
  Sandbox linux_run;
  RunOptions english;
  english.arguments = {"--help"};
  english.environment = {"LC_ALL=C"};
  std::string expected = linux_run.run("", english).out;
  const std::string manual = "For details, see man tamiro.\n";
  ASSERT_TRUE(expected.ends_with(manual));
  expected.replace(expected.size() - manual.size(), manual.size(), "For details, see README.txt beside tamiro.exe.\n");
  // What is true on Windows: folders, UTF-8 texts, its variables and Notepad.
  for (auto [posix, windows] : std::vector<std::pair<std::string, std::string>>{
           {"or the directory that holds kx.exe; without PATH, kx.exe in the current\ndirectory.",
            "or the folder that holds kx.exe; without PATH, kx.exe in the current\nfolder."},
           {"The list as text, in UTF-8 (or Shift_JIS under a Shift_JIS locale):\n", "The list as text, in UTF-8:\n"},
           {"  --edit       edit the text in $VISUAL or $EDITOR, then check and save it\n",
            "  --edit       edit the text in %VISUAL%, %EDITOR% or Notepad, then save it\n"}}) {
    std::size_t at = expected.find(posix);
    ASSERT_NE(at, std::string::npos) << posix;
    expected.replace(at, posix.size(), windows);
  }
  for (const char* asking : {"/?", "/h", "/help", "/HELP", "/H"}) {
    Sandbox sandbox;
    RunResult result = sandbox.run("", under_wine_with({asking}));
    EXPECT_EQ(result.out, with_crlf(expected)) << asking;
    EXPECT_EQ(result.status, 0) << asking;
  }
}

}  // namespace

// --- the Windows console, which Wine draws on the terminal it runs in ---------

namespace {

// How the console program is started: from cmd.exe, as a user at a command
// prompt does, or alone on its console, as Explorer starts it. (Under Wine a
// program started from a Unix shell is alone on its console.)
enum class Started { from_cmd, alone };

// tmux holds the terminal, as a person's terminal window would: keys go in
// with send-keys and the screen comes back with capture-pane.
class TmuxConsole {
 public:
  // Runs tamiro.exe in the sandbox's work folder; its exit status lands beside it.
  explicit TmuxConsole(const Sandbox& sandbox, Started started = Started::from_cmd)
      : TmuxConsole(sandbox.work(), sandbox.work().parent_path() / "io" / "status", started) {}
  TmuxConsole(const fs::path& work, const fs::path& status, Started started)
      : server_("tamiro-test-" + std::to_string(::getpid())), status_(status) {
    std::string exe = started == Started::from_cmd ? "cmd /c '" + wine_path_of(windows_program()) + "'"
                                                   : "'" + windows_program().string() + "'";
    // The status is the program's: \$ keeps the shell that starts tmux from
    // putting its own in.
    std::string program = "env WINEDEBUG=-all LANG=C.UTF-8 " TAMIRO_WINE " " + exe + "; echo \\$? > '" +
                          status.string() + "'";
    started_ = tmux("new-session -d -s w -x 120 -y 40 -c '" + work.string() + "' \"" + program + "\"") == 0;
  }
  ~TmuxConsole() { tmux("kill-server"); }
  TmuxConsole(const TmuxConsole&) = delete;
  TmuxConsole& operator=(const TmuxConsole&) = delete;

  bool started() const { return started_; }
  void type(const std::string& keys) { tmux("send-keys -t w -l '" + keys + "'"); }
  void enter() { tmux("send-keys -t w Enter"); }
  void press(const std::string& key_name) { tmux("send-keys -t w " + key_name); }
  std::string screen() {
    std::string text;
    if (FILE* pane = ::popen(("tmux -L " + server_ + " capture-pane -p -t w 2>/dev/null").c_str(), "r")) {
      char chunk[4096];
      for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pane)) > 0;) text.append(chunk, got);
      ::pclose(pane);
    }
    return text;
  }
  bool wait_for(const std::string& text, int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      if (screen().find(text) != std::string::npos) return true;
      ::usleep(100000);
    }
    return false;
  }
  // The exit status, or -1 when the program has not ended in time.
  int wait_exit(int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      Bytes status = read_file(status_);
      if (!status.empty()) return std::stoi(std::string(status.begin(), status.end()));
      ::usleep(100000);
    }
    return -1;
  }

 private:
  int tmux(const std::string& arguments) {
    return std::system(("tmux -L " + server_ + " " + arguments + " >/dev/null 2>&1").c_str());
  }
  std::string server_;
  fs::path status_;
  bool started_ = false;
};

// The console tests need tmux as well as Wine.
class OnWindowsConsole : public OnWindows {
 protected:
  void SetUp() override {
    OnWindows::SetUp();
    if (!IsSkipped() && std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  }
};

// The first prompt, which takes a while: Wine starts its console first.
bool reaches_the_prompt(TmuxConsole& console) { return console.wait_for("(l,i,d,o,n,e,q,?)->", 30000); }

// At the prompt: asks to quit and waits for the question.
bool asks_to_quit(TmuxConsole& console) {
  console.type("q");
  console.enter();
  return console.wait_for("(Y/N):");
}

TEST_F(OnWindowsConsole, TakesOneKeyWithoutEnterAndStoresJapaneseAsShiftJis) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  TmuxConsole console(sandbox);
  ASSERT_TRUE(console.started());
  ASSERT_TRUE(reaches_the_prompt(console)) << console.screen();
  console.type("n");
  console.enter();
  ASSERT_TRUE(console.wait_for("８字までです。）")) << console.screen();
  console.type("山田太郎");
  console.enter();
  ASSERT_TRUE(console.wait_for("山田太郎 : これでよろしいですか？ (Y/N):")) << console.screen();
  console.type("y");  // one key, no Enter, and not echoed: the program prints the answer
  ASSERT_TRUE(console.wait_for("(Y/N):y\n\n(l,i,d,o,n,e,q,?)->")) << console.screen();
  console.type("e");
  console.enter();
  ASSERT_TRUE(console.wait_for("新しいＫＸを書き込んで終了します。")) << console.screen();
  console.type("Y");
  ASSERT_EQ(console.wait_exit(), 0) << console.screen();
  TargetSpec named = small_spec();
  named.nickname = to_sjis("山田太郎");
  EXPECT_EQ(sandbox.target(), build_target(named).bytes);
}

TEST_F(OnWindowsConsole, CursorKeyIsNoAndHalfWidthNIsYes) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  TmuxConsole console(sandbox);
  ASSERT_TRUE(console.started());
  ASSERT_TRUE(reaches_the_prompt(console)) << console.screen();
  ASSERT_TRUE(asks_to_quit(console)) << console.screen();
  console.press("Up");
  ASSERT_TRUE(console.wait_for("(Y/N):n\nコマンドを取りやめました。")) << console.screen();
  console.type("q");
  console.enter();
  ASSERT_TRUE(console.wait_for("(Y/N):n\nコマンドを取りやめました。\n\n(l,i,d,o,n,e,q,?)->q")) << console.screen();
  console.type("ﾝ");
  ASSERT_EQ(console.wait_exit(), 0) << console.screen();
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_EQ(console.screen().find("何かキーを押すと"), std::string::npos) << "a shell keeps the window";
}

// What the Y key gives with an input method on answers yes on the console too.
TEST_F(OnWindowsConsole, TakesFullWidthAndKanaYes) {
  for (const char* yes : {"ｙ", "Ｙ", "ん", "ン"}) {
    Sandbox sandbox;
    sandbox.write_target(small_spec());
    TmuxConsole console(sandbox);
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(reaches_the_prompt(console)) << console.screen();
    ASSERT_TRUE(asks_to_quit(console)) << console.screen();
    console.type(yes);
    EXPECT_EQ(console.wait_exit(), 0) << yes << console.screen();
  }
}

// Alone on its console, as after a double-click in Explorer, the program
// asks for a key before the window closes, so its last message can be read.
TEST_F(OnWindowsConsole, AloneWaitsForAKeyBeforeClosing) {
  Sandbox sandbox;  // no kx.exe: the run ends at once with the open failure
  TmuxConsole console(sandbox, Started::alone);
  ASSERT_TRUE(console.started());
  // The console shows the lines' tabs as spaces.
  ASSERT_TRUE(console.wait_for("ＫＸ．ＥＸＥのオープンに失敗しました。\n" + std::string(16, ' ') + "ファイル：kx.exe\n" +
                                   std::string(16, ' ') + "理由：見つかりません。\n何かキーを押すとウィンドウを閉じます。",
                               30000))
      << console.screen();
  EXPECT_EQ(console.wait_exit(1500), -1) << "the window stays until a key";
  console.type("x");
  EXPECT_EQ(console.wait_exit(), 1) << console.screen();
}

}  // namespace

// --- the list modes ------------------------------------------------------------

namespace {

// The tests' own editor, built with the Windows program.
std::string test_editor() { return wine_path_of(windows_program().parent_path() / "tests" / "test_editor.exe"); }

// The dump is the Linux build's, with CR LF; a text from Notepad or
// PowerShell (a BOM, CR LF) loads.
TEST_F(OnWindows, DumpIsTheSameTextWithCrLfAndLoadsBack) {
  Sandbox linux_run;
  linux_run.write_target(small_spec());
  RunOptions dump;
  dump.arguments = {"--dump"};
  std::string expected = linux_run.run("", dump).out;
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run("", under_wine_with({"--dump"}));
  EXPECT_EQ(result.out, with_crlf(expected));
  EXPECT_EQ(result.status, 0);
  std::string edited = "\xEF\xBB\xBF" + result.out;
  edited.replace(edited.find("TARO"), 4, "JIRO");
  fs::path list = sandbox.work().parent_path() / "list.txt";
  write_file(list, edited);
  RunResult loaded = sandbox.run("", under_wine_with({"--load", wine_path_of(list)}));
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
}

// The Unix path of a path on drive C under Wine, which is the prefix's
// drive_c; empty for a path elsewhere.
fs::path unix_path_of(std::string windows) {
  if (!windows.starts_with("C:\\") && !windows.starts_with("c:\\")) return {};
  const char* prefix = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  fs::path drive_c = (prefix ? fs::path(prefix) : fs::path(home ? home : "") / ".wine") / "drive_c";
  std::replace(windows.begin(), windows.end(), '\\', '/');
  return drive_c / windows.substr(3);
}

// A changed text that a failing editor left is kept whole in the user's
// profile folder, and the command that saves it names it.
TEST_F(OnWindows, EditSavesWhatTheEditorChanged) {
  if (!fs::exists(windows_program().parent_path() / "tests" / "test_editor.exe")) GTEST_SKIP() << "no test editor";
  for (bool failing : {false, true}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunOptions options = under_wine_with({"--edit"});
    options.environment.push_back("EDITOR=" + test_editor() + (failing ? " --fail" : ""));
    RunResult result = sandbox.run("", options);
    TargetSpec renamed = small_spec();
    renamed.nickname = "JIRO";
    EXPECT_EQ(result.status, failing ? 1 : 0) << result.err;
    EXPECT_EQ(sandbox.target(), failing ? target : build_target(renamed).bytes) << failing;
    if (!failing) continue;
    std::string command = "\r\n  cmd.exe:    tamiro --load \"";
    std::size_t at = result.err.rfind(command);
    ASSERT_NE(at, std::string::npos) << result.err;
    at += command.size();
    std::string path = result.err.substr(at, result.err.find('"', at) - at);
    EXPECT_NE(result.err.find("\r\n  PowerShell: tamiro --load '" + path + "'\r\n"), std::string::npos) << result.err;
    fs::path kept = unix_path_of(path);
    ASSERT_TRUE(fs::exists(kept)) << result.err;
    EXPECT_NE(read_text(kept).find("nickname\tJIRO"), std::string::npos) << "the edited text, whole";
    fs::remove(kept);
  }
}

// The removal given for cmd.exe runs in Wine's cmd as pasted, with
// %PATH% in the path, which cmd would expand inside quotes; PowerShell's
// line beside it names the same file.
TEST_F(OnWindows, LeftoversRemovalRunsInCmdAsPrinted) {
  Sandbox sandbox;
  fs::path folder = sandbox.work() / "%PATH%";
  fs::create_directory(folder);
  Bytes target = build_target(small_spec()).bytes;
  write_file(folder / "kx.exe", std::string(target.begin(), target.end()));
  write_file(folder / ".kx.exe.tamiro-1-0", "partial");
  RunResult result = sandbox.run("q\nY", under_wine_with({"%PATH%\\kx.exe"}));
  ASSERT_EQ(result.status, 0) << result.err;
  std::string folder_given = wine_path_of(folder);
  std::string line = "del /a:h \"" + folder_given.substr(0, folder_given.size() - 6) + "%\"\"PATH%\"\"\\.kx.exe.tamiro-1-0\"";
  std::string lines = expect::sj("\t\t不要なら削除してください：\r\n") + "\t\tcmd.exe:    " + line +
                      "\r\n\t\tPowerShell: Remove-Item -Force -LiteralPath '" + folder_given +
                      "\\.kx.exe.tamiro-1-0'\r\n";
  EXPECT_NE(result.err.find(lines), std::string::npos) << result.err;
  std::size_t at = result.err.find("\t\tcmd.exe:    ");
  ASSERT_NE(at, std::string::npos) << result.err;
  at += 14;
  std::string printed = result.err.substr(at, result.err.find("\r\n", at) - at);
  fs::path base = sandbox.work().parent_path();
  write_file(base / "pasted", printed + "\r\nexit\r\n");
  std::string cmd = "cd '" + sandbox.work().string() + "' && WINEDEBUG=-all DISPLAY= '" + under_wine().wrapper.front() +
                    "' cmd <'" + (base / "pasted").string() + "' >'" + (base / "out").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_text(base / "out").find("Not Found"), std::string::npos) << read_text(base / "out");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"kx.exe"}) << printed;
  EXPECT_EQ(read_file(folder / "kx.exe"), target);
}

// The kept texts in the user's profile folder under Wine.
std::vector<fs::path> kept_in_the_profile() {
  std::vector<fs::path> kept;
  fs::path profile = unix_path_of("C:\\users\\" + std::string(std::getenv("USER") ? std::getenv("USER") : "root"));
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(profile, missing)) {
    if (entry.path().filename().string().starts_with("tamiro-kept-")) kept.push_back(entry.path());
  }
  return kept;
}

// A failing editor that changed nothing leaves nothing to keep: the text it
// had, with Notepad's BOM and CR LF lines, is the dump itself.
TEST_F(OnWindows, FailingEditorThatChangedNothingKeepsNothing) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  std::vector<fs::path> before = kept_in_the_profile();
  RunOptions options = under_wine_with({"--edit"});
  options.environment.push_back("EDITOR=cmd /c exit 1");
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("failed with status 1"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("kept"), std::string::npos) << result.err;
  EXPECT_EQ(sandbox.target(), target);
  // Another row may keep its own, changed text there meanwhile (JIRO).
  for (const fs::path& kept : kept_in_the_profile()) {
    if (std::find(before.begin(), before.end(), kept) != before.end()) continue;
    EXPECT_EQ(read_text(kept).find("nickname\tTARO"), std::string::npos) << kept << ": the unchanged text, kept";
  }
}

// A quoted path to an .exe starts it directly, as the README's example has
// it: through cmd, the folder's %TEMP% would be expanded and the editor not
// found.
TEST_F(OnWindows, QuotedEditorPathStartsWithoutCmd) {
  fs::path built_editor = windows_program().parent_path() / "tests" / "test_editor.exe";
  if (!fs::exists(built_editor)) GTEST_SKIP() << "no test editor";
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  fs::path folder = sandbox.work().parent_path() / "my editor %TEMP%";
  fs::create_directories(folder);
  fs::copy_file(built_editor, folder / "test_editor.exe");
  RunOptions options = under_wine_with({"--edit"});
  options.environment.push_back("EDITOR=\"" + wine_path_of(folder / "test_editor.exe") + "\" -w");
  RunResult result = sandbox.run("", options);
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
}

// The tests' holder of a file, built with the Windows program: it opens the
// file shared for reading and writing, not for deletion, as long as its
// standard input stays open.
fs::path hold_open_program() { return windows_program().parent_path() / "tests" / "hold_open.exe"; }

class HeldUnderWine {
 public:
  explicit HeldUnderWine(const fs::path& file) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return;
    std::string wine = under_wine().wrapper.front();
    std::string program = hold_open_program().string();
    std::string held = wine_path_of(file);
    child_ = fork();
    if (child_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      close(input[0]);
      close(input[1]);
      close(output[0]);
      close(output[1]);
      setenv("WINEDEBUG", "-all", 1);
      unsetenv("DISPLAY");
      execl(wine.c_str(), wine.c_str(), program.c_str(), held.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }
  ~HeldUnderWine() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  HeldUnderWine(const HeldUnderWine&) = delete;
  HeldUnderWine& operator=(const HeldUnderWine&) = delete;

  // Waits for the holder to say that it has the file open.
  bool held() {
    std::string said;
    char c = 0;
    while (output_ >= 0 && read(output_, &c, 1) == 1 && c != '\n') said += c;
    return said == "held" || said == "held\r";
  }

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
};

// A kx.exe that another program holds open without sharing it for deletion
// cannot be replaced: the load says it is in use, not that access is denied,
// and leaves the file as it was.
TEST_F(OnWindows, LoadIntoAFileHeldWithoutDeleteSharingSaysItIsInUse) {
  if (!fs::exists(hold_open_program())) GTEST_SKIP() << "no holder program";
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  std::string dump = sandbox.run("", under_wine_with({"--dump"})).out;
  dump.replace(dump.find("TARO"), 4, "JIRO");
  fs::path list = sandbox.work().parent_path() / "list.txt";
  write_file(list, dump);
  HeldUnderWine holder(sandbox.target_path());
  ASSERT_TRUE(holder.held());
  RunResult loaded = sandbox.run("", under_wine_with({"--load", wine_path_of(list)}));
  EXPECT_EQ(loaded.err, "tamiro: cannot save kx.exe: in use by another program\r\n");
  EXPECT_EQ(loaded.out, "");
  EXPECT_EQ(loaded.status, 1);
  RunOptions japanese = under_wine_with({"--load", wine_path_of(list)});
  japanese.environment.push_back("LC_ALL=ja_JP.UTF-8");
  RunResult in_japanese = sandbox.run("", japanese);
  EXPECT_EQ(in_japanese.err, with_crlf("ＫＸの書き出しに失敗しました。\n\t\tファイル：kx.exe\n"
                                       "\t\t理由：ほかのプログラムがファイルを使用中です。\n"));
  EXPECT_EQ(in_japanese.status, 1);
  EXPECT_EQ(sandbox.target(), target);
  // Our sibling is gone. Wine's ReplaceFileW makes an empty rf*.tmp to move
  // the replaced file to, and leaves it when that move is refused.
  std::vector<std::string> entries = sandbox.entries();
  std::erase_if(entries, [](const std::string& name) { return name.starts_with("rf") && name.ends_with(".tmp"); });
  EXPECT_EQ(entries, std::vector<std::string>{"kx.exe"});
}

}  // namespace

// --- only over the file that was loaded ------------------------------------------

namespace {

// Another writer that keeps the size and puts the write time back: the
// change time and the bytes still tell.
TEST_F(OnWindows, FileRewrittenWithItsTimePutBackIsRefused) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  Bytes after_change;
  RunResult result = sandbox.run_after(
      [&] {
        fs::file_time_type loaded = fs::last_write_time(sandbox.target_path());
        Bytes changed = sandbox.target();
        changed[1000] ^= 1;
        std::fstream file(sandbox.target_path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1000);
        file.put(static_cast<char>(changed[1000]));
        file.close();
        fs::last_write_time(sandbox.target_path(), loaded);
        after_change = changed;
      },
      "d0\nYe\nYq\nY", under_wine());
  EXPECT_NE(result.err.find(with_crlf(expect::target_changed)), std::string::npos) << result.err;
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), after_change);
}

TEST_F(OnWindows, RemovedFileIsCreatedAgain) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunResult result = sandbox.run_after([&] { fs::remove(sandbox.target_path()); }, "d0\nYe\nY", under_wine());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved_bytes(build_target(small_spec()).bytes, "d0\nYe\nY"));
}

// The name as the folder lists it (KX.EXE) is kept by a save and by a
// re-creation, however the path was typed and however long it is.
struct ListedName {
  const char* name;
  bool argument_is_folder;  // the folder's path, else the file's path typed in lower case
  bool long_path;           // past MAX_PATH
  bool removed;             // the file is removed before the save, and made again
};

void PrintTo(const ListedName& c, std::ostream* os) { *os << c.name; }

const ListedName listed_names[] = {
    {"folder_short_saved", true, false, false},       {"folder_short_made_again", true, false, true},
    {"file_short_saved", false, false, false},        {"file_short_made_again", false, false, true},
    {"folder_long_saved", true, true, false},         {"folder_long_made_again", true, true, true},
    {"file_long_saved", false, true, false},          {"file_long_made_again", false, true, true},
};

class NameOnDisk : public testing::TestWithParam<ListedName> {
 protected:
  void SetUp() override {
    if (!wine_available()) GTEST_SKIP() << "no Windows build or no Wine (configure with TAMIRO_WINDOWS_EXE)";
  }
};

TEST_P(NameOnDisk, StaysAsTheFolderListsIt) {
  const ListedName& c = GetParam();
  Sandbox sandbox;
  fs::path folder = sandbox.work();
  if (c.long_path) {
    for (int level = 0; level < 6; ++level) folder /= std::string(50, static_cast<char>('a' + level));
    fs::create_directories(folder);
  }
  Bytes target = build_target(small_spec()).bytes;
  write_file(folder / "KX.EXE", std::string(target.begin(), target.end()));
  std::string argument = wine_path_of(c.argument_is_folder ? folder : folder / "kx.exe");
  RunResult result = sandbox.run_after([&] { if (c.removed) fs::remove(folder / "KX.EXE"); }, "d0\nYe\nY",
                                       under_wine_with({argument}));
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"KX.EXE"});
  EXPECT_EQ(read_file(folder / "KX.EXE"), saved_bytes(target, "d0\nYe\nY"));
}

INSTANTIATE_TEST_SUITE_P(Forms, NameOnDisk, testing::ValuesIn(listed_names),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder put in the file's place is a change, as on Linux, not a file
// that cannot be opened.
TEST_F(OnWindows, FolderInTheFilesPlaceIsAChange) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunResult result = sandbox.run_after(
      [&] {
        fs::remove(sandbox.target_path());
        fs::create_directory(sandbox.target_path());
      },
      "d0\nYe\nYq\nY", under_wine());
  EXPECT_NE(result.err.find(with_crlf(expect::target_changed)), std::string::npos) << result.err;
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::is_directory(sandbox.target_path()));
}

}  // namespace
