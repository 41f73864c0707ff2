// A terminal whose character set is neither UTF-8 nor Shift_JIS (EUC-JP
// here) is reached through the host's converter, the bridge: what is typed
// there is stored as canonical Shift_JIS, and where the bridge cannot open
// the program says so and ends before the dialogue. At a UTF-8 terminal the
// bridge is never used.
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "program/program_test.h"
#include "support/pty_session.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> no_bridge = {TAMIRO_NO_BRIDGE_BINARY};
const std::string utf8_prompt = "(l,i,d,o,n,e,q,?)->";

// A text in EUC-JP, by glibc's iconv.
std::string euc_jp(std::string utf8) {
  iconv_t handle = iconv_open("EUC-JP", "UTF-8");
  if (handle == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(utf8.size() * 2, '\0');
  char* in = utf8.data();
  std::size_t in_left = utf8.size();
  char* next = out.data();
  std::size_t out_left = out.size();
  std::size_t result = iconv(handle, &in, &in_left, &next, &out_left);
  iconv_close(handle);
  if (result != 0 || in_left != 0) return {};
  out.resize(out.size() - out_left);
  return out;
}

// The conference name stored in slot 3 of the small target, up to its NUL.
std::string slot_3_name(const Sandbox& sandbox) {
  Bytes saved = sandbox.target();
  std::size_t at = slot_offset(build_target(small_spec()), 3);
  std::string name;
  while (at < saved.size() && saved[at] != 0) name += static_cast<char>(saved[at++]);
  return name;
}

// Inserts a conference name at slot 3 as typed, saves and ends.
void insert_and_save(PtySession& session, const std::string& typed, std::string (*shown)(std::string)) {
  ASSERT_TRUE(session.wait_for(utf8_prompt)) << session.screen();
  session.type("i3\n");
  ASSERT_TRUE(session.wait_for(shown("会議名を入力してください。\n:"))) << session.screen();
  session.type(typed + "\n");
  ASSERT_TRUE(session.wait_for(shown("ファイル名を入力してください。\n:"))) << session.screen();
  session.type("TYPED.TXT\n");
  ASSERT_TRUE(session.wait_for("(Y/N):")) << session.screen();
  session.type("y");
  ASSERT_TRUE(session.wait_for(utf8_prompt)) << session.screen();
  session.type("e\n");
  ASSERT_TRUE(session.wait_for(shown("よろしいですか？ (Y/N):"))) << session.screen();
  session.type("Y");
  ASSERT_EQ(session.wait_exit(), 0) << session.screen();
}

std::string as_utf8(std::string text) { return text; }

// A build whose bridge never opens still runs at a UTF-8 terminal, and what
// is typed there is stored as canonical codes.
TEST(NoBridge, Utf8TerminalNeedsNoBridge) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  PtySession session(sandbox.work(), {"LANG=C.UTF-8", "TERM=xterm"}, nullptr, no_bridge);
  insert_and_save(session, "樰ⅰ≒\u301C", as_utf8);
  EXPECT_EQ(slot_3_name(sandbox), "\xFA\xED\xFA\x40\x81\xE0\x81\x60");
}

// The bytes of 促A測留 in EUC-JP are valid UTF-8 by chance ("\u00A5A\u00AC\u03B1"),
// so a terminal taken for UTF-8 would store other characters than typed.
const std::string typed_in_euc_jp = "\xC2\xA5\x41\xC2\xAC\xCE\xB1";
const std::string typed_in_shift_jis = "\x91\xA3\x41\x91\xAA\x97\xAF";

std::string unconverted(const char* charset) {
  return std::string("tamiro: no converter between the terminal's character set (") + charset +
         ") and\nUTF-8 on this system; use a UTF-8 or Shift_JIS locale\n";
}

// True when this libc, the program's own, loads a locale of that name.
bool libc_loads(const char* locale) {
  bool loaded = std::setlocale(LC_CTYPE, locale) != nullptr;
  std::setlocale(LC_CTYPE, "C");
  return loaded;
}

// A locale the host cannot load (not generated; glibc would fall back to
// its C locale) is the terminal its name says: a codeset that needs the
// bridge ends the run before the banner where the build has none (before
// anything is read, so nothing typed is stored), and
// ja_JP and japanese without a codeset mean EUC-JP.
TEST(NoBridge, LocaleTheHostCannotLoadIsTheSetItsNameSays) {
  ASSERT_EQ(euc_jp("促A測留"), typed_in_euc_jp);
  struct Case {
    const char* variable;
    const char* charset;
    bool by_name_alone;  // else only where this libc cannot load the name
  };
  for (const Case& c : {Case{"LANG=ja_JP.eucJP", "eucJP", true}, Case{"LC_CTYPE=ja_JP.EUC-JP", "EUC-JP", true},
                        Case{"LC_ALL=ja_JP.ujis", "ujis", true}, Case{"LANG=ja_JP", "EUC-JP", false},
                        Case{"LANG=japanese", "EUC-JP", false}}) {
    std::string name = std::string(c.variable).substr(std::string(c.variable).find('=') + 1);
    if (!c.by_name_alone && libc_loads(name.c_str())) continue;  // the host's answer stands
    Sandbox sandbox;
    Bytes before = sandbox.write_target(small_spec());
    PtySession session(sandbox.work(), {c.variable, "TERM=xterm"}, nullptr, no_bridge);
    EXPECT_EQ(session.wait_exit(), 1) << c.variable << "\n" << session.screen();
    EXPECT_EQ(session.screen(), unconverted(c.charset)) << c.variable;
    EXPECT_EQ(sandbox.target(), before) << c.variable;
  }
}

// With the bridge, such a locale's terminal gets EUC-JP, and what is typed
// there is stored as typed; a bare codeset (UTF-8, as macOS sends over ssh)
// is that codeset, needing no bridge.
TEST(Bridge, LocaleTheHostCannotLoadStoresWhatIsTyped) {
  if (euc_jp("日本").empty()) GTEST_SKIP() << "this libc's iconv has no EUC-JP";
  struct Case {
    std::vector<std::string> environment;
    std::string typed;
    std::string (*shown)(std::string);
    std::vector<std::string> program;
  };
  for (const Case& c : {Case{{"LANG=ja_JP.eucJP", "TERM=xterm"}, typed_in_euc_jp, euc_jp, {}},
                        Case{{"LC_CTYPE=UTF-8", "LANG=ja_JP.eucJP", "TERM=xterm"}, "促A測留", as_utf8, no_bridge}}) {
    Sandbox sandbox;
    sandbox.write_target(small_spec());
    PtySession session(sandbox.work(), c.environment, nullptr, c.program);
    insert_and_save(session, c.typed, c.shown);
    EXPECT_EQ(slot_3_name(sandbox), typed_in_shift_jis) << c.environment.front();
  }
}

// At an EUC-JP terminal too, a line whose own end falls inside a character
// is refused and asked again; the nickname stays as it was.
TEST(Bridge, LineEndingInsideACharacterIsRefused) {
  if (euc_jp("日本").empty()) GTEST_SKIP() << "this libc's iconv has no EUC-JP";
  Sandbox sandbox;
  Bytes before = sandbox.write_target(small_spec());
  PtySession session(sandbox.work(), {"LANG=ja_JP.eucJP", "TERM=xterm"});
  ASSERT_TRUE(session.wait_for(utf8_prompt)) << session.screen();
  session.type("n\n");
  ASSERT_TRUE(session.wait_for(euc_jp("８字までです。）\n:"))) << session.screen();
  session.type("A\xA1\n");
  ASSERT_TRUE(session.wait_for(euc_jp("Shift_JIS で表せない文字が含まれています。入力し直してください。\n:")))
      << session.screen();
  session.type("\n");
  ASSERT_TRUE(session.wait_for(euc_jp("コマンドを取りやめました。\n"))) << session.screen();
  session.type("q\n");
  ASSERT_TRUE(session.wait_for("(Y/N):")) << session.screen();
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  EXPECT_EQ(sandbox.target(), before);
}

// ～ ∥ － ￠ ￡ ￢ in kx.exe show at an EUC-JP terminal as their JIS X 0208
// codes, neither as 〓 nor as JIS X 0212, in the listing and in the echo of
// a nickname typed with them.
TEST(Bridge, SixCharactersTheSetMapsApartShowAsJisX0208) {
  if (euc_jp("日本").empty()) GTEST_SKIP() << "this libc's iconv has no EUC-JP";
  const std::string six = "\xA1\xC1\xA1\xC2\xA1\xDD\xA1\xF1\xA1\xF2\xA2\xCC";
  TargetSpec spec = small_spec();
  spec.definitions = {{to_sjis("～∥－￠￡￢"), "SIX.TXT"}};
  Sandbox sandbox;
  sandbox.write_target(spec);
  PtySession session(sandbox.work(), {"LANG=ja_JP.eucJP", "TERM=xterm"});
  ASSERT_TRUE(session.wait_for(utf8_prompt)) << session.screen();
  session.type("l\n");
  ASSERT_TRUE(session.wait_for("  0:\t" + six + std::string(18, ' ') + " :SIX.TXT     \n")) << session.screen();
  session.type("n\n");
  ASSERT_TRUE(session.wait_for(euc_jp("８字までです。）\n:"))) << session.screen();
  session.type("\xA1\xC1\xA1\xC2\n");
  ASSERT_TRUE(session.wait_for("\xA1\xC1\xA1\xC2 : " + euc_jp("これでよろしいですか？ (Y/N):"))) << session.screen();
  session.type("n");
  ASSERT_TRUE(session.wait_for(utf8_prompt)) << session.screen();
  session.type("q\n");
  ASSERT_TRUE(session.wait_for("(Y/N):")) << session.screen();
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  EXPECT_EQ(session.screen().find("\x8F"), std::string::npos) << "no JIS X 0212 code";
  EXPECT_EQ(session.screen().find("\xA2\xAE"), std::string::npos) << "no 〓";
}

// The converter itself hidden (an empty folder over glibc's gconv, in a
// mount namespace of the run's own): the run ends before the banner, with
// the locale's set named, and nothing is stored.
TEST(Bridge, HiddenConverterEndsTheRunBeforeTheBanner) {
#ifndef __GLIBC__
  GTEST_SKIP() << "this libc's iconv is built in, with no modules to hide (musl's)";
#endif
  std::string gconv;
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/gconv", "/usr/lib/aarch64-linux-gnu/gconv",
                             "/usr/lib64/gconv", "/usr/lib/gconv"}) {
    if (fs::exists(folder)) gconv = folder;
  }
  const std::string unshare = "/usr/bin/unshare";
  if (gconv.empty() || !fs::exists(unshare) || std::system((unshare + " -m true 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "needs glibc's gconv and unshare -m (root)";
  }
  Sandbox sandbox;
  Bytes before = sandbox.write_target(small_spec());
  PtySession session(sandbox.work(), {"LANG=ja_JP.eucJP", "TERM=xterm", "PATH=/usr/sbin:/usr/bin:/sbin:/bin"},
                     nullptr,
                     {unshare, "-m", "/bin/sh", "-c", "mount -t tmpfs tmpfs " + gconv + " && exec \"$0\"",
                      TAMIRO_BINARY});
  EXPECT_EQ(session.wait_exit(), 1) << session.screen();
  EXPECT_EQ(session.screen(), unconverted("eucJP"));
  EXPECT_EQ(sandbox.target(), before);
}

// True when this libc, the program's own, reads the locale `name` made under
// `locales` with a codeset whose name holds `codeset_word`.
bool libc_reads_as(const fs::path& locales, const char* name, const char* codeset_word) {
  const char* before = std::getenv("LOCPATH");
  std::string kept = before != nullptr ? before : "";
  ::setenv("LOCPATH", locales.c_str(), 1);
  bool taken = std::setlocale(LC_CTYPE, name) != nullptr &&
               std::string(nl_langinfo(CODESET)).find(codeset_word) != std::string::npos;
  std::setlocale(LC_CTYPE, "C");
  if (before != nullptr) {
    ::setenv("LOCPATH", kept.c_str(), 1);
  } else {
    ::unsetenv("LOCPATH");
  }
  return taken;
}

// A real EUC-JP locale, made once for these tests: glibc names a locale's set
// only for a locale it has.
class EucJpTerminal : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = new fs::path(fs::temp_directory_path() / ("tamiro-locales-" + std::to_string(getpid())));
    fs::create_directories(*locales_);
    std::string command =
        "localedef -i ja_JP -f EUC-JP '" + (*locales_ / "ja_JP.EUC-JP").string() + "' >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*locales_);
    delete locales_;
  }
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "localedef could not make ja_JP.EUC-JP (the package locales has its sources)";
    if (euc_jp("日本").empty()) GTEST_SKIP() << "this libc's iconv has no EUC-JP";
    if (!libc_takes_the_locale()) GTEST_SKIP() << "this libc has no EUC-JP locales (musl's are UTF-8 alone)";
    sandbox_.write_target(small_spec());
  }
  // True when this libc, the program's own, reads the made locale as EUC-JP.
  static bool libc_takes_the_locale() { return libc_reads_as(*locales_, "ja_JP.EUC-JP", "EUC"); }
  std::vector<std::string> environment() const {
    return {"LOCPATH=" + locales_->string(), "LC_ALL=ja_JP.EUC-JP", "TERM=xterm"};
  }

  static fs::path* locales_;
  static bool made_;
  Sandbox sandbox_;
};
fs::path* EucJpTerminal::locales_ = nullptr;
bool EucJpTerminal::made_ = false;

// EUC-JP typed is stored as canonical Shift_JIS: the characters that
// EUC-JP's converter gives as U+301C, U+2016, U+00AC, U+2212 and U+00A2 are
// stored as ～ ∥ ￢ － ￠, and half-width katakana as one byte.
TEST_F(EucJpTerminal, TypedTextIsStoredAsCanonicalShiftJis) {
  PtySession session(sandbox_.work(), environment());
  ASSERT_TRUE(session.wait_for(euc_jp("ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n"))) << session.screen();
  // "\xA1\xC1\xA1\xC2\xA2\xCC\xA1\xDD\xA1\xF1": the EUC-JP codes of ～ ∥ ￢ － ￠.
  insert_and_save(session, euc_jp("日本≒") + "\xA1\xC1\xA1\xC2\xA2\xCC\xA1\xDD\xA1\xF1" + euc_jp("ｶ"), euc_jp);
  EXPECT_EQ(slot_3_name(sandbox_), "\x93\xFA\x96\x7B\x81\xE0\x81\x60\x81\x61\x81\xCA\x81\x7C\x81\x91\xB6");
}

// Without its converter, the program says so and ends before the banner:
// nothing is asked, nothing is stored.
TEST_F(EucJpTerminal, MissingBridgeEndsTheRunBeforeTheDialogue) {
  Bytes before = sandbox_.target();
  PtySession session(sandbox_.work(), environment(), nullptr, no_bridge);
  EXPECT_EQ(session.wait_exit(), 1) << session.screen();
  EXPECT_EQ(session.screen(),
            "tamiro: no converter between the terminal's character set (EUC-JP) and\n"
            "UTF-8 on this system; use a UTF-8 or Shift_JIS locale\n");
  EXPECT_EQ(sandbox_.target(), before);
  EXPECT_EQ(sandbox_.entries(), std::vector<std::string>{"kx.exe"});
}

// Redirected, the dialogue needs no bridge: the same input saves the same
// bytes as under a UTF-8 locale.
TEST_F(EucJpTerminal, MissingBridgeDoesNotMatterRedirected) {
  RunOptions options;
  options.program = Program::no_bridge;
  options.environment = {"LOCPATH=" + locales_->string(), "LC_ALL=ja_JP.EUC-JP"};
  std::string input = "i3\n\x93\xFA\x96\x7B\nTYPED.TXT\nye\nY";
  RunResult result = sandbox_.run(input, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(slot_3_name(sandbox_), "\x93\xFA\x96\x7B");
  EXPECT_EQ(sandbox_.target(), saved_bytes(build_target(small_spec()).bytes, input));
}

// A Latin-1 terminal holds no Japanese: one line of ours in English says so
// before the banner, at the terminal only; a redirected run keeps its
// Shift_JIS bytes and gets no such line.
class Latin1Terminal : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = new fs::path(fs::temp_directory_path() / ("tamiro-latin1-" + std::to_string(getpid())));
    fs::create_directories(*locales_);
    std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + (*locales_ / "en_US.ISO-8859-1").string() + "' >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*locales_);
    delete locales_;
  }
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "localedef could not make en_US.ISO-8859-1 (the package locales has its sources)";
    if (!libc_takes_the_locale()) GTEST_SKIP() << "this libc has no Latin-1 locales (musl's are UTF-8 alone)";
    sandbox_.write_target(small_spec());
  }
  // True when this libc, the program's own, reads the made locale as Latin-1.
  static bool libc_takes_the_locale() { return libc_reads_as(*locales_, "en_US.ISO-8859-1", "8859"); }
  std::vector<std::string> environment() const {
    return {"LOCPATH=" + locales_->string(), "LC_ALL=en_US.ISO-8859-1", "TERM=xterm"};
  }
  static fs::path* locales_;
  static bool made_;
  Sandbox sandbox_;
};
fs::path* Latin1Terminal::locales_ = nullptr;
bool Latin1Terminal::made_ = false;

const std::string latin1_hint = "tamiro: ISO-8859-1 cannot show Japanese; set a UTF-8 locale (LANG=C.UTF-8)\n";

TEST_F(Latin1Terminal, OneEnglishLineSaysWhyBeforeTheDialogue) {
  Bytes before = sandbox_.target();
  PtySession session(sandbox_.work(), environment());
  ASSERT_TRUE(session.wait_for("(l,i,d,o,n,e,q,?)->")) << session.screen();
  session.type("q\n");
  ASSERT_TRUE(session.wait_for("(Y/N):")) << session.screen();
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  std::string screen = session.screen();
  EXPECT_TRUE(screen.starts_with(latin1_hint + "????????????????????????????\t\n")) << screen;
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 'J'), 1) << "the hint once: " << screen;
  EXPECT_EQ(sandbox_.target(), before);
}

// Standard error redirected and the terminal on the other streams: the
// redirected stream keeps to the dialogue's own bytes.
TEST_F(Latin1Terminal, RedirectedErrorsGetNoHintAtATerminal) {
  PtySession session(sandbox_.work(), environment(), nullptr,
                     {"/bin/sh", "-c", "exec \"$0\" 2>errors.txt", TAMIRO_BINARY});
  session.type("q\n");
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  std::string errors = read_text(sandbox_.work() / "errors.txt");
  EXPECT_EQ(errors.find("cannot show Japanese"), std::string::npos) << errors;
  EXPECT_TRUE(errors.starts_with(expect::banner)) << errors;
}

TEST_F(Latin1Terminal, RedirectedStreamsGetNoHint) {
  RunOptions options;
  options.environment = environment();
  RunResult result = sandbox_.run("q\nY", options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("cannot show Japanese"), std::string::npos) << result.err;
  EXPECT_EQ(after_banner(result), expect::prompt + expect::sj("中断します。\n") + expect::confirm + "y\n");
}

}  // namespace
