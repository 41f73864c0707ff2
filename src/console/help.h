// The '?' command: the commands and what they do, on the error stream.
#pragma once

#include "console/command_result.h"
#include "console/dialogue.h"

CommandResult print_help(Dialogue& dialogue);
