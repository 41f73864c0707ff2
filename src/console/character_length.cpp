#include "console/character_length.h"

#include "shift_jis/codec.h"

namespace {
unsigned byte_at(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

bool is_continuation(unsigned byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8_character_length(std::string_view text) {
  if (text.empty()) return 0;
  unsigned lead = byte_at(text, 0);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                   : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                                    : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(byte_at(text, i))) return 0;
  }
  unsigned second = length > 1 ? byte_at(text, 1) : 0;
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

std::size_t character_columns(std::string_view character, bool shift_jis) {
  if (character.size() == 1) return 1;
  if (shift_jis) return character.size();
  // U+FF61 to U+FF9F, EF BD A1 to EF BE 9F; the full-width letters just
  // before them (EF BC 81 to EF BD A0) take two.
  if (character.size() != 3 || byte_at(character, 0) != 0xEF) return 2;
  unsigned second = byte_at(character, 1);
  unsigned third = byte_at(character, 2);
  bool half_width_kana = (second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F);
  return half_width_kana ? 1 : 2;
}

std::size_t shift_jis_character_length(std::string_view text) {
  if (text.empty()) return 0;
  unsigned lead = byte_at(text, 0);
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  if (!shift_jis::is_lead(static_cast<int>(lead)) || text.size() < 2) return 0;
  unsigned trail = byte_at(text, 1);
  return shift_jis::is_trail(static_cast<int>(trail)) ? 2 : 0;
}
