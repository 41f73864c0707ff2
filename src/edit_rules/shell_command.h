// How an editor command the user set ($VISUAL, $EDITOR) is run on a POSIX
// host, as git runs one: the shell's grammar, once, for the host to follow.
#pragma once

#include <string>
#include <string_view>

// True when the command holds one of the shell's special characters, so
// that it must go through /bin/sh; else it is a program's name or path.
bool needs_a_shell(std::string_view command);

// True when the command is one simple command, which `exec` can take.
bool is_simple_command(std::string_view command);

// The shell text with `exec` before the command itself, past the
// assignments before it (`FOO=1 exec vi` keeps FOO for vi in dash and bash
// alike), so that no shell stays between the editor and the signals: dash
// waiting for a child ends on Ctrl-C whatever the editor does. Anything else
// comes back as it was.
std::string with_exec(std::string_view command);

// The program that `exec` runs for the command (with_exec), where the shell
// looks it up as the caller would: its first word, as written; empty where
// the command is not simple, starts with an assignment, runs one of the
// shell's own commands, or that word is not a plain one.
std::string program_exec_runs(std::string_view command);

// The program the command runs: its first word past the assignments, as
// written; empty when that is not a plain word.
std::string program_word(std::string_view command);
// The same word's name alone, without its folders.
std::string program_name(std::string_view command);
