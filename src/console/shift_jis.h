// The byte rules of Shift_JIS (code page 932) that the console needs: which
// bytes start a double-byte character and which may follow.
#pragma once

namespace shift_jis {
constexpr bool is_lead(int byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
constexpr bool is_trail(int byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// Single bytes that are no character, though some hosts map them by best fit.
constexpr bool is_gap(int byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }
}  // namespace shift_jis
