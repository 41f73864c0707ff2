// The command line:
//   tamiro [-h | --help | --version | --dump | --load FILE | --edit] [--] [PATH]
// Options come before the path, and -- ends them; a long option may be cut
// to a prefix that no other starts with, and --load takes its file as
// --load=FILE too. On Windows /? asks for help too. What the line asks for, --help's usage and --version.
#pragma once

#include <string>
#include <vector>

#include "console/own_voice.h"

// `dialogue` is the interactive session; the three list modes work on the
// block as text.
enum class Request { dialogue, help, version, dump, load, edit, usage_error };

enum class UsageError {
  none,
  unknown_option,
  ambiguous_option,  // a prefix of more than one long option
  value_not_taken,   // "=value" on an option that takes none
  option_after_path,
  second_path,
  two_requests,
  dash_path,
  no_file,
};

struct CommandLine {
  Request request = Request::dialogue;
  std::string path;       // empty: kx.exe in the current directory
  std::string load_file;  // with --load: the text to load, "-" for standard input
  UsageError error = UsageError::none;
  std::string offending;  // the unknown or ambiguous option, or the one given a value
};

// The conventions of the host the program runs on.
struct Conventions {
  bool slash_help = false;  // "/?" is --help
  bool readme = false;      // the usage points to README.txt, not to the manual page
  bool cmd_words = false;   // a command to copy is given for cmd.exe and for PowerShell
};

// `arguments` are those after the program's name.
CommandLine parse_arguments(const std::vector<std::string>& arguments, Conventions conventions);

// The usage on the output stream, for the host the conventions are of.
void print_usage(OwnVoice& voice, Conventions conventions);
// What is wrong with the command line, then the synopsis and where to read
// more, on the error stream.
void print_usage_error(OwnVoice& voice, const CommandLine& line);
void print_version(OwnVoice& voice);
