// Outside the dialogue (the help, the usage errors, the list modes) every
// stream carries the locale's encoding alone, at a terminal and redirected:
// English ASCII under C.UTF-8, UTF-8 Japanese under ja_JP.UTF-8, Shift_JIS
// Japanese under ja_JP.SJIS, EUC-JP Japanese under ja_JP.eucJP through the
// bridge (whether or not the locale is generated), and English ASCII where
// the build has no bridge.
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "program/program_test.h"
#include "support/pty_session.h"

namespace {

bool valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead <= 0xF4                     ? 4
                                                                          : 0;
    if (length == 0 || at + length > bytes.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// Shift_JIS that converts to UTF-8 and back to the same bytes.
bool valid_shift_jis(const std::string& bytes) { return to_sjis(from_sjis(bytes)) == bytes && valid_utf8(from_sjis(bytes)); }

// EUC-JP as UTF-8, by the C library's iconv; none where it does not convert.
std::optional<std::string> from_euc_jp(std::string text) {
  iconv_t handle = iconv_open("UTF-8", "EUC-JP");
  if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 2 + 1, '\0');
  char* in = text.data();
  std::size_t in_left = text.size();
  char* next = out.data();
  std::size_t out_left = out.size();
  std::size_t result = iconv(handle, &in, &in_left, &next, &out_left);
  iconv_close(handle);
  if (result == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

bool ascii(std::string_view bytes) {
  for (char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

struct ModeCase {
  const char* name;
  std::vector<std::string> arguments;
  bool with_target;
  const char* english;   // a piece of what is said
  const char* japanese;  // the same, in UTF-8
  const char* editor = "true";
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

const ModeCase mode_cases[] = {
    {"help", {"--help"}, false, "Usage: tamiro", "使い方: tamiro"},
    {"usage_error", {"--bogus"}, false, "unknown option", "不明なオプション"},
    {"dump_without_target", {"--dump"}, false, "cannot open kx.exe: not found", "ＫＸ．ＥＸＥのオープンに失敗"},
    {"load_of_a_missing_text", {"--load", "none.txt"}, true, "cannot read none.txt: not found", "を読み込めません（見つかりません）"},
    {"edit_without_target", {"--edit"}, false, "cannot open kx.exe", "理由：見つかりません"},
    // The problems, the question and the line on the kept text, in one encoding.
    {"edit_asks_again", {"--edit"}, true, "kx.txt:", "テキストを編集し直しますか？ (Y/N):n\n", "echo bogus >>"},
};

struct Locale {
  const char* variable;
  enum { english, utf8, shift_jis, euc_jp } form;
  Program program = Program::usual;
};
const Locale locales[] = {{"LC_ALL=C.UTF-8", Locale::english},
                          {"LC_ALL=ja_JP.UTF-8", Locale::utf8},
                          {"LC_ALL=ja_JP.SJIS", Locale::shift_jis},
                          {"LC_ALL=ja_JP.eucJP", Locale::euc_jp},
                          {"LC_ALL=ja_JP.eucJP", Locale::english, Program::no_bridge}};

// The stream is of the locale's one encoding, and says what the case says.
void expect_one_encoding(const std::string& bytes, const Locale& locale, const ModeCase& c, const char* where) {
  switch (locale.form) {
    case Locale::english:
      EXPECT_TRUE(ascii(bytes)) << where;
      EXPECT_NE(bytes.find(c.english), std::string::npos) << where << "\n" << bytes;
      break;
    case Locale::utf8:
      EXPECT_TRUE(valid_utf8(bytes)) << where;
      EXPECT_NE(bytes.find(c.japanese), std::string::npos) << where << "\n" << bytes;
      break;
    case Locale::shift_jis:
      EXPECT_TRUE(valid_shift_jis(bytes)) << where;
      EXPECT_NE(bytes.find(to_sjis(c.japanese)), std::string::npos) << where;
      break;
    case Locale::euc_jp: {
      std::optional<std::string> utf8 = from_euc_jp(bytes);
      ASSERT_TRUE(utf8) << where << ": not EUC-JP";
      EXPECT_NE(utf8->find(c.japanese), std::string::npos) << where << "\n" << *utf8;
      EXPECT_NE(*utf8, bytes) << where << ": no Japanese went through the bridge";
      break;
    }
  }
}

class OwnEncoding : public testing::TestWithParam<ModeCase> {};

TEST_P(OwnEncoding, RedirectedStreamsCarryTheLocalesEncodingAlone) {
  const ModeCase& c = GetParam();
  for (const Locale& locale : locales) {
    Sandbox sandbox;
    if (c.with_target) sandbox.write_target(small_spec());
    RunOptions options;
    options.program = locale.program;
    options.arguments = c.arguments;
    options.environment = {locale.variable, std::string("VISUAL=") + c.editor, "HOME=" + sandbox.work().string()};
    RunResult result = sandbox.run("n", options);
    expect_one_encoding(result.out + result.err, locale, c, locale.variable);
  }
}

TEST_P(OwnEncoding, ATerminalGetsTheSameEncoding) {
  const ModeCase& c = GetParam();
  for (const Locale& locale : locales) {
    Sandbox sandbox;
    if (c.with_target) sandbox.write_target(small_spec());
    std::vector<std::string> command = {locale.program == Program::no_bridge ? TAMIRO_NO_BRIDGE_BINARY : TAMIRO_BINARY};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    PtySession session(sandbox.work(),
                       {locale.variable, "TERM=xterm", std::string("VISUAL=") + c.editor, "PATH=/usr/bin:/bin",
                        "HOME=" + sandbox.work().string()},
                       nullptr, command);
    if (session.waits_for_single_keys()) session.type("n");
    session.wait_exit();
    expect_one_encoding(session.screen(), locale, c, locale.variable);
  }
}

// Under an EUC-JP locale the help and a usage error are the Japanese ones,
// byte for byte through the bridge; without the bridge they are the English
// ones, with their usual status, never status 1.
TEST(OwnEncodingEucJp, HelpAndUsageGoThroughTheBridgeOrFallBackToEnglish) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, {"--bogus"}}) {
    auto run = [&](const char* locale, Program program) {
      Sandbox sandbox;
      RunOptions options;
      options.program = program;
      options.arguments = arguments;
      options.environment = {locale};
      return sandbox.run("", options);
    };
    RunResult japanese = run("LC_ALL=ja_JP.UTF-8", Program::usual);
    RunResult english = run("LC_ALL=C.UTF-8", Program::usual);
    RunResult bridged = run("LC_ALL=ja_JP.eucJP", Program::usual);
    RunResult unbridged = run("LC_ALL=ja_JP.eucJP", Program::no_bridge);
    EXPECT_EQ(from_euc_jp(bridged.out), japanese.out) << arguments[0];
    EXPECT_EQ(from_euc_jp(bridged.err), japanese.err) << arguments[0];
    EXPECT_NE(bridged.out + bridged.err, japanese.out + japanese.err) << arguments[0];
    EXPECT_EQ(bridged.status, japanese.status) << arguments[0];
    EXPECT_EQ(unbridged.out, english.out) << arguments[0];
    EXPECT_EQ(unbridged.err, english.err) << arguments[0];
    EXPECT_EQ(unbridged.status, english.status) << arguments[0];
  }
}

// A list text's problem, with its line under it, goes through the bridge
// too: the same bytes as under ja_JP.UTF-8, in EUC-JP, and nothing written.
TEST(OwnEncodingEucJp, ProblemAndItsLineGoThroughTheBridge) {
  Sandbox sandbox;
  Bytes before = sandbox.write_target(small_spec());
  std::string text = (sandbox.work().parent_path() / "list.txt").string();
  write_file(text, "nickname\tTARO\ndefinition\t雑談\\q\tCHAT.TXT\n");
  auto run = [&](const char* locale) {
    RunOptions options;
    options.arguments = {"--load", text};
    options.environment = {locale};
    return sandbox.run("", options);
  };
  RunResult japanese = run("LC_ALL=ja_JP.UTF-8");
  RunResult bridged = run("LC_ALL=ja_JP.eucJP");
  EXPECT_EQ(japanese.status, 2);
  EXPECT_EQ(bridged.status, 2);
  EXPECT_NE(japanese.err.find("  | definition\\t雑談\\q\\tCHAT.TXT\n"), std::string::npos) << japanese.err;
  EXPECT_EQ(from_euc_jp(bridged.err), japanese.err);
  EXPECT_EQ(sandbox.target(), before);
}

// Without the bridge the problem is said in English, and its line shows
// each byte beyond ASCII as "?": no byte of another set reaches the stream.
TEST(OwnEncodingEucJp, ProblemAndItsLineWithoutTheBridgeAreAscii) {
  Sandbox sandbox;
  Bytes before = sandbox.write_target(small_spec());
  std::string text = (sandbox.work().parent_path() / "list.txt").string();
  write_file(text, "nickname\tTARO\ndefinition\t雑談\\q\tCHAT.TXT\n");
  RunOptions options;
  options.program = Program::no_bridge;
  options.arguments = {"--load", text};
  options.environment = {"LC_ALL=ja_JP.eucJP"};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("  | definition\\t????\\q\\tCHAT.TXT\n"), std::string::npos) << result.err;
  for (char byte : result.err) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << result.err;
  EXPECT_EQ(sandbox.target(), before);
}

// --edit under an EUC-JP locale hands the editor the UTF-8 text and says
// so, in EUC-JP; the text the editor saved loads back.
TEST(OwnEncodingEucJp, EditHandsTheEditorUtf8AndLoadsItBack) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunOptions options;
  options.arguments = {"--edit"};
  options.environment = {"LC_ALL=ja_JP.eucJP", "VISUAL=sed -i s/TARO/JIRO/", "HOME=" + sandbox.work().string()};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(from_euc_jp(result.err), "tamiro: エディターに渡すテキストは、1 行目のとおり UTF-8 です。\n"
                                     "tamiro: エディター（sed -i s/TARO/JIRO/）がファイルを閉じるのを待っています。\n"
                                     "tamiro: 1 件の項目を変更して保存しました。\n");
  EXPECT_EQ(sandbox.target(), built([](TargetSpec& spec) { spec.nickname = "JIRO"; }));
}

INSTANTIATE_TEST_SUITE_P(Modes, OwnEncoding, testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
