// The Windows build, run under Wine with redirected streams: it must write
// what the Linux build writes, byte for byte, but for each newline leaving
// as CR LF, and leave kx.exe as the Linux build leaves it. Skipped unless
// the build was configured with TAMIRO_WINDOWS_EXE and Wine is installed.
// Wine checks the bytes and the console logic; the file semantics of a real
// Windows machine (attributes, links, ReplaceFileW) it shows only in part.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

class OnWindows : public testing::Test {
 protected:
  void SetUp() override {
    if (!wine_available()) GTEST_SKIP() << "another host: the Windows build under Wine (the wine-programs preset, scripts/windows-test.sh)";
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
    if (!wine_available()) GTEST_SKIP() << "another host: the Windows build under Wine (the wine-programs preset, scripts/windows-test.sh)";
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

// A device's name, which Windows takes for the device wherever it stands,
// is refused with that reason, and never opened.
TEST_F(OnWindows, DeviceNamesAreRefusedAsDevices) {
  Sandbox sandbox;
  for (const char* path : {"CON", "NUL", "COM1", "CONIN$", "nul.txt", "sub\\aux", "\\\\.\\PhysicalDrive0"}) {
    RunResult result = sandbox.run("", under_wine_with({"--dump", path}));
    EXPECT_EQ(result.err, std::string("tamiro: cannot open ") + path + ": a device, not a file\r\n") << path;
    EXPECT_EQ(result.out, "") << path;
    EXPECT_EQ(result.status, 1) << path;
  }
  RunOptions japanese = under_wine_with({"COM1"});
  japanese.environment.push_back("LC_ALL=ja_JP.UTF-8");
  RunResult dialogue = sandbox.run("", japanese);
  EXPECT_EQ(dialogue.err, with_crlf(expect::banner + expect::load_open +
                                    expect::sj("\t\tファイル：COM1\n\t\t理由：ファイルではなくデバイスです。\n")));
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_TRUE(sandbox.entries().empty());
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
  // `arguments` go after the program as the shell reads them.
  explicit TmuxConsole(const Sandbox& sandbox, Started started = Started::from_cmd, const std::string& arguments = "")
      : TmuxConsole(sandbox.work(), sandbox.work().parent_path() / "io" / "status", started, arguments) {}
  TmuxConsole(const fs::path& work, const fs::path& status, Started started, const std::string& arguments = "")
      : server_("tamiro-test-" + std::to_string(::getpid())), status_(status) {
    std::string exe = (started == Started::from_cmd ? "cmd /c '" + wine_path_of(windows_program()) + "'"
                                                    : "'" + windows_program().string() + "'") +
                      (arguments.empty() ? "" : " " + arguments);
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
    if (!IsSkipped() && std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs package tmux";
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

// A name that Shift_JIS cannot hold shows as itself at the console, as the
// list modes show it; the redirected stream keeps the dialogue's \xHH.
TEST_F(OnWindowsConsole, NamesShowInUnicodeAtTheConsole) {
  Sandbox sandbox;  // no such file: the run ends at once with the open failure, which names it
  fs::create_directory(sandbox.work() / "café");
  // Alone on its console, it waits for a key, so the screen can be read.
  TmuxConsole console(sandbox, Started::alone, "'café\\kx.exe'");
  ASSERT_TRUE(console.started());
  ASSERT_TRUE(console.wait_for("ファイル：café\\kx.exe\n", 30000)) << console.screen();
  console.type("x");
  EXPECT_EQ(console.wait_exit(), 1) << console.screen();
  RunOptions options = under_wine();
  options.arguments = {"café\\kx.exe"};
  RunResult redirected = sandbox.run("", options);
  EXPECT_NE(redirected.err.find(expect::sj("\t\tファイル：caf\\xC3\\xA9\\kx.exe\r\n")), std::string::npos)
      << redirected.err;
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
// profile folder, and the command that saves it names it. Either way the
// private folder the text was edited in is gone.
TEST_F(OnWindows, EditSavesWhatTheEditorChanged) {
  if (!fs::exists(windows_program().parent_path() / "tests" / "test_editor.exe")) GTEST_SKIP() << "no test editor";
  for (bool failing : {false, true}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunOptions options = under_wine_with({"--edit"});
    options.environment.push_back("EDITOR=" + test_editor() + " --tell" + (failing ? " --fail" : ""));
    RunResult result = sandbox.run("", options);
    fs::path edited = unix_path_of(read_text(sandbox.work() / "edited-path.txt"));
    ASSERT_FALSE(edited.empty()) << "the text was edited on drive C, in %TEMP%";
    EXPECT_TRUE(fs::is_directory(edited.parent_path().parent_path())) << edited;
    EXPECT_FALSE(fs::exists(edited.parent_path())) << "the private folder is gone: " << edited;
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
    // The target by its absolute path, for a command run in any folder.
    EXPECT_NE(result.err.find("\r\n  PowerShell: tamiro --load '" + path + "' '" + wine_path_of(sandbox.work()) +
                              "'\r\n"),
              std::string::npos)
        << result.err;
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
  // With `lock`, the file is shared for everything, but the save's lock is taken.
  explicit HeldUnderWine(const fs::path& file, bool lock = false) {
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
      if (lock) execl(wine.c_str(), wine.c_str(), program.c_str(), "--lock", held.c_str(), static_cast<char*>(nullptr));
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
  // Our sibling is gone, and so is the backup name: given one, Wine's
  // ReplaceFileW makes no rf*.tmp of its own.
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// Another program holding the save's lock (another tamiro saving): the save
// waits a while for it, then says that the file is locked and writes nothing.
TEST_F(OnWindows, SaveLockedByAnotherProgramSaysSo) {
  if (!fs::exists(hold_open_program())) GTEST_SKIP() << "no holder program";
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  fs::path list = sandbox.work().parent_path() / "list.txt";
  write_file(list, with_nickname(sandbox.run("", under_wine_with({"--dump"})).out, "JIRO"));
  HeldUnderWine holder(sandbox.target_path(), true);
  ASSERT_TRUE(holder.held());
  RunResult loaded = sandbox.run("", under_wine_with({"--load", wine_path_of(list)}));
  EXPECT_EQ(loaded.err, "tamiro: cannot save kx.exe: locked by another program\r\n");
  EXPECT_EQ(loaded.out, "");
  EXPECT_EQ(loaded.status, 1);
  RunResult dialogue = sandbox.run("d0\nYe\nY", under_wine());
  std::string deleted = expect::prompt + expect::delete_heading + slot_line(0, "AAA", "A.TXT") +
                        expect::delete_trailer + "y\n\n";
  EXPECT_EQ(dialogue.err, with_crlf(expect::banner + deleted + expect::prompt + expect::write_back + "y\n" +
                                    expect::save_write + expect::reason::locked + expect::cancelled + "\n" +
                                    ends_at_prompt()));
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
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
    if (!wine_available()) GTEST_SKIP() << "another host: the Windows build under Wine (the wine-programs preset, scripts/windows-test.sh)";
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

// --- two names that differ only in case ----------------------------------------

namespace {

// How a twin row starts tamiro.exe.
enum class TwinMode { dialogue, load, edit };
// Which file another program holds open without delete sharing meanwhile.
enum class TwinHeld { none, lower, upper };

struct TwinCase {
  const char* name;
  TwinMode mode;
  TwinHeld held;
};

void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

const TwinCase twin_cases[] = {
    {"dialogue", TwinMode::dialogue, TwinHeld::none},
    {"dialogue_lower_held", TwinMode::dialogue, TwinHeld::lower},
    {"dialogue_upper_held", TwinMode::dialogue, TwinHeld::upper},
    {"load", TwinMode::load, TwinHeld::none},
    {"load_lower_held", TwinMode::load, TwinHeld::lower},
    {"load_upper_held", TwinMode::load, TwinHeld::upper},
    {"edit", TwinMode::edit, TwinHeld::none},
    {"edit_lower_held", TwinMode::edit, TwinHeld::lower},
    {"edit_upper_held", TwinMode::edit, TwinHeld::upper},
};

class CaseTwinsOnWindows : public testing::TestWithParam<TwinCase> {
 protected:
  void SetUp() override {
    if (!wine_available()) GTEST_SKIP() << "another host: the Windows build under Wine (the wine-programs preset, scripts/windows-test.sh)";
    if (GetParam().held != TwinHeld::none && !fs::exists(hold_open_program())) GTEST_SKIP() << "no holder program";
  }
};

// kx.exe beside KX.EXE in a case-sensitive folder (a Linux folder under
// Wine): either name may reach either file through Win32, so neither is
// loaded, even the one named exactly kx.exe, and both keep their bytes.
TEST_P(CaseTwinsOnWindows, NeitherIsLoadedAndBothKeepTheirBytes) {
  const TwinCase& c = GetParam();
  Sandbox sandbox;
  TargetSpec upper_spec = small_spec();
  upper_spec.nickname = "UPPER";
  TargetSpec lower_spec = small_spec();
  lower_spec.nickname = "LOWER";
  Bytes upper = build_target(upper_spec).bytes;
  Bytes lower = sandbox.write_target(lower_spec);
  write_file(sandbox.work() / "KX.EXE", std::string(upper.begin(), upper.end()));
  fs::path list = sandbox.work().parent_path() / "list.txt";
  write_file(list, "nickname\tJIRO\n");
  std::optional<HeldUnderWine> holder;
  if (c.held != TwinHeld::none) {
    holder.emplace(sandbox.work() / (c.held == TwinHeld::lower ? "kx.exe" : "KX.EXE"));
    ASSERT_TRUE(holder->held());
  }
  RunOptions options = under_wine();
  if (c.mode == TwinMode::load) options.arguments = {"--load", wine_path_of(list)};
  if (c.mode == TwinMode::edit) {
    options.arguments = {"--edit"};
    options.environment.push_back("EDITOR=" + test_editor());
  }
  RunResult result = sandbox.run("d0\nYe\nY", options);
  std::string expected =
      c.mode == TwinMode::dialogue
          ? expect::banner + expect::load_open +
                expect::sj("\t\t大文字と小文字だけが異なる名前のファイルが複数あります。\n"
                           "\t\tKX.EXE\n\t\tkx.exe\n"
                           "\t\tパスでは区別できません。一つを残してほかの名前を変えるか、\n"
                           "\t\t別のフォルダーに移してください。\n")
          : std::string("tamiro: cannot open kx.exe: several names differ only in case:\n"
                        "  KX.EXE\n  kx.exe\n"
                        "tamiro: a path cannot tell them apart here: rename all but one of them,\n"
                        "or move them to another folder\n");
  EXPECT_EQ(result.err, with_crlf(expected));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), lower);
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), upper);
  EXPECT_EQ(sandbox.entries(), (std::vector<std::string>{"KX.EXE", "kx.exe"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CaseTwinsOnWindows, testing::ValuesIn(twin_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The path names one of them, in its own case or another: refused the same.
TEST_F(OnWindows, CaseTwinNamedByItsPathIsRefusedToo) {
  Sandbox sandbox;
  Bytes lower = sandbox.write_target(small_spec());
  TargetSpec upper_spec = small_spec();
  upper_spec.nickname = "UPPER";
  Bytes upper = build_target(upper_spec).bytes;
  write_file(sandbox.work() / "KX.EXE", std::string(upper.begin(), upper.end()));
  for (const char* path : {"KX.EXE", "kx.exe", "Kx.Exe"}) {
    RunResult result = sandbox.run("", under_wine_with({"--dump", path}));
    EXPECT_EQ(result.err, with_crlf(std::string("tamiro: cannot open ") + path +
                                    ": several names differ only in case:\n  KX.EXE\n  kx.exe\n"
                                    "tamiro: a path cannot tell them apart here: rename all but one of them,\n"
                                    "or move them to another folder\n"))
        << path;
    EXPECT_EQ(result.out, "") << path;
    EXPECT_EQ(result.status, 1) << path;
  }
  EXPECT_EQ(sandbox.target(), lower);
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), upper);
  EXPECT_EQ(sandbox.entries(), (std::vector<std::string>{"KX.EXE", "kx.exe"}));
}

}  // namespace

// --- what a killed save leaves ---------------------------------------------------

namespace {

// Runs a line as a user types it at a cmd.exe prompt, from a batch file in
// the folder (no % is in these lines, which a batch file would read
// otherwise); its exit status.
int run_in_cmd(const fs::path& folder, const std::string& line) {
  fs::path batch = folder / "typed.bat";
  write_file(batch, "@" + line + "\r\n");
  std::string command = "cd '" + folder.string() + "' && WINEDEBUG=-all DISPLAY= " + under_wine().wrapper.front() +
                        " cmd /c typed.bat >/dev/null 2>&1";
  int status = std::system(command.c_str());
  fs::remove(batch);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What attrib says of the file: its attribute letters.
std::string attributes_of(const fs::path& folder, const std::string& name) {
  fs::path batch = folder / "typed.bat";
  write_file(batch, "@attrib \"" + name + "\"\r\n");
  std::string command = "cd '" + folder.string() + "' && WINEDEBUG=-all DISPLAY= " + under_wine().wrapper.front() +
                        " cmd /c typed.bat 2>/dev/null";
  std::string said;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[256];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) said.append(chunk, got);
    ::pclose(pipe);
  }
  fs::remove(batch);
  return said.substr(0, said.find(' '));
}

// A killed save's files, made as the save makes them: the new image in the
// sibling, the old one set aside beside it, and the empty file Wine's
// ReplaceFileW leaves when it is refused. Each dated 2026-01-02 03:04 UTC.
struct KilledSave {
  Bytes old_image;
  Bytes new_image;
};

KilledSave plant_leftovers(const Sandbox& sandbox) {
  KilledSave killed{build_target(small_spec()).bytes, saved_bytes(build_target(small_spec()).bytes, "d0\nYe\nY")};
  EXPECT_EQ(killed.old_image.size(), 1452u) << "the size the rows name";
  write_file(sandbox.work() / ".kx.exe.tamiro-77-0", std::string(killed.new_image.begin(), killed.new_image.end()));
  write_file(sandbox.work() / ".kx.exe.tamiro-77-0.old",
             std::string(killed.old_image.begin(), killed.old_image.end()));
  write_file(sandbox.work() / "rf1A2B.tmp", "");
  for (const char* name : {".kx.exe.tamiro-77-0", ".kx.exe.tamiro-77-0.old", "rf1A2B.tmp"}) {
    std::string touch = "touch -d '2026-01-02 03:04:00Z' '" + (sandbox.work() / name).string() + "'";
    EXPECT_EQ(std::system(touch.c_str()), 0);
  }
  return killed;
}

const std::vector<std::string> planted_entries = {".kx.exe.tamiro-77-0", ".kx.exe.tamiro-77-0.old", "rf1A2B.tmp"};

const std::string new_image_from_cmd = "attrib -h \".kx.exe.tamiro-77-0\" && ren \".kx.exe.tamiro-77-0\" \"kx.exe\"";
const std::string old_image_from_cmd = "ren \".kx.exe.tamiro-77-0.old\" \"kx.exe\"";
const std::string new_image_from_powershell =
    "Rename-Item -Force -LiteralPath '.kx.exe.tamiro-77-0' -NewName 'kx.exe' -PassThru | "
    "ForEach-Object { $_.Attributes = $_.Attributes -band -bnot 2 }";
const std::string old_image_from_powershell =
    "Rename-Item -Force -LiteralPath '.kx.exe.tamiro-77-0.old' -NewName 'kx.exe'";

// With no kx.exe, the start names each file, what it holds and the
// commands that put it back, before the load's failure; nothing is touched.
TEST_F(OnWindows, KilledSaveWithoutTargetIsNamedWithTheCommandsThatPutItBack) {
  Sandbox sandbox;
  plant_leftovers(sandbox);
  RunOptions dialogue = under_wine();
  dialogue.environment.push_back("TZ=UTC");
  RunResult started = sandbox.run("", dialogue);
  EXPECT_EQ(started.err,
            with_crlf(expect::banner +
                      expect::sj("保存途中の一時ファイルがあります（1452 バイト、2026-01-02 03:04）。\n"
                                 "\t\t保存しようとした新しい内容です：.kx.exe.tamiro-77-0\n"
                                 "\t\tkx.exe に戻すには：\n") +
                      "\t\tcmd.exe:    " + new_image_from_cmd + "\n\t\tPowerShell: " + new_image_from_powershell + "\n" +
                      expect::sj("保存途中の一時ファイルがあります（1452 バイト、2026-01-02 03:04）。\n"
                                 "\t\t保存前の内容です：.kx.exe.tamiro-77-0.old\n"
                                 "\t\tkx.exe に戻すには：\n") +
                      "\t\tcmd.exe:    " + old_image_from_cmd + "\n\t\tPowerShell: " + old_image_from_powershell + "\n" +
                      expect::sj("保存途中の一時ファイルがあります（0 バイト、2026-01-02 03:04）。\n"
                                 "\t\tWine が残したファイルで、保存前の内容のことがあります：\n"
                                 "\t\trf1A2B.tmp\n"
                                 "\t\t不要なら削除してください：cmd.exe:    del /a \"rf1A2B.tmp\"\n") +
                      "\t\tPowerShell: Remove-Item -Force -LiteralPath 'rf1A2B.tmp'\n" + expect::load_open +
                      expect::sj("\t\tファイル：kx.exe\n\t\t理由：見つかりません。\n")));
  EXPECT_EQ(started.out, "");
  EXPECT_EQ(started.status, 1);
  RunOptions dump = under_wine_with({"--dump"});
  dump.environment.push_back("TZ=UTC");
  RunResult listed = sandbox.run("", dump);
  EXPECT_EQ(listed.err, with_crlf("tamiro: a save that was cut short left a file (1452 bytes, 2026-01-02 03:04);\n"
                                  "it holds the new contents:\n  .kx.exe.tamiro-77-0\n"
                                  "to put it back as kx.exe, run\n  cmd.exe:    " + new_image_from_cmd +
                                  "\n  PowerShell: " + new_image_from_powershell + "\n"
                                  "tamiro: a save that was cut short left a file (1452 bytes, 2026-01-02 03:04);\n"
                                  "it holds the contents from before it:\n  .kx.exe.tamiro-77-0.old\n"
                                  "to put it back as kx.exe, run\n  cmd.exe:    " + old_image_from_cmd +
                                  "\n  PowerShell: " + old_image_from_powershell + "\n"
                                  "tamiro: Wine's ReplaceFileW left a file (0 bytes, 2026-01-02 03:04);\n"
                                  "it may hold the contents from before a save:\n  rf1A2B.tmp\n"
                                  "if it is of no use, remove it with\n  cmd.exe:    del /a \"rf1A2B.tmp\"\n"
                                  "  PowerShell: Remove-Item -Force -LiteralPath 'rf1A2B.tmp'\n"
                                  "tamiro: cannot open kx.exe: not found\n"));
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(sandbox.entries(), planted_entries);
}

// Each printed cmd.exe line, run as typed, gives kx.exe that image and the
// attributes a saved kx.exe has; the other file stays.
TEST_F(OnWindows, EachPrintedCommandPutsItsImageBackAsKxExe) {
  Sandbox reference;
  reference.write_target(small_spec());
  ASSERT_EQ(reference.run("d0\nYe\nY", under_wine()).status, 0);
  std::string saved_attributes = attributes_of(reference.work(), "kx.exe");
  ASSERT_FALSE(saved_attributes.empty());
  for (bool new_image : {true, false}) {
    Sandbox sandbox;
    KilledSave killed = plant_leftovers(sandbox);
    EXPECT_EQ(run_in_cmd(sandbox.work(), new_image ? new_image_from_cmd : old_image_from_cmd), 0) << new_image;
    EXPECT_EQ(sandbox.target(), new_image ? killed.new_image : killed.old_image) << new_image;
    EXPECT_EQ(attributes_of(sandbox.work(), "kx.exe"), saved_attributes) << new_image;
    std::vector<std::string> left = planted_entries;
    std::erase(left, new_image ? ".kx.exe.tamiro-77-0" : ".kx.exe.tamiro-77-0.old");
    left.push_back("kx.exe");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(sandbox.entries(), left) << new_image;
    // The other command now finds the name taken and writes over nothing.
    EXPECT_NE(run_in_cmd(sandbox.work(), new_image ? old_image_from_cmd : new_image_from_cmd), 0) << new_image;
    EXPECT_EQ(sandbox.target(), new_image ? killed.new_image : killed.old_image) << new_image;
  }
}

// With kx.exe there, each is named with what it holds and the command that
// removes it, which removes that file alone.
TEST_F(OnWindows, KilledSaveBesideTheTargetIsNamedWithItsRemoval) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  plant_leftovers(sandbox);
  RunOptions dump = under_wine_with({"--dump"});
  dump.environment.push_back("TZ=UTC");
  RunResult listed = sandbox.run("", dump);
  std::string expected_err =
      "tamiro: a save that was cut short left a file (1452 bytes, 2026-01-02 03:04);\n"
      "it holds the new contents:\n  .kx.exe.tamiro-77-0\n"
      "if it is of no use, remove it with\n  cmd.exe:    del /a:h \".kx.exe.tamiro-77-0\"\n"
      "  PowerShell: Remove-Item -Force -LiteralPath '.kx.exe.tamiro-77-0'\n"
      "tamiro: a save that was cut short left a file (1452 bytes, 2026-01-02 03:04);\n"
      "it holds the contents from before it:\n  .kx.exe.tamiro-77-0.old\n"
      "if it is of no use, remove it with\n  cmd.exe:    del /a \".kx.exe.tamiro-77-0.old\"\n"
      "  PowerShell: Remove-Item -Force -LiteralPath '.kx.exe.tamiro-77-0.old'\n"
      "tamiro: Wine's ReplaceFileW left a file (0 bytes, 2026-01-02 03:04);\n"
      "it may hold the contents from before a save:\n  rf1A2B.tmp\n"
      "if it is of no use, remove it with\n  cmd.exe:    del /a \"rf1A2B.tmp\"\n"
      "  PowerShell: Remove-Item -Force -LiteralPath 'rf1A2B.tmp'\n";
  EXPECT_EQ(listed.err, with_crlf(expected_err));
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(run_in_cmd(sandbox.work(), "del /a \".kx.exe.tamiro-77-0.old\""), 0);
  EXPECT_EQ(sandbox.entries(), (std::vector<std::string>{".kx.exe.tamiro-77-0", "kx.exe", "rf1A2B.tmp"}));
  EXPECT_EQ(sandbox.target(), target);
}

}  // namespace

// --- the editor, found by tamiro's own search ---------------------------------------

namespace {

fs::path built_test_editor() { return windows_program().parent_path() / "tests" / "test_editor.exe"; }

// Copies of the tests' editor under the names a user's folder may hold: run,
// each leaves planted-program-ran.txt in the current folder.
void plant_programs(const fs::path& folder) {
  for (const char* name : {"notepad.exe", "cmd.exe", "ed.exe"}) fs::copy_file(built_test_editor(), folder / name);
}

// tamiro.exe copied into `folder`, run from there under Wine.
RunOptions copy_run_from(const fs::path& folder) {
  fs::copy_file(windows_program(), folder / "tamiro.exe", fs::copy_options::overwrite_existing);
  RunOptions options = under_wine();
  // The sandbox puts its own program after the wrapper: it is dropped.
  options.wrapper = {"sh", "-c", "wine=$0 program=$1; shift 2; exec \"$wine\" \"$program\" \"$@\"",
                     under_wine().wrapper.front(), (folder / "tamiro.exe").string()};
  return options;
}

class EditorOnWindows : public OnWindows {
 protected:
  void SetUp() override {
    OnWindows::SetUp();
    if (!IsSkipped() && !fs::exists(built_test_editor())) GTEST_SKIP() << "no test editor";
  }
};

// With no %EDITOR%, Notepad is the system's, by its full path: the
// notepad.exe beside kx.exe and the one beside tamiro.exe never run. (Wine's
// Notepad, without a display, fails at once.)
TEST_F(EditorOnWindows, NotepadIsTheSystemsNeverOneBesideKxExeOrTamiro) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  plant_programs(sandbox.work());
  fs::path own = sandbox.work().parent_path() / "own";
  fs::create_directories(own);
  plant_programs(own);
  for (bool copied : {false, true}) {
    RunOptions options = copied ? copy_run_from(own) : under_wine();
    options.arguments = {"--edit"};
    RunResult result = sandbox.run("", options);
    EXPECT_EQ(result.err, with_crlf("tamiro: waiting for the editor (\"C:\\windows\\system32\\notepad.exe\")\n"
                                    "  to close the file\n"
                                    "tamiro: the editor (\"C:\\windows\\system32\\notepad.exe\") failed with status 1;\n"
                                    "kx.exe is left as it is\n"))
        << copied;
    EXPECT_EQ(result.out, "") << copied;
    EXPECT_EQ(result.status, 1) << copied;
    EXPECT_EQ(sandbox.target(), target) << copied;
    EXPECT_FALSE(fs::exists(sandbox.work() / "planted-program-ran.txt")) << copied;
    EXPECT_FALSE(fs::exists(own / "planted-program-ran.txt")) << copied;
  }
}

// An editor named without a path is looked for in %PATH% alone: never in the
// current folder, nor in tamiro's own folder even where %PATH% names it, nor
// in a relative %PATH% entry.
TEST_F(EditorOnWindows, BareNameIsNotTakenFromTheCurrentFolderOrTamirosOwn) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  plant_programs(sandbox.work());
  fs::path own = sandbox.work().parent_path() / "own";
  fs::create_directories(own);
  plant_programs(own);
  for (bool copied : {false, true}) {
    RunOptions options = copied ? copy_run_from(own) : under_wine();
    options.arguments = {"--edit"};
    options.environment.push_back("EDITOR=ed");
    options.environment.push_back("WINEPATH=" + (copied ? wine_path_of(own) : std::string(".")));
    RunResult result = sandbox.run("", options);
    // No waiting line for an editor that never started.
    EXPECT_EQ(result.err, with_crlf("tamiro: cannot start the editor (ed): not found\n"))
        << copied;
    EXPECT_EQ(result.status, 1) << copied;
    EXPECT_EQ(sandbox.target(), target) << copied;
    EXPECT_FALSE(fs::exists(sandbox.work() / "planted-program-ran.txt")) << copied;
    EXPECT_FALSE(fs::exists(own / "planted-program-ran.txt")) << copied;
  }
}

// A bare name in a %PATH% folder runs, with %PATHEXT%'s extension found.
TEST_F(EditorOnWindows, BareNameIsFoundInPathWithPathext) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  plant_programs(sandbox.work());
  RunOptions options = under_wine_with({"--edit"});
  options.environment.push_back("EDITOR=test_editor");
  options.environment.push_back("WINEPATH=" + wine_path_of(built_test_editor().parent_path()));
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 0) << result.err;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
  EXPECT_FALSE(fs::exists(sandbox.work() / "planted-program-ran.txt"));
}

// A .bat editor runs through the system's cmd.exe, never the one beside
// kx.exe, and never %ComSpec% where it is no full path.
TEST_F(EditorOnWindows, BatchEditorRunsThroughTheSystemsCmd) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  plant_programs(sandbox.work());
  fs::path folder = sandbox.work().parent_path() / "editors";
  fs::create_directories(folder);
  write_file(folder / "edit.bat", "@\"" + wine_path_of(built_test_editor()) + "\" %1\r\n");
  for (const char* comspec : {"ComSpec=cmd.exe", "ComSpec=C:\\windows\\system32\\cmd.exe"}) {
    sandbox.write_target(small_spec());
    RunOptions options = under_wine_with({"--edit"});
    options.environment.push_back("EDITOR=" + wine_path_of(folder / "edit.bat"));
    options.environment.push_back(comspec);
    RunResult result = sandbox.run("", options);
    EXPECT_EQ(result.status, 0) << comspec << result.err;
    TargetSpec renamed = small_spec();
    renamed.nickname = "JIRO";
    EXPECT_EQ(sandbox.target(), build_target(renamed).bytes) << comspec;
    EXPECT_FALSE(fs::exists(sandbox.work() / "planted-program-ran.txt")) << comspec;
  }
}

// A TEMP whose path holds a %, which cmd.exe would expand in the text's
// path: a .bat editor is not started, and the run says why and where the
// text is. (Wine takes TEMP from its registry, so cmd sets it here.)
TEST_F(EditorOnWindows, BatchEditorWithPercentInTempSaysWhyAndWhere) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  fs::path root = sandbox.work().parent_path();
  fs::path temp = root / "t%TEMP%x";
  fs::create_directories(temp);
  write_file(root / "ed.bat", "@exit /b 0\r\n");
  std::string temp_in_batch = wine_path_of(root) + "\\t%%TEMP%%x";
  write_file(root / "run.bat", "@set \"TMP=" + temp_in_batch + "\"\r\n@set \"TEMP=" + temp_in_batch + "\"\r\n" +
                                   "@set \"EDITOR=" + wine_path_of(root / "ed.bat") + "\"\r\n@\"" +
                                   wine_path_of(windows_program()) + "\" --edit\r\n@exit /b %errorlevel%\r\n");
  RunOptions options = under_wine();
  // The sandbox puts its own program after the wrapper: cmd runs the batch instead.
  options.wrapper = {"sh", "-c", "exec \"$0\" cmd /c \"$1\"", under_wine().wrapper.front(),
                     wine_path_of(root / "run.bat")};
  RunResult result = sandbox.run("", options);
  std::string editor = wine_path_of(root / "ed.bat");
  // The editor's path widens its line past 79 columns (the sandbox's folder
  // has a name of one length): it breaks after the path.
  std::string said = with_crlf("tamiro: cannot start the editor (" + editor + "):\n"
                               "  a % that cmd.exe expands\n"
                               "tamiro: the text is in " + wine_path_of(temp) + "\\tamiro-");
  EXPECT_EQ(result.err.substr(0, said.size()), said);
  EXPECT_TRUE(result.err.ends_with("\\kx.txt\r\n")) << result.err;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_TRUE(fs::is_empty(temp)) << "the private folder is gone";
}

}  // namespace

// --- a save held midway in the wineserver -------------------------------------------

namespace {

// The wineserver of the tests' prefix, or -1: Wine's renames are its system
// calls. It works in /tmp/.wine-UID/server-DEV-INODE of the prefix (or a
// folder of that name elsewhere), which tells it from another prefix's.
pid_t wineserver_of_the_prefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  fs::path folder = prefix != nullptr && *prefix != '\0' ? fs::path(prefix) : fs::path(home ? home : "") / ".wine";
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0) return -1;
  char name[64];
  std::snprintf(name, sizeof name, "/server-%lx-%lx", static_cast<unsigned long>(status.st_dev),
                static_cast<unsigned long>(status.st_ino));
  std::error_code failed;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", failed)) {
    std::string id = process.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm = read_text(process.path() / "comm");
    fs::path cwd = fs::read_symlink(process.path() / "cwd", failed);
    if (comm.starts_with("wineserver") && cwd.string().ends_with(name)) return std::stoi(id);
  }
  return -1;
}

// A child of this test process but `except`: the program a sandbox started.
pid_t own_child_but(pid_t except) {
  std::error_code failed;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", failed)) {
    std::string id = process.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos || std::stoi(id) == except) continue;
    std::string stat = read_text(process.path() / "stat");
    std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    int parent = 0;
    if (std::sscanf(stat.c_str() + after_name + 1, " %*c %d", &parent) == 1 && parent == ::getpid()) {
      return std::stoi(id);
    }
  }
  return -1;
}

// strace on the wineserver: its first rename of `path` is done, then held
// for `hold_ms` before the server goes on, as a slow disk would hold it.
class HeldRename {
 public:
  // One tracer at a time may hold a process: rows that run at once (ctest
  // -j) take turns on this server through a lock of their own.
  HeldRename(pid_t server, const fs::path& path, int hold_ms) : server_(server) {
    std::string lock_path = "/tmp/tamiro-test-trace-" + std::to_string(server) + ".lock";
    turn_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (turn_ >= 0) ::flock(turn_, LOCK_EX);
    std::string injection = "inject=rename,renameat,renameat2:delay_exit=" + std::to_string(hold_ms * 1000) + ":when=1";
    child_ = fork();
    if (child_ == 0) {
      std::string pid = std::to_string(server);
      execlp("strace", "strace", "-qq", "-o", "/dev/null", "-p", pid.c_str(), "-P", path.c_str(), "-e",
             "trace=rename,renameat,renameat2", "-e", injection.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int waited = 0; waited < 5000 && !attached(); waited += 20) ::usleep(20000);
  }
  ~HeldRename() {
    if (child_ > 0) {
      ::kill(child_, SIGTERM);
      waitpid(child_, nullptr, 0);
    }
    if (turn_ >= 0) ::close(turn_);
  }
  HeldRename(const HeldRename&) = delete;
  HeldRename& operator=(const HeldRename&) = delete;

  bool attached() const {
    std::string status = read_text("/proc/" + std::to_string(server_) + "/status");
    std::size_t at = status.find("TracerPid:");
    return at != std::string::npos && std::atoi(status.c_str() + at + 10) == child_;
  }
  pid_t pid() const { return child_; }

 private:
  pid_t server_;
  int turn_ = -1;  // the lock on this server's tracing, held while this lives
  pid_t child_ = -1;
};

// The file a save set aside, once it has its name; empty after `timeout_ms`.
fs::path wait_for_set_aside(const fs::path& folder, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".kx.exe.tamiro-") && name.ends_with(".old")) return entry.path();
    }
    ::usleep(10000);
  }
  return {};
}

class HeldSaveOnWindows : public OnWindows {
 protected:
  void SetUp() override {
    OnWindows::SetUp();
    if (IsSkipped()) return;
    if (!strace_available()) GTEST_SKIP() << "strace cannot trace here";
  }
};

// KX.EXE appears beside kx.exe while ReplaceFileW holds the loaded file
// aside: ReplaceFileW cannot give the new file the name, which now reaches
// KX.EXE, and the fallback writes over nothing that was not loaded. Under
// Wine no name can reach kx.exe again while KX.EXE is there, so the loaded
// file stays under the save's backup name, whole, and the message says the
// save failed.
TEST_F(HeldSaveOnWindows, CaseTwinThatAppearsMidwayIsNeverWrittenOver) {
  Sandbox sandbox;
  TargetSpec lower_spec = small_spec();
  lower_spec.nickname = "LOWER";
  TargetSpec upper_spec = small_spec();
  upper_spec.nickname = "UPPER";
  Bytes lower = sandbox.write_target(lower_spec);
  Bytes upper = build_target(upper_spec).bytes;
  std::optional<HeldRename> held;
  std::thread twin;
  fs::path set_aside;
  RunResult result = sandbox.run_after(
      [&] {
        pid_t server = wineserver_of_the_prefix();
        ASSERT_GT(server, 0) << "no wineserver for the prefix";
        held.emplace(server, sandbox.target_path(), 1500);
        ASSERT_TRUE(held->attached());
        twin = std::thread([&] {
          set_aside = wait_for_set_aside(sandbox.work(), 10000);
          write_file(sandbox.work() / "KX.EXE", std::string(upper.begin(), upper.end()));
        });
      },
      "d0\nYe\nYq\nY", under_wine());
  if (twin.joinable()) twin.join();
  held.reset();
  ASSERT_FALSE(set_aside.empty()) << "the save never set kx.exe aside";
  EXPECT_NE(result.err.find(to_sjis("ＫＸの書き出しに失敗しました。")), std::string::npos) << result.err;
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), upper) << "the twin was written over";
  EXPECT_EQ(read_file(set_aside), lower) << "the loaded file, whole";
  std::vector<std::string> entries = sandbox.entries();
  EXPECT_EQ(entries, (std::vector<std::string>{set_aside.filename().string(), "KX.EXE"}))
      << "the new image's sibling is gone";
}

// A save killed (as taskkill /f kills it) while ReplaceFileW holds kx.exe
// aside leaves no kx.exe: the next start, in the dialogue and in a list
// mode, names the old image and the new one, and the printed cmd.exe line
// puts the old one back as kx.exe, with the attributes it had.
TEST_F(HeldSaveOnWindows, KilledInsideReplaceFileTheNextStartPutsEitherBack) {
  Sandbox reference;
  reference.write_target(small_spec());
  std::string kx_attributes = attributes_of(reference.work(), "kx.exe");
  for (bool old_image : {true, false}) {
    Sandbox sandbox;
    Bytes loaded = sandbox.write_target(small_spec());
    std::optional<HeldRename> held;
    std::thread killer;
    fs::path set_aside;
    RunResult killed = sandbox.run_after(
        [&] {
          pid_t server = wineserver_of_the_prefix();
          ASSERT_GT(server, 0) << "no wineserver for the prefix";
          held.emplace(server, sandbox.target_path(), 3000);
          ASSERT_TRUE(held->attached());
          killer = std::thread([&] {
            set_aside = wait_for_set_aside(sandbox.work(), 10000);
            pid_t program = own_child_but(held->pid());
            if (program > 0) ::kill(program, SIGKILL);
          });
        },
        "d0\nYe\nY", under_wine());
    if (killer.joinable()) killer.join();
    held.reset();
    ASSERT_FALSE(set_aside.empty()) << "the save never set kx.exe aside";
    EXPECT_EQ(killed.signal, SIGKILL);
    std::string sibling = set_aside.filename().string();
    sibling.resize(sibling.size() - 4);
    ASSERT_EQ(sandbox.entries(), (std::vector<std::string>{sibling, set_aside.filename().string()}));
    Bytes new_image = read_file(sandbox.work() / sibling);
    EXPECT_EQ(read_file(set_aside), loaded);
    EXPECT_EQ(new_image, saved_bytes(loaded, "d0\nYe\nY"));
    std::string old_line = "ren \"" + set_aside.filename().string() + "\" \"kx.exe\"";
    std::string new_line = "attrib -h \"" + sibling + "\" && ren \"" + sibling + "\" \"kx.exe\"";
    RunResult next = sandbox.run("", under_wine());
    EXPECT_NE(next.err.find("\t\tcmd.exe:    " + old_line + "\r\n"), std::string::npos) << next.err;
    EXPECT_NE(next.err.find("\t\tcmd.exe:    " + new_line + "\r\n"), std::string::npos) << next.err;
    EXPECT_TRUE(next.err.ends_with(with_crlf(expect::load_open + expect::sj("\t\tファイル：kx.exe\n\t\t理由：見つかりません。\n"))))
        << next.err;
    EXPECT_EQ(next.status, 1);
    RunResult listed = sandbox.run("", under_wine_with({"--dump"}));
    EXPECT_NE(listed.err.find("  cmd.exe:    " + old_line + "\r\n"), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find("  cmd.exe:    " + new_line + "\r\n"), std::string::npos) << listed.err;
    EXPECT_EQ(run_in_cmd(sandbox.work(), old_image ? old_line : new_line), 0);
    EXPECT_EQ(sandbox.target(), old_image ? loaded : new_image) << old_image;
    EXPECT_EQ(attributes_of(sandbox.work(), "kx.exe"), kx_attributes) << old_image;
  }
}

}  // namespace
