// A byte that cannot be shown as a character, written as \xHH: in the list
// text, in the lines shown under its problems, and in a name the dialogue shows.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Each byte as the escape \xHH.
inline std::string hex_escape(std::string_view bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
  }
  return out;
}
