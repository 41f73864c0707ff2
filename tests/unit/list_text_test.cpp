// The list as text and back: the exact dump, a round trip for every kind of
// field, both encodings and UTF-16, and each check with its line.
#include <gtest/gtest.h>

#include <memory>

#include "console/shift_jis_transcoders.h"
#include "list_text/dump.h"
#include "list_text/parse.h"
#include "list_text/shown_line.h"
#include "shift_jis/columns.h"
#include "support/expected.h"

namespace {

class ListText : public testing::Test {
 protected:
  CharacterCodec codec;

  // What the block holds decides which texts are checked: by default a
  // nickname of its own and no definitions.
  ParsedList parse(std::string_view text, const DefinitionList& held = {"HELD", {}}, int capacity = 10) {
    return parse_list(text, held, capacity, codec);
  }
};

std::string sj(const char* utf8) { return expect::sj(utf8); }

const std::string header =
    "# tamiro: encoding UTF-8\n"
    "# tamiro: check 漢字かなカナｶﾅ\\~\n"
    "# The configuration block of kx.exe, for tamiro --load and tamiro --edit.\n"
    "# One entry per line, fields separated by one tab: one nickname line, and the\n"
    "# definition lines in order (conference name, then file name), at most 10.\n"
    "# Limits, in Shift_JIS bytes (a double-byte character is two): nickname 8,\n"
    "# conference name 30, file name 12. Lines that start with # are comments.\n"
    "# Escapes: \\\\ backslash, \\t tab, \\n newline, \\r carriage return, \\xHH one\n"
    "# Shift_JIS byte, \\s a space at either end of a field, \\e an empty field.\n";

TEST_F(ListText, DumpIsOneEntryALine) {
  DefinitionList list{"TARO", {{sj("雑談"), "CHAT.TXT"}, {sj("プログラミング"), "PROG.TXT"}}};
  EXPECT_EQ(dump_list(list, 10, TextEncoding::utf8, codec),
            header + "nickname\tTARO\ndefinition\t雑談\tCHAT.TXT\ndefinition\tプログラミング\tPROG.TXT\n");
}

// Every line of the dump's header fits a 79-column line, in both encodings.
TEST_F(ListText, HeaderLinesFit79Columns) {
  for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::shift_jis}) {
    std::string dump = dump_list({"TARO", {}}, 40, encoding, codec);
    std::size_t at = 0;
    for (std::size_t end; (end = dump.find('\n', at)) != std::string::npos && dump.compare(at, 1, "#") == 0;
         at = end + 1) {
      std::string line = dump.substr(at, end - at);
      EXPECT_LE(columns_of(line, encoding == TextEncoding::shift_jis), 79u) << line;
    }
  }
}

// Fields that a careless dump would lose or confuse, each through the text
// and back in both encodings.
const std::vector<std::string> tricky_fields = {
    "\xED\x40",      // 纊, NEC selected IBM extension: Unicode gives 0xFA5C back
    "\xFA\x5C",      // 纊 as IBM extension, and a trail byte 0x5C
    "\x87\x90",      // ≒, NEC special: Unicode gives 0x81E0 back
    "\x81\xE0",      // ≒ itself
    "\x81\x20",      // a lead byte with no trail
    "\xFF",          // a byte that is no character
    "",              // an empty field
    "NAME ",         // a space at the end
    " NAME",         // and at the start
    "\x81\x40X\x81\x40",  // full-width spaces at both ends
    "A\\B",          // a backslash
    "\x83\x5C\x95\x5C",   // ソ表: trail bytes 0x5C
    "A\tB\nC\rD",    // tab, newline, carriage return
    "\x01\x7F",      // control characters
    "\xDD",          // half-width katakana
};

TEST_F(ListText, EveryFieldComesBackAsItWasInBothEncodings) {
  for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::shift_jis}) {
    for (const std::string& field : tricky_fields) {
      DefinitionList list{"TARO", {{field, field.substr(0, 12)}}};
      std::string text = dump_list(list, 10, encoding, codec);
      ParsedList back = parse(text);
      EXPECT_TRUE(back.problems.empty()) << text;
      EXPECT_EQ(back.list, list) << text;
    }
  }
}

TEST_F(ListText, DifferentFieldsNeverDumpAlike) {
  for (std::size_t a = 0; a < tricky_fields.size(); ++a) {
    for (std::size_t b = a + 1; b < tricky_fields.size(); ++b) {
      EXPECT_NE(escape_field(tricky_fields[a], TextEncoding::utf8, codec),
                escape_field(tricky_fields[b], TextEncoding::utf8, codec))
          << a << " " << b;
    }
  }
  EXPECT_EQ(escape_field("\xED\x40", TextEncoding::utf8, codec), "\\xED\\x40");
  EXPECT_EQ(escape_field("\xFA\x5C", TextEncoding::utf8, codec), "纊");
  EXPECT_EQ(escape_field("NAME ", TextEncoding::utf8, codec), "NAME\\s");
  EXPECT_EQ(escape_field("", TextEncoding::utf8, codec), "\\e");
}

TEST_F(ListText, Utf16WithABomAndCrLfLoads) {
  std::string utf8 = "nickname\tTARO\r\ndefinition\t雑談\tCHAT.TXT\r\n";
  std::u16string wide = u"nickname\tTARO\r\ndefinition\t雑談\tCHAT.TXT\r\n";
  for (bool big_endian : {false, true}) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : wide) {
      char high = static_cast<char>(unit >> 8);
      char low = static_cast<char>(unit & 0xFF);
      bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    ParsedList back = parse(bytes);
    EXPECT_TRUE(back.problems.empty()) << big_endian;
    EXPECT_EQ(back.list, (DefinitionList{"TARO", {{sj("雑談"), "CHAT.TXT"}}})) << big_endian;
  }
  EXPECT_EQ(parse("\xEF\xBB\xBF" + utf8).list.nickname, "TARO") << "a UTF-8 BOM is no part of the nickname";
}

// The line ends of every editor: LF, CR LF, CR alone, and a mix of them.
TEST_F(ListText, EveryLineEndReadsTheSameList) {
  DefinitionList list{"TARO", {{sj("雑談"), "CHAT.TXT"}, {"A\rB", "F"}}};
  std::string dumped = dump_list(list, 10, TextEncoding::utf8, codec);
  auto with_ends = [&](const std::string& end) {
    std::string text;
    for (char c : dumped) text += c == '\n' ? end : std::string(1, c);
    return text;
  };
  for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string("\r")}) {
    ParsedList back = parse(with_ends(end));
    EXPECT_TRUE(back.problems.empty()) << testing::PrintToString(end);
    EXPECT_EQ(back.list, list) << testing::PrintToString(end);
  }
  ParsedList mixed = parse("nickname\tTARO\rdefinition\tA\tF\r\ndefinition\tB\tG\n");
  EXPECT_TRUE(mixed.problems.empty());
  EXPECT_EQ(mixed.list, (DefinitionList{"TARO", {{"A", "F"}, {"B", "G"}}}));
}

// ASCII in units of `width` bytes, little-endian unless asked.
std::string wide_text(const std::string& ascii, int width, bool big_endian = false) {
  std::string wide;
  for (char c : ascii) {
    std::string unit(static_cast<std::size_t>(width), '\0');
    unit[big_endian ? unit.size() - 1 : 0] = c;
    wide += unit;
  }
  return wide;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct BadText {
  const char* name;
  std::string text;
  std::vector<ListProblem> problems;
};

const std::string nick = "nickname\tTARO\n";

TEST_F(ListText, EachCheckNamesItsLine) {
  const std::vector<BadText> cases = {
      {"unknown_keyword", nick + "definitoin\tA\tB\n", {{2, ListError::unknown_keyword}}},
      {"missing_field", nick + "definition\tA\n", {{2, ListError::missing_field}}},
      {"extra_field", nick + "definition\tA\tB\tC\n", {{2, ListError::extra_field}}},
      {"spaces_for_a_tab", "nickname TARO\n", {{1, ListError::spaces_for_tab}}},
      // One cause, one message: a nickname line that is wrong is still the nickname line.
      {"invalid_nickname_once", "nickname\tAB\x01\n", {{1, ListError::control_character}}},
      {"space_at_the_end", "nickname\tTARO \n", {{1, ListError::space_at_an_end}}},
      {"space_at_the_start", nick + "definition\t A\tF\n", {{2, ListError::space_at_an_end}}},
      {"escaped_space_is_no_problem", nick + "definition\t\\sA\\s\tF\n", {}},
      {"no_nickname", "definition\tA\tB\n", {{0, ListError::no_nickname}}},
      {"two_nicknames", nick + nick, {{2, ListError::second_nickname}}},
      {"empty_nickname", "nickname\t\\e\n", {{1, ListError::empty_nickname}}},
      {"nickname_of_9_bytes", "nickname\tABCDEFGHI\n", {{1, ListError::nickname_too_long}}},
      {"conference_of_31_bytes", nick + "definition\t" + std::string(31, 'C') + "\tF\n",
       {{2, ListError::conference_name_too_long}}},
      {"file_name_of_13_bytes", nick + "definition\tC\t" + std::string(13, 'F') + "\n",
       {{2, ListError::file_name_too_long}}},
      {"no_shift_jis_form", nick + "definition\t😀\tF\n", {{2, ListError::no_shift_jis_form}}},
      {"latin_letter_that_shift_jis_lacks", nick + "definition\t\u00E9\tF\n", {{2, ListError::no_shift_jis_form}}},
      {"bad_escape", nick + "definition\t\\q\tF\n", {{2, ListError::bad_escape}}},
      {"cut_hex_escape", nick + "definition\t\\x4\tF\n", {{2, ListError::bad_escape}}},
      {"nul_escape", nick + "definition\t\\x00\tF\n", {{2, ListError::nul_escape}}},
      // A lone CR ends a line, as old Macs' texts have it.
      {"lone_cr", nick + "definition\tA\rB\tF\n", {{2, ListError::missing_field}, {3, ListError::unknown_keyword}}},
      {"invalid_utf8", nick + "definition\t\xE6\x97\tF\n", {{2, ListError::invalid_utf8}}},
      {"invalid_shift_jis", "# tamiro: encoding Shift_JIS\n" + nick + "definition\t\x81\x20\tF\n",
       {{3, ListError::invalid_encoding}}},
      // A line whose end falls inside a character, with a line end after it or none.
      {"line_ending_inside_a_utf8_character", nick + "definition\tA\tB\xE3\x81\n", {{2, ListError::invalid_utf8}}},
      {"text_ending_inside_a_utf8_character", nick + "definition\tA\tB\xE3\x81", {{2, ListError::invalid_utf8}}},
      {"line_ending_inside_a_shift_jis_character", "# tamiro: encoding Shift_JIS\n" + nick + "definition\tA\tB\x81\r\n",
       {{3, ListError::invalid_encoding}}},
      {"lone_surrogate_in_utf16", std::string("\xFF\xFE\x00\xD8", 4), {{0, ListError::invalid_encoding}}},
      // A nickname line written wrongly is one problem, and the text has its nickname line.
      {"nickname_in_capitals", "Nickname\tTARO\n", {{1, ListError::nickname_misspelled}}},
      {"nickname_after_a_space", " nickname\tTARO\n", {{1, ListError::nickname_misspelled}}},
      {"nickname_before_a_space", "nickname \tTARO\n", {{1, ListError::nickname_misspelled}}},
      {"nickname_full_width_space", "nickname\xE3\x80\x80TARO\n", {{1, ListError::nickname_misspelled}}},
      {"nickname_misspelled", "nickanme\tTARO\n", {{1, ListError::nickname_misspelled}}},
      {"far_from_nickname", "nothing\tTARO\n", {{1, ListError::unknown_keyword}, {0, ListError::no_nickname}}},
      // Wide texts that lost their BOM: one problem for the whole text.
      {"utf16_without_bom", wide_text(nick + "definition\tA\tF\n", 2), {{0, ListError::utf16_without_bom}}},
      {"utf16_big_endian_without_bom", wide_text(nick, 2, true), {{0, ListError::utf16_without_bom}}},
      {"utf32", wide_text(nick + "definition\tA\tF\n", 4), {{0, ListError::utf32}}},
      // The check line counts wherever it is, below lines the user added too.
      {"check_line_far_down", repeated("# a note\n", 40) + "# tamiro: check ????\n" + nick,
       {{41, ListError::converted_on_the_way}}},
  };
  for (const BadText& c : cases) {
    EXPECT_EQ(parse(c.text).problems, c.problems) << c.name;
  }
  std::string eleven = nick;
  for (int i = 0; i < 11; ++i) eleven += "definition\tC\tF\n";
  EXPECT_EQ(parse(eleven).problems, (std::vector<ListProblem>{{12, ListError::too_many_definitions}}));
}

// The check line as each converter's fault leaves it: the fault named on
// the check line's own line, and nothing else read; the line of earlier
// dumps still checks; U+00A5 and U+203E in a field are refused under a
// check line of either form, and stored as 5C and 7E without one.
TEST_F(ListText, CheckLineNamesTheConvertersFault) {
  const std::string utf8_head = "# tamiro: encoding UTF-8\n# tamiro: check ";
  const std::string sjis_head = "# tamiro: encoding Shift_JIS\n# tamiro: check ";
  const std::string kanji = sj("漢字かなカナ");
  const std::string body = "\n" + nick + "definition\tC:\\\\DOS\tF\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<ListProblem> problems;
  };
  const std::vector<Case> cases = {
      {"new_line", utf8_head + "漢字かなカナｶﾅ\\~" + body, {}},
      {"line_of_earlier_dumps", utf8_head + "漢字かなカナ" + body, {}},
      {"new_line_in_shift_jis", sjis_head + kanji + "\xB6\xC5\\~" + body, {}},
      {"yen_for_backslash", utf8_head + "漢字かなカナｶﾅ\u00A5~" + body, {{2, ListError::yen_for_backslash}}},
      {"overline_for_tilde", utf8_head + "漢字かなカナｶﾅ\\\u203E" + body, {{2, ListError::overline_for_tilde}}},
      {"both", utf8_head + "漢字かなカナｶﾅ\u00A5\u203E" + body, {{2, ListError::yen_and_overline}}},
      {"kana_made_full_width", utf8_head + "漢字かなカナカナ\\~" + body, {{2, ListError::kana_made_full_width}}},
      {"all_three", utf8_head + "漢字かなカナカナ\u00A5\u203E" + body,
       {{2, ListError::yen_and_overline}, {2, ListError::kana_made_full_width}}},
      {"kana_made_full_width_in_shift_jis", sjis_head + kanji + sj("カナ") + "\\~" + body,
       {{2, ListError::kana_made_full_width}}},
      // A Shift_JIS dump that nkf made UTF-8 and full-width: the fault as read in UTF-8.
      {"named_shift_jis_read_in_utf8", sjis_head + "漢字かなカナカナ\\~" + body,
       {{2, ListError::kana_made_full_width}}},
      {"something_else_after_the_kana", utf8_head + "漢字かなカナｶﾅ\\~?" + body,
       {{2, ListError::converted_on_the_way}}},
      {"cut_after_the_kana", utf8_head + "漢字かなカナｶﾅ" + body, {{2, ListError::converted_on_the_way}}},
      {"yen_in_a_field", utf8_head + "漢字かなカナｶﾅ\\~\n" + nick + "definition\tC:\u00A5DOS\tF\n",
       {{4, ListError::yen_sign}}},
      {"overline_in_a_field", utf8_head + "漢字かなカナ\n" + nick + "definition\tA\u203E\tF\n",
       {{4, ListError::overline}}},
      {"yen_without_a_check_line", nick + "definition\tC:\u00A5DOS\tA\u203E\n", {}},
  };
  for (const Case& c : cases) {
    ParsedList parsed = parse(c.text);
    EXPECT_EQ(parsed.problems, c.problems) << c.name;
    if (c.problems.empty()) {
      EXPECT_EQ(parsed.list.definitions.size(), 1u) << c.name;
    }
  }
  EXPECT_EQ(parse(nick + "definition\tC:\u00A5DOS\tA\u203E\n").list.definitions,
            (std::vector<Definition>{{"C:\\DOS", "A~"}}));
}

// What the block holds already is not checked again: a 31-byte field without
// its NUL, or an empty nickname, loads back as it is.
// Every C0 control, 1F the last of them, is an escape in the dump and refused
// raw in a text.
TEST_F(ListText, EveryControlByteIsAnEscape) {
  for (char control : {'\x01', '\x1B', '\x1F', '\x7F'}) {
    std::string field = std::string("A") + control + "B";
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(control));
    std::string dumped = dump_list({"TARO", {{field, "F"}}}, 10, TextEncoding::utf8, codec);
    EXPECT_NE(dumped.find("definition\tA" + std::string(escape) + "B\tF\n"), std::string::npos) << escape;
    EXPECT_EQ(parse(nick + "definition\t" + field + "\tF\n").problems,
              (std::vector<ListProblem>{{2, ListError::control_character}}))
        << escape;
  }
}

TEST_F(ListText, OddFieldsTheBlockHoldsLoadBackUnchanged) {
  DefinitionList odd{"", {{std::string(31, 'C'), std::string(13, 'F')}}};
  ParsedList back = parse(dump_list(odd, 10, TextEncoding::utf8, codec), odd);
  EXPECT_TRUE(back.problems.empty());
  EXPECT_EQ(back.list, odd);
}

TEST_F(ListText, ShiftJisTextKeepsItsBytesAndItsBackslashTrails) {
  std::string text = "# tamiro: encoding Shift_JIS\nnickname\t" + sj("太郎") + "\ndefinition\t" + sj("ソ表") +
                     "\\\\\tF\n";
  ParsedList back = parse(text);
  EXPECT_TRUE(back.problems.empty());
  EXPECT_EQ(back.list, (DefinitionList{sj("太郎"), {{sj("ソ表") + "\\", "F"}}}));
}

}  // namespace

namespace {

// The line under a diagnostic: in the stream's encoding, escapes for what it
// cannot show, and cut at a character's boundary to the width.
TEST_F(ListText, ShownLineIsConvertedEscapedAndCut) {
  EXPECT_EQ(shown_line("nickname\t雑談\x01", TextEncoding::utf8, TextEncoding::utf8, codec, 79), "nickname\\t雑談\\x01");
  EXPECT_EQ(shown_line("A\xFF" "B", TextEncoding::utf8, TextEncoding::utf8, codec, 79), "A\\xFFB");
  EXPECT_EQ(shown_line(sj("雑談") + "\x81\x20", TextEncoding::shift_jis, TextEncoding::utf8, codec, 79),
            "雑談\\x81 ");
  EXPECT_EQ(shown_line("雑談😀", TextEncoding::utf8, TextEncoding::shift_jis, codec, 79),
            sj("雑談") + "\\xF0\\x9F\\x98\\x80");
  // What would show as a plain space, or as nothing.
  EXPECT_EQ(shown_line("A\u00A0B\u200BC\u3000D\uFEFF", TextEncoding::utf8, TextEncoding::utf8, codec, 79),
            "A\\u{00A0}B\\u{200B}C\\u{3000}D\\u{FEFF}");
  EXPECT_EQ(shown_line("A\U000E0041", TextEncoding::utf8, TextEncoding::shift_jis, codec, 79), "A\\u{0E0041}");
  // The zero-width joiners and the marks of direction, each at its own end of the range.
  EXPECT_EQ(shown_line("A\u200C\u200D\u200E\u200FB", TextEncoding::utf8, TextEncoding::utf8, codec, 79),
            "A\\u{200C}\\u{200D}\\u{200E}\\u{200F}B");
  EXPECT_EQ(shown_line(sj("雑") + "\x81\x40" + sj("談"), TextEncoding::shift_jis, TextEncoding::utf8, codec, 79),
            "雑\\u{3000}談");
  EXPECT_EQ(shown_line("ABCDEFGH漢字", TextEncoding::utf8, TextEncoding::utf8, codec, 10), "ABCDEFGH漢");
  EXPECT_EQ(shown_line("ABCDEFGHI漢字", TextEncoding::utf8, TextEncoding::utf8, codec, 10), "ABCDEFGHI")
      << "a wide character that would pass the width is left out whole";
}

}  // namespace
