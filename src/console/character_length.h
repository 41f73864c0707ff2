// How long the character at the front of a text is, by the byte rules of
// UTF-8 and of Shift_JIS (code page 932): 0 where the bytes there start no
// character, or the text is empty. The list text reads its fields by these
// rules, and a name the program shows escapes what they refuse.
#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8_character_length(std::string_view text);
// A single byte (ASCII or half-width katakana), or a lead and a trail byte.
std::size_t shift_jis_character_length(std::string_view text);
// The columns one whole character takes on a terminal: ASCII and half-width
// katakana one, every other character two. The fitted lines and the shown
// lines of a list text count by this one rule.
std::size_t character_columns(std::string_view character, bool shift_jis);
