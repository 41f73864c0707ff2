// The columns text takes on a terminal, in UTF-8 or in Shift_JIS: ASCII and
// half-width katakana one, every other character two, a tab up to the next
// multiple of 8. Every line that is fitted to a width, and a list text's
// shown lines, count by this one rule.
#pragma once

#include <cstddef>
#include <string_view>

#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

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

// The columns of a line; a byte that starts no character counts as one.
constexpr std::size_t columns_of(std::string_view line, bool in_shift_jis) {
  std::size_t columns = 0;
  while (!line.empty()) {
    std::size_t length = in_shift_jis ? shift_jis::character_length(line) : utf8::character_length(line);
    if (length == 0) length = 1;
    columns = line[0] == '\t' ? (columns / 8 + 1) * 8 : columns + character_columns(line.substr(0, length), in_shift_jis);
    line.remove_prefix(length);
  }
  return columns;
}
