// The questions a POSIX host answers from the user's locale: the language of
// the messages, and the terminal's character set.
#include "host/posix/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/transcoder.h"

namespace {
// The locale of a category, from the variables in the order POSIX gives.
const char* locale_of(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}
}  // namespace

bool japanese_messages() { return std::strncmp(locale_of("LC_MESSAGES"), "ja", 2) == 0; }

const char* terminal_charset() {
  // glibc has no Shift_JIS locale, so such a name is taken at its word
  // before the host is asked.
  if (locale_names_shift_jis(locale_of("LC_CTYPE"))) return "CP932";
  std::setlocale(LC_CTYPE, "");
  const char* charset = nl_langinfo(CODESET);
  if (charset == nullptr || *charset == '\0' || std::strcmp(charset, "ANSI_X3.4-1968") == 0) {
    return "UTF-8";
  }
  return charset;
}
