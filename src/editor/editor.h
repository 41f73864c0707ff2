// The editor: start-up in order, then the command loop over the table that
// joins the console's commands and the editing commands.
#pragma once

#include <string_view>

#include "console/dialogue.h"
#include "console/startup.h"
#include "target/file_system.h"

// Runs the editor on the target at `path` (kx.exe in the current directory
// when empty) and returns the exit status: 0 after a confirmed quit or a
// saved write-back, 1 after a start-up failure or when the input ends at the
// prompt. File names are shown through `shown`.
int run_dialogue(Dialogue& dialogue, FileSystem& files, std::string_view path = {}, const NameInShiftJis& shown = {});
