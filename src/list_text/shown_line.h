// A line of the user's text as a diagnostic shows it under its message, as
// visudo does: in the stream's encoding, what cannot be shown there as \xHH
// (a tab as \t), invisible and format characters as \u{00A0}, and cut at a
// character's boundary to the width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "list_text/characters.h"
#include "list_text/character_codec.h"

std::string shown_line(std::string_view line, TextEncoding from, TextEncoding to, const CharacterCodec& codec,
                       std::size_t width);
