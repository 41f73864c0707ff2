// Inserting, deleting and overwriting definitions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/command_result.h"
#include "console/dialogue.h"
#include "list_text/list.h"
#include "target/config_block.h"

// Asks for a conference name and a file name within their limits, shows
// them and asks for confirmation. Empty when cancelled or at the end of input.
std::optional<Definition> input_definition(Dialogue& dialogue);

CommandResult cmd_insert(Dialogue& dialogue, ConfigBlock& block, std::string_view argument);
CommandResult cmd_delete(Dialogue& dialogue, ConfigBlock& block, std::string_view argument);
CommandResult cmd_overwrite(Dialogue& dialogue, ConfigBlock& block, std::string_view argument);
