// The questions a POSIX host answers from the user's locale: the language of
// the messages, and the terminal's character set.
#include "host/posix/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "console/locale_rules.h"

namespace {
const char* environment_variable(const char* name) { return std::getenv(name); }
}  // namespace

bool japanese_messages() { return japanese_locale(locale_of(environment_variable, "LC_MESSAGES")); }

std::string terminal_charset() {
  // A name that says its codeset is not loaded: loading a locale costs more
  // than the whole session's conversions, and glibc ships no Shift_JIS one.
  std::string_view locale = locale_of(environment_variable, "LC_CTYPE");
  return terminal_charset_of(locale, []() -> std::optional<std::string> {
    if (std::setlocale(LC_CTYPE, "") == nullptr) return std::nullopt;
    const char* charset = nl_langinfo(CODESET);
    return charset != nullptr ? charset : "";
  });
}
