// Outside the dialogue (the help, the usage errors, the list modes) every
// stream carries the locale's encoding alone, at a terminal and redirected:
// English ASCII under C.UTF-8, UTF-8 Japanese under ja_JP.UTF-8, Shift_JIS
// Japanese under ja_JP.SJIS.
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
  enum { english, utf8, shift_jis } form;
};
const Locale locales[] = {{"LC_ALL=C.UTF-8", Locale::english},
                          {"LC_ALL=ja_JP.UTF-8", Locale::utf8},
                          {"LC_ALL=ja_JP.SJIS", Locale::shift_jis}};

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
  }
}

class OwnEncoding : public testing::TestWithParam<ModeCase> {};

TEST_P(OwnEncoding, RedirectedStreamsCarryTheLocalesEncodingAlone) {
  const ModeCase& c = GetParam();
  for (const Locale& locale : locales) {
    Sandbox sandbox;
    if (c.with_target) sandbox.write_target(small_spec());
    RunOptions options;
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
    std::vector<std::string> command = {TAMIRO_BINARY};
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

INSTANTIATE_TEST_SUITE_P(Modes, OwnEncoding, testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
