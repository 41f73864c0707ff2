#include "list_text/characters.h"


#include "console/shift_jis.h"

namespace {

unsigned byte_at(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

bool is_continuation(unsigned byte) { return (byte & 0xC0) == 0x80; }

// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8_length(std::string_view text) {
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

std::size_t shift_jis_length(std::string_view text) {
  unsigned lead = byte_at(text, 0);
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  if (!shift_jis::is_lead(static_cast<int>(lead)) || text.size() < 2) return 0;
  unsigned trail = byte_at(text, 1);
  return shift_jis::is_trail(static_cast<int>(trail)) ? 2 : 0;
}

}  // namespace

void append_utf8(std::string& out, char32_t point) {
  auto add = [&](unsigned value) { out += static_cast<char>(value); };
  if (point < 0x80) {
    add(point);
  } else if (point < 0x800) {
    add(0xC0 | point >> 6);
    add(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    add(0xE0 | point >> 12);
    add(0x80 | (point >> 6 & 0x3F));
    add(0x80 | (point & 0x3F));
  } else {
    add(0xF0 | point >> 18);
    add(0x80 | (point >> 12 & 0x3F));
    add(0x80 | (point >> 6 & 0x3F));
    add(0x80 | (point & 0x3F));
  }
}

std::size_t character_length(std::string_view text, TextEncoding encoding) {
  if (text.empty()) return 0;
  return encoding == TextEncoding::utf8 ? utf8_length(text) : shift_jis_length(text);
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
    append_utf8(out, unit);
  }
  return out;
}

