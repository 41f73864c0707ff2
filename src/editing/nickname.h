#pragma once

#include <cstddef>
#include <string_view>

#include "console/command_result.h"
#include "console/dialogue.h"
#include "target/config_block.h"

// 'n', and the start-up question when the block holds the default nickname.
// An empty line cancels.
CommandResult cmd_nickname(Dialogue& dialogue, ConfigBlock& block);
