// Characters of the two encodings a list text may be in, taken one at a
// time, so that escapes are read on characters and never on raw bytes (the
// trail byte 0x5C of ソ or 表 is no backslash).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shift_jis/hex_escape.h"

enum class TextEncoding { utf8, shift_jis };

// The length of the character at the front of `text`; 0 when its bytes are
// not valid in the encoding.
std::size_t character_length(std::string_view text, TextEncoding encoding);

// UTF-16 text (little- or big-endian, after its BOM) as UTF-8; empty when it
// holds a lone surrogate or an odd byte.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian);
