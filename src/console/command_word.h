// A path as one word of the user's shell, for a command the user copies
// from a message: as it is where no character of it would be taken apart,
// otherwise quoted as that shell quotes.
#pragma once

#include <string>
#include <string_view>

// In single quotes for a POSIX shell, each quote in it as '\''; in double
// quotes for cmd.exe and PowerShell (`windows_shell`), since no Windows name
// holds one.
std::string command_word(std::string_view path, bool windows_shell);
