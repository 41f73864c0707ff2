// --help and --version answer on standard output and never touch kx.exe; a
// command line that asks for anything else tamiro does not do is refused.
#include "program/program_test.h"

namespace {

const std::string usage_english =
    "Usage: tamiro [-h | --help | --version | --dump | --load FILE | --edit]\n"
    "              [--] [PATH]\n"
    "Edits the configuration block inside kx.exe: the nickname and the list of\n"
    "conference and file names. PATH is kx.exe itself, a file of another name,\n"
    "or the directory that holds kx.exe; without PATH, kx.exe in the current\n"
    "directory. A name in capitals, such as KX.EXE, is found too. Nothing is\n"
    "written until you type e and answer the confirmation with Y.\n"
    "\n"
    "Commands at the prompt (l,i,d,o,n,e,q,?)->; numbers count from 0, and a\n"
    "missing number means 0:\n"
    "  l[n]  list the definitions from number n on\n"
    "  i[n]  insert a definition before number n\n"
    "  d[n]  delete definition n\n"
    "  o[n]  overwrite definition n\n"
    "  n     change the nickname\n"
    "  e     write kx.exe back and exit\n"
    "  q     quit without writing\n"
    "  ?     show the commands\n"
    "\n"
    "Options:\n"
    "  -h, --help   print this usage and exit\n"
    "  --version    print the version, the copyright and the licence, and exit\n"
    "  --           end the options, for a path that starts with -\n"
    "A long option may be cut to a prefix that no other option starts with, and\n"
    "--load FILE may be written --load=FILE.\n"
    "\n"
    "The list as text, in UTF-8 (or Shift_JIS under a Shift_JIS locale):\n"
    "  --dump       print the nickname and the definitions, one per line\n"
    "  --load FILE  check a text as a whole and save it (- for standard input)\n"
    "  --edit       edit the text in $VISUAL or $EDITOR, then check and save it\n"
    "\n"
    "Exit status:\n"
    "  0  done; in the list modes also when nothing changes, or when cancelled\n"
    "  1  kx.exe not loaded; input ended; a save failed or refused; editor failed;\n"
    "     no converter for the terminal's character set\n"
    "  2  a command line or a text tamiro does not take; nothing is written\n"
    "  3  done, but some output was lost or the disk did not confirm the save,\n"
    "     or a set-id bit or a capability was lost in a rewrite in place\n"
    "  If a signal ends --edit, tamiro ends by the same signal.\n"
    "\n"
    "For details, see man tamiro.\n";

// In the user's encoding, on every stream: UTF-8 here, Shift_JIS under a
// Shift_JIS locale.
const std::string usage_japanese = (
    "使い方: tamiro [-h | --help | --version | --dump | --load ファイル | --edit]\n"
    "               [--] [パス]\n"
    "kx.exe の中の設定ブロック（ニックネームと、会議名とファイル名の\n"
    "定義一覧）を編集します。パスには kx.exe そのもの、別の名前のファイル、\n"
    "または kx.exe のあるディレクトリを指定できます。パスを省略すると、\n"
    "カレントディレクトリの kx.exe を使います。kx.exe がなければ、\n"
    "大文字と小文字だけが異なる名前（KX.EXE など）のファイルを対象にします。\n"
    "e を入力して確認に Y で答えるまで、ファイルには何も書き込みません。\n"
    "\n"
    "プロンプト (l,i,d,o,n,e,q,?)-> で使えるコマンド（番号は 0 から。省略時は 0）:\n"
    "  l[番号]  指定した番号からの定義一覧を表示します。\n"
    "  i[番号]  指定した番号の前に定義を挿入します。\n"
    "  d[番号]  指定した番号の定義を削除します。\n"
    "  o[番号]  指定した番号の定義を書き換えます。\n"
    "  n        ニックネームを変更します。\n"
    "  e        kx.exe を書き戻して終了します。\n"
    "  q        書き込まずに中断します。\n"
    "  ?        コマンドの一覧を表示します。\n"
    "\n"
    "オプション:\n"
    "  -h, --help      この使い方を表示して終了します。\n"
    "  --version       バージョン、著作権、ライセンスを表示して終了します。\n"
    "  --              これ以降の引数をパスとして扱います。\n"
    "長いオプションは、ほかのオプションと区別できる範囲で後ろを省略できます。\n"
    "--load ファイル は --load=ファイル とも指定できます。\n"
    "\n"
    "テキスト形式での入出力（UTF-8。Shift_JIS のロケールでは Shift_JIS）:\n"
    "  --dump          ニックネームと定義を一行に一つずつ標準出力に書き出します。\n"
    "  --load ファイル テキスト全体を検査してから保存します（- は標準入力）。\n"
    "  --edit          $VISUAL か $EDITOR で編集し、検査してから保存します。\n"
    "\n"
    "終了ステータス:\n"
    "  0  完了（テキスト形式では、変更がないときや取りやめたときも）\n"
    "  1  kx.exe を読み込めない、入力が終わった、保存に失敗した、\n"
    "     エディターが異常終了した、端末の文字コードを変換できない\n"
    "  2  コマンドラインかテキストの誤り（何も書き込みません）\n"
    "  3  完了。ただし出力の一部を書き込めなかった、ディスクへの保存を確認できない、\n"
    "     または、その場での書き換えで setuid/setgid ビットなどを戻せなかった\n"
    "  --edit がシグナルで中断されたときは、同じシグナルで終了します。\n"
    "\n"
    "詳しくは man tamiro を参照してください。\n");

// The name and version, the copyright, the licence, and no warranty.
const std::string version_lines =
    "tamiro " TAMIRO_VERSION "\n"
    "Copyright (C) 2026 the tamiro authors\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Both lists come in by value: braced lists at the call are moved on, while the lists of a const
// table row are copied and stay intact for the next run.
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
  // The whole of standard output, already in the encoding of the row's locale; the test compares
  // it without converting.
  std::string out;
};

// GoogleTest finds this overload by argument type and prints the case name in a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase option_cases[] = {
    {"help_in_english", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}, usage_english},
    {"short_help_in_english", {"-h"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}, usage_english},
    {"help_in_japanese", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"}, usage_japanese},
    {"help_follows_lc_messages", {"--help"}, {"LC_ALL=", "LC_MESSAGES=ja_JP.SJIS", "LANG=C"}, usage_japanese},
    {"help_in_shift_jis", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.SJIS"}, expect::sj(usage_japanese)},
    {"version", {"--version"}, {}, version_lines},
    {"version_in_japanese", {"--version"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"}, version_lines},
    {"options_end_before_a_path", {"--version", "--", "kx.exe"}, {}, version_lines},
    // A long option cut to a prefix that only it starts with.
    {"unique_prefix", {"--vers"}, {}, version_lines},
    {"one_letter_prefix", {"--h"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}, usage_english},
};

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, AnswerOnStandardOutputWithoutTouchingTheTarget) {
  const OptionCase& c = GetParam();
  // The run without a target shows that the answer does not depend on kx.exe being there; the run
  // with one shows that the file keeps its bytes.
  for (bool with_target : {false, true}) {
    Sandbox sandbox;
    if (with_target) sandbox.write_target(small_spec());
    Bytes before = with_target ? sandbox.target() : Bytes{};
    // The input would quit the editor if an option wrongly led to its prompt, and the prompt's
    // output would then fail the comparisons below.
    RunResult result = sandbox.run("q\nY", with(c.arguments, c.environment));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "") << "no banner, no load message";
    EXPECT_EQ(result.out, c.out);
    if (with_target) {
      EXPECT_EQ(sandbox.target(), before);
    }
  }
}

// The name field becomes the end of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, Options, testing::ValuesIn(option_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The language follows LC_MESSAGES, the encoding LC_CTYPE; LC_ALL sets both.
TEST(Options, JapaneseHelpIsInTheLocalesEncoding) {
  // No target is written, and one sandbox serves all three runs, as help needs no file.
  Sandbox sandbox;
  EXPECT_EQ(sandbox.run("", with({"--help"}, {"LC_ALL=ja_JP.UTF-8"})).out, usage_japanese);
  EXPECT_EQ(sandbox.run("", with({"--help"}, {"LC_ALL=ja_JP.SJIS"})).out, expect::sj(usage_japanese));
  // The two variables disagree on the encoding: LC_MESSAGES names UTF-8 but gives only the
  // language, and LC_CTYPE decides on Shift_JIS.
  EXPECT_EQ(sandbox.run("", with({"--help"}, {"LC_ALL=", "LC_CTYPE=ja_JP.SJIS", "LC_MESSAGES=ja_JP.UTF-8"})).out,
            expect::sj(usage_japanese));
}

// --help to a full disk: the run is done but for its output (status 3),
// and standard error says why the output was lost.
TEST(Options, HelpToAFullDiskSaysWhy) {
  struct Case {
    std::vector<std::string> environment;
    std::string err;
  };
  for (const Case& c : {Case{{"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"},
                             "tamiro: done, but some output could not be written: no space left on the disk\n"},
                        Case{{"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"},
                             "tamiro: 処理は完了しましたが、出力の一部を書き込めませんでした。\n"
                             "tamiro: ディスクに空きがありません。\n"}}) {
    Sandbox sandbox;
    RunOptions options = with({"--help"}, c.environment);
    options.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
    RunResult result = sandbox.run("", options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 3);
  }
}

// A command line that asks for nothing tamiro does: what is wrong, then the
// usage, on standard error; status 2, and nothing is opened.
struct UsageErrorCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  // The message in UTF-8 even for Shift_JIS rows, since the test converts it together with the
  // synopsis. Despite the name it may span two lines, as in dash_in_japanese.
  std::string first_line;
};

void PrintTo(const UsageErrorCase& c, std::ostream* os) { *os << c.name; }

// The test compares a row's environment with these lists to choose the synopsis and the encoding.
// A row with any other list would be expected to answer in Japanese and UTF-8.
const std::vector<std::string> english = {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"};
const std::vector<std::string> japanese = {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"};
const std::vector<std::string> shift_jis = {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.SJIS"};

const UsageErrorCase usage_error_cases[] = {
    {"unknown_option", {"--bogus"}, english, "tamiro: unknown option: --bogus\n"},
    {"short_option", {"-x"}, english, "tamiro: unknown option: -x\n"},
    {"two_paths", {"a", "b"}, english, "tamiro: only one path may be given\n"},
    {"option_after_the_path", {"kx.exe", "--help"}, english, "tamiro: options come before the path\n"},
    {"two_requests", {"--version", "--help"}, english,
     "tamiro: only one of --help, --version, --dump, --load and --edit may be given\n"},
    {"two_list_modes", {"--dump", "--edit"}, english,
     "tamiro: only one of --help, --version, --dump, --load and --edit may be given\n"},
    {"load_without_a_file", {"--load"}, english, "tamiro: --load needs a file, or - for standard input\n"},
    {"load_with_an_empty_value", {"--load="}, english, "tamiro: --load needs a file, or - for standard input\n"},
    {"value_on_an_option_that_takes_none", {"--dump=list.txt"}, english, "tamiro: --dump takes no value\n"},
    {"value_on_a_prefix_that_takes_none", {"--ed=vi"}, english, "tamiro: --edit takes no value\n"},
    {"value_refused_in_japanese", {"--dump=x"}, japanese, "tamiro: --dump には値を指定できません。\n"},
    {"no_prefix_of_a_longer_name", {"--dumpx"}, english, "tamiro: unknown option: --dumpx\n"},
    {"short_options_take_no_prefix", {"-help"}, english, "tamiro: unknown option: -help\n"},
    {"dash_is_no_path", {"-"}, english, "tamiro: - is not a path; write ./- for a file named -\n"},
    {"dash_after_the_end_of_options", {"--", "-"}, english, "tamiro: - is not a path; write ./- for a file named -\n"},
    {"unknown_option_in_japanese", {"--bogus"}, japanese, "tamiro: 不明なオプションです: --bogus\n"},
    {"two_paths_in_japanese", {"a", "b"}, japanese, "tamiro: パスは一つだけ指定できます。\n"},
    {"dash_in_japanese", {"-"}, japanese,
     "tamiro: 「-」はパスとして使えません。\n「-」という名前のファイルは ./- と指定してください。\n"},
    {"two_requests_in_shift_jis", {"--dump", "--help"}, shift_jis,
     "tamiro: --help、--version、--dump、--load、--edit は一つだけ指定してください。\n"},
    // Bytes of the option that are no UTF-8, and control characters, go out as \xHH.
    {"unknown_option_of_any_bytes", {"--\x82\xa0\xff\x1b[2J漢"}, japanese,
     "tamiro: 不明なオプションです: --\\x82\\xA0\\xFF\\x1B[2J漢\n"},
};

class UsageErrors : public testing::TestWithParam<UsageErrorCase> {};

// What is wrong, the synopsis and where to read more: never the whole usage,
// which would scroll the error off a small terminal.
const std::string synopsis_english =
    "Usage: tamiro [-h | --help | --version | --dump | --load FILE | --edit]\n"
    "              [--] [PATH]\n"
    "Try 'tamiro --help' for more information.\n";
// The first two lines repeat the start of usage_japanese, so a new option must be added in both.
// The second line is indented by 15 columns, one more than in English: 使い方 fills six columns, then
// come the colon, a space and "tamiro ".
const std::string synopsis_japanese =
    "使い方: tamiro [-h | --help | --version | --dump | --load ファイル | --edit]\n"
    "               [--] [パス]\n"
    "詳しくは tamiro --help を参照してください。\n";

TEST_P(UsageErrors, PrintWhatIsWrongAndTheSynopsisAndEndWithStatus2) {
  const UsageErrorCase& c = GetParam();
  Sandbox sandbox;
  // A loadable target is in place, so the refusal must come from the command line and not from a
  // missing file.
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run("q\nY", with(c.arguments, c.environment));
  // Vectors compare by content, so the copy held in the row still equals the named list. Shift_JIS
  // rows take the Japanese synopsis here, and the joined text is converted as a whole below.
  std::string expected = c.first_line + (c.environment == english ? synopsis_english : synopsis_japanese);
  EXPECT_EQ(result.err, c.environment == shift_jis ? expect::sj(expected) : expected);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(sandbox.target(), target);
  // The folder may hold nothing but kx.exe, so a leftover temporary file, or a file created from
  // an argument such as a or b, fails the test.
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// The prefix and the case name give full names such as
// CommandLines/UsageErrors.PrintWhatIsWrongAndTheSynopsisAndEndWithStatus2/two_paths, which a test
// filter can pick out.
INSTANTIATE_TEST_SUITE_P(CommandLines, UsageErrors, testing::ValuesIn(usage_error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
