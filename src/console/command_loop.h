// The command loop's machinery: prompt, read a line, pick the command by its
// first byte, run it, and the lines that follow. Which commands there are is
// not known here; the table is handed in.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "console/command_result.h"
#include "console/dialogue.h"

struct Command {
  char key;  // an upper-case letter or '?'
  // Takes the rest of the line after the command's letter.
  std::function<CommandResult(std::string_view argument)> handler;
};

// Runs commands until one ends the program (status 0) or the input ends at
// the prompt (status 1, after the input-error message).
int run_command_loop(Dialogue& dialogue, std::span<const Command> table);
