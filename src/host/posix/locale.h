// What a POSIX host reads from the user's locale.
#pragma once

#include <string>

// True when the user's locale for messages is Japanese.
bool japanese_messages();

// The character set of the user's locale, from its name first (see
// terminal_charset_of); the C and POSIX locales count as UTF-8, as the
// terminals that run them are.
std::string terminal_charset();
