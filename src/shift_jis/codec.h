// Shift_JIS as code page 932 has it, in portable code over the WHATWG
// Encoding Standard's index jis0208, the same on every host and usable in
// constant expressions.
//
// A code is a character's bytes as one number: a single byte, or a
// double-byte code with its lead byte high (0x8299 for ｙ).
//
// - Decoding takes every code that has a character, whichever of a
//   character's codes it is: ED D1 and FA ED are both 樰.
// - Encoding gives each character one code, its canonical one: the first
//   pointer in jis0208, leaving out the NEC-selected IBM extensions (ED40 to
//   EEFC). The user-defined area F040 to F9FC is U+E000 to U+E757 both ways.
// - A few characters that keyboards and input methods type for a Shift_JIS
//   one are taken on input only: U+301C for ～, U+2016 for ∥, U+2014 for ―,
//   U+00A2 for ￠, U+00A3 for ￡, U+00AC for ￢ and U+2212 for －, and the yen
//   sign U+00A5 and the overline U+203E for 5C and 7E, where JIS X 0201 has
//   them and where a Japanese keyboard's yen key types them. 5C and 7E still
//   decode as the backslash and the tilde.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace shift_jis {

struct Jis0208Entry {
  char16_t code_point;
  std::uint16_t code;
};

namespace tables {
#include "shift_jis/jis0208.inc"
}  // namespace tables

constexpr bool is_lead(int byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
constexpr bool is_trail(int byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// The C0 controls and DEL: single bytes, never part of a double-byte code.
constexpr bool is_control(int byte) { return byte < 0x20 || byte == 0x7F; }
// Single bytes that are no character, though some hosts map them by best fit.
constexpr bool is_gap(int byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

constexpr int code(int lead, int trail) { return lead << 8 | trail; }
constexpr bool is_double_byte(int code) { return code > 0xFF; }
constexpr int lead_of(int code) { return code >> 8; }
constexpr int trail_of(int code) { return code & 0xFF; }

namespace detail {
inline constexpr int user_defined_first_pointer = 8836;  // F040
inline constexpr int user_defined_last_pointer = 10715;  // F9FC
inline constexpr char32_t user_defined_first_code_point = 0xE000;

constexpr int pointer_of(int lead, int trail) {
  return (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
}
constexpr int code_of_pointer(int pointer) {
  int lead = pointer / 188;
  int trail = pointer % 188;
  return code(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
}

struct InputOnly {
  char32_t code_point;
  int code;
};
inline constexpr InputOnly input_only[] = {
    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},   {0x00AC, 0x81CA}, {0x2014, 0x815C},
    {0x2016, 0x8161}, {0x203E, 0x7E},   {0x2212, 0x817C}, {0x301C, 0x8160},
};

constexpr std::optional<int> from_index(char32_t code_point) {
  std::size_t low = 0;
  std::size_t high = std::size(tables::jis0208_by_code_point);
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    char32_t found = tables::jis0208_by_code_point[middle].code_point;
    if (found == code_point) return tables::jis0208_by_code_point[middle].code;
    if (found < code_point) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}
}  // namespace detail

// The character of a lead byte and a trail byte, which the caller has
// checked as such: 0 for a code without a character. Always in the BMP.
constexpr char16_t decode_pair(int lead, int trail) {
  int pointer = detail::pointer_of(lead, trail);
  if (pointer >= detail::user_defined_first_pointer && pointer <= detail::user_defined_last_pointer) {
    return static_cast<char16_t>(detail::user_defined_first_code_point + (pointer - detail::user_defined_first_pointer));
  }
  return tables::jis0208_code_points[pointer];
}

// The character of a code, whichever of its codes it is.
constexpr std::optional<char32_t> decode(int code) {
  if (!is_double_byte(code)) {
    if (code < 0x80) return static_cast<char32_t>(code);
    if (code >= 0xA1 && code <= 0xDF) return static_cast<char32_t>(0xFF61 + code - 0xA1);
    return std::nullopt;
  }
  int lead = lead_of(code);
  int trail = trail_of(code);
  if (!is_lead(lead) || !is_trail(trail)) return std::nullopt;
  char16_t code_point = decode_pair(lead, trail);
  if (code_point == 0) return std::nullopt;
  return code_point;
}

// A character's canonical code; none for a character Shift_JIS cannot hold.
constexpr std::optional<int> encode(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (code_point >= 0xFF61 && code_point <= 0xFF9F) return static_cast<int>(0xA1 + code_point - 0xFF61);
  char32_t user_defined_last = detail::user_defined_first_code_point + detail::user_defined_last_pointer -
                               detail::user_defined_first_pointer;
  if (code_point >= detail::user_defined_first_code_point && code_point <= user_defined_last) {
    return detail::code_of_pointer(detail::user_defined_first_pointer +
                                   static_cast<int>(code_point - detail::user_defined_first_code_point));
  }
  if (code_point > 0xFFFF) return std::nullopt;
  if (std::optional<int> found = detail::from_index(code_point)) return found;
  for (const detail::InputOnly& typed : detail::input_only) {
    if (typed.code_point == code_point) return typed.code;
  }
  return std::nullopt;
}

// The character taken on input only for a code (U+301C for ～), where it has
// one: a character set that lacks the canonical one may have it.
constexpr std::optional<char32_t> input_only_for(int code) {
  for (const detail::InputOnly& typed : detail::input_only) {
    if (typed.code == code) return typed.code_point;
  }
  return std::nullopt;
}

// True when a code has a character and is that character's canonical code.
constexpr bool is_canonical(int code) {
  std::optional<char32_t> character = decode(code);
  return character && encode(*character) == code;
}

// The character at the front of a Shift_JIS text, by its bytes alone:
// `length` 0 where the bytes there start no character (a gap byte, or a lead
// byte without a trail), `cut_off` where the text ends after a lead byte.
struct Character {
  int code = 0;
  std::size_t length = 0;
  bool cut_off = false;
};

constexpr Character first_character(std::string_view text) {
  if (text.empty()) return {};
  int lead = static_cast<unsigned char>(text[0]);
  if (!is_lead(lead)) return is_gap(lead) ? Character{} : Character{lead, 1};
  if (text.size() < 2) return {0, 0, true};
  int trail = static_cast<unsigned char>(text[1]);
  if (!is_trail(trail)) return {};
  return {code(lead, trail), 2};
}

// True when the text's last character is cut off: its end falls after a
// lead byte. Bytes that start no character are passed over one at a time.
constexpr bool ends_inside_a_character(std::string_view text) {
  while (!text.empty()) {
    Character character = first_character(text);
    if (character.cut_off) return true;
    text.remove_prefix(character.length == 0 ? 1 : character.length);
  }
  return false;
}

// The length of the character at the front of a text, by its bytes alone:
// a single byte (ASCII or half-width katakana), or a lead and a trail byte;
// 0 where the bytes there start none, or the text ends after a lead byte.
constexpr std::size_t character_length(std::string_view text) { return first_character(text).length; }

// The one key's code that `sjis` holds: any single byte, or a lead byte and
// the byte after it; `none` for anything else.
constexpr int code_of(std::string_view sjis, int none) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(sjis[at]); };
  if (sjis.size() == 1) return byte(0);
  if (sjis.size() == 2 && is_lead(byte(0))) return code(byte(0), byte(1));
  return none;
}

// A code's bytes into `out`, which holds at least 2; the count written.
constexpr std::size_t put(int code, char* out) {
  if (!is_double_byte(code)) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  out[0] = static_cast<char>(lead_of(code));
  out[1] = static_cast<char>(trail_of(code));
  return 2;
}

}  // namespace shift_jis
