#pragma once

#include <cstdint>
#include <string_view>

// Reads a signed decimal number from the front of the text: blanks and tabs
// are skipped, one sign is taken, digits are read up to the first non-digit.
// No digits give 0. The value wraps modulo 2^16, as a 16-bit counter would.
std::int16_t parse_number(std::string_view text);
