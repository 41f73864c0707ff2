// The characters that Shift_JIS encodes twice, through a dump, a converter
// of the user's and a load: whichever code a converter picks for a
// character, the load stores the canonical one, and the other codes, which
// the dump writes as escapes, come back as they were. So the file ends byte
// for byte as it began.
#include <cstdlib>

#include <filesystem>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

// One kind of character held twice: its canonical codes and its other codes
// stored side by side in one conference name, that name as the dump writes
// it, and the codes Python's cp932 gives its characters.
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
// that a user has at hand.
struct Conversion {
  const char* name;
  const char* command;  // a shell filter from standard input to output; none for the dump as it is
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

class TwiceEncoded : public testing::TestWithParam<TwiceCase> {};

TEST_P(TwiceEncoded, ComesBackByteExactThroughEveryConverter) {
  TargetSpec spec = small_spec();
  const TwiceCase& c = GetParam();
  spec.definitions[1].conference_name = "X" + c.canonical + c.others + "Y";
  Sandbox source;
  Bytes target = source.write_target(spec);
  RunResult dumped = source.run("", with({"--dump"}, "LC_ALL=C.UTF-8"));
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  // The canonical code is written as its character, every other as escapes.
  EXPECT_NE(dumped.out.find("\ndefinition\tX" + c.dumped + "Y\tB.TXT\n"), std::string::npos) << dumped.out;
  fs::path base = source.work().parent_path();
  write_file(base / "dump.txt", dumped.out);
  for (const Conversion& conversion : conversions) {
    fs::path text = base / "dump.txt";
    if (conversion.command) {
      text = base / (std::string(conversion.name) + ".txt");
      std::string command = conversion.command + std::string(" < '") + (base / "dump.txt").string() + "' > '" +
                            text.string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << conversion.name;
      std::string picked = conversion.python ? c.python_writes : c.canonical;
      EXPECT_NE(read_text(text).find("\tX" + picked), std::string::npos)
          << conversion.name << ": the converter's own codes";
    }
    // Loaded into a target whose name is another, so that the load writes.
    TargetSpec other = small_spec();
    Sandbox sandbox;
    sandbox.write_target(other);
    RunResult result = sandbox.run("", with({"--load", text.string()}, conversion.load_locale));
    EXPECT_EQ(result.status, 0) << conversion.name << "\n" << result.err;
    EXPECT_EQ(sandbox.target(), target) << conversion.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwiceEncoded, testing::ValuesIn(twice_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
