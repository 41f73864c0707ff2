#pragma once

#include <string>
#include <string_view>

#include "console/command_result.h"
#include "console/dialogue.h"
#include "target/config_block.h"

// The lines that show the definitions from `first` up to `end`, each
// "%3d:\t%-*s :%-*s\n" with the field widths 30 and 12, in one buffer.
std::string slot_lines(const ConfigBlock& block, int first, int end);
// The line of one definition.
inline std::string slot_line(const ConfigBlock& block, int number) { return slot_lines(block, number, number + 1); }

// 'l': the capacity, the count, then the definitions from the given number on.
CommandResult cmd_list(Dialogue& dialogue, const ConfigBlock& block, std::string_view argument);
