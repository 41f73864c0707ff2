#include "list_text/shown_line.h"

#include <optional>

namespace {

// How a character of the shown encoding is shown, and its columns: ASCII
// and half-width katakana take one, every other character two.
std::size_t columns_of(std::string_view shown, TextEncoding to) {
  if (shown.size() == 1) return 1;
  if (to == TextEncoding::shift_jis) return shown.size();
  bool half_width_kana = shown.size() == 3 && static_cast<unsigned char>(shown[0]) == 0xEF &&
                         (static_cast<unsigned char>(shown[1]) == 0xBD || static_cast<unsigned char>(shown[1]) == 0xBE);
  return half_width_kana ? 1 : 2;
}

std::string shown_character(std::string_view character, TextEncoding from, TextEncoding to,
                            const CharacterCodec& codec) {
  if (character.size() == 1) {
    auto byte = static_cast<unsigned char>(character[0]);
    if (character[0] == '\t') return "\\t";
    if (byte < 0x20 || byte == 0x7F) return hex_escape(character);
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
    std::size_t columns = shown.starts_with('\\') ? shown.size() : columns_of(shown, to);
    if (used + columns > width) break;
    out += shown;
    used += columns;
    line.remove_prefix(character.size());
  }
  return out;
}
