#include "console/format_text.h"

#include <cstdio>

std::string format_text_v(const char* format, va_list arguments) {
  // Every text of the dialogue fits the first try; a longer one is formatted again.
  char first_try[256];
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(first_try, sizeof first_try, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  if (static_cast<std::size_t>(length) < sizeof first_try) return std::string(first_try, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.pop_back();
  return text;
}

std::string format_text(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = format_text_v(format, arguments);
  va_end(arguments);
  return text;
}
