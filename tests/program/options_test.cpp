// --help and --version answer on standard output and never touch kx.exe;
// any other argument is ignored.
#include "program/program_test.h"

namespace {

const std::string usage_english =
    "Usage: tamiro [--help | --version]\n"
    "Edits the configuration block inside kx.exe in the current folder: the\n"
    "nickname and the list of conference and file names. Nothing is written\n"
    "until you type e and confirm with Y.\n"
    "\n"
    "Commands at the prompt (l,i,d,o,n,e,q,?)->:\n"
    "  l[n]  list the definitions from number n on\n"
    "  i[n]  insert a definition before number n\n"
    "  d[n]  delete definition n\n"
    "  o[n]  overwrite definition n\n"
    "  n     change the nickname\n"
    "  e     write kx.exe back and exit\n"
    "  q     quit without writing\n"
    "  ?     show the commands\n"
    "\n"
    "Other arguments are ignored. See man tamiro.\n";

const std::string usage_japanese = expect::sj(
    "使い方: tamiro [--help | --version]\n"
    "カレントディレクトリの kx.exe にある設定ブロック(ニックネームと、\n"
    "会議名とファイル名の定義一覧)を編集します。e を入力して Y で確かめる\n"
    "まで、何も書き込みません。\n"
    "\n"
    "プロンプト (l,i,d,o,n,e,q,?)-> で使えるコマンド:\n"
    "  l[番号]  指定した番号からの定義名一覧を表示します\n"
    "  i[番号]  指定した番号の前に定義を挿入します\n"
    "  d[番号]  指定した番号の定義を削除します\n"
    "  o[番号]  指定した番号の定義を書き換えます\n"
    "  n        ニックネームを変更します\n"
    "  e        kx.exe を書き戻して終了します\n"
    "  q        書き込まずに中断します\n"
    "  ?        コマンドの一覧を表示します\n"
    "\n"
    "ほかの引数は無視します。詳しくは man tamiro を見てください。\n");

RunOptions with(std::vector<std::string> arguments, std::vector<std::string> environment) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.environment = std::move(environment);
  return options;
}

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string out;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase option_cases[] = {
    {"help_in_english", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}, usage_english},
    {"help_in_japanese", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"}, usage_japanese},
    {"help_follows_lc_messages", {"--help"}, {"LC_ALL=", "LC_MESSAGES=ja_JP.SJIS", "LANG=C"}, usage_japanese},
    {"version", {"--version"}, {}, "tamiro " TAMIRO_VERSION "\n"},
    {"version_then_more", {"--version", "--help"}, {}, "tamiro " TAMIRO_VERSION "\n"},
};

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, AnswerOnStandardOutputWithoutTouchingTheTarget) {
  const OptionCase& c = GetParam();
  for (bool with_target : {false, true}) {
    Sandbox sandbox;
    if (with_target) sandbox.write_target(small_spec());
    Bytes before = with_target ? sandbox.target() : Bytes{};
    RunResult result = sandbox.run("q\nY", with(c.arguments, c.environment));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "") << "no banner, no load message";
    EXPECT_EQ(result.out, c.out);
    if (with_target) {
      EXPECT_EQ(sandbox.target(), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, Options, testing::ValuesIn(option_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Options, JapaneseHelpIsWholeShiftJis) {
  Sandbox sandbox;
  RunResult result = sandbox.run("", with({"--help"}, {"LC_ALL=ja_JP.UTF-8"}));
  EXPECT_EQ(result.out, usage_japanese);
}

TEST(Options, OtherArgumentsAreIgnored) {
  for (std::vector<std::string> arguments : {std::vector<std::string>{"-h"}, {"kx.exe"}, {"--helpme", "--help"}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunResult result = sandbox.run("q\nY", with(arguments, {}));
    EXPECT_EQ(after_banner(result), expect::prompt + expect::quit + "y\n") << arguments[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox.target(), target);
  }
}

}  // namespace
