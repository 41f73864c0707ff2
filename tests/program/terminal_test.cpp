// The program at a real (pseudo-)terminal: single keys without echo, UTF-8
// on screen, Japanese typed in UTF-8 and stored as Shift_JIS, and the
// terminal given back whole.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "program/program_test.h"
#include "support/pty_session.h"

namespace {

const std::vector<std::string> utf8_terminal = {"LANG=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin"};
const std::string utf8_prompt = "(l,i,d,o,n,e,q,?)->";
const std::string confirm_utf8 = "よろしいですか？ (Y/N):";

// What a program that crashed in raw mode leaves behind.
termios raw_settings() {
  int master = -1;
  int slave = -1;
  termios raw{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &raw);
    close(master);
    close(slave);
  }
  cfmakeraw(&raw);
  return raw;
}

// At the prompt: asks to quit and waits until the question reads one key.
bool asks_to_quit(PtySession& session) {
  session.type("q\n");
  return session.wait_for("中断します。\n" + confirm_utf8) && session.waits_for_single_keys();
}

class Terminal : public testing::Test {
 protected:
  void SetUp() override { sandbox.write_target(build_target(small_spec()).bytes); }
  Sandbox sandbox;
};

TEST_F(Terminal, BannerAndMessagesAreReadableUtf8) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for("ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n")) << session.screen();
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("?\n");
  EXPECT_TRUE(session.wait_for("e\t\tＫＸ．ＥＸＥを書き戻して終了します。\n")) << session.screen();
}

TEST_F(Terminal, CLocaleCountsAsUtf8) {
  PtySession session(sandbox.work(), {"LC_ALL=C", "TERM=xterm"});
  EXPECT_TRUE(session.wait_for("ＴＡＭＩＲＯ")) << session.screen();
}

TEST_F(Terminal, QuitTakesOneKeyWithoutEnterOrEcho) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  ASSERT_TRUE(asks_to_quit(session)) << session.screen();
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0);
  std::string shown = session.screen();
  EXPECT_EQ(shown.substr(shown.size() - confirm_utf8.size() - 2), confirm_utf8 + "y\n") << "the key is not echoed";
}

TEST_F(Terminal, HalfWidthKatakanaNIsYes) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  ASSERT_TRUE(asks_to_quit(session)) << session.screen();
  session.type("ﾝ");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
}

TEST_F(Terminal, KeysTypedAheadAnswerInOrder) {
  PtySession session(sandbox.work(), utf8_terminal);
  session.type("q\nNq\nY");  // all of it before the first prompt
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  EXPECT_NE(session.screen().find(confirm_utf8 + "n\nコマンドを取りやめました。\n"), std::string::npos);
}

TEST_F(Terminal, CursorKeyIsNoAndLeavesNothingBehind) {
  for (const char* key : {"\x1b[A", "\x1bOP", "\x1b[15~", "日"}) {
    PtySession session(sandbox.work(), utf8_terminal);
    ASSERT_TRUE(session.wait_for(utf8_prompt));
    ASSERT_TRUE(asks_to_quit(session)) << session.screen();
    session.type(key);
    ASSERT_TRUE(session.wait_for("n\nコマンドを取りやめました。\n\n" + utf8_prompt)) << session.screen();
    // Were any byte of the key left, this line would not start with q.
    session.type("q\n");
    ASSERT_TRUE(session.wait_for(confirm_utf8));
    session.type("y");
    EXPECT_EQ(session.wait_exit(), 0) << session.screen();
  }
}

TEST_F(Terminal, CtrlCAtAQuestionEndsTheRunAndGivesTheTerminalBack) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  termios before = session.settings();
  ASSERT_TRUE(asks_to_quit(session)) << session.screen();
  session.type("\x03");
  EXPECT_EQ(session.wait_exit(), -SIGINT);
  termios after = session.settings();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

TEST_F(Terminal, JapaneseTypedInUtf8IsStoredAsShiftJisAndListedAligned) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("i3\n");
  ASSERT_TRUE(session.wait_for("会議名を入力してください。\n:"));
  session.type("日本語の会議\n");
  ASSERT_TRUE(session.wait_for("ファイル名を入力してください。\n:"));
  session.type("NIHONGO.TXT\n");
  ASSERT_TRUE(session.wait_for("会議名　　：日本語の会議\nファイル名：NIHONGO.TXT\n(Y/N):")) << session.screen();
  session.type("y");
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("l3\n");
  // 日本語の会議 is 12 Shift_JIS bytes and 12 columns: 18 spaces pad it to 30.
  ASSERT_TRUE(session.wait_for("  3:\t日本語の会議" + std::string(18, ' ') + " :NIHONGO.TXT \n")) << session.screen();
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("e\n");
  ASSERT_TRUE(session.wait_for(confirm_utf8));
  session.type("Y");
  ASSERT_EQ(session.wait_exit(), 0) << session.screen();

  BuiltTarget original = build_target(small_spec());
  Bytes saved = sandbox.target();
  std::string slot(saved.begin() + static_cast<std::ptrdiff_t>(slot_offset(original, 3)),
                   saved.begin() + static_cast<std::ptrdiff_t>(slot_offset(original, 3) + slot_field::size));
  EXPECT_EQ(slot.substr(0, 13), to_sjis("日本語の会議") + std::string(1, '\0'));
  EXPECT_EQ(slot.substr(31, 12), std::string("NIHONGO.TXT") + '\0');
}

TEST_F(Terminal, LimitsCountShiftJisBytesNotUtf8Bytes) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("n\n");
  ASSERT_TRUE(session.wait_for("８字までです。）\n:"));
  session.type("山田太郎\n");  // 12 bytes of UTF-8, 8 of Shift_JIS
  EXPECT_TRUE(session.wait_for("山田太郎 : これでよろしいですか？ (Y/N):")) << session.screen();
}

TEST_F(Terminal, CharacterShiftJisCannotHoldIsRefusedAndAskedAgain) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("n\n");
  ASSERT_TRUE(session.wait_for("８字までです。）\n:"));
  session.type("😀\n");
  ASSERT_TRUE(session.wait_for("シフトJISで表せない文字が含まれています。入力し直してください。\n:")) << session.screen();
  session.type("\n");  // an empty line cancels
  ASSERT_TRUE(session.wait_for("コマンドを取りやめました。\n"));
  session.type("q\n");
  ASSERT_TRUE(session.wait_for(confirm_utf8));
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0);
  EXPECT_EQ(sandbox.target(), build_target(small_spec()).bytes);
}

// The listing pads by bytes, so each byte shown must take one column: a byte
// that does not decode shows as a narrow "?", a double-byte code without a
// character as the wide "〓". Every " :" then stands in the same column.
TEST_F(Terminal, FieldBytesThatAreNotShiftJisKeepTheColumns) {
  TargetSpec spec = small_spec();
  spec.definitions[0].conference_name = "A\xFF\xFD" "B";   // two bytes that are no Shift_JIS
  spec.definitions[1].conference_name = "C\x85\x40" "D";   // a code with no character
  spec.definitions[2].file_name = "\x81";                  // a lead byte cut off by the NUL
  sandbox.write_target(build_target(spec).bytes);
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("l\n");
  std::string pad(26, ' ');
  EXPECT_TRUE(session.wait_for("  0:\tA??B" + pad + " :A.TXT       \n"
                               "  1:\tC〓D" + pad + " :B.TXT       \n"
                               "  2:\tCCC" + std::string(27, ' ') + " :?           \n"))
      << session.screen();
}

TEST_F(Terminal, LongTypedLineIsTooLongNotUnconvertible) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("i\n");
  ASSERT_TRUE(session.wait_for("会議名を入力してください。\n:"));
  std::string kanji;
  for (int i = 0; i < 150; ++i) kanji += "漢";  // 450 bytes of UTF-8, cut inside a character
  session.type(kanji + "\n");
  EXPECT_TRUE(session.wait_for("会議名が長すぎます。最大 30 にしてください。\n会議名を入力してください。\n:"))
      << session.screen();
  EXPECT_EQ(session.screen().find("シフトJIS"), std::string::npos);
}

// A character Shift_JIS cannot hold counts only inside the 80 bytes a line keeps.
TEST_F(Terminal, UnconvertibleCharacterPastTheKeptBytesIsCutOff) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("i\n");
  ASSERT_TRUE(session.wait_for("会議名を入力してください。\n:"));
  session.type(std::string(40, 'x') + std::string(20, 'y') + "漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢😀\n");
  EXPECT_TRUE(session.wait_for("会議名が長すぎます。")) << session.screen();
  EXPECT_EQ(session.screen().find("シフトJIS"), std::string::npos);
}

// glibc has no Shift_JIS locale; the name alone chooses a Shift_JIS terminal.
TEST_F(Terminal, ShiftJisLocaleNameMeansNoConversion) {
  for (const char* lang : {"LANG=ja_JP.SJIS", "LANG=ja_JP.Shift_JIS", "LC_ALL=ja_JP.cp932"}) {
    Sandbox fresh;
    fresh.write_target(build_target(small_spec()).bytes);
    PtySession session(fresh.work(), {lang, "TERM=xterm"});
    ASSERT_TRUE(session.wait_for(to_sjis("ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n"))) << lang << session.screen();
    ASSERT_TRUE(session.wait_for(utf8_prompt));
    session.type("n\n");
    ASSERT_TRUE(session.wait_for(to_sjis("８字までです。）\n:")));
    session.type(to_sjis("山田太郎") + "\n");
    ASSERT_TRUE(session.wait_for(to_sjis("山田太郎 : これでよろしいですか？ (Y/N):"))) << lang;
    ASSERT_TRUE(session.waits_for_single_keys());
    session.type("y");
    ASSERT_TRUE(session.wait_for(utf8_prompt));
    session.type("e\n");
    ASSERT_TRUE(session.wait_for(to_sjis("よろしいですか？ (Y/N):")));
    session.type("Y");
    ASSERT_EQ(session.wait_exit(), 0) << lang;
    TargetSpec named = small_spec();
    named.nickname = to_sjis("山田太郎");
    EXPECT_EQ(fresh.target(), build_target(named).bytes) << lang;
  }
}

// Started without a job-control shell (its own session, as under tmux new or
// ssh -t), the process group is orphaned: the kernel drops the stop.
TEST_F(Terminal, CtrlZThatDoesNotStopKeepsSingleKeys) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  ASSERT_TRUE(asks_to_quit(session)) << session.screen();
  session.type("\x1a");
  usleep(300000);
  EXPECT_TRUE(session.waits_for_single_keys()) << "single-key mode is back";
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0) << session.screen();
}

// A terminal left raw by another program: Enter still ends a line, and the
// raw settings are what the user gets back.
TEST_F(Terminal, RawTerminalStillTakesLinesAndIsGivenBackRaw) {
  termios raw = raw_settings();
  PtySession session(sandbox.work(), utf8_terminal, &raw);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  termios during = session.settings();
  EXPECT_NE(during.c_lflag & ICANON, 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  session.type("?\r");  // what Enter sends
  ASSERT_TRUE(session.wait_for("q\t\t中断します。\n")) << session.screen();
  session.type("q\r");
  ASSERT_TRUE(session.wait_for(confirm_utf8));
  ASSERT_TRUE(session.waits_for_single_keys());
  session.type("Y");
  ASSERT_EQ(session.wait_exit(), 0) << session.screen();
  termios after = session.settings();
  EXPECT_EQ(after.c_lflag, raw.c_lflag);
  EXPECT_EQ(after.c_iflag, raw.c_iflag);
  EXPECT_EQ(after.c_oflag, raw.c_oflag);
}

TEST_F(Terminal, CtrlCAtALinePromptGivesARawTerminalBack) {
  termios raw = raw_settings();
  PtySession session(sandbox.work(), utf8_terminal, &raw);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("\x03");
  EXPECT_EQ(session.wait_exit(), -SIGINT);
  EXPECT_EQ(session.settings().c_lflag, raw.c_lflag);
}

}  // namespace
