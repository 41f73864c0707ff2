// UTF-8 as RFC 3629 has it, one character at a time and usable in constant
// expressions: no overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

// The character at the front of a text. `length` is 0 where the bytes there
// start no character; `cut_off` tells a character that the end of the text
// cut short from bytes that are no UTF-8 at all.
struct Character {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool cut_off = false;
};

constexpr Character first_character(std::string_view text) {
  if (text.empty()) return {};
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                      : 0;
  if (length == 0) return {};
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF.
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t at = 1; at < length; ++at) {
    if (at == text.size()) return {0, 0, true};
    unsigned next = byte(at);
    if (next < (at == 1 ? low : 0x80) || next > (at == 1 ? high : 0xBF)) return {};
    code_point = code_point << 6 | (next & 0x3F);
  }
  return {code_point, length};
}

// The length of the character at the front of a text; 0 where its bytes
// are no UTF-8, or the text ends inside it.
constexpr std::size_t character_length(std::string_view text) { return first_character(text).length; }

// The bytes of a code point into `out`, which holds at least 4, as WTF-8
// writes them: a surrogate too, for a name that holds a lone one. The count
// written; nothing past U+10FFFF.
constexpr std::size_t encode_wtf8(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | code_point >> 6);
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point > 0x10FFFF) return 0;
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | code_point >> 12);
    out[1] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | code_point >> 18);
  out[1] = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

// The UTF-8 bytes of a code point into `out`, which holds at least 4; the
// count written. A surrogate or a value past U+10FFFF writes nothing.
constexpr std::size_t encode(char32_t code_point, char* out) {
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
  return encode_wtf8(code_point, out);
}

}  // namespace utf8
