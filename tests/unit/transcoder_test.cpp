// Conversions between Shift_JIS and a terminal's set, and the locale names
// that choose a Shift_JIS or a UTF-8 terminal.
#include "console/transcoder.h"
#include "console/shift_jis_transcoders.h"
#include "shift_jis/utf8.h"

#include <gtest/gtest.h>

#include "fixtures/sjis.h"

namespace {

// The table's rows fix the rule: the codeset is what follows the dot, up to any @ modifier. Case,
// hyphens and underscores don't count, but the rest must match whole, so SJISX and CP9321 fail,
// and a bare SJIS without a dot names no codeset.
TEST(LocaleNamesShiftJis, ReadsTheCodesetInAnySpelling) {
  struct Case {
    const char* locale;
    bool shift_jis;
  };
  const Case cases[] = {
      {"ja_JP.SJIS", true},       {"ja_JP.sjis", true},         {"ja_JP.Shift_JIS", true},
      {"ja_JP.shift-jis", true},  {"ja_JP.SHIFTJIS", true},     {"ja_JP.CP932", true},
      {"ja_JP.ms932", true},      {"ja_JP.WINDOWS-31J", true},  {"ja_JP.windows_31j", true},
      {"ja_JP.SJIS@euro", true},  {"ja_JP.UTF-8", false},       {"ja_JP.eucJP", false},
      {"ja_JP", false},           {"C", false},                 {"", false},
      {"SJIS", false},            {"ja_JP.SJISX", false},       {"ja_JP.CP9321", false},
  };
  for (const Case& c : cases) EXPECT_EQ(locale_names_shift_jis(c.locale), c.shift_jis) << c.locale;
}

TEST(LocaleNamesUtf8, ReadsTheCodesetInAnySpelling) {
  struct Case {
    const char* locale;
    bool utf8;
  };
  // A longer name must not pass as a prefix match: UTF-8X is refused, and so is UTF-16.
  const Case cases[] = {
      {"C.UTF-8", true},           {"ja_JP.UTF-8", true},  {"en_US.utf8", true},     {"ja_JP.utf_8", true},
      {"de_DE.UTF-8@euro", true},  {"ja_JP.eucJP", false}, {"ja_JP.SJIS", false},    {"ja_JP", false},
      {"C", false},                {"", false},            {"UTF-8", false},         {"ja_JP.UTF-16", false},
      {"ja_JP.UTF-8X", false},
  };
  for (const Case& c : cases) EXPECT_EQ(locale_names_utf8(c.locale), c.utf8) << c.locale;
}

// GoogleTest builds a new fixture object for each test, so no converter state carries over from
// one test to the next.
class FromUtf8 : public testing::Test {
 protected:
  std::unique_ptr<Transcoder> to_sjis_ = open_utf8_to_shift_jis();
  std::unique_ptr<Transcoder> to_utf8_ = open_shift_jis_to_utf8();
};

// A line whose end falls inside a character is refused, as the same bytes
// anywhere else in it are; past the needed bytes (where the reader's bound
// cuts a line) the cut character is dropped.
TEST_F(FromUtf8, LineCutInsideACharacterIsRefusedWithinTheNeededBytes) {
  std::string kanji = "漢漢漢";  // nine bytes of UTF-8
  EXPECT_FALSE(to_sjis_->convert_line(kanji.substr(0, 7), 80));
  EXPECT_FALSE(to_sjis_->convert_line("AB\xE3\x81", 80));
  EXPECT_FALSE(to_sjis_->convert_line("AB\xE3\x81" "C", 80));
  std::optional<std::string> past = to_sjis_->convert_line(std::string(80, 'x') + "\xE3\x81", 80);
  ASSERT_TRUE(past);
  EXPECT_EQ(*past, std::string(80, 'x'));
}

TEST_F(FromUtf8, UnconvertibleCharacterCountsOnlyWithinTheNeededBytes) {
  EXPECT_FALSE(to_sjis_->convert_line("ab😀cd", 80));
  // The emoji starts at the 80th byte, still within the limit, so the whole line is refused. With
  // one more x before it, as below, it lies past the limit and does no harm.
  EXPECT_FALSE(to_sjis_->convert_line(std::string(79, 'x') + "😀", 80));
  std::optional<std::string> past = to_sjis_->convert_line(std::string(80, 'x') + "😀", 80);
  ASSERT_TRUE(past);
  EXPECT_EQ(*past, std::string(80, 'x'));
  // The literal is split because a hex escape would otherwise take in the letters a, b and c as
  // further digits.
  EXPECT_FALSE(to_sjis_->convert_line("\xFF" "abc", 80)) << "bytes that are no UTF-8";
}

// A Shift_JIS terminal gets the characters as they are, and what is no
// character as a UTF-8 terminal shows it, in the same columns.
TEST(ShiftJisAsShown, BytesThatAreNoCharacterShowAsAUtf8TerminalShowsThem) {
  std::unique_ptr<Transcoder> shown = open_shift_jis_as_shown();
  EXPECT_EQ(shown->convert_for_display("A\xFF\x80\xA0" "B"), "A???B");
  EXPECT_EQ(shown->convert_for_display("C\x85\x40" "D"), "C\x81\xAC" "D");
  EXPECT_EQ(shown->convert_for_display("\x81\x20"), "? ");
  EXPECT_EQ(shown->convert_for_display("E\x81"), "E?");
  EXPECT_EQ(shown->convert_for_display(to_sjis("会議ｶﾅ") + "\xFA\xED\xF0\x40"), to_sjis("会議ｶﾅ") + "\xFA\xED\xF0\x40");
}

// The Windows console's UTF-16 is little-endian, its geta mark U+3013 too.
TEST(ToUtf16, MarksAreLittleEndian) {
  std::unique_ptr<Transcoder> to_utf16 = open_shift_jis_to_utf16();
  EXPECT_EQ(to_utf16->convert_for_display("A\x85\x40\xFF"), std::string("A\0\x13\x30?\0", 6));
  EXPECT_EQ(to_utf16->convert_for_display(to_sjis("〓")), std::string("\x13\x30", 2));
}

// Overlong forms, surrogates and code points past U+10FFFF are no UTF-8,
// whichever byte makes them so; the first and last forms allowed are.
TEST(Utf8Rules, OverlongFormsSurrogatesAndPastTheLastCodePointAreRefused) {
  for (const char* refused : {"\xC0\xAF", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x81\xB2", "\xE0\x9F\xBF",
                              "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
                              "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80", "\xBF"}) {
    EXPECT_EQ(utf8::first_character(refused).length, 0u) << refused;
    EXPECT_EQ(utf8::character_length(refused), 0u) << refused;
  }
  for (const char* taken : {"\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
                            "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_EQ(utf8::character_length(taken), std::string_view(taken).size()) << taken;
  }
  std::unique_ptr<Transcoder> to_sjis = open_utf8_to_shift_jis();
  EXPECT_FALSE(to_sjis->convert_line("ta\xE0\x81\xB2o", 80)) << "an overlong r is no r";
}

TEST_F(FromUtf8, DisplayKeepsOneColumnForEachByte) {
  EXPECT_EQ(to_utf8_->convert_for_display("A\xFF\xFD" "B"), "A??B");
  // A well-formed pair that has no character becomes one 〓, which fills the two columns of its two
  // bytes.
  EXPECT_EQ(to_utf8_->convert_for_display("C\x85\x40" "D"), "C〓D");
  EXPECT_EQ(to_utf8_->convert_for_display("\x81"), "?") << "a lead byte at the end";
  EXPECT_EQ(to_utf8_->convert_for_display("\x81\x20"), "? ") << "a lead byte before a byte that cannot trail";
  EXPECT_EQ(to_utf8_->convert_for_display(to_sjis("会議ｶﾅ")), "会議ｶﾅ");
}

TEST_F(FromUtf8, DisplayTakesEachByteBetweenAsciiByItself) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string shown;
    if (byte < 0x80) {
      shown = std::string(1, static_cast<char>(byte));
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      // Byte 0xB6, for example, gives U+FF76, which is EF BD B6 in UTF-8.
      char32_t kana = 0xFF61 + static_cast<char32_t>(byte - 0xA1);  // three bytes of UTF-8
      shown = {static_cast<char>(0xE0 | kana >> 12), static_cast<char>(0x80 | (kana >> 6 & 0x3F)),
               static_cast<char>(0x80 | (kana & 0x3F))};
    } else {
      shown = "?";  // no character, or a lead byte before a byte that cannot trail
    }
    // ASCII goes over eight bytes at a time: the byte in each place of a word.
    for (std::size_t before : {0, 2, 7, 8, 9, 15, 16}) {
      // Counting from the start of the text, 0, 8 and 16 put the byte first in a word, 7 and 15
      // put it last.
      std::string ascii_before(before, 'a');
      std::string ascii_after(13, 'z');
      // A space cannot trail, while z can: without it a lead byte such as 0x81 would join the z as
      // a pair.
      ascii_after[0] = ' ';
      std::string text = ascii_before + std::string(1, static_cast<char>(byte)) + ascii_after;
      EXPECT_EQ(to_utf8_->convert_for_display(text), ascii_before + shown + ascii_after) << byte << " after " << before;
    }
  }
}

}  // namespace

// The one-pass showing at a terminal against the two steps it replaces: each
// control but tab and newline as "?", then converted for display. Texts of
// every byte, runs of ASCII of every length around them (the pass goes over
// sixteen or eight bytes at a time), and rooms that cut the text anywhere.
class ShownAtTerminal : public testing::Test {
 protected:
  static std::string two_steps(const Transcoder& transcoder, std::string text) {
    for (char& c : text) {
      auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F) c = '?';
    }
    return transcoder.convert_for_display(text);
  }
  static std::string one_pass(const Transcoder& transcoder, std::string_view text, std::size_t room) {
    std::string shown;
    std::string buffer(room, '\0');
    while (!text.empty()) {
      std::optional<std::size_t> length = transcoder.show(text, buffer.data(), room);
      if (!length) return "(no one-pass showing)";
      shown.append(buffer, 0, *length);
    }
    return shown;
  }
  std::unique_ptr<Transcoder> to_utf8_ = open_shift_jis_to_utf8();
};

TEST_F(ShownAtTerminal, OnePassShowsAsTheTwoSteps) {
  for (int byte = 0; byte < 256; ++byte) {
    for (const char* after : {"", "A", "\x40", "\x7F", "\x81\x40", "\n"}) {
      for (std::size_t ascii : {0, 3, 7, 8, 9, 15, 16, 17, 24, 31}) {
        std::string text = std::string(ascii, 'x') + static_cast<char>(byte) + after + std::string(ascii, 'y');
        for (std::size_t room : {3, 4, 11, 12, 64}) {
          ASSERT_EQ(one_pass(*to_utf8_, text, room), two_steps(*to_utf8_, text))
              << "byte " << byte << " after " << ascii << " ASCII, room " << room;
        }
      }
    }
  }
}

TEST_F(ShownAtTerminal, EveryDoubleByteCodeShowsAsTheTwoSteps) {
  for (int lead = 0x80; lead < 0x100; ++lead) {
    std::string text;
    for (int trail = 0x40; trail < 0x100; ++trail) text += {static_cast<char>(lead), static_cast<char>(trail)};
    ASSERT_EQ(one_pass(*to_utf8_, text, 64), two_steps(*to_utf8_, text)) << "lead " << lead;
  }
}

TEST_F(ShownAtTerminal, AListingLineShowsWholeAndItsControlsAsMarks) {
  std::string line = "  0:\t" + to_sjis("会議") + "\x1B[2J\x07" "A     :B.TXT\t\x7F\n";
  EXPECT_EQ(one_pass(*to_utf8_, line, 64), "  0:\t会議?[2J?A     :B.TXT\t?\n");
}

TEST(ShownAtTerminalWindows, TheUtf16FormHasNoOnePass) {
  std::unique_ptr<Transcoder> to_utf16 = open_shift_jis_to_utf16();
  std::string_view text = "AB";
  char buffer[16];
  EXPECT_FALSE(to_utf16->show(text, buffer, sizeof buffer));
  EXPECT_EQ(text, "AB");
}
