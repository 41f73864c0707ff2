#include "list_text/characters.h"

#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

namespace {

unsigned byte_at(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

}  // namespace

std::size_t character_length(std::string_view text, TextEncoding encoding) {
  return encoding == TextEncoding::utf8 ? utf8::character_length(text) : shift_jis::character_length(text);
}

std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  auto unit_at = [&](std::size_t at) -> char32_t {
    unsigned first = byte_at(bytes, at);
    unsigned second = byte_at(bytes, at + 1);
    return big_endian ? first << 8 | second : second << 8 | first;
  };
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t unit = unit_at(at);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (at + 2 >= bytes.size()) return std::nullopt;
      char32_t low = unit_at(at + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    char bytes[4];
    out.append(bytes, utf8::encode(unit, bytes));
  }
  return out;
}

