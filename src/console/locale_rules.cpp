#include "console/locale_rules.h"

std::string_view locale_of(const VariableLookup& variable, const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = variable(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool japanese_locale(std::string_view locale) { return locale.starts_with("ja"); }
