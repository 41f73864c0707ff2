// The Shift_JIS codec: the canonical code of the characters Shift_JIS holds
// twice, the user-defined area, the bytes that are no character, the
// characters taken on input only, and a round trip over every code.
#include "shift_jis/codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

std::string hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
  return text;
}

// A character Shift_JIS encodes more than once: the code a load stores for
// it, and another code that decodes to it.
struct Twice {
  const char* name;
  char32_t code_point;
  int canonical;
  int other;
};

TEST(ShiftJisCodec, EachCharacterEncodesToItsCanonicalCodeAndBothCodesDecodeToIt) {
  const Twice cases[] = {
      {"樰: IBM, not NEC-selected IBM", 0x6A30, 0xFAED, 0xEDD1},
      {"≒: JIS row 2, not NEC row 13", 0x2252, 0x81E0, 0x8790},
      {"￢: JIS row 2, not IBM", 0xFFE2, 0x81CA, 0xFA54},
      {"￢: JIS row 2, not NEC-selected IBM", 0xFFE2, 0x81CA, 0xEEF9},
      {"Ⅰ: NEC row 13, not IBM", 0x2160, 0x8754, 0xFA4A},
      {"ⅰ: IBM, not NEC-selected IBM", 0x2170, 0xFA40, 0xEEEF},
  };
  for (const Twice& c : cases) {
    EXPECT_EQ(shift_jis::encode(c.code_point), c.canonical) << c.name;
    EXPECT_EQ(shift_jis::decode(c.canonical), c.code_point) << c.name;
    EXPECT_EQ(shift_jis::decode(c.other), c.code_point) << c.name;
    EXPECT_TRUE(shift_jis::is_canonical(c.canonical)) << c.name;
    EXPECT_FALSE(shift_jis::is_canonical(c.other)) << c.name;
  }
}

TEST(ShiftJisCodec, UserDefinedAreaMapsToThePrivateUseAreaBothWays) {
  struct Case {
    int code;
    char32_t code_point;
  };
  const Case cases[] = {{0xF040, 0xE000}, {0xF07E, 0xE03E}, {0xF080, 0xE03F},
                        {0xF0FC, 0xE0BB}, {0xF140, 0xE0BC}, {0xF9FC, 0xE757}};
  for (const Case& c : cases) {
    EXPECT_EQ(shift_jis::decode(c.code), c.code_point) << hex(c.code);
    EXPECT_EQ(shift_jis::encode(c.code_point), c.code) << hex(c.code);
    EXPECT_TRUE(shift_jis::is_canonical(c.code)) << hex(c.code);
  }
  EXPECT_EQ(shift_jis::decode(0xEFFC), std::nullopt) << "the code before the area has no character";
  EXPECT_EQ(shift_jis::decode(0xFA40), 0x2170u) << "the code after the area is ⅰ";
  EXPECT_EQ(shift_jis::encode(0xDFFF), std::nullopt) << "the code point before the area";
  EXPECT_EQ(shift_jis::encode(0xE758), std::nullopt) << "the code point after the area";
}

TEST(ShiftJisCodec, BytesWithoutACharacterDecodeToNothing) {
  for (int byte : {0x80, 0xA0, 0xFD, 0xFE, 0xFF}) {
    EXPECT_EQ(shift_jis::decode(byte), std::nullopt) << hex(byte);
    shift_jis::Character character = shift_jis::first_character(std::string(1, static_cast<char>(byte)) + "A");
    EXPECT_EQ(character.length, 0u) << hex(byte);
    EXPECT_FALSE(character.cut_off) << hex(byte);
  }
  // A lead byte before a byte that cannot trail it, and one the text ends after.
  for (const char* text : {"\x81\x20", "\x81\x7F", "\x9F\x3F", "\xFC\xFD", "\xE0\x0A"}) {
    shift_jis::Character character = shift_jis::first_character(text);
    EXPECT_EQ(character.length, 0u) << hex(static_cast<unsigned char>(text[1]));
    EXPECT_FALSE(character.cut_off);
  }
  shift_jis::Character cut = shift_jis::first_character("\x81");
  EXPECT_EQ(cut.length, 0u);
  EXPECT_TRUE(cut.cut_off);
  for (int code : {0x8120, 0x817F, 0x81FD, 0x80A0, 0xA040, 0xFD40, 0x8540, 0x81AD}) {
    EXPECT_EQ(shift_jis::decode(code), std::nullopt) << hex(code);
    EXPECT_FALSE(shift_jis::is_canonical(code)) << hex(code);
  }
}

TEST(ShiftJisCodec, SingleBytesAreAsciiAndHalfWidthKatakana) {
  EXPECT_EQ(shift_jis::decode(0x5C), 0x5Cu) << "the backslash, not the yen sign";
  EXPECT_EQ(shift_jis::decode(0x7E), 0x7Eu) << "the tilde, not the overline";
  EXPECT_EQ(shift_jis::decode(0xA1), 0xFF61u);
  EXPECT_EQ(shift_jis::decode(0xDF), 0xFF9Fu);
  EXPECT_EQ(shift_jis::encode(0xFF9F), 0xDF);
  EXPECT_EQ(shift_jis::encode(0xFF60), std::nullopt) << "the last full-width form before the katakana";
  EXPECT_EQ(shift_jis::encode(0xFFA0), std::nullopt) << "the first half-width form after them";
}

// Typed for a Shift_JIS character, stored as its code, dumped as the index's
// own character.
TEST(ShiftJisCodec, InputOnlyCharactersEncodeToTheCodeOfAnother) {
  struct Case {
    char32_t typed;
    int code;
    char32_t dumped;
  };
  const Case cases[] = {
      {0x301C, 0x8160, 0xFF5E}, {0x2016, 0x8161, 0x2225}, {0x2014, 0x815C, 0x2015}, {0x00A2, 0x8191, 0xFFE0},
      {0x00A3, 0x8192, 0xFFE1}, {0x00AC, 0x81CA, 0xFFE2}, {0x2212, 0x817C, 0xFF0D},
      // Where JIS X 0201 has them and a Japanese keyboard's yen key types
      // them; the bytes decode as the backslash and the tilde.
      {0x00A5, 0x5C, 0x5C}, {0x203E, 0x7E, 0x7E},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shift_jis::encode(c.typed), c.code) << hex(static_cast<int>(c.typed));
    EXPECT_EQ(shift_jis::decode(c.code), c.dumped) << hex(c.code);
    EXPECT_EQ(shift_jis::encode(c.dumped), c.code) << hex(c.code);
  }
}

// Of the codes that have a character, these are the ones that are not its
// canonical code: the NEC-selected IBM extensions, nine of NEC row 13 that
// JIS row 2 holds, and fifteen IBM extensions that NEC row 13 or JIS row 2
// hold.
bool is_a_second_code(int code) {
  if (code >= 0xED40 && code <= 0xEEFC) return true;
  for (int nec : {0x8790, 0x8791, 0x8792, 0x8795, 0x8796, 0x8797, 0x879A, 0x879B, 0x879C}) {
    if (code == nec) return true;
  }
  return (code >= 0xFA4A && code <= 0xFA54) || (code >= 0xFA58 && code <= 0xFA5B);
}

// Over every single byte and every pair of bytes: a code that has a
// character encodes, through that character, to a code that has the same
// character, which is canonical; the code itself is canonical unless it is a
// second code.
TEST(ShiftJisCodec, EveryCodeGoesThroughItsCharacterToOneThatDecodesAlike) {
  int decodable = 0;
  int second_codes = 0;
  for (int code = 0; code <= 0xFFFF; ++code) {
    if (code > 0xFF && !shift_jis::is_lead(shift_jis::lead_of(code))) continue;  // two single bytes
    std::optional<char32_t> character = shift_jis::decode(code);
    if (!character) continue;
    ++decodable;
    std::optional<int> canonical = shift_jis::encode(*character);
    ASSERT_TRUE(canonical) << hex(code);
    ASSERT_EQ(shift_jis::decode(*canonical), character) << hex(code);
    ASSERT_TRUE(shift_jis::is_canonical(*canonical)) << hex(code);
    ASSERT_EQ(shift_jis::is_canonical(code), !is_a_second_code(code)) << hex(code);
    if (*canonical != code) ++second_codes;
  }
  EXPECT_EQ(second_codes, 398);
  EXPECT_EQ(decodable, 128 + 63 + 7724 + 1880);  // ASCII, katakana, the index's characters, the user area
}

// Over every code point: one that encodes decodes back from its code, unless
// it is taken on input only.
TEST(ShiftJisCodec, EveryEncodedCodePointDecodesBackUnlessInputOnly) {
  int encoded = 0;
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    std::optional<int> code = shift_jis::encode(code_point);
    if (!code) continue;
    ++encoded;
    bool input_only = false;
    for (const shift_jis::detail::InputOnly& typed : shift_jis::detail::input_only) {
      input_only = input_only || typed.code_point == code_point;
    }
    ASSERT_EQ(shift_jis::decode(*code) == code_point, !input_only) << hex(static_cast<int>(code_point));
  }
  EXPECT_EQ(encoded, 128 + 63 + 7326 + 1880 + 9);
}

}  // namespace
