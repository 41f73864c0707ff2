// What a POSIX host reads from the user's locale.
#pragma once

// True when the user's locale for messages is Japanese.
bool japanese_messages();

// The character set of the user's locale; the C and POSIX locales count as
// UTF-8, as the terminals that run them are. A locale whose name says
// Shift_JIS gives CP932, whether or not the host has it installed.
const char* terminal_charset();
