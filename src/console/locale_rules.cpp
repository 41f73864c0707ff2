#include "console/locale_rules.h"

#include <algorithm>
#include <array>

std::string_view locale_of(const VariableLookup& variable, const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = variable(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool japanese_locale(std::string_view locale) { return locale.starts_with("ja"); }

bool is_c_locale_codeset(std::string_view codeset) {
  constexpr std::array<std::string_view, 4> c_locale_names = {"", "ANSI_X3.4-1968", "ASCII", "US-ASCII"};
  return std::find(c_locale_names.begin(), c_locale_names.end(), codeset) != c_locale_names.end();
}
