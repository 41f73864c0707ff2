#pragma once

#include <string>
#include <string_view>

#include "console/command_result.h"
#include "console/dialogue.h"
#include "target/config_block.h"

// The line that shows one definition, padded by bytes to the field widths.
std::string slot_line(const ConfigBlock& block, int number);

// 'l': the capacity, the count, then the definitions from the given number on.
CommandResult cmd_list(Dialogue& dialogue, const ConfigBlock& block, std::string_view argument);
