#include "list_text/character_codec.h"

#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

namespace {
// The code of a text that is exactly one Shift_JIS character.
std::optional<int> code_of_one(std::string_view sjis) {
  shift_jis::Character character = shift_jis::first_character(sjis);
  if (character.length == 0 || character.length != sjis.size()) return std::nullopt;
  return character.code;
}

std::optional<char32_t> character_of(std::string_view sjis) {
  std::optional<int> code = code_of_one(sjis);
  return code ? shift_jis::decode(*code) : std::nullopt;
}

std::string utf8_of(char32_t code_point) {
  char bytes[4];
  return std::string(bytes, utf8::encode(code_point, bytes));
}

std::string bytes_of(int code) {
  char bytes[2];
  return std::string(bytes, shift_jis::put(code, bytes));
}
}  // namespace

std::optional<std::string> CharacterCodec::to_utf8(std::string_view sjis) const {
  std::optional<int> code = code_of_one(sjis);
  if (!code || !shift_jis::is_canonical(*code)) return std::nullopt;
  return utf8_of(*shift_jis::decode(*code));
}

std::optional<std::string> CharacterCodec::shown_in_utf8(std::string_view sjis) const {
  std::optional<char32_t> character = character_of(sjis);
  if (!character) return std::nullopt;
  return utf8_of(*character);
}

std::optional<std::string> CharacterCodec::to_shift_jis(std::string_view utf8) const {
  utf8::Character character = utf8::first_character(utf8);
  if (character.length == 0 || character.length != utf8.size()) return std::nullopt;
  std::optional<int> code = shift_jis::encode(character.code_point);
  if (!code) return std::nullopt;
  return bytes_of(*code);
}

std::optional<std::string> CharacterCodec::canonical(std::string_view sjis) const {
  std::optional<char32_t> character = character_of(sjis);
  std::optional<int> code = character ? shift_jis::encode(*character) : std::nullopt;
  if (!code) return std::nullopt;
  return bytes_of(*code);
}
