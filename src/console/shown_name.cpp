#include "console/shown_name.h"

#include <algorithm>
#include <optional>

#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"
#include "shift_jis/hex_escape.h"
#include "console/transcoder.h"

namespace {
bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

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
    // A byte that starts no character is shown alone, escaped.
    std::size_t length = std::max<std::size_t>(
        shift_jis ? shift_jis::character_length(name) : utf8::character_length(name), 1);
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
