// A name the dialogue shows is Shift_JIS whatever the user's encoding, and
// what has no Shift_JIS form is written as \xHH.
#include "console/shown_name.h"

#include <gtest/gtest.h>

#include "console/transcoder.h"
#include "fixtures/sjis.h"
#include "console/shift_jis_transcoders.h"

namespace {

struct NameCase {
  const char* name;
  std::string given;
  std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name and not
// the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The literal of cut_sequence is split because a hex escape takes every hex digit after it:
// unsplit, the a would join \xBC. Both bytes of the cut character are escaped, and the a after
// them stays.
const NameCase from_utf8_cases[] = {
    {"ascii", "kx.exe", "kx.exe"},
    {"kanji", "漢字.EXE", to_sjis("漢字.EXE")},
    {"half_width_kana", "ｶﾅ.EXE", to_sjis("ｶﾅ.EXE")},
    {"no_shift_jis_form", "\xF0\x9F\x98\x80.EXE", "\\xF0\\x9F\\x98\\x80.EXE"},
    {"stray_byte", "\xFF.EXE", "\\xFF.EXE"},
    {"cut_sequence", "\xE6\xBC" "a", "\\xE6\\xBCa"},
    {"shift_jis_bytes_in_a_utf8_locale", "\x8A\xBF", "\\x8A\\xBF"},
    {"control_byte", "a\tb\x1b", "a\\x09b\\x1B"},
};

class ShownNameFromUtf8 : public testing::TestWithParam<NameCase> {};

TEST_P(ShownNameFromUtf8, IsShiftJisOrEscaped) {
  std::unique_ptr<Transcoder> from_utf8 = open_utf8_to_shift_jis();
  EXPECT_EQ(shift_jis_name(GetParam().given, from_utf8.get()), GetParam().shown);
}

// The case names become part of the test names, so each must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, ShownNameFromUtf8, testing::ValuesIn(from_utf8_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// In lead_without_trail, 8A is a lead byte but the dot (2E) cannot trail it, so 8A alone is
// escaped and the dot is kept.
const NameCase from_shift_jis_cases[] = {
    {"kanji", to_sjis("漢字.EXE"), to_sjis("漢字.EXE")},
    {"half_width_kana", "\xB6\xC5", "\xB6\xC5"},
    {"lead_without_trail", "\x8A.EXE", "\\x8A.EXE"},
    {"byte_outside_the_set", "\xFD\x80", "\\xFD\\x80"},
    {"control_byte", "\x7F", "\\x7F"},
};

class ShownNameFromShiftJis : public testing::TestWithParam<NameCase> {};

TEST_P(ShownNameFromShiftJis, KeepsValidCharacters) {
  // With a null transcoder the given bytes are read as Shift_JIS already.
  EXPECT_EQ(shift_jis_name(GetParam().given, nullptr), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNameFromShiftJis, testing::ValuesIn(from_shift_jis_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NameInItsEncoding, KeepsWhatIsValidAndEscapesTheRest) {
  // The emoji stays, though it has no Shift_JIS form: with false the name is checked as UTF-8 and
  // not converted.
  EXPECT_EQ(name_in_its_encoding("漢字😀.txt", false), "漢字😀.txt");
  EXPECT_EQ(name_in_its_encoding("\x8A\xBF\xB6.txt", false), "\\x8A\\xBF\\xB6.txt");
  EXPECT_EQ(name_in_its_encoding("a\x1b[2Jb\n", false), "a\\x1B[2Jb\\x0A");
  // The bytes escaped above are kept here, since as Shift_JIS 8A BF is one double-byte character
  // and B6 a half-width katakana.
  EXPECT_EQ(name_in_its_encoding("\x8A\xBF\xB6.txt", true), "\x8A\xBF\xB6.txt");
  EXPECT_EQ(name_in_its_encoding("a\x81", true), "a\\x81");  // a lead byte without its trail
}

}  // namespace
