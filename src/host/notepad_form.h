// The text the user edits on Windows, in the form Notepad keeps: a UTF-8 BOM
// and CR LF lines, and back. Pure code, for the hosts whose editor is
// Notepad.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

inline std::string in_notepad_form(std::string_view text) {
  std::string bytes(utf8_bom);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// The text as it was given, from a file that is still in that form (it
// begins with the BOM), so that a text nobody changed compares equal to it.
// Any other file is taken as it is: its bytes may be UTF-16, where a CR LF
// pair of bytes is no line end.
inline std::string from_notepad_form(std::string_view bytes) {
  if (!bytes.starts_with(utf8_bom)) return std::string(bytes);
  bytes.remove_prefix(utf8_bom.size());
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
    text += bytes[at];
  }
  return text;
}
