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

// --- sessions as rows of steps ------------------------------------------------

// One thing a person at the terminal does, or sees.
struct Step {
  enum Kind { see, type, single_keys, never_seen, screen_ends /* checked after the end */ } kind;
  std::string text;
};
Step see(std::string text) { return {Step::see, std::move(text)}; }
Step type(std::string keys) { return {Step::type, std::move(keys)}; }
Step single_keys() { return {Step::single_keys, {}}; }
Step never_seen(std::string text) { return {Step::never_seen, std::move(text)}; }
Step screen_ends(std::string text) { return {Step::screen_ends, std::move(text)}; }

// At the prompt: asks to quit and waits until the question reads one key.
const std::vector<Step> quit_asked = {see(utf8_prompt), type("q\n"), see("中断します。\n" + confirm_utf8),
                                      single_keys()};

std::vector<Step> then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// A cursor or function key, or a character, answers no, and no byte of it is
// left for the next line: were one left, that line would not start with q.
std::vector<Step> key_answers_no(const std::string& key) {
  return then(quit_asked, {type(key), see("n\nコマンドを取りやめました。\n\n" + utf8_prompt), type("q\n"),
                           see(confirm_utf8), type("y")});
}

const std::string kanji_150 = [] {
  std::string kanji;
  for (int i = 0; i < 150; ++i) kanji += "漢";  // 450 bytes of UTF-8, cut inside a character
  return kanji;
}();

struct TerminalCase {
  const char* name;
  std::vector<std::string> environment;
  std::vector<Step> steps;
  int exit_status;  // after the steps; no_exit: the session is left to end with the test
};
constexpr int no_exit = 1000;

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

const TerminalCase terminal_cases[] = {
    {"banner_and_messages_are_readable_utf8", utf8_terminal,
     {see("ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n"), see(utf8_prompt), type("?\n"),
      see("e\t\tＫＸ．ＥＸＥを書き戻して終了します。\n")},
     no_exit},
    {"c_locale_counts_as_utf8", {"LC_ALL=C", "TERM=xterm"}, {see("ＴＡＭＩＲＯ")}, no_exit},
    {"quit_takes_one_key_without_enter_or_echo", utf8_terminal,
     then(quit_asked, {type("Y"), screen_ends(confirm_utf8 + "y\n")}), 0},
    {"half_width_katakana_n_is_yes", utf8_terminal, then(quit_asked, {type("ﾝ")}), 0},
    // What the Y key gives with an input method on.
    {"full_width_small_y_is_yes", utf8_terminal, then(quit_asked, {type("ｙ"), screen_ends("y\n")}), 0},
    {"full_width_capital_y_is_yes", utf8_terminal, then(quit_asked, {type("Ｙ"), screen_ends("y\n")}), 0},
    {"hiragana_n_is_yes", utf8_terminal, then(quit_asked, {type("ん")}), 0},
    {"katakana_n_is_yes", utf8_terminal, then(quit_asked, {type("ン")}), 0},
    {"full_width_y_on_a_shift_jis_terminal_is_yes", {"LANG=ja_JP.SJIS", "TERM=xterm"},
     {see(utf8_prompt), type("q\n"), see(to_sjis("中断します。\n")), single_keys(), type(to_sjis("ｙ"))}, 0},
    {"full_width_n_is_no", utf8_terminal,
     then(quit_asked, {type("ｎ"), see("n\nコマンドを取りやめました。\n\n" + utf8_prompt), type("q\n"),
                       see(confirm_utf8), type("y")}),
     0},
    {"keys_typed_ahead_answer_in_order", utf8_terminal,
     {type("q\nNq\nY"), see(confirm_utf8 + "n\nコマンドを取りやめました。\n")}, 0},
    // Alone, Esc is a key of its own, not the start of one with the next.
    {"lone_escape_is_no", utf8_terminal, key_answers_no("\x1b"), 0},
    {"cursor_up_is_no", utf8_terminal, key_answers_no("\x1b[A"), 0},
    {"function_key_f1_is_no", utf8_terminal, key_answers_no("\x1bOP"), 0},
    {"function_key_f5_is_no", utf8_terminal, key_answers_no("\x1b[15~"), 0},
    {"kanji_key_is_no", utf8_terminal, key_answers_no("日"), 0},
    {"limits_count_shift_jis_bytes_not_utf8_bytes", utf8_terminal,
     {see(utf8_prompt), type("n\n"), see("８字までです。）\n:"), type("山田太郎\n"),  // 12 bytes of UTF-8, 8 of Shift_JIS
      see("山田太郎 : これでよろしいですか？ (Y/N):")},
     no_exit},
    {"character_shift_jis_cannot_hold_is_refused_and_asked_again", utf8_terminal,
     {see(utf8_prompt), type("n\n"), see("８字までです。）\n:"), type("😀\n"),
      see("Shift_JIS で表せない文字が含まれています。入力し直してください。\n:"), type("\n"),  // an empty line cancels
      see("コマンドを取りやめました。\n"), type("q\n"), see(confirm_utf8), type("Y")},
     0},
    // A line whose own end falls inside a character is refused as the same
    // bytes anywhere else in it are; nothing of it is stored.
    {"line_ending_inside_a_character_is_refused_and_asked_again", utf8_terminal,
     {see(utf8_prompt), type("n\n"), see("８字までです。）\n:"), type("AB\xE3\x81\n"),
      see("Shift_JIS で表せない文字が含まれています。入力し直してください。\n:"), type("\n"),
      see("コマンドを取りやめました。\n"), type("q\n"), see(confirm_utf8), type("Y")},
     0},
    // At a Shift_JIS terminal the bytes go in as typed, but not half a character.
    {"line_ending_after_a_lead_byte_at_a_shift_jis_terminal_is_refused", {"LANG=ja_JP.SJIS", "TERM=xterm"},
     {see(utf8_prompt), type("n\n"), see(to_sjis("８字までです。）\n:")), type("AB\x93\n"),
      see(to_sjis("Shift_JIS で表せない文字が含まれています。入力し直してください。\n:")), type("A\x93\xFA\n"),
      see("A\x93\xFA" + to_sjis(" : これでよろしいですか？ (Y/N):")), type("n"),
      see(to_sjis("コマンドを取りやめました。\n")), type("q\n"), see(to_sjis(confirm_utf8)), type("Y")},
     0},
    // An overlong form of r is no r: taro typed so is refused, not stored.
    {"overlong_utf8_is_refused", utf8_terminal,
     {see(utf8_prompt), type("n\n"), see("８字までです。）\n:"), type("ta\xE0\x81\xB2o\n"),
      see("Shift_JIS で表せない文字が含まれています。入力し直してください。\n:"), type("\n"),
      see("コマンドを取りやめました。\n"), type("q\n"), see(confirm_utf8), type("Y")},
     0},
    {"long_typed_line_is_too_long_not_unconvertible", utf8_terminal,
     {see(utf8_prompt), type("i\n"), see("会議名を入力してください。\n:"), type(kanji_150 + "\n"),
      see("会議名が長すぎます。最大 30 にしてください。\n会議名を入力してください。\n:"), never_seen("Shift_JIS で表せない")},
     no_exit},
    // A character Shift_JIS cannot hold counts only inside the 80 bytes a line keeps.
    {"unconvertible_character_past_the_kept_bytes_is_cut_off", utf8_terminal,
     {see(utf8_prompt), type("i\n"), see("会議名を入力してください。\n:"),
      type(std::string(40, 'x') + std::string(20, 'y') + "漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢😀\n"),
      see("会議名が長すぎます。"), never_seen("Shift_JIS で表せない")},
     no_exit},
};

class TerminalSession : public testing::TestWithParam<TerminalCase> {};

// Each row runs on the small target; a row that ends the program leaves the
// file as it was.
TEST_P(TerminalSession, ShowsWhatTheRowSays) {
  const TerminalCase& c = GetParam();
  Sandbox sandbox;
  Bytes original = sandbox.write_target(small_spec());
  PtySession session(sandbox.work(), c.environment);
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::see:
        ASSERT_TRUE(session.wait_for(step.text)) << "never came: " << step.text << "\n" << session.screen();
        break;
      case Step::type:
        session.type(step.text);
        break;
      case Step::single_keys:
        ASSERT_TRUE(session.waits_for_single_keys()) << session.screen();
        break;
      case Step::never_seen:
        EXPECT_EQ(session.screen().find(step.text), std::string::npos) << session.screen();
        break;
      case Step::screen_ends:
        break;  // once the program has ended
    }
  }
  if (c.exit_status == no_exit) return;
  EXPECT_EQ(session.wait_exit(), c.exit_status) << session.screen();
  EXPECT_EQ(sandbox.target(), original);
  std::string shown = session.screen();
  for (const Step& step : c.steps) {
    if (step.kind != Step::screen_ends) continue;
    ASSERT_GE(shown.size(), step.text.size());
    EXPECT_EQ(shown.substr(shown.size() - step.text.size()), step.text) << "the key is not echoed";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TerminalSession, testing::ValuesIn(terminal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class Terminal : public testing::Test {
 protected:
  void SetUp() override { sandbox.write_target(build_target(small_spec()).bytes); }
  Sandbox sandbox;
};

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

// What input methods type for ～ ∥ ― ￠ ￡ ￢ －: each is stored as the code of
// the Shift_JIS character, and shown again as that character.
TEST_F(Terminal, InputOnlyCharactersTypedInUtf8AreStoredAsTheirShiftJisCodes) {
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("i3\n");
  ASSERT_TRUE(session.wait_for("会議名を入力してください。\n:"));
  session.type("\u301C\u2016\u2014\u00A2\u00A3\u00AC\u2212\n");
  ASSERT_TRUE(session.wait_for("ファイル名を入力してください。\n:"));
  session.type("TYPED.TXT\n");
  ASSERT_TRUE(session.wait_for("会議名　　：\uFF5E\u2225\u2015\uFFE0\uFFE1\uFFE2\uFF0D\nファイル名：TYPED.TXT\n(Y/N):"))
      << session.screen();
  session.type("y");
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("e\n");
  ASSERT_TRUE(session.wait_for(confirm_utf8));
  session.type("Y");
  ASSERT_EQ(session.wait_exit(), 0) << session.screen();

  BuiltTarget original = build_target(small_spec());
  Bytes saved = sandbox.target();
  std::string slot(saved.begin() + static_cast<std::ptrdiff_t>(slot_offset(original, 3)),
                   saved.begin() + static_cast<std::ptrdiff_t>(slot_offset(original, 3) + 15));
  EXPECT_EQ(slot, std::string("\x81\x60\x81\x61\x81\x5C\x81\x91\x81\x92\x81\xCA\x81\x7C") + '\0');
}

// A UTF-8 terminal shows the character of any of its codes: ED D1, the
// NEC-selected code of 樰, as 樰, and half-width katakana as such.
TEST_F(Terminal, EveryCodeOfACharacterIsShownAsThatCharacter) {
  TargetSpec spec = small_spec();
  spec.definitions[0].conference_name = "\xED\xD1\xFA\xED";  // 樰 twice
  spec.definitions[1].conference_name = "\xB6\xC5";            // ｶﾅ
  sandbox.write_target(build_target(spec).bytes);
  PtySession session(sandbox.work(), utf8_terminal);
  ASSERT_TRUE(session.wait_for(utf8_prompt));
  session.type("l\n");
  EXPECT_TRUE(session.wait_for("  0:\t樰樰" + std::string(26, ' ') + " :A.TXT       \n"
                               "  1:\tｶﾅ" + std::string(28, ' ') + " :B.TXT       \n"))
      << session.screen();
}

// The listing pads by bytes, so each byte shown must take one column: a byte
// that does not decode shows as a narrow "?", a double-byte code without a
// character as the wide "〓". Every " :" then stands in the same column, at a
// UTF-8 terminal and at a Shift_JIS one, which gets no raw gap byte either
// (the lines are matched byte for byte).
TEST_F(Terminal, FieldBytesThatAreNotShiftJisKeepTheColumns) {
  TargetSpec spec = small_spec();
  spec.definitions[0].conference_name = "A\xFF\xFD" "B";   // two bytes that are no Shift_JIS
  spec.definitions[1].conference_name = "C\x85\x40" "D";   // a code with no character
  spec.definitions[2].file_name = "\x81";                  // a lead byte cut off by the NUL
  spec.definitions.push_back({"\x80\xA0\x81\x20", "E.TXT"});  // gap bytes, a lead byte that nothing trails
  sandbox.write_target(build_target(spec).bytes);
  struct Case {
    std::vector<std::string> environment;
    std::string geta;
  };
  for (const Case& c : {Case{utf8_terminal, "〓"}, Case{{"LANG=ja_JP.SJIS", "TERM=xterm"}, "\x81\xAC"}}) {
    PtySession session(sandbox.work(), c.environment);
    ASSERT_TRUE(session.wait_for(utf8_prompt));
    session.type("l\n");
    std::string pad(26, ' ');
    EXPECT_TRUE(session.wait_for("  0:\tA??B" + pad + " :A.TXT       \n"
                                 "  1:\tC" + c.geta + "D" + pad + " :B.TXT       \n"
                                 "  2:\tCCC" + std::string(27, ' ') + " :?           \n"
                                 "  3:\t??? " + pad + " :E.TXT       \n"))
        << c.environment.front() << "\n" << session.screen();
  }
}

// Stored bytes that would act on a terminal (an escape sequence, a bell,
// DEL, a carriage return) show as "?", each one column: a kx.exe from
// elsewhere cannot clear the screen or move the cursor, at a UTF-8 terminal
// or a Shift_JIS one alike.
TEST_F(Terminal, FieldBytesThatWouldActOnTheTerminalShowAsQuestionMarks) {
  TargetSpec spec = small_spec();
  spec.definitions[0].conference_name = "A\x1b[2JB";
  spec.definitions[1].conference_name = "C\x07\x7f\r\x1F" "D";
  sandbox.write_target(build_target(spec).bytes);
  for (std::vector<std::string> terminal : {utf8_terminal, std::vector<std::string>{"LANG=ja_JP.SJIS", "TERM=xterm"}}) {
    PtySession session(sandbox.work(), terminal);
    ASSERT_TRUE(session.wait_for(utf8_prompt)) << terminal.front();
    session.type("l\n");
    EXPECT_TRUE(session.wait_for("  0:\tA?[2JB" + std::string(24, ' ') + " :A.TXT       \n"
                                 "  1:\tC????D" + std::string(24, ' ') + " :B.TXT       \n"))
        << terminal.front() << session.screen();
    EXPECT_EQ(session.screen().find('\x1b'), std::string::npos) << terminal.front();
    EXPECT_EQ(session.screen().find('\x07'), std::string::npos) << terminal.front();
  }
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
