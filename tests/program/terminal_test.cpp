// The program at a real (pseudo-)terminal: single keys without echo, UTF-8
// on screen, Japanese typed in UTF-8 and stored as Shift_JIS, and the
// terminal given back whole.
#include <termios.h>
#include <unistd.h>

#include "program/program_test.h"
#include "support/pty_session.h"

namespace {

const std::vector<std::string> utf8_terminal = {"LANG=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin"};
const std::string utf8_prompt = "(l,i,d,o,n,e,q,?)->";
const std::string confirm_utf8 = "よろしいですか？ (Y/N):";

// The program prints the question, then switches the terminal.
bool waits_for_single_keys(const PtySession& session) {
  for (int tries = 0; tries < 200; ++tries) {
    if ((session.settings().c_lflag & (ICANON | ECHO)) == 0) return true;
    usleep(10000);
  }
  return false;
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
  session.type("q\n");
  ASSERT_TRUE(session.wait_for("中断します。\n" + confirm_utf8));
  ASSERT_TRUE(waits_for_single_keys(session));
  session.type("Y");
  EXPECT_EQ(session.wait_exit(), 0);
  std::string shown = session.screen();
  EXPECT_EQ(shown.substr(shown.size() - confirm_utf8.size() - 2), confirm_utf8 + "y\n") << "the key is not echoed";
}

TEST_F(Terminal, HalfWidthKatakanaNIsYes) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("q\n");
  ASSERT_TRUE(session.wait_for(confirm_utf8));
  ASSERT_TRUE(waits_for_single_keys(session));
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
    session.type("q\n");
    ASSERT_TRUE(session.wait_for(confirm_utf8));
    ASSERT_TRUE(waits_for_single_keys(session));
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
  session.type("q\n");
  ASSERT_TRUE(session.wait_for(confirm_utf8));
  ASSERT_TRUE(waits_for_single_keys(session)) << "one key, without echo";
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
                   saved.begin() + static_cast<std::ptrdiff_t>(slot_offset(original, 3)) + 44);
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

TEST_F(Terminal, FieldBytesThatAreNotShiftJisShowAReplacement) {
  TargetSpec spec = small_spec();
  spec.definitions[0].conference_name = "A\xFF\xFD" "B";
  sandbox.write_target(build_target(spec).bytes);
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("l\n");
  EXPECT_TRUE(session.wait_for("  0:\tA\uFFFD\uFFFDB" + std::string(26, ' ') + " :A.TXT")) << session.screen();
}

}  // namespace
