// One character between Shift_JIS and UTF-8 for the list text, by the
// canonical-code rule: a character has one Shift_JIS code, its canonical
// one. The dump writes a character only for that code, so that any other
// bytes travel as escapes; a load stores each character as that code,
// whichever code a converter chose for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CharacterCodec {
 public:
  // The UTF-8 form of one Shift_JIS character, when its bytes are the
  // character's canonical code.
  std::optional<std::string> to_utf8(std::string_view sjis) const;
  // The UTF-8 form of one Shift_JIS character, whichever of its codes it
  // is, for showing a text that a user wrote.
  std::optional<std::string> shown_in_utf8(std::string_view sjis) const;
  // The canonical Shift_JIS code of one UTF-8 character, when it has one.
  std::optional<std::string> to_shift_jis(std::string_view utf8) const;
  // The canonical code of the character one Shift_JIS code stands for.
  std::optional<std::string> canonical(std::string_view sjis) const;
};
