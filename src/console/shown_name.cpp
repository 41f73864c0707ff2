#include "console/shown_name.h"

#include <algorithm>
#include <optional>

#include "console/hex_escape.h"
#include "console/shift_jis.h"
#include "console/transcoder.h"

namespace {
bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// The length of the UTF-8 sequence that starts the rest, or 1 for a byte
// that starts none.
std::size_t utf8_length(std::string_view rest) {
  auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                                                     : 1;
  if (length > rest.size()) return 1;
  for (std::size_t at = 1; at < length; ++at) {
    if ((static_cast<unsigned char>(rest[at]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The next character of a Shift_JIS name, or its first byte where it is none.
std::size_t shift_jis_length(std::string_view rest) {
  auto lead = static_cast<unsigned char>(rest[0]);
  if (shift_jis::is_lead(lead) && rest.size() > 1 && shift_jis::is_trail(static_cast<unsigned char>(rest[1]))) return 2;
  return 1;
}

// One character of a name in Shift_JIS or in UTF-8: as it is, or converted
// to Shift_JIS where `to_shift_jis` is given; its bytes escaped where it is
// none, or a control character.
std::string shown_character(std::string_view character, bool shift_jis, const Transcoder* to_shift_jis) {
  auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) {
    bool single = is_printable_ascii(lead) || (shift_jis && lead >= 0xA1 && lead <= 0xDF);
    return single ? std::string(character) : hex_escape(character);
  }
  if (to_shift_jis == nullptr) return std::string(character);
  std::optional<std::string> sjis = to_shift_jis->convert_exactly(character);
  return sjis ? *sjis : hex_escape(character);
}

std::string shown(std::string_view name, bool shift_jis, const Transcoder* to_shift_jis) {
  std::string out;
  while (!name.empty()) {
    std::size_t length = shift_jis ? shift_jis_length(name) : utf8_length(name);
    out += shown_character(name.substr(0, length), shift_jis, to_shift_jis);
    name.remove_prefix(length);
  }
  return out;
}
}  // namespace

std::string shift_jis_name(std::string_view name, const Transcoder* from_utf8) {
  return shown(name, from_utf8 == nullptr, from_utf8);
}

std::string name_in_its_encoding(std::string_view name, bool shift_jis) { return shown(name, shift_jis, nullptr); }
