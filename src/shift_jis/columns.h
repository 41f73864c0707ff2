// The columns one whole character takes on a terminal, in UTF-8 or in
// Shift_JIS: ASCII and half-width katakana one, every other character two.
// The fitted lines and a list text's shown lines count by this one rule.
#pragma once

#include <cstddef>
#include <string_view>

constexpr std::size_t character_columns(std::string_view character, bool in_shift_jis) {
  if (character.size() == 1) return 1;
  if (in_shift_jis) return character.size();
  // U+FF61 to U+FF9F, EF BD A1 to EF BE 9F; the full-width letters just
  // before them (EF BC 81 to EF BD A0) take two.
  if (character.size() != 3 || static_cast<unsigned char>(character[0]) != 0xEF) return 2;
  unsigned second = static_cast<unsigned char>(character[1]);
  unsigned third = static_cast<unsigned char>(character[2]);
  bool half_width_kana = (second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F);
  return half_width_kana ? 1 : 2;
}
