#include "console/command_word.h"

namespace {

bool plain_in_posix_shell(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-./+,:@%=").find(c) != std::string_view::npos;
}

// Beyond letters and digits, what neither cmd.exe nor PowerShell reads as
// its own; bytes of characters beyond ASCII are plain to both.
bool plain_in_windows_shell(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-.\\:/").find(c) != std::string_view::npos;
}

}  // namespace

std::string command_word(std::string_view path, bool windows_shell) {
  auto plain = windows_shell ? plain_in_windows_shell : plain_in_posix_shell;
  bool needs_quotes = path.empty();
  for (char c : path) needs_quotes = needs_quotes || !plain(c);
  if (!needs_quotes) return std::string(path);
  char quote = windows_shell ? '"' : '\'';
  std::string quoted(1, quote);
  for (char c : path) {
    if (c == '\'' && !windows_shell) {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += quote;
  return quoted;
}
