#include "console/locale_rules.h"

#include <algorithm>
#include <array>

#include "console/transcoder.h"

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

namespace {
// The Japanese names without a codeset that glibc's locale.alias takes as
// ja_JP.eucJP.
bool japanese_without_codeset(std::string_view locale) {
  std::string_view name = locale.substr(0, locale.find('@'));
  return name == "ja_JP" || name == "japanese" || name == "Japanese";
}

std::string from_codeset(std::string_view codeset) {
  if (is_shift_jis_charset(codeset)) return "CP932";
  if (is_utf8_charset(codeset) || is_c_locale_codeset(codeset)) return "UTF-8";
  return std::string(codeset);
}
}  // namespace

std::string terminal_charset_of(std::string_view locale, const HostCodeset& host_codeset) {
  std::string_view codeset = codeset_of(locale);
  if (!codeset.empty()) return from_codeset(codeset);
  bool bare = is_utf8_charset(locale) || is_shift_jis_charset(locale) || is_euc_jp_charset(locale);
  if (bare) return from_codeset(locale);
  if (std::optional<std::string> asked = host_codeset()) return from_codeset(*asked);
  return japanese_without_codeset(locale) ? "EUC-JP" : "UTF-8";
}
