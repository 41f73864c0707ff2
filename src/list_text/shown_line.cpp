#include "list_text/shown_line.h"

#include <optional>

#include "shift_jis/codec.h"
#include "shift_jis/columns.h"
#include "shift_jis/hex_escape.h"
#include "shift_jis/utf8.h"

namespace {

char32_t code_point_of(std::string_view character) { return utf8::first_character(character).code_point; }

// Spaces that look like another, and format characters that show nothing:
// no-break and full-width spaces, the zero-width ones and the marks that
// turn the text's direction, the BOM, the variation selectors, the tags.
bool invisible(char32_t point) {
  return point == 0x00A0 || point == 0x00AD || point == 0x034F || point == 0x061C || point == 0x115F ||
         point == 0x1160 || point == 0x180E || (point >= 0x2000 && point <= 0x200F) ||
         (point >= 0x2028 && point <= 0x202F) || (point >= 0x205F && point <= 0x206F) || point == 0x3000 ||
         point == 0x3164 || point == 0xFEFF || point == 0xFFA0 || (point >= 0xFE00 && point <= 0xFE0F) ||
         (point >= 0xE0000 && point <= 0xE007F);
}

std::string code_point_escape(char32_t point) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (int shift = point > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex += digits[(point >> shift) & 0xF];
  return "\\u{" + hex + "}";
}

std::string shown_character(std::string_view character, TextEncoding from, TextEncoding to,
                            const CharacterCodec& codec) {
  if (from == TextEncoding::utf8 && character.size() > 1 && invisible(code_point_of(character))) {
    return code_point_escape(code_point_of(character));
  }
  if (from == TextEncoding::shift_jis && character == "\x81\x40") return code_point_escape(0x3000);
  if (character.size() == 1) {
    auto byte = static_cast<unsigned char>(character[0]);
    if (character[0] == '\t') return "\\t";
    if (shift_jis::is_control(byte)) return hex_escape(character);
    if (byte < 0x80) return std::string(character);
  }
  if (from == to) return std::string(character);
  std::optional<std::string> converted = from == TextEncoding::shift_jis ? codec.shown_in_utf8(character)
                                                                         : codec.to_shift_jis(character);
  return converted ? *converted : hex_escape(character);
}

}  // namespace

std::string shown_line(std::string_view line, TextEncoding from, TextEncoding to, const CharacterCodec& codec,
                       std::size_t width) {
  std::string out;
  std::size_t used = 0;
  while (!line.empty()) {
    std::size_t length = character_length(line, from);
    std::string_view character = line.substr(0, length == 0 ? 1 : length);
    std::string shown = length == 0 ? hex_escape(character) : shown_character(character, from, to, codec);
    // An escape is ASCII, one column a byte; a character, its own width.
    std::size_t columns = shown.starts_with('\\') ? shown.size() : character_columns(shown, to == TextEncoding::shift_jis);
    if (used + columns > width) break;
    out += shown;
    used += columns;
    line.remove_prefix(character.size());
  }
  return out;
}
