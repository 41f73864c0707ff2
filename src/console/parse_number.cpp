/*
 * Gathers the digits in unsigned 16-bit arithmetic and applies the sign last.
 */
#include "console/parse_number.h"

std::int16_t parse_number(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  std::uint16_t value = 0;  // unsigned, so the wrap is well defined
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // After 6553, a digit 7 makes 65537, which is stored as 1.
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[at] - '0'));
  }
  // For -32768 the negation leaves 32768, which the cast returns as -32768.
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}
