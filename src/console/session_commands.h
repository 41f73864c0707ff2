// The two commands that end the session: quit, and write back and exit.
#pragma once

#include "console/command_result.h"
#include "console/dialogue.h"
#include "target/file_system.h"
#include "target/target_image.h"

CommandResult cmd_quit(Dialogue& dialogue);
// A failed save keeps the image in memory, so the user can try again or quit.
CommandResult cmd_write_back(Dialogue& dialogue, FileSystem& files, TargetImage& image);
