// The characters that Shift_JIS encodes twice, through a dump, a converter
// of the user's and a load: whichever code a converter picks for a
// character, the load stores the canonical one, and the other codes, which
// the dump writes as escapes, come back as they were. So the file ends byte
// for byte as it began.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

// One kind of character held twice: its canonical codes and its other codes
// stored side by side in one conference name, that name as the dump writes
// it, and the codes Python's cp932 gives its characters. glibc's CP932 and
// Windows's code page 932 give the canonical ones.
struct TwiceCase {
  const char* name;
  std::string canonical;
  std::string others;
  std::string dumped;
  std::string python_writes;
};

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

const TwiceCase twice_cases[] = {
    {"nec_row_13_against_jis_row_2", "\x81\xE0", "\x87\x90", "≒\\x87\\x90", "\x81\xE0"},
    // Python's cp932 picks the NEC-selected codes of 樰 and ⅰ.
    {"nec_selected_ibm_against_ibm", "\xFA\xED\xFA\x40", "\xED\xD1\xEE\xEF", "樰ⅰ\\xED\\xD1\\xEE\\xEF",
     "\xED\xD1\xEE\xEF"},
    // JIS row 2, then NEC-selected IBM and IBM.
    {"not_sign_in_three_places", "\x81\xCA", "\xEE\xF9\xFA\x54", "￢\\xEE\\xF9\\xFA\\x54", "\x81\xCA"},
    // The area's first and last codes, U+E000 and U+E757, each its only code.
    {"user_defined_area", "\xF0\x40\xF9\xFC", "", "\uE000\uE757", "\xF0\x40\xF9\xFC"},
};

// How a dump reaches the load: as tamiro wrote it, or through a converter
// that a user has at hand, a shell filter from standard input to output.
struct Conversion {
  const char* name;
  const char* filter;  // none for the dump as it is
  const char* load_locale;
  bool python = false;
};
const Conversion conversions[] = {
    {"utf8_dump_as_it_is", nullptr, "LC_ALL=C.UTF-8"},
    {"glibc_iconv_cp932", "iconv -f UTF-8 -t CP932", "LC_ALL=ja_JP.SJIS"},
    {"python_cp932", "python3 -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode(\"utf-8\")"
                     ".encode(\"cp932\"))'",
     "LC_ALL=ja_JP.SJIS", true},
};

RunOptions with(std::vector<std::string> arguments, std::string locale) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.environment = {std::move(locale)};
  return options;
}

// The Windows build's converter to code page 932, beside its test editor.
fs::path code_page_932_program() { return windows_program().parent_path() / "tests" / "code_page_932.exe"; }

std::string wine_path_of(const fs::path& path) {
  std::string windows = "Z:" + fs::absolute(path).string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Each row's name stored and dumped; the tests convert the dump and load it.
class TwiceEncoded : public testing::TestWithParam<TwiceCase> {
 protected:
  void SetUp() override {
    TargetSpec spec = small_spec();
    spec.definitions[1].conference_name = "X" + row().canonical + row().others + "Y";
    target_ = source_.write_target(spec);
    RunResult dumped = source_.run("", with({"--dump"}, "LC_ALL=C.UTF-8"));
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // The canonical code is written as its character, every other as escapes.
    ASSERT_NE(dumped.out.find("\ndefinition\tX" + row().dumped + "Y\tB.TXT\n"), std::string::npos) << dumped.out;
    write_file(dump_path(), dumped.out);
  }
  const TwiceCase& row() const { return GetParam(); }
  fs::path dump_path() const { return source_.work().parent_path() / "dump.txt"; }
  fs::path converted_path(const char* name) const {
    return source_.work().parent_path() / (std::string(name) + ".txt");
  }

  // A converted text holds the row's characters in the codes given.
  void expect_codes(const fs::path& text, const std::string& codes, const char* name) const {
    EXPECT_NE(read_text(text).find("\tX" + codes), std::string::npos) << name << ": the converter's own codes";
  }

  // Loaded into a target whose name is another, so that the load writes: the
  // file is byte for byte the one dumped.
  void expect_loads_back(const fs::path& text, const char* locale, const char* name) const {
    Sandbox sandbox;
    sandbox.write_target(small_spec());
    RunResult result = sandbox.run("", with({"--load", text.string()}, locale));
    EXPECT_EQ(result.status, 0) << name << "\n" << result.err;
    EXPECT_EQ(sandbox.target(), target_) << name;
  }

  Sandbox source_;
  Bytes target_;
};

TEST_P(TwiceEncoded, ComesBackByteExactThroughEveryConverter) {
  for (const Conversion& conversion : conversions) {
    fs::path text = dump_path();
    if (conversion.filter) {
      text = converted_path(conversion.name);
      std::string command = conversion.filter + std::string(" < '") + dump_path().string() + "' > '" + text.string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << conversion.name;
      expect_codes(text, conversion.python ? row().python_writes : row().canonical, conversion.name);
    }
    expect_loads_back(text, conversion.load_locale, conversion.name);
  }
}

// Windows's code page 932, as a Windows program that saves the text as
// "ANSI" writes it, then loaded by the Windows build too.
TEST_P(TwiceEncoded, ComesBackByteExactThroughCodePage932UnderWine) {
  if (!wine_available() || !fs::exists(code_page_932_program())) {
    GTEST_SKIP() << "another host: the Windows build under Wine (the wine-programs preset, scripts/windows-test.sh)";
  }
  fs::path text = converted_path("code_page_932");
  std::string command = "WINEDEBUG=-all DISPLAY= '" + std::string(TAMIRO_WINE) + "' '" +
                        code_page_932_program().string() + "' '" + wine_path_of(dump_path()) + "' '" +
                        wine_path_of(text) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  expect_codes(text, row().canonical, "code page 932");
  expect_loads_back(text, "LC_ALL=ja_JP.SJIS", "code page 932");
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunOptions options = under_wine();
  options.arguments = {"--load", wine_path_of(text)};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), target_) << "loaded by tamiro.exe";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwiceEncoded, testing::ValuesIn(twice_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
