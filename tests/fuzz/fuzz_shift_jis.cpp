// Fuzzes the Shift_JIS codec and the transcoders built on it: any bytes in,
// read as Shift_JIS and as UTF-8, no crash and no read out of bounds; and
// the canonical text made of the input's characters decodes and encodes
// back to itself, by the codec and by the transcoders alike.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/shift_jis_transcoders.h"
#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

bool is_input_only(char32_t code_point) {
  for (const shift_jis::detail::InputOnly& typed : shift_jis::detail::input_only) {
    if (typed.code_point == code_point) return true;
  }
  return false;
}

// Each character of the bytes read as Shift_JIS, by its canonical code, and
// the same characters in UTF-8; bytes that start no character are left out.
struct Canonical {
  std::string sjis;
  std::string utf8;
};

Canonical canonical_of(std::string_view text) {
  Canonical out;
  while (!text.empty()) {
    shift_jis::Character character = shift_jis::first_character(text);
    if (character.cut_off) break;
    if (character.length == 0) {
      text.remove_prefix(1);
      continue;
    }
    check(character.length <= text.size());
    text.remove_prefix(character.length);
    std::optional<char32_t> code_point = shift_jis::decode(character.code);
    if (!code_point) continue;
    std::optional<int> code = shift_jis::encode(*code_point);
    check(code.has_value() && shift_jis::decode(*code) == code_point && shift_jis::is_canonical(*code));
    check(shift_jis::is_canonical(character.code) == (*code == character.code));
    char bytes[4];
    out.sjis.append(bytes, shift_jis::put(*code, bytes));
    out.utf8.append(bytes, utf8::encode(*code_point, bytes));
  }
  return out;
}

// The UTF-8 text back to Shift_JIS by the codec alone.
std::string encoded(std::string_view utf8_text) {
  std::string out;
  while (!utf8_text.empty()) {
    utf8::Character character = utf8::first_character(utf8_text);
    check(character.length > 0 && character.length <= utf8_text.size());
    std::optional<int> code = shift_jis::encode(character.code_point);
    check(code.has_value());
    char bytes[2];
    out.append(bytes, shift_jis::put(*code, bytes));
    utf8_text.remove_prefix(character.length);
  }
  return out;
}

// The bytes read as UTF-8: a character that encodes decodes back, unless it
// is one taken on input only.
void check_utf8(std::string_view text) {
  while (!text.empty()) {
    utf8::Character character = utf8::first_character(text);
    if (character.cut_off) break;
    if (character.length == 0) {
      text.remove_prefix(1);
      continue;
    }
    check(character.length <= text.size());
    text.remove_prefix(character.length);
    std::optional<int> code = shift_jis::encode(character.code_point);
    if (code) check((shift_jis::decode(*code) == character.code_point) != is_input_only(character.code_point));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<Transcoder> to_utf8 = open_shift_jis_to_utf8();
  static const std::unique_ptr<Transcoder> to_sjis = open_utf8_to_shift_jis();
  static const std::unique_ptr<Transcoder> to_utf16 = open_shift_jis_to_utf16();
  // A copy of its own, so that a read past the end is one past a heap block.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t needed = size == 0 ? 0 : data[0] % 96;

  Canonical canonical = canonical_of(text);
  check(encoded(canonical.utf8) == canonical.sjis);
  check(to_utf8->convert_exactly(canonical.sjis) == canonical.utf8);
  check(to_sjis->convert_exactly(canonical.utf8) == canonical.sjis);
  check(to_utf8->convert_for_display(canonical.sjis) == canonical.utf8);
  check_utf8(text);

  for (const Transcoder* transcoder : {to_utf8.get(), to_sjis.get(), to_utf16.get()}) {
    (void)transcoder->convert_for_display(text);
    (void)transcoder->convert_exactly(text);
    (void)transcoder->convert_line(text, needed);
  }
  return 0;
}
