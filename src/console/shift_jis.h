// The byte rules of Shift_JIS (code page 932) that the console needs: which
// bytes start a double-byte character and which may follow.
#pragma once

#include <string_view>

namespace shift_jis {
constexpr bool is_lead(int byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
constexpr bool is_trail(int byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// Single bytes that are no character, though some hosts map them by best fit.
constexpr bool is_gap(int byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

// A character as one number: a single byte, or a double-byte code with its
// lead byte high, as 0x8299 for ｙ.
constexpr int code(int lead, int trail) { return lead << 8 | trail; }
// The code of the one character `sjis` holds; `none` for no character or more.
inline int code_of(std::string_view sjis, int none) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(sjis[at]); };
  if (sjis.size() == 1) return byte(0);
  if (sjis.size() == 2 && is_lead(byte(0))) return code(byte(0), byte(1));
  return none;
}
}  // namespace shift_jis
