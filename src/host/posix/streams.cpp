#include "host/posix/streams.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/transcoder.h"
#include "host/posix/io.h"

long FdSource::read(std::uint8_t* buffer, std::size_t capacity) {
  ssize_t got = retry_interrupted([&] { return ::read(fd_, buffer, capacity); });
  return got < 0 ? -1 : static_cast<long>(got);
}

bool FdSource::ready_within(int milliseconds) {
  pollfd request{fd_, POLLIN, 0};
  int ready = retry_interrupted([&] { return ::poll(&request, 1, milliseconds); });
  return ready != 0;  // on an error, let the read report it
}

bool FdSink::write(const std::uint8_t* bytes, std::size_t count) { return write_all(fd_, bytes, count); }

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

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
