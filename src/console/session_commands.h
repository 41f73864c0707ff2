// The two commands that end the session: quit, and write back and exit.
#pragma once

#include <functional>
#include <string>

#include "console/command_result.h"
#include "console/dialogue.h"
#include "target/file_system.h"
#include "target/target_image.h"

// The target's path as the dialogue shows it, made when a message needs it.
using ShownPath = std::function<ShownName()>;

// Says first what a save took from the file and no save has set again.
CommandResult cmd_quit(Dialogue& dialogue, const TargetImage& image);
// Writes the image back, or prints why not: the save's message, the file as
// the dialogue shows it (`shown_path`), then the reason where the host gave
// one. A file changed by someone else comes with the hint to quit and start
// again.
SaveError save_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path);
// A failed save keeps the image in memory, so the user can try again or
// quit; after a write the disk did not confirm, or one that lost a
// privilege, the session goes on as after a command that completed.
CommandResult cmd_write_back(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path);
