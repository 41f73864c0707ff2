// The questions a POSIX host answers from the user's locale: the language of
// the messages, and the terminal's character set.
#include "host/posix/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "console/locale_rules.h"
#include "console/transcoder.h"

namespace {
const char* environment_variable(const char* name) { return std::getenv(name); }
}  // namespace

bool japanese_messages() { return japanese_locale(locale_of(environment_variable, "LC_MESSAGES")); }

const char* terminal_charset() {
  // glibc has no Shift_JIS locale, so such a name is taken at its word
  // before the host is asked.
  std::string_view locale = locale_of(environment_variable, "LC_CTYPE");
  if (locale_names_shift_jis(locale)) return "CP932";
  // A name that says UTF-8 gives UTF-8 whether or not the host has that
  // locale (one it lacks is the C locale's ASCII, taken as UTF-8 below), so
  // the host is not asked: loading a locale costs more than the whole
  // session's conversions.
  if (locale_names_utf8(locale)) return "UTF-8";
  std::setlocale(LC_CTYPE, "");
  const char* charset = nl_langinfo(CODESET);
  if (charset == nullptr || is_c_locale_codeset(charset)) return "UTF-8";
  return charset;
}
