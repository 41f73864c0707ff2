// The names under which hosts know the character sets that matter here,
// for a locale's codeset and a list text's first line alike.
#pragma once

#include <string>
#include <string_view>

namespace charset_names {
// A character set's name in upper case with the separators left out:
// Shift_JIS, shift-jis and SHIFTJIS are one name. ASCII alone: a locale's
// own case rules (Turkish i) must not fold a name.
inline std::string folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c != '-' && c != '_') folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return folded;
}
}  // namespace charset_names

// True for the names under which a host knows UTF-8.
inline bool is_utf8_charset(std::string_view name) { return charset_names::folded(name) == "UTF8"; }

// True for the names under which a host knows Shift_JIS.
inline bool is_shift_jis_charset(std::string_view name) {
  std::string folded = charset_names::folded(name);
  for (std::string_view known : {"SHIFTJIS", "SJIS", "CP932", "MS932", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS"}) {
    if (folded == known) return true;
  }
  return false;
}

// True for the names of EUC-JP (eucJP, EUC-JP, ujis).
inline bool is_euc_jp_charset(std::string_view name) {
  std::string folded = charset_names::folded(name);
  return folded == "EUCJP" || folded == "UJIS";
}
