// The commands tamiro prints for the user to copy and run: the removal of a
// leftover, the load of a kept text, and any other. Each is made here, and
// only here, so that every one of them runs as printed for every byte a name
// can hold. Portable, and below every room that prints one.
//
// The forms, and why:
// - POSIX shells (sh, dash, bash, zsh, interactive or not): a path in single
//   quotes, each quote in it as '\'', where every byte of it shows as itself
//   where the command is printed; inside single quotes nothing is special,
//   not even `!` to interactive bash's history. Where a byte would not show
//   as itself (a control byte, a byte of no character, as a folder in
//   Shift_JIS bytes gives), the path is made by printf from octal escapes,
//   which every POSIX printf reads, on the same line:
//     f=$(printf '\223\372x'); rm -- "${f%x}"
//   The `x` keeps a trailing newline, which $(...) would strip. No \xHH is
//   ever printed inside quotes, since no shell reads it there.
// - cmd.exe: a path in double quotes, where nothing but `%` is special (no
//   Windows name holds a `"`). Each `%` is followed by `""`, which ends the
//   quotes and opens them again: the name between two `%` then starts with
//   `""`, which no variable has, and cmd leaves an unknown %NAME% on its
//   command line as it is. A caret, cmd's own escape, is taken as itself
//   inside quotes, and Wine's cmd keeps it outside them too.
// - PowerShell: a path in single quotes, where `$`, `` ` `` and the wildcards
//   of -LiteralPath are taken as they are; each single quote (PowerShell
//   counts U+2018 to U+201B as one too) is doubled.
// - `--` before a path that starts with `-` where a program reads options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// What shows as itself where the command is printed, beyond printable ASCII.
enum class ShownBytes {
  ascii,  // nothing more (the dialogue, or a Shift_JIS locale): every other byte by printf
  utf8,   // the characters of valid UTF-8 from U+00A0 on (tamiro's own texts in a UTF-8 locale)
};

// One word of a command.
struct CommandWord {
  enum class Kind {
    as_is,        // the program or an option, written as it is
    path,         // quoted as the shell needs
    options_end,  // `--`, written only where the next path starts with '-'
  };
  Kind kind;
  std::string_view text = {};
};

// The command as one line for each shell.
std::string posix_line(std::span<const CommandWord> words, ShownBytes shown);
std::string cmd_line(std::span<const CommandWord> words);
std::string powershell_line(std::span<const CommandWord> words);

// A command to copy, as the host's shells read it: on a POSIX host one line
// for its shell; on Windows a line for cmd.exe and a line for PowerShell,
// each said as such ("cmd.exe:    …", "PowerShell: …").
using CommandLines = std::vector<std::string>;

// The removal of a leftover file (on Windows, a hidden one, or one of any
// attributes where `hidden` is false).
CommandLines posix_removal(std::string_view path, ShownBytes shown);
CommandLines windows_removal(std::string_view path, bool hidden = true);
// The file at `path` given the name `name` in its folder, never over a file
// that has it (ren and Rename-Item refuse a taken name); a hidden one is
// shown again first in cmd.exe, after the rename in PowerShell.
CommandLines windows_rename(std::string_view path, std::string_view name, bool hidden);
// The load of a kept text into the target; the target's path may be empty
// (kx.exe in the folder where tamiro runs).
CommandLines posix_load(std::string_view text, std::string_view target, ShownBytes shown);
CommandLines windows_load(std::string_view text, std::string_view target);
