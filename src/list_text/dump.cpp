#include "list_text/dump.h"

#include "list_text/characters.h"
#include "list_text/parse.h"
#include "shift_jis/codec.h"

namespace {

constexpr char full_width_space[] = "\x81\x40";  // U+3000 in Shift_JIS

// One Shift_JIS character of a field, as the dump writes it.
std::string escape_character(std::string_view character, TextEncoding encoding, const CharacterCodec& codec) {
  if (character.size() == 1) {
    switch (character[0]) {
      case '\\':
        return "\\\\";
      case '\t':
        return "\\t";
      case '\n':
        return "\\n";
      case '\r':
        return "\\r";
      default:
        break;
    }
    auto byte = static_cast<unsigned char>(character[0]);
    if (shift_jis::is_control(byte)) return hex_escape(character);
    if (byte < 0x80) return std::string(character);
  }
  std::optional<std::string> utf8 = codec.to_utf8(character);
  if (!utf8) return hex_escape(character);
  return encoding == TextEncoding::utf8 ? *utf8 : std::string(character);
}

// A space at either end, which an editor may trim, is escaped: \s for an
// ASCII space, the bytes for a full-width one.
std::string escape_end(std::string_view character, std::string escaped) {
  if (character == " ") return "\\s";
  if (character == full_width_space) return hex_escape(character);
  return escaped;
}

}  // namespace

std::string escape_field(const std::string& sjis, TextEncoding encoding, const CharacterCodec& codec) {
  if (sjis.empty()) return "\\e";
  std::string out;
  std::string_view rest = sjis;
  bool first = true;
  while (!rest.empty()) {
    std::size_t length = character_length(rest, TextEncoding::shift_jis);
    std::string_view character = rest.substr(0, length == 0 ? 1 : length);
    std::string escaped = length == 0 ? hex_escape(character) : escape_character(character, encoding, codec);
    rest.remove_prefix(character.size());
    bool at_an_end = first || rest.empty();
    out += at_an_end ? escape_end(character, std::move(escaped)) : escaped;
    first = false;
  }
  return out;
}

std::string dump_list(const DefinitionList& list, int capacity, TextEncoding encoding, const CharacterCodec& codec) {
  std::string out = encoding == TextEncoding::utf8 ? "# tamiro: encoding UTF-8\n" : "# tamiro: encoding Shift_JIS\n";
  bool utf8 = encoding == TextEncoding::utf8;
  out += std::string(check_line_head) + std::string(utf8 ? check_kanji_utf8 : check_kanji_shift_jis) +
         std::string(utf8 ? check_kana_utf8 : check_kana_shift_jis) + std::string(check_ascii) + "\n";
  out +=
      "# The configuration block of kx.exe, for tamiro --load and tamiro --edit.\n"
      "# One entry per line, fields separated by one tab: one nickname line, and the\n"
      "# definition lines in order (conference name, then file name), at most " +
      std::to_string(capacity) +
      ".\n"
      "# Limits, in Shift_JIS bytes (a double-byte character is two): nickname 8,\n"
      "# conference name 30, file name 12. Lines that start with # are comments.\n"
      "# Escapes: \\\\ backslash, \\t tab, \\n newline, \\r carriage return, \\xHH one\n"
      "# Shift_JIS byte, \\s a space at either end of a field, \\e an empty field.\n";
  out += "nickname\t" + escape_field(list.nickname, encoding, codec) + "\n";
  for (const Definition& definition : list.definitions) {
    out += "definition\t" + escape_field(definition.conference_name, encoding, codec) + "\t" +
           escape_field(definition.file_name, encoding, codec) + "\n";
  }
  return out;
}
