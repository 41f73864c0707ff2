#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting into a string. Widths and precisions count bytes,
// which is what the Shift_JIS layouts want.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_v(const char* format, va_list arguments);
