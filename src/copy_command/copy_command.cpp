#include "copy_command/copy_command.h"

#include <cstdio>

#include "shift_jis/utf8.h"

namespace {

bool printable_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

bool shows_as_itself(std::string_view path, ShownBytes shown) {
  while (!path.empty()) {
    if (printable_ascii(static_cast<unsigned char>(path[0]))) {
      path.remove_prefix(1);
      continue;
    }
    if (shown == ShownBytes::ascii) return false;
    utf8::Character character = utf8::first_character(path);
    if (character.length == 0 || character.code_point < 0xA0) return false;
    path.remove_prefix(character.length);
  }
  return true;
}

std::string posix_single_quoted(std::string_view path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A printf format that makes the path, and the `x` after it: octal escapes
// for every byte that is not printable ASCII, and for a leading `-`, which
// printf would take for an option; `\`, `%` and `'` guarded.
std::string printf_format(std::string_view path) {
  std::string format = "'";
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    bool leading_dash = c == '-' && format.size() == 1;
    if (c == '\'') {
      format += "'\\''";
    } else if (c == '\\') {
      format += "\\\\";
    } else if (c == '%') {
      format += "%%";
    } else if (printable_ascii(byte) && !leading_dash) {
      format += c;
    } else {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      format += octal;
    }
  }
  return format + "x'";
}

bool next_path_is_an_option(std::span<const CommandWord> words, std::size_t at) {
  return at + 1 < words.size() && words[at + 1].kind == CommandWord::Kind::path && words[at + 1].text.starts_with('-');
}

std::string cmd_quoted(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) quoted += c == '%' ? std::string("%\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Whether the UTF-8 character at the front is one PowerShell reads as a
// single quote: ' and U+2018 to U+201B (E2 80 98 to E2 80 9B).
std::size_t powershell_quote_length(std::string_view text) {
  if (text.starts_with('\'')) return 1;
  bool curly = text.size() >= 3 && text.starts_with("\xE2\x80") && static_cast<unsigned char>(text[2]) >= 0x98 &&
               static_cast<unsigned char>(text[2]) <= 0x9B;
  return curly ? 3 : 0;
}

std::string powershell_quoted(std::string_view path) {
  std::string quoted = "'";
  while (!path.empty()) {
    std::size_t quote = powershell_quote_length(path);
    std::size_t length = quote == 0 ? 1 : quote;
    quoted += path.substr(0, length);
    if (quote != 0) quoted += path.substr(0, length);
    path.remove_prefix(length);
  }
  return quoted + "'";
}

// The words joined by spaces, each path as `quote` gives it.
template <typename Quote>
std::string joined(std::span<const CommandWord> words, Quote quote, std::string_view options_end) {
  std::string line;
  for (std::size_t at = 0; at < words.size(); ++at) {
    const CommandWord& word = words[at];
    std::string written;
    switch (word.kind) {
      case CommandWord::Kind::as_is:
        written = word.text;
        break;
      case CommandWord::Kind::path:
        written = quote(word.text);
        break;
      case CommandWord::Kind::options_end:
        if (next_path_is_an_option(words, at)) written = options_end;
        break;
    }
    if (written.empty()) continue;
    if (!line.empty()) line += ' ';
    line += written;
  }
  return line;
}

}  // namespace

std::string posix_line(std::span<const CommandWord> words, ShownBytes shown) {
  std::string made;  // the assignments of the paths that printf makes
  char name = 'f';
  auto quote = [&](std::string_view path) {
    if (shows_as_itself(path, shown)) return posix_single_quoted(path);
    std::string variable(1, name++);
    made += variable + "=$(printf " + printf_format(path) + "); ";
    return "\"${" + variable + "%x}\"";
  };
  std::string line = joined(words, quote, "--");
  return made + line;
}

std::string cmd_line(std::span<const CommandWord> words) { return joined(words, cmd_quoted, "--"); }

// PowerShell may take `--` as its own; a path that starts with '-' is
// relative, and .\ before it names the same file.
std::string powershell_line(std::span<const CommandWord> words) {
  auto quote = [](std::string_view path) {
    return path.starts_with('-') ? powershell_quoted(".\\" + std::string(path)) : powershell_quoted(path);
  };
  return joined(words, quote, "");
}

namespace {
CommandLines windows_lines(std::span<const CommandWord> cmd, std::span<const CommandWord> powershell) {
  return {"cmd.exe:    " + cmd_line(cmd), "PowerShell: " + powershell_line(powershell)};
}
}  // namespace

CommandLines posix_removal(std::string_view path, ShownBytes shown) {
  const CommandWord words[] = {{CommandWord::Kind::as_is, "rm --"}, {CommandWord::Kind::path, path}};
  return {posix_line(words, shown)};
}

CommandLines windows_removal(std::string_view path, bool hidden) {
  const CommandWord cmd[] = {{CommandWord::Kind::as_is, hidden ? "del /a:h" : "del /a"}, {CommandWord::Kind::path, path}};
  const CommandWord powershell[] = {{CommandWord::Kind::as_is, "Remove-Item -Force -LiteralPath"},
                                    {CommandWord::Kind::path, path}};
  return windows_lines(cmd, powershell);
}

CommandLines windows_rename(std::string_view path, std::string_view name, bool hidden) {
  std::vector<CommandWord> cmd = {{CommandWord::Kind::as_is, "ren"}, {CommandWord::Kind::path, path},
                                  {CommandWord::Kind::path, name}};
  if (hidden) {
    cmd.insert(cmd.begin(), {{CommandWord::Kind::as_is, "attrib -h"}, {CommandWord::Kind::path, path},
                             {CommandWord::Kind::as_is, "&&"}});
  }
  std::vector<CommandWord> powershell = {{CommandWord::Kind::as_is, "Rename-Item -Force -LiteralPath"},
                                         {CommandWord::Kind::path, path},
                                         {CommandWord::Kind::as_is, "-NewName"},
                                         {CommandWord::Kind::path, name}};
  if (hidden) {
    // Hidden is 2; -PassThru gives the file only once it has the name.
    powershell.push_back(
        {CommandWord::Kind::as_is, "-PassThru | ForEach-Object { $_.Attributes = $_.Attributes -band -bnot 2 }"});
  }
  return windows_lines(cmd, powershell);
}

namespace {
std::vector<CommandWord> load_words(std::string_view text, std::string_view target) {
  std::vector<CommandWord> words = {{CommandWord::Kind::as_is, "tamiro --load"}, {CommandWord::Kind::path, text}};
  if (target.empty()) return words;
  words.push_back({CommandWord::Kind::options_end});
  words.push_back({CommandWord::Kind::path, target});
  return words;
}
}  // namespace

CommandLines posix_load(std::string_view text, std::string_view target, ShownBytes shown) {
  return {posix_line(load_words(text, target), shown)};
}

CommandLines windows_load(std::string_view text, std::string_view target) {
  std::vector<CommandWord> words = load_words(text, target);
  return windows_lines(words, words);
}
