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
    {"help_in_japanese", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"},
     expect::sj("使い方: tamiro [--help | --version]\n")},
    {"help_follows_lc_messages", {"--help"}, {"LC_ALL=", "LC_MESSAGES=ja_JP.SJIS", "LANG=C"},
     expect::sj("使い方: tamiro [--help | --version]\n")},
    {"version", {"--version"}, {}, "tamiro 1.0.1\n"},
    {"version_then_more", {"--version", "--help"}, {}, "tamiro 1.0.1\n"},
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
    if (c.out.size() < 60) {
      EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);  // the first line says enough
    } else {
      EXPECT_EQ(result.out, c.out);
    }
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
  EXPECT_EQ(result.out.find("man tamiro"), result.out.rfind("man tamiro"));
  EXPECT_NE(result.out.find(expect::sj("ほかの引数は無視します。詳しくは man tamiro を見てください。\n")),
            std::string::npos);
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
